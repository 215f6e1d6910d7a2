#pragma once
// A small ADO-like data-access layer over SQLCipher: Connection, Recordset, Field.
//
// Every failure is raised as rt::RuntimeError. Errors of the data layer carry negative numbers (as the
// provider's do) and a plain description that never holds the password; the connection also keeps them
// in its Errors() list until ClearErrors().
//
// Values: text is QString, amounts and other real numbers double (as stored), 16-bit whole numbers qint16,
// whole numbers qint32, dates QDate, date-and-time QDateTime; Null is a null QVariant (QVariant()), distinct from the
// empty text. Chapter columns (grouped rowsets) hold a RecordsetPtr (see Recordset::Chapter). A text stored where a
// real number belongs reads as the number it spells, or as not a number (NaN) when it spells none. Where a 16-bit
// whole number belongs, a whole number past 16 bits stored by other means reads as it is (qint32 or qint64), never
// wrapped, and a value that is no whole number (a fraction, a text that spells none) as not a number (NaN).
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace ado {

// Error numbers raised by the data layer. The provider-like failures are negative; the object-model
// failures (closed objects, unknown fields, no current row) carry the small numbers callers test for.
enum ErrorNumber : int32_t {
    errGeneric = -2147467259,           // unspecified failure: file missing or unreadable, locked, disk
    errBadPassword = -2147217843,       // not a valid password (or the file is no database)
    errRejected = -2147217900,          // syntax error or statement rejected by the database
    errUnknownTable = -2147217865,      // the statement names a table that does not exist
    errMissingParameter = -2147217904,  // "?" placeholders and given values do not match
    errRuleViolation = -2147217873,     // the change would break a rule of the table (constraint)
    errNoTransaction = -2147168242,     // commit or roll back without an open transaction
    errTransactionOpen = -2147168237,   // a transaction is already open on this connection
    errWrongType = 3001,                // a value of a kind the layer cannot bind
    errItemNotFound = 3265,             // no field of that name or number
    errObjectClosed = 3704,             // operation not allowed when the object is closed
    errObjectOpen = 3705,               // operation not allowed when the object is open
    errProviderNotFound = 3706,         // a provider this layer does not serve
    errConnectionClosed = 3709,         // the connection is closed or unusable for the operation
};

enum class CursorLocation { Server = 2, Client = 3 };
enum class State { Closed = 0, Open = 1 };

struct Error {
    int32_t Number = 0;
    QString Description;
    int32_t NativeError = 0;  // the database library's own result code; 0 for the layer's own failures
};

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
namespace detail {
struct RecordsetAccess;
struct RowAccess;
class Columns;
}  // namespace detail

// One row of a statement while the statement is being read (Connection::ExecuteEach): its values, as a
// recordset of the statement would give them, read straight from the database. Valid only during the call
// of the sink that it is handed to.
class Row {
public:
    int FieldCount() const;
    QString FieldName(int index) const;
    // The position of a column, found by name as Recordset::FieldIndex finds it; 3265 when no column has
    // that name.
    int FieldIndex(const QString& name) const;
    // The value of a column, as Recordset::Fields gives it; 3265 for a position out of range.
    QVariant Fields(int index) const;
    // The UTF-8 bytes of a value that Fields gives as a text (a QString), without making the text; false
    // (and `utf8` untouched) for any other value.
    bool TextBytes(int index, QByteArrayView* utf8) const;
    // A value that Fields gives as a double, or as a QDate, without making the QVariant; false (and the
    // output untouched) for any other value.
    bool NumberOf(int index, double* number) const;
    bool DateOf(int index, QDate* date) const;

private:
    friend struct detail::RowAccess;
    Row(sqlite3_stmt* stmt, const detail::Columns* columns) : stmt_(stmt), columns_(columns) { }
    int Checked(int index) const;
    sqlite3_stmt* stmt_;
    const detail::Columns* columns_;
};
// Takes one row of a statement; false to stop reading the rest. A sink must not raise.
using RowSink = std::function<bool(const Row&)>;

class Connection {
public:
    Connection();
    ~Connection();  // closes (rolling back an open transaction) without raising
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "Provider=...;Data Source=...;Jet OLEDB:Database Password=...;User ID=;Persist Security Info=False;"
    // Keys without regard to case. The data-shaping form ("PROVIDER=MSDataShape;DATA PROVIDER=...") is
    // accepted too. Data Source: absolute, or relative to the current folder, "\" separators, each name
    // matched without regard to case.
    QString ConnectionString;
    CursorLocation cursorLocation = CursorLocation::Server;

    // Opens the database named by ConnectionString. Fails (and creates nothing) when the file does not
    // exist, when the password is wrong, or when the file is not a database.
    void Open();
    void Close();  // raises when already closed, as ADO does
    State state() const;

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();  // raises when no transaction is open

    // Runs one statement. Values from outside the code are bound to its "?" placeholders in order.
    // A statement that returns rows gives an open static, read-only recordset holding every row; any
    // other statement gives nullptr. A "SHAPE {inner} AS child COMPUTE child BY 'a','b',..." text (the
    // data-shaping provider's grouping form) gives the parent rowset with one chapter column named `child`.
    RecordsetPtr Execute(const QString& sql, const QVariantList& parameters = {});
    // Runs one statement that returns rows (not the data-shaping form) and hands its rows to `sink` one at a
    // time, as the database gives them, holding none of them: a reader that keeps what it needs of each row
    // pays for no copy of the rest. Stops at the first row for which `sink` returns false. Raises as Execute
    // does; rows handed over before a failure stay with the sink.
    void ExecuteEach(const QString& sql, const QVariantList& parameters, const RowSink& sink);

    // Between statements, lets go of the database handle: it waits idle, with the pages it has read, for the
    // next open of the same file (another connection's, as the engine opens one per call) and is taken again,
    // or a new one made, by this connection's next statement. The connection stays open. A connection in a
    // transaction, or opened without a password, keeps its handle.
    void Rest();

    std::vector<Error>& Errors() { return errors_; }
    void ClearErrors() { errors_.clear(); }

    // The resolved file path of the data source, for messages and tests ("" before a string is set).
    QString DataSourcePath() const;

private:
    // Opens a handle on the file at `path`, as the string says (password, provider).
    void Attach(const QString& connectionString, const QString& path);
    void Ready();  // a handle in hand; raises when the connection is closed
    struct Impl;
    std::unique_ptr<Impl> d;
    std::vector<Error> errors_;
};

class Recordset {
public:
    // A recordset made in memory (tests, and the grouping of the shaping form).
    static RecordsetPtr FromRows(const QStringList& columns, std::vector<QVariantList> rows);

    State state() const;
    void Close();  // raises when already closed

    bool BOF() const;
    bool AtEOF() const;  // ADO's EOF (EOF is a C macro)
    void MoveFirst();    // 3021 when there are no rows
    void MoveLast();
    void MoveNext();  // 3021 when already past the end
    void MovePrevious();
    long RecordCount() const;
    long AbsolutePosition() const;  // 1-based; 0 when BOF or EOF

    int FieldCount() const;
    QString FieldName(int index) const;
    // The value of a column of the current row by name (without regard to case) or index. Raises 3265
    // ("Item cannot be found in the collection...") for an unknown name and 3021 without a current row.
    QVariant Fields(const QString& name) const;
    QVariant Fields(int index) const;
    // The position of a column (for Fields(int)), found by name as Fields(name) finds it; 3265 when no
    // column has that name. Every recordset of one statement (its chapters too) has the same positions.
    int FieldIndex(const QString& name) const;
    // The child rowset of a chapter column in the current row (grouped rowsets).
    RecordsetPtr Chapter(const QString& name) const;

    // ADO's "Set rs.ActiveConnection = Nothing": detached recordsets keep every row.
    void DetachConnection();
    bool Detached() const;

    Recordset();
    ~Recordset();

private:
    friend struct detail::RecordsetAccess;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Waiting for a lock that another program holds on the database. A statement that finds the file locked waits
// up to five seconds for it, on the program's clock (rt::TheClock) and under the busy pointer, before it fails
// as locked. While a NoLockWait lives, it fails at once instead: for a second look that must not make the user
// wait again.
class NoLockWait {
public:
    NoLockWait();
    ~NoLockWait();
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;
};
// Whether a failure was a lock that another program held on the database (after the one wait), as the
// connection's list of errors records it.
bool IsLock(const Error& error);

// The page cache, in kilobytes, that a connection to a database file of `fileBytes` gets: room for the whole
// file and a sort of every row of a kind beside it, within 32 MB to 256 MB.
qint64 PageCacheKb(quint64 fileBytes);

// The database password setting installed beside a database file: "<file folder>/zaved.ini" holds
// "[Database]\nPassword=...". Returns "" when the setting cannot be read.
QString ReadPasswordSetting(const QString& databaseFile);
// The connection string of the database `dataSource` opened with `password`: "Provider=Microsoft.Jet.OLEDB.4.0;
// Data Source=...;Jet OLEDB:Database Password=...;User ID=;Persist Security Info=False;", or with `shaped` the
// data-shaping form the reports use. A value holding a separator, a quote or blanks at its ends is quoted, so
// that the connection reads it back as it is.
QString DatabaseConnectionString(const QString& dataSource, const QString& password, bool shaped = false);

// Checks and copies of a whole database file.
//
// What stands in the way of using a database file, as CheckDatabase finds it.
enum class Trouble {
    None,       // it opened, and its check answered "ok"
    Missing,    // there is no such file
    NotOpened,  // the password does not open it, or it is no database at all: the two look alike
    Damaged,    // it is damaged, cut short or empty, or lacks a table that must be there
    Locked,     // another program holds it locked
    NoAccess,   // it cannot be read or written here
};
struct DatabaseCheck {
    Trouble trouble = Trouble::None;
    int32_t number = 0;   // the error number of the failure found (0 when none)
    QString description;  // what was found, in plain words; never holds the password
};
struct CheckOptions {
    QString file;           // the file to check; empty: the data source of the connection string
    bool thorough = false;  // PRAGMA integrity_check instead of the quicker quick_check
    QStringList tables;     // tables that must be there
};
// Opens the file with the connection string's password, which rolls back what a write cut short by a
// crash left pending, and runs the database's own check on it.
DatabaseCheck CheckDatabase(const QString& connectionString, const CheckOptions& options = {});

// Writes a consistent copy of the database that `connectionString` names into `target`, an empty file
// that the caller has made (the copy keeps that file's mode), through the database itself: the source
// must pass its quick check first, the copy is made under the same password and must pass a thorough
// check afterwards. Raises when any of it fails; `target` may then hold a partial copy.
void CopyDatabase(const QString& connectionString, const QString& target);

// The encryption key and idle connections. Opening an encrypted file with a password derives its key (a
// deliberately slow step); the layer does that once per process for each password and file salt and
// keeps the derived key in memory only. A closed (or resting) connection's database handle also waits, idle
// and without locks, for the next open of the same file with the same password, and is used again only when
// the file is still the same, unchanged one (device, inode, size, times, mode).
namespace keycache {
int Derivations();  // how many keys this process has derived so far
// How many pages of their files the connections have read so far (a page found in a handle's cache is not
// read), counted as each hands its handle back or closes it.
qint64 PagesRead();
void Clear();                   // forgets every derived key and closes every idle handle
void SetEnabled(bool enabled);  // off: every open hands the password to the library afresh (slow)
}  // namespace keycache

}  // namespace ado

Q_DECLARE_METATYPE(ado::RecordsetPtr)
