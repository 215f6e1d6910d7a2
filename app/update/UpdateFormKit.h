#pragma once
// What the update forms share beyond the add forms' kit: the question after a save, and the copies of
// a picked row's cells into fields.
#include <QString>

class QComboBox;
class QDateEdit;
class QWidget;

namespace updateform {

// "<first>\r\n\r\n<question>" under `title`: true when the user wants to edit another item.
bool AskEditAnother(const QString& first, const QString& question, const QString& title);

// The picked row's cell (raises 91 when no row is picked).
QString Cell(int column);

// A combo box takes the text as it is, also one that is none of its entries.
void SetComboText(QComboBox* box, const QString& text);
// An amount cell as its box shows it: "" stays "", anything else read as a number and formatted
// "##,##0.#0" (raises 13 when the cell is no number).
QString AmountBoxText(const QString& cell);
// The date picker takes the cell's date (raises 13 when the cell is no date).
void SetDateFromCell(QDateEdit* box, const QString& cell);
// An amount as typed, rounded to two decimals: "" gives 0; raises 6 when out of range.
float RoundedAmount(const QString& text);

}  // namespace updateform
