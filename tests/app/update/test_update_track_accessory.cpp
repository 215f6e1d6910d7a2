// The track and accessory update forms.
#include "UpdateFixture.h"
#include "forms/FormKit.h"
#include "update/frmEditAccessory.h"
#include "update/frmEditTrack.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using rt::Answer;
using rt::Icon;

namespace {
// The two forms word the title of this question differently: the tests below pair the track text
// with "Record Saved Successfully" and the accessory text with "Record Updated Successfully".
const QString kTrackUpdated = "Track Record Updated! \r\n\r\nDo you want to update another Trackk record? ";
const QString kAccessoryUpdated = "Accessory Record Updated! \r\n\r\nDo you want to update another Accessory record? ";
}  // namespace

TEST_F(UpdateForms, TrackPickSaveAndAnother)
{
    // Expected boxes are queued before the action that raises them, because the box comes up while
    // trigger() is still running. This step has to precede the first StoreTrack, since the message
    // depends on there being no track rows.
    boxes->Expect(Box("No Track records were found to update! ", Icon::Exclamation));
    main->action("mnuEditTrack")->trigger();
    EXPECT_TRUE(boxes->Verify());

    StoreTrack("KST-2", "Atlas", 36, 1234.5);
    StoreTrack("KST-10", "Kato", 9, 3.0);
    frmEditTrack* f = Open<frmEditTrack>("mnuEditTrack", "frmEditTrack");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Kestrova  -  5.1.1  Edit Track");
    // The IDs sort as text, not by number or by order of storing: "KST-10" comes before "KST-2"
    // because '1' is less than '2' at the fifth character.
    EXPECT_EQ(Column(f->lvTrack, 0), QStringList({"KST-10", "KST-2"}));
    EXPECT_EQ(f->lvTrack->headerText(0), "Track ID");

    ClickRow(f->lvTrack, "KST-2");
    EXPECT_EQ(f->lblID->text(), "KST-2");
    EXPECT_EQ(f->cboBox[0]->currentText(), "Atlas");
    EXPECT_EQ(f->txtBox[0]->text(), "Flex");
    EXPECT_EQ(f->txtBox[1]->text(), "36");
    EXPECT_EQ(f->txtBox[2]->text(), "6");
    // The box shows the stored 1234.5 with a thousands separator and two decimals. It is not
    // edited below, so the later check of OriginalCost also proves that the grouped text is read
    // back as the same number.
    EXPECT_EQ(f->txtBox[4]->text(), "1,234.50");
    EXPECT_EQ(f->cboBox[2]->currentText(), "Good");
    EXPECT_EQ(f->datBox->date(), QDate(2024, 3, 5));

    // The pair 2.5 and 3.5 pins the rounding rule: half to even gives 2 and 4, where rounding
    // halves up would give 3 and 4, and cutting off the fraction 2 and 3.
    Type(f->txtBox[1], "2.5");
    Type(f->txtBox[2], "3.5");
    Type(f->txtBox[3], "  Swap Meet ");
    boxes->Expect(Correct()).Expect(Another(kTrackUpdated, "Record Saved Successfully", Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    const QVariantMap row = Row("KST-2");
    EXPECT_EQ(row["TrackLength"].toInt(), 2);  // halves to the even number
    EXPECT_EQ(row["TrackPieces"].toInt(), 4);
    EXPECT_EQ(row["AccquiredFrom"].toString(), "Swap Meet");
    EXPECT_DOUBLE_EQ(row["OriginalCost"].toDouble(), 1234.5);
    EXPECT_TRUE(f->lblID->text().isEmpty());
    EXPECT_TRUE(f->txtBox[1]->text().isEmpty());
    // Yes keeps the form open for another pick: the fields are emptied, the list shows the new
    // length and takes the focus. KST-2 is row 1 because KST-10 sorts ahead of it.
    EXPECT_EQ(f->lvTrack->row(1)->text(4), "2");
    EXPECT_TRUE(f->lvTrack->hasFocus());
}

TEST_F(UpdateForms, TrackChecksInOrderAndKeepsFieldsOnFailures)
{
    StoreTrack("KST-1", "Atlas", 36, 10.0);
    frmEditTrack* f = Open<frmEditTrack>("mnuEditTrack", "frmEditTrack");
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString message;
        QWidget* focus;
        bool selected;
    };
    // The first case spoils manufacturer and type together and expects only the manufacturer's
    // message, so it fixes the order of those two checks. The other cases spoil one field each.
    // The lambdas capture f by reference and must run while this test's locals are alive.
    const Case cases[] = {
        {"two faults",
         [&] {
             Type(f->cboBox[0], "");
             Type(f->txtBox[0], "");
         },
         "Manufacturer's name is missing! ", f->cboBox[0], false},
        {"type of blanks", [&] { Type(f->txtBox[0], "  "); }, "Track Type is missing! ", f->txtBox[0], false},
        {"length", [&] { Type(f->txtBox[1], "ab"); }, "Length is missing or contains invalid characters! ",
         f->txtBox[1], true},
        {"pieces", [&] { Type(f->txtBox[2], ""); }, "Pieces is missing or contains invalid characters! ", f->txtBox[2],
         true},
        {"value", [&] { Type(f->txtBox[5], "x"); }, AmountMessage("Current Value"), f->txtBox[5], true},
        {"date", [&] { f->datBox->setDate(QDate::currentDate().addDays(1)); },
         "Date accquired can't be later than the current date! ", f->datBox, false},
        {"condition", [&] { Type(f->cboBox[2], ""); }, "Condition is missing! ", f->cboBox[2], false},
    };
    for (const Case& c : cases) {
        // Picking the row again reloads every field from the stored values, so the fault left by
        // the previous case can't trigger its message in this one.
        ClickRow(f->lvTrack, "KST-1");
        c.spoil();
        boxes->Expect(Correct()).Expect(Box(c.message, Icon::Exclamation));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(boxes->Verify()) << c.what;
        EXPECT_TRUE(c.focus->hasFocus()) << c.what;
        if (c.selected) {
            // The cast is valid only because the cases with selected set to true all point at line
            // edits. A case for a combo box or the date field must leave it false. For the emptied
            // pieces box both texts are empty, so the comparison holds there without any
            // selection.
            auto* box = static_cast<QLineEdit*>(c.focus);
            EXPECT_EQ(box->selectedText(), box->text()) << c.what;
        }
    }

    // A combo box of blanks passes (combo boxes are not trimmed); pieces beyond a whole number do not.
    ClickRow(f->lvTrack, "KST-1");
    Type(f->cboBox[1], "   ");
    // 9e9 reads as a number, so it gets past the check for invalid characters and fails only when
    // it is turned into a whole number. That is why error 6 is expected here and not the "Pieces
    // is missing" message.
    Type(f->txtBox[2], "9e9");
    boxes->Expect(Correct()).Expect(ErrorBox("Error: 6 - "));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[2]->text(), "9e9");
    EXPECT_EQ(Row("KST-1")["TrackPieces"].toInt(), 6);

    // Refused: both messages, the fields and the pick stay.
    Type(f->txtBox[2], "8");
    // The row is not picked again: typing 8 removes the overflow, so this save passes the checks
    // and gets as far as the database, where the update is refused. The engine's error comes
    // first, then the form's own message.
    RefuseUpdates();
    boxes->Expect(Correct())
        .Expect(EngineError())
        .Expect(Box("Track Record was NOT Saved! ", Icon::Critical, " ERROR"));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->lblID->text(), "KST-1");
    EXPECT_EQ(f->txtBox[2]->text(), "8");

    // A click below the rows: the error message, the fields kept.
    boxes->Expect(ErrorBox("Error: 91 - "));
    ClickRow(f->lvTrack, {});
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->lblID->text(), "KST-1");
    EXPECT_EQ(f->txtBox[2]->text(), "8");
}

