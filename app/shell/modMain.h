#pragma once
// modMain: start-up.
#include <memory>

class frmAddOwner;
class frmMain;
class SingleInstance;

// The entry point's work: returns the exit code when the program ends during start-up without
// ShutDown (another copy runs), or 0 once the main window is shown and the caller should run events.
int Main();

bool CheckDatabase();
void OfferBackup();
void BackupDatabase();
void CheckOwner();

// Copies the database "\VoraVizu\zaved.ryx" to "\DBackup\zaved.ryx" through a temporary file in the
// backup folder, so a failed copy never destroys the previous backup. True when the copy is in place.
bool CopyDatabaseToBackup();

// What start-up leaves behind: the main window, the hidden first-run owner form, the instance lock.
extern frmMain* theMainForm;
extern frmAddOwner* theFirstRunForm;
extern std::unique_ptr<SingleInstance> theInstance;
