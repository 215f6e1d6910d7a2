#pragma once
// Letting events run, waits that sleep inside the event wait, the clock behind the program's waits, and the
// busy signal of a wait that blocks the user-interface thread.
#include <QtGlobal>
#include <cstdint>
#include <functional>

namespace rt {

// `DoEvents`: lets pending events run, then returns.
void DoEvents();

// Lets events run until `ms` milliseconds have passed on the program's clock (TheClock().milliseconds): each
// event is handled as it comes, and between events the wait sleeps inside the event wait (no busy loop, and no
// nap that leaves an event waiting). A wait of no time lets pending events run once. Without an application
// object it only lets the time pass (TheClock().sleep).
void WaitEvents(int ms);

// The clock behind the waits of the program: `Timer`-style whole-second waits, and the waits that must not let
// events run (the data layer's wait for a database another program holds locked). Tests replace its parts to
// drive time.
struct Clock {
    // The current date and time to the whole second (seconds since the epoch).
    std::function<qint64()> seconds;
    // Lets time pass while waiting about `ms` milliseconds (the default waits for events).
    std::function<void(int ms)> pause;
    // Milliseconds on a steady clock (never set back), to measure how long a wait has lasted.
    std::function<qint64()> milliseconds;
    // Lets about `ms` milliseconds pass without letting events run (the default sleeps the calling thread).
    std::function<void(int ms)> sleep;
};
Clock& TheClock();
void ResetClock();

// Waits until the whole-second clock has moved on by more than `seconds` from the start (so more than
// `seconds` and at most `seconds` + 1 seconds), letting events run between the tests of the clock.
// `seconds` is read again in every round.
void WaitWholeSeconds(const int16_t& seconds);

// Called as a wait begins that blocks the user-interface thread (a database locked by another program): shows
// the user the program is busy until the event loop runs again. What it shows is set with SetBusyIndicator;
// the run-time layer's widgets part sets the busy pointer as it loads (see rt/events.h). Until then, as in a
// process without windows, it does nothing.
void ShowBusyUntilIdle();
// What ShowBusyUntilIdle does from now on; an empty function makes it do nothing. Returns what it did before.
std::function<void()> SetBusyIndicator(std::function<void()> show);

}  // namespace rt
