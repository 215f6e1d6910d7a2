#pragma once
// Amounts at the edges of what the forms take: below 10^13 as every cell shows them, finite, numbers; typed,
// and stored by other programs.

#include <QString>
#include <QVariant>
#include <cstring>
#include <limits>

// What a form does with an amount typed into it.
enum class Taken {
    Yes,
    NoNumber,    // refused with the amount's message: not a number
    PastAmounts  // refused with the message of the amounts' range: a number, but 10^13 or more as shown
};
struct AmountEdge {
    const char* typed;
    Taken taken;
    double exact = 0;    // stored by the forms that keep every decimal (track, accessories)
    double rounded = 0;  // stored by the forms that round to cents (locomotives, rolling stock, sets)
};

inline const AmountEdge kAmountEdges[] = {
    {.typed = "999999999999", .taken = Taken::Yes, .exact = 999999999999.0, .rounded = 999999999999.0},
    {.typed = "9.9999999e12", .taken = Taken::Yes, .exact = 9999999900000.0, .rounded = 9999999900000.0},
    {.typed = "-99999999999", .taken = Taken::Yes, .exact = -99999999999.0, .rounded = -99999999999.0},
    // Past the twelve characters of an add form's typing: these come in over a longer stored amount.
    {.typed = "9999999999999.99", .taken = Taken::Yes, .exact = 9999999999999.99, .rounded = 9999999999999.99},
    {.typed = "-9999999999999.99", .taken = Taken::Yes, .exact = -9999999999999.99, .rounded = -9999999999999.99},
    {.typed = "1234567890123.45", .taken = Taken::Yes, .exact = 1234567890123.45, .rounded = 1234567890123.45},
    {.typed = "9999999999999.994", .taken = Taken::Yes, .exact = 9999999999999.994, .rounded = 9999999999999.99},
    {.typed = "9999999999999.996", .taken = Taken::PastAmounts},  // shown with fifteen digits: 10,000,000,000,000.00
    {.typed = "12345678901234.56", .taken = Taken::PastAmounts},  // would show as 12,345,678,901,234.60
    {.typed = "99999999999999.99", .taken = Taken::PastAmounts},  // would show as 100,000,000,000,000.00
    {.typed = "-9999999999999.999", .taken = Taken::PastAmounts},
    {.typed = "1e13", .taken = Taken::PastAmounts},
    {.typed = "-1e13", .taken = Taken::PastAmounts},
    {.typed = "1E15", .taken = Taken::PastAmounts},
    {.typed = "1e308", .taken = Taken::PastAmounts},
    {.typed = "-1e308", .taken = Taken::PastAmounts},
    {.typed = "1e400", .taken = Taken::PastAmounts},
    {.typed = "inf", .taken = Taken::NoNumber},
    {.typed = "-inf", .taken = Taken::NoNumber},
    {.typed = "Infinity", .taken = Taken::NoNumber},
    {.typed = "nan", .taken = Taken::NoNumber},
    {.typed = "NaN", .taken = Taken::NoNumber},
};

// An add form's amount box takes twelve characters from the keyboard.
inline bool TypeableInAnAddForm(const AmountEdge& edge)
{
    return std::strlen(edge.typed) <= 12;
}

// Amounts that other programs stored, in the order of their IDs, with the cell a list shows for each: every
// digit below 10^13 as shown, "#" marks for one no cell shows (as a report's cell shows them), and for a text that
// spells no number. The database keeps a NaN as Null.
struct StoredAmount {
    const char* id;
    QVariant stored;
    QString shown;
};
inline const QString kMarks = QStringLiteral("########");
inline const StoredAmount kStoredAmounts[] = {
    {"01", 1250.5, "1,250.50"},
    {"02", 9999999999999.99, "9,999,999,999,999.99"},
    {"03", 9999999999999.996, kMarks},   // shown with fifteen digits: 10,000,000,000,000.00
    {"04", -9999999999999.998, kMarks},  // shown with fifteen digits: -10,000,000,000,000.00
    {"05", 1e13, kMarks},
    {"06", 12345678901234.56, kMarks},  // whose cents a cell would not show: 12,345,678,901,234.60
    {"07", std::numeric_limits<double>::infinity(), kMarks},
    {"08", -std::numeric_limits<double>::infinity(), kMarks},
    {"09", std::numeric_limits<double>::quiet_NaN(), ""},
    {"10", QStringLiteral("NaN"), kMarks},
    {"11", QStringLiteral("-inf"), kMarks},
    {"12", QStringLiteral("12abc"), kMarks},  // not its leading digits
};
