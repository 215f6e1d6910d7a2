#pragma once
// Code that no other user can change: a code file opened once and examined as it was opened, and the libraries
// and programs loaded or run from that same open file, so that a file put in its place after the check never runs.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

class QProcess;

namespace com {

namespace detail {
// An open descriptor, closed when the object goes; it moves, never copies.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) { }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) { }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held, and holds `fd` instead.
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};
}  // namespace detail

// A code file (a library, or a program such as the registration program or the help viewer) opened for the trust
// check. Open() follows links to the real file, opens its folder, then the file within that folder without
// following a link, and examines what it opened: the file and its folder must belong to the user or to root, and
// no other user may write either, by the mode bits or through an entry of its access control list. Write access
// for a group is accepted only where the group is the owner's private group (the owner's primary group, with no
// other member and no other user's primary group), as a umask of 002 leaves files; an entry that names the owner
// or root is no other user's. What stays open is the file itself, never reached by its name again.
class TrustedFile {
public:
    enum class Verdict {
        Trusted,  // it may be loaded or run
        Missing,  // no file by that name
        Refused,  // it may not be loaded or run: another user's, others may change it, or it cannot be examined
    };
    static TrustedFile Open(const QString& path);

    Verdict verdict() const { return verdict_; }
    bool trusted() const { return verdict_ == Verdict::Trusted; }
    // Why it may not be loaded or run, in words that can follow "is not loaded: ", naming the file or folder and
    // how others may change it ("the file \"...\" can be changed by other users (it is writable by group or
    // others)", or "(another user can write it through its access control list)", or "(another group can ...)");
    // "" when it may.
    QString problem() const { return problem_; }
    // The real file opened: its full path without links, as its folder was found when it was opened. "" when
    // nothing was opened.
    QString path() const { return path_; }
    // The open file (a descriptor that only names it, closed on exec): -1 unless trusted.
    int fd() const { return verdict_ == Verdict::Trusted ? fd_.get() : -1; }
    // Hands the descriptor over to the caller, who closes it; -1 unless trusted.
    int Release();

private:
    TrustedFile() = default;
    Verdict verdict_ = Verdict::Missing;
    QString problem_;
    QString path_;
    detail::Descriptor fd_;
};

// A library loaded from the file that passed the check.
struct TrustedLibrary {
    void* handle = nullptr;  // the loader's handle; nullptr when the library was not loaded
    QString path;            // the real file (TrustedFile::path)
    QString refusal;         // why it may not be loaded (TrustedFile::problem, of it or of a library it needs)
    QString error;           // why the loader could not load it, in its own words
};

// Loads the library `path` once it passes the check, from the open file the check examined, never again by its
// name: the system's loader loads it as /proc/self/fd/N. The libraries it needs that are not loaded yet and that
// its search path takes from its own folder ($ORIGIN) are checked and loaded the same way first, since the loader
// would look for them beside /proc/self/fd; one that needs libraries and looks for them anywhere but its own folder
// alone (its search path exactly $ORIGIN), or whose needs cannot be read, is refused. Each library stays loaded for the
// life of the process, one handle per real file, and is known by its real file (LoadedFrom). A library already loaded
// is checked again and its handle returned.
TrustedLibrary LoadTrustedLibrary(const QString& path);
TrustedLibrary LoadTrustedLibrary(TrustedFile file);

// The full path of the library file that holds `address` (an object or function in it): the real file for a
// library that LoadTrustedLibrary loaded, else the name the library was loaded by, made absolute. "" when no
// library holds the address. The library's own registration and its engine's database folder come from it.
QString LoadedFrom(const void* address);

// How the start of a program went.
struct ProgramStart {
    bool started = false;  // it was started (for a QProcess: started as far as start() tells; see below)
    QString refusal;       // why it may not be run (TrustedFile::problem); "" when it was not refused
    QString error;         // why it was not started although not refused (the file is missing, or exec failed)
};

