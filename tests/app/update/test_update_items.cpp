// The locomotive, rolling-stock and full-set update forms, and the Update commands that open them.
#include "AmountEdges.h"
#include "UpdateFixture.h"
#include "rt/format.h"
#include "forms/FormKit.h"
#include "forms/ItemPickList.h"
#include "update/UpdateFormKit.h"
#include "update/frmEditItem.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

using rt::Answer;
using rt::Icon;

namespace {
struct KindCase {
    EditKind kind;
    const char* item;     // the menu item
    const char* prefix;   // of the stored IDs
    const char* noItems;  // the command's message without items
    const char* caption;
    const char* numberField;
    const char* updated;  // the question after a save
    const char* title;
    const char* notUpdated;
};
const KindCase kKinds[] = {
    {EditKind::Loco, "mnuEditLoco", "KSL-", "No Locomotive records were found to update! ",
     "Kestrova  -  5.1.1  Edit Locomotive", "CarNumber",
     "Locomotive Record Updated! \r\n\r\nDo you want to edit another Locomotive record? ",
     "Record Updated Successfully", "Locomotive Record was NOT Updated! "},
    {EditKind::Car, "mnuEditCar", "KSR-", "No Rolling Stock records were found to update! ",
     "Kestrova  -  5.1.1  Edit Rolling Stock", "CarNumber",
     "Rolling Stock Record Updated! \r\n\r\nDo you want to edit another Rolling Stock record? ",
     "Record Saved Successfully", "Rolling Stock Record was NOT Updated! "},
    {EditKind::Set, "mnuEditTrainSet", "KSS-", "No Train Set records were found to update! ",
     "Kestrova  -  5.1.1  Edit Full Set", "SetNumber",
     "Full Set Record Updated! \r\n\r\nDo you want to edit another Full Set record? ", "Record Updated Successfully",
     "Full Set Record was NOT Updated! "},
};

UpdateForms::Kind StoreKind(EditKind kind)
{
    return static_cast<UpdateForms::Kind>(static_cast<int>(kind));
}
}  // namespace

class UpdateItems : public UpdateForms {
protected:
    frmEditItem* OpenKind(const KindCase& k) { return Open<frmEditItem>(k.item, EditDef(k.kind).form); }
    // Two items of the kind; the form opened with nothing picked.
    frmEditItem* OpenWithTwo(const KindCase& k)
    {
        StoreItem(StoreKind(k.kind), QString(k.prefix) + "2", "Atlas", "Santa Fe", 1250.5);
        StoreItem(StoreKind(k.kind), QString(k.prefix) + "10", "Lionel", "Erie", 95.0, "NO");
        return OpenKind(k);
    }
};

TEST_F(UpdateItems, CommandsOpenEachFormOnceAndOnlyWithItems)
{
    for (const KindCase& k : kKinds) {
        boxes->Expect(Box(k.noItems, Icon::Exclamation));
        main->action(k.item)->trigger();
        EXPECT_EQ(main->FindChildForm(EditDef(k.kind).form), nullptr) << k.item;
        EXPECT_TRUE(boxes->Verify());

        frmEditItem* f = OpenWithTwo(k);
        ASSERT_NE(f, nullptr) << k.item;
        EXPECT_EQ(f->windowTitle(), k.caption);
        EXPECT_EQ(Column(f->lvList, 0), QStringList({QString(k.prefix) + "10", QString(k.prefix) + "2"}));
        EXPECT_TRUE(f->lblID->text().isEmpty());
        EXPECT_FALSE(f->lblID->isVisible());
        EXPECT_TRUE(f->txtBox[0]->text().isEmpty());
        EXPECT_EQ(f->cboBox[1]->currentText(), k.kind == EditKind::Car ? "Baggage Car" : "Steam");
        EXPECT_TRUE(f->lvList->hasFocus());

        // Open again: brought forward, the list not reloaded.
        StoreItem(StoreKind(k.kind), QString(k.prefix) + "3", "Kato", "Erie", 1.0);
        EXPECT_EQ(Open<frmEditItem>(k.item, EditDef(k.kind).form), f);
        EXPECT_EQ(f->lvList->rowCount(), 2);
    }
}

