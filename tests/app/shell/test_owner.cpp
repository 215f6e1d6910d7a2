// The owner profile forms.
#include "AppFixture.h"
#include "ado/ado.h"
#include "forms/FormConventions.h"
#include "shell/frmMain.h"
#include "shell/frmOwner.h"
#include "rt/forms.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using rt::Answer;
using rt::Buttons;
using rt::DefaultButton;
using rt::Icon;

namespace {
// The blank at the end of the prompt belongs to the expected text. The update form asks this
// before it checks any field; the first-run form does not ask it.
const rt::MsgBoxScript::Expected kCorrect{"Is everything correct? ", "Kestrova", Icon::Question, Buttons::YesNo,
                                          DefaultButton::First,      Answer::Yes};
const rt::MsgBoxScript::Expected kSaved{"Profile Information Saved! ",
                                        "Record Saved Successfully",
                                        Icon::Exclamation,
                                        Buttons::OK,
                                        DefaultButton::First,
                                        Answer::OK};
// The one-button critical box. It serves the missing fields and also the message that the record
// was not saved.
rt::MsgBoxScript::Expected Missing(const char* text)
{
    return {text, "Kestrova", Icon::Critical, Buttons::OK, DefaultButton::First, Answer::OK};
}

// Replaces the text of all seven boxes by key presses instead of setText, so that whatever the
// boxes do with typing, such as their length limits, takes part. The values are in box order: last
// name, first name, address, city, state, postal code, e-mail.
void Type(OwnerControls& c, const std::array<const char*, 7>& values)
{
    for (int i = 0; i < 7; ++i) {
        c.txtBox[i]->clear();
        QTest::keyClicks(c.txtBox[i], values[i]);
    }
}

// Compares the label's weight and its text colour. `colour` goes through rt::VbColor, so callers
// pass the number in that form and not as a Qt colour.
bool IsLook(QLabel* label, bool bold, uint32_t colour)
{
    return label->font().bold() == bold && label->palette().color(QPalette::WindowText) == rt::VbColor(colour);
}
}  // namespace

using OwnerForms = AppFixture;