// Starts `process` on the program file `path` with `arguments`, once the file passes the check, and so do the
// libraries it takes from its own folder ($ORIGIN; those the system's loader will load by their names), and theirs
// in turn (a refusal names the first that does not; a program or library whose needs cannot be read, or that needs
// libraries and looks for them anywhere but its own folder alone, is refused; a script needs nothing): the process runs
// the open file the check examined (exec of that file, never of its name again), with the real file's path as its first
// argument and as its /proc/self/exe. The process is started only when the file passed; a start that then fails comes
// as QProcess's own error (FailedToStart). Its program() then reads /proc/self/fd/N, which names nothing after the
// start: name the program by `path` in messages. The program is this process's child and is ended (SIGTERM) when the
// thread that started it ends: only the main thread starts programs here, so it ends when this process ends, however it
// ends. It leads a process group of its own (numbered by its process id), so that the caller can end it together with
// the programs it started (kill(-pid, ...)). A script runs too: its interpreter reads the open file.
ProgramStart StartTrustedProgram(QProcess& process, const QString& path, const QStringList& arguments);
// The same, for a program that runs on its own and outlives this one (as QProcess::startDetached), in a session
// of its own; exec failing is reported in `error`.
ProgramStart StartTrustedProgramDetached(const QString& path, const QStringList& arguments);

// Whether the code file `path` (a library, or a program such as the registration program) may be loaded or run,
// checked as TrustedFile::Open checks it: the file and its folder. Returns why not, in words that can follow "is not
// loaded: ", or "" when it may. What is checked by name may change before it is used: code is loaded or run from the
// very file its check examined (LoadTrustedLibrary, StartTrustedProgram).
QString LibraryTrustProblem(const QString& path);

// Why a library that one of the code files `paths` (programs or libraries) takes from its own folder ($ORIGIN) may
// not be loaded, and so on for what those libraries take from theirs, each checked as TrustedFile::Open checks it:
// the words of the first that does not pass (they name it), which can follow "is not loaded: "; "" when every one
// passes. A file of `paths` that is not there takes nothing; one that does not pass itself is named, since what it
// takes is read only from a file that passed: for a program, this is the check StartTrustedProgram makes before it
// starts it. A library that the system's loader has loaded already (this
// program's own) is checked all the same: that it has run cannot be undone, but it can be told.
QString OwnFolderLibrariesProblem(const QStringList& paths);

// Why the file or folder `path`, which the program reads with its own parsers (help, pictures, texts), may not be
// read: it, the folder that holds it, or anything a folder holds all the way down, belongs to another user (not root)
// or may be changed by one, checked as TrustedFile::Open checks a code file; a link is checked as the file or folder
// it leads to, with the folder that holds that. The words name the first that does not pass and why ("the folder
// \"...\" can be changed by other users (...)"), and can follow "is unsafe: "; "" when all pass, or nothing is there.
// What passed stays as it was checked until its owner (or root) changes it: no other user may give themselves the
// right to write it, nor replace it in a folder they may not write.
QString TreeTrustProblem(const QString& path);

// A folder reached from "/" down, each folder on the way opened without following a link and examined as it was
// opened, so that once it has passed, no other user can rename, move or replace anything on the way to it.
struct SafeFolder {
    detail::Descriptor fd;       // the folder itself (a descriptor that only names it), open when every folder passed
    QString unsafe;              // the first folder on the way that did not pass; "" when every one passed
    QString problem;             // why, in words that name it (as TrustedFile::problem names a code file's folder)
    std::optional<uid_t> owner;  // the owner of `unsafe`; nothing when it could not be examined
};
// Opens the folder `path` (its real path, without links) from "/" down. Each folder on the way must belong to the
// user or to root and be writable by no other user, as TrustedFile::Open wants of a code file's folder; a folder
// above `path` that others may write passes only when it is sticky (as /tmp is), since then none of them may rename
// or remove an entry that is not theirs: the next folder on the way, itself the user's or root's.
SafeFolder OpenSafeFolder(const QString& path);

namespace detail {
// Called with the real file's path between the check and the load or start of each file (tests put another file
// in its place there).
extern std::function<void(const QString& path)> AfterTrustCheck;
}  // namespace detail

}  // namespace com
