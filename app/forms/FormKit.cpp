// The form kit: form base, window set-up, controls, checks and the steps of a save.
#include "FormKit.h"

#include "ListCells.h"
#include "PickLists.h"
#include "modGlobal.h"
#include "pictures/pictures.h"
#include "rt/app.h"
#include "rt/controls.h"
#include "rt/events.h"
#include "rt/fonts.h"
#include "rt/format.h"
#include "rt/forms.h"
#include "rt/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace formkit {

namespace {
// In Visual Basic's colour order, blue is the high byte of the three: C0 here is blue 192, with
// green and red 0. It therefore has to go through rt::VbColor and cannot be used as a Qt RGB
// value.
constexpr uint32_t kDarkBlue = 0x00C00000;

// Changes a copy of the widget's palette and sets it back, so that the other colour roles stay as
// they were. A plain child widget does not paint its own background in Qt, hence the auto-fill for
// the white.
void SetColours(QWidget* widget, const QColor& fore)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// `widget` named `name` at (left, top), width x height, in twips.
template <class Widget>
Widget* Placed(Widget* widget, const QString& name, int left, int top, int width, int height)
{
    // Hands back the pointer in its own type, so callers can create, name and place a control in
    // one expression. Positions are absolute and in twips, 1440 to the inch: a button 1380 wide is
    // just under one inch.
    widget->setObjectName(name);
    widget->setGeometry(rt::TwipsRect(left, top, width, height));
    return widget;
}

// A label in dark blue on white; a boxed one has a border.
QLabel* BlueLabel(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height,
                  const QFont& font, Qt::Alignment alignment, bool boxed)
{
    // The form becomes the label's parent and so its owner; callers need not delete it.
    auto* label = Placed(new QLabel(text, form), name, left, top, width, height);
    label->setFont(font);
    if (boxed)
        label->setFrameShape(QFrame::Box);
    label->setAlignment(alignment);
    SetColours(label, rt::VbColor(kDarkBlue));
    return label;
}

QFont FieldFont()
{
    return rt::MakeFont(QStringLiteral("Arial"), 9.75);
}

// The locale's short date with the year in four digits.
QString DateDisplayFormat()
{
    // For example, "M/d/yy" becomes "M/d/yyyy".
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Without this test a format that already has "yyyy" would have each of its two "yy" doubled
    // and end up with eight letters.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}
}  // namespace

Form::Form(QWidget* parent, const QString& name, int widthTwips, int heightTwips) : QWidget(parent)
{
    setObjectName(name);
    SetupWindow(this, widthTwips, heightTwips);
}

// `lefts` is in the order save, clear, exit. Until this has run the three button members do not
// point to buttons made here. Each connection has the form as its context, so Qt drops it when the
// form is destroyed.
void Form::MakeButtons(int top, const std::array<int, 3>& lefts)
{
    cmdSave = Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), lefts[0], top, 1380, 420);
    cmdClear = Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), lefts[1], top, 1380, 420);
    cmdExit = Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), lefts[2], top, 1380, 420);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

// Runs under ResumeNext so that a failure while unloading does not escape from the click handler.
void Form::cmdExit_Click()
{
    rt::ResumeNext([this] { rt::UnloadForm(this); });
}

// Runs its steps before it returns, which is why the lambda may hold captionSuffix by reference.
void Form::Load(const QString& captionSuffix, std::initializer_list<rt::Step> ownSteps)
{
    // Three separate steps, so that a missing icon or a failure to create the engine does not hold
    // up the others. The engine comes first because the form's own steps may call Engine().
    rt::ResumeNext({[] { objEngine = NewEngine(); }, [this, &captionSuffix] { setWindowTitle(Caption(captionSuffix)); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); }});
    rt::ResumeNext(ownSteps);
}

// The steps of a save share the flags of this object and hold a pointer to it, so the SaveRun must
// outlive them. This one sets `go` from the user's answer; the later steps look at it when they
// run.
rt::Step SaveRun::Ask()
{
    return [this] { go = AskEverythingCorrect(); };
}

// The && skips ValidateEntry once `go` is false, so a user who answered No gets no messages about
// missing fields. A failed validation turns `go` off for the steps that follow.
rt::Step SaveRun::Validate()
{
    return [this] { go = go && form_.ValidateEntry(); };
}

