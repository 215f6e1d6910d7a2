// Events, waits, the whole-second clock and the busy signal of a blocking wait.
#include "rt/waits.h"

#include <QElapsedTimer>
#include <QTimer>
#include <ctime>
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

TEST(WaitWholeSeconds, LetsEventsRunAndDoesNotSpin)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    QElapsedTimer wall;
    wall.start();
    std::clock_t cpu0 = std::clock();
    WaitWholeSeconds(0);
    const double cpuSeconds = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    EXPECT_TRUE(fired);
    EXPECT_LE(wall.elapsed(), 1'100);
    // Sleeping between tests: far less processor time than the time waited.
    EXPECT_LT(cpuSeconds, 0.5 * (wall.elapsed() / 1000.0) + 0.05);
}

TEST(ShowBusyUntilIdle, ShowsWhatIsSetAndNothingWithoutTheWidgetsPart)
{
    ShowBusyUntilIdle();  // this process has no widgets part: nothing is set, nothing happens
    int shown = 0;
    SetBusyIndicator([&] { ++shown; });
    ShowBusyUntilIdle();
    EXPECT_EQ(shown, 1);
    SetBusyIndicator({});
    ShowBusyUntilIdle();
    EXPECT_EQ(shown, 1);
}
