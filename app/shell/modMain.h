#pragma once
// modMain: the start-up sequence.
#include <functional>
#include <memory>

class frmAddOwner;
class frmMain;
class SingleInstance;

// Connects the menu commands of a new main window to their handlers.
using CommandWiring = std::function<void(frmMain&)>;

// The entry point's work: returns the exit code when the program ends during start-up without
// ShutDown (another copy runs), or 0 once the main window is shown and the caller should run events.
// `wireCommands` connects the main window's commands as the window is made, before it loads.
int Main(const CommandWiring& wireCommands);

bool CheckDatabase();
// Makes the collection's place the user's alone and checks it (SecureCollection): true when nothing of it is in
// another user's reach. Otherwise one critical message names what is in the way (the first folder on the way to it
// that others may change; or every file and folder of another user's, and every link; or a read-only file system)
// and what mends it, and false; nothing of another user's has been opened or changed, and the caller ends the program
// with a non-zero status.
bool CheckCollection();
// Opens the database found by CheckDatabase, which rolls back what a write cut short by a crash left pending, and
// checks it (quick_check, both tables there); then makes sure the user may write the database and its folder. When
// it cannot be used: one critical message naming the cause (password setting; damaged file or no database, with the
// last good backup named; locked by another program; a file or folder that cannot be read or written, named with
// its mode, or a file system mounted read-only),
// logged with the start-up banner, and false; the caller ends the program with a non-zero status. The same when
// the collection's own lock (theInstance) could not be made.
bool CheckDatabaseOpens();
// Loads the owner's name, or shows the first-run owner form when the owner table holds no row. An
// owner table that cannot be read is reported as CheckDatabaseOpens does, and the program ends.
void CheckOwner();

// What start-up leaves behind: the main window, the hidden first-run owner form, the instance lock.
extern frmMain* theMainForm;
extern frmAddOwner* theFirstRunForm;
extern std::unique_ptr<SingleInstance> theInstance;
