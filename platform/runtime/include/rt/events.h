#pragma once
// Events, the whole-second clock and the mouse pointer.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>

class QWidget;

namespace rt {

// `DoEvents`: lets pending events run, then returns.
void DoEvents();

// Lets events run for at most `ms` milliseconds, sleeping inside the event wait (no busy loop).
void WaitEvents(int ms);

// The clock behind `Timer`-style whole-second waits. Tests replace it to drive time.
struct Clock {
    // The current date and time to the whole second (seconds since the epoch).
    std::function<qint64()> seconds;
    // Lets time pass while waiting about `ms` milliseconds (the default waits for events).
    std::function<void(int ms)> pause;
};
Clock& TheClock();
void ResetClock();

// Waits until the whole-second clock has moved on by more than `seconds` from the start (so more than
// `seconds` and at most `seconds` + 1 seconds), letting events run between the tests of the clock.
// `seconds` is read again in every round.
void WaitWholeSeconds(const int16_t& seconds);

// Mouse pointer values of the forms run time.
enum class Pointer { Default = 0, Arrow = 1, Hourglass = 11 };
// `Screen.MousePointer`: the application-wide override cursor.
void SetScreenPointer(Pointer pointer);
Pointer ScreenPointer();
// The busy pointer over every window from now until the event loop runs again: for a wait that blocks the
// user-interface thread (a database locked by another program). Nothing when the screen pointer is the
// hourglass already, or off the user-interface thread.
void ShowBusyUntilIdle();
// A form's `MousePointer`.
void SetFormPointer(QWidget* form, Pointer pointer);
Pointer FormPointer(const QWidget* form);

// `Unload`: closes a form's child window, or the form itself when it is not inside a frame.
void UnloadForm(QWidget* form);

}  // namespace rt
