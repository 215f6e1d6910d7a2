// Where the collection's files lie under the program folder, and how start-up reaches them: the
// connection with the password setting installed beside the database, the database check, owner-only modes.
#include "CollectionFiles.h"

#include "forms/FailedRead.h"
#include "com/trust.h"
#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/errors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

// Files and folders under the program folder, whatever the file system holds at its root.
QString ProgramPath(const QString& relative)
{
    return rt::ResolvePathUnder(rt::AppPath(), relative);
}
QString DatabaseFile()
{
    return ProgramPath(QStringLiteral("voravizu/zaved.ryx"));
}
QString PasswordSettingFile()
{
    return ProgramPath(QStringLiteral("voravizu/zaved.ini"));
}
QString CollectionLock()
{
    return ProgramPath(QStringLiteral("voravizu/zaved.lock"));
}
QString BackupFolder()
{
    return ProgramPath(QStringLiteral("DBackup"));
}
QString BackupFile()
{
    return ProgramPath(QStringLiteral("DBackup/zaved.ryx"));
}

// The connection to the collection database with the password setting installed beside it, as the
// engine opens it.
QString DatabaseConnection()
{
    const QString database = DatabaseFile();
    return ado::DatabaseConnectionString(database, ado::ReadPasswordSetting(database));
}

void KeepItemIndex()
{
    // The column's own collation (it compares without regard to case), so that the engine's "ItemID = ?"
    // and "ORDER BY ItemID" both use it. A database another program holds is not waited for.
    const ado::NoLockWait once;
    ado::Connection connection;
    try {
        connection.ConnectionString = DatabaseConnection();
        connection.Open();
        connection.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS tblMain_ItemID ON tblMain (ItemID)"));
        connection.Close();
    } catch (const rt::RuntimeError& error) {
        // Not made this time: every lookup still finds its row, by reading the whole table, and the next start
        // tries again. Another program's lock passes by itself; any other cause (a full disk, a failing one) is
        // written to the error log, at every start that meets it.
        const ado::Error failure = ConnectionFailure(error, connection);
        if (ado::IsLock(failure))
            return;
        LogProgramError(rt::RuntimeError(failure.Number,
                                         QStringLiteral("The index on ItemID could not be made in the collection "
                                                        "database %1: %2 %3 works without it, only slower at "
                                                        "finding and listing items, and tries again at its next "
                                                        "start.")
                                             .arg(DatabaseFile(), failure.Description, rt::AppTitle())),
                        QStringLiteral("Item Index Procedure"));
    }
}

ado::DatabaseCheck CheckFile(const QString& file)
{
    return ado::CheckDatabase(DatabaseConnection(),
                              {.file = file, .tables = {QStringLiteral("tblMain"), QStringLiteral("tblOwner")}});
}

void KeepOwnerOnly(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
        ::chmod(name.constData(), st.st_mode & 07700);
}

bool WritableByUser(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

QString ModeText(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

QString AccountName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && entry.pw_name)
        return QFile::decodeName(entry.pw_name);
    return {};
}

QString UserName(uid_t uid)
{
    const QString name = AccountName(uid);
    return name.isEmpty() ? QStringLiteral("user number %1").arg(uid) : name;
}

std::function<void(const QString& path)> AfterCollectionEntryExamined;

namespace {
// Changes the mode of the file or folder open as `fd` (even one opened only to name it); 0 when done, else errno.
int ChangeOpenMode(int fd, mode_t mode)
{
    return ::chmod((QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd)).constData(), mode) == 0 ? 0 : errno;
}

// Whether this user may read the entry `name` of the open folder `folder` (through a link, what it leads to), and put
// a file of their own in its place there.
bool Copyable(int folder, const QByteArray& name)
{
    return ::faccessat(folder, name.constData(), R_OK, AT_EACCESS) == 0 &&
           ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

// The entry `path` of the open folder `folder`, examined without following a link. What is another user's, or a
// link, is added to `place` and left as it is; what is the user's loses, through what was opened, what the group and
// others may do with it, and stays open (only to name it) for what follows. Nothing is open when it is not there, or
// is not the user's alone.
com::detail::Descriptor Examine(int folder, const QString& path, CollectionPlace& place)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    com::detail::Descriptor entry(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode)) {
        struct stat target { };
        const bool leads = ::fstatat(folder, name.constData(), &target, 0) == 0;
        place.foreign.push_back(
            {.path = path,
             .folder = leads && S_ISDIR(target.st_mode),
             .link = true,
             .owner = {},
             .copyable = leads && (S_ISREG(target.st_mode) || S_ISDIR(target.st_mode)) && Copyable(folder, name),
             .target = leads ? QFileInfo(path).canonicalFilePath() : QString()});
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        place.foreign.push_back({.path = path,
                                 .folder = S_ISDIR(st.st_mode),
                                 .owner = UserName(st.st_uid),
                                 .copyable = S_ISREG(st.st_mode) && Copyable(folder, name),
                                 .target = {}});
        return {};
    }
    if ((st.st_mode & 0077) != 0) {
        if (const int error = ChangeOpenMode(entry.get(), st.st_mode & 07700); error == EROFS) {
            place.readOnly = true;
        } else if (error != 0) {
            place.unsafeFolder = path;
            place.unsafeProblem = QStringLiteral("the %1 \"%2\" cannot be made yours alone (%3)")
                                      .arg(S_ISDIR(st.st_mode) ? QStringLiteral("folder") : QStringLiteral("file"),
                                           path, QString::fromLocal8Bit(std::strerror(error)));
            place.unsafeOwner = st.st_uid;
            return {};
        }
    }
    if (AfterCollectionEntryExamined)
        AfterCollectionEntryExamined(path);
    return entry;
}

// Examines the folder `path` of the collection in the open program folder, and once it has passed and become the
// user's alone, its files `files` through it. Returns the folder, open when it passed.
com::detail::Descriptor ExamineFolder(int programFolder, const QString& path, const QStringList& files,
                                      CollectionPlace& place)
{
    com::detail::Descriptor folder = Examine(programFolder, path, place);
    struct stat st { };
    if (folder.get() < 0 || ::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};  // no folder there: the checks that follow say what is missing
    for (const QString& file : files)
        Examine(folder.get(), file, place);
    return folder;
}
}  // namespace

CollectionPlace SecureCollection()
{
    CollectionPlace place;
    const com::SafeFolder program = com::OpenSafeFolder(rt::AppPath());
    if (!program.unsafe.isEmpty()) {
        place.unsafeFolder = program.unsafe;
        place.unsafeProblem = program.problem;
        place.unsafeOwner = program.owner;
        return place;
    }
    const QString database = DatabaseFile();
    const com::detail::Descriptor collection = ExamineFolder(program.fd.get(), QFileInfo(database).absolutePath(),
                                                             {database, database + QStringLiteral("-journal"),
                                                              database + QStringLiteral("-wal"),
                                                              database + QStringLiteral("-shm"), PasswordSettingFile(),
                                                              CollectionLock()},
                                                             place);
    // Nothing can be saved on a file system mounted read-only, whatever the modes say.
    struct statvfs fs { };
    if (collection.get() >= 0 && ::fstatvfs(collection.get(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        place.readOnly = true;
    ExamineFolder(program.fd.get(), BackupFolder(), {BackupFile()}, place);
    Examine(program.fd.get(), rt::ErrorLogPath(rt::AppPath()), place);
    return place;
}

// Writes what is still in the system's buffers for `path` (a file or a folder) to the disk.
bool Sync(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return (::close(fd) == 0) && synced;
}
