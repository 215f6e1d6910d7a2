// The locomotive, rolling-stock and full-set add forms.
#include "AddFixture.h"
#include "rt/controls.h"
#include "rt/format.h"

#include <algorithm>

using rt::Answer;
using rt::Icon;

namespace {
// The words that differ between the three kinds sharing the class frmAddItem. What they have in
// common is written directly in the test that loops over them.
struct KindExpect {
    ItemKind kind;
    const char* caption;
    // The heading inside the form, held by Label25. It is kept apart from the window caption
    // because the two can differ: the set form has "Add Full Set" in its caption and "Add Full
    // Train Set" as its heading.
    const char* title;
    const char* typeCaption;
    const char* numberCaption;
    // The type a new form shows before anything is chosen, which is the first entry of that kind's
    // type list.
    const char* firstType;
};
const KindExpect kKinds[] = {
    {ItemKind::Loco, "Kestrova  -  5.1.1  Add Locomotive", "Add Locomotive", "Locomotive Type", "Car Number", "Steam"},
    {ItemKind::Car, "Kestrova  -  5.1.1  Add Rolling Stock", "Add Rolling Stock", "Car Type", "Car Number",
     "Baggage Car"},
    {ItemKind::Set, "Kestrova  -  5.1.1  Add Full Set", "Add Full Train Set", "Locomotive Type", "Set Number", "Steam"},
};
}  // namespace

TEST_F(AddForms, ItemFormsLoadWithTheirKindsWordsFirstEntriesAndFocus)
{
    for (const KindExpect& k : kKinds) {
        // Dropped before each form so that the later check proves that opening this form supplies
        // an engine, and not that one was left over from the kind before.
        objEngine.reset();
        frmAddItem* f = OpenItem(k.kind);
        ASSERT_NE(f, nullptr) << k.title;
        EXPECT_EQ(f->windowTitle(), k.caption);
        // The parent is the window that holds the form in the main window's area; it must carry
        // the same caption as the form itself.
        EXPECT_EQ(f->parentWidget()->windowTitle(), k.caption);
        EXPECT_NE(objEngine, nullptr);
        EXPECT_EQ(f->Label25->text(), k.title);
        EXPECT_EQ(f->lblData[2]->text(), k.typeCaption);
        EXPECT_EQ(f->lblData[3]->text(), k.numberCaption);
        EXPECT_FALSE(f->windowIcon().isNull());
        EXPECT_FALSE(f->imgBox->pixmap().isNull());
        // In the order of cboBox: manufacturer, type, gauge, curve and condition. Only the type
        // depends on the kind.
        const QStringList firsts = {"Lionel", k.firstType, "O-Standard", "O-27", "New In Box"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f->cboBox[i]->currentText(), firsts[i]) << k.title << i;
        EXPECT_EQ(f->datBox->date(), QDate::currentDate());
        // Neither option may be chosen at the start, otherwise the check that asks for the box
        // could never speak.
        EXPECT_FALSE(f->optBox[0]->isChecked());
        EXPECT_FALSE(f->optBox[1]->isChecked());
        EXPECT_TRUE(f->cboBox[0]->hasFocus()) << k.title;
        // The first pick list has the focus, so its caption has the highlighted look, while the
        // next caption is bold in the colour of a form where nothing has been left yet.
        EXPECT_TRUE(IsLook(f->lblData[0], true, 0x00FF0000));
        EXPECT_TRUE(IsLook(f->lblData[1], true, 0x00C00000));
        EXPECT_EQ(rt::TypingLength(f->txtBox[1]), 25);
        EXPECT_EQ(rt::TypingLength(f->txtBox[4]), 12);
        // The text is set by the program and not typed, so this shows that the limit also cuts
        // text that does not come from the keyboard: 300 characters go in, 254 remain.
        f->rtbox->setPlainText(QString(300, 'n'));
        EXPECT_EQ(f->rtbox->toPlainText().size(), 254);  // the notes hold at most 254 characters
    }
}

