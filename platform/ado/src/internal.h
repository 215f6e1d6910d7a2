#pragma once
// Pieces shared by the sources of the data layer.
#include "ado/ado.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::detail {

// The keys and values of a connection string ("Key=Value;..."), keys in lower case. Values may be
// quoted with ' or " (a doubled quote inside stands for one), so they can hold ";".
QHash<QString, QString> ParseConnectionString(const QString& text);

// The kind of value a result column hands back, from its declared type.
enum class Kind { Auto, Text, Single, Short, Int, Int64, Double, Date, DateTime, Blob };
Kind KindOfDeclaredType(const char* declaredType);

// The value of column `col` of the current row of `stmt` as `kind` says.
QVariant ReadValue(sqlite3_stmt* stmt, int col, Kind kind);

// Binds `value` to placeholder `index` (1-based). Returns false when the value is of a kind the layer
// cannot store.
bool BindValue(sqlite3_stmt* stmt, int index, const QVariant& value, int* sqliteResult);

// The raw-key text ("x'<64 hex digits>'") for `password` and the file's 16-byte salt, from the
// process's cache or derived now. `derived` tells which.
QByteArray RawKey(const QByteArray& password, const QByteArray& salt, bool* derived);
// Keeps a key that opened its file, so the next open of that file does not derive it again.
void RememberKey(const QByteArray& password, const QByteArray& salt, const QByteArray& rawKey);
bool KeyCacheEnabled();

// What tells a database file apart: device, inode, and the state that any change of content, owner or
// permissions moves (size, modification and status-change times, mode).
struct FileIdentity {
    quint64 device = 0, inode = 0, size = 0;
    qint64 modifiedNs = 0, changedNs = 0;
    quint32 mode = 0, owner = 0;
    bool operator==(const FileIdentity&) const = default;
};
// False when the file cannot be looked at (missing, no access); `isFolder` tells a folder.
bool Identify(const QByteArray& path, FileIdentity* identity, bool* isFolder);

// Idle connections: a closed connection whose file was opened with a password hands its database handle
// back here, and the next open of the same file with the same password takes it again, so the engine's
// open per call costs neither the key nor the file's opening. A handle is taken back only when the file is
// still the one it was opened on, unchanged since the handle was handed back (same identity); otherwise it
// is closed and the open starts afresh. `secret` is a hash of the password, never the password.
sqlite3* TakeIdle(const QByteArray& path, const QByteArray& secret, const FileIdentity& now);
void GiveIdle(const QByteArray& path, const QByteArray& secret, sqlite3* db);  // closes it when it cannot keep it
QByteArray Secret(const QByteArray& password);

// The rows of a recordset built by the layer.
struct RowSet {
    QStringList columns;
    std::vector<QVariantList> rows;
};
RecordsetPtr MakeRecordset(RowSet data);

}  // namespace ado::detail
