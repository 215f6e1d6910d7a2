// Saves in each update form: without edits the stored row stays as it was read, DateMod aside; an amount
// typed over a stored one is taken only below 10^13.
#include "AmountEdges.h"
#include "UpdateFixture.h"
#include "update/UpdateFormKit.h"
#include "update/frmEditAccessory.h"
#include "update/frmEditItem.h"
#include "update/frmEditTrack.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <limits>

using rt::Answer;
using rt::Icon;

namespace {

// One update form: its menu item, how an item of its kind is stored, and the question after a save.
struct FormCase {
    const char* item;
    const char* form;
    const char* prefix;
    const char* updated;
    const char* title;
};
const FormCase kForms[] = {
    {"mnuEditLoco", "frmEditLoco", "KSL-",
     "Locomotive Record Updated! \r\n\r\nDo you want to edit another Locomotive record? ",
     "Record Updated Successfully"},
    {"mnuEditCar", "frmEditCar", "KSR-",
     "Rolling Stock Record Updated! \r\n\r\nDo you want to edit another Rolling Stock record? ",
     "Record Saved Successfully"},
    {"mnuEditTrainSet", "frmEditSet", "KSS-",
     "Full Set Record Updated! \r\n\r\nDo you want to edit another Full Set record? ", "Record Updated Successfully"},
    {"mnuEditTrack", "frmEditTrack", "KST-",
     "Track Record Updated! \r\n\r\nDo you want to update another Trackk record? ", "Record Saved Successfully"},
    {"mnuEditAccessory", "frmEditAccessory", "KSA-",
     "Accessory Record Updated! \r\n\r\nDo you want to update another Accessory record? ",
     "Record Updated Successfully"},
};

// Stored values that a form shows in other words than the database holds them: amounts past single
// precision and with few digits, texts with what a one-line box would not take, Null and the empty text.
using Columns = std::vector<std::pair<const char*, QVariant>>;
const QString k255 = QString(254, QLatin1Char('w')) + QLatin1Char('!');
const Columns kRows[] = {
    {{"OriginalCost", 0.1},
     {"CurrentValue", 19.99},
     {"RailLine", "Santa Fe\nAT&SF"},
     {"CarColor", "Red\tSilver"},
     {"TrackType", "Flex\tbent"},
     {"AccessoryName", "Water\r\nTower"},
     {"Manufacturer", "Bob's \"Big\" Trains"},
     {"Notes", QVariant()},
     {"DateAccquired", QVariant()}},
    {{"OriginalCost", 150000.25},
     {"CurrentValue", 33554448.0},
     {"AccquiredFrom", k255},
     {"CarNumber", QString::fromUtf8("\xF0\x9F\x9A\x82 4-8-4")},
     {"Notes", QString::fromUtf8("Steam \xF0\x9F\x9A\x82 line one\nline two")},
     {"Gauge", " O Gauge "},
     {"Box", "NO"}},
    {{"OriginalCost", 123456789.12},
     {"CurrentValue", -98765432.1},
     {"Notes", ""},
     {"Manufacturer", "  Lionel"},
     {"AccquiredFrom", "Train Show  "},
     {"DateAccquired", QDate(2024, 2, 29)}},
    {{"OriginalCost", 0.0}, {"CurrentValue", 1e-2}, {"Condition", "Mint\tboxed"}, {"SetNumber", "S-1"}},
    // Amounts past the cents the boxes show, as the track and accessory forms and earlier versions stored them.
    {{"OriginalCost", 12.345}, {"CurrentValue", 1234.5678}},
    // No box answer (the accessory form asks for one, see below).
    {{"OriginalCost", 12.345}, {"Box", QVariant()}},
    {{"OriginalCost", 19.9899997711182}, {"CurrentValue", -0.005}},
    // The largest amounts the forms take, every cent of them, and the whole numbers at the ends of 16 bits.
    {{"OriginalCost", 9999999999999.99},
     {"CurrentValue", -1234567890123.45},
     {"TrackLength", QVariant::fromValue<qint16>(32767)},
     {"TrackPieces", QVariant::fromValue<qint16>(-32768)}},
};
// The update form whose rows without a box answer are refused until one is chosen.
constexpr int kAccessoryForm = 4;
bool NoBoxAnswer(const Columns& row)
{
    for (const auto& [column, value] : row)
        if (QLatin1String(column) == QLatin1String("Box") && value.isNull())
            return true;
    return false;
}

// Every column of the row but DateMod, one a line, its type told apart: Null, text, number, date.
std::string Shown(const QVariantMap& row)
{
    QStringList out;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (it.key() == "DateMod")
            continue;
        const QVariant& v = it.value();
        QString text = v.isNull()                           ? QStringLiteral("<null>")
                       : v.typeId() == QMetaType::QString   ? "'" + v.toString() + "'"
                       : v.typeId() == QMetaType::Double    ? QString::number(v.toDouble(), 'g', 17)
                       : v.typeId() == QMetaType::QDate     ? v.toDate().toString(Qt::ISODate)
                       : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate)
                                                            : v.toString();
        out << it.key() + "=" + text;
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

class UnchangedSave : public UpdateForms {
protected:
    void StoreOfKind(int form, const QString& id)
    {
        switch (form) {
        case 0: StoreItem(Kind::Loco, id, "Atlas", "Erie", 1.0); break;
        case 1: StoreItem(Kind::Car, id, "Atlas", "Erie", 1.0); break;
        case 2: StoreItem(Kind::Set, id, "Atlas", "Erie", 1.0); break;
        case 3: StoreTrack(id, "Atlas", 36, 1.0); break;
        default: StoreAccessory(id, "Signal", 1.0); break;
        }
    }
    static void Set(const QString& id, const Columns& columns)
    {
        for (const auto& [column, value] : columns)
            Query(QStringLiteral("UPDATE tblMain SET %1 = ? WHERE ItemID = ?").arg(column), {value, id});
    }
    // Picks the item in the open form and saves it as shown.
    void PickAndSave(QWidget* form, const QString& id, const FormCase& c, bool boxAsked = false)
    {
        ClickRow(form->findChild<picklist::ListView*>(), id);
        boxes->Expect(Correct());
        if (boxAsked)
            boxes->Expect(Box("Select if box is included! ", Icon::Exclamation));
        else
            boxes->Expect(Another(c.updated, c.title, Answer::Yes));
        QTest::mouseClick(form->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
    }
    // The form of kForms[f], opened.
    QWidget* OpenForm(int f)
    {
        QWidget* form = main->FindChildForm(kForms[f].form);
        if (!form) {
            main->action(kForms[f].item)->trigger();
            QApplication::processEvents();
            form = main->FindChildForm(kForms[f].form);
        }
        return form;
    }
};

TEST_F(UnchangedSave, EveryColumnStaysAsReadInEachUpdateForm)
{
    for (int f = 0; f < 5; ++f) {
        const FormCase& c = kForms[f];
        SCOPED_TRACE(c.form);
        for (size_t r = 0; r < std::size(kRows); ++r) {
            const QString id = c.prefix + QString::number(r + 1);
            StoreOfKind(f, id);
            Set(id, kRows[r]);
        }
        QWidget* form = OpenForm(f);
        ASSERT_NE(form, nullptr);
        for (size_t r = 0; r < std::size(kRows); ++r) {
            const QString id = c.prefix + QString::number(r + 1);
            SCOPED_TRACE(id.toStdString());
            const std::string before = Shown(Row(id));
            const bool boxAsked = f == kAccessoryForm && NoBoxAnswer(kRows[r]);
            PickAndSave(form, id, c, boxAsked);
            ASSERT_TRUE(boxes->Verify());
            EXPECT_EQ(Row(id)["DateMod"].isNull(), boxAsked);  // saved, unless refused
            EXPECT_EQ(Shown(Row(id)), before);
        }
    }
}

// A stored amount wider than its box and a stored text past its box's length are shown whole, so the save
// stores them whole; what the user types still stops at the box's length.
TEST_F(UnchangedSave, StoredTextsAreShownWholeAndTypingStillStopsAtTheLength)
{
    StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 1.0);
    Set("KSR-1", {{"OriginalCost", 123456789012.5}, {"RailLine", "Santa Fe\nAT&SF"}, {"CarColor", "Red\tSilver"}});
    auto* f = Open<frmEditItem>("mnuEditCar", "frmEditCar");
    ASSERT_NE(f, nullptr);
    ClickRow(f->lvList, "KSR-1");
    EXPECT_EQ(f->txtBox[0]->text(), "Santa Fe\nAT&SF");
    EXPECT_EQ(f->txtBox[2]->text(), "Red\tSilver");
    EXPECT_EQ(f->txtBox[4]->text(), "123,456,789,012.50");  // 18 characters in a box of 12

