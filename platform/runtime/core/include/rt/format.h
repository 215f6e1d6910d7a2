#pragma once
// Conversions and formats under the user's locale (QLocale() unless one is set for tests).
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>

namespace rt {

// The locale used for every conversion and format: the one given to `SetLocale` (tests), otherwise
// QLocale() as it stands at the time of the call.
QLocale Locale();
void SetLocale(const QLocale& locale);
void ResetLocale();

// ---- Numbers typed by the user ---------------------------------------------------------------------

// `IsNumeric`: true when `text` is a number in the user's format:
//   blanks* [sign] digits-with-separators [decimal-separator digits*] [exponent] blanks*
// - sign: "+" or "-" (or the locale's own signs), directly before the first digit;
// - thousands separators of the locale may stand in the whole-number part, each one followed by
//   exactly three digits and the first group one to three digits long ("1,234,567" but not "1,23"
//   nor ",123"); where the locale groups with a blank, a plain blank is taken as well;
// - the decimal separator of the locale, with digits before or after it (".5" and "5." are numbers,
//   "." is not);
// - an exponent "e" or "E", an optional sign and at least one digit ("9e9").
// The empty text and a text of blanks are not numeric. Every text accepted here converts with
// ToDouble and CInt unless its number is out of range for the target (error 6).
bool IsNumeric(const QString& text);
// The number of a numeric text; raises 13 "Type mismatch" when IsNumeric is false and 6 "Overflow"
// when it lies beyond the range of a double.
double ToDouble(const QString& text);
// The number of a numeric text within the range of a double; none for any other text.
std::optional<double> NumberIn(const QString& text);
// `CInt`: to a 16-bit whole number, halves rounded to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2); raises 6 past -32768..32767, 13 when not numeric.
int16_t CInt(const QString& text);
int16_t CInt(double value);

// ---- Text of a value without a format ---------------------------------------------------------------

// `CStr` of a number: at most 15 significant digits, no thousands separators, the locale's decimal
// separator, a leading "-" when negative; numbers of 10^15 and more, and those below 0.00001, in
// exponent form ("1.23456789012346E+15", "1E-06").
QString CStr(double value);
template <std::integral T>
QString CStr(T value)
{
    return QString::number(value);
}

// ---- Format pictures ------------------------------------------------------------------------------

// `Format` of a number with a picture:
// - up to three sections separated by ";": positive (and zero); negative; zero. With one section a
//   negative number gets a leading "-"; a negative section shows the number without sign. A negative
//   number that rounds to zero at the picture's precision is shown as zero.
// - "0" a digit or a zero, "#" a digit or nothing; "." the locale's decimal separator; "," between
//   digit placeholders groups the whole-number part by thousands with the locale's separator
//   (wherever it stands: "###,#0" groups like "#,##0"); "," right of the last whole-number
//   placeholder divides by 1000 for each comma; "%" multiplies by 100 and is shown.
// - text in double quotes and a character after "\" are shown as they stand; so is any other
//   character that has no meaning here ("$", "(", ")", "-", "+", blanks...).
// - Whole-number digits fill the placeholders from the right; digits beyond them all go to the
//   leftmost one. Placeholders from the leftmost "0" to the point are always filled (so "#0" gives at
//   least one digit, and "#" shows 0 as nothing). Decimal placeholders fill from the left: the number
//   is rounded (halves away from zero) to as many decimals as there are placeholders, and trailing
//   zeros are dropped only right of the last "0". So a "#" that stands before a "0" after the point
//   is always filled: "##,##0.#0" and "###,#0.#0" both give two decimals (1234.5 -> "1,234.50",
//   0 -> "0.00").
// - The named formats "General Number" (same as an empty picture, the text of CStr), "Fixed"
//   ("0.00"), "Standard" ("#,##0.00"), "Percent" ("0.00%") and "Currency" (the locale's currency).
// A number is taken with 15 significant digits before rounding to the picture (so 1.005 shows as 1.01
// with two decimals, as typed).
QString Format(double value, const QString& picture);

// A number picture read once and applied to many numbers, under the locale of the time it was made:
// Apply(value) is Format(value, picture), without reading the picture again.
class NumberPicture {
public:
    explicit NumberPicture(const QString& picture);
    QString Apply(double value) const;
    void AppendTo(QString& text, double value) const;  // appends Apply(value)
    // The number units / 10^scale (whole cents: scale 2), shown as Apply shows a number but with every digit it
    // has, where Apply takes fifteen significant digits of a double: a total of amounts prints to the cent. The
    // named "Currency" format shows the nearest double, as Apply does.
    QString ApplyExact(int64_t units, int scale) const;

