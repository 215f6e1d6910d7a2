// Keys and windows as a desktop user expects them, typed into the real forms: a text box's own cut, copy and
// paste, command buttons pressed by Enter, date pickers left by one Tab, one-line pastes and pastes of any
// size, scroll bars for a child window larger than the main window, the about box opening at its top, menus
// sharing an access key, the keys after a window is minimized and after the Windows commands.
#include "MainWindowFixture.h"
#include "add/frmAddItem.h"
#include "add/frmAddTrack.h"
#include "forms/modGlobal.h"
#include "rt/controls.h"
#include "shell/MainCommands.h"
#include "shell/frmAboutKestrova.h"
#include "shell/frmOwner.h"

#include <QClipboard>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <utility>

namespace {
// Asked anew for each key, so a key that moves the focus sends the next one to the new widget. It
// is null while no widget has the keyboard, as when every child window is minimized; the tests
// that can get there check it or fall back to the main window.
QWidget* Focus()
{
    return QApplication::focusWidget();
}
// QTest offers the press to the shortcuts before the widget sees it, as a real key would be. That
// is what lets Ctrl+X end either in the focused box or in the menu's Exit, and lets the tests tell
// the two apart.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(Focus(), static_cast<Qt::Key>(key), modifiers);
}
QString Clipboard()
{
    return QApplication::clipboard()->text();
}
}  // namespace

// Runs the real main window with four of its menu commands replaced by counters. A test presses
// keys and then reads the counter to learn whether the key reached the menu, without the program
// ending or a box opening. A test that needs the real command sets it again itself, as the about
// box test does.
class Keys : public MainWindowFixture {
protected:
    void Prepare(frmMain& window) override
    {
        // Exit is the command behind Ctrl+X, the key that the boxes want for Cut; a count above
        // zero means that the menu got it.
        window.SetCommand("mnuAddExit", [this] { ++exits; });
        window.SetCommand("mnuHelpShowHelp", [this] { ++helps; });
        window.SetCommand("mnuHelpAbout", [this] { ++abouts; });
        window.SetCommand("mnuUtilDeleteLoco", [this] { ++deleteLocos; });
    }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The base has to create the window first. Widgets get the keyboard in the active window,
        // so every Focus() in the tests rests on this wait; if it fails, the assertion in SetUp
        // keeps the test's body from running.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, testsupport::kPatienceMs));
    }
    void TearDown() override
    {
        // The windows first, then the report's rows they show, then the folder.
        delete main;
        // Cleared so that nothing later in the teardown reaches the deleted window through it.
        main = nullptr;
        if (ReleaseDataReport)
            ReleaseDataReport();
        // Emptied after the call so that the next test does not release the same rows a second
        // time; the check above covers the tests that opened no report.
        ReleaseDataReport = nullptr;
        MainWindowFixture::TearDown();
    }
    // Opens Add Locomotive through its menu command and lets the pending events run, so that
    // layout and focus are settled when the caller starts typing. The result is null if the form
    // did not open, which each caller asserts.
    frmAddItem* OpenLoco()
    {
        frmAddItem* form = Open<frmAddItem>("mnuAddNewLoco", "frmAddLoco");
        QApplication::processEvents();
        return form;
    }
    // A line edit that gets the focus by Tab selects its whole text. Tests that need a caret
    // position or a selection of their own therefore set it after this call, not before.
    static void FocusOn(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Add Locomotive and Add Track open, with a word typed into Add Track; a form that did not open is null.
    std::pair<frmAddItem*, frmAddTrack*> OpenLocoAndTrackWithAWord()
    {
        auto* loco = Open<frmAddItem>("mnuAddNewLoco", "frmAddLoco");
        auto* track = Open<frmAddTrack>("mnuAddNewTrack", "frmAddTrack");
        // Add Track is opened second, so it lies above Add Locomotive, and the word goes into its
        // first box, which keeps the focus. Later checks look for "Flextrack" unchanged to prove
        // that no stray key came in.
        if (track) {
            FocusOn(track->txtBox[0]);
            QTest::keyClicks(Focus(), "Flextrack");
        }
        return {loco, track};
    }

    // Each test gets a fixture object of its own, so the counters start at 0 every time; within a
    // test they run on from case to case.
    int exits = 0;
    int helps = 0;
    int abouts = 0;
    int deleteLocos = 0;
};

