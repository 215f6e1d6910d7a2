// Values between the database and the program: the kind of a result column from its declared type,
// reading a value in that kind, and binding a program value to a placeholder.
//
// Dates and times are stored as text in one fixed, locale-free form: "yyyy-MM-dd" for a date and
// "yyyy-MM-ddTHH:mm:ss" (local clock time, whole seconds) for a date and time, so a file written under
// one locale reads the same under any other.
#include "internal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace ado::detail {

namespace {
const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QVariant WholeNumber(qint64 n)
{
    if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
        return QVariant::fromValue(qint32(n));
    return QVariant::fromValue(n);
}

// Reads "yyyy-MM-dd" and, when `time` is given, "THH:mm:ss" or " HH:mm:ss" after it; digits only, no
// locale. (Format-string parsing costs far more, and lists read thousands of these.)
bool Digits(const char* p, int n, int* value)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

QDate ParseDate(const char* p, int size)
{
    int y, m, d;
    if (size < 10 || p[4] != '-' || p[7] != '-' || !Digits(p, 4, &y) || !Digits(p + 5, 2, &m) || !Digits(p + 8, 2, &d))
        return {};
    return QDate(y, m, d);
}

QTime ParseTime(const char* p, int size)
{
    int h, m, s;
    if (size < 8 || p[2] != ':' || p[5] != ':' || !Digits(p, 2, &h) || !Digits(p + 3, 2, &m) || !Digits(p + 6, 2, &s))
        return {};
    return QTime(h, m, s);
}

}  // namespace

bool StoredDate(const char* text, int size, QDate* date)
{
    if (size != 10 && size != 19)
        return false;
    const QDate parsed = ParseDate(text, size);
    if (!parsed.isValid())
        return false;
    *date = parsed;
    return true;
}

namespace {
// A date stored as text; text that is not in the stored form comes back as it stands rather than be lost.
QVariant DateValue(const char* text, int size)
{
    QDate date;
    if (!StoredDate(text, size, &date))
        return QVariant::fromValue(QString::fromUtf8(text, size));
    return QVariant::fromValue(date);
}

QVariant DateTimeValue(const char* text, int size)
{
    const QDate date = ParseDate(text, size);
    if (date.isValid() && size == 10)
        return QVariant::fromValue(QDateTime(date, QTime(0, 0)));
    if (date.isValid() && size == 19 && (text[10] == 'T' || text[10] == ' ')) {
        const QTime time = ParseTime(text + 11, size - 11);
        if (time.isValid())
            return QVariant::fromValue(QDateTime(date, time));
    }
    return QVariant::fromValue(QString::fromUtf8(text, size));
}

bool Has(const QByteArray& upper, const char* word)
{
    return upper.contains(word);
}

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// The number that the database itself takes a text or blob for, as it does before it stores a text in a column of
// a numeric type: SQLITE_INTEGER with the number in `whole`, SQLITE_FLOAT with it in `real`, otherwise 0.
int NumberOfText(sqlite3_stmt* stmt, int column, qint64& whole, double& real)
{
    sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(stmt, column));
    if (!copy)
        return 0;
    int numeric = sqlite3_value_numeric_type(copy);
    if (numeric == SQLITE_INTEGER)
        whole = sqlite3_value_int64(copy);
    else if (numeric == SQLITE_FLOAT)
        real = sqlite3_value_double(copy);
    else
        numeric = 0;
    sqlite3_value_free(copy);
    return numeric;
}

// A text or blob where a real number belongs (stored by other means): the number when the database itself takes
// the text for one; otherwise no number at all (NaN), never the 0 or the leading digits that the library's
// conversion makes of "NaN" or "12abc".
double StoredNumber(sqlite3_stmt* stmt, int column)
{
    qint64 whole = 0;
    double real = kNoNumber;
    return NumberOfText(stmt, column, whole, real) == SQLITE_INTEGER ? double(whole) : real;
}

// A value where a 16-bit whole number belongs (stored by other means): the whole number it holds, every one of
// them and never wrapped to 16 bits, also where it is a real or a text that the database itself takes for a whole
// number; any other value (a fraction, a text that spells no number, a blob) reads as no number at all (NaN),
// never the 0 or the whole part that the library's conversion makes of it.
void StoredWholeNumber(sqlite3_stmt* stmt, int column, int type, RawValue& raw)
{
    constexpr double kPastWholes = 9223372036854775808.0;  // 2^63: the first double past every 64-bit whole number
    qint64 whole = 0;
    double real = kNoNumber;
    int numeric = type;
    if (type == SQLITE_INTEGER)
        whole = sqlite3_column_int64(stmt, column);
    else if (type == SQLITE_FLOAT)
        real = sqlite3_column_double(stmt, column);
    else
        numeric = NumberOfText(stmt, column, whole, real);
    if (numeric == SQLITE_FLOAT && std::trunc(real) == real && real >= -kPastWholes && real < kPastWholes) {
        numeric = SQLITE_INTEGER;
        whole = qint64(real);
    }
    if (numeric == SQLITE_INTEGER) {
        raw.storage = Storage::Integer;
        raw.integer = whole;
    } else {
        raw.storage = Storage::Real;
        raw.real = kNoNumber;
    }
}
}  // namespace

