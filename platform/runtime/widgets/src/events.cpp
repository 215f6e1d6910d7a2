// Mouse pointers, the busy pointer of a blocking wait, and unloading forms.
#include "rt/events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace rt {

static Pointer& ScreenPointerState()
{
    static Pointer pointer = Pointer::Default;
    return pointer;
}

static Qt::CursorShape ShapeOf(Pointer pointer)
{
    switch (pointer) {
    case Pointer::Hourglass: return Qt::WaitCursor;
    case Pointer::Arrow:
    case Pointer::Default: return Qt::ArrowCursor;
    }
    return Qt::ArrowCursor;
}

// Counts the changes of the screen pointer, so that a busy pointer is taken back only where nothing changed it.
static int& ScreenPointerChanges()
{
    static int changes = 0;
    return changes;
}

void SetScreenPointer(Pointer pointer)
{
    ScreenPointerState() = pointer;
    ++ScreenPointerChanges();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (pointer != Pointer::Default)
        QApplication::setOverrideCursor(QCursor(ShapeOf(pointer)));
}

// The busy pointer over every window from now until the event loop runs again.
static void ShowBusyPointerUntilIdle()
{
    static bool shown = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (shown || !app || QThread::currentThread() != app->thread() || ScreenPointerState() == Pointer::Hourglass)
        return;
    shown = true;
    const int changes = ScreenPointerChanges();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(0, app, [changes] {
        shown = false;
        if (changes == ScreenPointerChanges() && QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
}

// Blocking waits of the layers below show the busy pointer from the moment this library is loaded.
[[maybe_unused]] static const bool busyPointerInstalled = (SetBusyIndicator(ShowBusyPointerUntilIdle), true);

Pointer ScreenPointer()
{
    return ScreenPointerState();
}

void SetFormPointer(QWidget* form, Pointer pointer)
{
    if (!form)
        return;
    form->setProperty("rtMousePointer", static_cast<int>(pointer));
    if (pointer == Pointer::Default)
        form->unsetCursor();
    else
        form->setCursor(ShapeOf(pointer));
}

Pointer FormPointer(const QWidget* form)
{
    if (!form)
        return Pointer::Default;
    return static_cast<Pointer>(form->property("rtMousePointer").toInt());
}

void UnloadForm(QWidget* form)
{
    if (!form)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

void UnloadFormLater(QWidget* form)
{
    QTimer::singleShot(0, form, [form = QPointer<QWidget>(form)] { UnloadForm(form); });
}

}  // namespace rt