// `go` is read when the wrapped step runs and not when the list is built, so an answer given
// earlier in the same list still counts. The step is moved into the lambda, which then owns it.
rt::Step SaveRun::WhileGoing(rt::Step step)
{
    return [this, step = std::move(step)] {
        if (go)
            step();
    };
}

// Asks for both flags at run time. A save that is still going but has no `numbered` set passes
// over the step without ending the run.
rt::Step SaveRun::OnceNumbered(rt::Step step)
{
    return [this, step = std::move(step)] {
        if (go && numbered)
            step();
    };
}

// Belongs at the end of the steps, as it reads `stored` when it runs. Being wrapped in WhileGoing,
// it shows nothing at all after a No or a failed check.
rt::Step SaveRun::Conclude(SaveWords words)
{
    return WhileGoing([this, words = std::move(words)] {
        if (!stored) {
            // What was typed stays, so that nothing is lost.
            ShowNotSaved(words.notSaved);
            return;
        }
        // Yes empties the form for the next entry and leaves it open; No unloads it.
        if (AskAddAnother(words.saved, words.addAnother))
            form_.cmdClear_Click();
        else
            rt::UnloadForm(&form_);
    });
}

// Turns a missing engine into a runtime error that the form's error handling can deal with, in
// place of a null dereference. Call it afresh for each use and do not keep the reference, since
// Load puts a new engine into objEngine.
_Engine& Engine()
{
    if (!objEngine)
        rt::Raise(rt::errObjectNotSet);
    return *objEngine;
}

// Links neighbours pair by pair: a, b, c gives a to b, then b to c. The count starts at 1, so an
// empty list or a single widget does nothing.
void SetTabOrder(const std::vector<QWidget*>& order)
{
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

const char* const kCorrectQuestion = "Is everything correct? ";
const char* const kSavedTitle = "Record Saved Successfully";
const char* const kNotSavedTitle = " ERROR";

// Major 2 and minor 1 give the title, "  -  " and "2.1". The suffix follows directly, so it must
// bring its own leading space or separator.
QString Caption(const QString& suffix)
{
    return rt::AppTitle() + QStringLiteral("  -  ") + QString::number(rt::AppMajor()) + QStringLiteral(".") +
           QString::number(rt::AppMinor()) + suffix;
}

// Call this before the form is shown, because changing the flags of a visible window hides it in
// Qt. CustomizeWindowHint drops the default buttons, leaving those listed; there is no maximize
// button, in keeping with the fixed size.
void SetupWindow(QWidget* form, int widthTwips, int heightTwips)
{
    form->setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetupSurface(form, widthTwips, heightTwips);
}

// The part of the set-up that leaves the window flags alone. Font and cursor set here are
// inherited by child controls that do not set their own.
void SetupSurface(QWidget* form, int widthTwips, int heightTwips)
{
    // Controls have absolute positions and no layout, so nothing would move with a resized form.
    form->setFixedSize(rt::TwipsSize(widthTwips, heightTwips));
    QPalette white = form->palette();
    white.setColor(QPalette::Window, Qt::white);
    form->setPalette(white);
    form->setAutoFillBackground(true);
    form->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75));
    form->setCursor(Qt::ArrowCursor);
}

QLabel* TitleLabel(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    return BlueLabel(form, name, text, left, top, width, height,
                     rt::MakeFont(QStringLiteral("Arial Black"), 14.25, true), Qt::AlignCenter, true);
}

// Where a CaptionHighlighter is in use, this look lasts only until the field is first entered; on
// leaving it the caption turns regular and black.
QLabel* FieldCaption(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    return BlueLabel(form, name, text, left, top, width, height, rt::MakeFont(QStringLiteral("Verdana"), 9.75, true),
                     Qt::AlignLeft | Qt::AlignVCenter, false);
}

QLabel* NotesHeading(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    return BlueLabel(form, name, text, left, top, width, height,
                     rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true), Qt::AlignCenter, true);
}

