// Where the keyboard goes when a window of the program that had it closes.
#include "rt/keyboard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace rt {

namespace {

class KeyboardReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window that the program hides (one the user minimizes is hidden by the system, spontaneously).
        if (event->type() != QEvent::Hide || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // Only while the program has the keyboard, in this window or in another of its own (the window system may
        // not have said yet that this one has it, which it asked for as it opened).
        if (!window->isWindow() || !window->isModal() || window->windowType() == Qt::Popup ||
            !QGuiApplication::focusWindow())
            return false;
        // Once it has gone, and whatever it left open has shown: a box that follows at once takes the keyboard
        // itself, and keeps it.
        QPointer<QWidget> owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        QTimer::singleShot(0, this, [owner] {
            QWidget* beneath = QApplication::activeModalWidget();
            if (!beneath)
                beneath = owner;
            if (beneath && beneath->isVisible() && !beneath->isMinimized())
                beneath->activateWindow();
        });
        return false;
    }
};

}  // namespace

void ReturnKeyboardAfterModalWindows()
{
    static KeyboardReturn* installed = nullptr;
    if (installed || !QApplication::instance())
        return;
    installed = new KeyboardReturn(QApplication::instance());
    QApplication::instance()->installEventFilter(installed);
}

}  // namespace rt
