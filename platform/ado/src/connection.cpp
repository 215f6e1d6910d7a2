// Connections to the encrypted collection database: connection string, open and close, transactions,
// statements with bound values, and the data-shaping provider's grouping form.
#include "internal.h"

#include "rt/app.h"
#include "rt/errors.h"
#include "rt/waits.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <optional>
#include <sqlite3.h>

namespace ado {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kBusyTimeoutMs = 5000;

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString Message(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

bool OnlySeparatorsLeft(const char* tail)
{
    for (; tail && *tail; ++tail)
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
    return true;
}

// Provider names served here: the Jet provider, and the data-shaping provider over it.
bool ProviderServed(const QString& name)
{
    if (name.isEmpty())
        return true;
    const QString n = name.trimmed().toLower();
    return n.startsWith(QLatin1String("microsoft.jet.oledb")) || n == QLatin1String("msdatashape");
}

std::atomic<int> noLockWaits{0};

// Called by the database library while a lock that another program holds keeps a statement from running; true
// (non-zero) to try again. The wait is one of at most kBusyTimeoutMs on the program's clock (rt::TheClock),
// shown by the busy pointer; it lets no events run.
int WaitForLock(void*, int tries)
{
    thread_local qint64 began = 0;
    if (noLockWaits.load() > 0)
        return 0;
    const rt::Clock& clock = rt::TheClock();
    if (tries == 0) {
        began = clock.milliseconds();
        rt::ShowBusyUntilIdle();
    }
    const qint64 left = kBusyTimeoutMs - (clock.milliseconds() - began);
    if (left <= 0)
        return 0;
    clock.sleep(int(qMin<qint64>(left, tries < 4 ? 5 : 25)));
    return 1;
}

}  // namespace

NoLockWait::NoLockWait()
{
    ++noLockWaits;
}

NoLockWait::~NoLockWait()
{
    --noLockWaits;
}

qint64 PageCacheKb(quint64 fileBytes)
{
    constexpr qint64 kLeastKb = qint64(32) << 10;
    constexpr qint64 kMostKb = qint64(256) << 10;
    // Half as much again as the file, and 2 MB: a cached page takes more room than its size in the file,
    // and the sort needs its own room beside the pages.
    return std::clamp<qint64>(qint64(fileBytes / 1024) * 3 / 2 + 2048, kLeastKb, kMostKb);
}

bool IsLock(const Error& error)
{
    const int code = error.NativeError & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

namespace detail {

QHash<QString, QString> ParseConnectionString(const QString& text)
{
    QHash<QString, QString> parts;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        const int semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {  // a piece without "=": skip it
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text.at(i).isSpace() && text.at(i) != QLatin1Char(';'))
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            const int end = text.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? n : end + 1;
        } else {
            const int end = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!key.isEmpty())
            parts.insert(key, value);
    }
    return parts;
}

}  // namespace detail

namespace {
std::atomic<qint64> pagesRead{0};

// Counts the pages that a handle has read from its file since it was last counted.
void CountPagesRead(sqlite3* db)
{
    int read = 0, highest = 0;
    if (sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 1) == SQLITE_OK)
        pagesRead += read;
}
}  // namespace

qint64 keycache::PagesRead()
{
    return pagesRead;
}

struct Connection::Impl {
    sqlite3* db = nullptr;
    QByteArray path;       // the file the handle is open on
    QByteArray secret;     // hash of its password; empty when the handle may not be kept idle
    bool resting = false;  // open, its handle let go of between statements (Rest)
    QString openedWith;    // the connection string it was opened with, for the handle it takes again

    // Ends the use of the handle: an open transaction is rolled back, then the handle is kept idle for the
    // next open of the same file or closed.
    void Release()
    {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        CountPagesRead(db);
        if (Reusable())
            detail::GiveIdle(path, secret, db);
        else
            sqlite3_close_v2(db);
        db = nullptr;
        secret.clear();
    }
    bool Reusable() const { return !secret.isEmpty() && sqlite3_get_autocommit(db) && !sqlite3_next_stmt(db, nullptr); }

    QString ResolvedSource(const QString& connectionString) const
    {
        const QString source = detail::ParseConnectionString(connectionString).value(QStringLiteral("data source"));
        if (source.isEmpty())
            return {};
        QString path = source;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.startsWith(QLatin1Char('/')))
            return rt::ResolvePathUnder(QStringLiteral("/"), path);
        return rt::ResolvePathUnder(rt::CurDir(), path);
    }
};

Connection::Connection() : d(std::make_unique<Impl>())
{
}

