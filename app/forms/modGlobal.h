#pragma once
// modGlobal: the state all forms share, and the shared routines.
#include "ado/ado.h"
#include "zaved/interface.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
namespace picklist {
class ListRow;
}

// Shared state, plain and visible: every form reads and writes it directly.
extern std::shared_ptr<_Engine> objEngine;         // the engine created last
extern ado::RecordsetPtr rsMain;                   // one engine result at a time
extern const picklist::ListRow* itmList;           // the list row last added or picked
extern QString strOwnerName;                       // owner's full name
extern QString strProcedure;                       // procedure named in start-up error messages
extern std::shared_ptr<ado::Connection> conPrint;  // the spare report connection

// Closes and releases rsMain; always leaves the current error cleared.
void CloseRecordset();
// Whether an item of that ItemID is still stored (matched as the engine's statements match it, upper and
// lower case alike). A store that cannot be read, or is locked by another program, counts as still holding it;
// a lock is not waited for.
bool ItemStillStored(const QString& itemId);
// Trims the blanks around the text of every text box and rich text box of `form`.
void TrimControls(QWidget& form);
// Waits more than `seconds` and at most `seconds` + 1 seconds, letting events run. Always true.
bool WaitSeconds(const int16_t& seconds);
// Closes files, releases the data environment, the engine and conPrint, returns to the program folder,
// restores the pointer and ends the program at once, without running any window's closing handler.
// `status` is the process's exit status: 0 for an end the user chose, non-zero after a fatal message.
[[noreturn]] void ShutDown(int status = 0);
// The status the last ShutDown ended (or would have ended) the program with.
int ShutDownStatus();
// Reads a registry string (see GetRegHive for the flags); "" when it cannot be read.
QString ReadRegString(const QString& keyPath, const QString& valueName, bool classesRoot, bool currentConfig,
                      bool currentUser, bool dynData, bool localMachine, bool performanceData, bool users,
                      bool addBackslash);
// The root key of the first flag that is true, in this order; 0 when none is.
long GetRegHive(bool classesRoot, bool currentConfig, bool currentUser, bool dynData, bool localMachine,
                bool performanceData, bool users);

// The engine of this program folder. Start-up (shell/EngineStartup.h) registers the program folder's library once,
// checks it, and keeps the class object of its engine here; every later engine comes from that class object, so
// that no form ever reads the registry, loads a library, or starts or waits for a process.
//
// The engine library of this program folder, libzaved.so beside the program: the only one whose engine opens this
// folder's database.
QString OwnEngineLibrary();
// Keeps `factory`, the class object of the engine that start-up established from the library `library`, for
// NewEngine; nullptr forgets what was kept.
void KeepEngineClassObject(const QString& library, com::IClassFactory* factory);
// Creates a new Engine from the class object kept for this program folder's library, without reading the
// registry or the library file again: another folder's registration, or a library file replaced (by a link to
// another folder's, say) while the program runs, changes nothing for it. With none kept for this program folder
// (start-up has not established it, or refused it) raises 429 and loads nothing.
std::shared_ptr<_Engine> NewEngine();

// Seams for shut-down: what releases the data environment (set by the reports), and how the program
// ends with ShutDownStatus() (tests replace it with one that throws ProgramEnded).
extern std::function<void()> ReleaseDataReport;
extern std::function<void()> EndProgram;
struct ProgramEnded { };
