// Letting events run, waits, the clock behind them and the busy signal of a blocking wait.
#include "rt/waits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <chrono>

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