Connection::~Connection()
{
    if (d->db)
        d->Release();
}

State Connection::state() const
{
    return d->db || d->resting ? State::Open : State::Closed;
}

QString Connection::DataSourcePath() const
{
    return d->ResolvedSource(ConnectionString);
}

namespace {

// Raised failures go to the connection's list of errors too, with the database library's own result code
// when it reported the failure. No description ever holds the password.
[[noreturn]] void Fail(std::vector<Error>& errors, const QString& connectionString, int32_t number, QString description,
                       int native = 0)
{
    const QString password =
        detail::ParseConnectionString(connectionString).value(QStringLiteral("jet oledb:database password"));
    if (!password.isEmpty())
        description.replace(password, QStringLiteral("****"));
    errors.push_back(Error{number, description, native});
    rt::Raise(number, description);
}

// The number and description of a failure the database reported on a statement.
std::pair<int32_t, QString> StatementFailure(int rc, const QString& message)
{
    switch (rc & 0xff) {
    case SQLITE_ERROR: {
        static const QRegularExpression noTable(QStringLiteral("^no such table: (?:\\w+\\.)?(.+)$"));
        const auto match = noTable.match(message);
        if (match.hasMatch())
            return {errUnknownTable, QStringLiteral("The database cannot find the input table or query '%1'. "
                                                    "Make sure it exists and that its name is spelled correctly.")
                                         .arg(match.captured(1))};
        return {errRejected, QStringLiteral("The statement was rejected: %1.").arg(message)};
    }
    case SQLITE_CONSTRAINT:
        return {errRuleViolation,
                QStringLiteral("The change was not made because it would break a rule of the table: %1.").arg(message)};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {errGeneric, QStringLiteral("The database file is in use and locked by another user or program. Close "
                                           "the other program, or wait until it has finished, then try again.")};
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return {errGeneric,
                QStringLiteral("The database file cannot be written: it is read-only or access is denied.")};
    case SQLITE_FULL: return {errGeneric, QStringLiteral("The disk is full; the change could not be written.")};
    case SQLITE_NOTADB: return {errBadPassword, QStringLiteral("Not a valid password, or the file is not a database.")};
    case SQLITE_CORRUPT: return {errGeneric, QStringLiteral("The database file is damaged: %1.").arg(message)};
    case SQLITE_IOERR:
        return {errGeneric, QStringLiteral("A disk error occurred while reading or writing the database file.")};
    case SQLITE_TOOBIG: return {errRejected, QStringLiteral("A value is too large for the database.")};
    case SQLITE_RANGE:
        return {errMissingParameter, QStringLiteral("No value given for one or more required parameters.")};
    default: return {errGeneric, QStringLiteral("The database reported a failure: %1.").arg(message)};
    }
}

// Room in the page cache for the whole file, up to a cap, and so (the database sorts within the same room)
// for a sort of every row of a kind in memory: a handle kept for the next call then holds the whole
// collection, and a read of every item neither decrypts every page again nor spills its sort to a temporary
// file, however large the collection has grown.
void FitCache(sqlite3* db, quint64 fileBytes)
{
    const QByteArray pragma = "PRAGMA cache_size = -" + QByteArray::number(PageCacheKb(fileBytes));
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
}

bool CipherAnswers(sqlite3* db)
{
    // Once the encrypting library answers, it is the one loaded in this process for good.
    static std::atomic<bool> answered{false};
    if (answered)
        return true;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &raw, nullptr) != SQLITE_OK)
        return false;
    Statement stmt(raw);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW || !sqlite3_column_text(stmt.get(), 0))
        return false;
    answered = true;
    return true;
}

}  // namespace

void Connection::Open()
{
    if (d->db || d->resting)
        Fail(errors_, ConnectionString, errObjectOpen,
             QStringLiteral("Operation is not allowed when the object is open."));
    const QString path = d->ResolvedSource(ConnectionString);
    if (path.isEmpty())
        Fail(errors_, ConnectionString, errGeneric, QStringLiteral("The connection string names no data source."));
    Attach(ConnectionString, path);
    d->openedWith = ConnectionString;
}

