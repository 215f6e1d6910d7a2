// What the engine's methods store and return, read back from the database with a connection of the
// test's own.
#include "engine_fixture.h"

#include "rt/format.h"

#include <QLocale>
#include <limits>

using namespace enginetest;

namespace {

// DateAdd is not in this list: its value depends on the clock, so the tests check it with
// ExpectMomentSince or compare it with an earlier reading. A column added here is checked in every
// row comparison, with "<null>" as its default.
const QStringList kItemColumns = {"ItemID",       "Manufacturer", "RailLine",      "CarType",     "CarNumber",
                                  "SetNumber",    "Gauge",        "Curve",         "CarColor",    "AccquiredFrom",
                                  "OriginalCost", "CurrentValue", "DateAccquired", "DateMod",     "FullSet",
                                  "Car",          "Loco",         "Track",         "Accessory",   "Condition",
                                  "Box",          "Notes",        "TrackType",     "TrackLength", "TrackPieces",
                                  "AccessoryName"};

using Expected = QMap<QString, QString>;  // column -> Show() form

// Starts from null in every listed column, so a column that a method should not touch is compared
// too. An expected row built from this fails when a method writes a column outside its own list.
Expected NullRow()
{
    Expected row;
    for (const QString& c : kItemColumns)
        row[c] = QStringLiteral("<null>");
    return row;
}

// There is one value for each flag column of the table; SetFlags and the switches below must cover
// them all.
enum class Kind { Loco, Car, Set, Track, Accessory };

// Exactly one flag is YES and the four others are NO, never null. A track row, for example,
// expects Track = YES and FullSet, Car, Loco and Accessory = NO.
void SetFlags(Expected& row, Kind kind)
{
    row["FullSet"] = kind == Kind::Set ? "YES" : "NO";
    row["Car"] = kind == Kind::Car ? "YES" : "NO";
    row["Loco"] = kind == Kind::Loco ? "YES" : "NO";
    row["Track"] = kind == Kind::Track ? "YES" : "NO";
    row["Accessory"] = kind == Kind::Accessory ? "YES" : "NO";
}

// Reads only the first two amounts, so a third one in Args is expected nowhere in the row.
void SetMoneyAndDate(Expected& row, const Args& a)
{
    // Fifteen significant digits keep the test amounts whole: 1000000.5 gives "1000000.5", while
    // the default of six digits would give "1e+06". The text has to equal what Show() makes of the
    // stored number.
    row["OriginalCost"] = QString::number(a.money[0], 'g', 15);
    row["CurrentValue"] = QString::number(a.money[1], 'g', 15);
    row["DateAccquired"] = a.date.toString(Qt::ISODate);
}

// The columns that a LocoCarSetSlots array writes (the identifier aside).
void SetLocoCarSetColumns(Expected& row, const QStringList& t, bool set)
{
    // Slot 0 holds the identifier and is left to the caller, because an update uses it to find the
    // row and does not change it.
    row["Manufacturer"] = t[1];
    row["RailLine"] = t[2];
    row["CarType"] = t[3];
    // Only one of the two number columns is written. The other keeps what the row already expects:
    // null after an add, the old number when UpdateSet is used on a row added as a loco.
    row[set ? "SetNumber" : "CarNumber"] = t[4];
    row["Gauge"] = t[5];
    row["Curve"] = t[6];
    row["CarColor"] = t[7];
    row["AccquiredFrom"] = t[8];
    row["Notes"] = t[9];
    row["Condition"] = t[10];
    row["Box"] = t[11];
}

// A track array is laid out differently: the texts start with the manufacturer in slot 0 and the
// identifier comes last, in slot 5. Only n[0] and n[1] are read, so both must exist; a third
// number is ignored.
void SetTrackColumns(Expected& row, const QStringList& t, const std::vector<int16_t>& n)
{
    row["Manufacturer"] = t[0];
    row["Gauge"] = t[1];
    row["TrackType"] = t[2];
    row["AccquiredFrom"] = t[3];
    row["Condition"] = t[4];
    row["TrackLength"] = QString::number(n[0]);
    row["TrackPieces"] = QString::number(n[1]);
}

// Accessory columns; `update` reads condition and notes from slots 5 and 6 in the other order.
void SetAccessoryColumns(Expected& row, const QStringList& t, bool update)
{
    // Slot 0 is the identifier, as in the loco, car and set arrays, and is set by the caller.
    row["AccessoryName"] = t[1];
    row["Manufacturer"] = t[2];
    row["Gauge"] = t[3];
    row["AccquiredFrom"] = t[4];
    // With `update` false, slot 5 is expected in Notes and slot 6 in Condition; with it true, slot
    // 5 is expected in Condition and slot 6 in Notes. A wrong flag here shows up as two swapped
    // columns.
    row[update ? "Condition" : "Notes"] = t[5];
    row[update ? "Notes" : "Condition"] = t[6];
    row["Box"] = t[7];
}

// What an add method of `kind` stores from `a`.
Expected AddedRow(Kind kind, const Args& a)
{
    // The null base goes first, and the steps after it overwrite the columns of the kind. What
    // remains null is checked as well, such as DateMod after an add or TrackLength in a car row.
    Expected row = NullRow();
    SetFlags(row, kind);
    SetMoneyAndDate(row, a);
    switch (kind) {
    // These three kinds share one array layout; only the column that takes slot 4 differs.
    case Kind::Loco:
    case Kind::Car:
    case Kind::Set:
        row["ItemID"] = a.text[0];
        SetLocoCarSetColumns(row, a.text, kind == Kind::Set);
        break;
    case Kind::Track:
        // The identifier of a track is in slot 5, not in slot 0, which holds its manufacturer.
        row["ItemID"] = a.text[5];
        SetTrackColumns(row, a.text, a.numbers);
        break;
    case Kind::Accessory:
        row["ItemID"] = a.text[0];
        SetAccessoryColumns(row, a.text, false);
        break;
    }
    return row;
}

// Fills in only the texts. Date, amounts and numbers stay as Args creates them, and a test that
// needs certain values sets them afterwards, before calling Add.
Args AddArgs(Kind kind, const QString& id, const QString& tag)
{
    Args a;
    a.text = kind == Kind::Track       ? TrackText(id, tag)
             : kind == Kind::Accessory ? AccessoryText(id, tag)
                                       : LocoCarSetText(id, tag);
    return a;
}

// Sends the arguments to the add method of the kind. Only AddTrack takes the numbers; for the
// other kinds they are ignored, and so never show up in the expected row.
bool Add(_Engine& e, Kind kind, Args& a)
{
    switch (kind) {
    case Kind::Loco: return e.AddLoco(a.text, a.date, a.money);
    case Kind::Car: return e.AddCar(a.text, a.date, a.money);
    case Kind::Set: return e.AddSet(a.text, a.date, a.money);
    case Kind::Track: return e.AddTrack(a.text, a.date, a.money, a.numbers);
    case Kind::Accessory: return e.AddAccessory(a.text, a.date, a.money);
    }
    // Reached only with a value outside the enumeration, since each case above returns.
    return false;
}

// Cuts off the fraction of the second so that a moment stored in whole seconds does not count as
// earlier than the start. With a start at 10:00:05.700 this gives 10:00:05.000, and a stored
// 10:00:05 still passes the "not before" check.
QDateTime NowToTheSecond()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

// A date-and-time column holds a moment between `before` and now.
void ExpectMomentSince(const QVariant& value, const QDateTime& before)
{
    // A failed ASSERT leaves only this helper, so the comparisons below are skipped for a value of
    // another type while the calling test goes on.
    ASSERT_EQ(value.typeId(), QMetaType::QDateTime) << Show(value).toStdString();
    EXPECT_GE(value.toDateTime(), before);
    EXPECT_LE(value.toDateTime(), QDateTime::currentDateTime());
}

// Compares only the columns that `expected` holds. A test can therefore take a column out of the
// comparison by removing its key, as the update test does with DateMod.
void ExpectRow(const QVariantMap& row, const Expected& expected)
{
    // Stops here for a missing row, which then gives one clear failure instead of one for every
    // column.
    ASSERT_FALSE(row.isEmpty()) << "no such row";
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(Show(row.value(it.key())), it.value()) << "column " << it.key().toStdString();
}

// Walks the recordset to its end, so the caller cannot read rows from it afterwards without moving
// back. The order of the rows is kept, which lets the callers check sorting.
QStringList ItemIds(const ado::RecordsetPtr& rs)
{
    QStringList ids;
    // A null pointer gives a marker text instead of a crash. It equals none of the expected lists,
    // not even the empty one, so a failed read is not mistaken for a read without rows.
    if (!rs)
        return {QStringLiteral("<no recordset>")};
    for (; !rs->AtEOF(); rs->MoveNext())
        ids << rs->Fields(QStringLiteral("ItemID")).toString();
    return ids;
}

// Describes the whole question box, including No (the second button) as the default. It has to be
// handed to boxes.Expect before the delete call that raises the box, along with the answer that
// call will get.
rt::MsgBoxScript::Expected DeleteQuestion(const QString& firstLine, rt::Answer answer)
{
    rt::MsgBoxScript::Expected box;
    box.prompt = firstLine + QStringLiteral("\r\n\r\nOnce deleted it can't be recovered!");
    box.title = QStringLiteral("** WARNING **");
    box.icon = rt::Icon::Question;
    box.buttons = rt::Buttons::YesNo;
    box.defaultButton = rt::DefaultButton::Second;
    box.answer = answer;
    return box;
}

}  // namespace