TEST_F(AddForms, LocoAndSetFormsCheckEveryFieldInOrder)
{
    using F = frmAddItem;
    // Rolling stock is left out because it checks the box choice earlier and skips the condition;
    // it has a test of its own below.
    for (ItemKind kind : {ItemKind::Loco, ItemKind::Set}) {
        F* f = OpenItem(kind);
        ASSERT_NE(f, nullptr);
        // Supplies the two messages that depend on the kind, the missing type and the missing
        // number. The others are the same for both forms.
        const ItemKindDef& def = KindDef(kind);
        // The form is refilled before each case, so one fault does not carry over into the next.
        // The first case spoils two fields, and only the manufacturer's message may come. The
        // closing true of the two amount cases also requires the text of the box to be selected,
        // so that typing replaces it.
        ExpectEachCheck<F>(f,
                           {
                               {"two faults: the first wins",
                                [](F* f) {
                                    Type(f->cboBox[0], "");
                                    Type(f->txtBox[1], "");
                                },
                                "Manufacturer is missing! ", Icon::Critical, [](F* f) { return f->cboBox[0]; }},
                               {"rail line of blanks", [](F* f) { Type(f->txtBox[0], "   "); },
                                "Rail Line is missing! ", Icon::Critical, [](F* f) { return f->txtBox[0]; }},
                               {"type", [](F* f) { Type(f->cboBox[1], ""); }, def.typeMissing, Icon::Critical,
                                [](F* f) { return f->cboBox[1]; }},
                               {"number", [](F* f) { Type(f->txtBox[1], ""); }, def.numberMissing, Icon::Critical,
                                [](F* f) { return f->txtBox[1]; }},
                               {"gauge", [](F* f) { Type(f->cboBox[2], ""); }, "Gauge is missing! ", Icon::Critical,
                                [](F* f) { return f->cboBox[2]; }},
                               {"curve", [](F* f) { Type(f->cboBox[3], ""); }, "Minimum Curve is missing! ",
                                Icon::Critical, [](F* f) { return f->cboBox[3]; }},
                               {"color", [](F* f) { Type(f->txtBox[2], ""); }, "Color is missing! ", Icon::Critical,
                                [](F* f) { return f->txtBox[2]; }},
                               {"source", [](F* f) { Type(f->txtBox[3], ""); }, "Accquired From is missing! ",
                                Icon::Critical, [](F* f) { return f->txtBox[3]; }},
                               {"cost letters", [](F* f) { Type(f->txtBox[4], "12a"); }, AmountMessage("Original Cost"),
                                Icon::Exclamation, [](F* f) { return f->txtBox[4]; }, true},
                               {"value empty", [](F* f) { Type(f->txtBox[5], ""); }, AmountMessage("Current Value"),
                                Icon::Exclamation, [](F* f) { return f->txtBox[5]; }, true},
                               {"date tomorrow", [](F* f) { f->datBox->setDate(QDate::currentDate().addDays(1)); },
                                "Date Accquired is later than the current date! ", Icon::Critical,
                                [](F* f) { return f->datBox; }},
                               {"condition", [](F* f) { Type(f->cboBox[4], ""); }, "Condition is missing! ",
                                Icon::Critical, [](F* f) { return f->cboBox[4]; }},
                               {"box",
                                [](F* f) {
                                    // The earlier cases have already chosen an option, and
                                    // clicking a radio button cannot take a choice back. Clear
                                    // removes it, and the refill then leaves it out.
                                    Click(f->cmdClear);
                                    FillValid(f, false);
                                },
                                "Is Box included?", Icon::Critical, [](F* f) { return f->optBox[0]; }},
                           });
        EXPECT_EQ(f->txtBox[0]->text(), "Santa Fe");  // trimmed, kept
    }
    // Each of the attempts above ended at a check, for both kinds, so no row may exist.
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AddForms, RollingStockChecksTheBoxBeforeTheDateAndNotTheCondition)
{
    frmAddItem* f = OpenItem(ItemKind::Car);
    ASSERT_NE(f, nullptr);
    FillValid(f);
    Type(f->cboBox[1], "");
    boxes->Expect(Correct());
    boxes->Expect(Box("Car Type is missing! ", Icon::Critical));
    Click(f->cmdSave);
    EXPECT_TRUE(f->cboBox[1]->hasFocus());

    // Filling everything again repairs the type emptied above, which leaves the number as the only
    // fault.
    FillValid(f);
    Type(f->txtBox[1], "");
    boxes->Expect(Correct());
    boxes->Expect(Box("Car Number is missing! ", Icon::Critical));
    Click(f->cmdSave);
    EXPECT_TRUE(f->txtBox[1]->hasFocus());

    // No box choice and a future date: only the box message, and the focus stays on Save.
    Click(f->cmdClear);
    // Two faults at once show the order: the box choice is asked about before the date. The
    // wording and icon differ from the locomotive and set forms, which ask "Is Box included?" and
    // move the focus to the first option.
    FillValid(f, false);
    f->datBox->setDate(QDate::currentDate().addDays(1));
    boxes->Expect(Correct());
    boxes->Expect(Box("Select if box is included! ", Icon::Exclamation));
    Click(f->cmdSave);
    EXPECT_TRUE(f->cmdSave->hasFocus());

    // Repairs only the first of the two faults. Tomorrow's date is still in place, so the next
    // save gets as far as the date check.
    Choose(f->optBox[1]);
    boxes->Expect(Correct());
    boxes->Expect(Box("Date Accquired is later than the current date! ", Icon::Critical));
    Click(f->cmdSave);
    EXPECT_TRUE(f->datBox->hasFocus());

    // An empty condition and a manufacturer of blanks pass; the engine stores both as empty text.
    f->datBox->setDate(QDate::currentDate());
    Type(f->cboBox[4], "");
    // Blanks rather than an empty text, because pick lists are not trimmed in the form. The stored
    // value is expected to be empty all the same.
    Type(f->cboBox[0], "   ");
    boxes->Expect(Correct());
    boxes->Expect(
        Saved("New Rolling Stock Record Saved! ", "Do you want to add another Rolling Stock record? ", Answer::No));
    Click(f->cmdSave);
    QApplication::processEvents();
    EXPECT_EQ(main->FindChildForm("frmAddCar"), nullptr);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    // The four refused attempts used up no number, so the first stored row is still number 1.
    EXPECT_EQ(rows[0]["ItemID"].toString(), "KSR-1");
    EXPECT_EQ(rows[0]["Condition"].toString(), "");
    EXPECT_EQ(rows[0]["Manufacturer"].toString(), "");
    EXPECT_EQ(rows[0]["Box"].toString(), "NO");
}

