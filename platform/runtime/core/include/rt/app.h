#pragma once
// The program's identity and its folder (`App.Title`, `App.Major`, `App.Minor`, `App.Path`), and files
// and folders under it.
#include <QString>

namespace rt {

QString AppTitle();    // "Kestrova"
int AppMajor();        // 5
int AppMinor();        // 1
QString AppVersion();  // "5.1.1": major, ".", minor, ".1"

// The program folder: the folder of the running executable, or KESTROVA_PROGRAM_DIR when that is set
// (tests and tools), or what SetAppPath last set. No trailing separator.
QString AppPath();
void SetAppPath(const QString& folder);

// Resolves `path` written with "\" (or "/") separators. A path that begins with "\" is taken under the
// program folder; one that begins with "/" too, unless it is already a full Linux path of something that
// exists; any other relative path under the current folder. Each name matches the one that exists without regard to
// case; names that do not exist keep their spelling. "\VoraVizu\zaved.ryx" -> "<program folder>/voravizu/zaved.ryx".
QString ResolvePath(const QString& path);
// The same, taking a relative path under `base`.
QString ResolvePathUnder(const QString& base, const QString& relativePath);
// The folder in which ResolvePath looks for a path that begins with a separator, to tell whether it is
// already a full path: "/", unless a test points it at a temporary folder ("" restores "/").
void SetRootFolder(const QString& folder);

// Call first in main(): when TZ is unset, names the system's zone file in it, so that the C library
// reads the zone once instead of checking /etc/localtime again at every local date-time it makes.
void PinLocalTimeZone();

// The application's help file (`App.HelpFile`).
QString HelpFile();
void SetHelpFile(const QString& path);

// Current folder (`CurDir`, `ChDir`). There are no drives: ChDrive does nothing.
QString CurDir();
void ChDir(const QString& folder);  // raises 76 "Path not found" when it does not exist
void ChDrive(const QString& drive);

bool FileExists(const QString& path);  // after ResolvePath; a folder is not a file
bool DirExists(const QString& path);

// The user's own folder for the program's locks and sockets: $XDG_RUNTIME_DIR/kestrova, or without a runtime
// folder (or with one where that cannot be the user's own) $XDG_CACHE_HOME/kestrova (~/.cache/kestrova), never a
// name in a shared folder that anyone could take first.
// The folder is made 0700 when missing and used only when it is a real folder, not a link, that belongs to this
// user and that nobody else may enter; one of the user's that others could only read and enter (as an earlier
// version made it) is closed to them and used. "" when there is no such folder: what would live there is then not
// made; `refused`, when given, then receives the folder it could not use ("" when there is no home folder either).
QString UserRuntimeFolder(QString* refused = nullptr);
// Whether `path` fits the address of a local socket (107 bytes): a folder under a long home folder may leave no
// room for a socket's name, though a lock file there works.
bool FitsLocalSocket(const QString& path);

}  // namespace rt