Kind KindOfDeclaredType(const char* declaredType)
{
    if (!declaredType || !*declaredType)
        return Kind::Auto;
    const QByteArray t = QByteArray(declaredType).toUpper();
    if (Has(t, "CHAR") || Has(t, "TEXT") || Has(t, "CLOB") || Has(t, "MEMO") || Has(t, "STRING"))
        return Kind::Text;
    if (Has(t, "DATETIME") || Has(t, "TIMESTAMP"))
        return Kind::DateTime;
    if (Has(t, "DATE"))
        return Kind::Date;
    if (Has(t, "SINGLE") || Has(t, "REAL4") || Has(t, "FLOAT4"))
        return Kind::Single;
    if (Has(t, "SMALLINT") || Has(t, "TINYINT") || Has(t, "INT2") || Has(t, "SHORT"))
        return Kind::Short;
    if (Has(t, "BIGINT") || Has(t, "INT8"))
        return Kind::Int64;
    if (Has(t, "INT") || Has(t, "COUNTER") || Has(t, "LONG"))
        return Kind::Int;
    if (Has(t, "REAL") || Has(t, "FLOA") || Has(t, "DOUB") || Has(t, "NUMERIC") || Has(t, "DECIMAL") ||
        Has(t, "CURRENCY") || Has(t, "MONEY"))
        return Kind::Double;
    if (Has(t, "BLOB") || Has(t, "BINARY"))
        return Kind::Blob;
    return Kind::Auto;
}

RawValue ReadValue(sqlite3_stmt* stmt, int column, Kind kind)
{
    RawValue raw;
    if (kind == Kind::Text) {
        // The text as the library gives it, a number of a text column too; only Null has none (or a text the
        // library could not make for want of memory, which counts as empty).
        raw.bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        if (raw.bytes || sqlite3_column_type(stmt, column) != SQLITE_NULL) {
            raw.storage = Storage::Text;
            raw.size = raw.bytes ? sqlite3_column_bytes(stmt, column) : 0;
        }
        return raw;
    }
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return raw;
    switch (kind) {
    case Kind::Text: raw.storage = Storage::Text; break;
    case Kind::Single:
    case Kind::Double:
        raw.storage = Storage::Real;
        raw.real = type == SQLITE_FLOAT || type == SQLITE_INTEGER ? sqlite3_column_double(stmt, column)
                                                                  : StoredNumber(stmt, column);
        break;
    case Kind::Short: StoredWholeNumber(stmt, column, type, raw); break;
    case Kind::Int:
    case Kind::Int64:
        raw.storage = Storage::Integer;
        raw.integer = sqlite3_column_int64(stmt, column);
        break;
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Blob:
    case Kind::Auto:
        switch (type) {
        case SQLITE_INTEGER:
            raw.storage = Storage::Integer;
            raw.integer = sqlite3_column_int64(stmt, column);
            break;
        case SQLITE_FLOAT:
            raw.storage = Storage::Real;
            raw.real = sqlite3_column_double(stmt, column);
            break;
        case SQLITE_BLOB: raw.storage = Storage::Blob; break;
        default: raw.storage = Storage::Text; break;
        }
        break;
    }
    if (raw.storage == Storage::Text || raw.storage == Storage::Blob) {
        raw.bytes = raw.storage == Storage::Text ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))
                                                 : static_cast<const char*>(sqlite3_column_blob(stmt, column));
        raw.size = raw.bytes ? sqlite3_column_bytes(stmt, column) : 0;
    }
    return raw;
}

QVariant ValueOf(Kind kind, const RawValue& raw)
{
    // The bytes of a text or blob; an empty one may have none.
    const char* bytes = raw.size ? raw.bytes : "";
    switch (raw.storage) {
    case Storage::Null: return {};
    case Storage::Text:
        switch (kind) {
        case Kind::Date: return DateValue(bytes, raw.size);
        case Kind::DateTime: return DateTimeValue(bytes, raw.size);
        default: return QVariant::fromValue(QString::fromUtf8(bytes, raw.size));
        }
    case Storage::Blob: return QVariant::fromValue(QByteArray(bytes, raw.size));
    case Storage::Integer:
        switch (kind) {
        case Kind::Short:
            if (raw.integer >= std::numeric_limits<qint16>::min() && raw.integer <= std::numeric_limits<qint16>::max())
                return QVariant::fromValue(qint16(raw.integer));
            return WholeNumber(raw.integer);
        case Kind::Int64: return QVariant::fromValue(qint64(raw.integer));
        default: return WholeNumber(raw.integer);
        }
    case Storage::Real: return QVariant::fromValue(raw.real);
    }
    return {};
}

