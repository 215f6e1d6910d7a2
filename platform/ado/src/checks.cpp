// Checks of a whole database file, and copies of it made through the database itself.
#include "internal.h"

#include "rt/errors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado {

namespace {

// Every page of a database file is at least this long, and the file is a whole number of pages.
constexpr qint64 kSmallestPage = 512;
constexpr int kDamageLinesShown = 3;

Trouble TroubleOf(int native, const QString& path)
{
    switch (native & 0xff) {
    case SQLITE_OK: return QFileInfo(path).isReadable() ? Trouble::Damaged : Trouble::NoAccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Trouble::Locked;
    case SQLITE_NOTADB: return Trouble::NotOpened;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_IOERR:  // the disk or the system failed a read or a write: the file itself may well be sound
    case SQLITE_FULL:
    case SQLITE_NOMEM: return Trouble::NoAccess;
    default: return Trouble::Damaged;  // damaged pages, a bad format
    }
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether this user may write `path` (a file or a folder), by the effective user and its privileges.
bool Writable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// What can be told of a database file before it is opened: that it cannot be reached or read, that it is no
// database at all (empty, cut short, zero bytes only, a database without encryption), or that changes cut
// short wait in its journal and cannot be rolled back here. Nothing when none of these holds.
std::optional<DatabaseCheck> TroubleBeforeOpening(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    struct stat st { };
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return DatabaseCheck{Trouble::Missing, errGeneric, QStringLiteral("Could not find file '%1'.").arg(path)};
        if (error == EACCES)
            return DatabaseCheck{
                Trouble::NoAccess, errGeneric,
                QStringLiteral("The folder '%1' cannot be searched by this user (permission denied), so the file '%2' "
                               "cannot be reached.")
                    .arg(folder, path)};
        return DatabaseCheck{Trouble::NoAccess, errGeneric,
                             QStringLiteral("The file '%1' cannot be examined: %2.").arg(path, SystemError(error))};
    }
    if (S_ISDIR(st.st_mode))
        return DatabaseCheck{Trouble::Damaged, errGeneric,
                             QStringLiteral("'%1' is a folder, not a database file.").arg(path)};
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return DatabaseCheck{Trouble::NoAccess, errGeneric,
                             QStringLiteral("The file '%1' cannot be read by this user: %2 (its mode is %3).")
                                 .arg(path, SystemError(error))
                                 .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))};
    }
    QByteArray head(4096, '\0');
    qint64 got = 0;
    int readError = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (readError != 0)
        return DatabaseCheck{Trouble::NoAccess, errGeneric,
                             QStringLiteral("The file '%1' cannot be read: %2.").arg(path, SystemError(readError))};
    head.truncate(got);
    if (st.st_size == 0)
        return DatabaseCheck{Trouble::Damaged, errGeneric, QStringLiteral("The file '%1' is empty.").arg(path)};
    if (st.st_size % kSmallestPage != 0)
        return DatabaseCheck{Trouble::Damaged, errGeneric,
                             QStringLiteral(
                                 "The file '%1' is cut short: its %2 bytes are not a whole number of database pages.")
                                 .arg(path)
                                 .arg(qint64(st.st_size))};
    if (!head.isEmpty() && head.count('\0') == head.size())
        return DatabaseCheck{Trouble::Damaged, errGeneric,
                             QStringLiteral("The file '%1' begins with %2 zero bytes: it holds no database.")
                                 .arg(path)
                                 .arg(head.size())};
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return DatabaseCheck{Trouble::Damaged, errGeneric,
                             QStringLiteral("The file '%1' is a database without encryption, not an encrypted "
                                            "collection database: another file has taken its place.")
                                 .arg(path)};
    // A journal left by a write that was cut short is rolled back when the file is opened; that needs the
    // file and its folder to be writable. Without, the file is intact but cannot be used until it is.
    const QString journal = path + QStringLiteral("-journal");
    struct stat js { };
    if (::stat(QFile::encodeName(journal).constData(), &js) == 0 && js.st_size > 0) {
        const QString notWritable = !Writable(folder) ? folder : (!Writable(path) ? path : QString());
        if (!notWritable.isEmpty())
            return DatabaseCheck{
                Trouble::NoAccess, errGeneric,
                QStringLiteral("Changes that a program ended before finishing left in '%1' must be rolled back before "
                               "the database can be used, and that needs '%2' to be writable by this user; it is not "
                               "(permission denied). The database file itself is intact.")
                    .arg(journal, notWritable)};
    }
    return std::nullopt;
}

