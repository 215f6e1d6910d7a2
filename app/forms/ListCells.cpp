// The texts and sort keys of the pick list's cells: amounts, dates and texts as the list shows them, and
// the values that the value columns sort by.
#include "ListCells.h"

#include "rt/errors.h"
#include "rt/format.h"

#include <QMetaType>
#include <cmath>
#include <cstring>

namespace picklist {

namespace {
bool Is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
}  // namespace

double AmountKey(double amount)
{
    if (std::isnan(amount))
        return kNoValueKey;
    if (amount == -std::numeric_limits<double>::infinity())
        return std::nextafter(kNoValueKey, 0.0);
    return amount;
}

bool IsMoney(const QString& field)
{
    return Is(field, "OriginalCost") || Is(field, "CurrentValue");
}

bool SortsByValue(const QString& field)
{
    return IsMoney(field) || Is(field, "DateAccquired") || Is(field, "TrackLength") || Is(field, "TrackPieces");
}

// The value a cell sorts by: a number as it is, a date by its day (and time of day).
double SortKey(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return kEmptyKey;
    switch (value.typeId()) {
    case QMetaType::QDate: return double(value.toDate().toJulianDay());
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        return double(when.date().toJulianDay()) + when.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return AmountKey(value.toDouble());
    default: break;
    }
    // A text where a value belongs: the value it reads as, if any.
    const QString text = value.toString();
    if (text.isEmpty())
        return kEmptyKey;
    if (const std::optional<double> number = rt::NumberIn(text))
        return *number;
    if (rt::IsNumeric(text)) {
        // Beyond the range of a number: past every one, on the side of its sign.
        const QString number = text.trimmed();
        const bool negative = number.startsWith(QLatin1Char('-')) || number.startsWith(rt::Locale().negativeSign());
        return AmountKey(negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    }
    if (rt::IsDate(text))
        return double(rt::CDate(text).toJulianDay());
    return kNoValueKey;
}

namespace {
// The runs of digits and of other characters in a text, in order.
QStringList Runs(const QString& text)
{
    QStringList runs;
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (runs.isEmpty() ||
            (runs.back().back() >= QLatin1Char('0') && runs.back().back() <= QLatin1Char('9')) != digit)
            runs << QString();
        runs.back() += c;
    }
    return runs;
}
}  // namespace

CellFormat::CellFormat()
{
    // The short date form read from the dates it gives: a day and month of two digits (which tell the
    // fields apart) and of one (which tells their least width), in a year of four; a month's name found
    // where the two differ in text. Used only when it gives every one of a few dates as the short date form
    // itself does.
    const QDate wide(2034, 11, 27), narrow(2034, 1, 5);
    const QStringList a = Runs(rt::ShortDate(wide)), b = Runs(rt::ShortDate(narrow));
    const QLocale locale = rt::Locale();
    std::vector<DatePart> parts;
    bool ok = a.size() == b.size();
    for (qsizetype i = 0; ok && i < a.size(); ++i) {
        if (a[i] == QLatin1String("2034") && b[i] == QLatin1String("2034")) {
            parts.push_back({'y', 4, {}});
        } else if (a[i] == QLatin1String("11") && (b[i] == QLatin1String("1") || b[i] == QLatin1String("01"))) {
            parts.push_back({'M', int(b[i].size()), {}});
        } else if (a[i] == QLatin1String("27") && (b[i] == QLatin1String("5") || b[i] == QLatin1String("05"))) {
            parts.push_back({'d', int(b[i].size()), {}});
        } else if (a[i].front().isDigit()) {
            ok = false;
        } else if (a[i] == b[i]) {
            parts.push_back({0, 0, a[i].toStdString()});
        } else {
            // The texts between the numbers differ: a month's name in them, of some length.
            ok = false;
            for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
                const QString november = locale.monthName(11, type), january = locale.monthName(1, type);
                const qsizetype at = a[i].indexOf(november);
                if (november.isEmpty() || at < 0 || a[i].left(at) + january + a[i].mid(at + november.size()) != b[i])
                    continue;
                parts.push_back({0, 0, a[i].left(at).toStdString()});
                parts.push_back({'N', 0, {}});
                parts.push_back({0, 0, a[i].mid(at + november.size()).toStdString()});
                for (int month = 1; month <= 12; ++month)
                    monthNames_.push_back(locale.monthName(month, type).toStdString());
                ok = true;
                break;
            }
        }
    }
    if (!ok)
        return;
    dateParts_ = std::move(parts);
    for (const QDate& date : {wide, narrow, QDate(1999, 12, 31), QDate(2000, 2, 29), QDate(1000, 1, 1),
                              QDate(9999, 12, 31), QDate(2024, 10, 9), QDate(2023, 5, 17)}) {
        QString text;
        AppendDate(text, date);
        if (text != rt::ShortDate(date)) {
            dateParts_.clear();
            return;
        }
    }
}

