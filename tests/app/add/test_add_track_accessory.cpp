// The track and accessory add forms.
#include "AddFixture.h"

#include <QDir>
#include <QImage>

using rt::Answer;
using rt::Icon;

// Drives the track and accessory add forms as a user would, typing into fields, clicking Save and
// reading back the stored rows. Message boxes are scripted before the click that raises them, in
// the order they are to appear: a confirmation first, then either a refusal or the saved notice
// with its question about another item. The two forms differ on purpose in these expectations: the
// track form keeps blanks as typed and counts them as an entry, while the accessory form trims
// once the confirmation is accepted. The last test only takes pictures.
TEST_F(AddForms, TrackFormLoadsPlainAndChecksInScreenOrder)
{
    frmAddTrack* f = OpenTrack();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Kestrova  -  5.1.1  Add Track");
    EXPECT_EQ(f->cboBox[0]->currentText(), "Lionel");
    EXPECT_EQ(f->cboBox[1]->currentText(), "O-Standard");
    EXPECT_EQ(f->cboBox[2]->currentText(), "New In Box");
    EXPECT_EQ(f->datBox->date(), QDate::currentDate());
    EXPECT_TRUE(f->cboBox[0]->hasFocus());

    using F = frmAddTrack;
    ExpectEachCheck<F>(
        f, {
               {"manufacturer",
                [](F* f) {
                    // Track type is emptied together with the manufacturer, so two checks could
                    // fail; the manufacturer's message must win, which pins the order and not just
                    // the presence of the check.
                    Type(f->cboBox[0], "");
                    Type(f->txtBox[0], "");
                },
                "Manufacturer's name is missing! ", Icon::Exclamation, [](F* f) { return f->cboBox[0]; }},
               {"size", [](F* f) { Type(f->cboBox[1], ""); }, "Track Size/Gauge is missing! ", Icon::Exclamation,
                [](F* f) { return f->cboBox[1]; }},
               {"type", [](F* f) { Type(f->txtBox[0], ""); }, "Track Type is missing! ", Icon::Exclamation,
                [](F* f) { return f->txtBox[0]; }},
               {"length", [](F* f) { Type(f->txtBox[1], "3x"); }, "Length is missing or contains invalid characters! ",
                Icon::Exclamation, [](F* f) { return f->txtBox[1]; }, true},
               {"pieces", [](F* f) { Type(f->txtBox[2], ""); }, "Pieces is missing or contains invalid characters! ",
                Icon::Exclamation, [](F* f) { return f->txtBox[2]; }, true},
               {"source", [](F* f) { Type(f->txtBox[3], ""); }, "Accquired From is missing! ", Icon::Exclamation,
                [](F* f) { return f->txtBox[3]; }},
               {"cost", [](F* f) { Type(f->txtBox[4], "$4"); }, AmountMessage("Original Cost"), Icon::Exclamation,
                [](F* f) { return f->txtBox[4]; }, true},
               {"value", [](F* f) { Type(f->txtBox[5], "n/a"); }, AmountMessage("Current Value"), Icon::Exclamation,
                [](F* f) { return f->txtBox[5]; }, true},
               {"date", [](F* f) { f->datBox->setDate(QDate::currentDate().addDays(1)); },
                "Date accquired can't be later than the current date! ", Icon::Exclamation,
                [](F* f) { return f->datBox; }},
               {"condition", [](F* f) { Type(f->cboBox[2], ""); }, "Condition is missing! ", Icon::Exclamation,
                [](F* f) { return f->cboBox[2]; }},
           });
    // None of the refused saves above may have left a row behind.
    EXPECT_TRUE(Rows().empty());
}