void Connection::Attach(const QString& connectionString, const QString& path)
{
    auto fail = [&](int32_t number, const QString& description) {
        Fail(errors_, connectionString, number, description);
    };
    const QHash<QString, QString> parts = detail::ParseConnectionString(connectionString);
    const QString provider = parts.value(QStringLiteral("provider"));
    if (!ProviderServed(provider) ||
        (provider.trimmed().compare(QLatin1String("msdatashape"), Qt::CaseInsensitive) == 0 &&
         !ProviderServed(parts.value(QStringLiteral("data provider")))))
        fail(errProviderNotFound, QStringLiteral("Provider cannot be found. It may not be properly installed."));

    const QByteArray encodedPath = QFile::encodeName(path);
    detail::FileIdentity identity;
    bool folder = false;
    if (!detail::Identify(encodedPath, &identity, &folder))
        fail(errGeneric, QStringLiteral("Could not find file '%1'.").arg(path));
    if (folder)
        fail(errGeneric, QStringLiteral("'%1' is a folder, not a database file.").arg(path));

    const QByteArray password = parts.value(QStringLiteral("jet oledb:database password")).toUtf8();
    const QByteArray secret = password.isEmpty() ? QByteArray() : detail::Secret(password);
    if (!secret.isEmpty()) {
        if (sqlite3* idle = detail::TakeIdle(encodedPath, secret, identity)) {
            FitCache(idle, identity.size);
            d->db = idle;
            d->path = encodedPath;
            d->secret = secret;
            return;
        }
    }
    QByteArray salt;
    if (!password.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(errGeneric, QStringLiteral("Could not open file '%1': %2.").arg(path, file.errorString()));
        salt = file.read(kSaltBytes);
        if (salt.size() != kSaltBytes)
            fail(errGeneric, QStringLiteral("The file '%1' is not a database file.").arg(path));
    }

    // Read and write, never create: a missing file must not turn into an empty database. A handle is only
    // ever used by one thread at a time (an idle one is handed to one connection), so it goes without the
    // database library's lock of its own, which every value read would otherwise take.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(encodedPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto abandon = [&](int32_t number, const QString& description, int native = 0) {
        sqlite3_close_v2(db);
        Fail(errors_, connectionString, number, description, native);
    };
    if (rc != SQLITE_OK)
        abandon(errGeneric, QStringLiteral("Could not open file '%1': %2.").arg(path, Message(db)), rc);
    sqlite3_busy_handler(db, WaitForLock, nullptr);
    if (!CipherAnswers(db))
        abandon(errGeneric, QStringLiteral("The database library in use cannot read encrypted files; the encrypting "
                                           "library must be the one loaded."));

    QByteArray rawKey;
    if (!password.isEmpty()) {
        if (detail::KeyCacheEnabled()) {
            rawKey = detail::RawKey(password, salt, nullptr);
            if (rawKey.isEmpty())
                abandon(errGeneric, QStringLiteral("The key of the database file could not be made."));
            rc = sqlite3_key(db, rawKey.constData(), int(rawKey.size()));
        } else {
            rc = sqlite3_key(db, password.constData(), int(password.size()));
        }
        if (rc != SQLITE_OK)
            abandon(errGeneric, QStringLiteral("The key of the database file could not be set."));
    }
    // The library accepts any key; the first read tells whether it was the right one.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_NOTADB)
            abandon(errBadPassword, QStringLiteral("Not a valid password, or the file is not a database."), rc);
        const auto [number, description] = StatementFailure(rc, Message(db));
        abandon(number, description, rc);
    }
    if (!rawKey.isEmpty())
        detail::RememberKey(password, salt, rawKey);
    FitCache(db, identity.size);
    d->db = db;
    d->path = encodedPath;
    d->secret = detail::KeyCacheEnabled() ? secret : QByteArray();
}

void Connection::Close()
{
    if (!d->db && !d->resting)
        Fail(errors_, ConnectionString, errObjectClosed,
             QStringLiteral("Operation is not allowed when the object is closed."));
    d->resting = false;
    if (d->db)
        d->Release();
}

void Connection::Rest()
{
    if (!d->db || !d->Reusable())
        return;
    d->Release();  // no transaction is open: the handle waits idle
    d->resting = true;
}

void Connection::Ready()
{
    // A resting connection takes a handle on the file it was opened on again (its idle one, when the file
    // is unchanged), whatever the current folder is now.
    if (!d->db && d->resting) {
        Attach(d->openedWith, QFile::decodeName(d->path));
        d->resting = false;
    }
    if (!d->db)
        Fail(errors_, ConnectionString, errConnectionClosed,
             QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                            "invalid in this context."));
}

namespace {
void Run(sqlite3* db, const char* sql, std::vector<Error>& errors, const QString& connectionString)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const auto [number, description] = StatementFailure(rc, Message(db));
        Fail(errors, connectionString, number, description, rc);
    }
}
}  // namespace