    // Typing into the stored text: the rules act on what is typed only, the stored line break stays.
    f->txtBox[0]->setFocus();
    f->txtBox[0]->end(false);
    QTest::keyClicks(f->txtBox[0], " Ry");
    EXPECT_EQ(f->txtBox[0]->text(), "Santa Fe\nAT&SF Ry");
    // The longer stored amount takes no more characters; a fresh one stops at 12.
    f->txtBox[4]->end(false);
    QTest::keyClicks(f->txtBox[4], "9");
    EXPECT_EQ(f->txtBox[4]->text(), "123,456,789,012.50");
    Type(f->txtBox[5], "12345678901234");
    EXPECT_EQ(f->txtBox[5]->text(), "123456789012");

    boxes->Expect(Correct()).Expect(Another(kForms[1].updated, kForms[1].title, Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    ASSERT_TRUE(boxes->Verify());
    const QVariantMap row = Row("KSR-1");
    EXPECT_EQ(row["RailLine"].toString(), "Santa Fe\nAT&SF Ry");
    EXPECT_EQ(row["CarColor"].toString(), "Red\tSilver");
    EXPECT_EQ(row["OriginalCost"].toDouble(), 123456789012.5);
    EXPECT_EQ(row["CurrentValue"].toDouble(), 123456789012.0);
}

// What the user changes is still trimmed and stored as typed; an emptied optional field stores the empty
// text, not the value it had.
TEST_F(UnchangedSave, ChangedFieldsAreStoredAsTyped)
{
    StoreAccessory("KSA-1", "Signal", 1.0);
    Set("KSA-1", {{"Notes", QVariant()}, {"AccquiredFrom", " Auction "}, {"Box", "NO"}});
    auto* f = Open<frmEditAccessory>("mnuEditAccessory", "frmEditAccessory");
    ASSERT_NE(f, nullptr);
    ClickRow(f->lvItems, "KSA-1");
    Type(f->txtBox[0], "  Bridge ");
    Type(f->rtBox, "lit");
    f->optBox[0]->setChecked(true);
    boxes->Expect(Correct()).Expect(Another(kForms[4].updated, kForms[4].title, Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    ASSERT_TRUE(boxes->Verify());
    QVariantMap row = Row("KSA-1");
    EXPECT_EQ(row["AccessoryName"].toString(), "Bridge");
    EXPECT_EQ(row["Notes"].toString(), "lit");
    EXPECT_EQ(row["AccquiredFrom"].toString(), " Auction ");  // not changed: as stored
    EXPECT_EQ(row["Box"].toString(), "YES");

    ClickRow(f->lvItems, "KSA-1");
    Type(f->rtBox, "");
    boxes->Expect(Correct()).Expect(Another(kForms[4].updated, kForms[4].title, Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    ASSERT_TRUE(boxes->Verify());
    row = Row("KSA-1");
    EXPECT_FALSE(row["Notes"].isNull());
    EXPECT_EQ(row["Notes"].toString(), "");
}

// A stored row the checks refuse (no amount, an amount of 10^13 or more stored by other means) is not saved:
// the check's message, the row as it was.
TEST_F(UnchangedSave, ARowTheChecksRefuseStaysAsItWas)
{
    StoreItem(Kind::Loco, "KSL-1", "Atlas", "Erie", 1.0);
    StoreItem(Kind::Loco, "KSL-2", "Atlas", "Erie", 1.0);
    StoreItem(Kind::Loco, "KSL-3", "Atlas", "Erie", 1.0);
    Set("KSL-1", {{"CurrentValue", QVariant()}});
    Set("KSL-2", {{"OriginalCost", 12345678901234.56}});
    Set("KSL-3", {{"CurrentValue", -1e300}});
    auto* f = Open<frmEditItem>("mnuEditLoco", "frmEditLoco");
    ASSERT_NE(f, nullptr);
    const struct {
        const char* id;
        Expected message;
    } cases[] = {
        {"KSL-1", Box(AmountMessage("Current Value"), Icon::Exclamation)},
        {"KSL-2", Box(AmountMessage("Original Cost"), Icon::Exclamation)},
        {"KSL-3", Box(AmountMessage("Current Value"), Icon::Exclamation)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string before = Shown(Row(c.id));
        ClickRow(f->lvList, c.id);
        boxes->Expect(Correct()).Expect(c.message);
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(boxes->Verify());
        EXPECT_TRUE(Row(c.id)["DateMod"].isNull());
        EXPECT_EQ(Shown(Row(c.id)), before);
    }
}

// The amounts at the edges, put over a stored original cost in each update form (pasted, as the stored amount
// is longer than the typing length): below 10^13 they are stored (rounded to cents where the form rounds), a
// larger number is refused with the message of the amounts' range and anything else with the amount's message,
// and the row stays as it was.
TEST_F(UnchangedSave, OnlyAmountsBelowTenToTheThirteenAreTaken)
{
    for (int f = 0; f < 5; ++f) {
        const FormCase& c = kForms[f];
        SCOPED_TRACE(c.form);
        const QString id = c.prefix + QStringLiteral("1");
        StoreOfKind(f, id);
        QWidget* form = OpenForm(f);
        ASSERT_NE(form, nullptr);
        const bool rounds = f < 3;
        QLineEdit* cost = form->findChild<QLineEdit*>(f == kAccessoryForm ? "txtBox_3" : "txtBox_4");
        ASSERT_NE(cost, nullptr);
        for (const AmountEdge& edge : kAmountEdges) {
            SCOPED_TRACE(edge.typed);
            Set(id, {{"OriginalCost", -123456789012.5}});
            form->findChild<picklist::ItemPickList*>()->LoadList();
            ClickRow(form->findChild<picklist::ListView*>(), id);
            ASSERT_EQ(cost->text(), "-123,456,789,012.50");
            cost->selectAll();
            cost->insert(edge.typed);
            ASSERT_EQ(cost->text(), edge.typed);
            const std::string before = Shown(Row(id));
            boxes->Expect(Correct());
            if (edge.taken == Taken::Yes)
                boxes->Expect(Another(c.updated, c.title, Answer::Yes));
            else if (edge.taken == Taken::NoNumber)
                boxes->Expect(Box(AmountMessage("Original Cost"), Icon::Exclamation));
            else
                boxes->Expect(Box(AmountRangeMessage("Original Cost"), Icon::Exclamation));
            QTest::mouseClick(form->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
            ASSERT_TRUE(boxes->Verify());
            if (edge.taken == Taken::Yes) {
                EXPECT_EQ(Row(id)["OriginalCost"].toDouble(), rounds ? edge.rounded : edge.exact);
            } else {
                EXPECT_EQ(Shown(Row(id)), before);
                EXPECT_TRUE(cost->hasFocus());
                EXPECT_EQ(cost->selectedText(), cost->text());
            }
        }
    }
}

// A stored amount that no cell shows comes into its box as the list shows it, "#" marks, with every other field
// of the item; a save refuses it with the amount's message and keeps the row as it was, until another amount
// is typed over it.
TEST_F(UnchangedSave, AnAmountNoCellShowsComesInAsMarksAndIsRefusedUntilRetyped)
{
    const QVariant amounts[] = {std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                1e13,
                                12345678901234.56,
                                QStringLiteral("NaN"),
                                QStringLiteral("")};
    for (int f = 0; f < 5; ++f) {
        const FormCase& c = kForms[f];
        SCOPED_TRACE(c.form);
        const QString id = c.prefix + QStringLiteral("1");
        StoreOfKind(f, id);
        auto* form = qobject_cast<updateform::Form*>(OpenForm(f));
        ASSERT_NE(form, nullptr);
        QLineEdit* cost = form->findChild<QLineEdit*>(f == kAccessoryForm ? "txtBox_3" : "txtBox_4");
        ASSERT_NE(cost, nullptr);
        for (const QVariant& amount : amounts) {
            SCOPED_TRACE(amount.toString().toStdString());
            Set(id, {{"OriginalCost", amount}});
            form->LoadList();
            ClickRow(form->findChild<picklist::ListView*>(), id);
            EXPECT_EQ(cost->text(), kMarks);
            EXPECT_EQ(form->lblID->text(), id) << "the whole item is picked";
            const std::string before = Shown(Row(id));
            boxes->Expect(Correct()).Expect(Box(AmountMessage("Original Cost"), Icon::Exclamation));
            QTest::mouseClick(form->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
            ASSERT_TRUE(boxes->Verify());
            EXPECT_EQ(Shown(Row(id)), before);
        }
        Type(cost, "12.50");
        boxes->Expect(Correct()).Expect(Another(c.updated, c.title, Answer::Yes));
        QTest::mouseClick(form->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        ASSERT_TRUE(boxes->Verify());
        EXPECT_EQ(Row(id)["OriginalCost"].toDouble(), 12.5);
    }
}

// A track's length or pieces that another program stored past what a 16-bit whole number holds, or that holds no
// whole number, comes into its box as the list shows it: the number as stored, never wrapped, or "#" marks. A save
// refuses it as it refuses such a number typed (a number past 16 bits with the overflow message, marks with the
// field's message) and keeps the row as it was, until a number is typed over it.
TEST_F(UnchangedSave, ATrackNumberPastSixteenBitsComesInAsStoredAndIsRefusedUntilRetyped)
{
    const Expected overflow = Box("Error: 6 - Overflow", Icon::None);
    const Expected noLength = Box("Length is missing or contains invalid characters! ", Icon::Exclamation);
    const Expected noPieces = Box("Pieces is missing or contains invalid characters! ", Icon::Exclamation);
    const struct {
        int box;  // txtBox(1) the length, txtBox(2) the pieces; the list's columns 4 and 5
        QVariant stored;
        QString shown;
        Expected refusal;
    } cases[] = {
        {2, 70000, "70000", overflow},
        {2, -40000, "-40000", overflow},
        {1, 32768, "32768", overflow},
        {1, -32769, "-32769", overflow},
        {2, QVariant::fromValue<qint64>(5000000000), "5000000000", overflow},
        {2, QStringLiteral("abc"), kMarks, noPieces},
        {2, QStringLiteral(""), kMarks, noPieces},
        {1, 2.5, kMarks, noLength},
        {1, 1e20, kMarks, noLength},
    };
    StoreOfKind(3, "KST-1");
    auto* f = qobject_cast<frmEditTrack*>(OpenForm(3));
    ASSERT_NE(f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const char* column = c.box == 1 ? "TrackLength" : "TrackPieces";
        Set("KST-1",
            {{"TrackLength", QVariant::fromValue<qint16>(36)}, {"TrackPieces", QVariant::fromValue<qint16>(6)}});
        Set("KST-1", {{column, c.stored}});
        f->LoadList();
        ASSERT_EQ(f->lvTrack->row(0)->text(c.box + 3), c.shown);
        ClickRow(f->lvTrack, "KST-1");
        QLineEdit* box = f->txtBox[size_t(c.box)];
        EXPECT_EQ(box->text(), c.shown);
        const std::string before = Shown(Row("KST-1"));
        boxes->Expect(Correct()).Expect(c.refusal);
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        ASSERT_TRUE(boxes->Verify());
        EXPECT_EQ(Shown(Row("KST-1")), before);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(f->lblID->text(), "KST-1");

        Type(box, "12");
        boxes->Expect(Correct()).Expect(Another(kForms[3].updated, kForms[3].title, Answer::Yes));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        ASSERT_TRUE(boxes->Verify());
        EXPECT_EQ(Row("KST-1")[column], QVariant::fromValue<qint16>(12));
    }
}
