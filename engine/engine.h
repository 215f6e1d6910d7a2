#pragma once
// Engine: the collection data engine of the library zaved. Every read and write of the collection
// database goes through it, one short transaction per call on a connection that is opened for the call
// and closed again.
#include "zaved/interface.h"
#include "rt/errors.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zaved {

// The window title of the library's message boxes.
inline constexpr const char* kLibraryTitle = "Zaved";

class Engine : public _Engine {
public:
    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Members
    std::shared_ptr<ado::Connection> conDataBase() const override { return conDataBase_; }
    void setConDataBase(std::shared_ptr<ado::Connection> connection) override { conDataBase_ = std::move(connection); }
    QString strFunction() const override { return strFunction_; }
    void setStrFunction(const QString& value) override { strFunction_ = value; }
    QString strConnect() const override { return strConnect_; }
    void setStrConnect(const QString& value) override { strConnect_ = value; }

    // Item writes
    bool AddCar(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) override;
    bool UpdateCar(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) override;
    bool DeleteCar(QString& strID) override;
    bool AddLoco(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) override;
    bool AddSet(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) override;
    bool AddTrack(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney,
                  std::vector<int16_t>& intNumbers) override;
    bool AddAccessory(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) override;
    bool DeleteLoco(QString& strID) override;
    bool DeleteSet(QString& strID) override;
    bool DeleteTrack(QString& strID) override;
    bool DeleteAccessory(QString& strID) override;

    // Reads
    ado::RecordsetPtr GetNewItemID() override;
    ado::RecordsetPtr LoadOwner() override;
    ado::RecordsetPtr LoadEditCar() override;
    ado::RecordsetPtr LoadEditLoco() override;
    ado::RecordsetPtr LoadEditSet() override;
    ado::RecordsetPtr LoadEditTrack() override;
    ado::RecordsetPtr LoadEditAccessory() override;
    ado::RecordsetPtr LoadDeleteLoco() override;
    ado::RecordsetPtr LoadDeleteCar() override;
    ado::RecordsetPtr LoadDeleteTrack() override;
    ado::RecordsetPtr LoadDeleteAccessory() override;
    ado::RecordsetPtr LoadDeleteSet() override;
    ado::RecordsetPtr RefreshOwner() override;
    ado::RecordsetPtr RefreshTrains() override;
    ado::RecordsetPtr RefreshCars() override;
    ado::RecordsetPtr RefreshLocos() override;
    ado::RecordsetPtr RefreshSets() override;
    ado::RecordsetPtr RefreshTracks() override;
    ado::RecordsetPtr RefreshAccessory() override;
    ado::RecordsetPtr RefreshFirst(ado::RecordsetPtr (_Engine::*refresh)()) override;
    bool LoadEach(ado::RecordsetPtr (_Engine::*load)(), const QStringList& fields, const ado::RowSink& sink) override;
    ado::RecordsetPtr RefreshItem(const QString& strID) override;
    ado::Error ReadFailure() const override { return readFailure_; }

    // Owner profile and item updates
    bool AddOwner(QStringList& strText) override;
    bool UpdateOwner(QStringList& strText) override;
    bool UpdateLoco(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) override;
    bool UpdateSet(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) override;
    bool UpdateTrack(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney,
                     std::vector<int16_t>& intNumbers) override;
    bool UpdateAccessory(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) override;

    // The text cleaner: apostrophes doubled, NUL characters removed, blanks trimmed; works on a copy.
    QString Clean(QString& strText) override;

    // One statement with the values bound to its "?" placeholders, in order.
    struct Statement {
        QString sql;
        QVariantList values;
    };

    // How a write method reports its failure: its name, the place line of its log entry, and the
    // number of blanks before the title of a banner that its entry starts.
    struct WriteCall {
        const char* name;
        const char* placeLine;
        int titleBlanks = 14;
        // A statement that changes no row is not done: nothing is kept, and the call returns false
        // without a message of its own.
        bool needsRow = false;
    };

private:
    bool Write(const WriteCall& call, const std::function<Statement()>& build, bool closeFirst = false);
    bool Delete(const WriteCall& call, const char* question, const QString& strID);
    void WriteFailed(const WriteCall& call, int32_t number, const QString& description);

    ado::RecordsetPtr Load(ado::RecordsetPtr (_Engine::*method)());  // a LoadEdit or LoadDelete method
    ado::RecordsetPtr ReadReported(const char* name, const QString& sql, bool keepProduced = false);
    bool ReadEachReported(const char* name, const QString& sql, const ado::RowSink& sink);
    // The frame of both: `read` runs on the open connection inside a transaction it commits itself; a failure
    // is kept, rolled back, then `beforeClose` (when given) runs, the connection closes, and the failure is
    // shown and logged. True when the read went through.
    bool ReportedRead(const char* name, const std::function<void()>& read, const std::function<void()>& beforeClose);
    ado::RecordsetPtr ReadSilently(const QString& sql, const QVariantList& values = {});
    // Keeps `error`, the first failure of the read begun when the connection had recorded `recorded` errors,
    // as the read's failure, with the connection's record of it where there is one.
    void KeepReadFailure(const rt::RuntimeError& error, size_t recorded);
    // Logs and shows the failure of a read that says so, naming the method `name`.
    void ShowReadFailure(const char* name, const rt::RuntimeError& error);
    size_t ErrorsRecorded() const;

    ado::Connection& Connection() const;  // raises 91 when there is no connection object
    void ShowError(int32_t number, const QString& description);

    std::shared_ptr<ado::Connection> conDataBase_;
    QString strFunction_;
    QString strConnect_;
    ado::Error readFailure_;
};

// The folder that holds the library file, without a trailing separator.
QString LibraryFolder();

// The connection string to the collection database in `folder`, with the database password.
QString ConnectionString(const QString& folder, const QString& password);

// A text as it is bound into a statement: NUL characters removed, blanks trimmed at both ends (other
// white space is kept); never a null string, so an empty text is stored as the empty text.
QString BoundText(const QString& text);

// The lines of one entry of the library in the error log. `constructor` marks the entries of a failed
// construction (information line when appended, short dash line at the end).
QStringList LogEntryLines(bool createdWithBanner, bool constructor, const QDateTime& when, int32_t number,
                          const QString& placeLine, const QString& description);
// The title line of the library's banner: `blanks` blanks before "Kestrova - Error Log".
QString LogTitleLine(int blanks);
// Appends one entry of the library to the error log in its folder; a log that cannot be written is skipped.
void AppendLog(bool constructor, int titleBlanks, int32_t number, const QString& placeLine, const QString& description);

}  // namespace zaved