TEST_F(AddForms, AmountsAreReadInTheUsersFormatAndRoundedToCents)
{
    frmAddItem* f = OpenItem(ItemKind::Loco);
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* typed;
        double stored;  // when saved
        bool refused;   // with the amount's message
    };
    // "1234.567" is stored as 1234.57, and "0.005" goes up to 0.01, where rounding half to even
    // would give 0. A comma is accepted where it separates thousands, as in "1,234.50", and
    // refused in "1,23", where the group after it has only two digits.
    const Case cases[] = {
        {"12", 12.0, false},
        {"1234.567", 1234.57, false},
        {"1,234.50", 1234.5, false},
        {"-5", -5.0, false},
        {"0.005", 0.01, false},
        {"abc", 0, true},
        {"", 0, true},
        {"1,23", 0, true},
    };
    // Grows only with the saved cases, five of the eight, so its index matches the row index even
    // though refused cases stand between them.
    std::vector<double> expected;
    for (const Case& c : cases) {
        FillValid(f);
        // Replaces the valid cost that FillValid has just typed; the current value stays at 150,
        // which the rows are checked for at the end.
        Type(f->txtBox[4], c.typed);
        boxes->Expect(Correct());
        if (!c.refused) {
            boxes->Expect(
                Saved("New Locomotive Record Saved! ", "Do you want to add another Locomotive? ", Answer::Yes));
            expected.push_back(c.stored);
        } else {
            boxes->Expect(Box(AmountMessage("Original Cost"), Icon::Exclamation));
        }
        Click(f->cmdSave);
        if (c.refused) {
            EXPECT_EQ(f->txtBox[4]->text(), c.typed);  // kept
            EXPECT_EQ(f->txtBox[0]->text(), "Santa Fe");
        } else {
            EXPECT_TRUE(f->txtBox[4]->text().isEmpty());  // cleared for the next item
        }
    }
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(rows[i]["OriginalCost"].toDouble(), expected[i]) << i;
        EXPECT_DOUBLE_EQ(rows[i]["CurrentValue"].toDouble(), 150.0);
    }

    // The same conversion under a format with a decimal comma.
    rt::SetLocale(QLocale(QLocale::German, QLocale::Germany));
    // The separators change roles: the point groups thousands and the comma starts the decimals,
    // so "1.234,567" is read as 1234.567 and rounded to 1234.57.
    EXPECT_DOUBLE_EQ(frmAddItem::Amount("1.234,567"), 1234.57);
    EXPECT_DOUBLE_EQ(frmAddItem::Amount("12,5"), 12.5);
    // The conversion itself does not refuse an empty text but gives 0. It is the form's check
    // before saving that turns an empty amount away.
    EXPECT_DOUBLE_EQ(frmAddItem::Amount(""), 0.0);
    // The format applies to the whole program, so it has to be put back for whatever runs next.
    rt::ResetLocale();
}

