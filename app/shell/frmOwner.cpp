// frmAddOwner and frmEditOwner: the owner profile forms.
#include "frmOwner.h"

#include "forms/FailedRead.h"
#include "forms/FormConventions.h"
#include "forms/FormKit.h"
#include "frmMain.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/controls.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/fonts.h"
#include "rt/forms.h"
#include "rt/msgbox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
// One row per text box, in box order: the same index picks the row here, the label in lblData and
// the box in txtBox, and 0 to 6 are also the slots that OwnerText fills. Moving a row therefore
// changes which slot a value is saved in.
struct FieldDef {
    const char* caption;
    int maxLength;
    const char* missing;  // message when empty at Save ("" for the e-mail box, which is not checked)
};
const FieldDef kFields[7] = {
    {"Last Name", 35, "Last Name is missing! "},
    {"First Name", 35, "First Name is missing! "},
    {"Address", 35, "Address is missing! "},
    {"City", 35, "City Name is missing! "},
    {"State/Prov", 10, "State/Prov is missing! "},
    {"Postal Code", 10, "Postal Code is missing! "},
    {"Email Address", 55, ""},
};

// Positions are in twips, 1440 to the inch. Row i starts at 660 + i * 345, so the last row (i = 6)
// starts at 2730 and, being 300 high, ends at 3030. The buttons start at 660 + 2415 - 15 = 3060,
// just below it.
constexpr int kRowTop = 660;
constexpr int kRowStep = 345;
constexpr int kButtonsTop = kRowTop + 7 * kRowStep - 15;

// Leaving out `back` passes an invalid colour, which keeps the widget's background as it was. A
// valid one also needs autoFillBackground, because a child label does not paint its Window colour
// by itself.
void SetColours(QWidget* widget, const QColor& fore, const QColor& back = QColor())
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, fore);
    if (back.isValid()) {
        palette.setColor(QPalette::Window, back);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

}  // namespace

// Has to run before anything else uses the struct, since the members are null until then; both
// constructors call it ahead of their connects and Form_Load. The widgets are children of `form`,
// which deletes them, so the pointers here are borrowed and die with the form.
void OwnerControls::Build(QWidget* form, const QString& heading)
{
    Label12 = new QLabel(heading, form);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(rt::TwipsRect(120, 120, 5190, 435));
    Label12->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 14.25, true));
    Label12->setFrameShape(QFrame::Box);
    Label12->setAlignment(Qt::AlignCenter);
    SetColours(Label12, rt::VbColor(0x00C00000));

    QVector<CaptionHighlighter::Field> fields;
    QVector<CaptionHighlighter::EnterMove> moves;
    for (int i = 0; i < 7; ++i) {
        const int top = kRowTop + i * kRowStep;
        lblData[i] = new QLabel(QString::fromLatin1(kFields[i].caption), form);
        lblData[i]->setObjectName(QStringLiteral("lblData_%1").arg(i));
        lblData[i]->setGeometry(rt::TwipsRect(120, top, 1920, 300));
        lblData[i]->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
        lblData[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetColours(lblData[i], rt::VbColor(0x00C00000));

        txtBox[i] = new QLineEdit(form);
        txtBox[i]->setObjectName(QStringLiteral("txtBox_%1").arg(i));
        // State/Prov and Postal Code, the two boxes limited to 10 characters, are drawn at less
        // than half the width of the others.
        const bool shortBox = i == 4 || i == 5;
        txtBox[i]->setGeometry(rt::TwipsRect(2160, top, shortBox ? 1500 : 3150, 300));
        txtBox[i]->setCursor(Qt::IBeamCursor);
        rt::OneLine(txtBox[i], kFields[i].maxLength);
        // The number stored with the box is the position of its caption in the `captions` list
        // built below, so both must keep the order of this loop.
        fields.push_back({txtBox[i], i});
    }
    cmdSave = new QPushButton(QStringLiteral("&Save"), form);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(rt::TwipsRect(120, kButtonsTop, 1455, 390));
    cmdExit = new QPushButton(QStringLiteral("e&Xit"), form);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(rt::TwipsRect(3855, kButtonsTop, 1455, 390));
    for (QPushButton* button : {cmdSave, cmdExit}) {
        button->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true));
        // In a QDialog, push buttons are auto-default, so Enter in a text box could click one of
        // them. Turning this off leaves Enter to the moves listed below, and PressOnEnter handles
        // a button that has the focus itself.
        button->setAutoDefault(false);
        button->setCursor(Qt::ArrowCursor);
        rt::PressOnEnter(button);
    }
    // Builds the chain for Enter: box 0 leads to 1, and so on up to 5 to 6; the e-mail box then
    // leads to Save. The loop stops at 5 because it reads txtBox[i + 1].
    for (int i = 0; i < 6; ++i)
        moves.push_back({txtBox[i], txtBox[i + 1], true});
    moves.push_back({txtBox[6], cmdSave, false});

    // Tab order: the seven boxes, Save, Exit.
    QWidget* previous = txtBox[0];
    for (QWidget* next :
         {static_cast<QWidget*>(txtBox[1]), static_cast<QWidget*>(txtBox[2]), static_cast<QWidget*>(txtBox[3]),
          static_cast<QWidget*>(txtBox[4]), static_cast<QWidget*>(txtBox[5]), static_cast<QWidget*>(txtBox[6]),
          static_cast<QWidget*>(cmdSave), static_cast<QWidget*>(cmdExit)}) {
        // Each call only links one pair, so the chain must be built front to back, with every
        // widget linked to the one just placed.
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    QVector<QLabel*> captions(lblData.begin(), lblData.end());
    highlighter = new CaptionHighlighter(form, captions, fields, moves);
}

