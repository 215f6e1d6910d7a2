/*
 * Builds the controls of the add forms in one common look and holds the message boxes and field
 * helpers they share. A builder creates its control as a child of the form passed in, names it,
 * places it from a rectangle in twips and sets its font. Qt's parent ownership then deletes the
 * control with the form, so callers keep the returned pointer but do not delete it. Labels and
 * option buttons also pass through one colour helper. The question helpers reduce a message box to
 * a bool that the save steps can test.
 */
#include "AddFormKit.h"

#include "rt/app.h"
#include "rt/fonts.h"
#include "rt/forms.h"
#include "rt/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>

namespace addform {

namespace {
// The bytes run blue, green, red in a Visual Basic colour, so C0 is the blue part: red 0, green 0,
// blue 192. Read as ordinary RGB the same number would be a dark red, which is why it goes through
// rt::VbColor and not straight into QColor.
constexpr uint32_t kDarkBlue = 0x00C00000;

void SetColours(QWidget* widget, const QColor& fore)
{
    // Starts from the widget's own palette, so the roles that are not set here keep their colours.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // A child widget normally lets its parent show through; without this the white Window colour
    // set above would not be painted.
    widget->setAutoFillBackground(true);
}

QFont FieldFont()
{
    return rt::MakeFont(QStringLiteral("Arial"), 9.75);
}

// The locale's short date with the year in four digits.
QString DateDisplayFormat()
{
    // A short format such as "M/d/yy" becomes "M/d/yyyy". The test is needed because the
    // replacement works on every "yy" pair: "dd.MM.yyyy" would otherwise grow to eight year
    // letters.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}
}  // namespace

// Plain character arrays that are turned into QString with fromLatin1 at each message box, so
// their text has to stay within Latin-1.
const char* const kCorrectQuestion = "Is everything correct? ";
const char* const kSavedTitle = "Record Saved Successfully";
const char* const kNotSavedTitle = " ERROR";

// The suffix is joined on without a space because it continues the version number: with version
// 5.1 the suffix ".1  Add Accessory" ends the caption in "5.1.1  Add Accessory".
QString Caption(const QString& suffix)
{
    return rt::AppTitle() + QStringLiteral("  -  ") + QString::number(rt::AppMajor()) + QStringLiteral(".") +
           QString::number(rt::AppMinor()) + suffix;
}

void SetupWindow(QWidget* form, int widthTwips, int heightTwips)
{
    // CustomizeWindowHint switches off the default title bar buttons, so what is listed here is
    // what the window gets; leaving out the maximize hint suits the fixed size below. The call
    // replaces all earlier flags and hides a window that is already visible, so it belongs before
    // the form is shown.
    form->setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form->setFixedSize(rt::TwipsSize(widthTwips, heightTwips));
    QPalette white = form->palette();
    white.setColor(QPalette::Window, Qt::white);
    form->setPalette(white);
    form->setAutoFillBackground(true);
    // Child controls that set no font of their own inherit this one, so a change here reaches them
    // too.
    form->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75));
    form->setCursor(Qt::ArrowCursor);
}

QLabel* TitleLabel(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(name);
    label->setGeometry(rt::TwipsRect(left, top, width, height));
    label->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 14.25, true));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    SetColours(label, rt::VbColor(kDarkBlue));
    return label;
}

QLabel* FieldCaption(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(name);
    label->setGeometry(rt::TwipsRect(left, top, width, height));
    label->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetColours(label, rt::VbColor(kDarkBlue));
    return label;
}

QLabel* NotesHeading(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(name);
    label->setGeometry(rt::TwipsRect(left, top, width, height));
    label->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    SetColours(label, rt::VbColor(kDarkBlue));
    return label;
}

QLineEdit* TextBox(QWidget* form, const QString& name, int maxLength, Qt::Alignment alignment, int left, int top,
                   int width, int height)
{
    auto* box = new QLineEdit(form);
    box->setObjectName(name);
    box->setGeometry(rt::TwipsRect(left, top, width, height));
    // The limit holds for typed and pasted text and for text set by code, so the length of the
    // field needs no later check when it is saved.
    box->setMaxLength(maxLength);
    // Callers pass the horizontal side, such as Qt::AlignRight for amounts; the vertical centring
    // is added here for them.
    box->setAlignment(alignment | Qt::AlignVCenter);
    box->setFont(FieldFont());
    box->setCursor(Qt::IBeamCursor);
    return box;
}

QComboBox* ComboBox(QWidget* form, const QString& name, int left, int top, int width, int height)
{
    auto* box = new QComboBox(form);
    box->setObjectName(name);
    box->setGeometry(rt::TwipsRect(left, top, width, height));
    box->setFont(FieldFont());
    return box;
}

QDateEdit* DatePicker(QWidget* form, const QString& name, int left, int top, int width, int height)
{
    auto* box = new QDateEdit(form);
    box->setObjectName(name);
    box->setGeometry(rt::TwipsRect(left, top, width, height));
    box->setCalendarPopup(true);
    // The display format also governs how the date is typed, so the four-digit year leaves no
    // doubt about the century.
    box->setDisplayFormat(DateDisplayFormat());
    box->setFont(FieldFont());
    // Starts from the same Today() that the date checks are meant to compare with, so an untouched
    // picker does not hold a later date.
    box->setDate(Today());
    return box;
}