// A typed amount is stored as the nearest number to its decimal: the database itself finds it equal to the
// decimal written out (OriginalCost = 19.99), every digit kept.
TEST_F(AddForms, TypedAmountsAreStoredAsTheirDecimal)
{
    frmAddItem* f = OpenItem(ItemKind::Loco);
    ASSERT_NE(f, nullptr);
    // The pair differs where the typed text has a thousands separator or is rounded. "1.005" must
    // become 1.01 although the nearest double lies just below 1.005, so rounding the binary value
    // would give 1.00. The longest entries have 12 characters, the typing limit of the cost box.
    const struct {
        const char* typed;
        const char* decimal;
    } cases[] = {
        {"19.99", "19.99"},
        {"150000.25", "150000.25"},
        {"150,000.25", "150000.25"},
        {"0.1", "0.1"},
        {"33554448", "33554448"},
        {"123456789.12", "123456789.12"},
        {"-98765432.1", "-98765432.1"},
        {"1.005", "1.01"},
        {"0", "0"},
        {"9999999999.9", "9999999999.9"},
    };
    for (const auto& c : cases) {
        FillValid(f);
        Type(f->txtBox[4], c.typed);
        Type(f->txtBox[5], c.typed);
        boxes->Expect(Correct()).Expect(
            Saved("New Locomotive Record Saved! ", "Do you want to add another Locomotive? ", Answer::Yes));
        Click(f->cmdSave);
        ASSERT_TRUE(boxes->Verify()) << c.typed;
    }
    // The comparison is made by the database against the decimal written in the query. A 19.99
    // that had passed through single precision would be about 19.98999977 and would not be found.
    // COUNT gives one row even when nothing matches, so front() has a row to read.
    auto count = [](const QString& where) {
        return Query("SELECT COUNT(*) AS n FROM tblMain WHERE " + where).front()["n"].toInt();
    };
    for (const auto& c : cases) {
        const QString d = QString::fromLatin1(c.decimal);
        // Two of the inputs, "150000.25" and "150,000.25", stand for the same decimal, so two rows
        // are expected for it and one for each of the others.
        const int typedAlike = int(std::count_if(std::begin(cases), std::end(cases),
                                                 [&](const auto& o) { return d == QLatin1String(o.decimal); }));
        EXPECT_EQ(count("OriginalCost = " + d + " AND CurrentValue = " + d), typedAlike) << c.typed;
    }

    // The accessory form keeps every decimal typed.
    frmAddAccessory* a = OpenAccessory();
    ASSERT_NE(a, nullptr);
    FillValid(a);
    // Three decimals, because the item forms would round this to cents; here the database must
    // find 12.345 itself.
    Type(a->txtBox[3], "12.345");
    boxes->Expect(Correct()).Expect(
        Saved("New Accessory Record Saved! ", "Do you want to add another Accessory record? ", Answer::No));
    Click(a->cmdSave);
    ASSERT_TRUE(boxes->Verify());
    EXPECT_EQ(count("OriginalCost = 12.345"), 1);
}

TEST_F(AddForms, SavedItemThenYesClearsAndNoCloses)
{
    frmAddItem* f = OpenItem(ItemKind::Set);
    ASSERT_NE(f, nullptr);
    FillValid(f);
    // Typed with blanks around it to show that the row gets the trimmed text, which is checked at
    // the end.
    Type(f->txtBox[0], "  Santa Fe  ");
    boxes->Expect(Correct());
    boxes->Expect(Saved("New Full Set Record Saved! ", "Do you want to add another Full Set record? ", Answer::Yes));
    Click(f->cmdSave);
    // Yes keeps the same window and brings it back to its starting state: empty texts, the first
    // entry in the pick lists and no option chosen.
    EXPECT_EQ(main->FindChildForm("frmAddSet"), f);
    for (QLineEdit* box : f->txtBox)
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(f->rtbox->toPlainText().isEmpty());
    EXPECT_EQ(f->cboBox[0]->currentText(), "Lionel");
    EXPECT_EQ(f->cboBox[4]->currentText(), "New In Box");
    EXPECT_FALSE(f->optBox[0]->isChecked());
    EXPECT_FALSE(f->optBox[1]->isChecked());

    FillValid(f);
    boxes->Expect(Correct());
    boxes->Expect(Saved("New Full Set Record Saved! ", "Do you want to add another Full Set record? ", Answer::No));
    Click(f->cmdSave);
    QApplication::processEvents();
    EXPECT_EQ(main->FindChildForm("frmAddSet"), nullptr);

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["ItemID"].toString(), "KSS-1");
    EXPECT_EQ(rows[1]["ItemID"].toString(), "KSS-2");
    EXPECT_EQ(rows[0]["RailLine"].toString(), "Santa Fe");
    EXPECT_EQ(rows[0]["SetNumber"].toString(), "2343");
    // The number typed into the set form goes to SetNumber, and CarNumber is left null rather than
    // empty.
    EXPECT_TRUE(rows[0]["CarNumber"].isNull());
}