TEST_F(UpdateForms, AccessoryPickSaveAndAnother)
{
    StoreAccessory("KSA-1", "Water Tower", 19.95);
    StoreAccessory("KSA-2", "Signal", 5.0, "");
    frmEditAccessory* f = Open<frmEditAccessory>("mnuEditAccessory", "frmEditAccessory");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Kestrova  -  5.1.1  Edit Accessory");
    // Before any pick the first combo box already holds a value, while neither box option is
    // chosen.
    EXPECT_EQ(f->cboBox[0]->currentText(), "O-Standard");
    EXPECT_FALSE(f->optBox[0]->isChecked() || f->optBox[1]->isChecked());

    ClickRow(f->lvItems, "KSA-1");
    EXPECT_EQ(f->lblID->text(), "KSA-1");
    EXPECT_EQ(f->txtBox[0]->text(), "Water Tower");
    EXPECT_EQ(f->txtBox[3]->text(), "19.95");
    EXPECT_EQ(f->cboBox[1]->currentText(), "As New");
    EXPECT_EQ(f->rtBox->toPlainText(), "Lighted");
    EXPECT_TRUE(f->optBox[0]->isChecked());
    // KSA-1 is picked first on purpose: it leaves the first option checked, so this pick has to
    // clear it. On a freshly opened form the same check would pass without any clearing.
    ClickRow(f->lvItems, "KSA-2");  // an empty box cell: neither option
    EXPECT_FALSE(f->optBox[0]->isChecked() || f->optBox[1]->isChecked());

    // No to the question: nothing trimmed, nothing written.
    Type(f->txtBox[1], "  Atlas  ");
    // Only the question is queued, so No must end the save before any check or further message.
    // The blanks still around "Atlas" show that trimming comes after the answer.
    boxes->Expect(Correct(Answer::No));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[1]->text(), "  Atlas  ");

    Type(f->txtBox[3], "1,250.50");
    Type(f->cboBox[1], "Mint");
    // The click is aimed near the left edge, at the button's indicator. A radio button reacts only
    // over its indicator and label, so the default click at the centre could miss when the widget
    // is wider than its text. KSA-2 has no stored answer, and without a choice the save would be
    // refused.
    QTest::mouseClick(f->optBox[1], Qt::LeftButton, {}, QPoint(8, f->optBox[1]->height() / 2));
    boxes->Expect(Correct()).Expect(Another(kAccessoryUpdated, "Record Updated Successfully", Answer::Yes));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    const QVariantMap row = Row("KSA-2");
    // This is the text typed before the No, kept in the box since then and trimmed only by this
    // save.
    EXPECT_EQ(row["Manufacturer"].toString(), "Atlas");
    EXPECT_DOUBLE_EQ(row["OriginalCost"].toDouble(), 1250.5);
    EXPECT_EQ(row["Condition"].toString(), "Mint");
    EXPECT_EQ(row["Notes"].toString(), "Lighted");
    EXPECT_EQ(row["Box"].toString(), "NO");
    EXPECT_EQ(f->lvItems->row(1)->text(5), "1,250.50");
    EXPECT_TRUE(f->lblID->text().isEmpty());
    EXPECT_FALSE(f->optBox[0]->isChecked() || f->optBox[1]->isChecked());

    // No to another closes the form.
    ClickRow(f->lvItems, "KSA-2");
    // The save answered with Yes cleared the pick, so the row had to be clicked again before this
    // one.
    boxes->Expect(Correct()).Expect(Another(kAccessoryUpdated, "Record Updated Successfully", Answer::No));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(main->FindChildForm("frmEditAccessory"), nullptr);
}