// The connection string with another data source; the last "Data Source" of a string is the one that counts.
QString WithSource(const QString& connectionString, const QString& file)
{
    QString quoted = file;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return connectionString + QStringLiteral(";Data Source=\"") + quoted + QStringLiteral("\";");
}

// What the database's own check and the table list find wrong on an open connection; nothing when all is well.
std::optional<QString> DamageFound(Connection& connection, bool thorough, const QStringList& tables)
{
    // The check reads every page with the connection's page cache, sized for the whole file, and so costs more
    // than with the library's own small one (the memory of every page is new): the pages stay with the handle it
    // hands back, and the first list after start-up reads none of them again. With the small cache the list
    // reads and decrypts them all itself, which costs it twice what the check saves (bench_check).
    const RecordsetPtr rs = connection.Execute(thorough ? QStringLiteral("PRAGMA integrity_check")
                                                        : QStringLiteral("PRAGMA quick_check"));
    QStringList found;
    for (; rs && !rs->AtEOF(); rs->MoveNext())
        found << rs->Fields(0).toString();
    if (found != QStringList{QStringLiteral("ok")}) {
        const qsizetype more = found.size() - kDamageLinesShown;
        QString text = QStringLiteral("The database's check found damage: ") +
                       found.mid(0, kDamageLinesShown).join(QStringLiteral("; "));
        if (more > 0)
            text += QStringLiteral(" (and %1 more)").arg(more);
        return text + QLatin1Char('.');
    }
    for (const QString& table : tables) {
        const RecordsetPtr named = connection.Execute(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
        if (!named || named->AtEOF())
            return QStringLiteral("The table '%1' is missing: this is not the database expected.").arg(table);
    }
    return std::nullopt;
}

}  // namespace

DatabaseCheck CheckDatabase(const QString& connectionString, const CheckOptions& options)
{
    Connection connection;
    connection.ConnectionString = options.file.isEmpty() ? connectionString
                                                         : WithSource(connectionString, options.file);
    const QString path = connection.DataSourcePath();
    if (path.isEmpty())
        return {Trouble::Missing, errGeneric, QStringLiteral("Could not find file '%1'.").arg(path)};
    if (const std::optional<DatabaseCheck> found = TroubleBeforeOpening(path))
        return *found;
    try {
        connection.Open();
        const std::optional<QString> damage = DamageFound(connection, options.thorough, options.tables);
        connection.Close();
        if (damage)
            return {Trouble::Damaged, errGeneric, *damage};
    } catch (const rt::RuntimeError& e) {
        const int native = connection.Errors().empty() ? 0 : connection.Errors().back().NativeError;
        return {TroubleOf(native, path), e.number(), e.description()};
    }
    return {};
}

void CopyDatabase(const QString& connectionString, const QString& target)
{
    Connection connection;
    connection.ConnectionString = connectionString;
    connection.Open();
    if (const std::optional<QString> damage = DamageFound(connection, false, {}))
        rt::Raise(errGeneric, *damage + QStringLiteral(" The database was not copied."));
    // The copy is keyed with the same password and a salt of its own, so it opens as the database does.
    const QString password =
        detail::ParseConnectionString(connectionString).value(QStringLiteral("jet oledb:database password"));
    connection.Execute(QStringLiteral("ATTACH DATABASE ? AS kestrova_copy KEY ?"), {target, password});
    try {
        connection.Execute(QStringLiteral("SELECT sqlcipher_export('kestrova_copy')"));
    } catch (const rt::RuntimeError&) {
        try {
            connection.Execute(QStringLiteral("DETACH DATABASE kestrova_copy"));
        } catch (const rt::RuntimeError&) {
        }
        throw;
    }
    connection.Execute(QStringLiteral("DETACH DATABASE kestrova_copy"));
    connection.Close();

    const DatabaseCheck copy = CheckDatabase(connectionString, {.file = target, .thorough = true, .tables = {}});
    if (copy.trouble != Trouble::None)
        rt::Raise(errGeneric, QStringLiteral("The copy failed its check: ") + copy.description);
}

}  // namespace ado