// Stops at the first gap: with Last Name filled and both First Name and City empty, only the First
// Name message appears, box 1 gets the focus and the result is false. A box holding just blanks
// counts as filled here, which is why both save handlers call TrimControls first.
bool OwnerControls::ValidateOwner(QWidget* form)
{
    for (int i = 0; i < 6; ++i) {
        if (!txtBox[i]->text().isEmpty())
            continue;
        // The pointer goes back to normal before the message box opens, so the user does not
        // answer it under an hourglass.
        rt::SetFormPointer(form, rt::Pointer::Default);
        rt::MsgBox(QString::fromLatin1(kFields[i].missing), rt::Buttons::OK, rt::Icon::Critical);
        // Set after the message box has closed, so that the keyboard ends up in the box to be
        // filled.
        txtBox[i]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// slotCount must be at least 8, because slots 0 to 7 are written by index. The add form asks for
// 10 and sets slot 8 itself; the edit form asks for 9 and leaves slot 8 null.
QStringList OwnerControls::OwnerText(int slotCount) const
{
    QStringList strText;
    for (int i = 0; i < slotCount; ++i)
        strText << QString();
    // A field that still shows what the stored profile gave it is passed as the null text, which leaves the
    // stored value; so is the full name while both names are unchanged.
    for (int i = 0; i < 4; ++i)
        strText[i] = formkit::Typed(txtBox[i]);
    // State and postal code are stored in upper case and the e-mail address in lower case,
    // whatever the user typed; the first four fields keep their case.
    strText[4] = formkit::Typed(txtBox[4]).toUpper();
    strText[5] = formkit::Typed(txtBox[5]).toUpper();
    strText[6] = formkit::Typed(txtBox[6]).toLower();
    if (!strText[0].isNull() || !strText[1].isNull())
        strText[7] = txtBox[1]->text() + QLatin1Char(' ') + txtBox[0]->text();
    // The full name is joined from the boxes rather than from slots 0 and 1, since one of those
    // may be null. If only the last name changes to Smith while Ann stays, slot 0 is "Smith", slot
    // 1 is null and slot 7 is still "Ann Smith".
    return strText;
}

// -- frmAddOwner

frmAddOwner::frmAddOwner(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAddOwner"));
    formkit::SetupSurface(this, 5550, 4020);
    c.Build(this, QStringLiteral("Owner Information"));
    auto* label1 = new QLabel(QStringLiteral("This only needs to be done on first use"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(rt::TwipsRect(120, kButtonsTop + 480, 5190, 285));
    label1->setFont(rt::MakeFont(QStringLiteral("Verdana"), 8.25, true));
    label1->setFrameShape(QFrame::Box);
    label1->setAlignment(Qt::AlignCenter);
    // The only label here that is given its own background: the tooltip colour of the current
    // palette.
    SetColours(label1, rt::VbColor(0x000000C0), palette().color(QPalette::ToolTipBase));
    connect(c.cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(c.cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    setModal(true);
    // Centres on the area left free by the taskbar. Without a primary screen the form stays where
    // the system puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
    c.txtBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddOwner::Form_Load()
{
    // Puts a new engine in the shared objEngine, which cmdSave_Click later saves through;
    // frmEditOwner does the same when it loads.
    rt::ResumeNext({[] { objEngine = NewEngine(); },
                    [this] { setWindowTitle(formkit::Caption(QStringLiteral(".1    User Information"))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); }});
}

// Trims and checks the boxes, collects the text, stores it, and then reports the outcome. `valid`
// and `saved` start as false and change only when their step completes, so a step that breaks off
// counts as a refused check or a failed save.
void frmAddOwner::cmdSave_Click()
{
    QStringList strText;
    bool valid = false;
    bool saved = false;
    rt::ResumeNext({[this] { TrimControls(*this); }, [&] { valid = c.ValidateOwner(this); }});
    if (!valid)
        return;
    rt::ResumeNext({[&] {
                        strText = c.OwnerText(10);
                        strText[8] = QStringLiteral("O-1");
                    },
                    [&] {
                        // Raises the runtime's own error instead of calling through a null engine;
                        // `saved` then stays false and the user sees the "NOT Saved" message.
                        if (!objEngine)
                            rt::Raise(rt::errObjectNotSet);
                        saved = objEngine->AddOwner(strText);
                    },
                    [&] {
                        // The name shown on the splash and in report titles is the one stored.
                        if (saved)
                            strOwnerName = strText.value(7);
                    }});
    if (saved) {
        rt::MsgBox(QStringLiteral("Profile Information Saved! "), rt::Buttons::OK, rt::Icon::Exclamation,
                   rt::DefaultButton::First, QStringLiteral("Record Saved Successfully"));
        // Uses hide() and not close(), because close() would run closeEvent and ask whether to
        // leave the program. Hiding a QDialog also ends its exec() loop. After a failed save the
        // form stays up with its text, ready for another try.
        hide();
    } else {
        rt::MsgBox(QStringLiteral("Profile Record was NOT Saved! "), rt::Buttons::OK, rt::Icon::Critical);
    }
}

void frmAddOwner::cmdExit_Click()
{
    // Goes through closeEvent, so the Exit button asks the same question as the title bar's close
    // button.
    rt::ResumeNext([this] { close(); });
}

void frmAddOwner::reject()
{
    // The form handles no keys of its own: Escape neither hides it nor asks the close question.
}

bool frmAddOwner::Form_QueryUnload()
{
    // Starts as No, so the form stays open if the question ends without an answer. The second
    // button is the default for the same effect: a stray Enter does not close the program.
    rt::Answer answer = rt::Answer::No;
    rt::ResumeNext([&] {
        answer = rt::MsgBox(QStringLiteral("This form must be completed before Kestrova can continue! \r\n\r\n"
                                           "Do you want to close the Kestrova program now? "),
                            rt::Buttons::YesNo, rt::Icon::Question, rt::DefaultButton::Second,
                            QStringLiteral("Continue or Exit"));
    });
    if (answer != rt::Answer::Yes)
        return false;
    ShutDown();
}

// Ignoring the event is what keeps the window on screen when the question is not answered with
// Yes.
void frmAddOwner::closeEvent(QCloseEvent* event)
{
    if (Form_QueryUnload())
        event->accept();
    else
        event->ignore();
}

// -- frmEditOwner

frmEditOwner::frmEditOwner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmEditOwner"));
    // The controls sit at fixed positions, so a maximized window would only add empty space.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The height follows the button row: 3060 + 510 = 3570 twips, which leaves 120 below buttons
    // that are 390 high.
    formkit::SetupSurface(this, 5550, kButtonsTop + 510);
    c.Build(this, QStringLiteral("Update Owner Information"));
    connect(c.cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(c.cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    Form_Load();
}

void frmEditOwner::Form_Load()
{
    // The engine has to be created first, because LoadOwnerFields reads the profile through it.
    // All of this runs inside the constructor.
    rt::ResumeNext({[] { objEngine = NewEngine(); },
                    [this] { setWindowTitle(formkit::Caption(QStringLiteral(".1  Update Owner Profile"))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); },
                    [this] { LoadOwnerFields(); }});
}

void frmEditOwner::LoadOwnerFields()
{
    // Column names in box order: columns[i] fills txtBox[i], so this list must stay in step with
    // kFields.
    static const char* const columns[7] = {"LName", "FName", "Address", "City", "State", "Zip", "Email"};
    rt::ResumeNext({[this] { rt::SetFormPointer(this, rt::Pointer::Hourglass); },
                    [] { rsMain = objEngine ? objEngine->LoadOwner() : nullptr; },
                    [this] {
                        // A profile that could not be read (the database locked by another program) is no empty
                        // one: the form says so, and closes once its load has ended, so that no empty profile is
                        // there to be saved.
                        if (!rsMain) {
                            rt::SetFormPointer(this, rt::Pointer::Default);
                            ReportFailedRead(QStringLiteral("the owner profile"), EngineReadFailure());
                            rt::UnloadFormLater(this);
                            // Leaves only this step, not the method: the steps after it still
                            // close the recordset, restore the pointer and clear the error.
                            return;
                        }
                        rsMain->MoveFirst();
                        // Every row is written into the same seven boxes, so with more than one
                        // row the last one stays visible. A null column shows as an empty box.
                        while (!rsMain->AtEOF()) {
                            for (int i = 0; i < 7; ++i) {
                                const QVariant value = rsMain->Fields(QString::fromLatin1(columns[i]));
                                rt::SetStoredText(c.txtBox[i], value.isNull() ? QString() : value.toString());
                            }
                            rsMain->MoveNext();
                        }
                    },
                    [] { CloseRecordset(); }, [this] { rt::SetFormPointer(this, rt::Pointer::Default); },
                    [] { rt::Err().Clear(); },
                    [this] {
                        c.txtBox[0]->setFocus(Qt::OtherFocusReason);
                        c.txtBox[0]->setCursorPosition(0);
                        // Selects the whole text from the start, leaving the cursor at its end:
                        // for "Smith" it moves 5 characters with marking on. The first key typed
                        // then replaces the name.
                        c.txtBox[0]->cursorForward(true, static_cast<int>(c.txtBox[0]->text().size()));
                    }});
}

// Each lambda is a step of its own, so a `return` inside one ends that step and not the save. `go`
// carries the decision onward: after a No, the check is skipped, strText stays empty, nothing is
// stored and no result message appears. Errors go to FormErrorHandler with its "No Owner Record"
// text.
void frmEditOwner::cmdSave_Click()
{
    QStringList strText;
    bool saved = false;
    bool go = true;  // false once the question or the check has ended the save
    rt::RunSteps({[this] { TrimControls(*this); },
                  [&] {
                      // Yes is the default button, so Enter confirms the save.
                      go = rt::MsgBox(QStringLiteral("Is everything correct? "), rt::Buttons::YesNo, rt::Icon::Question,
                                      rt::DefaultButton::First) == rt::Answer::Yes;
                  },
                  [&] { go = go && c.ValidateOwner(this); },
                  [&] {
                      if (go)
                          strText = c.OwnerText(9);
                  },
                  [&] {
                      if (!go)
                          return;
                      if (!objEngine)
                          rt::Raise(rt::errObjectNotSet);
                      // Null slots in strText stand for unchanged fields, so only what the user
                      // edited replaces stored values.
                      saved = objEngine->UpdateOwner(strText);
                  },
                  [&] {
                      // The name shown on the splash and in report titles is the one stored (unchanged when
                      // the names were).
                      if (go && saved && !strText.value(7).isNull())
                          strOwnerName = strText.value(7);
                  },
                  [&] {
                      if (!go)
                          return;
                      if (saved) {
                          rt::MsgBox(QStringLiteral("Profile Information Saved! "), rt::Buttons::OK,
                                     rt::Icon::Exclamation, rt::DefaultButton::First,
                                     QStringLiteral("Record Saved Successfully"));
                          // The form is unloaded only after a successful save; after a failure it
                          // stays open with the edits still in the boxes.
                          rt::UnloadForm(this);
                      } else {
                          rt::MsgBox(QStringLiteral("Profile Record was NOT Saved! "), rt::Buttons::OK,
                                     rt::Icon::Critical);
                      }
                  }},
                 FormErrorHandler(this, QStringLiteral("No Owner Record was found! ")));
}

void frmEditOwner::cmdExit_Click()
{
    rt::ResumeNext([this] { rt::UnloadForm(this); });
}