TEST_F(UpdateItems, PickCopiesTheRowAndSaveWritesItBackThenAnotherReloads)
{
    for (const KindCase& k : kKinds) {
        frmEditItem* f = OpenWithTwo(k);
        ASSERT_NE(f, nullptr);
        const QString id = QString(k.prefix) + "2";
        if (k.kind == EditKind::Set)
            Exec("UPDATE tblMain SET CarNumber = 'C9' WHERE ItemID = 'KSS-2'");
        ClickRow(f->lvList, id);
        EXPECT_EQ(f->lblID->text(), id);
        EXPECT_EQ(f->cboBox[0]->currentText(), "Atlas");
        EXPECT_EQ(f->txtBox[0]->text(), "Santa Fe");
        EXPECT_EQ(f->txtBox[1]->text(), "77");
        EXPECT_EQ(f->txtBox[4]->text(), "1,250.50");
        EXPECT_EQ(f->datBox->date(), QDate(2024, 3, 5));
        EXPECT_TRUE(f->optBox[0]->isChecked());
        EXPECT_EQ(f->rtbox->toPlainText(), "Some notes");

        f->pickList->SortBy(1);  // sorted before the save: the reload is in ID order again
        Type(f->txtBox[0], "  Union Pacific  ");
        Type(f->txtBox[1], "844");
        Type(f->cboBox[0], "Hand Built");  // free text
        Type(f->txtBox[4], "12.345");
        QTest::mouseClick(f->optBox[1], Qt::LeftButton, {}, QPoint(8, f->optBox[1]->height() / 2));
        boxes->Expect(Correct()).Expect(Another(k.updated, k.title, Answer::Yes));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(boxes->Verify()) << k.item;

        const QVariantMap row = Row(id);
        EXPECT_EQ(row["RailLine"].toString(), "Union Pacific");
        EXPECT_EQ(row[k.numberField].toString(), "844");
        EXPECT_EQ(row["Manufacturer"].toString(), "Hand Built");
        EXPECT_DOUBLE_EQ(row["OriginalCost"].toDouble(), 12.35);
        EXPECT_EQ(row["Box"].toString(), "NO");
        EXPECT_EQ(row["Notes"].toString(), "Some notes");
        if (k.kind == EditKind::Set) {
            EXPECT_EQ(row["CarNumber"].toString(), "C9");  // a set's car number is not touched
        }

        // Another: cleared, nothing picked, the list reloaded in ID order and focused.
        EXPECT_TRUE(f->lblID->text().isEmpty());
        EXPECT_TRUE(f->txtBox[0]->text().isEmpty());
        EXPECT_FALSE(f->optBox[0]->isChecked() || f->optBox[1]->isChecked());
        EXPECT_EQ(Column(f->lvList, 0), QStringList({QString(k.prefix) + "10", id}));
        EXPECT_EQ(f->lvList->row(1)->text(2), "Union Pacific");
        EXPECT_EQ(f->lvList->row(1)->text(4), "844");
        EXPECT_TRUE(f->lvList->hasFocus());

        // No to another closes the form.
        ClickRow(f->lvList, id);
        boxes->Expect(Correct()).Expect(Another(k.updated, k.title, Answer::No));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(main->FindChildForm(EditDef(k.kind).form), nullptr);
    }
}

