// Keys and clipboard of the standard controls (command buttons, one-line text boxes, rich text boxes, date
// pickers), and the stored texts put into boxes.
#include "rt/controls.h"

#include "rt/format.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>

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

// The first `room` characters of `text`, without the first half of a character that the cut would halve.
QString CutTo(QStringView text, qsizetype room)
{
    room = std::clamp<qsizetype>(room, 0, text.size());
    if (room < text.size() && room > 0 && text[room - 1].isHighSurrogate())
        --room;
    return text.left(room).toString();
}

// The name of the property that holds the text a box was given from a stored row.
const char* const kStoredText = "kestrovaStoredText";

// What comes into a one-line box: the part of the new text between what it keeps of the text before, at its
// start and at its end. Only that part is cut to its first line, has its tabs made blanks and is cut to the
// room left; the text that was there stays as it was (a stored text may hold line breaks and tabs).
class OneLineValidator : public QValidator {
public:
    OneLineValidator(QLineEdit* box, int maxLength) : QValidator(box), maxLength_(maxLength), before_(box->text())
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }

    int maxLength() const { return maxLength_; }
    void SetStoring(bool storing) { storing_ = storing; }

    State validate(QString& input, int& pos) const override
    {
        if (storing_ || input == before_)
            return Acceptable;
        const qsizetype shared = std::min(input.size(), before_.size());
        qsizetype head = 0;
        while (head < shared && input.at(head) == before_.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shared - head && input.at(input.size() - 1 - tail) == before_.at(before_.size() - 1 - tail))
            ++tail;
        // What came in is whole characters: neither end splits a surrogate pair.
        if (head > 0 && input.at(head - 1).isHighSurrogate())
            --head;
        if (tail > 0 && input.at(input.size() - tail).isLowSurrogate())
            --tail;
        QString came = input.mid(head, input.size() - head - tail);
        const qsizetype lineBreak = FirstLineBreak(came);
        if (lineBreak >= 0)
            came.truncate(lineBreak);
        came.replace(QLatin1Char('\t'), QLatin1Char(' '));
        came = CutTo(came, std::max<qsizetype>(maxLength_, before_.size()) - head - tail);
        // A character halved by the box's own cut of a paste is dropped whole.
        if (!came.isEmpty() && came.back().isHighSurrogate())
            came.chop(1);
        const QString result = input.left(head) + came + input.right(tail);
        if (result != input) {
            input = result;
            pos = static_cast<int>(head + came.size());
        }
        return Acceptable;
    }

private:
    int maxLength_;
    bool storing_ = false;
    QString before_;  // the box's text before the change being validated
};

// The length limit of a text box: a longer text is cut to the room, which is the limit or the length of the
// stored text the box was given.
class LengthLimit : public QObject {
public:
    LengthLimit(QTextEdit* box, int maxLength) : QObject(box), box_(box), maxLength_(maxLength)
    {
        connect(box, &QTextEdit::textChanged, this, [this] { Changed(); });
    }
    void SetStoring(bool storing) { storing_ = storing; }

private:
    void Changed()
    {
        const QString text = box_->toPlainText();
        if (storing_ || text.size() <= std::max<qsizetype>(maxLength_, held_)) {
            held_ = text.size();
            return;
        }
        const QString kept = CutTo(text, std::max<qsizetype>(maxLength_, held_));
        QTextCursor cursor = box_->textCursor();
        const int position = std::min(cursor.position(), static_cast<int>(kept.size()));
        box_->setPlainText(kept);
        cursor = box_->textCursor();
        cursor.setPosition(position);
        box_->setTextCursor(cursor);
    }

    QTextEdit* box_;
    int maxLength_;
    bool storing_ = false;
    qsizetype held_ = 0;  // the length of the text after the last change
};

}  // namespace

void PressOnEnter(QPushButton* button)
{
    new EnterPresses(button);
}

void OneLine(QLineEdit* box, int maxLength)
{
    // The box's own length cuts a paste or drop before the rules (and the box's layout) see it.
    box->setMaxLength(maxLength);
    box->setValidator(new OneLineValidator(box, maxLength));
}

int TypingLength(const QLineEdit* box)
{
    const auto* rules = dynamic_cast<const OneLineValidator*>(box->validator());
    return rules ? rules->maxLength() : 32767;
}

RichTextBox::RichTextBox(int maxLength, QWidget* parent) : QTextEdit(parent), maxLength_(maxLength)
{
    setAcceptRichText(false);
    new LengthLimit(this, maxLength);
}

void RichTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // The room left: the typing length (or the longer text the box holds) less what stays of the text.
    const qsizetype held = toPlainText().size();
    const qsizetype room = std::max<qsizetype>(maxLength_, held) - held + textCursor().selectedText().size();
    // Each line break, of one character or two (CR LF), becomes one character of the box's text.
    QString text = source->text().left(2 * std::max<qsizetype>(room, 0) + 2);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMimeData cut;
    cut.setText(CutTo(text, room));
    QTextEdit::insertFromMimeData(&cut);
}

void SetStoredText(QLineEdit* box, const QString& text)
{
    auto* rules = const_cast<OneLineValidator*>(dynamic_cast<const OneLineValidator*>(box->validator()));
    if (rules)
        rules->SetStoring(true);
    // Shown whole: the box's own length makes room for a stored text longer than its typing length.
    box->setMaxLength(static_cast<int>(std::max<qsizetype>(TypingLength(box), text.size())));
    box->setText(text);
    if (rules)
        rules->SetStoring(false);
    box->setProperty(kStoredText, box->text());
}

void SetStoredText(QTextEdit* box, const QString& text)
{
    LengthLimit* limit = nullptr;
    for (QObject* child : box->children())
        if (!limit)
            limit = dynamic_cast<LengthLimit*>(child);
    if (limit)
        limit->SetStoring(true);
    box->setPlainText(text);
    if (limit)
        limit->SetStoring(false);
    box->setProperty(kStoredText, box->toPlainText());
}

bool ShowsStoredText(const QLineEdit* box)
{
    const QVariant stored = box->property(kStoredText);
    return stored.isValid() && stored.toString() == box->text();
}

bool ShowsStoredText(const QTextEdit* box)
{
    const QVariant stored = box->property(kStoredText);
    return stored.isValid() && stored.toString() == box->toPlainText();
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setDateRange(kFirstDate, kLastDate);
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
