#pragma once
// A temporary program folder with its own copy of libzaved.so registered in its own registry, an Engine
// created through the component layer as the program creates it, scripted message boxes, and direct
// access to the folder's database and error log.
#include "ado/ado.h"
#include "zaved/interface.h"
#include "testsupport/fixtures.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The engine through the component layer; fails the test when it cannot be made.
    std::shared_ptr<_Engine> CreateEngine();

    // Runs one statement on the folder's database in a connection of its own (not the engine's).
    ado::RecordsetPtr Query(const QString& sql, const QVariantList& values = {});
    void Exec(const QString& sql, const QVariantList& values = {}) { Query(sql, values); }
    // Every column of the tblMain row with that ItemID; empty when there is none.
    QVariantMap ItemRow(const QString& itemId);
    // Every column of every row of a table, ordered by `orderBy`.
    std::vector<QVariantMap> Rows(const QString& table, const QString& orderBy);
    int Count(const QString& table);
    // The current contents of every row of tblMain, for "nothing changed" checks.
    QString Snapshot();
    // Makes the database refuse every statement of `event` (INSERT, UPDATE, DELETE) on `table`.
    void RejectStatements(const QString& event, const QString& table);

    // Expects the engine's error message naming `function` during `call`; returns the message shown.
    QString ExpectEngineError(const QString& function, const std::function<void()>& call);

    bool LogExists() const;
    QByteArray LogBytes() const;
    QStringList LogLines() const;  // split at CR LF; fails the test on a bare LF

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedBoxes boxes;
    std::shared_ptr<_Engine> engine;
};

// Row values in a form that compares plainly: Null as "<null>", numbers with 15 digits, dates as
// yyyy-MM-dd, texts as they are.
QString Show(const QVariant& value);

// The arguments of a write method, owned by the test as a form owns them.
struct Args {
    QStringList text;
    QDate date = QDate(2024, 3, 5);
    std::vector<double> money{12.5, 30.0, 0.0};
    std::vector<int16_t> numbers{36, 4, 0};
    QString id;
    // The amounts as an update takes them: every slot of `money` given, none left as stored.
    std::vector<std::optional<double>>& UpdateMoney()
    {
        updateMoney.assign(money.begin(), money.end());
        return updateMoney;
    }
    std::vector<std::optional<double>> updateMoney;
};
using Call = std::function<bool(_Engine&, Args&)>;

// One write method of the engine: its name, the place line of its log entries, how to call it, and
// arguments that a form would pass.
struct WriteMethod {
    QString name;
    QString placeLine;
    Call call;
    std::function<Args()> args;
};
// Every write method, in interface order.
std::vector<WriteMethod> WriteMethods();
const WriteMethod& WriteMethodNamed(const QString& name);

// Slot arrays as the forms size them (one slot larger than read).
QStringList LocoCarSetText(const QString& id, const QString& tag);
QStringList TrackText(const QString& id, const QString& tag);
QStringList AccessoryText(const QString& id, const QString& tag);
QStringList OwnerText(const QString& tag);

}  // namespace enginetest
