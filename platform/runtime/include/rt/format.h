#pragma once
// Conversions and formats under the user's locale (QLocale::system() unless one is set for tests).
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace rt {

// The locale used for every conversion and format (`SetLocale` is for tests; default QLocale()).
QLocale Locale();
void SetLocale(const QLocale& locale);

// `IsNumeric`: true when `text` is a number in the user's format: optional blanks around it, an
// optional sign, digits with optional thousands separators, an optional decimal separator with
// digits, an optional exponent. The empty text is not numeric. Every text accepted here converts with
// ToDouble.
bool IsNumeric(const QString& text);
// The number of a numeric text; raises 13 "Type mismatch" when IsNumeric is false.
double ToDouble(const QString& text);
// `CSng`: to single precision; raises 6 "Overflow" past the range of a float, 13 when not numeric.
float CSng(const QString& text);
float CSng(double value);
// `CInt`: to a 16-bit whole number, halves rounded to even; raises 6 past -32768..32767.
int16_t CInt(const QString& text);
int16_t CInt(double value);

// `Format` with a format picture: "##,##0.#0", "###,#0.#0", "\"$\"#,##0.00",
// "\"$\"#,##0.00;(\"$\"#,##0.00)", "#,##0.00", "#,##0.00;(#,##0.00)", "0.00;(0.00)", "#,##0", "0;(0)",
// "0", and the date pictures "M/d/yyyy", "MM/dd/yyyy", "Short Date", "Long Date", "Long Time",
// "General Date". Separators are the locale's.
QString Format(double value, const QString& picture);
QString Format(const QDate& value, const QString& picture);
QString Format(const QDateTime& value, const QString& picture);
// Formats a field value: numbers and dates by the picture, a Null value as "", text as it is.
QString FormatValue(const QVariant& value, const QString& picture);

// The locale's short date (year in four digits), long time, and the two joined ("General Date":
// the time only when it is not midnight).
QString ShortDate(const QDate& date);
QString LongTime(const QTime& time);
QString GeneralDate(const QDateTime& value);

}  // namespace rt
