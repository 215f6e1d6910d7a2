// The engine test fixture: a temporary program folder with a fresh database.
#include "engine_fixture.h"

#include "rt/errors.h"
#include "rt/msgbox.h"

#include <QDate>
#include <QFile>

namespace enginetest {

// Registration has to come before CreateEngine, which asks for the engine by its class identifier.
// Both checks are fatal: GoogleTest then skips the test body, so a test that runs can use `engine`
// without checking it for null.
void EngineTest::SetUp()
{
    ASSERT_TRUE(folder.RegisterEngine()) << "kregsvr could not register the folder's libzaved.so";
    engine = CreateEngine();
    ASSERT_TRUE(engine);
}

// Turns the runtime's exception into a test failure and a null pointer. The failure is not fatal
// here, since the function returns a value, so a caller must check the result before using it.
std::shared_ptr<_Engine> EngineTest::CreateEngine()
{
    try {
        return com::CreateObject<_Engine>(QString::fromLatin1(zaved::kClsidEngine));
    } catch (const rt::RuntimeError& e) {
        ADD_FAILURE() << "cannot create the engine: " << e.what();
        return nullptr;
    }
}

// Runs one statement on a connection of its own, opened with the engine's connection string, so it
// reads what the engine has stored in the database and not what the engine holds in memory. Values
// are bound to the `?` marks in order. `engine` must not be null.
ado::RecordsetPtr EngineTest::Query(const QString& sql, const QVariantList& values)
{
    ado::Connection connection;
    connection.ConnectionString = engine->strConnect();
    // The client-side cursor keeps the rows with the recordset, which is what lets them be read
    // after the connection is gone.
    connection.cursorLocation = ado::CursorLocation::Client;
    connection.Open();
    ado::RecordsetPtr rs = connection.Execute(sql, values);
    // Detaching must come before Close, because the caller walks the rows only after this function
    // has returned.
    if (rs)
        rs->DetachConnection();
    connection.Close();
    return rs;
}

// The map is sorted by column name, not by the table's column order, and of two columns with the
// same name the later value stays.
static QVariantMap CurrentRow(const ado::Recordset& rs)
{
    QVariantMap row;
    for (int i = 0; i < rs.FieldCount(); ++i)
        row.insert(rs.FieldName(i), rs.Fields(i));
    return row;
}

// Returns an empty map when no row has this ItemID. A duplicate is reported as a failure, but the
// first row is still returned.
QVariantMap EngineTest::ItemRow(const QString& itemId)
{
    ado::RecordsetPtr rs = Query(QStringLiteral("SELECT * FROM tblMain WHERE ItemID = ?"), {itemId});
    if (rs->AtEOF())
        return {};
    // The row is copied before MoveNext, since CurrentRow reads whatever row the recordset stands
    // on.
    QVariantMap row = CurrentRow(*rs);
    rs->MoveNext();
    EXPECT_TRUE(rs->AtEOF()) << "more than one row with ItemID " << itemId.toStdString();
    return row;
}

// Table and order are spliced into the SQL text, because identifiers cannot be bound as values;
// `orderBy` may therefore also be a list of columns.
std::vector<QVariantMap> EngineTest::Rows(const QString& table, const QString& orderBy)
{
    std::vector<QVariantMap> rows;
    ado::RecordsetPtr rs = Query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, orderBy));
    for (; !rs->AtEOF(); rs->MoveNext())
        rows.push_back(CurrentRow(*rs));
    return rows;
}

// COUNT(*) yields one row even for an empty table, so no end check is needed before reading it.
int EngineTest::Count(const QString& table)
{
    ado::RecordsetPtr rs = Query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table));
    return rs->Fields(0).toInt();
}

// Flattens tblMain into one string, so that comparing two snapshots shows whether a call changed
// anything there. Rows go by ID and columns by name, which makes equal contents give equal text: a
// row starts like "ID=1;ItemID=KSL-1;". Other tables are not covered.
QString EngineTest::Snapshot()
{
    QString text;
    for (const QVariantMap& row : Rows(QStringLiteral("tblMain"), QStringLiteral("ID")))
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            text += it.key() + QLatin1Char('=') + Show(it.value()) + QLatin1Char(';');
    return text;
}

// Makes the database itself refuse an INSERT, UPDATE or DELETE on the table. The trigger fires per
// row, so a statement that touches no row still succeeds. ABORT undoes the failing statement but
// leaves its transaction open, so rolling back is up to the engine. The name is built from event
// and table, so the same pair cannot be set up twice in one database.
void EngineTest::RejectStatements(const QString& event, const QString& table)
{
    Exec(QStringLiteral("CREATE TRIGGER test_reject_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                        "'refused by the test'); END;")
             .arg(event, table));
}

