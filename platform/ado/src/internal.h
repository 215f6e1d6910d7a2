#pragma once
// Pieces shared by the sources of the data layer.
#include "ado/ado.h"

#include "rt/bulk.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::detail {

// The keys and values of a connection string ("Key=Value;..."), keys in lower case. Values may be
// quoted with ' or " (a doubled quote inside stands for one), so they can hold ";".
QHash<QString, QString> ParseConnectionString(const QString& text);

// The kind of value a result column hands back, from its declared type.
enum class Kind { Auto, Text, Single, Short, Int, Int64, Double, Date, DateTime, Blob };
Kind KindOfDeclaredType(const char* declaredType);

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

// The columns of one statement's rows: their names, the kinds their values are read in, and where a name
// is, found without regard to case. Made once per statement and shared by every recordset of its rows.
class Columns {
public:
    explicit Columns(QStringList names, std::vector<Kind> kinds = {});
    int Count() const { return int(names_.size()); }
    const QString& Name(int column) const { return names_.at(column); }
    const QStringList& Names() const { return names_; }
    Kind KindOf(int column) const { return kinds_.empty() ? Kind::Auto : kinds_[size_t(column)]; }
    int Find(QStringView name) const;  // the first column of that name; -1 when there is none

private:
    QStringList names_;
    std::vector<Kind> kinds_;
    std::vector<std::pair<size_t, int>> byHash_;  // each column's name hashed without regard to case, sorted
};

// How a value is held: as the database gave it (whole numbers and reals as numbers, text and blobs as bytes).
enum class Storage : uint8_t { Null, Integer, Real, Text, Blob };
// One value as the database gave it, in the storage a column of its kind keeps it in. Text and blob bytes
// belong to whoever gave them (the statement's current row, or the stored rows).
struct RawValue {
    Storage storage = Storage::Null;
    qint64 integer = 0;
    double real = 0;
    const char* bytes = nullptr;  // UTF-8 text or blob bytes; nullptr when there are none
    int size = 0;
};
// Column `column` of the statement's current row, read as a column of `kind` keeps it: numbers of a
// declared kind as the library converts them, text of a text column as text. A text in a column of a real
// kind reads as the number it spells, or as NaN when it spells none; a column of 16-bit whole numbers gives the
// whole number a value holds, whatever its size, or NaN when it holds none.
RawValue ReadValue(sqlite3_stmt* stmt, int column, Kind kind);
// The date a date column's stored text gives (Kind::Date): true when it is in the stored form.
bool StoredDate(const char* text, int size, QDate* date);
// The program's value of a raw value of a column of `kind`: text QString, dates QDate/QDateTime, whole
// numbers qint16/qint32/qint64 by kind (a 16-bit one past 16 bits as qint32 or qint64), reals double, blobs
// QByteArray, Null a null QVariant.
QVariant ValueOf(Kind kind, const RawValue& raw);

// The rows a statement gave, each value held as the database gave it and converted to its kind only when
// it is read. Rows and bytes stand in chunks mapped from the system (rt::ByteChunks): a read of many rows
// never copies what it has stored, and every chunk goes back (to the pool of chunks or the system) when the
// last recordset of the rows lets go of them; after a read of many rows, so do the heap's free pages.
class StoredRows {
public:
    explicit StoredRows(std::shared_ptr<const Columns> columns);
    ~StoredRows();
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;
    // Adds the statement's current row. False when the rows have grown too large to hold.
    bool Append(sqlite3_stmt* stmt);
    size_t RowCount() const { return rows_; }
    const std::shared_ptr<const Columns>& columns() const { return columns_; }
    QVariant Value(size_t row, int column) const;

private:
    union Cell {
        qint64 integer;
        double real;
        struct {
            quint32 offset, size;  // where the bytes are in bytes_; no bytes when size is 0
        } bytes;
    };
    // A row: its cells, then each cell's storage.
    const Cell* CellsOf(size_t row) const;

    std::shared_ptr<const Columns> columns_;
    size_t width_ = 0, rows_ = 0;
    size_t rowBytes_ = 0, rowsPerChunk_ = 0;
    rt::ByteChunks rowChunks_;
    rt::ByteChunks bytes_;
};
using StoredRowsPtr = std::shared_ptr<const StoredRows>;

// Recordsets over the rows of a statement: all of them, or a chapter's rows (indexes into `rows`).
struct RecordsetAccess {
    static RecordsetPtr Over(StoredRowsPtr rows);
    static RecordsetPtr Chapter(StoredRowsPtr rows, std::vector<size_t> picked);
};

// The current row of a statement being stepped, as the sink of Connection::ExecuteEach sees it.
struct RowAccess {
    static Row Of(sqlite3_stmt* stmt, const Columns& columns) { return Row(stmt, &columns); }
};

}  // namespace ado::detail