TEST_F(UpdateItems, SaveChecksTheFieldsInOrderAndWritesNothingOnAFailure)
{
    struct Case {
        const char* what;
        std::function<void(frmEditItem*)> spoil;
        QString message;  // "type" / "number": the kind's own
        Icon icon;
        std::function<QWidget*(frmEditItem*)> focus;
    };
    const Case cases[] = {
        {"two faults: the first wins",
         [](frmEditItem* f) {
             Type(f->cboBox[0], "");
             Type(f->txtBox[1], "");
         },
         "Manufacturer is missing! ", Icon::Critical, [](frmEditItem* f) { return f->cboBox[0]; }},
        {"rail line of blanks", [](frmEditItem* f) { Type(f->txtBox[0], "   "); }, "Rail Line is missing! ",
         Icon::Critical, [](frmEditItem* f) { return f->txtBox[0]; }},
        {"type", [](frmEditItem* f) { Type(f->cboBox[1], ""); }, "type", Icon::Critical,
         [](frmEditItem* f) { return f->cboBox[1]; }},
        {"number", [](frmEditItem* f) { Type(f->txtBox[1], " "); }, "number", Icon::Critical,
         [](frmEditItem* f) { return f->txtBox[1]; }},
        {"curve", [](frmEditItem* f) { Type(f->cboBox[3], ""); }, "Minimum Curve is missing! ", Icon::Critical,
         [](frmEditItem* f) { return f->cboBox[3]; }},
        {"cost", [](frmEditItem* f) { Type(f->txtBox[4], "abc"); }, AmountMessage("Original Cost"), Icon::Exclamation,
         [](frmEditItem* f) { return f->txtBox[4]; }},
        {"value", [](frmEditItem* f) { Type(f->txtBox[5], ""); }, AmountMessage("Current Value"), Icon::Exclamation,
         [](frmEditItem* f) { return f->txtBox[5]; }},
        {"no box option", [](frmEditItem* f) { formkit::ClearOptions(f->optBox); }, "Select if box is included! ",
         Icon::Exclamation, nullptr},
        {"date after today", [](frmEditItem* f) { f->datBox->setDate(QDate::currentDate().addDays(1)); },
         "Date Accquired is later than the current date! ", Icon::Critical, [](frmEditItem* f) { return f->datBox; }},
    };
    for (const KindCase& k : kKinds) {
        frmEditItem* f = OpenWithTwo(k);
        ASSERT_NE(f, nullptr);
        const QString id = QString(k.prefix) + "2";
        for (const Case& c : cases) {
            ClickRow(f->lvList, id);
            c.spoil(f);
            QString message = c.message;
            if (message == "type")
                message = EditDef(k.kind).typeMissing;
            else if (message == "number")
                message = EditDef(k.kind).numberMissing;
            boxes->Expect(Correct()).Expect(Box(message, c.icon));
            QTest::mouseClick(f->cmdSave, Qt::LeftButton);
            EXPECT_TRUE(boxes->Verify()) << k.item << " " << c.what;
            if (c.focus) {
                EXPECT_TRUE(c.focus(f)->hasFocus()) << k.item << " " << c.what;
            }
            EXPECT_EQ(f->lblID->text(), id) << c.what;  // still picked
            if (QString(c.what) == "cost") {
                EXPECT_EQ(f->txtBox[4]->selectedText(), "abc");
            }
        }
        EXPECT_EQ(Row(id)["RailLine"].toString(), "Santa Fe");  // nothing written
        // An empty condition is not checked.
        ClickRow(f->lvList, id);
        Type(f->cboBox[4], "");
        boxes->Expect(Correct()).Expect(Another(k.updated, k.title, Answer::Yes));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(boxes->Verify());
        EXPECT_EQ(Row(id)["Condition"].toString(), "");
    }
}

TEST_F(UpdateItems, SaveWithoutAPickOrUnconfirmedOrRefusedWritesNothing)
{
    const KindCase& k = kKinds[1];
    frmEditItem* f = OpenWithTwo(k);
    ASSERT_NE(f, nullptr);
    const QString id = "KSR-2";

    // Nothing picked: one message, nothing trimmed.
    Type(f->txtBox[0], "  Erie  ");
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[0]->text(), "  Erie  ");

    // Clear after a pick: the row stays selected, but nothing counts as picked.
    ClickRow(f->lvList, id);
    QTest::mouseClick(f->cmdClear, Qt::LeftButton);
    EXPECT_TRUE(f->txtBox[0]->text().isEmpty());
    EXPECT_EQ(f->cboBox[0]->currentText(), "Lionel");
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());

    // No to the question: trimmed, not written.
    ClickRow(f->lvList, id);
    Type(f->txtBox[0], "  Reading  ");
    boxes->Expect(Correct(Answer::No));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[0]->text(), "Reading");
    EXPECT_EQ(Row(id)["RailLine"].toString(), "Santa Fe");

    // Refused by the database: the engine's message, then ours; what was typed and the pick stay.
    RefuseUpdates();
    boxes->Expect(Correct()).Expect(EngineError()).Expect(Box(k.notUpdated, Icon::Critical, " ERROR"));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[0]->text(), "Reading");
    EXPECT_EQ(f->lblID->text(), id);
    EXPECT_EQ(Row(id)["RailLine"].toString(), "Santa Fe");

    // An amount past the range of any number: the message of the amounts' range, nothing written.
    Type(f->txtBox[4], "1e400");
    boxes->Expect(Correct()).Expect(Box(AmountRangeMessage("Original Cost"), Icon::Exclamation));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[4]->text(), "1e400");
}