// Puts each kind of box through one round: type, select all, cut, paste, copy. An empty box
// together with an unchanged exit counter shows that Ctrl+X was taken as Cut and not as Exit.
TEST_F(Keys, CutCopyAndPasteAreTheTextBoxesOwn)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    // The three widgets share no common way to read or set text, so each row brings its own two
    // functions, and the steps below can stay the same for all.
    struct Box {
        const char* name;
        QWidget* control;
        std::function<void(const QString&)> type;
        std::function<QString()> text;
    };
    const std::vector<Box> boxes = {
        {"text box", f->txtBox[0], [&](const QString& t) { Type(f->txtBox[0], t); },
         [&] { return f->txtBox[0]->text(); }},
        {"editable combo box", f->cboBox[0], [&](const QString& t) { Type(f->cboBox[0], t); },
         [&] { return f->cboBox[0]->currentText(); }},
        {"rich text box", f->rtbox, [&](const QString& t) { Type(f->rtbox, t); },
         [&] { return f->rtbox->toPlainText(); }},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        FocusOn(box.control);
        box.type("Union Pacific");
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(exits, 0);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(box.text(), "");
        EXPECT_EQ(Clipboard(), "Union Pacific");
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.text(), "Union Pacific");
        // The cut left the same words on the clipboard. Without clearing it, the check after
        // Ctrl+C would pass even if nothing was copied.
        QApplication::clipboard()->clear();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(Clipboard(), "Union Pacific");
        // Ctrl+H and Ctrl+T stay the menu's.
        const int helpsBefore = helps, aboutsBefore = abouts;
        Press(Qt::Key_H, Qt::ControlModifier);
        Press(Qt::Key_T, Qt::ControlModifier);
        // Compared with the count before the keys because the counter runs on over the boxes: the
        // first box takes it from 0 to 1, the second from 1 to 2, the third from 2 to 3.
        EXPECT_EQ(helps, helpsBefore + 1);
        EXPECT_EQ(abouts, aboutsBefore + 1);
        EXPECT_EQ(box.text(), "Union Pacific");
    }
    EXPECT_EQ(exits, 0);

    // A read-only box cuts nothing, and is a text box all the same.
    auto* child = new QWidget;
    auto* readOnly = new QLineEdit("KSL-1", child);
    readOnly->setReadOnly(true);
    main->ShowChild("frmReadOnly", [&] { return child; });
    FocusOn(readOnly);
    // Selected after the focus is set, so that there is something a cut could take: the unchanged
    // text then comes from the box being read-only and not from an empty selection.
    readOnly->selectAll();
    Press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(readOnly->text(), "KSL-1");
    EXPECT_EQ(exits, 0);

    EXPECT_EQ(exits, 0);
}

// Tries Ctrl+X on one control after another and sorts the outcome into three: the box cuts its
// text, the program's Exit runs, or, for a dialog's button, neither happens.
TEST_F(Keys, CtrlXIsExitOnlyWhereNoBoxTakesTyping)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    Type(f->txtBox[0], "Union Pacific");
    Type(f->txtBox[1], "4001");

    // One control of each other kind in a child window of its own, and a control of a dialog.
    auto* kinds = new QWidget;
    auto* layout = new QVBoxLayout(kinds);
    auto* spin = new QSpinBox;
    // The range has to come before the value: a spin box starts with 0 to 99, and 123 would be
    // held down to 99.
    spin->setRange(1, 999);
    spin->setValue(123);
    auto* plain = new QPlainTextEdit("Erie");
    auto* dateTime = new QDateTimeEdit(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    auto* dropDown = new QComboBox;
    dropDown->addItems({"Mint", "Good"});
    auto* list = new QTreeWidget;
    new QTreeWidgetItem(list, QStringList{"KSL-1"});
    // Added to the layout below, the dialog becomes an ordinary child inside the main window. Its
    // button can take the focus there like the other controls, yet still has a QDialog among its
    // parents, which is what the case is about.
    auto* dialog = new QDialog;
    auto* dialogButton = new QPushButton("OK", dialog);
    // The type is spelled out because the widgets are of different classes, and the compiler
    // cannot deduce one element type from them.
    for (QWidget* w : std::initializer_list<QWidget*>{spin, plain, dateTime, dropDown, list, dialog})
        layout->addWidget(w);
    main->ShowChild("frmKinds", [&] { return kinds; });

    struct Case {
        const char* name;
        QWidget* control;
        // Whether Ctrl+X is to run Exit. A row with both flags false, the dialog's button, expects
        // the key to do nothing at all.
        bool exits;
        bool cuts;  // the box's whole text, selected, goes to the clipboard
    };
    const Case cases[] = {
        {"date picker of the add form", f->datBox, false, true},
        {"date and time editor", dateTime, false, true},
        {"spin box (a report's page number)", spin, false, true},
        {"plain text box", plain, false, true},
        {"button of a dialog", dialogButton, false, false},
        {"command button", f->cmdClear, true, false},
        {"drop-down list that takes no typing", dropDown, true, false},
        {"list", list, true, false},
        {"option button", f->optBox[0], true, false},
    };
    // Kept from before the loop, whose first case cuts the date picker's text away. Once the focus
    // has left the picker, it must show this date again.
    const QDate acquired = f->datBox->date();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls lie in two child windows. Climbing from the control to the QMdiSubWindow
        // around it finds the one to activate, without which the control could not take the focus.
        for (QWidget* w = c.control; w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                main->mdiArea()->setActiveSubWindow(sub);
        FocusOn(c.control);
        // A case proves nothing if the key goes to another control, so the test stops here when
        // the focus did not arrive.
        ASSERT_EQ(Focus(), c.control);
        QString text;
        // QSpinBox and QDateTimeEdit share this base class, so one branch selects and reads their
        // text. For a control that holds no typing the text stays empty and goes unused.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(c.control)) {
            box->selectAll();
            text = box->text();
        } else if (c.control == plain) {
            plain->selectAll();
            text = plain->toPlainText();
        }
        // A known marker on the clipboard: where nothing is to be cut it must still be there after
        // the key, so an unwanted cut shows as well as a missing one.
        QApplication::clipboard()->setText("before");
        const int before = exits;
        Press(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(exits, before + (c.exits ? 1 : 0));
        EXPECT_EQ(Clipboard(), c.cuts ? text : QString("before"));
    }
    // What was typed is still there, the date picker's date too once it is left.
    FocusOn(f->txtBox[0]);
    EXPECT_EQ(f->datBox->date(), acquired);
    // What was typed is still there.
    EXPECT_EQ(f->txtBox[0]->text(), "Union Pacific");
    EXPECT_EQ(f->txtBox[1]->text(), "4001");
}

