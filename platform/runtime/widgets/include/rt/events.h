#pragma once
// The mouse pointer and unloading forms, with the events, waits and whole-second clock of rt/waits.h.
#include "rt/waits.h"

class QWidget;

namespace rt {

// Mouse pointer values of the forms run time.
enum class Pointer { Default = 0, Arrow = 1, Hourglass = 11 };
// `Screen.MousePointer`: the application-wide override cursor.
void SetScreenPointer(Pointer pointer);
Pointer ScreenPointer();
// A form's `MousePointer`.
void SetFormPointer(QWidget* form, Pointer pointer);
Pointer FormPointer(const QWidget* form);

// From the moment this library is loaded, ShowBusyUntilIdle (rt/waits.h) shows the busy pointer over every
// window until the event loop runs again; nothing when the screen pointer is the hourglass already, or off
// the user-interface thread.

// `Unload`: closes a form's child window, or the form itself when it is not inside a frame.
void UnloadForm(QWidget* form);
// Unloads a form once what runs now (its load, say) has ended; nothing if the form has gone by then.
void UnloadFormLater(QWidget* form);

}  // namespace rt
