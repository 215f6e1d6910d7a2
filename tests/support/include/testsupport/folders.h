#pragma once
// Shared test fixtures that need QtCore only: how long a test waits, environment variables set for a while, a
// temporary program folder, the built program and source folders, a user without a runtime folder, files' modes
// applied to root, and whether the user's primary group is shared.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// How long, in milliseconds, a test waits for something that must happen (a process to end or answer, a window
// to show): only a failure waits this long, so it is generous enough for a machine with every core busy.
constexpr int kPatienceMs = 60'000;

// While it lives, the environment variables set or unset through it hold what it was told; afterwards each is as
// it was before, unset again where it was unset (however the test ends: an ASSERT that returns early too).
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const char* name, const QByteArray& value) { Set(name, value); }
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    void Set(const char* name, const QByteArray& value);
    void Unset(const char* name);

private:
    void Save(const char* name);
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;  // name, value before (none: unset)
};

// While it lives: no runtime folder (XDG_RUNTIME_DIR and XDG_CACHE_HOME unset), and a home folder and a temporary
// folder ($TMPDIR) of its own; the environment as it was afterwards.
class NoRuntimeFolder {
public:
    NoRuntimeFolder();
    void SetHome(const QString& home);
    QString home() const { return home_.path(); }
    QString tmp() const { return tmp_.path(); }

private:
    EnvironmentGuard environment_;
    QTemporaryDir home_;
    QTemporaryDir tmp_;
};

// The bytes of the file `path` once it exists, after waiting for it at most kPatienceMs; empty when it never comes.
// For a file its writer makes whole under another name and then renames, as the test programs that write down how
// they were started do.
QByteArray WaitForFile(const QString& path);

// A fresh copy of the built program folder (executable, libraries, data, an empty database) in a
// temporary folder, with a registry file of its own. It becomes the program folder (rt::AppPath) and
// the current folder while the object lives.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;  // path() + "/" + relative
    QString registryFile() const { return registry_; }
    // Registers the folder's own libzaved.so into its registry with its kregsvr; true on success.
    bool RegisterEngine() const;

private:
    QTemporaryDir dir_;
    QString registry_;
    QString oldCurrent_;
    QByteArray oldRegistry_;
};

// The built program folder and the source folder, from the environment ctest gives.
QString BuiltProgramFolder();
QString SourceFolder();
// Copies a folder tree; returns false on any failure.
bool CopyTree(const QString& from, const QString& to);
// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);

// Adds the entries `entries` to the access control list of `path`, as `setfacl -m` takes them ("u:nobody:rwx",
// "g:adm:rw,m::r"); "%u" stands for the user's own id and "%g" for its primary group's. "" when done; otherwise why
// it cannot be done on this machine (no setfacl, or a file system without such lists), for GTEST_SKIP. Any other
// failure of setfacl (an entry it does not take) fails the calling test as well.
QString AddAclEntries(const QString& path, const QString& entries);

// Whether the process `pid` has ended (or is only left for its parent to collect) within kPatienceMs.
bool ProcessEnds(qint64 pid);

// Why the user's primary group, the group of the files a test makes, may hold another user: the test runs under
// another group, the group lists another member, or another user has it as primary group. "" when the group is the
// user's alone (as the trust check wants of a group that may write code), for GTEST_SKIP otherwise.
QString PrimaryGroupShared();

// A folder for test artefacts (screenshots, PDFs) kept after the run: <build>/artefacts.
QString ArtefactFolder();

// While it lives, the calling thread is held to the files' modes as any user is: a test run by root gives
// up, for the moment, the privilege of reading, writing and entering what the modes deny (it is taken
// back at the end), and so do the programs it starts meanwhile. Nothing changes for a test that is not run by
// root. Tests of unreadable and read-only files and folders use it.
class ModesApply {
public:
    ModesApply();
    ~ModesApply();
    ModesApply(const ModesApply&) = delete;
    ModesApply& operator=(const ModesApply&) = delete;

private:
    bool dropped_ = false;
    int secureBits_ = -1;  // as they were, when they were changed
};

}  // namespace testsupport