// Uses the Clear button because its effect is easy to see: the rail line is filled with "Santa Fe"
// before each case, and it is empty afterwards exactly when the button was pressed.
TEST_F(Keys, EnterAndSpacePressTheFocusedCommandButton)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool presses;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, false, true},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, true},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false, false},
        {"Enter held down (repeated)", Qt::Key_Return, Qt::NoModifier, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->txtBox[0]->setText("Santa Fe");
        FocusOn(f->cmdClear);
        // A key click from QTest is a fresh press and release. A key held down arrives as a press
        // marked as a repeat, so that event is built by hand, with the last argument true, and
        // sent straight to the button.
        if (c.autoRepeat) {
            QKeyEvent repeated(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
            QApplication::sendEvent(f->cmdClear, &repeated);
        } else {
            Press(c.key, c.modifiers);
        }
        EXPECT_EQ(f->txtBox[0]->text().isEmpty(), c.presses);
    }
}

// Fills a whole owner's form with the keyboard alone. Each Enter has to move on by one box, or the
// next word would be typed into the same one.
TEST_F(Keys, EnterMovesOntoSaveAndTheNextEnterPressesIt)
{
    // Announced before any key is pressed, because the message comes up within the last Press, and
    // the test gets no turn in between to answer it.
    boxes->Expect({"Profile Information Saved! ", "Record Saved Successfully", rt::Icon::Exclamation, rt::Buttons::OK,
                   rt::DefaultButton::First, rt::Answer::OK});
    frmAddOwner form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    // This form is a window of its own beside the main window that SetUp activated, so it has to
    // be made active before its first box can take the typing.
    form.activateWindow();
    FocusOn(form.c.txtBox[0]);
    // Seven values for seven boxes, so the seventh Enter lands on Save without pressing it. The
    // last name comes first: "Lee" and "Ann" are stored as "Ann Lee", and "il" as "IL".
    for (const char* value : {"Lee", "Ann", "1 Main St", "Springfield", "il", "62701", "ann@example.org"}) {
        QTest::keyClicks(Focus(), value);
        Press(Qt::Key_Return);
    }
    ASSERT_TRUE(form.c.cmdSave->hasFocus());
    Press(Qt::Key_Return);
    // The form closes itself after the save; the row is read from the table to show that the one
    // Enter saved the owner once.
    EXPECT_FALSE(form.isVisible());
    const std::vector<QVariantMap> owners = Query("SELECT FullName, State FROM tblOwner");
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0]["FullName"].toString(), "Ann Lee");
    EXPECT_EQ(owners[0]["State"].toString(), "IL");
}

// A Qt date editor on its own uses Tab to step through month, day and year. Here one Tab must
// leave it in either direction, and the arrow keys take over the steps between the parts.
TEST_F(Keys, TabLeavesTheDatePickerAtOnceArrowsMoveBetweenItsParts)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    FocusOn(f->txtBox[5]);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), f->datBox);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), f->cboBox[4]);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), f->datBox);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), f->txtBox[5]);

    // In the user's order of the parts (month, day, year here), from the first part on.
    f->datBox->setDate(QDate(2024, 3, 5));
    // After the two Shift+Tabs the focus is on the box before the picker. This Tab enters the
    // picker anew, so the steps below start from its first part, the month.
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focus(), f->datBox);
    struct Step {
        Qt::Key key;
        QDate date;
    };
    // From 5 March 2024: Up makes it April, Right goes to the day, Up makes it the 6th, Right goes
    // to the year, Down gives 2023. A further Right stays on the year, as the next Down to 2022
    // shows. Two Lefts lead back to the month, a third stays there, and Down gives March. Right
    // and Left leave the date itself as it is.
    const Step steps[] = {
        {Qt::Key_Up, QDate(2024, 4, 5)},    {Qt::Key_Right, QDate(2024, 4, 5)}, {Qt::Key_Up, QDate(2024, 4, 6)},
        {Qt::Key_Right, QDate(2024, 4, 6)}, {Qt::Key_Down, QDate(2023, 4, 6)},  {Qt::Key_Right, QDate(2023, 4, 6)},
        {Qt::Key_Down, QDate(2022, 4, 6)},  {Qt::Key_Left, QDate(2022, 4, 6)},  {Qt::Key_Left, QDate(2022, 4, 6)},
        {Qt::Key_Left, QDate(2022, 4, 6)},  {Qt::Key_Down, QDate(2022, 3, 6)},
    };
    int i = 0;
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(f->datBox->date(), step.date) << "step " << i++;
        // The arrows at either end must not carry the focus out of the picker, which Tab alone
        // does.
        EXPECT_EQ(Focus(), f->datBox);
    }
}