// Callers give the horizontal alignment only; the vertical centring is added here.
QLineEdit* TextBox(QWidget* form, const QString& name, int maxLength, Qt::Alignment alignment, int left, int top,
                   int width, int height)
{
    auto* box = Placed(new QLineEdit(form), name, left, top, width, height);
    box->setAlignment(alignment | Qt::AlignVCenter);
    box->setFont(FieldFont());
    box->setCursor(Qt::IBeamCursor);
    rt::OneLine(box, maxLength);
    return box;
}

QComboBox* ComboBox(QWidget* form, const QString& name, int left, int top, int width, int height)
{
    auto* box = Placed(new QComboBox(form), name, left, top, width, height);
    box->setFont(FieldFont());
    // Has to come before the next line: a combo box has no line edit until it is editable.
    box->setEditable(true);
    rt::OneLine(box->lineEdit());
    return box;
}

// Starts on today's date, which IsAfterToday accepts, so a date left untouched passes its check.
QDateEdit* DatePicker(QWidget* form, const QString& name, int left, int top, int width, int height)
{
    auto* box = Placed(new rt::DatePicker(form), name, left, top, width, height);
    box->setCalendarPopup(true);
    box->setDisplayFormat(DateDisplayFormat());
    box->setFont(FieldFont());
    box->setDate(Today());
    return box;
}

QTextEdit* NotesBox(QWidget* form, const QString& name, int maxLength, int left, int top, int width, int height)
{
    auto* box = Placed(new rt::RichTextBox(maxLength, form), name, left, top, width, height);
    // Tab then moves on to the next control, as in the other fields, and does not put a tab
    // character into the notes.
    box->setTabChangesFocus(true);
    box->setFont(FieldFont());
    return box;
}

QRadioButton* OptionButton(QWidget* form, const QString& name, const QString& text, int left, int top, int width,
                           int height)
{
    auto* option = Placed(new QRadioButton(text, form), name, left, top, width, height);
    option->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
    SetColours(option, rt::VbColor(kDarkBlue));
    // Read again after SetColours, so that the colours set there are kept. The button roles get
    // the same pair, and the look does not depend on which roles the style paints with.
    QPalette palette = option->palette();
    palette.setColor(QPalette::ButtonText, rt::VbColor(kDarkBlue));
    palette.setColor(QPalette::Button, Qt::white);
    option->setPalette(palette);
    return option;
}

QPushButton* Button(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* button = Placed(new QPushButton(text, form), name, left, top, width, height);
    button->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true));
    // Keeps Qt from treating this as a dialog's default button on Enter; PressOnEnter handles that
    // key for the button itself.
    button->setAutoDefault(false);
    button->setCursor(Qt::ArrowCursor);
    rt::PressOnEnter(button);
    return button;
}

// `index` is the number within the control array and goes into the name, `row` is the line on the
// form. The two differ: on the item forms txtBox(2) belongs to caption 6.
QLineEdit* RowTextBox(QWidget* form, int index, int row, int maxLength, int width, Qt::Alignment alignment)
{
    return TextBox(form, QStringLiteral("txtBox_%1").arg(index), maxLength, alignment, kFieldLeft, Row(row), width,
                   kRowHeight);
}

QComboBox* RowComboBox(QWidget* form, int index, int row, int width, const QStringList& list)
{
    QComboBox* box = ComboBox(form, QStringLiteral("cboBox_%1").arg(index), kFieldLeft, Row(row), width, kRowHeight);
    picklists::Offer(box, list);
    return box;
}

void ClearOptions(const std::array<QRadioButton*, 2>& options)
{
    // An option of an exclusive pair cannot be turned off while the pair is exclusive.
    for (QRadioButton* option : options)
        option->setAutoExclusive(false);
    for (QRadioButton* option : options)
        option->setChecked(false);
    // Exclusive again, so that the next click picks one of the two. With both off, Choice gives
    // -1, which no longer matches a remembered 0 or 1.
    for (QRadioButton* option : options)
        option->setAutoExclusive(true);
}