TEST_F(AddForms, NoToTheQuestionAndExitChangeNothing)
{
    frmAddItem* f = OpenItem(ItemKind::Loco);
    ASSERT_NE(f, nullptr);
    FillValid(f);
    Type(f->txtBox[2], " Silver ");
    Type(f->cboBox[0], " Atlas ");
    // The question is answered with No, so no second box is announced: nothing may be saved or
    // reported after it.
    boxes->Expect(Correct(Answer::No));
    Click(f->cmdSave);
    EXPECT_EQ(f->txtBox[2]->text(), "Silver");          // text boxes trimmed before the question
    EXPECT_EQ(f->cboBox[0]->currentText(), " Atlas ");  // pick lists never
    // The option has to survive the No as well, so the user can correct a field and save again.
    EXPECT_TRUE(f->optBox[0]->isChecked());
    Click(f->cmdExit);  // no question
    QApplication::processEvents();
    EXPECT_EQ(main->FindChildForm("frmAddLoco"), nullptr);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AddForms, ItemFormsHighlightCaptionsAndMoveOnEnter)
{
    frmAddItem* f = OpenItem(ItemKind::Car);
    ASSERT_NE(f, nullptr);
    // box is an index into txtBox; caption and next are indexes into lblData, for the caption that
    // loses the highlight and the one that gains it. The two arrays are numbered differently
    // because pick lists have captions too.
    struct Move {
        int box;
        QWidget* successor;
        int caption;
        int next;
    };
    // Second entry as an example: Enter in txtBox[1], the car number, moves to cboBox[2]; its
    // caption lblData[3] turns plain and lblData[4] is highlighted.
    const Move moves[] = {
        {0, f->cboBox[1], 1, 2}, {1, f->cboBox[2], 3, 4}, {2, f->txtBox[3], 6, 7},
        {3, f->txtBox[4], 7, 8}, {4, f->txtBox[5], 8, 9}, {5, f->datBox, 9, 10},
    };
    for (const Move& m : moves) {
        // The focus is set explicitly, so each move starts from its own box and does not depend on
        // where the one before it ended.
        f->txtBox[m.box]->setFocus();
        Type(f->txtBox[m.box], "x");
        QTest::keyClick(f->txtBox[m.box], Qt::Key_Return);
        EXPECT_TRUE(m.successor->hasFocus()) << m.box;
        EXPECT_EQ(f->txtBox[m.box]->text(), "x");
        EXPECT_TRUE(IsLook(f->lblData[m.caption], false, 0x00000000)) << m.box;
        EXPECT_TRUE(IsLook(f->lblData[m.next], true, 0x00FF0000)) << m.box;
    }
    // Enter in a combo box, the options and the notes box moves nowhere.
    for (QWidget* w :
         {static_cast<QWidget*>(f->cboBox[2]), static_cast<QWidget*>(f->optBox[1]), static_cast<QWidget*>(f->rtbox)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    // The loop ends in the notes box, which did not give up the focus on Enter, so its caption is
    // the highlighted one.
    EXPECT_TRUE(IsLook(f->lblData[13], true, 0x00FF0000));
    EXPECT_TRUE(IsLook(f->lblData[12], false, 0x00000000));
    // Clear leaves the captions as they are.
    Click(f->cmdClear);
    // On a newly loaded form this caption is bold. It turned plain during the moves above and must
    // stay so, which shows that Clear resets entries and not captions.
    EXPECT_TRUE(IsLook(f->lblData[1], false, 0x00000000));
}