// Each case sets the box's text and caret, pastes, and compares the whole result. The text up to
// the first line break is what counts; tabs in it become blanks, and the rest is dropped.
TEST_F(Keys, OneLineBoxesTakeThePastedTextsFirstLineWithBlanksForTabs)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        QWidget* box;
        QString before;
        int caret;  // -1: the whole text selected
        QString pasted;
        QString after;
        Qt::Key key = Qt::Key_V;
        Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    };
    // Longer than the box takes: with "No. " already there, 4 of its 25 characters are used, so 21
    // of the 30 sevens fit.
    const QString longLine = QString(30, QLatin1Char('7'));
    // In "Santa Fe" the caret at 6 stands before the F, so "Big" gives "Santa BigFe". A paste that
    // begins with a line break has an empty first line and leaves "Erie" as it was. With the whole
    // text selected, the pasted line replaces it.
    const Case cases[] = {
        {"rail line", f->txtBox[0], "", 0, "Union\tPacific\r\nSecond line", "Union Pacific"},
        {"colour, Shift+Insert", f->txtBox[2], "", 0, "Red\nGreen", "Red", Qt::Key_Insert, Qt::ShiftModifier},
        {"manufacturer (combo box)", f->cboBox[0], "Lionel", -1, "Marx\tToys\nInc", "Marx Toys"},
        {"into the middle", f->txtBox[0], "Santa Fe", 6, "Big\nX", "Santa BigFe"},
        {"over a selection", f->txtBox[3], "Train Show", -1, "Auction\n", "Auction"},
        {"only a line break", f->txtBox[0], "Erie", 4, "\nLackawanna", "Erie"},
        {"cut at the box's length (25)", f->txtBox[1], "No. ", 4, longLine + "\nx", "No. " + longLine.left(21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusOn(c.box);
        // An editable combo box takes its typing in a line edit inside it; text, selection and
        // caret are set and read there.
        auto* line = qobject_cast<QLineEdit*>(c.box);
        if (!line)
            line = qobject_cast<QComboBox*>(c.box)->lineEdit();
        // Follows FocusOn, since arriving by Tab selects the text and would undo the caret placed
        // here.
        line->setText(c.before);
        if (c.caret < 0)
            line->selectAll();
        else
            line->setCursorPosition(c.caret);
        QApplication::clipboard()->setText(c.pasted);
        Press(c.key, c.modifiers);
        EXPECT_EQ(line->text(), c.after);
    }
}

// Makes the main window smaller than the add form, then goes to the far corner with the scroll
// bars and looks for the Exit button there.
TEST_F(Keys, ScrollBarsReachAChildWindowBeyondTheClientArea)
{
    main->resize(420, 300);
    QApplication::processEvents();
    // Checked before a form is open, so that the bars seen later are known to come from the form
    // and not from the small window itself.
    EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    QApplication::processEvents();
    // The bars belong to the main window's area and not to the form, so both pointers stay valid
    // after the form has closed.
    QScrollBar* across = main->mdiArea()->horizontalScrollBar();
    QScrollBar* down = main->mdiArea()->verticalScrollBar();
    EXPECT_TRUE(across->isVisible());
    EXPECT_TRUE(down->isVisible());
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    QApplication::processEvents();
    QWidget* viewport = main->mdiArea()->viewport();
    // The button's place is worked out in the viewport's coordinates, since the viewport is the
    // visible part of the area. The rectangle must lie in it whole; a button showing just an edge
    // would not pass.
    const QRect exitButton(f->cmdExit->mapTo(viewport, QPoint(0, 0)), f->cmdExit->size());
    EXPECT_TRUE(viewport->rect().contains(exitButton));

    // The button reached is pressed from the keyboard; with the form gone no scroll bar is left.
    FocusOn(f->cmdExit);
    Press(Qt::Key_Space);
    // Objects given to deleteLater are not sure to go in a plain processEvents call made outside
    // an event loop, so their delete events are delivered explicitly. The second round then lets
    // the area lay itself out without the form.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(main->FindChildForm("frmAddLoco"), nullptr);
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
}

TEST_F(Keys, AboutBoxOpensAtTheTopOfItsTextAndEnterOnOKClosesIt)
{
    // A text longer than the box.
    QFile rtf(folder->file("text/About.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    QByteArray text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First line\\par ";
    for (int i = 2; i <= 80; ++i)
        text += "Line " + QByteArray::number(i) + "\\par ";
    rtf.write(text + "}");
    rtf.close();
    // Replaces the counter from Prepare with the real command, since this test needs the box
    // itself.
    main->SetCommand("mnuHelpAbout", [this] { mnuHelpAbout_Click(*main); });

    // The values start at -1, so if the timer's function never gets to read the box, the checks at
    // the end fail and do not pass by accident.
    int top = -1, maximum = -1, caret = -1;
    bool closed = false;
    // The box is modal, and the key click that opens it does not return until it is closed. The
    // timer is therefore set first and fires inside the box's own event loop. It copies what it
    // reads, because the box is gone when the checks run.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<frmAboutKestrova*>(QApplication::activeModalWidget());
        if (!about) {
            ADD_FAILURE() << "no about box";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(about, testsupport::kPatienceMs));
        top = about->rtbox->verticalScrollBar()->value();
        maximum = about->rtbox->verticalScrollBar()->maximum();
        caret = about->rtbox->textCursor().position();
        EXPECT_TRUE(about->cmdOK->hasFocus());
        Press(Qt::Key_Return);
        closed = !about->isVisible();
        // Closes the box in another way if Enter did not; otherwise the key click below would not
        // return and the test would hang.
        if (!closed)
            about->reject();
    });
    QTest::keyClick(main, Qt::Key_T, Qt::ControlModifier);
    // Shows that the text really is longer than the box. With nothing to scroll, a position of 0
    // would prove nothing about where it opens.
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(caret, 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Update and Utils share the letter U, so each further Alt+U has to close the one and open the
// other, and after Utils come round to Update again.
TEST_F(Keys, RepeatedAltUMovesBetweenUpdateAndUtilsOneOpenAtATime)
{
    QMenu* update = main->menu("mnuEdit");
    QMenu* utils = main->menu("mnuUtils");
    // Alt goes down, U is pressed with it, and both come up, in the open menu once one is open.
    auto altU = [] {
        // An open menu holds the keyboard, so it goes before the focused widget; the active window
        // serves when no widget has the focus.
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Focus();
        if (!target)
            target = QApplication::activeWindow();
        // Alt is sent as a key of its own around the U, because an open menu sees it go down
        // first. It must not take that for Alt pressed alone, which closes it.
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(target, Qt::Key_U, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt);
        QApplication::processEvents();
    };
    altU();
    EXPECT_TRUE(update->isVisible());
    EXPECT_FALSE(utils->isVisible());
    altU();
    EXPECT_FALSE(update->isVisible());
    EXPECT_TRUE(utils->isVisible());
    altU();
    EXPECT_TRUE(update->isVisible());
    EXPECT_FALSE(utils->isVisible());
    altU();
    ASSERT_TRUE(utils->isVisible());
    // Opened from the keyboard, the menu's first item is highlighted: Enter chooses it.
    EXPECT_EQ(utils->activeAction(), main->action("mnuUtilDeleteLoco"));
    QTest::keyClick(utils, Qt::Key_Return);
    // Counted by the command from Prepare, so the item is known to have run once without its form
    // opening.
    EXPECT_EQ(deleteLocos, 1);
    EXPECT_FALSE(utils->isVisible());

    // Alt alone in an open menu still closes it.
    altU();
    ASSERT_TRUE(update->isVisible());
    // The same Alt as in altU but with no letter between press and release; that alone tells
    // closing the menu from moving on to the next.
    QTest::keyPress(update, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(update, Qt::Key_Alt);
    QApplication::processEvents();
    EXPECT_FALSE(update->isVisible());
    EXPECT_FALSE(utils->isVisible());
}

// Ctrl+W must act on the child window even while a text box has the keyboard. The exit count stays
// 0, as the program itself goes on.
TEST_F(Keys, TheCloseKeyThatAChildWindowShowsClosesIt)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    FocusOn(f->txtBox[0]);
    Press(Qt::Key_W, Qt::ControlModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(main->FindChildForm("frmAddLoco"), nullptr);
    EXPECT_EQ(exits, 0);
}

TEST_F(Keys, AWindowThatOpensIsActiveWithTheKeyboardInIt)
{
    objEngine = NewEngine();
    // One row marked as a locomotive for the update form and one marked as a car for the delete
    // form, so that both pick lists have something to show.
    Exec("INSERT INTO tblMain (ItemID, Manufacturer, RailLine, FullSet, Car, Loco, Track, Accessory) VALUES "
         "('KSL-1', 'Lionel', 'Erie', 'NO', 'NO', 'YES', 'NO', 'NO'), "
         "('KSR-2', 'Lionel', 'Erie', 'NO', 'YES', 'NO', 'NO', 'NO')");
    // Chosen from the keyboard: the menu opened from the bar, its item chosen with Enter.
    // Chosen from the keyboard: Alt and the menu's letter (Alt+U once more for Utils), the item reached with the
    // arrow keys, Enter.
    auto choose = [this](const QList<Qt::Key>& letters, const char* itemName) {
        for (Qt::Key letter : letters) {
            // The second letter of a case such as U, U has to go to the menu that the first one
            // opened, so the target is looked up for each letter.
            QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Focus();
            QTest::keyClick(target ? target : main, letter, Qt::AltModifier);
            QApplication::processEvents();
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Down is pressed until the wanted item is highlighted, at most ten times, so an item that
        // cannot be reached ends in a failed check and not in an endless loop.
        for (int i = 0; i < 10 && menu->activeAction() != main->action(itemName); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    };
    struct Case {
        const char* name;
        QList<Qt::Key> letters;
        const char* item;
        const char* form;
        const char* control;  // the control with the keyboard: its object name, or its class for a list
    };
    // The order matters: no form is closed between the cases, so the last one finds Add Locomotive
    // open behind two others and has to bring it forward with the focus in its first combo box.
    const Case cases[] = {
        {"add form", {Qt::Key_F}, "mnuAddNewLoco", "frmAddLoco", "cboBox_0"},
        {"update form", {Qt::Key_U}, "mnuEditLoco", "frmEditLoco", "picklist::ListView"},
        {"delete form", {Qt::Key_U, Qt::Key_U}, "mnuUtilDeleteCar", "frmDeletecar", "picklist::ListView"},
        {"the add form again, open already", {Qt::Key_F}, "mnuAddNewLoco", "frmAddLoco", "cboBox_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.letters, c.item);
        QWidget* form = main->FindChildForm(c.form);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), form);
        EXPECT_TRUE(main->isActiveWindow());
        QWidget* focus = Focus();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(form->isAncestorOf(focus));
        // Named controls are matched by object name; the list is matched by its class, or one
        // derived from it.
        EXPECT_TRUE(focus->objectName() == c.control || focus->inherits(c.control))
            << focus->metaObject()->className() << " " << focus->objectName().toStdString();
    }
}

TEST_F(Keys, WindowsOfFormsWithAFixedBorderKeepTheirSize)
{
    objEngine = NewEngine();
    Exec("INSERT INTO tblMain (ItemID, Manufacturer, RailLine, FullSet, Car, Loco, Track, Accessory) VALUES "
         "('KSL-1', 'Lionel', 'Erie', 'NO', 'NO', 'YES', 'NO', 'NO'), "
         "('KSR-2', 'Lionel', 'Erie', 'NO', 'YES', 'NO', 'NO', 'NO')");
    // Large enough for every form at its full size, so that a command has no lack of room as a
    // reason to shrink or move one out of sight.
    main->resize(1600, 1200);
    for (const auto& [item, form] :
         {std::pair{"mnuEditLoco", "frmEditLoco"}, std::pair{"mnuUtilDeleteCar", "frmDeletecar"},
          std::pair{"mnuAddNewLoco", "frmAddLoco"}}) {
        SCOPED_TRACE(form);
        main->action(item)->trigger();
        QApplication::processEvents();
        QWidget* f = main->FindChildForm(form);
        ASSERT_NE(f, nullptr);
        // The area wraps each form in a frame window, which is the form's parent. That frame is
        // what a user drags, so its size is the one compared.
        auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QSize size = sub->size();
        // Made larger, as a drag of its corner makes it, then the windows cascaded.
        sub->resize(size + QSize(213, 146));
        EXPECT_EQ(sub->size(), size);
        main->mdiArea()->cascadeSubWindows();
        QApplication::processEvents();
        EXPECT_EQ(sub->size(), size);
        // Besides the frame keeping its size, the form must still lie wholly within it, with no
        // edge cut off.
        EXPECT_TRUE(sub->contentsRect().contains(f->geometry()));
    }

    // Every Windows command leaves the three their size, inside the client area; a window that can be resized
    // (here a stand-in for the report preview) still gets its share of a tiling, maximized before or not.
    auto* resizable = new QWidget;
    resizable->resize(300, 200);
    main->ShowChild("frmResizable", [&] { return resizable; });
    // Holds the size of each fixed window before the commands; the resizable one is left out,
    // since it is expected to change.
    std::map<QMdiSubWindow*, QSize> sizes;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() != resizable)
            sizes[sub] = sub->size();
    ASSERT_EQ(sizes.size(), 3u);
    const QRect area = main->mdiArea()->viewport()->rect();
    struct Command {
        const char* item;
        QSize resizableShare;    // the resizable window's size after the command, not maximized; empty: any
        bool maximized = false;  // the resizable window maximized before the command
    };
    // Four windows are open, so a tiling gives the resizable one a quarter: in an area 1600 wide,
    // mnuWindowV makes it 400 wide at full height, and mnuWindowH gives it the full width at a
    // quarter of the height. The last two rows repeat both from a maximized window.
    const Command commands[] = {
        {"mnuWindowV", QSize(area.width() / 4, area.height())},
        {"mnuWindowH", QSize(area.width(), area.height() / 4)},
        {"mnuWindowCascade", {}},
        {"mnuWindowArrangeIcons", {}},
        {"mnuWindowV", QSize(area.width() / 4, area.height()), true},
        {"mnuWindowH", QSize(area.width(), area.height() / 4), true},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(std::string(c.item) + (c.maximized ? ", maximized before" : ""));
        if (c.maximized) {
            // A maximized window fills the area whatever size it is given, so the command has to
            // bring it back to normal before its share can take effect.
            resizable->parentWidget()->showMaximized();
            QApplication::processEvents();
        }
        main->action(c.item)->trigger();
        QApplication::processEvents();
        for (const auto& [sub, size] : sizes) {
            EXPECT_EQ(sub->size(), size) << sub->widget()->objectName().toStdString();
            EXPECT_TRUE(area.contains(sub->geometry())) << sub->widget()->objectName().toStdString();
        }
        // A QSize made from {} is -1 by -1 and so not valid, which skips this check for Cascade
        // and Arrange Icons.
        if (c.resizableShare.isValid()) {
            EXPECT_FALSE(resizable->parentWidget()->isMaximized());
            EXPECT_EQ(resizable->parentWidget()->size(), c.resizableShare);
        }
    }
}

namespace {
// Gives null for a form that is null, and also for one whose parent is not a child window's frame.
QMdiSubWindow* WindowOf(QWidget* form)
{
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}
// The first round lets windows close and ask for their deletion, the middle call carries the
// deletions out, and the last handles what these set off, such as a new active window. The checks
// after a command need all three done.
void Settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The ways a user minimizes a child window, and the program's own.
enum class Minimize { Button, WindowMenu, Program };

// Each way goes through a different path in the frame window, but all end in Settle, so the caller
// sees the finished state.
void MinimizeBy(Minimize how, QMdiSubWindow* sub)
{
    switch (how) {
    case Minimize::Button: {
        // Where the button lies is up to the style, so it is asked with the same flags, state,
        // title and size that the window has. Different flags could mean other buttons and another
        // place for this one.
        QStyleOptionTitleBar bar;
        bar.initFrom(sub);
        bar.subControls = QStyle::SC_All;
        bar.titleBarFlags = sub->windowFlags();
        bar.titleBarState = sub->windowState();
        bar.text = sub->windowTitle();
        bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
        const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarMinButton, sub);
        // The pointer comes onto the button, then clicks it.
        QTest::mouseMove(sub, button.center() + QPoint(0, sub->height() / 2));
        QTest::mouseMove(sub, button.center());
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, button.center());
        break;
    }
    case Minimize::WindowMenu:
        // Menu texts carry an & before their access key, as in "Mi&nimize", so it is taken out
        // before comparing. Where no text matches nothing is minimized, which the caller's own
        // check brings out.
        for (QAction* item : sub->systemMenu()->actions())
            if (item->text().remove(QLatin1Char('&')) == "Minimize")
                item->trigger();
        break;
    case Minimize::Program: sub->showMinimized(); break;
    }
    Settle();
}
}  // namespace

// Minimizes a window lying below the active one and then follows the keyboard through the Windows
// commands, a close and a reopening. At no point may a minimized Add Track get a key.
TEST_F(Keys, AMinimizedWindowNeverTakesTheKeysMeantForTheWindowOnTop)
{
    objEngine = NewEngine();
    Exec("INSERT INTO tblMain (ItemID, Manufacturer, RailLine, FullSet, Car, Loco, Track, Accessory) VALUES "
         "('KSL-1', 'Lionel', 'Erie', 'NO', 'NO', 'YES', 'NO', 'NO')");
    struct Case {
        const char* name;
        Minimize how;
        std::vector<const char*> commands;  // Windows menu items chosen after the minimize
    };
    const Case cases[] = {
        {"minimize button, Arrange Icons, Cascade", Minimize::Button, {"mnuWindowArrangeIcons", "mnuWindowCascade"}},
        {"minimize button alone", Minimize::Button, {}},
        {"window menu, Cascade", Minimize::WindowMenu, {"mnuWindowCascade"}},
        {"window menu, Arrange Icons", Minimize::WindowMenu, {"mnuWindowArrangeIcons"}},
        {"by the program, Tile Vertically", Minimize::Program, {"mnuWindowV"}},
        {"by the program, Tile Horizontally", Minimize::Program, {"mnuWindowH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Add Locomotive, Add Track with a word typed into it, and the Locomotive Report on top.
        const auto [loco, track] = OpenLocoAndTrackWithAWord();
        ASSERT_NE(loco, nullptr);
        ASSERT_NE(track, nullptr);
        // Opened last, the report lies on top, with Add Track beneath it and Add Locomotive at the
        // bottom.
        main->action("mnuReportLoco")->trigger();
        Settle();
        QWidget* report = main->FindChildForm("rptLoco");
        ASSERT_NE(report, nullptr);

        MinimizeBy(c.how, WindowOf(track));
        // Without a window that is really minimized the rest of the case would prove nothing, so
        // it ends here.
        ASSERT_TRUE(WindowOf(track)->isMinimized());
        for (const char* command : c.commands) {
            main->action(command)->trigger();
            Settle();
        }
        // The report, on top, is the active window and has the keyboard.
        ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), report);
        EXPECT_TRUE(report->isAncestorOf(Focus()));

        // Ctrl+W closes the report; Add Track stays, minimized, with its word, and Add Locomotive takes the keys.
        Press(Qt::Key_W, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(main->FindChildForm("rptLoco"), nullptr);
        // Compared with the pointer kept from the start before the form is used again: it must be
        // the same form, still open, not one closed and made anew.
        ASSERT_EQ(main->FindChildForm("frmAddTrack"), track);
        EXPECT_TRUE(WindowOf(track)->isMinimized());
        EXPECT_EQ(track->txtBox[0]->text(), "Flextrack");
        ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), loco);
        ASSERT_TRUE(loco->isAncestorOf(Focus()));
        // Typed wherever the focus is. Had Add Track kept the keyboard behind its icon, its word
        // would have changed.
        QTest::keyClicks(Focus(), "Lionel");
        EXPECT_EQ(track->txtBox[0]->text(), "Flextrack");

        // Add Track chosen again comes back with the keyboard where the word was typed.
        main->action("mnuAddNewTrack")->trigger();
        Settle();
        EXPECT_FALSE(WindowOf(track)->isMinimized());
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), WindowOf(track));
        EXPECT_EQ(Focus(), track->txtBox[0]);

        // Closes everything, so that the next case opens new forms with empty boxes and its own
        // order of windows.
        main->mdiArea()->closeAllSubWindows();
        Settle();
    }
    EXPECT_EQ(exits, 0);
}

