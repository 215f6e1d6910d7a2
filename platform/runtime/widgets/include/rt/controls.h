#pragma once
// The keys and clipboard of the forms' standard controls, as on the system the forms were designed for: Enter
// presses a command button, a one-line text box keeps one line, Tab leaves a date picker at once; and the
// texts the program shows in them from a stored row, whole and as stored.
#include <QDateEdit>
#include <QString>
#include <QTextEdit>

class QLineEdit;
class QMimeData;
class QPushButton;

namespace rt {

// Enter (either key, Shift allowed) presses the button while it has the focus, as Space does. A held key
// presses it once.
void PressOnEnter(QPushButton* button);

// A one-line text box with its typing length: a text that comes in (typed, pasted, dropped or set) keeps only
// its first line, its tabs become blanks, and it is cut so that the box holds at most `maxLength` characters
// (or no more than it held, when it holds a longer stored text). The rules act on what came in only, never on
// the text that was in the box before. A paste or drop is cut to the box's length before the box takes it in,
// so one of any size is taken at once.
void OneLine(QLineEdit* box, int maxLength = 32767);
// The typing length of a one-line box (32767 for any other box).
int TypingLength(const QLineEdit* box);

// A rich text box that shows plain text, with its typing length: typing, a paste and a drop cut its text at
// `maxLength` characters (or at the length of a longer stored text it holds), and whatever goes past is
// dropped. A paste or drop is cut before the box lays it out, so one of any size is taken at once.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    RichTextBox(int maxLength, QWidget* parent = nullptr);
    int maxLength() const { return maxLength_; }

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    int maxLength_;
};

// A stored value's text put into a box by the program: shown whole and as it is, whatever the box's rules for
// typing (line breaks, tabs, past its length). The box remembers it: ShowsStoredText is true as long as the
// box shows that text, false once it shows another or was never given one.
void SetStoredText(QLineEdit* box, const QString& text);
void SetStoredText(QTextEdit* box, const QString& text);
bool ShowsStoredText(const QLineEdit* box);
bool ShowsStoredText(const QTextEdit* box);

// A date picker: Tab and Shift+Tab go to the next and previous control at once; Left and Right move between
// the date's parts (the part is selected), Up and Down change the selected part. It holds the dates from
// kFirstDate to kLastDate (rt/format.h).
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace rt