// Runs `call` and checks that it shows exactly one engine error box, naming `function` in its last
// line. Returns the full prompt for further checks, or an empty string if no box or more than one
// appeared.
QString EngineTest::ExpectEngineError(const QString& function, const std::function<void()>& call)
{
    rt::MsgBoxScript::Expected box;
    box.prompt = QStringLiteral("ERROR # ");
    // Only the start is fixed, as the error's number and description differ from case to case; the
    // end is checked below.
    box.promptPrefixOnly = true;
    box.title = QStringLiteral("Zaved");
    box.icon = rt::Icon::Critical;
    box.buttons = rt::Buttons::OK;
    box.defaultButton = rt::DefaultButton::First;
    box.answer = rt::Answer::OK;
    boxes.Expect(box);
    // Boxes from earlier calls stay in the list, so the new one is recognised by the count: with 2
    // shown before, there must be 3 afterwards.
    const size_t shownBefore = boxes.Shown().size();
    call();
    EXPECT_EQ(boxes.Pending(), 0u) << "no engine error message was shown";
    if (boxes.Shown().size() != shownBefore + 1)
        return {};
    const QString prompt = boxes.Shown().back().prompt;
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\r\nIn the Dynamic Link Library\r\nFunction: ") + function))
        << prompt.toStdString();
    // Without an engine the name is compared with itself, so this check then passes.
    EXPECT_EQ(engine ? engine->strFunction() : function, function);
    return prompt;
}

bool EngineTest::LogExists() const
{
    return QFile::exists(folder.file(QStringLiteral("error.log")));
}