TEST_F(EngineTest, AddMethodsStoreOneWholeRowOfTheirKind)
{
    const struct {
        Kind kind;
        const char* id;
    } cases[] = {{Kind::Loco, "KSL-1"},
                 {Kind::Car, "KSR-2"},
                 {Kind::Set, "KSS-3"},
                 {Kind::Track, "KST-4"},
                 {Kind::Accessory, "KSA-5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Args a = AddArgs(c.kind, c.id, QStringLiteral("T") + c.id);
        // The third amount and the third number (999 below) lie beyond the slots that AddedRow
        // reads; they must leave no trace in the stored row.
        a.money = {1234.5678, 19.99, 99.0};
        a.numbers = {-36, 12, 999};
        // Taken before the call, so that DateAdd has to lie between this moment and the check.
        const QDateTime before = NowToTheSecond();
        ASSERT_TRUE(Add(*engine, c.kind, a));
        // The engine must leave its connection closed after the call; the row is then read through
        // the test's own connection.
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        const QVariantMap row = ItemRow(c.id);
        ExpectRow(row, AddedRow(c.kind, a));
        ExpectMomentSince(row.value("DateAdd"), before);
    }
    // Five calls gave five rows, so no add method wrote a second one.
    EXPECT_EQ(Count("tblMain"), 5);
}

// Each update method rewrites the columns of its list in the row with that ItemID, whatever the row's
// kind; the flags, the identifier, DateAdd and every column outside its list keep their values.
TEST_F(EngineTest, UpdateMethodsRewriteTheirColumnsOfTheRowWithThatItemId)
{
    // Kept apart from Kind because the update method and the kind of the stored row vary
    // independently in the cases below.
    enum class Shape { Car, Loco, Set, Track, Accessory };
    const struct {
        Kind added;
        Shape update;
        const char* id;
    } cases[] = {
        {Kind::Car, Shape::Car, "KSR-1"},
        {Kind::Loco, Shape::Loco, "KSL-2"},
        {Kind::Set, Shape::Set, "KSS-3"},
        {Kind::Track, Shape::Track, "KST-4"},
        {Kind::Accessory, Shape::Accessory, "KSA-5"},
        // the row is found by its identifier alone
        {Kind::Car, Shape::Loco, "KSR-6"},
        {Kind::Loco, Shape::Set, "KSL-7"},
        {Kind::Loco, Shape::Track, "KSL-8"},
        {Kind::Loco, Shape::Accessory, "KSL-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Args added = AddArgs(c.added, c.id, QStringLiteral("old"));
        ASSERT_TRUE(Add(*engine, c.added, added));
        // Read before the update, so that the comparison after it shows that DateAdd did not move.
        const QVariant dateAdd = ItemRow(c.id).value("DateAdd");

        Args u;
        // The update's date, amounts and numbers are set explicitly here, and the texts below
        // carry the tag "new" where the stored ones carry "old". A column that was not rewritten
        // can thus be told from one that was.
        u.date = QDate(2025, 11, 30);
        u.money = {7.25, 1000000.5, 5.0};
        u.numbers = {48, 3, 7};
        // Begins with the row as added and lays the update's columns over it. For KSL-7, a loco
        // updated by UpdateSet, CarNumber stays at its old text, SetNumber goes from null to the
        // new one, and Loco remains YES.
        Expected expected = AddedRow(c.added, added);
        SetMoneyAndDate(expected, u);
        bool ok = false;
        const QDateTime before = NowToTheSecond();
        switch (c.update) {
        case Shape::Car:
        case Shape::Loco:
        case Shape::Set:
            u.text = LocoCarSetText(c.id, QStringLiteral("new"));
            SetLocoCarSetColumns(expected, u.text, c.update == Shape::Set);
            // The three methods take the same array, but `expected` differs for UpdateSet, which
            // writes slot 4 to SetNumber instead of CarNumber.
            ok = c.update == Shape::Car    ? engine->UpdateCar(u.text, u.date, u.UpdateMoney())
                 : c.update == Shape::Loco ? engine->UpdateLoco(u.text, u.date, u.UpdateMoney())
                                           : engine->UpdateSet(u.text, u.date, u.UpdateMoney());
            break;
        case Shape::Track:
            u.text = TrackText(c.id, QStringLiteral("new"));
            SetTrackColumns(expected, u.text, u.numbers);
            ok = engine->UpdateTrack(u.text, u.date, u.UpdateMoney(), u.numbers);
            break;
        case Shape::Accessory:
            u.text = AccessoryText(c.id, QStringLiteral("new"));
            // The flag true selects the slot order of the update. For KSL-9 this also replaces the
            // notes, condition and box of a loco, while CarType and RailLine keep their old texts.
            SetAccessoryColumns(expected, u.text, true);
            ok = engine->UpdateAccessory(u.text, u.date, u.UpdateMoney());
            break;
        }
        // Checked after the switch, once for all shapes; `ok` starts as false, so a shape without
        // a case would fail here.
        ASSERT_TRUE(ok);
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        // AddedRow expects DateMod to be null, which no longer holds after an update. The column
        // is taken out of the exact comparison and checked as a moment below.
        expected.remove("DateMod");
        const QVariantMap row = ItemRow(c.id);
        ExpectRow(row, expected);
        EXPECT_EQ(row.value("DateAdd"), dateAdd);
        ExpectMomentSince(row.value("DateMod"), before);
    }
}

// In an update a null text, and an amount slot without an amount, leave their column as stored (the forms
// pass them for a field the user left as it was); the empty text stores the empty text; the key is never
// left out.
TEST_F(EngineTest, AnUpdateLeavesTheColumnOfANullTextOrANoAmountAsStored)
{
    // The stored texts carry "old" and the update's texts "new", so each column shows whether it
    // was left or written.
    Args added = AddArgs(Kind::Car, "KSR-1", QStringLiteral("old"));
    ASSERT_TRUE(Add(*engine, Kind::Car, added));
    Args u = AddArgs(Kind::Car, "KSR-1", QStringLiteral("new"));
    // QString() is null while QStringLiteral("") is empty but not null. The two compare as equal
    // with ==, yet an update treats them differently, so a null must not be turned into an empty
    // text on the way.
    u.text[2] = QString();           // RailLine: left as stored
    u.text[9] = QStringLiteral("");  // Notes: emptied
    u.text[11] = QString();          // Box: left as stored
    u.money = {19.99, 150000.25, 0};
    ASSERT_TRUE(engine->UpdateCar(u.text, u.date, u.UpdateMoney()));
    const QVariantMap row = ItemRow("KSR-1");
    EXPECT_EQ(row.value("RailLine").toString(), added.text[2]);
    EXPECT_EQ(row.value("Box").toString(), added.text[11]);
    EXPECT_EQ(row.value("Notes"), QVariant(QStringLiteral("")));
    EXPECT_EQ(row.value("Manufacturer").toString(), u.text[1]);
    EXPECT_EQ(row.value("OriginalCost").toDouble(), 19.99);
    EXPECT_EQ(row.value("CurrentValue").toDouble(), 150000.25);

    // An amount slot holding no amount alike: that amount stays as stored, every decimal of it.
    Args track = AddArgs(Kind::Track, "KST-2", QStringLiteral("old"));
    // Amounts with many decimals: the stored value must come back exactly when an update leaves it
    // alone, which a rewrite from a rounded display text would not achieve.
    track.money = {12.345, 19.9899997711182, 0};
    ASSERT_TRUE(Add(*engine, Kind::Track, track));
    Args kept = WriteMethodNamed("UpdateTrack").args();
    // The identifier of a track is in slot 5; without this the update would look for the row named
    // in the default arguments.
    kept.text[5] = "KST-2";
    // The first slot has no amount, so OriginalCost stays at 12.345 and only CurrentValue changes,
    // to 2.5. The third slot is not read.
    std::vector<std::optional<double>> amounts = {std::nullopt, 2.5, 0.0};
    ASSERT_TRUE(engine->UpdateTrack(kept.text, kept.date, amounts, kept.numbers));
    EXPECT_EQ(ItemRow("KST-2").value("OriginalCost").toDouble(), 12.345);
    EXPECT_EQ(ItemRow("KST-2").value("CurrentValue").toDouble(), 2.5);
    // Now the other way round, with just the two slots that are read: OriginalCost becomes 2.25,
    // and CurrentValue must still be the 2.5 of the update before.
    amounts = {2.25, std::nullopt};
    ASSERT_TRUE(engine->UpdateTrack(kept.text, kept.date, amounts, kept.numbers));
    EXPECT_EQ(ItemRow("KST-2").value("OriginalCost").toDouble(), 2.25);
    EXPECT_EQ(ItemRow("KST-2").value("CurrentValue").toDouble(), 2.5);

    // The owner profile alike: only the names given are written.
    QStringList owner = {"Lee", "Ann", "1 Main St", "Springfield", "IL", "62701", "", "Ann Lee", "O-1", ""};
    ASSERT_TRUE(engine->AddOwner(owner));
    // Nine null texts leave all the profile's columns alone; slot 3 is then filled, which is the
    // city. The assertions below check that the last name and the full name survive.
    QStringList update(9, QString());
    update[3] = QStringLiteral("Shelbyville");
    ASSERT_TRUE(engine->UpdateOwner(update));
    ado::RecordsetPtr rs = engine->LoadOwner();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields("City").toString(), "Shelbyville");
    EXPECT_EQ(rs->Fields("LName").toString(), "Lee");
    EXPECT_EQ(rs->Fields("FullName").toString(), "Ann Lee");
}

// No match is an ordinary result, not a failure: the method returns false, shows no box and writes
// no log. One loco is stored beforehand, so there is a row that a badly matched update could hit.
TEST_F(EngineTest, AnUpdateThatMatchesNoRowIsNotDoneAndSaysNothing)
{
    Args loco = AddArgs(Kind::Loco, "KSL-1", "L");
    ASSERT_TRUE(Add(*engine, Kind::Loco, loco));
    const QString before = Snapshot();
    for (const QString name : {"UpdateCar", "UpdateLoco", "UpdateSet", "UpdateTrack", "UpdateAccessory"}) {
        // The empty identifier is tried as well as an unknown one; it must match no row rather
        // than every row.
        for (const QString id : {"", "KSL-99"}) {
            SCOPED_TRACE((name + " " + id).toStdString());
            const WriteMethod& m = WriteMethodNamed(name);
            Args a = m.args();
            // UpdateTrack looks for its identifier in slot 5, the other four in slot 0.
            a.text[name == "UpdateTrack" ? 5 : 0] = id;
            EXPECT_FALSE(m.call(*engine, a));  // no message: the script would fail the test
            EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        }
    }
    // Compared once after all ten calls, so a change made by one of them shows here even though
    // its call returned false.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(LogExists());
}

TEST_F(EngineTest, DeleteAsksInsideItsTransactionAndNoKeepsTheRow)
{
    const struct {
        const char* method;
        Kind kind;
        const char* id;
        const char* question;
    } cases[] = {
        {"DeleteLoco", Kind::Loco, "KSL-1", "Delete this Locomotive Record?"},
        {"DeleteCar", Kind::Car, "KSR-2", "Delete this Rolling Stock Record?"},
        {"DeleteSet", Kind::Set, "KSS-3", "Delete this Full Set Record?"},
        {"DeleteTrack", Kind::Track, "KST-4", "Delete this Track Record?"},
        {"DeleteAccessory", Kind::Accessory, "KSA-5", "Delete this Accessory Record?"},
        // the kind words come from the method, the row from the identifier alone
        {"DeleteCar", Kind::Loco, "KSL-6", "Delete this Rolling Stock Record?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Args added = AddArgs(c.kind, c.id, "X");
        ASSERT_TRUE(Add(*engine, c.kind, added));
        const WriteMethod& m = WriteMethodNamed(c.method);
        Args a;
        a.id = c.id;
        // The delete methods get the identifier through `a`, so this copy is what shows at the end
        // of the case that they did not change it.
        const QString idBefore = a.id;

        // No is tried first because the row has to survive for the second round; after Yes there
        // would be nothing left to keep.
        boxes.Expect(DeleteQuestion(c.question, rt::Answer::No));
        EXPECT_FALSE(m.call(*engine, a));
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        EXPECT_FALSE(ItemRow(c.id).isEmpty());

        // The box is scripted anew, since the earlier one was used up by the first call. Except
        // for the answer, both boxes are the same.
        boxes.Expect(DeleteQuestion(c.question, rt::Answer::Yes));
        EXPECT_TRUE(m.call(*engine, a));
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        EXPECT_TRUE(ItemRow(c.id).isEmpty());
        EXPECT_EQ(a.id, idBefore);
    }
    // Every case ended with Yes, so the table must be empty; the No answers did not count as
    // failures either, as the missing log shows.
    EXPECT_EQ(Count("tblMain"), 0);
    EXPECT_FALSE(LogExists());
}

TEST_F(EngineTest, DeleteAsksEvenWhenNoRowMatchesAndIsNotDone)
{
    Args loco = AddArgs(Kind::Loco, "KSL-1", "L");
    ASSERT_TRUE(Add(*engine, Kind::Loco, loco));
    QString id = QStringLiteral("KSL-99");
    // The answer Yes still gives false, because nothing was there to delete. A caller cannot tell
    // this result from a No, which is tried next with the same outcome.
    boxes.Expect(DeleteQuestion("Delete this Locomotive Record?", rt::Answer::Yes));
    EXPECT_FALSE(engine->DeleteLoco(id));
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    boxes.Expect(DeleteQuestion("Delete this Locomotive Record?", rt::Answer::No));
    EXPECT_FALSE(engine->DeleteLoco(id));
    EXPECT_EQ(Count("tblMain"), 1);
    EXPECT_FALSE(LogExists());
}

TEST_F(EngineTest, TheDeleteQuestionComesWhileTheDeletionIsPending)
{
    Args loco = AddArgs(Kind::Loco, "KSL-1", "L");
    ASSERT_TRUE(Add(*engine, Kind::Loco, loco));
    bool asked = false;
    // The hook takes the place of the scripted boxes so that the test can look at the database
    // while the question is open. It captures locals by reference and must therefore be removed
    // before the test function ends.
    rt::SetMsgBoxHook([&](const rt::MsgBoxRequest& box) {
        asked = true;
        EXPECT_EQ(box.title, QStringLiteral("** WARNING **"));
        // An open connection here means that the question is asked in the middle of the
        // transaction, not before it begins or after it ends.
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Open);
        // The engine's own connection sees the row gone before the answer.
        ado::RecordsetPtr rs = engine->conDataBase()->Execute(QStringLiteral("SELECT ItemID FROM tblMain"));
        EXPECT_TRUE(rs->AtEOF());
        // Answering No must undo the deletion seen above; the check after the call finds the row
        // again.
        return rt::Answer::No;
    });
    QString id = QStringLiteral("KSL-1");
    EXPECT_FALSE(engine->DeleteLoco(id));
    // Takes the hook away before `asked` goes out of scope, so no later box calls into a finished
    // test.
    rt::SetMsgBoxHook({});
    // Without this the test could pass although the hook, with all its checks, never ran.
    EXPECT_TRUE(asked);
    EXPECT_FALSE(ItemRow("KSL-1").isEmpty());
}

TEST_F(EngineTest, OwnerMethodsWriteTheProfile)
{
    Args a = WriteMethodNamed("AddOwner").args();
    const QDateTime beforeAdd = NowToTheSecond();
    ASSERT_TRUE(engine->AddOwner(a.text));
    std::vector<QVariantMap> rows = Rows("tblOwner", "OwnerID");
    ASSERT_EQ(rows.size(), 1u);
    // The columns stand in the order of the AddOwner slots, so index i serves both: slot 3 is
    // City, slot 7 FullName, slot 8 OwnerID.
    const QStringList columns = {"LName", "FName", "Address", "City", "State", "Zip", "Email", "FullName", "OwnerID"};
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(Show(rows[0].value(columns[i])), a.text[i]) << columns[i].toStdString();
    ExpectMomentSince(rows[0].value("DateAdd"), beforeAdd);
    // An add leaves DateMod null; only an update sets it.
    EXPECT_EQ(Show(rows[0].value("DateMod")), "<null>");
    const QVariant dateAdd = rows[0].value("DateAdd");

    // UpdateOwner changes every row of the table and leaves OwnerID and DateAdd.
    Exec("INSERT INTO tblOwner (OwnerID, LName) VALUES ('O-2', 'Second')");
    Args u = WriteMethodNamed("UpdateOwner").args();
    // Slot 8 is the OwnerID for AddOwner. UpdateOwner must ignore it, and the identifiers O-1 and
    // O-2 checked below prove that this text was not stored.
    u.text[8] = QStringLiteral("not read");
    const QDateTime beforeUpdate = NowToTheSecond();
    ASSERT_TRUE(engine->UpdateOwner(u.text));
    rows = Rows("tblOwner", "OwnerID");
    ASSERT_EQ(rows.size(), 2u);
    for (const QVariantMap& row : rows) {
        // Stops before index 8, the OwnerID, which an update leaves alone. Both rows must carry
        // the same eight texts, as the update has no key to pick one by.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Show(row.value(columns[i])), u.text[i]) << columns[i].toStdString();
        ExpectMomentSince(row.value("DateMod"), beforeUpdate);
    }
    EXPECT_EQ(rows[0].value("OwnerID").toString(), "O-1");
    EXPECT_EQ(rows[0].value("DateAdd"), dateAdd);
    EXPECT_EQ(rows[1].value("OwnerID").toString(), "O-2");

    Exec("DELETE FROM tblOwner");
    // An empty table still gives true, unlike the item updates, which return false when no row
    // matches. It must not create a profile either.
    EXPECT_TRUE(engine->UpdateOwner(u.text));
    EXPECT_EQ(Count("tblOwner"), 0);
}

// Texts go in as typed, less NUL characters and the blanks at either end; Clean itself doubles the
// apostrophes; the caller's arrays keep exactly what the caller put in.
TEST_F(EngineTest, TextsAreStoredAsTypedAndTheCallersArraysStayUnchanged)
{
    // 6001 characters with an apostrophe in the middle: the text must be stored without being cut
    // and without the apostrophe being doubled.
    const QString longText = QString(3000, QLatin1Char('x')) + QStringLiteral("'") + QString(3000, QLatin1Char('y'));
    // The character with code 0 sits between two letters, so the stored "AB" shows both that it
    // was removed and that the text after it was not lost.
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    // The texts follow the slots of a loco array. The null in slot 8 is stored as an empty text,
    // since this is an add; in an update it would leave the column as it was. The last entry is
    // beyond the slots read.
    const QStringList text = {QStringLiteral("KSL-1'"),
                              QStringLiteral("O'Brien"),
                              QStringLiteral("  Pat  "),
                              QStringLiteral("    "),
                              nul,
                              QStringLiteral("Engineers'"),
                              QStringLiteral("''"),
                              QStringLiteral("\tTab\n"),
                              QString(),
                              longText,
                              QStringLiteral("\u201Cquoted\u201D"),
                              QStringLiteral(" YES"),
                              QStringLiteral("spare")};
    Args a;
    a.text = text;
    ASSERT_TRUE(engine->AddLoco(a.text, a.date, a.money));
    EXPECT_EQ(a.text, text);
    // Checked separately because a null QString equals an empty one, so the list comparison above
    // would not notice the change.
    EXPECT_TRUE(a.text[8].isNull());

    // The identifier itself ends in an apostrophe, and the row is found with it undoubled.
    const QVariantMap row = ItemRow("KSL-1'");
    // Only blanks are cut from the ends: "  Pat  " becomes "Pat" and four blanks become the empty
    // text, while the tab and the line feed around "Tab" stay.
    const std::pair<const char*, QString> stored[] = {{"Manufacturer", "O'Brien"},
                                                      {"RailLine", "Pat"},
                                                      {"CarType", ""},
                                                      {"CarNumber", "AB"},
                                                      {"Gauge", "Engineers'"},
                                                      {"Curve", "''"},
                                                      {"CarColor", "\tTab\n"},
                                                      {"AccquiredFrom", ""},
                                                      {"Notes", longText},
                                                      {"Condition", "\u201Cquoted\u201D"},
                                                      {"Box", "YES"}};
    for (const auto& [column, value] : stored) {
        // The type is checked too, because toString() gives an empty text for a null column as
        // well. The empty texts must be stored as texts.
        EXPECT_EQ(row.value(column).typeId(), QMetaType::QString) << column;
        EXPECT_EQ(row.value(column).toString(), value) << column;
    }

    // Owner slot 7 keeps the full name as the form built it.
    Args owner = WriteMethodNamed("AddOwner").args();
    owner.text[7] = QStringLiteral("Pat O'Brien");
    ASSERT_TRUE(engine->AddOwner(owner.text));
    EXPECT_EQ(owner.text[7], QStringLiteral("Pat O'Brien"));
    EXPECT_EQ(Rows("tblOwner", "OwnerID")[0].value("FullName").toString(), QStringLiteral("Pat O'Brien"));

    // The last pair shows the order of the steps. Blank, NUL, blank, "O'B ", blank: removing the
    // NUL first leaves two blanks together, which are then cut, and the apostrophe is doubled to
    // "O''B". Cutting first would leave the blank behind the NUL in the result.
    const std::pair<QString, QString> cleaned[] = {
        {"It's", "It''s"},  {"''", "''''"},
        {"'''", "''''''"},  {nul, "AB"},
        {"  Pat  ", "Pat"}, {"   ", ""},
        {"\tX\n", "\tX\n"}, {" \u2019 ", "\u2019"},
        {"", ""},           {QStringLiteral(" ") + QChar(0) + QStringLiteral(" O'B "), "O''B"}};
    for (const auto& [in, out] : cleaned) {
        QString argument = in;
        EXPECT_EQ(engine->Clean(argument), out) << in.toStdString();
        EXPECT_EQ(argument, in);
    }
}

TEST_F(EngineTest, NoValueIsEverPartOfTheStatementText)
{
    // This row carries a different identifier from the ones below and must come through every
    // later statement unchanged.
    Args sentinel = AddArgs(Kind::Car, "KSR-1", "keep");
    ASSERT_TRUE(Add(*engine, Kind::Car, sentinel));
    const QVariantMap sentinelRow = ItemRow("KSR-1");

    // If this text became part of a statement, it would close the quoted value, empty the table
    // and comment out the rest. Bound as a value, it is simply stored.
    const QString payload = QStringLiteral("x'); DELETE FROM tblMain; --");
    for (Kind kind : {Kind::Loco, Kind::Car, Kind::Set, Kind::Track, Kind::Accessory}) {
        Args a = AddArgs(kind, payload, "");
        // Fills every slot, the identifier included, so the five added rows all share one ItemID.
        a.text.fill(payload);
        ASSERT_TRUE(Add(*engine, kind, a));
    }
    std::vector<QVariantMap> rows = Rows("tblMain", "ID");
    ASSERT_EQ(rows.size(), 6u);
    // Row 0 is the sentinel. The rest follow in the order of the loop above: 1 loco, 2 car, 3 set,
    // 4 track, 5 accessory, which the indexes below rely on.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].value("ItemID").toString(), payload);
    EXPECT_EQ(rows[1].value("Manufacturer").toString(), payload);
    EXPECT_EQ(rows[4].value("TrackType").toString(), payload);
    EXPECT_EQ(rows[5].value("AccessoryName").toString(), payload);

    for (const QString name : {"UpdateLoco", "UpdateSet", "UpdateCar", "UpdateTrack", "UpdateAccessory"}) {
        const WriteMethod& m = WriteMethodNamed(name);
        Args a = m.args();
        a.text.fill(payload);
        // The key is the same text, so the five rows of the loop above match, and none of the
        // updates may reach the sentinel.
        EXPECT_TRUE(m.call(*engine, a)) << name.toStdString();
    }
    Args owner = WriteMethodNamed("AddOwner").args();
    owner.text.fill(payload);
    ASSERT_TRUE(engine->AddOwner(owner.text));
    ASSERT_TRUE(engine->UpdateOwner(owner.text));
    QString id = payload;
    // The identifier does match rows here; answering No keeps them, so the count below can still
    // be six.
    boxes.Expect(DeleteQuestion("Delete this Locomotive Record?", rt::Answer::No));
    EXPECT_FALSE(engine->DeleteLoco(id));

    // One sentinel and five added rows: no statement removed or added anything.
    EXPECT_EQ(Count("tblMain"), 6);
    EXPECT_EQ(ItemRow("KSR-1"), sentinelRow);
    EXPECT_EQ(sentinelRow.value("Manufacturer").toString(), "keep Maker");
    rows = Rows("tblOwner", "OwnerID");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("FullName").toString(), payload);
}

