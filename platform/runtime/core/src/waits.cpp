// Letting events run, waits, the clock behind them and the busy signal of a blocking wait.
#include "rt/waits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>

namespace rt {

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitEvents(int ms)
{
    // The wait is measured on the program's clock, so that a test that drives the clock ends it.
    const Clock& clock = TheClock();
    const qint64 end = clock.milliseconds() + std::max(ms, 0);
    if (!QCoreApplication::instance()) {
        for (qint64 left = end - clock.milliseconds(); left > 0; left = end - clock.milliseconds())
            clock.sleep(static_cast<int>(std::min<qint64>(left, INT_MAX)));
        return;
    }
    // Each round handles what is pending, or sleeps in the event wait until an event comes; the timer wakes
    // it at the end of the wait. (processEvents with a time limit would not sleep: it returns as soon as
    // nothing is pending.) A wait of no time lets pending events run once.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    qint64 left = end - clock.milliseconds();
    do {
        QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
        if (left > 0) {
            wake.start(static_cast<int>(std::min<qint64>(left, INT_MAX)));
            flags |= QEventLoop::WaitForMoreEvents;
        }
        QCoreApplication::processEvents(flags);
        left = end - clock.milliseconds();
    } while (left > 0);
}

static Clock DefaultClock()
{
    return Clock{
        .seconds = [] { return QDateTime::currentSecsSinceEpoch(); },
        .pause = [](int ms) { WaitEvents(ms); },
        .milliseconds =
            [] {
                return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
            },
        .sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); },
    };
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

static std::function<void()>& BusyIndicator()
{
    static std::function<void()> show;
    return show;
}

void ShowBusyUntilIdle()
{
    if (const std::function<void()>& show = BusyIndicator())
        show();
}

std::function<void()> SetBusyIndicator(std::function<void()> show)
{
    std::swap(BusyIndicator(), show);
    return show;
}

}  // namespace rt