// Follows one open form through a refused save, an overflow and two good saves, so the later steps
// rely on the field contents the earlier ones leave behind.
TEST_F(AddForms, TrackFormKeepsTextsAsTypedAndRoundsWholeNumbersToEven)
{
    frmAddTrack* f = OpenTrack();
    ASSERT_NE(f, nullptr);
    // Nothing is trimmed: blanks count as an entry and stay in the fields after a failed check.
    FillValid(f);
    // Three spaces must get past the missing-type check. The condition is emptied as well, so its
    // message, and not the one for the type, shows that the blanks were accepted.
    Type(f->txtBox[0], "   ");
    Type(f->txtBox[3], "  Hobby Shop  ");
    Type(f->cboBox[2], "");
    boxes->Expect(Correct());
    boxes->Expect(Box("Condition is missing! ", Icon::Exclamation));
    Click(f->cmdSave);
    EXPECT_EQ(f->txtBox[0]->text(), "   ");
    EXPECT_EQ(f->txtBox[3]->text(), "  Hobby Shop  ");

    // A number out of range for a whole number: the overflow, nothing saved, every field kept.
    Type(f->cboBox[2], "Good");
    // 9e9 reads as a number, so it passes the length check and fails only when turned into a whole
    // number. That is why the confirmation comes first and the error after it.
    Type(f->txtBox[1], "9e9");
    boxes->Expect(Correct());
    boxes->Expect(Box("Error: 6 - Overflow", Icon::None));
    Click(f->cmdSave);
    EXPECT_EQ(f->txtBox[1]->text(), "9e9");
    EXPECT_EQ(f->txtBox[0]->text(), "   ");
    EXPECT_TRUE(Rows().empty());

    struct Case {
        const char* length;
        const char* pieces;
        const char* cost;
        int storedLength;
        int storedPieces;
        double storedCost;
    };
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, where rounding half up
    // would give 3 for the first. The cost keeps its third decimal, and negative numbers are
    // taken.
    const Case cases[] = {
        {"2.5", "3.5", "12.345", 2, 4, 12.345},
        {"-1", "-2", "-3", -1, -2, -3.0},
    };
    for (const Case& c : cases) {
        // Only the three amounts are typed here; the first round still has the blank type and the
        // condition left from the overflow attempt.
        Type(f->txtBox[1], c.length);
        Type(f->txtBox[2], c.pieces);
        Type(f->txtBox[4], c.cost);
        boxes->Expect(Correct());
        boxes->Expect(Saved("New Track Record Saved! ", "Do you want to add another Track record? ", Answer::Yes));
        Click(f->cmdSave);
        // Cleared for the next item: first entries, empty boxes, today.
        EXPECT_EQ(f->cboBox[0]->currentText(), "Lionel");
        EXPECT_TRUE(f->txtBox[0]->text().isEmpty());
        // Answering Yes cleared the form, so it is filled again for the next round, and the type
        // is set back to blanks because both rows are checked for it below.
        FillValid(f);
        Type(f->txtBox[0], "   ");
    }
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // IDs count up from 1, so the overflow and the refused save used up no number: the rows
        // are KST-1 and KST-2.
        EXPECT_EQ(rows[i]["ItemID"].toString(), QString("KST-%1").arg(i + 1));
        EXPECT_EQ(rows[i]["TrackLength"].toInt(), cases[i].storedLength) << i;
        EXPECT_EQ(rows[i]["TrackPieces"].toInt(), cases[i].storedPieces) << i;
        EXPECT_DOUBLE_EQ(rows[i]["OriginalCost"].toDouble(), cases[i].storedCost) << i;
        EXPECT_EQ(rows[i]["TrackType"].toString(), "");  // blanks only: the engine stores the empty text
    }
}

// Return must leave the focus where it is, and the label must look the same whichever box has the
// focus. The accessory form needs no setFocus first, since it opens with the focus in its first
// box.
TEST_F(AddForms, TrackAndAccessoryFormsNeitherHighlightNorMoveOnEnter)
{
    frmAddTrack* t = OpenTrack();
    ASSERT_NE(t, nullptr);
    t->txtBox[0]->setFocus();
    QTest::keyClick(t->txtBox[0], Qt::Key_Return);
    EXPECT_TRUE(t->txtBox[0]->hasFocus());
    EXPECT_TRUE(IsLook(t->lbldata[2], true, 0x00C00000));
    t->txtBox[1]->setFocus();
    EXPECT_TRUE(IsLook(t->lbldata[2], true, 0x00C00000));

    frmAddAccessory* a = OpenAccessory();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->txtBox[0]->hasFocus());
    QTest::keyClick(a->txtBox[0], Qt::Key_Return);
    EXPECT_TRUE(a->txtBox[0]->hasFocus());
    EXPECT_TRUE(IsLook(a->Label20, true, 0x00C00000));
}

// Runs the refusals one field at a time and ends with the box option, which has to be unset in a
// special way.
TEST_F(AddForms, AccessoryFormChecksInOrderWithTheBoxLast)
{
    frmAddAccessory* f = OpenAccessory();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Kestrova  -  5.1.1  Add Accessory");
    EXPECT_EQ(f->cboBox[0]->currentText(), "O-Standard");
    EXPECT_EQ(f->cboBox[1]->currentText(), "New In Box");
    EXPECT_FALSE(f->optBox[0]->isChecked());
    EXPECT_TRUE(f->optBox[1]->isChecked());  // "No" after load

    using F = frmAddAccessory;
    ExpectEachCheck<F>(f, {
                              {"name of blanks",
                               [](F* f) {
                                   // Unlike on the track form, a name of two spaces counts as
                                   // missing. The source is emptied too, so the name's message
                                   // must come ahead of the source's.
                                   Type(f->txtBox[0], "  ");
                                   Type(f->txtBox[2], "");
                               },
                               "Accessory Name is missing! ", Icon::Exclamation, [](F* f) { return f->txtBox[0]; }},
                              {"manufacturer", [](F* f) { Type(f->txtBox[1], ""); }, "Manufacturer's Name is missing! ",
                               Icon::Exclamation, [](F* f) { return f->txtBox[1]; }},
                              {"scale", [](F* f) { Type(f->cboBox[0], ""); }, "Scale/Gauge is missing! ",
                               Icon::Exclamation, [](F* f) { return f->cboBox[0]; }},
                              {"source", [](F* f) { Type(f->txtBox[2], ""); }, "Accquired From Name is missing! ",
                               Icon::Exclamation, [](F* f) { return f->txtBox[2]; }},
                              {"cost", [](F* f) { Type(f->txtBox[3], "1.2.3"); }, AmountMessage("Original Cost"),
                               Icon::Exclamation, [](F* f) { return f->txtBox[3]; }, true},
                              {"value", [](F* f) { Type(f->txtBox[4], ""); }, AmountMessage("Current Value"),
                               Icon::Exclamation, [](F* f) { return f->txtBox[4]; }, true},
                              {"date", [](F* f) { f->datBox->setDate(QDate::currentDate().addDays(1)); },
                               "Date Accquired can't be later than the current date! ", Icon::Exclamation,
                               [](F* f) { return f->datBox; }},
                              {"condition", [](F* f) { Type(f->cboBox[1], ""); }, "Condition is missing! ",
                               Icon::Exclamation, [](F* f) { return f->cboBox[1]; }},
                              {"box",
                               [](F* f) {
                                   // Loading the form preselects "No", so this check can't fail on
                                   // a fresh form. Clear leaves neither option chosen, and the
                                   // refill with false must keep it so while making the other
                                   // fields valid.
                                   Click(f->cmdClear);
                                   FillValid(f, false);
                               },
                               "Select if box is included! ", Icon::Exclamation, [](F* f) { return f->cmdSave; }},
                          });
    EXPECT_TRUE(Rows().empty());
}