// With both windows down to icons there is still an active one, but typing must go into neither;
// just the keys for the window itself, such as Ctrl+W, may work on it.
TEST_F(Keys, WithEveryWindowMinimizedNoneTakesTypingAndCtrlWClosesTheActiveOne)
{
    const auto [loco, track] = OpenLocoAndTrackWithAWord();
    ASSERT_NE(loco, nullptr);
    ASSERT_NE(track, nullptr);
    // Giving the focus to a box in Add Locomotive also makes its window the active one, so the two
    // can then be minimized in a known order.
    FocusOn(loco->txtBox[0]);
    ASSERT_EQ(main->mdiArea()->activeSubWindow(), WindowOf(loco));
    QTest::keyClicks(Focus(), "Erie");

    MinimizeBy(Minimize::Button, WindowOf(loco));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), WindowOf(track));
    MinimizeBy(Minimize::Button, WindowOf(track));
    // The window minimized last stays the active one, as its icon shows; no box of either takes the typing.
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), WindowOf(track));
    QWidget* focus = Focus();
    // No focus at all is as good as a focus elsewhere in the main window; what is ruled out is a
    // box inside either minimized form.
    EXPECT_FALSE(focus && (loco->isAncestorOf(focus) || track->isAncestorOf(focus)));
    QTest::keyClicks(focus ? focus : main, "zz");
    EXPECT_EQ(track->txtBox[0]->text(), "Flextrack");
    EXPECT_EQ(loco->txtBox[0]->text(), "Erie");
    for (const char* command : {"mnuWindowArrangeIcons", "mnuWindowCascade", "mnuWindowV", "mnuWindowH"}) {
        main->action(command)->trigger();
        Settle();
        // Arranging or tiling must not hand the activation to the other icon, or Ctrl+W below
        // would close the wrong window.
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), WindowOf(track)) << command;
    }

    // Ctrl+W closes the active one, the icon shown active; the other stays with its text.
    QTest::keyClick(Focus() ? Focus() : main, Qt::Key_W, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(main->FindChildForm("frmAddTrack"), nullptr);
    ASSERT_EQ(main->FindChildForm("frmAddLoco"), loco);
    EXPECT_EQ(loco->txtBox[0]->text(), "Erie");
    EXPECT_EQ(exits, 0);
}

