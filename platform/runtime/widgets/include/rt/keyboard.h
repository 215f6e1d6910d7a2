#pragma once
// Where the keyboard goes when a window of the program that had it closes.

namespace rt {

// From now on, when a modal window that has the keyboard (a message box, a dialog) closes, the keyboard goes to
// the window beneath it: the next modal window still open, else the window it belongs to. A window manager does
// so by itself; without one, X gives the keyboard to the whole screen, where the program takes no keys until it
// is clicked. Called once at program start; calling it again does nothing.
void ReturnKeyboardAfterModalWindows();

}  // namespace rt
