// Keys and clipboard of the standard controls: command buttons, one-line text boxes, date pickers.
#include "rt/controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace rt {

namespace {

bool IsEnter(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QPushButton* button) : QObject(button), button_(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsEnter(key))
            return false;
        if (!key->isAutoRepeat() && button_->isEnabled())
            button_->click();
        return true;
    }

private:
    QPushButton* button_;
};

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

qsizetype FirstLineBreak(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsLineBreak(text[i]))
            return i;
    return -1;
}

// The box's text holds no line break, so the first one in `input` came with the text just put in, which
// ends at the caret: what came after that break up to the caret goes.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        const qsizetype lineBreak = FirstLineBreak(input);
        if (lineBreak >= 0) {
            const qsizetype end = pos > lineBreak ? pos : input.size();
            input.remove(lineBreak, end - lineBreak);
            pos = static_cast<int>(lineBreak);
            const qsizetype another = FirstLineBreak(input);  // only text that was there before this rule
            if (another >= 0)
                input.truncate(another);
            pos = std::min(pos, static_cast<int>(input.size()));
        }
        input.replace(QLatin1Char('\t'), QLatin1Char(' '));
        return Acceptable;
    }
};

}  // namespace

void PressOnEnter(QPushButton* button)
{
    new EnterPresses(button);
}

void OneLine(QLineEdit* box)
{
    box->setValidator(new OneLineValidator(box));
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // The date's parts are not stops of the tab order.
    return QWidget::focusNextPrevChild(next);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const bool left = event->key() == Qt::Key_Left;
    if ((left || event->key() == Qt::Key_Right) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int part = currentSectionIndex() + (left ? -1 : 1);
        if (part >= 0 && part < sectionCount())
            setSelectedSection(sectionAt(part));
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

}  // namespace rt
