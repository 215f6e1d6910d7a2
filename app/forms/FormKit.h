#pragma once
// The kit the data-entry forms (add, update and owner forms) are built from: the form base with its three
// commands, window set-up, the look and layout of their controls, the checks of their entries, and the steps of
// loading, clearing and saving.
#include "rt/errors.h"
#include "rt/msgbox.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <Qt>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

class _Engine;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace formkit {

// What every add form (and every update form) has: the Save, Clear and eXit buttons and the handlers
// behind them. Each form builds its own controls and keeps its own order of loading, clearing, checking
// and saving.
class Form : public QWidget {
    Q_OBJECT
public:
    virtual void Form_Load() = 0;
    virtual void cmdSave_Click() = 0;
    virtual void cmdClear_Click() = 0;
    // Closes the form; nothing is asked.
    void cmdExit_Click();
    // Checks the fields in the form's order; the first failing one gets its message and the focus.
    virtual bool ValidateEntry() = 0;

    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    // A child window named `name` of the given client size in twips (see SetupWindow).
    Form(QWidget* parent, const QString& name, int widthTwips, int heightTwips);

    // The "&Save", "&Clear" and "e&Xit" buttons, 1380 x 420 twips, side by side at `top` from the
    // given lefts, each running its handler.
    void MakeButtons(int top, const std::array<int, 3>& lefts);

    // Form_Load: a fresh engine, the caption "<title><captionSuffix>" and the program's icon, then
    // the form's own steps. A step that fails is passed over.
    void Load(const QString& captionSuffix, std::initializer_list<rt::Step> ownSteps);
};

// The words of a form's save.
struct SaveWords {
    QString saved;       // "New Track Record Saved! "
    QString addAnother;  // "Do you want to add another Track record? "
    QString notSaved;    // "Track Record was NOT Saved! "
};

// One run of a form's Save: where it has got to, and the steps every save has. The form lists its
// steps for rt::RunSteps; those wrapped in WhileGoing or OnceNumbered are passed over once the save
// has ended or the new identifier has no number.
class SaveRun {
public:
    explicit SaveRun(Form& form) : form_(form) { }

    bool go = true;        // false once the question or the checks have ended the save
    bool numbered = true;  // false when the new identifier has no number
    bool stored = false;   // true once the engine has kept the record

