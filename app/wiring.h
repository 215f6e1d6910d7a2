#pragma once
// The one place that connects the main window's menu commands to the handlers each menu's module defines.
class frmMain;

// Connects every menu command of `window` that the window does not handle itself: the Update and Help
// commands of the main window, File > Add New, Update, Utils > Delete and Reports.
void WireCommands(frmMain& window);