// Saves the same entries twice, first answering No and then Yes, to show that trimming waits for
// the confirmation.
TEST_F(AddForms, AccessoryFormAsksBeforeTrimmingAndStoresAmountsUnrounded)
{
    frmAddAccessory* f = OpenAccessory();
    ASSERT_NE(f, nullptr);
    FillValid(f);
    Type(f->txtBox[0], "  Water Tower ");
    Type(f->cboBox[0], " HO ");
    Type(f->txtBox[3], "12.345");
    Type(f->rtBox, "  Lighted  ");
    boxes->Expect(Correct(Answer::No));
    Click(f->cmdSave);
    EXPECT_EQ(f->txtBox[0]->text(), "  Water Tower ");  // No: nothing trimmed, nothing changed

    boxes->Expect(Correct());
    boxes->Expect(Saved("New Accessory Record Saved! ", "Do you want to add another Accessory record? ", Answer::Yes));
    Click(f->cmdSave);
    EXPECT_FALSE(f->optBox[0]->isChecked());  // after Clear neither option
    EXPECT_FALSE(f->optBox[1]->isChecked());
    EXPECT_EQ(f->cboBox[0]->currentText(), "O-Standard");
    EXPECT_TRUE(f->rtBox->toPlainText().isEmpty());

    // A single row proves that the attempt answered with No stored nothing. The name and notes
    // arrive without their outer blanks, and 12.345 is not rounded to cents.
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["ItemID"].toString(), "KSA-1");
    EXPECT_EQ(rows[0]["AccessoryName"].toString(), "Water Tower");
    EXPECT_EQ(rows[0]["Notes"].toString(), "Lighted");
    EXPECT_DOUBLE_EQ(rows[0]["OriginalCost"].toDouble(), 12.345);
    EXPECT_EQ(rows[0]["Box"].toString(), "YES");
}

// Pictures of the five forms for the build's artefacts; only under a real (virtual) display.
TEST_F(AddForms, ScreenshotsOfTheAddForms)
{
    // Checked before the window is touched, so a run without the variable is reported as skipped,
    // not failed.
    if (qEnvironmentVariableIsEmpty("KESTROVA_REAL_DISPLAY"))
        GTEST_SKIP() << "needs a real display (KESTROVA_REAL_DISPLAY=1 under xvfb-run)";
    main->resize(1100, 760);
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main, testsupport::kPatienceMs));
    // Pairs a menu action with the name of the form it opens; the second also names the picture,
    // as in add-frmAddLoco.png.
    const char* const forms[5][2] = {{"mnuAddNewLoco", "frmAddLoco"},
                                     {"mnuAddNewCar", "frmAddCar"},
                                     {"mnuAddNewSet", "frmAddSet"},
                                     {"mnuAddNewTrack", "frmAddTrack"},
                                     {"mnuAddNewAccessory", "frmAddAccessory"}};
    for (const auto& form : forms) {
        main->action(form[0])->trigger();
        QWidget* f = main->FindChildForm(form[1]);
        ASSERT_NE(f, nullptr);
        // Gives the form time to be laid out and painted before it is grabbed.
        QTest::qWait(200);
        const QString file = QDir(testsupport::ArtefactFolder()).filePath(QString("add-%1.png").arg(form[1]));
        // The parent widget is grabbed, so the picture also takes in what surrounds the form
        // inside it. A failed save is reported, but the remaining forms are still pictured.
        EXPECT_TRUE(f->parentWidget()->grab().save(file)) << file.toStdString();
        // Unloaded before the next action is triggered, so that the forms don't pile up in the
        // main window.
        rt::UnloadForm(f);
        QApplication::processEvents();
    }
}
