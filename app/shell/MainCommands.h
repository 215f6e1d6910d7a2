#pragma once
// The commands of the main window's menus (File > Add New, Update, Utils, Reports, Help).
#include <QString>
#include <functional>

class frmMain;
class QWidget;

// Connects the main window's own commands of the Update and Help menus (owner profile, help, about) to their
// handlers.
void WireMainCommands(frmMain& window);

// The first half of every record check: rsMain gets a new recordset, then what `refresh` puts there (the
// engine's answer). With no row, rsMain is closed, the window's pointer returns to the default and
// `noRecordsMessage` is shown. With no answer (the read failed: the database locked by another program, or
// any other failure) rsMain is closed, the pointer returns to the default, and the failure is named in one
// message that says what to do, and logged, as a failed read of `what` ("the Locomotive records"): never as
// no records. True when rows were found; rsMain still holds them then.
bool RecordsFound(frmMain& window, const std::function<void()>& refresh, const QString& noRecordsMessage,
                  const QString& what);

// The record check of the Update and Utils commands: asks the engine (`refresh` on objEngine) for the
// records of a kind (`what`); with none shows `noRecordsMessage`, with a failed read says so (see
// RecordsFound), otherwise shows the form made by `make` as a child window named `formName` (or brings the
// open one forward) and cascades.
void RecordCheck(frmMain& window, const std::function<void()>& refresh, const QString& noRecordsMessage,
                 const QString& what, const QString& formName, const std::function<QWidget*()>& make);

void mnuEditProfile_Click(frmMain& window);
void mnuHelpShowHelp_Click(frmMain& window);
void mnuHelpAbout_Click(frmMain& window);

// How the help viewer is started (tests replace it): program, arguments. Returns why the program may not be run
// (others could change it: com::TrustedFile), and then nothing runs; "" otherwise, whether it started or not.
extern std::function<QString(const QString&, const QStringList&)> StartHelpViewer;