namespace {
// Never the null text: that one tells the engine to leave the stored value.
QString NotNull(QString text)
{
    // In Qt a null string and "" are both empty, but only the first is null. An emptied field thus
    // reaches the engine as "", a real change.
    return text.isNull() ? QStringLiteral("") : text;
}
const char* const kStoredChoice = "kestrovaStoredChoice";
// Gives 0 or 1 for the option chosen and -1 for neither.
int Choice(const std::array<QRadioButton*, 2>& options)
{
    return options[0]->isChecked() ? 0 : (options[1]->isChecked() ? 1 : -1);
}
}  // namespace

// Three outcomes: a stored "Red" left alone gives null, the same box emptied gives "", and "Blue"
// typed over it gives "Blue".
QString Typed(const QLineEdit* box)
{
    return rt::ShowsStoredText(box) ? QString() : NotNull(box->text());
}

QString Typed(const QComboBox* box)
{
    // The mark of the stored text is looked up on the combo box's line edit. A box that is not
    // editable has none and gives its current text.
    if (box->lineEdit() && rt::ShowsStoredText(box->lineEdit()))
        return {};
    return NotNull(box->currentText());
}

// Passes on plain text only, without any formatting of the notes.
QString Typed(const QTextEdit* box)
{
    return rt::ShowsStoredText(box) ? QString() : NotNull(box->toPlainText());
}

// Call it after the options have been set from the stored row, since it records their state at
// that moment. The record is a property on the first option alone, so ShowsStoredChoice must be
// given the pair in the same order.
void RememberStoredChoice(const std::array<QRadioButton*, 2>& options)
{
    options[0]->setProperty(kStoredChoice, Choice(options));
}

// Without a remembered choice the property is invalid and the answer is false. Otherwise states
// are compared, not clicks: switching to the other option and back counts as unchanged, and so
// does a pair stored with neither chosen.
bool ShowsStoredChoice(const std::array<QRadioButton*, 2>& options)
{
    const QVariant stored = options[0]->property(kStoredChoice);
    return stored.isValid() && stored.toInt() == Choice(options);
}

// Selecting after the focus has moved leaves the whole text marked, so that typing replaces it.
void FocusAndSelect(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->setSelection(0, static_cast<int>(box->text().size()));
}

// DatePicker, SetToday and IsAfterToday all take the date from here and so agree on what today is.
QDate Today()
{
    return QDate::currentDate();
}

// Yes is the default button, so Enter goes on with the save. Any other answer counts as No.
bool AskEverythingCorrect()
{
    return rt::MsgBox(QString::fromLatin1(kCorrectQuestion), rt::Buttons::YesNo, rt::Icon::Question,
                      rt::DefaultButton::First) == rt::Answer::Yes;
}

// Here the second button, No, is the default, so Enter leads to closing the form in Conclude.
bool AskAddAnother(const QString& savedText, const QString& question)
{
    return rt::MsgBox(savedText + QStringLiteral("\r\n\r\n") + question, rt::Buttons::YesNo, rt::Icon::Question,
                      rt::DefaultButton::Second, QString::fromLatin1(kSavedTitle)) == rt::Answer::Yes;
}

void ShowNotSaved(const QString& text)
{
    rt::MsgBox(text, rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First,
               QString::fromLatin1(kNotSavedTitle));
}

// True only for a number that also fits the range of an amount. It does not raise for text that is
// not a number or is too large.
bool IsAmount(const QString& text)
{
    if (!rt::IsNumeric(text))
        return false;
    double amount = 0;
    // Text can look numeric and still be too large to convert, so the failure is caught here and
    // means "no amount".
    try {
        amount = rt::ToDouble(text);
    } catch (const rt::RuntimeError&) {
        return false;  // past the range of any number
    }
    return rt::ShowsAsAmount(amount);
}

QString AmountMessage(const QString& field)
{
    return field + QStringLiteral(" is missing or contains invalid characters! \r\n\r\n") +
           QStringLiteral("This field must contain numbers only. ");
}

QString AmountRangeMessage(const QString& field)
{
    // The limit itself is already out of range, so the largest amount named is one cent below it:
    // a limit of 1000 would show as 999.99. The one argument fills both %1 places.
    const QString largest = rt::AmountText(rt::kAmountLimit - 0.01);
    return field + QStringLiteral(" is out of range! \r\n\r\n") +
           QStringLiteral("This field must lie between -%1 and %1. ").arg(largest);
}

