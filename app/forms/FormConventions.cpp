// Caption highlighting with Enter-key navigation, and the form error handling.
#include "FormConventions.h"

#include "rt/events.h"
#include "rt/forms.h"
#include "rt/msgbox.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {
void SetLook(QLabel* label, bool bold, uint32_t colour)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, rt::VbColor(colour));
    label->setPalette(palette);
}
}  // namespace

CaptionHighlighter::CaptionHighlighter(QObject* parent, QVector<QLabel*> lblData, QVector<Field> fields,
                                       QVector<EnterMove> moves)
    : QObject(parent), fields_(std::move(fields)), moves_(std::move(moves))
{
    for (QLabel* label : lblData)
        lblData_.append(label);
    for (const Field& field : fields_)
        field.control->installEventFilter(this);
    for (const EnterMove& move : moves_)
        move.textBox->installEventFilter(this);
}

void CaptionHighlighter::GotFocus(int caption)
{
    if (caption >= 0 && caption < lblData_.size())
        SetLook(lblData_[caption], true, 0x00FF0000);
}

void CaptionHighlighter::LostFocus(int caption)
{
    if (caption >= 0 && caption < lblData_.size())
        SetLook(lblData_[caption], false, 0x00000000);
}

void CaptionHighlighter::KeyPress(QWidget* textBox, int16_t& keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    for (const EnterMove& move : moves_) {
        if (move.textBox != textBox)
            continue;
        QWidget* next = move.successor;
        // A move that cannot be made is skipped; the key stays consumed.
        if (!next->isEnabled() || !next->isVisible())
            return;
        // Not a Tab move: a text box taking the focus this way keeps its caret and selects nothing,
        // unless the table asks for the selection.
        next->setFocus(Qt::OtherFocusReason);
        if (move.selectText)
            if (auto* box = qobject_cast<QLineEdit*>(next)) {
                box->setCursorPosition(0);
                box->cursorForward(true, static_cast<int>(box->text().size()));
            }
        return;
    }
}

bool CaptionHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // A combo box's own line edit passes its focus events to the combo box, which is the field.
        for (const Field& field : fields_) {
            if (field.control != watched)
                continue;
            if (type == QEvent::FocusIn)
                GotFocus(field.caption);
            else
                LostFocus(field.caption);
        }
    } else if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter of either key, also with Shift, gives the character 13; with Ctrl it is a line feed.
        const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && others == Qt::NoModifier) {
            for (const EnterMove& move : moves_) {
                if (move.textBox != watched)
                    continue;
                int16_t keyAscii = 13;
                KeyPress(move.textBox, keyAscii);
                return keyAscii == 0;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

rt::Handler FormErrorHandler(QWidget* form, const QString& noRecordsText)
{
    return [form, noRecordsText](const rt::RuntimeError& error) {
        if (error.number() == rt::errInvalidUseOfNull)
            return rt::Resume::Next;
        rt::SetFormPointer(form, rt::Pointer::Default);
        if (error.number() == rt::errNoCurrentRecord)
            rt::MsgBox(noRecordsText, rt::Buttons::OK, rt::Icon::Exclamation);
        else
            rt::MsgBox(QStringLiteral("Error: %1 - %2").arg(error.number()).arg(error.description()), rt::Buttons::OK,
                       rt::Icon::None);
        rt::Err().Clear();
        return rt::Resume::Exit;
    };
}
