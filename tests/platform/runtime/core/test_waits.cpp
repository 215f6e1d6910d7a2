// Events, waits, the clock behind them and the busy signal of a blocking wait.
#include "rt/waits.h"

#include <QTimer>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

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
