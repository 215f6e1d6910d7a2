// Events, waits, mouse pointers and unloading forms.
#include "rt/events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QWidget>

namespace rt {

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitEvents(int ms)
{
    if (ms < 0)
        ms = 0;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // processEvents(flags, maxtime) returns as soon as the queue is empty; WaitForMoreEvents makes the
    // loop sleep until an event comes or the time is up.
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        if (!deadline.hasExpired())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, deadline.remainingTime())));
    } while (!deadline.hasExpired());
}

static Clock DefaultClock()
{
    return Clock{[] { return QDateTime::currentSecsSinceEpoch(); }, [](int ms) { WaitEvents(ms); }};
}

Clock& TheClock()
{
    static Clock clock = DefaultClock();
    return clock;
}

void ResetClock()
{
    TheClock() = DefaultClock();
}

void WaitWholeSeconds(const int16_t& seconds)
{
    const qint64 start = TheClock().seconds();
    // The clock is tested often enough to see each change of second; between tests the wait sleeps
    // in the event loop instead of spinning.
    while (TheClock().seconds() - start <= seconds)
        TheClock().pause(20);
}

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

void ShowBusyUntilIdle()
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

}  // namespace rt