    rt::Step Ask();       // "Is everything correct? ": No ends the save
    rt::Step Validate();  // the form's checks: a failing one ends the save
    rt::Step WhileGoing(rt::Step step);
    rt::Step OnceNumbered(rt::Step step);
    // The last step: a record the engine refused leaves everything typed in place; after a stored one
    // the user is asked whether to add another (Yes clears the form, No closes it).
    rt::Step Conclude(SaveWords words);

private:
    Form& form_;
};

// The engine the forms store through; raises 91 when there is none.
_Engine& Engine();

// The field grid the forms share, in twips: rows of captions (left) and fields (right of them).
constexpr int kRowTop = 780;
constexpr int kRowStep = 345;
constexpr int kRowHeight = 315;
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 2040;
constexpr int kFieldLeft = 2280;
constexpr int Row(int row)
{
    return kRowTop + row * kRowStep;
}

// The tab order, first to last.
void SetTabOrder(const std::vector<QWidget*>& order);

// "Kestrova  -  5.1" followed by `suffix` (".1  Add Locomotive").
QString Caption(const QString& suffix);

// A child window of the main frame: no maximize button, then SetupSurface.
void SetupWindow(QWidget* form, int widthTwips, int heightTwips);
// Fixed client size in twips, white, Verdana 9.75, arrow pointer; the window's kind stays as it is.
void SetupSurface(QWidget* form, int widthTwips, int heightTwips);

// The title label at the top: Arial Black 14.25 bold, centred, bordered.
QLabel* TitleLabel(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);
// A field caption: Verdana 9.75 bold, dark blue (&H00C00000&) on white.
QLabel* FieldCaption(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);
// A heading over a notes box: Arial Black 9.75 bold, centred, bordered, dark blue.
QLabel* NotesHeading(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);

// A one-line text box (rt::OneLine) whose typing, pastes and drops stop at `maxLength` characters.
QLineEdit* TextBox(QWidget* form, const QString& name, int maxLength, Qt::Alignment alignment, int left, int top,
                   int width, int height);
// An editable combo box whose text is one line (rt::OneLine).
QComboBox* ComboBox(QWidget* form, const QString& name, int left, int top, int width, int height);
// A date picker (rt::DatePicker) with a calendar drop-down, showing today.
QDateEdit* DatePicker(QWidget* form, const QString& name, int left, int top, int width, int height);
// A notes box of plain text whose typing, pastes and drops stop at `maxLength` characters (rt::RichTextBox).
QTextEdit* NotesBox(QWidget* form, const QString& name, int maxLength, int left, int top, int width, int height);
// An option button in Verdana 9.75 bold, dark blue on white.
QRadioButton* OptionButton(QWidget* form, const QString& name, const QString& text, int left, int top, int width,
                           int height);
// A command button in Arial Black 9.75 bold, pressed by Enter or Space while it has the focus.
QPushButton* Button(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);

// Fields on the grid: txtBox(index) and cboBox(index) in the field column of `row`; the combo box
// offers `list` with its first entry selected.
QLineEdit* RowTextBox(QWidget* form, int index, int row, int maxLength, int width, Qt::Alignment alignment);
QComboBox* RowComboBox(QWidget* form, int index, int row, int width, const QStringList& list);

// Neither option of a pair chosen.
void ClearOptions(const std::array<QRadioButton*, 2>& options);

// A field's text for the engine: the null text, which leaves the stored value as it is, while the box still
// shows the text it was given from the stored row (rt::SetStoredText); otherwise what it holds, never null.
QString Typed(const QLineEdit* box);
QString Typed(const QComboBox* box);
QString Typed(const QTextEdit* box);
// The pair of options shows the choice made from a stored row: ShowsStoredChoice is true until the user
// chooses otherwise.
void RememberStoredChoice(const std::array<QRadioButton*, 2>& options);
bool ShowsStoredChoice(const std::array<QRadioButton*, 2>& options);
// Gives `box` the focus and selects its whole text with the caret at its end.
void FocusAndSelect(QLineEdit* box);
// Today's date, as the date pickers start and the date checks compare.
QDate Today();

// A number in the user's format whose amount, as every list, box and report shows it (rt::AmountText), is less
// than 10^13 in magnitude (rt::ShowsAsAmount): "9999999999999.996" shows as 10^13 and is none.
bool IsAmount(const QString& text);

// The common messages of the saves.
extern const char* const kCorrectQuestion;  // "Is everything correct? "
extern const char* const kSavedTitle;       // "Record Saved Successfully"
extern const char* const kNotSavedTitle;    // " ERROR"
bool AskEverythingCorrect();
// "<first>\r\n\r\n<question>": true when the user wants to add another item.
bool AskAddAnother(const QString& savedText, const QString& question);
void ShowNotSaved(const QString& text);
// The message of an amount field that is empty or not a number.
QString AmountMessage(const QString& field);
// The message of an amount field that holds a number but no amount (IsAmount): it names the largest amounts.
QString AmountRangeMessage(const QString& field);

// Steps of loading and clearing: each works on every control it is given.
namespace step {
rt::Step SelectFirst(std::span<QComboBox* const> boxes);  // each box's first entry
rt::Step Clear(std::span<QLineEdit* const> boxes);
rt::Step Clear(QTextEdit* box);
rt::Step ClearOptions(const std::array<QRadioButton*, 2>& options);  // neither chosen
rt::Step SetToday(QDateEdit* box);
}  // namespace step

// One check of a form's entries: when `fails` says so, the user is told `message` with `icon` and
// `focus` decides where the focus goes.
struct Check {
    std::function<bool()> fails;
    QString message;
    std::function<void()> focus;
    rt::Icon icon = rt::Icon::Exclamation;
};
// What fails a check.
std::function<bool()> IsEmpty(QLineEdit* box);
std::function<bool()> IsEmpty(QComboBox* box);
std::function<bool()> IsNotANumber(QLineEdit* box);  // empty, or not a number in the user's format
std::function<bool()> IsNoAmount(QLineEdit* box);    // a number in the user's format, but no amount (IsAmount)
std::function<bool()> IsAfterToday(QDateEdit* box);
std::function<bool()> NeitherChosen(const std::array<QRadioButton*, 2>& options);
// Where the focus goes after the message.
std::function<void()> FocusOn(QWidget* control);
std::function<void()> SelectAllOf(QLineEdit* box);  // the focus, with the whole text selected
std::function<void()> FocusStays();

// What a failure inside the checks does: ResumeNext passes over it (a check that cannot be read
// fails, and the message and focus still come); Raise leaves it to the caller.
enum class OnError { ResumeNext, Raise };
// Runs the checks in order. The first that fails returns the form's pointer to the default (a null
// form leaves the pointer as it is), shows its message and moves the focus; then false. True when
// every check passes.
bool RunChecks(QWidget* form, const std::vector<Check>& checks, OnError onError);

}  // namespace formkit