// A statement that the database refuses: one log entry, one message, False, nothing changed.
TEST_F(EngineTest, ARejectedStatementTakesTheFailurePath)
{
    // These rows have to be stored before the refusals are set up, as INSERT on the table is
    // refused from then on.
    for (Kind kind : {Kind::Loco, Kind::Track, Kind::Accessory}) {
        Args a = AddArgs(kind, kind == Kind::Loco ? "KSL-1" : kind == Kind::Track ? "KST-2" : "KSA-3", "R");
        ASSERT_TRUE(Add(*engine, kind, a));
    }
    Args owner = WriteMethodNamed("AddOwner").args();
    ASSERT_TRUE(engine->AddOwner(owner.text));
    RejectStatements("INSERT", "tblMain");
    RejectStatements("UPDATE", "tblMain");
    RejectStatements("DELETE", "tblMain");
    RejectStatements("UPDATE", "tblOwner");
    // Taken after the refusals are in place and right before the calls, so any difference at the
    // end comes from the calls.
    const QString before = Snapshot();
    const std::vector<QVariantMap> ownerBefore = Rows("tblOwner", "OwnerID");

    const QStringList methods = {"AddSet", "UpdateLoco", "UpdateTrack", "UpdateAccessory", "DeleteLoco", "UpdateOwner"};
    for (const QString& name : methods) {
        SCOPED_TRACE(name.toStdString());
        const WriteMethod& m = WriteMethodNamed(name);
        Args a = m.args();
        // Points the call at the track stored above, because an update that matches no row would
        // return false without a message.
        if (name == "UpdateTrack")
            a.text[5] = "KST-2";
        if (name == "UpdateAccessory")
            a.text[0] = "KSA-3";
        // The helper runs the call and returns the text of its message. For DeleteLoco no delete
        // question is scripted: the statement is refused before the user would be asked.
        const QString prompt = ExpectEngineError(name, [&] { EXPECT_FALSE(m.call(*engine, a)); });
        EXPECT_TRUE(prompt.contains("refused by the test")) << prompt.toStdString();
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Rows("tblOwner", "OwnerID"), ownerBefore);
    const QStringList lines = LogLines();
    // The log has three lines at its start and six for each failure, so six methods give 3 + 6 * 6
    // = 39.
    ASSERT_EQ(lines.size(), 3 + 6 * methods.size());
    for (qsizetype i = 0; i < methods.size(); ++i)
        EXPECT_EQ(lines[3 + 6 * i + 2], WriteMethodNamed(methods[i]).placeLine);
}

