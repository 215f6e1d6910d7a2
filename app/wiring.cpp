// The one place that connects the main window's menu commands to the handlers each menu's module defines.
#include "wiring.h"

#include "add/AddCommands.h"
#include "delete/DeleteCommands.h"
#include "reports/ReportCommands.h"
#include "shell/MainCommands.h"
#include "update/UpdateCommands.h"

void WireCommands(frmMain& window)
{
    WireMainCommands(window);
    WireAddCommands(window);
    WireUpdateCommands(window);
    WireDeleteCommands(window);
    WireReportCommands(window);
}