void Connection::BeginTrans()
{
    Ready();
    if (!sqlite3_get_autocommit(d->db))
        Fail(errors_, ConnectionString, errTransactionOpen,
             QStringLiteral("Only one transaction can be active on this connection."));
    Run(d->db, "BEGIN", errors_, ConnectionString);
}

void Connection::CommitTrans()
{
    Ready();
    if (sqlite3_get_autocommit(d->db))
        Fail(errors_, ConnectionString, errNoTransaction, QStringLiteral("No transaction is active."));
    Run(d->db, "COMMIT", errors_, ConnectionString);
}

void Connection::RollbackTrans()
{
    Ready();
    if (sqlite3_get_autocommit(d->db))
        Fail(errors_, ConnectionString, errNoTransaction, QStringLiteral("No transaction is active."));
    Run(d->db, "ROLLBACK", errors_, ConnectionString);
}

namespace {

struct Executor {
    sqlite3* db;
    std::vector<Error>& errors;
    const QString& connectionString;

    [[noreturn]] void Failure(int rc)
    {
        const auto [number, description] = StatementFailure(rc, Message(db));
        Fail(errors, connectionString, number, description, rc);
    }
    [[noreturn]] void Failure(int32_t number, const QString& description)
    {
        Fail(errors, connectionString, number, description);
    }

    // One statement, prepared, its values bound.
    ado::Statement Prepare(const QString& sql, const QVariantList& parameters)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, &tail);
        ado::Statement stmt(raw);
        if (rc != SQLITE_OK)
            Failure(rc);
        if (!stmt)
            Failure(errRejected, QStringLiteral("The statement is empty."));
        if (!OnlySeparatorsLeft(tail))
            Failure(errRejected,
                    QStringLiteral("Characters found after the end of the statement: one statement at a time."));

        const int wanted = sqlite3_bind_parameter_count(stmt.get());
        if (wanted != parameters.size())
            Failure(errMissingParameter, QStringLiteral("The statement has %1 parameters and %2 values were given.")
                                             .arg(wanted)
                                             .arg(parameters.size()));
        for (int i = 0; i < wanted; ++i) {
            if (!detail::BindValue(stmt.get(), i + 1, parameters.at(i), &rc))
                Failure(errWrongType, QStringLiteral("Value %1 is of a kind the database cannot store (%2).")
                                          .arg(i + 1)
                                          .arg(QString::fromLatin1(parameters.at(i).typeName())));
            if (rc != SQLITE_OK)
                Failure(rc);
        }
        return stmt;
    }

    // The names and kinds of the statement's result columns; none when it returns no rows.
    static std::shared_ptr<const detail::Columns> ResultColumns(sqlite3_stmt* stmt)
    {
        const int columns = sqlite3_column_count(stmt);
        if (columns == 0)
            return nullptr;
        QStringList names;
        std::vector<detail::Kind> kinds(size_t(columns), detail::Kind::Auto);
        for (int c = 0; c < columns; ++c) {
            names << QString::fromUtf8(sqlite3_column_name(stmt, c));
            kinds[size_t(c)] = detail::KindOfDeclaredType(sqlite3_column_decltype(stmt, c));
        }
        return std::make_shared<const detail::Columns>(std::move(names), std::move(kinds));
    }

    // One statement; its rows when it returns any, or nothing.
    detail::StoredRowsPtr Statement(const QString& sql, const QVariantList& parameters)
    {
        const ado::Statement stmt = Prepare(sql, parameters);
        int rc = SQLITE_OK;
        auto columns = ResultColumns(stmt.get());
        if (!columns) {
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) { }
            if (rc != SQLITE_DONE)
                Failure(rc);
            return nullptr;
        }
        auto rows = std::make_shared<detail::StoredRows>(std::move(columns));
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            if (!rows->Append(stmt.get()))
                Failure(errGeneric, QStringLiteral("The rows of the statement are too large to hold."));
        if (rc != SQLITE_DONE)
            Failure(rc);
        return rows;
    }

    // One statement that returns rows, each handed to `sink` as it comes.
    void Each(const QString& sql, const QVariantList& parameters, const RowSink& sink)
    {
        const ado::Statement stmt = Prepare(sql, parameters);
        const auto columns = ResultColumns(stmt.get());
        if (!columns)
            Failure(errRejected, QStringLiteral("The statement returns no rows."));
        const Row row = detail::RowAccess::Of(stmt.get(), *columns);
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            if (!sink(row))
                return;
        if (rc != SQLITE_DONE)
            Failure(rc);
    }
};

