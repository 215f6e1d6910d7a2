#pragma once
// The interface `_Engine` of the class `Engine` in the library zaved: what the program knows of the
// engine. The program never includes the engine's own headers: start-up loads the library's class object
// once, and every engine is made from that class object.
#include "ado/ado.h"
#include "com/com.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zaved {
// Identifiers of the library's type library, class and interface (ours).
inline constexpr const char* kLibidZaved = "{6B1E52A4-3C0D-4F7A-9E25-8A1D6C3F0B11}";
inline constexpr const char* kClsidEngine = "{6B1E52A4-3C0D-4F7A-9E25-8A1D6C3F0B12}";
inline constexpr const char* kIidEngine = "{6B1E52A4-3C0D-4F7A-9E25-8A1D6C3F0B13}";
inline constexpr const char* kProgIdEngine = "zaved.Engine";
}  // namespace zaved

// Arguments are passed by reference, as the engine's callers own them. A write returns true on success;
// a read returns a disconnected recordset, or nullptr when it failed. No method raises an error. Amounts are
// doubles, stored as they are passed. In the update methods a text slot holding a null text (QString())
// leaves its column as stored; an empty text stores the empty text. Likewise an amount slot of an update
// holding no value (std::nullopt) leaves its column as stored, whatever the amount there.
class _Engine : public com::IUnknown {
public:
    // Members
    virtual std::shared_ptr<ado::Connection> conDataBase() const = 0;
    virtual void setConDataBase(std::shared_ptr<ado::Connection> connection) = 0;
    virtual QString strFunction() const = 0;
    virtual void setStrFunction(const QString& value) = 0;
    virtual QString strConnect() const = 0;
    virtual void setStrConnect(const QString& value) = 0;

    // Methods, in interface order
    virtual bool AddCar(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) = 0;
    virtual bool UpdateCar(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) = 0;
    virtual bool DeleteCar(QString& strID) = 0;
    virtual bool AddLoco(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) = 0;
    virtual bool AddSet(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) = 0;
    virtual bool AddTrack(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney,
                          std::vector<int16_t>& intNumbers) = 0;
    virtual bool AddAccessory(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney) = 0;
    virtual bool DeleteLoco(QString& strID) = 0;
    virtual bool DeleteSet(QString& strID) = 0;
    virtual bool DeleteTrack(QString& strID) = 0;
    virtual bool DeleteAccessory(QString& strID) = 0;
    virtual ado::RecordsetPtr GetNewItemID() = 0;
    virtual ado::RecordsetPtr LoadOwner() = 0;
    virtual ado::RecordsetPtr LoadEditCar() = 0;
    virtual ado::RecordsetPtr LoadEditLoco() = 0;
    virtual ado::RecordsetPtr LoadEditSet() = 0;
    virtual ado::RecordsetPtr LoadEditTrack() = 0;
    virtual ado::RecordsetPtr LoadEditAccessory() = 0;
    virtual ado::RecordsetPtr LoadDeleteLoco() = 0;
    virtual ado::RecordsetPtr LoadDeleteCar() = 0;
    virtual ado::RecordsetPtr LoadDeleteTrack() = 0;
    virtual ado::RecordsetPtr LoadDeleteAccessory() = 0;
    virtual ado::RecordsetPtr LoadDeleteSet() = 0;
    virtual ado::RecordsetPtr RefreshOwner() = 0;
    virtual ado::RecordsetPtr RefreshTrains() = 0;
    virtual ado::RecordsetPtr RefreshCars() = 0;
    virtual ado::RecordsetPtr RefreshLocos() = 0;
    virtual ado::RecordsetPtr RefreshSets() = 0;
    virtual ado::RecordsetPtr RefreshTracks() = 0;
    virtual ado::RecordsetPtr RefreshAccessory() = 0;
    virtual bool AddOwner(QStringList& strText) = 0;
    virtual bool UpdateOwner(QStringList& strText) = 0;
    virtual bool UpdateLoco(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) = 0;
    virtual bool UpdateSet(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney) = 0;
    virtual bool UpdateTrack(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney,
                             std::vector<int16_t>& intNumbers) = 0;
    virtual bool UpdateAccessory(QStringList& strText, QDate& datDate,
                                 std::vector<std::optional<double>>& sngMoney) = 0;
    virtual QString Clean(QString& strText) = 0;
    // Whether a Refresh method would find anything, read in one step: the first row that `refresh` (one of
    // the Refresh methods above) would give, an empty recordset when it would give none, or nullptr when
    // the read failed or `refresh` is no Refresh method. Fails without a word, as the Refresh methods do.
    virtual ado::RecordsetPtr RefreshFirst(ado::RecordsetPtr (_Engine::*refresh)()) = 0;
    // What the last read failed on when it gave no recordset: the first failure it met, with the database
    // library's own result code where the database reported it (a lock: ado::IsLock). Number 0 when the
    // last read gave a recordset. The callers of the silent reads use it to tell a failed read from an empty
    // result, and to name the failure.
    virtual ado::Error ReadFailure() const = 0;
    // The rows that `load` (one of the LoadEdit or LoadDelete methods above) would give, in its order, handed
    // to `sink` one at a time as the database gives them (ado::Connection::ExecuteEach) and held nowhere. Only
    // the columns among `fields` that tblMain has are read; a name it does not have is left out, so that the
    // reader finds that column missing as it would in the recordset. A failure shows the message that `load`
    // shows and gives false; so does a `load` that is none of those methods, without a message. `sink` must
    // not raise; it may stop the read by returning false (the call still gives true).
    virtual bool LoadEach(ado::RecordsetPtr (_Engine::*load)(), const QStringList& fields,
                          const ado::RowSink& sink) = 0;
    // The row that RefreshTrains would give for the item `strID` (compared as the updates and deletes find
    // it), read without looking at any other row: an empty recordset when there is no such item, or nullptr
    // when the read failed. Fails without a word, as the Refresh methods do.
    virtual ado::RecordsetPtr RefreshItem(const QString& strID) = 0;
};