namespace step {

// The step keeps a view of the caller's array and not a copy, so that array must still be there
// when the step runs. The same goes for Clear on text boxes below.
rt::Step SelectFirst(std::span<QComboBox* const> boxes)
{
    return [boxes] {
        for (QComboBox* box : boxes)
            picklists::SelectFirst(box);
    };
}

rt::Step Clear(std::span<QLineEdit* const> boxes)
{
    return [boxes] {
        for (QLineEdit* box : boxes)
            box->clear();
    };
}

rt::Step Clear(QTextEdit* box)
{
    return [box] { box->clear(); };
}

rt::Step ClearOptions(const std::array<QRadioButton*, 2>& options)
{
    // The qualifier is needed: inside this namespace the plain name finds the function that makes
    // the step, and nothing would be cleared.
    return [options] { formkit::ClearOptions(options); };
}

// Asks for the date when the step runs, so a form left open past midnight is reset to the new day.
rt::Step SetToday(QDateEdit* box)
{
    return [box] { box->setDate(Today()); };
}

}  // namespace step

// This and the tests below keep the pointer and read the control at each call, so the control must
// outlive the check.
std::function<bool()> IsEmpty(QLineEdit* box)
{
    return [box] { return box->text().isEmpty(); };
}

std::function<bool()> IsEmpty(QComboBox* box)
{
    return [box] { return box->currentText().isEmpty(); };
}

// Empty text counts as a failure too, which is why the messages used with it say "missing or
// contains invalid characters".
std::function<bool()> IsNotANumber(QLineEdit* box)
{
    return [box] { return box->text().isEmpty() || !rt::IsNumeric(box->text()); };
}

// False for text that is no number, since IsNotANumber covers that. At most one of the two fails
// for the same text.
std::function<bool()> IsNoAmount(QLineEdit* box)
{
    return [box] { return rt::IsNumeric(box->text()) && !IsAmount(box->text()); };
}

// Today itself passes; only a later date fails.
std::function<bool()> IsAfterToday(QDateEdit* box)
{
    return [box] { return box->date() > Today(); };
}

std::function<bool()> NeitherChosen(const std::array<QRadioButton*, 2>& options)
{
    return [options] { return !options[0]->isChecked() && !options[1]->isChecked(); };
}

// Qt selects a text box's content when it is entered by Tab; with this reason it does not.
// SelectAllOf is there for fields that should be selected.
std::function<void()> FocusOn(QWidget* control)
{
    return [control] { control->setFocus(Qt::OtherFocusReason); };
}

std::function<void()> SelectAllOf(QLineEdit* box)
{
    return [box] { FocusAndSelect(box); };
}

// An empty body and not an empty std::function: RunChecks calls `focus` without testing it, and
// calling an empty one throws.
std::function<void()> FocusStays()
{
    return [] {};
}

// Goes through the checks in order and stops at the first that fails, so the user sees one message
// at a time. The result is true only when none failed, which includes an empty list.
bool RunChecks(QWidget* form, const std::vector<Check>& checks, OnError onError)
{
    for (const Check& check : checks) {
        if (onError == OnError::Raise) {
            // In this mode nothing is caught, so a failure inside a check leaves RunChecks and
            // reaches the caller's own error handling.
            if (!check.fails())
                continue;
            // The pointer is reset before the message waits for the user, and the focus moves once
            // the message is closed.
            rt::SetFormPointer(form, rt::Pointer::Default);
            rt::MsgBox(check.message, rt::Buttons::OK, check.icon);
            check.focus();
            return false;
        }
        bool fails = true;  // a field that cannot be read fails its check
        rt::ResumeNext([&] { fails = check.fails(); });
        if (!fails)
            continue;
        // Separate steps, so that a failure to reset the pointer does not keep the message from
        // showing. The entry is refused even if one of them fails.
        rt::ResumeNext({[form] { rt::SetFormPointer(form, rt::Pointer::Default); },
                        [&] { rt::MsgBox(check.message, rt::Buttons::OK, check.icon); }, [&] { check.focus(); }});
        return false;
    }
    return true;
}

}  // namespace formkit
