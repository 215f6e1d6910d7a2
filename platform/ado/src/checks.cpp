// Checks of a whole database file, and copies of it made through the database itself.
#include "internal.h"

#include "rt/errors.h"

#include <QFileInfo>
#include <optional>
#include <sqlite3.h>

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
    case SQLITE_AUTH: return Trouble::NoAccess;
    default: return Trouble::Damaged;  // damaged pages, disk errors, a bad format
    }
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
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {Trouble::Missing, errGeneric, QStringLiteral("Could not find file '%1'.").arg(path)};
    if (info.isDir())
        return {Trouble::Damaged, errGeneric, QStringLiteral("'%1' is a folder, not a database file.").arg(path)};
    if (info.size() == 0)
        return {Trouble::Damaged, errGeneric, QStringLiteral("The file '%1' is empty.").arg(path)};
    if (info.size() % kSmallestPage != 0)
        return {Trouble::Damaged, errGeneric,
                QStringLiteral("The file '%1' is cut short: its %2 bytes are not a whole number of database pages.")
                    .arg(path)
                    .arg(info.size())};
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