TEST_F(UpdateItems, PickConvertsBoxDateAndAmountCells)
{
    StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 1.0, "yes");
    StoreItem(Kind::Car, "KSR-2", "Kato", "Erie", 2.0, "YES");
    Exec("UPDATE tblMain SET DateAccquired = NULL, OriginalCost = NULL, CarType = 'Hand Built' WHERE ItemID = 'KSR-1'");
    frmEditItem* f = Open<frmEditItem>("mnuEditCar", "frmEditCar");
    ASSERT_NE(f, nullptr);
    ClickRow(f->lvList, "KSR-2");
    EXPECT_TRUE(f->optBox[0]->isChecked());
    EXPECT_EQ(f->txtBox[4]->text(), "2.00");
    ClickRow(f->lvList, "KSR-1");
    EXPECT_TRUE(f->optBox[1]->isChecked());                 // "yes" is not "YES"
    EXPECT_FALSE(updateform::DateOf(f->datBox).isValid());  // an empty date cell: no date
    EXPECT_TRUE(f->txtBox[4]->text().isEmpty());            // an empty cost cell gives an empty box
    EXPECT_EQ(f->cboBox[1]->currentText(), "Hand Built");   // a type outside the list, as stored

    // Arrow keys move the selection only; Enter picks.
    f->lvList->setFocus();
    QTest::keyClick(f->lvList, Qt::Key_Down);
    EXPECT_EQ(f->lblID->text(), "KSR-1");
    QTest::keyClick(f->lvList, Qt::Key_Return);
    EXPECT_EQ(f->lblID->text(), "KSR-2");

    // Enter navigation: Color to Accquired From with its text selected.
    Type(f->txtBox[2], "Red");
    QTest::keyClick(f->txtBox[2], Qt::Key_Return);
    EXPECT_TRUE(f->txtBox[3]->hasFocus());
    EXPECT_EQ(f->txtBox[3]->selectedText(), "Train Show");
}

// A date typed into the picker is the date stored, and the date the picker shows when the item is picked
// again, from the first day the pickers take on; saved again unchanged, it stays. A date outside the pickers'
// dates that another program stored is never turned into another date, or into none: the pick stops there,
// as at a cell that is no date.
TEST_F(UpdateItems, ATypedDateIsTheDateStoredAndShownAgain)
{
    const KindCase& k = kKinds[0];
    const QDate dates[] = {rt::kFirstDate, QDate(1900, 1, 1), QDate(2000, 2, 29), QDate::currentDate()};
    for (size_t n = 0; n < std::size(dates); ++n)  // each typed over an item stored on 3/5/2024
        StoreItem(Kind::Loco, QStringLiteral("KSL-%1").arg(n + 1), "Atlas", "Santa Fe", 10.0);
    StoreItem(Kind::Loco, "KSL-9", "Kato", "Erie", 20.0);
    Exec("UPDATE tblMain SET DateAccquired = '1752-09-13' WHERE ItemID = 'KSL-9'");  // the day before the first
    frmEditItem* f = OpenKind(k);
    ASSERT_NE(f, nullptr);
    auto save = [&] {
        boxes->Expect(Correct()).Expect(Another(k.updated, k.title, Answer::Yes));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(boxes->Verify());
    };
    for (size_t n = 0; n < std::size(dates); ++n) {
        const QDate date = dates[n];
        const QString id = QStringLiteral("KSL-%1").arg(n + 1);
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        ClickRow(f->lvList, id);
        // Typed part by part: each part selected (as Left and Right select them), then all its digits.
        f->datBox->setFocus();
        for (int part = 0; part < f->datBox->sectionCount(); ++part) {
            const QDateTimeEdit::Section section = f->datBox->sectionAt(part);
            f->datBox->setSelectedSection(section);
            QTest::keyClicks(f->datBox,
                             section == QDateTimeEdit::YearSection
                                 ? QString::number(date.year())
                                 : QStringLiteral("%1").arg(section == QDateTimeEdit::MonthSection ? date.month()
                                                                                                   : date.day(),
                                                            2, 10, QLatin1Char('0')));
        }
        ASSERT_EQ(updateform::DateOf(f->datBox), date);
        save();
        EXPECT_EQ(Row(id)["DateAccquired"], QVariant(date));
        ClickRow(f->lvList, id);
        EXPECT_EQ(f->lblID->text(), id);
        EXPECT_EQ(updateform::DateOf(f->datBox), date);
        save();
        EXPECT_EQ(Row(id)["DateAccquired"], QVariant(date));
    }

    ClickRow(f->lvList, "KSL-9");
    EXPECT_TRUE(f->lblID->text().isEmpty());
    EXPECT_EQ(Row("KSL-9")["DateAccquired"], QVariant(rt::kFirstDate.addDays(-1)));
}

