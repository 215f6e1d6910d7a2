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
#include <limits>
#include <sqlite3.h>

namespace ado::detail {

namespace {
const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QVariant WholeNumber(sqlite3_int64 n)
{
    if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
        return QVariant::fromValue(qint32(n));
    return QVariant::fromValue(qint64(n));
}

QString Text(sqlite3_stmt* stmt, int col)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, col));
}

QVariant ByStorage(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return WholeNumber(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT: return QVariant::fromValue(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, col);
        return QVariant::fromValue(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, col)));
    }
    case SQLITE_NULL: return {};
    default: return QVariant::fromValue(Text(stmt, col));
    }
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

QVariant DateValue(sqlite3_stmt* stmt, int col)
{
    if (sqlite3_column_type(stmt, col) != SQLITE_TEXT)
        return ByStorage(stmt, col);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int size = sqlite3_column_bytes(stmt, col);
    const QDate date = ParseDate(text, size);
    if (!date.isValid() || (size != 10 && size != 19))
        return QVariant::fromValue(Text(stmt, col));  // not ours: hand it back as it stands rather than lose it
    return QVariant::fromValue(date);
}

QVariant DateTimeValue(sqlite3_stmt* stmt, int col)
{
    if (sqlite3_column_type(stmt, col) != SQLITE_TEXT)
        return ByStorage(stmt, col);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int size = sqlite3_column_bytes(stmt, col);
    const QDate date = ParseDate(text, size);
    if (date.isValid() && size == 10)
        return QVariant::fromValue(QDateTime(date, QTime(0, 0)));
    if (date.isValid() && size == 19 && (text[10] == 'T' || text[10] == ' ')) {
        const QTime time = ParseTime(text + 11, size - 11);
        if (time.isValid())
            return QVariant::fromValue(QDateTime(date, time));
    }
    return QVariant::fromValue(Text(stmt, col));
}

bool Has(const QByteArray& upper, const char* word)
{
    return upper.contains(word);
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

QVariant ReadValue(sqlite3_stmt* stmt, int col, Kind kind)
{
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
        return {};
    switch (kind) {
    case Kind::Text: return QVariant::fromValue(Text(stmt, col));
    case Kind::Single: return QVariant::fromValue(float(sqlite3_column_double(stmt, col)));
    case Kind::Short: return QVariant::fromValue(qint16(sqlite3_column_int(stmt, col)));
    case Kind::Int: return WholeNumber(sqlite3_column_int64(stmt, col));
    case Kind::Int64: return QVariant::fromValue(qint64(sqlite3_column_int64(stmt, col)));
    case Kind::Double: return QVariant::fromValue(sqlite3_column_double(stmt, col));
    case Kind::Date: return DateValue(stmt, col);
    case Kind::DateTime: return DateTimeValue(stmt, col);
    case Kind::Blob:
    case Kind::Auto: break;
    }
    return ByStorage(stmt, col);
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