// Pastes and drops far beyond what a box holds have to come out cut to its length. Each case sets
// the text, brings in the data one way or the other and compares the whole result.
TEST_F(Keys, APasteOrDropOfAnySizeIsCutToTheBoxsLength)
{
    frmAddItem* f = OpenLoco();
    ASSERT_NE(f, nullptr);
    // 1 << 20 is 1,048,576 characters, thousands of times what the notes or the rail line take.
    const QString oneLine(1 << 20, QLatin1Char('x'));  // 1 MB on one line
    QString shortLines;
    for (int i = 0; shortLines.size() < (1 << 20); ++i)
        shortLines += QString("line %1\r\n").arg(i);
    const QString stored(300, QLatin1Char('s'));                  // a stored note longer than the typing length (254)
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x82");  // a locomotive: two UTF-16 units
    enum class Way { Paste, Drop };
    struct Case {
        const char* name;
        QWidget* box;
        QString before;
        bool selectAll;
        Way way;
        QString incoming;
        QString after;
    };
    // The text box gives its lines back with a single \n. The first 400 characters hold 45 line
    // ends, so 355 remain after the replacement, enough to cut the 254 from.
    QString firstNotes = shortLines.left(400).replace("\r\n", "\n").left(254);
    // The notes take 254: "Big " leaves room for 250. After 253 characters a two-unit emoji would
    // end at 255, so it is left out whole rather than halved; in the rail line of 55 it fits after
    // 53 but not after 54. A selection counts as free room, and a stored text of 300 stays as it
    // is. 32767 is the length a Qt line edit has by default.
    const Case cases[] = {
        {"notes, one line of 1 MB", f->rtbox, "", false, Way::Paste, oneLine, oneLine.left(254)},
        {"notes, short lines up to 1 MB", f->rtbox, "", false, Way::Paste, shortLines, firstNotes},
        {"notes, 1 MB dropped", f->rtbox, "Big ", false, Way::Drop, oneLine, "Big " + oneLine.left(250)},
        {"notes over a selection", f->rtbox, "Old text", true, Way::Paste, oneLine, oneLine.left(254)},
        {"notes holding a longer stored text", f->rtbox, stored, false, Way::Paste, oneLine, stored},
        {"notes, a character the cut would halve", f->rtbox, QString(253, 'n'), false, Way::Paste, emoji + emoji,
         QString(253, 'n')},
        {"rail line, one line of 1 MB", f->txtBox[0], "", false, Way::Paste, oneLine, oneLine.left(55)},
        {"rail line, short lines up to 1 MB", f->txtBox[0], "", false, Way::Paste, shortLines, "line 0"},
        {"rail line, 1 MB dropped", f->txtBox[0], "", false, Way::Drop, oneLine, oneLine.left(55)},
        {"rail line, a character the cut would halve", f->txtBox[0], QString(54, 'r'), false, Way::Paste, emoji + emoji,
         QString(54, 'r')},
        {"rail line, a whole character at the end", f->txtBox[0], QString(53, 'r'), false, Way::Paste, emoji + emoji,
         QString(53, 'r') + emoji},
        {"manufacturer (combo box), 1 MB", f->cboBox[0], "", true, Way::Paste, oneLine, oneLine.left(32767)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* notes = qobject_cast<QTextEdit*>(c.box);
        auto* combo = qobject_cast<QComboBox*>(c.box);
        QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(c.box);
        // In a text edit the drag events arrive at its viewport, the area that shows the text; a
        // line edit gets them itself. Keys go to the focused widget in both.
        QWidget* target = notes ? notes->viewport() : line;
        FocusOn(c.box);
        if (notes) {
            // Loads the text the way a stored note is loaded, so that the 300 characters of one
            // case get in although typing stops at 254.
            rt::SetStoredText(notes, c.before);
            notes->moveCursor(QTextCursor::End);
            if (c.selectAll)
                notes->selectAll();
        } else {
            line->setText(c.before);
            line->end(false);
            if (c.selectAll)
                line->selectAll();
        }
        auto mime = std::make_unique<QMimeData>();
        mime->setText(c.incoming);
        if (c.way == Way::Paste) {
            // The clipboard takes over the data and deletes it, so the pointer gives it up here.
            // In a drop it stays with the test and lives until both events are handled.
            QApplication::clipboard()->setMimeData(mime.release());
            Press(Qt::Key_V, Qt::ControlModifier);
        } else {
            // Dragged in and dropped at the end of the text.
            const QPoint at = notes ? notes->cursorRect().center() : QPoint(line->width() - 2, line->height() / 2);
            // A drop follows a drag that has entered the widget, so the enter event is sent first,
            // with the same data and position.
            QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            EXPECT_TRUE(drop.isAccepted());
        }
        QApplication::processEvents();  // the program answers
        EXPECT_EQ(notes ? notes->toPlainText() : line->text(), c.after);
    }
}

// Closing the top window must pass the keyboard to the highest window that is not minimized,
// whatever order the windows were last activated in.
TEST_F(Keys, AWindowThatClosesLeavesTheKeysToTheWindowOnTopNotToAMinimizedOne)
{
    auto* loco = Open<frmAddItem>("mnuAddNewLoco", "frmAddLoco");
    auto* track = Open<frmAddTrack>("mnuAddNewTrack", "frmAddTrack");
    // Taken as a plain QWidget, since the test needs just its window and none of its controls.
    QWidget* accessory = Open<QWidget>("mnuAddNewAccessory", "frmAddAccessory");
    ASSERT_NE(loco, nullptr);
    ASSERT_NE(track, nullptr);
    ASSERT_NE(accessory, nullptr);
    // Add Locomotive minimized, Add Track under Add Accessory: the frame's own choice after a close would be
    // Add Locomotive, the window activated before Add Accessory.
    MinimizeBy(Minimize::Program, WindowOf(loco));
    // Activated in this order so that the minimized Add Locomotive is the window used just before
    // Add Accessory, while Add Track was used longer ago.
    main->mdiArea()->setActiveSubWindow(WindowOf(loco));
    main->mdiArea()->setActiveSubWindow(WindowOf(accessory));
    Settle();
    Press(Qt::Key_W, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(main->FindChildForm("frmAddAccessory"), nullptr);
    // Add Track is the one window left that is not minimized, so it has to be active, and the
    // focus has to be inside it too.
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), WindowOf(track));
    EXPECT_TRUE(track->isAncestorOf(Focus()));
}