    struct Compiled;

private:
    std::shared_ptr<const Compiled> d_;
};

// The picture of an amount wherever one is shown, in the lists, the forms' boxes and the reports' amount
// columns: the whole part grouped by thousands, two decimals (1234.5 -> "1,234.50", -0.004 -> "0.00").
inline const QString kAmountPicture = QStringLiteral("###,#0.#0");
// An amount as every list, box and report shows it: Format(value, kAmountPicture).
QString AmountText(double value);
// Amounts stay below 10^13 in magnitude, 9,999,999,999,999.99 the largest: every amount below it has at most
// fifteen significant digits in cents, which a double holds and gives back exactly, so that an amount prints as it
// was typed. The forms refuse one of that size or more; where another program stored one, or a value that is no
// finite number, a list's cell, an update form's box and a report's amount cell show "#" marks instead.
constexpr double kAmountLimit = 1e13;
constexpr int64_t kAmountLimitCents = 1'000'000'000'000'000;  // kAmountLimit in cents
// A total of amounts is the exact sum of their cents and prints below 10^15 in magnitude, the widest a report's
// total cell holds; a total of that size or more shows "#" marks.
constexpr int64_t kTotalLimitCents = 100'000'000'000'000'000;
// An amount in whole cents, exactly as the amount picture shows it (AmountText, and every two-decimal picture of
// a report's cell: fifteen significant digits, then halves of a cent away from zero); none for an amount that
// shows as none: no finite number, or kAmountLimit or more in magnitude as shown, so that
// 9,999,999,999,999.996, which shows as 10^13, is none. Totals of amounts add these cents.
std::optional<int64_t> AmountCents(double amount);
// Whether an amount shows as one: AmountCents has its cents.
bool ShowsAsAmount(double amount);
template <std::integral T>
QString Format(T value, const QString& picture)
{
    return Format(static_cast<double>(value), picture);
}

// `Format` of a date or a date and time: the named formats "General Date" (also the empty picture),
// "Long Date", "Short Date", "Long Time", "Short Time" (24-hour "HH:mm"), or a picture of
// d dd ddd dddd (day, with zero, short and long day name), ddddd (short date), dddddd (long date),
// m mm mmm mmmm (month, with zero, short and long month name; m/mm after an hour or before a second
// are minutes), yy yyyy, h hh, n nn (minutes), s ss, ttttt (long time), c (general date),
// AM/PM am/pm A/P a/p AMPM (12-hour clock when present), "/" the locale's date separator and ":" its
// time separator; letters match in either case. Quoted text and "\x" are literal.
QString Format(const QDate& value, const QString& picture);
QString Format(const QDateTime& value, const QString& picture);

// Formats a field value: a Null (null or invalid QVariant) as "", numbers and dates by the picture (a whole
// number with every digit it has, as NumberPicture::ApplyExact shows it), a numeric text by a number picture and a date
// text by a date picture (as Format does with a text that converts), any other text as it is.
QString FormatValue(const QVariant& value, const QString& picture);

// ---- Dates ---------------------------------------------------------------------------------------

// The locale's short date with the year in four digits ("12/14/2026"), long date ("Monday, December
// 14, 2026"), long time without time zone ("6:05:46 PM"), and "General Date": the short date, then a
// blank and the long time when the time is not midnight. A null value gives "".
QString ShortDate(const QDate& date);
QString LongDate(const QDate& date);
QString LongTime(const QTime& time);
QString GeneralDate(const QDateTime& value);

// The dates the program takes: from the first day that its date pickers show to the last. A date picker holds
// none outside them (the update forms' pickers keep the day before as their blank, "no date"), and the engine
// stores none.
inline const QDate kFirstDate{1752, 9, 14};
inline const QDate kLastDate{9999, 12, 31};
// Whether `date` is a valid date from kFirstDate to kLastDate.
bool InDateRange(const QDate& date);

// `CDate` of a text: the locale's short date (two- or four-digit year; two digits mean 1930 to
// 2029), its long date, or "yyyy-MM-dd", blanks around ignored; a time after the date is ignored.
// Raises 13 "Type mismatch" for anything else.
QDate CDate(const QString& text);
bool IsDate(const QString& text);

}  // namespace rt