// An array that lacks a slot the method reads fails through the common failure path and writes
// nothing; an array of exactly the slots read is enough.
TEST_F(EngineTest, AMissingSlotFailsTheCallAndWritesNothing)
{
    // Most cases are one slot short in a single array. AddLoco reads text slots 0 to 11, so eleven
    // texts lack the last one; UpdateTrack with five lacks its identifier; AddCar has its texts
    // but only one of two amounts.
    const struct {
        const char* method;
        int textSlots;
        int moneySlots;
        int numberSlots;
    } cases[] = {
        {"AddLoco", 11, 2, 2},        {"AddCar", 12, 1, 2},    {"AddSet", 0, 2, 2},      {"AddTrack", 6, 2, 1},
        {"AddAccessory", 7, 2, 2},    {"UpdateCar", 11, 2, 2}, {"UpdateTrack", 5, 2, 2}, {"UpdateTrack", 6, 2, 1},
        {"UpdateAccessory", 8, 0, 2}, {"AddOwner", 8, 2, 2},   {"UpdateOwner", 7, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const WriteMethod& m = WriteMethodNamed(c.method);
        Args a = m.args();
        // Cuts the array to its first slots, so the missing ones are at the end and the remaining
        // values are still valid.
        a.text = a.text.mid(0, c.textSlots);
        a.money.resize(c.moneySlots);
        a.numbers.resize(c.numberSlots);
        const QString prompt = ExpectEngineError(c.method, [&] { EXPECT_FALSE(m.call(*engine, a)); });
        // The number and text are those of a subscript error. The tables are empty here, so an
        // update that merely found no row would return false with no message at all.
        EXPECT_TRUE(prompt.startsWith("ERROR # 9\r\n\r\nSubscript out of range\r\n")) << prompt.toStdString();
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    }
    EXPECT_EQ(Count("tblMain"), 0);
    EXPECT_EQ(Count("tblOwner"), 0);
    // Eleven failed calls give 3 + 6 * 11 = 69 lines.
    EXPECT_EQ(LogLines().size(), 3 + 6 * qsizetype(std::size(cases)));

    // Exactly the slots read.
    Args loco = AddArgs(Kind::Loco, "KSL-1", "L");
    // Twelve texts and two amounts are all that AddLoco needs; a longer array is accepted too, as
    // other tests pass one.
    loco.text = loco.text.mid(0, 12);
    loco.money.resize(2);
    EXPECT_TRUE(engine->AddLoco(loco.text, loco.date, loco.money));
    Args track = AddArgs(Kind::Track, "KST-2", "T");
    track.text = track.text.mid(0, 6);
    track.money.resize(2);
    track.numbers.resize(2);
    EXPECT_TRUE(engine->AddTrack(track.text, track.date, track.money, track.numbers));
    // This one succeeds although no profile is stored, because UpdateOwner does not need a
    // matching row.
    Args owner = WriteMethodNamed("UpdateOwner").args();
    owner.text = owner.text.mid(0, 8);
    EXPECT_TRUE(engine->UpdateOwner(owner.text));
}

// An amount that is not a finite number (not a number, or infinite) is refused through the common
// failure path: one log entry, one message naming the method, False, nothing stored.
TEST_F(EngineTest, AmountsThatAreNotFiniteNumbersAreRefused)
{
    for (Kind kind : {Kind::Loco, Kind::Track, Kind::Accessory}) {
        Args a = AddArgs(kind, kind == Kind::Loco ? "KSL-1" : kind == Kind::Track ? "KST-1" : "KSA-1", "F");
        ASSERT_TRUE(Add(*engine, kind, a));
    }
    // Taken after the three adds, so it holds rows that the refused updates below could have
    // changed.
    const QString before = Snapshot();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Slot 0 is OriginalCost and slot 1 is CurrentValue. The message must name the column of the
    // bad amount, so `amount` has to agree with `slot` in each case.
    const struct {
        const char* method;
        size_t slot;
        double value;
        const char* amount;
    } cases[] = {
        {"AddLoco", 0, nan, "OriginalCost"},          {"AddCar", 1, inf, "CurrentValue"},
        {"AddTrack", 0, -inf, "OriginalCost"},        {"AddAccessory", 1, nan, "CurrentValue"},
        {"UpdateLoco", 1, -nan, "CurrentValue"},      {"UpdateTrack", 0, inf, "OriginalCost"},
        {"UpdateAccessory", 0, -inf, "OriginalCost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const WriteMethod& m = WriteMethodNamed(c.method);
        Args a = m.args();
        // An add gets an identifier of its own by appending "-new", in slot 5 for a track. The
        // updates keep the default one.
        if (QString(c.method).startsWith("Add"))
            a.text[QString(c.method) == "AddTrack" ? 5 : 0] += "-new";
        a.money[c.slot] = c.value;
        const QString prompt = ExpectEngineError(c.method, [&] { EXPECT_FALSE(m.call(*engine, a)); });
        EXPECT_TRUE(
            prompt.startsWith(QStringLiteral("ERROR # 6\r\n\r\nThe %1 amount is not a finite number").arg(c.amount)))
            << prompt.toStdString();
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    }
    EXPECT_EQ(Snapshot(), before);
    // Seven refused calls give 3 + 6 * 7 = 45 lines.
    EXPECT_EQ(LogLines().size(), 3 + 6 * qsizetype(std::size(cases)));
}

// A date acquired is stored only from the first to the last day that the forms' date pickers show, and reads
// back as that date. A date outside them (which would be kept as a text that no form loads as a date) is
// refused through the common failure path, as an amount that is no number is: the message naming the method,
// one log entry, False, nothing stored. A null date stores none, as an update form passes it for an item
// stored without a date.
TEST_F(EngineTest, OnlyDatesThatTheFormsShowAreStored)
{
    // Stores one item of each kind under its default identifier, so that the update methods below
    // find a row to write to.
    for (const char* add : {"AddCar", "AddLoco", "AddSet", "AddTrack", "AddAccessory"}) {
        Args a = WriteMethodNamed(add).args();
        ASSERT_TRUE(WriteMethodNamed(add).call(*engine, a)) << add;
    }
    // The two limits are tested on both sides: the limit itself is stored, the day beyond it is
    // refused. The date with year -5 is a valid QDate, so it must be refused for its range;
    // QDate() is not valid and stands for no date.
    const struct {
        const char* what;
        QDate date;
        bool stored;
    } cases[] = {
        {.what = "a date within them", .date = QDate(1987, 6, 15), .stored = true},
        {.what = "the first day", .date = rt::kFirstDate, .stored = true},
        {.what = "the last day", .date = rt::kLastDate, .stored = true},
        {.what = "the day before the first", .date = rt::kFirstDate.addDays(-1), .stored = false},
        {.what = "the day after the last", .date = rt::kLastDate.addDays(1), .stored = false},
        {.what = "a year before the common era", .date = QDate(-5, 3, 1), .stored = false},
        {.what = "no date", .date = QDate(), .stored = true},
    };
    const char* const methods[] = {"AddCar",    "AddLoco",    "AddSet",    "AddTrack",    "AddAccessory",
                                   "UpdateCar", "UpdateLoco", "UpdateSet", "UpdateTrack", "UpdateAccessory"};
    // Counts the adds over all cases, not within one, which keeps each added identifier unique in
    // the table.
    int added = 0;
    qsizetype refused = 0;
    for (const auto& c : cases) {
        for (const char* method : methods) {
            SCOPED_TRACE(std::string(c.what) + ", " + method);
            const WriteMethod& m = WriteMethodNamed(method);
            Args a = m.args();
            const qsizetype idSlot = QLatin1String(method) == QLatin1String("AddTrack") ||
                                             QLatin1String(method) == QLatin1String("UpdateTrack")
                                         ? 5
                                         : 0;
            // Only the adds get a number appended. The updates must keep the default identifier,
            // which names a row stored at the start.
            if (QLatin1String(method).startsWith(QLatin1String("Add")))
                a.text[idSlot] += QStringLiteral("-%1").arg(++added);
            // Read after the number has been appended, so that the row looked up is the one just
            // added.
            const QString id = a.text[idSlot];
            a.date = c.date;
            if (c.stored) {
                ASSERT_TRUE(m.call(*engine, a));
                const QVariant stored = ItemRow(id).value("DateAccquired");
                // A null date must give a null column even in an update. The updated rows held the
                // last allowed day from an earlier case, so the null removes a stored date,
                // whereas a null text would leave its column alone.
                if (c.date.isValid()) {
                    EXPECT_EQ(stored.typeId(), QMetaType::QDate) << Show(stored).toStdString();
                    EXPECT_EQ(stored.toDate(), c.date);
                } else {
                    EXPECT_TRUE(stored.isNull()) << Show(stored).toStdString();
                }
                continue;
            }
            // Taken anew for every refused call, because the stored cases in between change the
            // table.
            const QString before = Snapshot();
            const QString prompt = ExpectEngineError(method, [&] { EXPECT_FALSE(m.call(*engine, a)); });
            EXPECT_TRUE(prompt.startsWith(
                QStringLiteral("ERROR # 6\r\n\r\nThe DateAccquired date %1 is outside the "
                               "dates from %2 to %3 that the forms show; nothing was saved.")
                    .arg(rt::ShortDate(c.date), rt::ShortDate(rt::kFirstDate), rt::ShortDate(rt::kLastDate))))
                << prompt.toStdString();
            EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
            EXPECT_EQ(Snapshot(), before);
            ++refused;
        }
    }
    // Three refused dates with ten methods make 30 failures, hence 3 + 6 * 30 = 183 lines; the
    // accepted dates add nothing to the log.
    EXPECT_EQ(LogLines().size(), 3 + 6 * refused);
}

TEST_F(EngineTest, ReadsReturnTheirKindInTextOrderOfItemId)
{
    // On an empty table this read still returns one row, with a null in it. A caller therefore has
    // to check the value, not the end of the recordset.
    ado::RecordsetPtr empty = engine->GetNewItemID();
    ASSERT_TRUE(empty);
    ASSERT_FALSE(empty->AtEOF());
    EXPECT_EQ(Show(empty->Fields("NewItemID")), "<null>");
    // An empty list, not the marker that ItemIds gives for a null pointer: the read succeeded and
    // found nothing.
    EXPECT_EQ(ItemIds(engine->LoadEditLoco()), QStringList());
    ado::RecordsetPtr noOwner = engine->LoadOwner();
    ASSERT_TRUE(noOwner);
    EXPECT_TRUE(noOwner->BOF() && noOwner->AtEOF());

    // The items are added in an order that differs from their text order, so a read without
    // sorting would be noticed for the locos and the cars.
    const std::pair<Kind, const char*> items[] = {{Kind::Loco, "KSL-2"},  {Kind::Car, "KSR-3"},
                                                  {Kind::Loco, "KSL-10"}, {Kind::Set, "KSS-4"},
                                                  {Kind::Track, "KST-5"}, {Kind::Accessory, "KSA-6"},
                                                  {Kind::Loco, "KSL-9"},  {Kind::Car, "KSR-11"}};
    for (const auto& [kind, id] : items) {
        Args a = AddArgs(kind, id, "R");
        ASSERT_TRUE(Add(*engine, kind, a));
    }
    // Text order compares character by character, so "KSL-10" comes before "KSL-2" because '1' is
    // less than '2'.
    const QStringList locos = {"KSL-10", "KSL-2", "KSL-9"};
    const QStringList cars = {"KSR-11", "KSR-3"};
    EXPECT_EQ(ItemIds(engine->LoadEditLoco()), locos);
    EXPECT_EQ(ItemIds(engine->LoadDeleteLoco()), locos);
    EXPECT_EQ(ItemIds(engine->LoadEditCar()), cars);
    EXPECT_EQ(ItemIds(engine->LoadDeleteCar()), cars);
    EXPECT_EQ(ItemIds(engine->LoadEditSet()), QStringList({"KSS-4"}));
    EXPECT_EQ(ItemIds(engine->LoadDeleteSet()), QStringList({"KSS-4"}));
    EXPECT_EQ(ItemIds(engine->LoadEditTrack()), QStringList({"KST-5"}));
    EXPECT_EQ(ItemIds(engine->LoadDeleteTrack()), QStringList({"KST-5"}));
    EXPECT_EQ(ItemIds(engine->LoadEditAccessory()), QStringList({"KSA-6"}));
    EXPECT_EQ(ItemIds(engine->LoadDeleteAccessory()), QStringList({"KSA-6"}));

    // The Refresh lists are compared without regard to order; sorting a copy here keeps the test
    // from demanding one.
    auto sorted = [](QStringList ids) {
        ids.sort();
        return ids;
    };
    EXPECT_EQ(sorted(ItemIds(engine->RefreshLocos())), locos);
    EXPECT_EQ(sorted(ItemIds(engine->RefreshCars())), cars);
    EXPECT_EQ(ItemIds(engine->RefreshSets()), QStringList({"KSS-4"}));
    EXPECT_EQ(ItemIds(engine->RefreshTracks()), QStringList({"KST-5"}));
    EXPECT_EQ(ItemIds(engine->RefreshAccessory()), QStringList({"KSA-6"}));
    EXPECT_EQ(ItemIds(engine->RefreshTrains()).size(), 8);
    ado::RecordsetPtr refresh = engine->RefreshLocos();
    // A Refresh read brings only the identifier, not the whole row.
    EXPECT_EQ(refresh->FieldCount(), 1);
    EXPECT_TRUE(refresh->Detached());

    // The check before a list or report: one row of what the Refresh method finds, or none.
    using Refresh = ado::RecordsetPtr (_Engine::*)();
    for (Refresh refresh : {&_Engine::RefreshTrains, &_Engine::RefreshCars, &_Engine::RefreshLocos,
                            &_Engine::RefreshSets, &_Engine::RefreshTracks, &_Engine::RefreshAccessory}) {
        ado::RecordsetPtr first = engine->RefreshFirst(refresh);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->RecordCount(), 1);
        EXPECT_TRUE(first->Detached());
        // Which row comes first is left open; it only has to be one that the full Refresh read
        // finds as well.
        EXPECT_TRUE(ItemIds(((*engine).*refresh)()).contains(first->Fields("ItemID").toString()));
    }
    ado::RecordsetPtr noProfile = engine->RefreshFirst(&_Engine::RefreshOwner);
    ASSERT_TRUE(noProfile);
    // A check that finds nothing gives an empty recordset, whereas a method that is no Refresh
    // method gives a null pointer, as the next check shows.
    EXPECT_TRUE(noProfile->BOF() && noProfile->AtEOF());
    EXPECT_EQ(engine->RefreshFirst(&_Engine::LoadEditCar), nullptr);  // no Refresh method

    ado::RecordsetPtr newest = engine->GetNewItemID();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->Fields("NewItemID").toInt(), Query("SELECT MAX(ID) AS m FROM tblMain")->Fields(0).toInt());
    // Eight items are stored, so the highest ID is at least 8; the exact value comes from the
    // query above.
    EXPECT_GE(newest->Fields("NewItemID").toInt(), 8);

    Args owner = WriteMethodNamed("AddOwner").args();
    ASSERT_TRUE(engine->AddOwner(owner.text));
    ado::RecordsetPtr profile = engine->LoadOwner();
    ASSERT_FALSE(profile->AtEOF());
    EXPECT_EQ(profile->Fields("FullName").toString(), owner.text[7]);
    ado::RecordsetPtr ownerId = engine->RefreshOwner();
    EXPECT_EQ(ownerId->FieldCount(), 1);
    EXPECT_EQ(ownerId->Fields("OwnerID").toString(), "O-1");
    EXPECT_EQ(engine->RefreshFirst(&_Engine::RefreshOwner)->Fields("OwnerID").toString(), "O-1");
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
}