TEST_F(UpdateForms, AccessoryChecksInOrderAndHandlesFailures)
{
    StoreAccessory("KSA-1", "Water Tower", 19.95);
    StoreAccessory("KSA-2", "Signal", 5.0);
    // 'Fair' differs from the "As New" that StoreAccessory gives, so the condition box shows
    // whether filling went on past the bad date.
    Exec("UPDATE tblMain SET DateAccquired = 'soon', Condition = 'Fair' WHERE ItemID = 'KSA-2'");
    frmEditAccessory* f = Open<frmEditAccessory>("mnuEditAccessory", "frmEditAccessory");
    ASSERT_NE(f, nullptr);

    // Nothing picked yet: one message only.
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    // No confirming question is queued: the form looks for a picked record before it asks whether
    // the entries are correct.
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());

    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString message;
        QWidget* focus;
    };
    // The box case clears both options in code, since a user can't uncheck a chosen radio button
    // by clicking it. Its focus is null, so the loop skips the focus check there.
    const Case cases[] = {
        {"name", [&] { Type(f->txtBox[0], ""); }, "Accessory Name is missing! ", f->txtBox[0]},
        {"manufacturer of blanks", [&] { Type(f->txtBox[1], "   "); }, "Manufacturer's Name is missing! ",
         f->txtBox[1]},
        {"from", [&] { Type(f->txtBox[2], ""); }, "Accquired From Name is missing! ", f->txtBox[2]},
        {"cost", [&] { Type(f->txtBox[3], "12,5x"); }, AmountMessage("Original Cost"), f->txtBox[3]},
        {"date", [&] { f->datBox->setDate(QDate::currentDate().addDays(1)); },
         "Date Accquired can't be later than the current date! ", f->datBox},
        {"condition", [&] { Type(f->cboBox[1], ""); }, "Condition is missing! ", f->cboBox[1]},
        {"box", [&] { formkit::ClearOptions(f->optBox); }, "Select if box is included! ", nullptr},
    };
    for (const Case& c : cases) {
        ClickRow(f->lvItems, "KSA-1");
        c.spoil();
        boxes->Expect(Correct()).Expect(Box(c.message, Icon::Exclamation));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(boxes->Verify()) << c.what;
        if (c.focus) {
            EXPECT_TRUE(c.focus->hasFocus()) << c.what;
        }
    }
    EXPECT_EQ(Row("KSA-1")["AccessoryName"].toString(), "Water Tower");

    // An amount past the range of any number: the message of the amounts' range, nothing written.
    ClickRow(f->lvItems, "KSA-1");
    // 1e400 is written as a number but exceeds the largest double, about 1.8e308. It gets the
    // range message, unlike "12,5x" above, which is no number at all.
    Type(f->txtBox[3], "1e400");
    boxes->Expect(Correct()).Expect(Box(AmountRangeMessage("Original Cost"), Icon::Exclamation));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_DOUBLE_EQ(Row("KSA-1")["OriginalCost"].toDouble(), 19.95);

    // A date cell that is no date: a click stops there with the message, Enter skips only that step; either
    // way nothing of the item picked before stays, and nothing is picked.
    boxes->Expect(ErrorBox("Error: 13 - "));
    ClickRow(f->lvItems, "KSA-2");
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->txtBox[0]->text(), "Signal");
    EXPECT_EQ(f->cboBox[1]->currentText(), "");  // not reached
    EXPECT_TRUE(f->lblID->text().isEmpty());
    f->lvItems->setFocus();
    // No box is queued, as Enter passes over the bad date silently and goes on to the condition.
    // The ID label stays empty even so, and the save that follows therefore reports that no record
    // is selected.
    QTest::keyClick(f->lvItems, Qt::Key_Return);
    EXPECT_EQ(f->cboBox[1]->currentText(), "Fair");
    EXPECT_TRUE(f->lblID->text().isEmpty());
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());

    // Refused: both messages, the fields and the pick stay.
    ClickRow(f->lvItems, "KSA-1");
    Type(f->txtBox[3], "3");
    RefuseUpdates();
    boxes->Expect(Correct())
        .Expect(EngineError())
        .Expect(Box("Accessory Record was NOT Saved! ", Icon::Critical, " ERROR"));
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->lblID->text(), "KSA-1");
    EXPECT_EQ(f->txtBox[3]->text(), "3");

    // Below the rows: a click shows the error and keeps the fields; Enter with nothing selected does nothing.
    boxes->Expect(ErrorBox("Error: 91 - "));
    // The empty ID stands for a click below the last row. The pick of KSA-1 survives both this
    // error and the Enter after it, so the label still names the record the fields belong to.
    ClickRow(f->lvItems, {});
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(f->lblID->text(), "KSA-1");
    QTest::keyClick(f->lvItems, Qt::Key_Return);
    EXPECT_EQ(f->lblID->text(), "KSA-1");
}
