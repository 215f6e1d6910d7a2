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
// Opens the database found by CheckDatabase, which rolls back what a write cut short by a crash left
// pending, and checks it (quick_check, both tables there). When it cannot be used: one critical message
// naming the cause (password setting, damaged file with the last good backup named, locked by another
// program, no access), logged with the start-up banner, and false; the caller ends the program.
bool CheckDatabaseOpens();
void OfferBackup();
void BackupDatabase();
// Loads the owner's name, or shows the first-run owner form when the owner table holds no row. An
// owner table that cannot be read is reported as CheckDatabaseOpens does, and the program ends.
void CheckOwner();

// Makes a backup copy of the database "\voravizu\zaved.ryx" in "\DBackup\zaved.ryx" (both under the
// program folder) through the database itself: the copy goes to a new owner-only file in the backup
// folder, must pass the database's integrity check, is written to the disk, and only then takes the place
// of the previous backup in one step (the folder written to the disk after). A damaged database is never
// copied. True when the new copy is in place; otherwise the previous backup is left as it was.
bool CopyDatabaseToBackup();

// What start-up leaves behind: the main window, the hidden first-run owner form, the instance lock.
extern frmMain* theMainForm;
extern frmAddOwner* theFirstRunForm;
extern std::unique_ptr<SingleInstance> theInstance;