// A list's read row by row: the rows of the LoadEdit or LoadDelete method, in its order, with the values its
// recordset holds, but only the table's columns among those asked for are read; a name the table lacks is
// missing from the row as from the recordset. The one-item check finds an item as the writes find theirs.
TEST_F(EngineTest, RowByRowReadsGiveTheLoadMethodsRowsInTheColumnsAskedFor)
{
    const std::pair<Kind, const char*> items[] = {{Kind::Loco, "KSL-2"},  {Kind::Car, "KSR-3"},
                                                  {Kind::Loco, "KSL-10"}, {Kind::Set, "KSS-4"},
                                                  {Kind::Track, "KST-5"}, {Kind::Accessory, "KSA-6"},
                                                  {Kind::Car, "KSR-11"},  {Kind::Car, "KSR-1"}};
    for (const auto& [kind, id] : items) {
        Args a = AddArgs(kind, id, "R");
        ASSERT_TRUE(Add(*engine, kind, a));
    }
    // Nulls and a letter outside ASCII, so that both ways of reading have to treat them alike.
    Exec("UPDATE tblMain SET Notes = NULL, OriginalCost = NULL, Manufacturer = 'Märklin' WHERE ItemID = 'KSR-11'");
    // A text in the date column that is no date; the comparison below requires both ways of
    // reading to give the same result for it.
    Exec("UPDATE tblMain SET DateAccquired = 'not a date' WHERE ItemID = 'KSR-1'");

    using Load = ado::RecordsetPtr (_Engine::*)();
    const Load loads[] = {&_Engine::LoadEditCar,   &_Engine::LoadEditLoco,      &_Engine::LoadEditSet,
                          &_Engine::LoadEditTrack, &_Engine::LoadEditAccessory, &_Engine::LoadDeleteLoco,
                          &_Engine::LoadDeleteCar, &_Engine::LoadDeleteTrack,   &_Engine::LoadDeleteAccessory,
                          &_Engine::LoadDeleteSet};
    // Has a name in another case, a name the table lacks and a repeated one, so that the matching
    // of names is tested along with the values.
    const QStringList fields = {"ItemID", "manufacturer", "OriginalCost", "DateAccquired",
                                "Notes",  "TrackLength",  "NoSuchField",  "ItemID"};
    // Turns a runtime error into a text with its number. A field that fails in one way of reading
    // must therefore fail with the same number in the other, instead of ending the test.
    auto shown = [&](auto value) {
        try {
            return Show(value());
        } catch (const rt::RuntimeError& e) {
            return QStringLiteral("<error %1>").arg(e.number());
        }
    };
    for (Load load : loads) {
        QStringList expected;
        // Builds the expected list from the recordset, row by row and field by field; the reader
        // below appends in the same order, so a difference in sorting shows too.
        for (ado::RecordsetPtr rs = ((*engine).*load)(); !rs->AtEOF(); rs->MoveNext())
            for (const QString& field : fields)
                expected << shown([&] { return rs->Fields(field); });
        QStringList read;
        int columns = 0;
        EXPECT_TRUE(engine->LoadEach(load, fields, [&](const ado::Row& row) {
            columns = row.FieldCount();
            for (const QString& field : fields)
                read << shown([&] { return row.Fields(row.FieldIndex(field)); });
            // True asks for the next row; a reader that returns false ends the loop early, as
            // tried further down.
            return true;
        }));
        EXPECT_EQ(read, expected);
        // Two empty lists would be equal as well; this makes sure that each load method had a row
        // to compare.
        EXPECT_FALSE(expected.isEmpty());
        // Of the eight names asked for, NoSuchField is left out and the second ItemID is not read
        // again, which leaves six.
        EXPECT_EQ(columns, 6);  // each column of the table once
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    }

    // Texts handed over as the database holds them; the reader may stop.
    QStringList makers;
    // Column 0 is the maker and column 1 the date, in the order asked for.
    EXPECT_TRUE(engine->LoadEach(&_Engine::LoadEditCar, {"Manufacturer", "DateAccquired"}, [&](const ado::Row& row) {
        QByteArrayView utf8;
        EXPECT_TRUE(row.TextBytes(0, &utf8));
        EXPECT_FALSE(row.TextBytes(1, &utf8));  // a date column gives dates
        // The view does not own its bytes, so the text is copied into a QString while the row is
        // still at hand.
        makers << QString::fromUtf8(utf8);
        // After the first row the list has one entry and reading goes on; after the second it
        // returns false. The third car, KSR-3, is never handed over, and LoadEach still returns
        // true.
        return makers.size() < 2;
    }));
    ado::RecordsetPtr cars = engine->LoadEditCar();
    // In text order the cars are KSR-1, KSR-11 and KSR-3, so the second maker is the one set above
    // for KSR-11.
    EXPECT_EQ(makers, QStringList({cars->Fields("Manufacturer").toString(), "Märklin"}));
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    // A Refresh method is not among those LoadEach accepts, so the call gives false.
    EXPECT_FALSE(engine->LoadEach(&_Engine::RefreshCars, fields, [](const ado::Row&) { return true; }));

    // The one-item check: the item's own row, matched as an update or delete matches its key.
    const struct {
        // Letter case and blanks at either end do not matter, but the rest must match in full:
        // neither "KSR-30" nor the beginning "KSR" finds KSR-3.
        const char* id;
        bool found;
    } checks[] = {{"KSR-3", true}, {"ksr-3", true}, {" KSR-3 ", true}, {"KSR-30", false}, {"KSR", false}, {"", false}};
    for (const auto& check : checks) {
        SCOPED_TRACE(check.id);
        ado::RecordsetPtr item = engine->RefreshItem(check.id);
        // An item that is not found still gives a recordset, one without rows, rather than a null
        // pointer.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->RecordCount(), check.found ? 1 : 0);
        if (check.found) {
            EXPECT_EQ(item->Fields("ItemID").toString(), "KSR-3");
        }
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    }
}

