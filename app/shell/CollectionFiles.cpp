// Where the collection's files lie under the program folder, and how start-up reaches them: the
// connection with the password setting installed beside the database, the database check, owner-only modes.
#include "CollectionFiles.h"

#include "forms/FailedRead.h"
#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/errors.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

namespace {
QString UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && entry.pw_name)
        return QFile::decodeName(entry.pw_name);
    return QStringLiteral("user number %1").arg(uid);
}
}  // namespace

ForeignFile ForeignCollectionFile()
{
    const QString database = DatabaseFile();
    const QString collection = QFileInfo(database).absolutePath();
    const QString paths[] = {collection,
                             database,
                             database + QStringLiteral("-journal"),
                             database + QStringLiteral("-wal"),
                             database + QStringLiteral("-shm"),
                             PasswordSettingFile(),
                             CollectionLock(),
                             BackupFolder(),
                             BackupFile(),
                             rt::ErrorLogPath(rt::AppPath())};
    const uid_t user = ::geteuid();
    for (const QString& path : paths) {
        const QByteArray name = QFile::encodeName(path);
        struct stat link { };
        if (::lstat(name.constData(), &link) != 0)
            continue;
        struct stat target = link;
        if (S_ISLNK(link.st_mode) && ::stat(name.constData(), &target) != 0)
            target = link;  // a link that leads nowhere: only the link itself is there
        if (link.st_uid != user || target.st_uid != user)
            return {.path = path,
                    .folder = S_ISDIR(target.st_mode),
                    .owner = UserName(link.st_uid != user ? link.st_uid : target.st_uid)};
    }
    return {};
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