QTextEdit* NotesBox(QWidget* form, const QString& name, int maxLength, int left, int top, int width, int height)
{
    auto* box = new QTextEdit(form);
    box->setObjectName(name);
    box->setGeometry(rt::TwipsRect(left, top, width, height));
    // Pasted formatting is dropped, which keeps the box in line with toPlainText, the form in
    // which its content is measured and saved.
    box->setAcceptRichText(false);
    // Tab moves on to the next control; by default a text edit would put a tab character into the
    // notes.
    box->setTabChangesFocus(true);
    box->setFont(FieldFont());
    // At most maxLength characters: whatever goes past the limit is dropped.
    QObject::connect(box, &QTextEdit::textChanged, box, [box, maxLength] {
        // This handler also runs for the change that its own setPlainText makes below. That nested
        // run finds the text within the limit and returns, so the calls do not go on without end.
        const QString text = box->toPlainText();
        if (text.size() <= maxLength)
            return;
        QTextCursor cursor = box->textCursor();
        // setPlainText puts the caret back at the start, so its place is worked out first. With a
        // limit of 254, a paste that leaves the caret at 300 gives 254, the end of the shortened
        // text; a caret at 100 stays at 100.
        const int position = std::min(cursor.position(), maxLength);
        // Keeps the front of the text, so an insertion in the middle of a full box pushes
        // characters off the end. Replacing the whole text also discards the undo history.
        box->setPlainText(text.left(maxLength));
        cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
    return box;
}

QRadioButton* OptionButton(QWidget* form, const QString& name, const QString& text, int left, int top, int width,
                           int height)
{
    auto* option = new QRadioButton(text, form);
    option->setObjectName(name);
    option->setGeometry(rt::TwipsRect(left, top, width, height));
    option->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
    SetColours(option, rt::VbColor(kDarkBlue));
    // Styles differ in whether they draw an option's text and background from the window roles or
    // from the button roles, so both pairs are set. The palette is read again after SetColours so
    // that the window roles it set are kept.
    QPalette palette = option->palette();
    palette.setColor(QPalette::ButtonText, rt::VbColor(kDarkBlue));
    palette.setColor(QPalette::Button, Qt::white);
    option->setPalette(palette);
    return option;
}

QPushButton* Button(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* button = new QPushButton(text, form);
    button->setObjectName(name);
    button->setGeometry(rt::TwipsRect(left, top, width, height));
    button->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true));
    // Auto-default would let Enter press the button inside a dialog; with it off, Enter in a field
    // does not start a save or a clear by that route.
    button->setAutoDefault(false);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

void ClearOptions(const std::array<QRadioButton*, 2>& options)
{
    // An option of an exclusive pair cannot be turned off while the pair is exclusive.
    for (QRadioButton* option : options)
        option->setAutoExclusive(false);
    // With exclusivity off for both options, each can be unchecked on its own.
    for (QRadioButton* option : options)
        option->setChecked(false);
    // Turning exclusivity back on chooses nothing by itself, so the pair stays unanswered until
    // the user picks an option, and that choice again releases the other one.
    for (QRadioButton* option : options)
        option->setAutoExclusive(true);
}

void FocusAndSelect(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    // The positive length runs the selection forwards from the first character, so typing replaces
    // the old entry at once. For an empty box the length is 0 and the call just places the caret.
    box->setSelection(0, static_cast<int>(box->text().size()));
}

QDate Today()
{
    return QDate::currentDate();
}

bool AskEverythingCorrect()
{
    // Any answer other than Yes counts as no. Yes is the default button here, so Enter goes on
    // with the save.
    return rt::MsgBox(QString::fromLatin1(kCorrectQuestion), rt::Buttons::YesNo, rt::Icon::Question,
                      rt::DefaultButton::First) == rt::Answer::Yes;
}

bool AskAddAnother(const QString& savedText, const QString& question)
{
    // The default is the second button, No, so pressing Enter without reading does not start
    // another record. The saved message and the question share one box, with an empty line between
    // them.
    return rt::MsgBox(savedText + QStringLiteral("\r\n\r\n") + question, rt::Buttons::YesNo, rt::Icon::Question,
                      rt::DefaultButton::Second, QString::fromLatin1(kSavedTitle)) == rt::Answer::Yes;
}

void ShowNotSaved(const QString& text)
{
    rt::MsgBox(text, rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First, QString::fromLatin1(kNotSavedTitle));
}

QString AmountMessage(const QString& field)
{
    // The field name opens the sentence, so callers pass it as the user sees it: "Original Cost"
    // gives "Original Cost is missing or contains invalid characters!".
    return field + QStringLiteral(" is missing or contains invalid characters! \r\n\r\n") +
           QStringLiteral("This field must contain numbers only. ");
}

}  // namespace addform
