#pragma once
// Start-up's engine: the registration of the program folder's library, the trust check of the folder's code, and
// the first engine, whose class object every later engine comes from (NewEngine, forms/modGlobal.h).
#include "zaved/interface.h"

#include <QString>
#include <functional>
#include <memory>

// Start-up registers the program folder's library once (StartRegistration, WaitForRegistration) and then
// establishes the engine (EstablishEngine); every later engine comes from what it established (NewEngine), so that
// no form ever starts or waits for a process.
//
// Creates the first engine of this program folder's own library libzaved.so and keeps that library's class
// object for NewEngine. The program folder must pass ProgramFolderProblem, the registry must name its library,
// and the engine made must work on this folder's database; otherwise forgets any class object kept before and
// raises 429 with one description naming the library the registry holds and ours, and why ours is not there
// (what ProgramFolderProblem found, or how the registration ended). Another folder's library is never loaded.
// Starts and waits for nothing.
std::shared_ptr<_Engine> EstablishEngine();
// The same, with what ProgramFolderProblem found at this start (StartRegistration's answer): the folder is not
// examined again before the load, which examines the very file it loads.
std::shared_ptr<_Engine> EstablishEngine(const QString& folderProblem);
// Why the program folder's own code may not be loaded or run, or what the program reads from it may not be read, in
// words that can follow "Cannot create object: ": its library libzaved.so can be changed by other users
// (com::LibraryTrustProblem), or is a link to a file in another folder, whose engine would open that folder's
// database; its registration program can be changed; a library that the folder gives the program that is running
// (RunningProgram, whatever its name, when it lies in the folder), the registration program, libzaved.so or the help
// viewer can be, or one of those programs itself, or one of them looks for its libraries elsewhere or cannot be read
// (com::OwnFolderLibrariesProblem); or the folders Help, images or text, or anything in them, can be
// (com::TreeTrustProblem): the folder is then unsafe, and the words name the file, why, and the remedy. "" when
// nothing stands in the way (a program that is not there at all stands in nobody's way: nothing of it can run).
QString ProgramFolderProblem();
// The program that is running, as its real file (/proc/self/exe); "" when that cannot be told. Tests, whose own
// program lies elsewhere, name a program of their program folder instead.
extern std::function<QString()> RunningProgram;
// Whether the registry names this program folder's own library for the engine's class.
bool OwnEngineRegistered();
// Starts the silent registration of this program folder's library, hidden and not awaited; nothing is started
// when ProgramFolderProblem finds a problem. Until WaitForRegistration is over, this process takes in (as the
// system's child subreaper) every program that the registration's programs leave behind, so that it can end them.
// Returns what ProgramFolderProblem found ("" when nothing).
QString StartRegistration();
// Waits at most `ms` milliseconds, measured on rt::TheClock(), for the registration last started to end; true when
// it has ended (or none is running). One that is still running then is ended, and so is every program it started
// that is still there, whether it left the registration's process group and session or not, and whether the
// registration ended in time or not (each asked to end, then stopped and killed when it does not), so that nothing of
// it outlives the wait; for one that did not end in time, EstablishEngine then says so.
// `whileLong` runs once when the wait has lasted a moment (kRegistrationQuietMs), before it goes on letting events
// run (start-up shows that the program is starting); the usual registration ends long before.
bool WaitForRegistration(int ms, const std::function<void()>& whileLong = {});
// How long a registration may run before WaitForRegistration's `whileLong` shows that the program is starting.
inline constexpr int kRegistrationQuietMs = 500;