// Amounts and dates are stored as numbers and dates whatever the user's locale.
TEST_F(EngineTest, AmountsAndDatesSurviveACommaDecimalLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // Both the program's own locale and Qt's default are switched, so a conversion through either
    // one would write a comma, such as "19,99".
    rt::SetLocale(german);
    QLocale::setDefault(german);

    Args loco = AddArgs(Kind::Loco, "KSL-1", "L");
    loco.money = {19.99, 1234.5678, 0.0};
    loco.date = QDate(2023, 12, 14);
    // The calls up to the reset use EXPECT on purpose of order: a failed ASSERT would leave the
    // test here, and the German locale would stay set for the tests after it.
    EXPECT_TRUE(engine->AddLoco(loco.text, loco.date, loco.money));
    Args track = AddArgs(Kind::Track, "KST-2", "T");
    EXPECT_TRUE(engine->AddTrack(track.text, track.date, track.money, track.numbers));
    Args update = WriteMethodNamed("UpdateTrack").args();
    update.text[5] = "KST-2";
    update.money = {0.5, 12345678.0, 0.0};
    update.date = QDate(2001, 2, 3);
    EXPECT_TRUE(engine->UpdateTrack(update.text, update.date, update.UpdateMoney(), update.numbers));

    // Read while the German locale is still in force; the values are looked at only after the
    // reset.
    ado::RecordsetPtr locos = engine->LoadEditLoco();
    rt::ResetLocale();
    // Sets a fixed default rather than the one found at the start, so this test leaves US English
    // behind it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    ASSERT_TRUE(locos && !locos->AtEOF());
    // The exact numbers must come back; an amount that passed through a text with a decimal comma
    // could lose its fraction or end up stored as text.
    EXPECT_EQ(locos->Fields("OriginalCost").toDouble(), 19.99);
    EXPECT_EQ(locos->Fields("CurrentValue").toDouble(), 1234.5678);
    EXPECT_EQ(locos->Fields("DateAccquired").toDate(), QDate(2023, 12, 14));
    const QVariantMap row = ItemRow("KST-2");
    EXPECT_EQ(row.value("OriginalCost").toDouble(), 0.5);
    EXPECT_EQ(row.value("CurrentValue").toDouble(), 12345678.0);
    EXPECT_EQ(row.value("DateAccquired").toDate(), QDate(2001, 2, 3));
}
