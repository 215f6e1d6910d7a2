#pragma once
// The keys and clipboard of the forms' standard controls, as on the system the forms were designed for: Enter
// presses a command button, a one-line text box keeps one line, Tab leaves a date picker at once.
#include <QDateEdit>

class QLineEdit;
class QPushButton;

namespace rt {

// Enter (either key, Shift allowed) presses the button while it has the focus, as Space does. A held key
// presses it once.
void PressOnEnter(QPushButton* button);

// A one-line text box: whatever text comes in (typed, pasted, dropped or set) keeps only the first line of
// what came, its tabs become blanks, and the box's length cuts it as before.
void OneLine(QLineEdit* box);

// A date picker: Tab and Shift+Tab go to the next and previous control at once; Left and Right move between
// the date's parts (the part is selected), Up and Down change the selected part.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace rt