TEST_F(OwnerForms, FirstRunValidationOrderTrimsAndStoresWithCaseRules)
{
    frmAddOwner form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    EXPECT_EQ(form.windowTitle(), "Kestrova  -  5.1.1    User Information");

    struct Case {
        std::array<const char*, 7> values;
        const char* message;
        // Index of the text box that must have the focus once the message is closed.
        int focus;
    };
    // Each row leaves out a field later than the one before it, following the order of the checks.
    // The first row lacks the city as well as the last name, yet only the last name is reported.
    const Case cases[] = {
        {{"", "Ann", "1 Main", "", "IL", "1", ""}, "Last Name is missing! ", 0},      // first failing field only
        {{"   ", "Ann", "1 Main", "X", "IL", "1", ""}, "Last Name is missing! ", 0},  // blanks count as empty
        {{"Lee", "", "1 Main", "X", "IL", "1", ""}, "First Name is missing! ", 1},
        {{"Lee", "Ann", "", "X", "IL", "1", ""}, "Address is missing! ", 2},
        {{"Lee", "Ann", "1 Main", "", "IL", "1", ""}, "City Name is missing! ", 3},
        {{"Lee", "Ann", "1 Main", "X", "", "1", ""}, "State/Prov is missing! ", 4},
        {{"Lee", "Ann", "1 Main", "X", "IL", "", ""}, "Postal Code is missing! ", 5},
    };
    for (const Case& c : cases) {
        Type(form.c, c.values);
        // The answer has to be queued before the click, because the box comes up while the click
        // is being handled.
        boxes->Expect(Missing(c.message));
        QTest::mouseClick(form.c.cmdSave, Qt::LeftButton);
        EXPECT_TRUE(form.c.txtBox[c.focus]->hasFocus()) << c.message;
        EXPECT_TRUE(form.isVisible());
    }
    // Everything there (e-mail may be empty): blanks trimmed, case rules, full name; no question asked.
    Type(form.c, {"  Lee ", " Ann", "1 Main  St", "Springfield", "il", "k1a 0b1", ""});
    // Only the confirmation is queued: a question before it would not match the script.
    boxes->Expect(kSaved);
    QTest::mouseClick(form.c.cmdSave, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // Built from the trimmed names: "  Lee " and " Ann" give "Ann Lee", first name in front.
    EXPECT_EQ(strOwnerName, "Ann Lee");
    // A new engine reads the row back, so the checks below see what was stored and not what the
    // form still holds.
    auto rs = NewEngine()->LoadOwner();
    ASSERT_NE(rs, nullptr);
    ASSERT_FALSE(rs->AtEOF());
    EXPECT_EQ(rs->Fields("LName").toString(), "Lee");
    // Trimming is for the ends only; the two blanks inside the address stay.
    EXPECT_EQ(rs->Fields("Address").toString(), "1 Main  St");
    EXPECT_EQ(rs->Fields("State").toString(), "IL");
    // Letters in the postal code are raised like those of the state: "k1a 0b1" is stored as "K1A
    // 0B1".
    EXPECT_EQ(rs->Fields("Zip").toString(), "K1A 0B1");
    EXPECT_EQ(rs->Fields("Email").toString(), "");
    EXPECT_EQ(rs->Fields("FullName").toString(), "Ann Lee");
}

TEST_F(OwnerForms, BoxesRefuseTypingBeyondTheirLength)
{
    frmAddOwner form;
    // In box order: 35 for the names, address and city, 10 for state and postal code, 55 for the
    // e-mail.
    const int lengths[7] = {35, 35, 35, 35, 10, 10, 55};
    for (int i = 0; i < 7; ++i) {
        // 70 characters exceed the largest limit, 55, so every box has to refuse some of them.
        QTest::keyClicks(form.c.txtBox[i], QString(70, 'a'));
        EXPECT_EQ(form.c.txtBox[i]->text().size(), lengths[i]) << i;
    }
}

TEST_F(OwnerForms, FirstRunSaveRefusedByTheEngineKeepsTheForm)
{
    frmAddOwner form;
    form.show();
    // The database goes away only once the form is up, so the failure happens in the save.
    QFile::remove(folder->file("voravizu/zaved.ryx"));
    Type(form.c, {"Lee", "Ann", "1 Main", "Town", "IL", "1", "A@B.C"});
    // Two boxes in this order: the engine reports its error first, then the form says that nothing
    // was saved. The first is matched by its beginning only.
    boxes->ExpectPrefix("ERROR # ");  // the engine's own message
    boxes->Expect(Missing("Profile Record was NOT Saved! "));
    QTest::mouseClick(form.c.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    // The typed text is still in the boxes after the failure, so the user can try again without
    // entering it anew.
    EXPECT_EQ(form.c.txtBox[6]->text(), "A@B.C");
    EXPECT_EQ(strOwnerName, "");  // no name is stored
}

TEST_F(OwnerForms, AFailedUpdateLeavesTheOwnerNameAsStored)
{
    // The first seven values follow the order of the text boxes; the eighth is the full name.
    QStringList owner = {"Lee", "Ann", "1 Main St", "Springfield", "IL", "62701", "", "Ann Lee", "O-1", ""};
    ASSERT_TRUE(NewEngine()->AddOwner(owner));
    // Set by hand to give the last check a known value to compare with.
    strOwnerName = "Ann Lee";
    frmEditOwner form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    // A save that went through would turn the name into "Beth Lee", so a name changed too early
    // would show at the end.
    form.c.txtBox[1]->setText("Beth");
    // Removed after the form has loaded the profile, since loading needs the database too.
    QFile::remove(folder->file("voravizu/zaved.ryx"));
    boxes->Expect(kCorrect);
    boxes->ExpectPrefix("ERROR # ");  // the engine's own message
    boxes->Expect(Missing("Profile Record was NOT Saved! "));
    QTest::mouseClick(form.c.cmdSave, Qt::LeftButton);
    // Verified first: the question and both failure messages must have appeared, otherwise an
    // unchanged name would prove nothing.
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(strOwnerName, "Ann Lee");
}

TEST_F(OwnerForms, UpdateFormLoadsAsksAndRewritesTheProfile)
{
    {
        QStringList owner = {"Lee",     "Ann", "1 Main St", "Springfield", "IL", "62701", "ann@example.org",
                             "Ann Lee", "O-1", ""};
        ASSERT_TRUE(NewEngine()->AddOwner(owner));
    }
    frmMain main;
    main.show();
    // The form is opened through the main window, because the test later looks it up there by the
    // same name. The cast holds as the factory creates exactly this type.
    auto* form = static_cast<frmEditOwner*>(main.ShowChild("frmEditOwner", [] { return new frmEditOwner; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, testsupport::kPatienceMs));
    EXPECT_EQ(form->windowTitle(), "Kestrova  -  5.1.1  Update Owner Profile");
    // A child window with a fixed border: no maximize button.
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form->c.txtBox[0]->text(), "Lee");
    EXPECT_EQ(form->c.txtBox[6]->text(), "ann@example.org");
    // The first box starts with its whole text selected, so typing replaces it.
    EXPECT_EQ(form->c.txtBox[0]->selectedText(), "Lee");

    // No to the question: nothing saved, form open with its text.
    form->c.txtBox[1]->setText("Beth");
    // A copy, as kCorrect is shared and constant; only the answer differs.
    auto no = kCorrect;
    no.answer = Answer::No;
    boxes->Expect(no);
    QTest::mouseClick(form->c.cmdSave, Qt::LeftButton);
    EXPECT_EQ(main.FindChildForm("frmEditOwner"), form);
    EXPECT_EQ(form->c.txtBox[1]->text(), "Beth");

    // Yes, but a field missing: the check comes after the question.
    form->c.txtBox[3]->setText("  ");
    // The order of the two entries is the point: the question comes even though the city is blank,
    // and Yes does not skip the check.
    boxes->Expect(kCorrect);
    boxes->Expect(Missing("City Name is missing! "));
    QTest::mouseClick(form->c.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(form->c.txtBox[3]->hasFocus());

    // "Beth" is still in the first name box from the earlier attempts, so this save carries both
    // edits to the database.
    form->c.txtBox[3]->setText("Shelbyville");
    boxes->Expect(kCorrect);
    boxes->Expect(kSaved);
    QTest::mouseClick(form->c.cmdSave, Qt::LeftButton);
    // Lets the pending events of the unload run before the form is looked up. `form` is not used
    // after this.
    QApplication::processEvents();
    EXPECT_EQ(main.FindChildForm("frmEditOwner"), nullptr);  // unloaded
    EXPECT_EQ(strOwnerName, "Beth Lee");
    auto rs = NewEngine()->LoadOwner();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields("FName").toString(), "Beth");
    EXPECT_EQ(rs->Fields("City").toString(), "Shelbyville");
}

// A profile that cannot be read is no empty profile: the form names the failure, and closes without leaving
// empty boxes to be saved over the stored profile.
TEST_F(OwnerForms, UpdateFormWithoutARecordsetSaysWhyAndCloses)
{
    const QString database = folder->file("voravizu/zaved.ryx");
    // Gone before the form is created, so it is the loading that fails here and not a save.
    QFile::remove(database);
    boxes->Expect({"The owner profile could not be read from the collection database " + database +
                       ": Could not find file '" + database + "'.\r\n\r\nTry again.",
                   "Kestrova", Icon::Critical, Buttons::OK, DefaultButton::First, Answer::OK, true, true});
    // The form may destroy itself while it closes. The QPointer then turns null, where a plain
    // pointer would dangle in the checks below.
    QPointer<frmEditOwner> form = new frmEditOwner;
    form->show();
    EXPECT_TRUE(boxes->Verify());
    QApplication::processEvents();
    // processEvents alone does not carry out a deleteLater posted outside a running event loop, so
    // those deletions are delivered explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    // Frees the form if it was only hidden; if it is already gone this deletes null, which does
    // nothing.
    delete form.data();
    // The failure must also reach the log, with the name of the failed operation above the message
    // shown to the user.
    const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
    EXPECT_TRUE(log.contains("Read of the owner profile\r\n---\r\nThe owner profile could not be read"))
        << log.toStdString();
}

TEST_F(OwnerForms, HighlightingAndEnterMoves)
{
    frmAddOwner form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    // Focus is only given inside an active window, and the captions change with the focus.
    form.activateWindow();
    form.c.txtBox[0]->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(IsLook(form.c.lblData[0], true, 0x00FF0000));
    EXPECT_TRUE(IsLook(form.c.lblData[1], true, 0x00C00000));  // design look until visited
    // Each round fills the next box and presses Enter in the current one. For i = 0, box 1 gets
    // "value 1", takes the focus with that text selected, caption 0 falls back to plain black and
    // caption 1 lights up.
    for (int i = 0; i < 6; ++i) {
        form.c.txtBox[i + 1]->setText(QString("value %1").arg(i + 1));
        QTest::keyClick(form.c.txtBox[i], Qt::Key_Return);
        EXPECT_TRUE(form.c.txtBox[i + 1]->hasFocus()) << i;
        EXPECT_EQ(form.c.txtBox[i + 1]->selectedText(), QString("value %1").arg(i + 1));
        EXPECT_EQ(form.c.txtBox[i + 1]->cursorPosition(), form.c.txtBox[i + 1]->text().size());
        EXPECT_TRUE(IsLook(form.c.lblData[i], false, 0x00000000)) << i;
        EXPECT_TRUE(IsLook(form.c.lblData[i + 1], true, 0x00FF0000)) << i;
        // The key is used up by the move and leaves no character in the box.
        EXPECT_FALSE(form.c.txtBox[i]->text().contains('\r'));
    }
    // Enter in the e-mail box goes to Save without saving.
    QTest::keyClick(form.c.txtBox[6], Qt::Key_Return);
    // No message box is queued, and a save attempt would bring one up; the focus alone moves.
    EXPECT_TRUE(form.c.cmdSave->hasFocus());
    EXPECT_TRUE(IsLook(form.c.lblData[6], false, 0x00000000));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(OwnerForms, EnterOfEitherKeyMovesAndSelectsOnlyWhereTheTableSays)
{
    frmAddOwner form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    form.activateWindow();
    // Both successors need some text, or there would be nothing to see selected after the move.
    form.c.txtBox[1]->setText("Ann");
    form.c.txtBox[2]->setText("1 Main St");
    form.c.txtBox[0]->setFocus();
    QApplication::processEvents();
    // The keypad's Enter and Shift+Enter are Enter too; Ctrl+Enter is not.
    QTest::keyClick(form.c.txtBox[0], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form.c.txtBox[1]->hasFocus());
    EXPECT_EQ(form.c.txtBox[1]->selectedText(), "Ann");
    QTest::keyClick(form.c.txtBox[1], Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(form.c.txtBox[2]->hasFocus());
    QTest::keyClick(form.c.txtBox[2], Qt::Key_Return, Qt::ControlModifier);
    // The focus stays where it was, so with Ctrl held the key does not count as a move.
    EXPECT_TRUE(form.c.txtBox[2]->hasFocus());

    // Where the table does not ask for it, the successor's text is not selected and its caret stays.
    QWidget plain;
    auto* first = new QLineEdit(&plain);
    auto* second = new QLineEdit("Lionel", &plain);
    auto* caption = new QLabel("Caption", &plain);
    // The second list ties each box to the index of its caption, here both to the same label. The
    // third holds the moves as from, to and whether to select; false is the case tested.
    new CaptionHighlighter(&plain, {caption, caption}, {{first, 0}, {second, 1}}, {{first, second, false}});
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain, testsupport::kPatienceMs));
    plain.activateWindow();
    // Position 2 in "Lionel" is neither the start nor the end, so a caret moved to either of them
    // would be noticed.
    second->setCursorPosition(2);
    first->setFocus();
    QApplication::processEvents();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(second->hasSelectedText());
    EXPECT_EQ(second->cursorPosition(), 2);
}

// A save without edits leaves the stored profile as it was read, DateMod aside: blanks at the ends, a line
// break, a tab, quotes, Null, the case of State and Email, a full name that is not "first last".
TEST_F(OwnerForms, ASaveWithoutEditsLeavesTheProfileAsStored)
{
    QStringList owner = {"Lee", "Ann", "1 Main St", "Springfield", "IL", "62701", "", "Ann Lee", "O-1", ""};
    ASSERT_TRUE(NewEngine()->AddOwner(owner));
    // A connection of the test's own writes the row directly, since the form would trim blanks and
    // raise the case of the state before storing them.
    ado::Connection con;
    con.ConnectionString = NewEngine()->strConnect();
    con.Open();
    // Each value is one that loading into a text box and saving again could easily alter: Null
    // could return as an empty string, or the full name be rebuilt as "first last".
    const std::vector<std::pair<const char*, QVariant>> stored = {
        {"LName", " O'Neil "},
        {"FName", "Ann \"Nan\""},
        {"Address", "1 Main St\nApt 2"},
        {"City", "Spring\tfield"},
        {"State", "il"},
        {"Zip", QString::fromUtf8("\xF0\x9F\x9A\x82 1")},
        {"Email", QVariant()},
        {"FullName", "Dr. Ann O'Neil"},
    };
    // A placeholder cannot stand for a column name, so that is put into the statement, while the
    // value is bound and keeps its quotes, line break or Null.
    for (const auto& [column, value] : stored)
        con.Execute(QStringLiteral("UPDATE tblOwner SET %1 = ?").arg(column), {value});
    // Gives the row as one text of "column=value" lines, so that a mismatch shows which column
    // changed. Null is written as <null> and other values in quotes, which keeps Null apart from
    // an empty string. DateMod is left out because a save sets it.
    auto row = [&con] {
        ado::RecordsetPtr rs = con.Execute(QStringLiteral("SELECT * FROM tblOwner"));
        QStringList out;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Fields(i);
            if (rs->FieldName(i) != "DateMod")
                out << rs->FieldName(i) + "=" + (v.isNull() ? QStringLiteral("<null>") : "'" + v.toString() + "'");
        }
        return out.join('\n').toStdString();
    };
    // Taken after the direct updates and before the form opens, so it is the state the save has to
    // reproduce.
    const std::string before = row();

    frmMain main;
    main.show();
    auto* form = static_cast<frmEditOwner*>(main.ShowChild("frmEditOwner", [] { return new frmEditOwner; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, testsupport::kPatienceMs));
    EXPECT_EQ(form->c.txtBox[2]->text(), "1 Main St\nApt 2");  // shown whole
    boxes->Expect(kCorrect);
    boxes->Expect(kSaved);
    QTest::mouseClick(form->c.cmdSave, Qt::LeftButton);
    // Both boxes must have been shown; without a completed save, the comparison below would hold
    // trivially.
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(row(), before);
    EXPECT_FALSE(con.Execute(QStringLiteral("SELECT DateMod FROM tblOwner"))->Fields(0).isNull());  // saved
    con.Close();
}
