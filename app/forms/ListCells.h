#pragma once
// The texts and sort keys of the pick list's cells: amounts, dates and texts as the list shows them, and
// the values that the value columns sort by.
#include "rt/format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <limits>
#include <string>
#include <vector>

namespace picklist {

// Sort keys of the cells that hold no value: an empty cell before every value, a text that is no value
// right after it.
constexpr double kEmptyKey = -std::numeric_limits<double>::infinity();
constexpr double kNoValueKey = std::numeric_limits<double>::lowest();

// The cell of an amount that no cell shows (rt::ShowsAsAmount), and of any other number that is no finite number
// (a track's length or pieces that holds no whole number), as a report's cell shows "#" marks.
inline const QString kNoAmountText = QStringLiteral("########");
// The value an amount sorts by: its own; one that is no number with the texts that read as none, and an
// endless negative one right after them, before every other amount.
double AmountKey(double amount);

// Whether a tblMain field holds an amount (OriginalCost, CurrentValue).
bool IsMoney(const QString& field);
// The fields that sort by value: amounts, the date acquired, track length and pieces.
bool SortsByValue(const QString& field);
// The value a cell sorts by: a number as AmountKey has it (a numeric text past the range of any as an endless
// one of its sign), a date by its day (and time of day); kEmptyKey or kNoValueKey for a cell without one.
double SortKey(const QVariant& value);

// The cell texts of one load: amounts by the amount picture read once for the load (as rt::AmountText shows
// them, every digit of the whole part), dates in the short date form (as rt::ShortDate gives them) read once
// for the load too where it holds only numbers, month names and the texts between them, else formatted once
// for each day.
class CellFormat {
public:
    CellFormat();
    // Appends the cell text of `value` to `text`; `money` tells an amount field.
    void Append(QString& text, bool money, const QVariant& value);
    // The same for an amount (a double in an amount field), and a date; a date's text in UTF-8 too.
    void AppendAmount(QString& text, double amount) const
    {
        if (rt::ShowsAsAmount(amount))
            amount_.AppendTo(text, amount);
        else
            text += kNoAmountText;
    }
    void AppendDate(QString& text, const QDate& date);
    void AppendDate(std::string& utf8, const QDate& date);

private:
    struct DatePart {
        char field = 0;    // 'd', 'M' or 'y': the number of the day, month or year; 'N' the month's name; 0: `text`
        int width = 0;     // the fewest digits the number is written with
        std::string text;  // UTF-8
    };
    rt::NumberPicture amount_{rt::kAmountPicture};
    std::vector<DatePart> dateParts_;      // empty: the short date form is more than numbers and month names
    std::vector<std::string> monthNames_;  // as the short date form writes them, in UTF-8
    QHash<qint64, std::string> dates_;
};

// Appends to `utf8` a text in UTF-8: bytes as the database holds a text (UTF-8 as QString::fromUtf8 reads it),
// or a text. The bytes appended are the same for texts that are the same.
void AppendUtf8(std::string& utf8, QByteArrayView stored);
void AppendUtf8(std::string& utf8, QStringView text);

// The cell text of a field value: amounts with the amount picture (rt::AmountText) or as kNoAmountText, dates in
// the short date form, whole numbers with every digit they have, a number that is no finite number as
// kNoAmountText, Null empty.
QString CellText(const QString& field, const QVariant& value);

}  // namespace picklist
