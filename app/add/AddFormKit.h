#pragma once
// What the add forms share: window set-up, the look of their controls, and small field helpers.
#include <QDate>
#include <QString>
#include <Qt>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QWidget;

namespace addform {

// "Kestrova  -  5.1" followed by `suffix` (".1  Add Locomotive").
QString Caption(const QString& suffix);

// A child window of the main frame: fixed client size in twips, no maximize button, white, Verdana
// 9.75, arrow pointer.
void SetupWindow(QWidget* form, int widthTwips, int heightTwips);

// The title label at the top: Arial Black 14.25 bold, centred, bordered.
QLabel* TitleLabel(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);
// A field caption: Verdana 9.75 bold, dark blue (&H00C00000&) on white.
QLabel* FieldCaption(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);
// A heading over a notes box: Arial Black 9.75 bold, centred, bordered, dark blue.
QLabel* NotesHeading(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);

QLineEdit* TextBox(QWidget* form, const QString& name, int maxLength, Qt::Alignment alignment, int left, int top,
                   int width, int height);
QComboBox* ComboBox(QWidget* form, const QString& name, int left, int top, int width, int height);
QDateEdit* DatePicker(QWidget* form, const QString& name, int left, int top, int width, int height);
// A notes box of plain text holding at most `maxLength` characters.
QTextEdit* NotesBox(QWidget* form, const QString& name, int maxLength, int left, int top, int width, int height);
// An option button in Verdana 9.75 bold, dark blue on white.
QRadioButton* OptionButton(QWidget* form, const QString& name, const QString& text, int left, int top, int width,
                           int height);
// A button in Arial Black 9.75 bold.
QPushButton* Button(QWidget* form, const QString& name, const QString& text, int left, int top, int width, int height);

// Neither option of a pair chosen.
void ClearOptions(const std::array<QRadioButton*, 2>& options);
// Gives `box` the focus and selects its whole text with the caret at its end.
void FocusAndSelect(QLineEdit* box);
// Today's date, as the date pickers start and the date checks compare.
QDate Today();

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

}  // namespace addform
