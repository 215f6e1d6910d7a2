// Events, waits, the clock behind them and the busy signal of a blocking wait.
#include "rt/waits.h"

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace rt;

namespace {
// A clock that advances by `step` milliseconds of driven time at every pause.
struct DrivenClock {
    qint64 ms = 10'000'500;  // half way through a second
    int pauses = 0;
    void install()
    {
        TheClock().seconds = [this] { return ms / 1000; };
        TheClock().pause = [this](int step) {
            ms += step;
            ++pauses;
        };
    }
    ~DrivenClock() { ResetClock(); }
};
}  // namespace

TEST(WaitWholeSeconds, LastsMoreThanTheSecondsAndAtMostOneMore)
{
    struct Case {
        int16_t seconds;
        qint64 startMs;
        qint64 minMs;
        qint64 maxMs;
    };
    const Case cases[] = {
        {0, 10'000'500, 1, 1'000},                                     // ends at the next change of second
        {0, 10'000'000, 1, 1'000},     {1, 10'000'500, 1'001, 2'000},  // between one and two seconds
        {1, 10'000'990, 1'001, 2'000}, {3, 10'000'000, 3'001, 4'000},
    };
    for (const Case& c : cases) {
        DrivenClock clock;
        clock.ms = c.startMs;
        clock.install();
        WaitWholeSeconds(c.seconds);
        const qint64 waited = clock.ms - c.startMs;
        EXPECT_GT(waited, c.minMs - 1) << c.seconds << " from " << c.startMs;
        EXPECT_LE(waited, c.maxMs) << c.seconds << " from " << c.startMs;
        EXPECT_GT(clock.pauses, 0);
    }
}

// Between two tests of the clock the wait always pauses, for a stretch of time rather than none: it does not
// spin on the clock. A one-second wait tests it a few dozen times, not thousands.
TEST(WaitWholeSeconds, PausesBetweenTestsOfTheClock)
{
    DrivenClock clock;
    clock.install();
    int reads = 0, readsSincePause = 0, mostReadsInARow = 0, shortestPause = INT_MAX;
    TheClock().seconds = [&] {
        ++reads;
        mostReadsInARow = std::max(mostReadsInARow, ++readsSincePause);
        return clock.ms / 1000;
    };
    TheClock().pause = [&](int ms) {
        shortestPause = std::min(shortestPause, ms);
        readsSincePause = 0;
        clock.ms += ms;
        ++clock.pauses;
    };
    WaitWholeSeconds(1);
    EXPECT_LE(mostReadsInARow, 2);  // the start and the first test; then one test after each pause
    EXPECT_GE(shortestPause, 10);
    EXPECT_LE(reads, 200);
}

// The program's milliseconds clock, driven by the test: it stands still unless the test moves it on.
struct DrivenMilliseconds {
    qint64 ms = 7'000'000;
    int reads = 0;
    DrivenMilliseconds()
    {
        TheClock().milliseconds = [this] {
            ++reads;
            return ms;
        };
    }
    ~DrivenMilliseconds() { ResetClock(); }
};

// A wait handles every event as it comes, and ends as the program's clock has moved on by its time. Here each
// event moves the driven clock on by 1 ms: a wait of 100 ms handles exactly 100 of them and ends with the clock
// 100 ms on. A wait that took its end from another clock ends before or after that, and one that let events
// wait while it napped handles fewer of them.
TEST(WaitEvents, HandlesEachEventAsItComesAndEndsWhenTheClockHasMovedOnByItsTime)
{
    struct Case {
        const char* what;
        // Starts events that each call `step`; they stop when the returned object ends.
        std::function<std::unique_ptr<QObject>(const std::function<void()>& step)> start;
    };
    const Case cases[] = {
        {.what = "a timer of no time",
         .start =
             [](const std::function<void()>& step) {
                 auto timer = std::make_unique<QTimer>();
                 timer->setInterval(0);
                 QObject::connect(timer.get(), &QTimer::timeout, step);
                 timer->start();
                 return std::unique_ptr<QObject>(std::move(timer));
             }},
        {.what = "events posted one after the other",
         .start =
             [](const std::function<void()>& step) {
                 auto target = std::make_unique<QObject>();
                 QObject* to = target.get();
                 auto post = std::make_shared<std::function<void()>>();
                 *post = [to, step, weak = std::weak_ptr<std::function<void()>>(post)] {
                     QMetaObject::invokeMethod(
                         to,
                         [step, weak] {
                             step();
                             if (const auto next = weak.lock())
                                 (*next)();
                         },
                         Qt::QueuedConnection);
                 };
                 (*post)();
                 // The chain lives as long as its target.
                 QObject::connect(target.get(), &QObject::destroyed, [post]() mutable { post.reset(); });
                 return target;
             }},
    };
    for (const Case& c : cases) {
        DrivenMilliseconds clock;
        const qint64 start = clock.ms;
        int steps = 0;
        const std::unique_ptr<QObject> events = c.start([&] {
            ++steps;
            ++clock.ms;
        });
        WaitEvents(100);
        EXPECT_EQ(clock.ms - start, 100) << c.what;
        EXPECT_EQ(steps, 100) << c.what;
    }
}

// With nothing to do, a wait sleeps in the event wait until an event comes, and handles it then: an event
// posted from another thread once the wait sleeps ends it, after a round or two, not after a stream of them.
TEST(WaitEvents, SleepsUntilAnEventComes)
{
    DrivenMilliseconds clock;
    const qint64 start = clock.ms;
    QObject target;
    std::mutex lock;
    std::condition_variable asleep;
    bool sleeping = false;
    std::atomic<bool> posted{false};
    const QMetaObject::Connection blocks = QObject::connect(QAbstractEventDispatcher::instance(),
                                                            &QAbstractEventDispatcher::aboutToBlock, [&] {
                                                                const std::lock_guard<std::mutex> hold(lock);
                                                                sleeping = true;
                                                                asleep.notify_one();
                                                            });
    std::thread poster([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!asleep.wait_for(hold, std::chrono::seconds(20), [&] { return sleeping; }))
            return;
        posted = true;
        QMetaObject::invokeMethod(
            &target, [&] { clock.ms += 60'000; }, Qt::QueuedConnection);
    });
    // Should the wait never sleep, nothing is posted; this ends it then, and the test fails.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&] { clock.ms += 60'000; });
    stuck.start(30'000);
    const int readsBefore = clock.reads;
    WaitEvents(60'000);
    poster.join();
    QObject::disconnect(blocks);
    EXPECT_TRUE(posted);
    EXPECT_EQ(clock.ms - start, 60'000);
    // The start, and one look at the clock after each round.
    EXPECT_LE(clock.reads - readsBefore, 4);
}

// The program's own pause lets pending events run; its sleep, for waits inside a call that must not be
// entered again (a database statement), lets none run.
TEST(TheClock, ThePauseLetsEventsRunTheSleepDoesNot)
{
    ResetClock();
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    TheClock().sleep(1);
    EXPECT_FALSE(fired);
    TheClock().pause(1);
    EXPECT_TRUE(fired);

    fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    DoEvents();
    EXPECT_TRUE(fired);
}

TEST(ShowBusyUntilIdle, ShowsWhatIsSetAndNothingWithoutTheWidgetsPart)
{
    ShowBusyUntilIdle();  // this process has no widgets part: nothing is set, nothing happens
    int shown = 0;
    EXPECT_FALSE(SetBusyIndicator([&] { ++shown; }));
    ShowBusyUntilIdle();
    EXPECT_EQ(shown, 1);
    const std::function<void()> before = SetBusyIndicator({});
    ShowBusyUntilIdle();
    EXPECT_EQ(shown, 1);
    before();  // what was set is handed back, to be put back later
    EXPECT_EQ(shown, 2);
}