TEST_F(UpdateItems, APickKeepsNothingOfTheItemPickedBefore)
{
    const KindCase& k = kKinds[1];
    StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 1.0, "YES");
    StoreItem(Kind::Car, "KSR-2", "Kato", "Erie", 2.0, "");
    StoreItem(Kind::Car, "KSR-3", "Marx", "Erie", 3.0, "NO");
    Exec("UPDATE tblMain SET DateAccquired = NULL WHERE ItemID = 'KSR-2'");
    Exec("UPDATE tblMain SET DateAccquired = 'soon' WHERE ItemID = 'KSR-3'");
    frmEditItem* f = Open<frmEditItem>(k.item, "frmEditCar");
    ASSERT_NE(f, nullptr);

    // No date and no box answer stored: the picker shows none, "No" is chosen (the Yes of KSR-1 is gone), and
    // a save that keeps it leaves the box answer as stored.
    ClickRow(f->lvList, "KSR-1");
    ClickRow(f->lvList, "KSR-2");
    EXPECT_EQ(f->lblID->text(), "KSR-2");
    EXPECT_FALSE(updateform::DateOf(f->datBox).isValid());
    EXPECT_FALSE(f->optBox[0]->isChecked());
    EXPECT_TRUE(f->optBox[1]->isChecked());
    boxes->Expect(Correct()).Expect(Another(k.updated, k.title, Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(Row("KSR-2")["Box"].toString(), "");

    // Saved with the answer changed: still no date.
    ClickRow(f->lvList, "KSR-2");
    QTest::mouseClick(f->optBox[0], Qt::LeftButton, {}, QPoint(8, f->optBox[0]->height() / 2));
    boxes->Expect(Correct()).Expect(Another(k.updated, k.title, Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_TRUE(Row("KSR-2")["DateAccquired"].isNull());
    EXPECT_EQ(Row("KSR-2")["Box"].toString(), "YES");
    EXPECT_EQ(Row("KSR-1")["DateAccquired"].toDate(), QDate(2024, 3, 5));
    // The user gives it a date from the keyboard.
    ClickRow(f->lvList, "KSR-2");
    f->datBox->setFocus();
    QTest::keyClick(f->datBox, Qt::Key_Up);
    EXPECT_EQ(updateform::DateOf(f->datBox), QDate::currentDate());

    // A copy that fails part-way (a date cell that is no date) leaves nothing picked.
    ClickRow(f->lvList, "KSR-1");
    ClickRow(f->lvList, "KSR-3");
    EXPECT_TRUE(f->lblID->text().isEmpty());
    EXPECT_EQ(f->cboBox[0]->currentText(), "Marx");
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(Row("KSR-3")["DateAccquired"].toString(), "soon");
}

TEST_F(UpdateItems, AnItemDeletedMeanwhileIsReportedNotUpdatedAndLeavesTheList)
{
    const KindCase& k = kKinds[1];
    frmEditItem* f = OpenWithTwo(k);
    ASSERT_NE(f, nullptr);
    ClickRow(f->lvList, "KSR-2");
    Exec("DELETE FROM tblMain WHERE ItemID = 'KSR-2'");  // in another window
    Type(f->txtBox[0], "Reading");
    boxes->Expect(Correct()).Expect(Box(k.notUpdated, Icon::Critical, " ERROR"));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_TRUE(Row("KSR-2").isEmpty());
    EXPECT_EQ(Row("KSR-10")["RailLine"].toString(), "Erie");
    EXPECT_EQ(Column(f->lvList, 0), QStringList({"KSR-10"}));
    EXPECT_TRUE(f->lblID->text().isEmpty());
    EXPECT_TRUE(f->lvList->hasFocus());
}

TEST_F(UpdateItems, AOneItemListIsPickedWithTheKeyboard)
{
    StoreItem(Kind::Loco, "KSL-1", "Atlas", "Erie", 1.0);
    frmEditItem* f = Open<frmEditItem>("mnuEditLoco", "frmEditLoco");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->lvList->hasFocus());
    QTest::keyClick(f->lvList, Qt::Key_Return);
    EXPECT_EQ(f->lblID->text(), "KSL-1");
    EXPECT_EQ(f->cboBox[0]->currentText(), "Atlas");
}

TEST_F(UpdateItems, WithTheDatabaseLockedTheSaveWaitsOnceUnderTheBusyPointer)
{
    const KindCase& k = kKinds[0];
    frmEditItem* f = OpenWithTwo(k);
    ASSERT_NE(f, nullptr);
    const QString id = QString(k.prefix) + "2";
    ClickRow(f->lvList, id);
    Type(f->txtBox[0], "Reading");

    // Another program holds the database locked for the whole save.
    ado::Connection other;
    other.ConnectionString = NewEngine()->strConnect();
    other.Open();
    other.Execute("BEGIN EXCLUSIVE");
    boxes->Expect(Correct()).Expect(EngineError()).Expect(Box(k.notUpdated, Icon::Critical, " ERROR"));
    // The waits begun, counted as each shows the busy pointer; the clock is the fixture's (waits take no time).
    int waitsBegun = 0;
    std::function<void()> busyPointer;
    busyPointer = rt::SetBusyIndicator([&] {
        ++waitsBegun;
        busyPointer();
    });
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    rt::SetBusyIndicator(busyPointer);
    EXPECT_TRUE(boxes->Verify());
    // One wait, before the engine's message; the second look that follows does not wait again.
    EXPECT_EQ(waitsBegun, 1);
    // The busy pointer went up for the wait and comes down as soon as events run again.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    other.Execute("ROLLBACK");
    other.Close();
    // Nothing typed is lost, the pick stays.
    EXPECT_EQ(f->txtBox[0]->text(), "Reading");
    EXPECT_EQ(f->lblID->text(), id);
    EXPECT_EQ(Row(id)["RailLine"].toString(), "Santa Fe");
}

// Amounts that other programs stored, past what any cell shows or texts that spell no number, read as "#" marks in
// the list, as the reports show them, and sort by their value: an endless or huge amount at either end, a Null
// before every amount and a text that spells none right after it.
TEST_F(UpdateItems, AmountsNoCellShowsReadAsMarksAndSortByValue)
{
    QStringList ids;
    for (const StoredAmount& a : kStoredAmounts) {
        ids << QStringLiteral("KSR-") + a.id;
        StoreItem(Kind::Car, ids.back(), "Atlas", "Erie", 1.0);
        Query("UPDATE tblMain SET OriginalCost = ? WHERE ItemID = ?", {a.stored, ids.back()});
    }
    frmEditItem* f = Open<frmEditItem>("mnuEditCar", "frmEditCar");
    ASSERT_NE(f, nullptr);
    int cost = -1;
    for (int c = 0; c < f->lvList->model()->columnCount(); ++c)
        if (f->lvList->headerText(c) == QLatin1String("Cost"))
            cost = c;
    ASSERT_GE(cost, 0);
    ASSERT_EQ(Column(f->lvList, 0), ids);
    for (size_t i = 0; i < std::size(kStoredAmounts); ++i)
        EXPECT_EQ(f->lvList->row(int(i))->text(cost), kStoredAmounts[i].shown) << kStoredAmounts[i].id;

    auto sorted = [&](const char* order) {
        QStringList expected;
        for (const QString& id : QString(order).split(' '))
            expected << QStringLiteral("KSR-") + id;
        return expected;
    };
    f->lvList->header()->sectionClicked(cost);  // descending
    EXPECT_EQ(Column(f->lvList, 0), sorted("07 06 05 03 02 01 04 08 10 11 12 09"));
    f->lvList->header()->sectionClicked(cost);
    EXPECT_EQ(Column(f->lvList, 0), sorted("09 10 11 12 08 04 01 02 03 05 06 07"));
}
