// The texts and sort keys of the pick list's cells: amounts, dates and texts as the list shows them, and
// the values that the value columns sort by.
#include "ListCells.h"

#include "rt/errors.h"
#include "rt/format.h"

#include <QMetaType>
#include <cmath>

namespace picklist {

namespace {
bool Is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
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

void CellFormat::Append(QString& text, bool money, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return;
    const int type = value.typeId();
    if (money) {
        if (type == QMetaType::Double)
            amount_.AppendTo(text, *static_cast<const double*>(value.constData()));
        else
            text += rt::FormatValue(value, rt::kAmountPicture);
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
    } else if (type == QMetaType::Double) {
        text += rt::CStr(value.toDouble());
    } else {
        text += value.toString();
    }
}

void AppendUtf8(QString& text, QByteArrayView utf8)
{
    const char* bytes = utf8.data();
    for (qsizetype i = 0; i < utf8.size(); ++i)
        if (uchar(bytes[i]) >= 0x80) {
            text += QString::fromUtf8(utf8);
            return;
        }
    // Plain ASCII, the usual case: each byte is its character.
    text += QLatin1StringView(bytes, utf8.size());
}

QString CellText(const QString& field, const QVariant& value)
{
    QString text;
    CellFormat().Append(text, IsMoney(field), value);
    return text;
}

}  // namespace picklist