namespace {
size_t RowBytes(size_t width)
{
    const size_t bytes = width * (sizeof(qint64) + 1);
    return std::max<size_t>(8, (bytes + 7) / 8 * 8);
}
}  // namespace

StoredRows::StoredRows(std::shared_ptr<const Columns> columns)
    : columns_(std::move(columns)),
      width_(size_t(columns_->Count())),
      rowBytes_(RowBytes(width_)),
      rowChunks_(std::max(rt::ByteChunks::kDefaultChunk, rowBytes_))
{
    rowsPerChunk_ = rowChunks_.chunkBytes() / rowBytes_;
}

StoredRows::~StoredRows()
{
    // The database library sorts rows in many small blocks on the heap, and readers of many rows make many
    // more; blocks made meanwhile that live on keep the heap from shrinking once those are freed. When a read
    // of many rows ends, the heap's free pages go back to the system.
    const bool many = rowChunks_.mapped() + bytes_.mapped() >= rt::kManyStoredBytes;
    rowChunks_.Clear();
    bytes_.Clear();
    if (many)
        rt::ReturnFreeHeap();
}

const StoredRows::Cell* StoredRows::CellsOf(size_t row) const
{
    const size_t chunk = row / rowsPerChunk_;
    return reinterpret_cast<const Cell*>(
        rowChunks_.At(uint64_t(chunk) * rowChunks_.chunkBytes() + (row % rowsPerChunk_) * rowBytes_));
}

bool StoredRows::Append(sqlite3_stmt* stmt)
{
    uint64_t position = 0;
    auto* cells = static_cast<Cell*>(rowChunks_.Reserve(rowBytes_, alignof(Cell), &position));
    auto* storages = reinterpret_cast<Storage*>(cells + width_);
    for (int c = 0; c < int(width_); ++c) {
        const RawValue raw = ReadValue(stmt, c, columns_->KindOf(c));
        Cell cell{};
        if (raw.storage == Storage::Integer) {
            cell.integer = raw.integer;
        } else if (raw.storage == Storage::Real) {
            cell.real = raw.real;
        } else if (raw.storage == Storage::Text || raw.storage == Storage::Blob) {
            const size_t size = size_t(raw.size);
            cell.bytes = {0, quint32(size)};
            if (size > 0) {
                if (bytes_.size() + size + rt::ByteChunks::kGuard > std::numeric_limits<quint32>::max())
                    return false;
                const uint64_t at = bytes_.Append(raw.bytes, size);
                if (at + size > std::numeric_limits<quint32>::max())
                    return false;
                cell.bytes.offset = quint32(at);
            }
        }
        cells[c] = cell;
        storages[c] = raw.storage;
    }
    ++rows_;
    return true;
}

QVariant StoredRows::Value(size_t row, int column) const
{
    const Cell* cells = CellsOf(row);
    const Cell& cell = cells[column];
    RawValue raw;
    raw.storage = reinterpret_cast<const Storage*>(cells + width_)[column];
    switch (raw.storage) {
    case Storage::Integer: raw.integer = cell.integer; break;
    case Storage::Real: raw.real = cell.real; break;
    case Storage::Text:
    case Storage::Blob:
        raw.size = int(cell.bytes.size);
        raw.bytes = cell.bytes.size ? bytes_.At(cell.bytes.offset) : nullptr;
        break;
    case Storage::Null: break;
    }
    return ValueOf(columns_->KindOf(column), raw);
}

bool BindValue(sqlite3_stmt* stmt, int index, const QVariant& value, int* rc)
{
    auto bindText = [&](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        *rc = sqlite3_bind_text(stmt, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    *rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        *rc = sqlite3_bind_null(stmt, index);
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::QString: bindText(value.toString()); return true;
    case QMetaType::Float:
    case QMetaType::Double: *rc = sqlite3_bind_double(stmt, index, value.toDouble()); return true;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: *rc = sqlite3_bind_int64(stmt, index, value.toLongLong()); return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        *rc = sqlite3_bind_int64(stmt, index, qint64(n));
        return true;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            *rc = sqlite3_bind_null(stmt, index);
        else
            bindText(date.toString(kDateForm));
        return true;
    }
    case QMetaType::QDateTime: {
        QDateTime moment = value.toDateTime();
        if (!moment.isValid()) {
            *rc = sqlite3_bind_null(stmt, index);
            return true;
        }
        if (moment.timeSpec() != Qt::LocalTime)
            moment = moment.toLocalTime();
        bindText(moment.toString(kDateTimeForm));
        return true;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            *rc = sqlite3_bind_null(stmt, index);
        else
            bindText(time.toString(QStringLiteral("HH:mm:ss")));
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        *rc = sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return true;
    }
    default: break;
    }
    return false;
}

}  // namespace ado::detail