// A log that cannot be opened and an empty one both give no bytes; LogExists tells a missing file
// from an empty one.
QByteArray EngineTest::LogBytes() const
{
    QFile file(folder.file(QStringLiteral("error.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Expects every line, the last included, to end in CR LF, so an empty log counts as a failure.
QStringList EngineTest::LogLines() const
{
    const QString text = QString::fromLocal8Bit(LogBytes());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The closing CR LF leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and "".
    lines.removeLast();
    // After the split, a remaining CR or LF means a line was ended or broken by a lone character.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) << line.toStdString();
    return lines;
}

// Null gets a text of its own, so that it differs from an empty string in snapshots.
QString Show(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::Float:
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODate);
    default: return value.toString();
    }
}

// The engine takes these texts by position: the ID at 0, the notes at 9, the YES flag at 11. Each
// tagged value names its slot, so a value stored in the wrong column shows up in a comparison.
QStringList LocoCarSetText(const QString& id, const QString& tag)
{
    return {id,
            tag + QStringLiteral(" Maker"),
            tag + QStringLiteral(" Line"),
            tag + QStringLiteral(" Type"),
            tag + QStringLiteral(" No"),
            tag + QStringLiteral(" Gauge"),
            tag + QStringLiteral(" Curve"),
            tag + QStringLiteral(" Color"),
            tag + QStringLiteral(" From"),
            tag + QStringLiteral(" Notes"),
            tag + QStringLiteral(" Cond"),
            QStringLiteral("YES"),
            QStringLiteral("spare slot")};
}

// Here the ID stands at position 5, not first as in the other item arrays.
QStringList TrackText(const QString& id, const QString& tag)
{
    return {tag + QStringLiteral(" Maker"), tag + QStringLiteral(" Gauge"), tag + QStringLiteral(" TType"),
            tag + QStringLiteral(" From"),  tag + QStringLiteral(" Cond"),  id,
            QStringLiteral("spare slot")};
}

QStringList AccessoryText(const QString& id, const QString& tag)
{
    return {id,
            tag + QStringLiteral(" Name"),
            tag + QStringLiteral(" Maker"),
            tag + QStringLiteral(" Gauge"),
            tag + QStringLiteral(" From"),
            tag + QStringLiteral(" Slot5"),
            tag + QStringLiteral(" Slot6"),
            QStringLiteral("NO"),
            QStringLiteral("spare slot")};
}

// Position 7 repeats the names as "first last": tag "O" gives "OFirst OLast". "O-1" does not
// depend on the tag, so arrays with different tags share it.
QStringList OwnerText(const QString& tag)
{
    return {tag + QStringLiteral("Last"),
            tag + QStringLiteral("First"),
            tag + QStringLiteral(" Street 1"),
            tag + QStringLiteral(" City"),
            QStringLiteral("ST"),
            QStringLiteral("12345"),
            QStringLiteral("me@example.org"),
            tag + QStringLiteral("First ") + tag + QStringLiteral("Last"),
            QStringLiteral("O-1"),
            QStringLiteral("spare slot")};
}

}  // namespace enginetest

namespace enginetest {

namespace {
Args TextArgs(QStringList text)
{
    Args a;
    a.text = std::move(text);
    return a;
}
Args IdArgs(const QString& id)
{
    Args a;
    a.id = id;
    return a;
}
}  // namespace

// Each entry holds the method's name, the function name expected in its error message, the call,
// and a maker of arguments. The message name is spelled out because it cannot be derived:
// DeleteSet reports "Delete Full Set - DLL Function". The maker builds new arguments each time, as
// the call gets them by non-const reference. Adds, updates and deletes of a kind share one ID, but
// several updates stand after the delete of their row, so running the table from top to bottom
// does not give each update a row to work on.
std::vector<WriteMethod> WriteMethods()
{
    const QString L = QStringLiteral(" - DLL Function");
    return {
        {"AddCar", "AddCar" + L, [](_Engine& e, Args& a) { return e.AddCar(a.text, a.date, a.money); },
         [] { return TextArgs(LocoCarSetText("KSR-1", "C")); }},
        {"UpdateCar", "UpdateCar" + L, [](_Engine& e, Args& a) { return e.UpdateCar(a.text, a.date, a.UpdateMoney()); },
         [] { return TextArgs(LocoCarSetText("KSR-1", "C2")); }},
        {"DeleteCar", "Delete Car" + L, [](_Engine& e, Args& a) { return e.DeleteCar(a.id); },
         [] { return IdArgs("KSR-1"); }},
        {"AddLoco", "AddLoco" + L, [](_Engine& e, Args& a) { return e.AddLoco(a.text, a.date, a.money); },
         [] { return TextArgs(LocoCarSetText("KSL-1", "L")); }},
        {"AddSet", "AddSet" + L, [](_Engine& e, Args& a) { return e.AddSet(a.text, a.date, a.money); },
         [] { return TextArgs(LocoCarSetText("KSS-1", "S")); }},
        {"AddTrack", "AddTrack" + L, [](_Engine& e, Args& a) { return e.AddTrack(a.text, a.date, a.money, a.numbers); },
         [] { return TextArgs(TrackText("KST-1", "T")); }},
        {"AddAccessory", "AddAccessory" + L,
         [](_Engine& e, Args& a) { return e.AddAccessory(a.text, a.date, a.money); },
         [] { return TextArgs(AccessoryText("KSA-1", "A")); }},
        {"DeleteLoco", "Delete Loco" + L, [](_Engine& e, Args& a) { return e.DeleteLoco(a.id); },
         [] { return IdArgs("KSL-1"); }},
        {"DeleteSet", "Delete Full Set" + L, [](_Engine& e, Args& a) { return e.DeleteSet(a.id); },
         [] { return IdArgs("KSS-1"); }},
        {"DeleteTrack", "Delete Track" + L, [](_Engine& e, Args& a) { return e.DeleteTrack(a.id); },
         [] { return IdArgs("KST-1"); }},
        {"DeleteAccessory", "Delete Accessory" + L, [](_Engine& e, Args& a) { return e.DeleteAccessory(a.id); },
         [] { return IdArgs("KSA-1"); }},
        {"AddOwner", "AddOwner" + L, [](_Engine& e, Args& a) { return e.AddOwner(a.text); },
         [] { return TextArgs(OwnerText("O")); }},
        {"UpdateOwner", "UpdateOwner" + L, [](_Engine& e, Args& a) { return e.UpdateOwner(a.text); },
         [] { return TextArgs(OwnerText("P")); }},
        {"UpdateLoco", "UpdateLoco" + L,
         [](_Engine& e, Args& a) { return e.UpdateLoco(a.text, a.date, a.UpdateMoney()); },
         [] { return TextArgs(LocoCarSetText("KSL-1", "L2")); }},
        {"UpdateSet", "UpdateSet" + L, [](_Engine& e, Args& a) { return e.UpdateSet(a.text, a.date, a.UpdateMoney()); },
         [] { return TextArgs(LocoCarSetText("KSS-1", "S2")); }},
        {"UpdateTrack", "UpdateTrack" + L,
         [](_Engine& e, Args& a) { return e.UpdateTrack(a.text, a.date, a.UpdateMoney(), a.numbers); },
         [] { return TextArgs(TrackText("KST-1", "T2")); }},
        {"UpdateAccessory", "UpdateAccessory" + L,
         [](_Engine& e, Args& a) { return e.UpdateAccessory(a.text, a.date, a.UpdateMoney()); },
         [] { return TextArgs(AccessoryText("KSA-1", "A2")); }},
    };
}

const WriteMethod& WriteMethodNamed(const QString& name)
{
    // Built once and kept until the program ends, so the returned reference stays valid.
    static const std::vector<WriteMethod> methods = WriteMethods();
    for (const WriteMethod& m : methods)
        if (m.name == name)
            return m;
    // A misspelt name stops the test here, as there is no entry a reference could be returned to.
    throw std::invalid_argument("no such write method");
}

}  // namespace enginetest