// " SHAPE {inner}  AS child COMPUTE child BY 'a','b',..."
struct ShapeCommand {
    QString inner;
    QString child;
    QStringList by;
};

QString Unquote(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2) {
        const QChar first = name.front(), last = name.back();
        if ((first == QLatin1Char('\'') && last == QLatin1Char('\'')) ||
            (first == QLatin1Char('"') && last == QLatin1Char('"')) ||
            (first == QLatin1Char('[') && last == QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
    }
    return name;
}

bool IsShape(const QString& sql)
{
    static const QRegularExpression start(QStringLiteral("^\\s*SHAPE\\b"), QRegularExpression::CaseInsensitiveOption);
    return start.match(sql).hasMatch();
}

std::optional<ShapeCommand> ParseShape(const QString& sql)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*SHAPE\\s*\\{(.*)\\}\\s*AS\\s+(\\S+)\\s+COMPUTE\\s+(\\S+)\\s+BY\\s+(.+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = form.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    ShapeCommand shape;
    shape.inner = match.captured(1).trimmed();
    shape.child = Unquote(match.captured(2));
    if (Unquote(match.captured(3)).compare(shape.child, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (const QString& name : match.captured(4).split(QLatin1Char(','))) {
        const QString column = Unquote(name);
        if (column.isEmpty())
            return std::nullopt;
        shape.by << column;
    }
    return shape;
}

// A key that tells values apart by kind and value. Texts are equal without regard to case, as the
// database compares them; Null is a value of its own, and an empty text counts as Null: the rows that lack
// a value form one group, whether the database holds it as Null or as "".
QString GroupKey(const QVariantList& values)
{
    QString key;
    for (const QVariant& v : values) {
        const bool text = v.typeId() == QMetaType::QString;
        const QString value = text ? v.toString().toCaseFolded() : v.toString();
        const bool none = !v.isValid() || (text && value.isEmpty());
        QString part = none ? QStringLiteral("N") : QString::number(v.typeId()) + QLatin1Char(':') + value;
        key += QString::number(part.size()) + QLatin1Char('|') + part;
    }
    return key;
}

}  // namespace

void Connection::ExecuteEach(const QString& sql, const QVariantList& parameters, const RowSink& sink)
{
    Ready();
    Executor run{d->db, errors_, ConnectionString};
    if (IsShape(sql))
        run.Failure(errRejected, QStringLiteral("The shape command gives its rows as a whole only."));
    run.Each(sql, parameters, sink);
}

RecordsetPtr Connection::Execute(const QString& sql, const QVariantList& parameters)
{
    Ready();
    Executor run{d->db, errors_, ConnectionString};
    if (!IsShape(sql)) {
        auto rows = run.Statement(sql, parameters);
        return rows ? detail::RecordsetAccess::Over(std::move(rows)) : nullptr;
    }

    const auto shape = ParseShape(sql);
    if (!shape)
        run.Failure(errRejected, QStringLiteral("The shape command is not of the form "
                                                "\"SHAPE {statement} AS name COMPUTE name BY column, ...\"."));
    auto set = run.Statement(shape->inner, parameters);
    if (!set)
        run.Failure(errRejected, QStringLiteral("The statement inside the shape command returns no rows."));

    std::vector<int> byColumns;
    QStringList parentColumns;
    for (const QString& name : shape->by) {
        const int found = set->columns()->Find(name);
        if (found < 0)
            run.Failure(errRejected,
                        QStringLiteral("Column '%1' of the shape command is not in its statement.").arg(name));
        byColumns.push_back(found);
        parentColumns << set->columns()->Name(found);
    }
    parentColumns << shape->child;

    // Groups in the order in which their first row comes; each chapter holds its rows' numbers in the
    // statement's rows, which all chapters share.
    QHash<QString, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    std::vector<QVariantList> parentRows;
    for (size_t row = 0; row < set->RowCount(); ++row) {
        QVariantList by;
        for (int c : byColumns)
            by.append(set->Value(row, c));
        const QString key = GroupKey(by);
        auto it = groupOf.constFind(key);
        size_t g;
        if (it == groupOf.constEnd()) {
            g = groups.size();
            groupOf.insert(key, g);
            groups.emplace_back();
            parentRows.push_back(std::move(by));
        } else {
            g = it.value();
        }
        groups[g].push_back(row);
    }
    for (size_t g = 0; g < groups.size(); ++g)
        parentRows[g].append(QVariant::fromValue(detail::RecordsetAccess::Chapter(set, std::move(groups[g]))));
    return Recordset::FromRows(parentColumns, std::move(parentRows));
}

}  // namespace ado
