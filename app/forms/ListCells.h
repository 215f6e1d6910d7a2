#pragma once
// The texts and sort keys of the pick list's cells: amounts, dates and texts as the list shows them, and
// the values that the value columns sort by.
#include "rt/format.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <limits>

namespace picklist {

// Sort keys of the cells that hold no value: an empty cell before every value, a text that is no value
// right after it.
constexpr double kEmptyKey = -std::numeric_limits<double>::infinity();
constexpr double kNoValueKey = std::numeric_limits<double>::lowest();

// Whether a tblMain field holds an amount (OriginalCost, CurrentValue).
bool IsMoney(const QString& field);
// The fields that sort by value: amounts, the date acquired, track length and pieces.
bool SortsByValue(const QString& field);
// The value a cell sorts by: a number as it is, a date by its day (and time of day); kEmptyKey or
// kNoValueKey for a cell without one.
double SortKey(const QVariant& value);

// The cell texts of one load: amounts by the amount picture read once for the load (as rt::AmountText shows
// them, every digit of the whole part), dates formatted once for each day.
class CellFormat {
public:
    // Appends the cell text of `value` to `text`; `money` tells an amount field.
    void Append(QString& text, bool money, const QVariant& value);

private:
    rt::NumberPicture amount_{rt::kAmountPicture};
    QHash<qint64, QString> dates_;
};

// Appends the text of UTF-8 bytes, as QString::fromUtf8 reads them.
void AppendUtf8(QString& text, QByteArrayView utf8);

// The cell text of a field value: amounts with the amount picture (rt::AmountText), dates in the short date
// form, Null empty.
QString CellText(const QString& field, const QVariant& value);

}  // namespace picklist
