#pragma once
// Amounts at the edges of what the forms take: below 10^15 as every cell shows them, finite, numbers; typed,
// and stored by other programs.

#include <QString>
#include <QVariant>
#include <cstring>
#include <limits>

struct AmountEdge {
    const char* typed;
    bool taken;          // otherwise refused with the amount's message
    double exact = 0;    // stored by the forms that keep every decimal (track, accessories)
    double rounded = 0;  // stored by the forms that round to cents (locomotives, rolling stock, sets)
};

inline const AmountEdge kAmountEdges[] = {
    {.typed = "999999999999", .taken = true, .exact = 999999999999.0, .rounded = 999999999999.0},
    {.typed = "9.9999999e14", .taken = true, .exact = 999999990000000.0, .rounded = 999999990000000.0},
    {.typed = "-99999999999", .taken = true, .exact = -99999999999.0, .rounded = -99999999999.0},
    // Past the twelve characters of an add form's typing: these come in over a longer stored amount.
    {.typed = "-999999999999999", .taken = true, .exact = -999999999999999.0, .rounded = -999999999999999.0},
    {.typed = "999999999999999.4", .taken = true, .exact = 999999999999999.4, .rounded = 999999999999999.0},
    {.typed = "999999999999999.5", .taken = false},  // shown with fifteen digits: 1,000,000,000,000,000.00
    {.typed = "999999999999999.99", .taken = false},
    {.typed = "-999999999999999.99", .taken = false},
    {.typed = "1e15", .taken = false},
    {.typed = "-1e15", .taken = false},
    {.typed = "1E15", .taken = false},
    {.typed = "1e308", .taken = false},
    {.typed = "-1e308", .taken = false},
    {.typed = "1e400", .taken = false},
    {.typed = "inf", .taken = false},
    {.typed = "-inf", .taken = false},
    {.typed = "Infinity", .taken = false},
    {.typed = "nan", .taken = false},
    {.typed = "NaN", .taken = false},
};

// An add form's amount box takes twelve characters from the keyboard.
inline bool TypeableInAnAddForm(const AmountEdge& edge)
{
    return std::strlen(edge.typed) <= 12;
}

// Amounts that other programs stored, in the order of their IDs, with the cell a list shows for each: every
// digit below 10^15 as shown, "#" marks for one no cell shows (as a report's cell shows them), and for a text that
// spells no number. The database keeps a NaN as Null.
struct StoredAmount {
    const char* id;
    QVariant stored;
    QString shown;
};
inline const QString kMarks = QStringLiteral("########");
inline const StoredAmount kStoredAmounts[] = {
    {"01", 1250.5, "1,250.50"},
    {"02", 999999999999999.0, "999,999,999,999,999.00"},
    {"03", 999999999999999.5, kMarks},     // shown with fifteen digits: 1,000,000,000,000,000.00
    {"04", -999999999999999.875, kMarks},  // the nearest below 999,999,999,999,999.99, which is 10^15 itself
    {"05", 1e15, kMarks},
    {"06", 1e20, kMarks},
    {"07", std::numeric_limits<double>::infinity(), kMarks},
    {"08", -std::numeric_limits<double>::infinity(), kMarks},
    {"09", std::numeric_limits<double>::quiet_NaN(), ""},
    {"10", QStringLiteral("NaN"), kMarks},
    {"11", QStringLiteral("-inf"), kMarks},
    {"12", QStringLiteral("12abc"), kMarks},  // not its leading digits
};