void CellFormat::AppendDate(std::string& utf8, const QDate& date)
{
    if (!dateParts_.empty() && date.year() >= 1000 && date.year() <= 9999) {
        for (const DatePart& part : dateParts_) {
            if (!part.field) {
                utf8 += part.text;
                continue;
            }
            if (part.field == 'N') {
                utf8 += monthNames_[size_t(date.month() - 1)];
                continue;
            }
            const int n = part.field == 'y' ? date.year() : part.field == 'M' ? date.month() : date.day();
            char digits[4];
            int count = 0;
            for (int rest = n; rest > 0 || count == 0; rest /= 10)
                digits[count++] = char('0' + rest % 10);
            for (int pad = count; pad < part.width; ++pad)
                utf8 += '0';
            while (count > 0)
                utf8 += digits[--count];
        }
        return;
    }
    auto it = dates_.constFind(date.toJulianDay());
    if (it == dates_.constEnd())
        it = dates_.insert(date.toJulianDay(), rt::ShortDate(date).toStdString());
    utf8 += it.value();
}

void CellFormat::AppendDate(QString& text, const QDate& date)
{
    std::string utf8;
    AppendDate(utf8, date);
    text += QString::fromStdString(utf8);
}

void CellFormat::Append(QString& text, bool money, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return;
    const int type = value.typeId();
    if (money) {
        if (type == QMetaType::Double) {
            AppendAmount(text, *static_cast<const double*>(value.constData()));
        } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
            // A text that reads as a number shows as that amount; any other text is no amount.
            const std::optional<double> number = rt::NumberIn(value.toString());
            AppendAmount(text, number ? *number : std::numeric_limits<double>::quiet_NaN());
        } else {
            bool number = false;
            const double amount = value.toDouble(&number);
            AppendAmount(text, number ? amount : std::numeric_limits<double>::quiet_NaN());
        }
    } else if (type == QMetaType::QString) {
        text += *static_cast<const QString*>(value.constData());
    } else if (type == QMetaType::QDate) {
        AppendDate(text, *static_cast<const QDate*>(value.constData()));
    } else if (type == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        text += when.time() == QTime(0, 0) ? rt::ShortDate(when.date()) : rt::GeneralDate(when);
    } else if (type == QMetaType::Double) {
        // A number that is no finite number (the data layer's reading of a whole number's field that holds none)
        // shows "#" marks, as a report's cell shows it.
        const double number = value.toDouble();
        text += std::isfinite(number) ? rt::CStr(number) : kNoAmountText;
    } else {
        text += value.toString();
    }
}

namespace {
bool IsAscii(const char* bytes, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i)
        if (uchar(bytes[i]) & 0x80)
            return false;
    return true;
}
}  // namespace

void AppendUtf8(std::string& utf8, QByteArrayView stored)
{
    // Plain ASCII, the usual case, as it is; anything else as its text, so that bytes that are no UTF-8 come
    // out as the text shows them.
    if (IsAscii(stored.data(), stored.size())) {
        utf8.append(stored.data(), size_t(stored.size()));
    } else {
        const QByteArray text = QString::fromUtf8(stored).toUtf8();
        utf8.append(text.constData(), size_t(text.size()));
    }
}

void AppendUtf8(std::string& utf8, QStringView text)
{
    const size_t at = utf8.size();
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x80) {
            utf8.resize(at);
            const QByteArray bytes = text.toUtf8();
            utf8.append(bytes.constData(), size_t(bytes.size()));
            return;
        }
        utf8.push_back(char(c));
    }
}

QString CellText(const QString& field, const QVariant& value)
{
    QString text;
    CellFormat().Append(text, IsMoney(field), value);
    return text;
}

}  // namespace picklist
