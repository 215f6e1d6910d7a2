// The texts and sort keys of the pick list's cells: amounts, dates and texts as the list shows them, and
// the values that the value columns sort by.
#include "ListCells.h"

#include "rt/errors.h"
#include "rt/format.h"

#include <QMetaType>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace picklist {

namespace {
bool Is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

const QString kAmountPicture = QStringLiteral("###,#0.#0");
}  // namespace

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
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const double number = value.toDouble();
        return std::isnan(number) ? kNoValueKey : number;
    }
    default: break;
    }
    // A text where a value belongs: the value it reads as, if any.
    const QString text = value.toString();
    if (text.isEmpty())
        return kEmptyKey;
    if (rt::IsNumeric(text)) {
        try {
            return rt::ToDouble(text);
        } catch (const rt::RuntimeError&) {
            return kNoValueKey;  // beyond the range of a number
        }
    }
    if (rt::IsDate(text))
        return double(rt::CDate(text).toJulianDay());
    return kNoValueKey;
}

AmountFormat::AmountFormat()
    : group_(rt::Locale().groupSeparator()), point_(rt::Locale().decimalPoint()), minus_(rt::Locale().negativeSign())
{
}

void AmountFormat::Append(QString& text, float amount) const
{
    const double value = amount;
    if (!std::isfinite(value)) {
        text += rt::Format(amount, kAmountPicture);
        return;
    }
    // The digits of the shortest decimal that reads back as the amount, and where the point stands:
    // |value| = 0.d1d2... * 10^point.
    char significant[16] = {'0'};
    int count = 1;
    int point = 1;
    if (value != 0) {
        char buf[32];
        const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::scientific).ptr;
        const char* e = std::find(static_cast<const char*>(buf), end, 'e');
        count = 0;
        for (const char* p = buf; p < e && count < 15; ++p)
            if (*p >= '0' && *p <= '9')
                significant[count++] = *p;
        int exponent = 0;
        std::from_chars(e + 1 < end && e[1] == '+' ? e + 2 : e + 1, end, exponent);
        point = exponent + 1;
    }
    const int lead = point < 0 ? -point : 0;  // zeros between the point and the first digit
    point = std::max(point, 0);
    auto digit = [&](int i) { return i >= lead && i - lead < count ? significant[i - lead] : '0'; };
    // The whole part and two decimals, the third rounding half away from zero.
    char all[64];
    int length = point + 2;
    for (int i = 0; i < length; ++i)
        all[i] = digit(i);
    if (digit(length) >= '5') {
        int k = length;
        while (k > 0 && all[k - 1] == '9')
            all[--k] = '0';
        if (k == 0) {
            std::copy_backward(all, all + length, all + length + 1);
            all[0] = '1';
            ++length;
        } else {
            ++all[k - 1];
        }
    }
    int first = 0;  // the whole part without its leading zeros
    while (first < length - 2 && all[first] == '0')
        ++first;
    const int wholeDigits = length - 2 - first;
    const bool zero = wholeDigits == 0 && all[length - 2] == '0' && all[length - 1] == '0';

    if (value < 0 && !zero)
        text += minus_;
    if (wholeDigits == 0)
        text += QLatin1Char('0');
    for (int i = 0; i < wholeDigits; ++i) {
        if (i > 0 && (wholeDigits - i) % 3 == 0)
            text += group_;
        text += QLatin1Char(all[first + i]);
    }
    text += point_;
    text += QLatin1Char(all[length - 2]);
    text += QLatin1Char(all[length - 1]);
}

void CellFormat::Append(QString& text, bool money, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return;
    const int type = value.typeId();
    if (money) {
        if (type == QMetaType::Float)
            amount_.Append(text, value.toFloat());
        else
            text += rt::FormatValue(value, kAmountPicture);
    } else if (type == QMetaType::QString) {
        text += *static_cast<const QString*>(value.constData());
    } else if (type == QMetaType::QDate) {
        const QDate date = value.toDate();
        auto it = dates_.constFind(date.toJulianDay());
        if (it == dates_.constEnd())
            it = dates_.insert(date.toJulianDay(), rt::ShortDate(date));
        text += it.value();
    } else if (type == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        text += when.time() == QTime(0, 0) ? rt::ShortDate(when.date()) : rt::GeneralDate(when);
    } else if (type == QMetaType::Float) {
        text += rt::CStr(value.toFloat());
    } else if (type == QMetaType::Double) {
        text += rt::CStr(value.toDouble());
    } else {
        text += value.toString();
    }
}

QString CellText(const QString& field, const QVariant& value)
{
    QString text;
    CellFormat().Append(text, IsMoney(field), value);
    return text;
}

}  // namespace picklist
