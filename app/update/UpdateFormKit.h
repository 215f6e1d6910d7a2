#pragma once
// What the update forms share beyond the form kit: the form base with its pick list, the question
// after a save, the steps of a save, and the copies of a picked row's cells into fields.
#include "forms/FormKit.h"
#include "forms/FieldSets.h"

#include <QString>
#include <span>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTextEdit;
class QWidget;
namespace picklist {
class ItemPickList;
}

namespace updateform {

// What every update form has beyond an add form: the list the item is picked from and the key of the
// picked item.
class Form : public formkit::Form {
    Q_OBJECT
public:
    // Fills the pick list afresh from the engine.
    void LoadList();

    picklist::ItemPickList* pickList = nullptr;
    QLabel* lblID = nullptr;  // the picked item's key; hidden

protected:
    using formkit::Form::Form;
};

// "<first>\r\n\r\n<question>" under `title`: true when the user wants to edit another item.
bool AskEditAnother(const QString& first, const QString& question, const QString& title);

// The picked row's cell (raises 91 when no row is picked).
QString Cell(int column);

// A combo box takes the text as it is, also one that is none of its entries (as a stored text:
// rt::SetStoredText).
void SetComboText(QComboBox* box, const QString& text);
// An amount cell as its box shows it: "" stays "", and so do the marks of an amount no cell shows
// (picklist::kNoAmountText); anything else read as a number and shown as every amount is (rt::AmountText;
// raises 13 when the cell is no number).
QString AmountBoxText(const QString& cell);
// The date picker takes the cell's date; an empty cell gives no date (raises 13 when the cell is no date, or a
// date outside rt::kFirstDate to rt::kLastDate, which the picker cannot hold).
void SetDateFromCell(QDateEdit* box, const QString& cell);

// The date pickers of the update forms can hold no date: an item stored without one shows an empty picker,
// and keeps having none until the user picks a date (then stored as none).
void AllowNoDate(QDateEdit* box);
void SetNoDate(QDateEdit* box);
// The picker's date; a null date when it holds none.
QDate DateOf(const QDateEdit* box);

// Empties the key of the picked item and the fields a pick fills: the combo boxes' texts, the text boxes,
// the date picker (no date).
void EmptyPicked(Form& form, std::span<QComboBox* const> combos, std::span<QLineEdit* const> boxes, QDateEdit* date);

// The copy of the picked row (itmList) into the form's fields. `reset` first empties every field the copy
// fills, so nothing of the item picked before stays; then the steps run, each on its own (a failing step
// is skipped) or, with `report`, up to the first failure, which `report` reports. A copy that fails at any
// step leaves nothing picked (lblID emptied). With no row picked nothing is reset and the copy fails at its
// first step.
void CopyPicked(Form& form, const rt::Step& reset, std::initializer_list<rt::Step> steps,
                const rt::Handler& report = {});
// An amount as typed, rounded to two decimals: "" gives 0; raises 6 when out of range.
using formkit::RoundedAmount;

// Steps copying the picked row into the form's fields, as stored texts (rt::SetStoredText: whole, whatever
// the boxes' rules for typing): each raises as its piece does.
namespace step {
rt::Step Key(QLabel* id);                     // the picked row's key
rt::Step Text(QLineEdit* box, int column);    // the cell as it is
rt::Step Combo(QComboBox* box, int column);   // SetComboText
rt::Step Amount(QLineEdit* box, int column);  // AmountBoxText
rt::Step Date(QDateEdit* box, int column);    // SetDateFromCell
rt::Step Notes(QTextEdit* box, int column);   // the cell as plain text
}  // namespace step

// The first step of an update form's Save: with no item picked (lblID empty) the user is told
// "No record selected! " and the save ends.
rt::Step NeedsPick(formkit::SaveRun& run, Form& form);

// The words of an update form's save.
struct EditWords {
    QString updated;      // "Track Record Updated! "
    QString editAnother;  // "Do you want to update another Trackk record? "
    QString title;        // "Record Saved Successfully"
    QString notSaved;     // "Track Record was NOT Saved! "
};
// The last step: a record the engine refused leaves everything typed and the picked item in place, unless
// the item is no longer stored (deleted meanwhile in another window): then nothing is picked any more and
// the list is loaded again. After a stored one the user is asked whether to edit another (Yes clears the
// form, reloads the list and gives it the focus; No closes the form).
rt::Step Conclude(formkit::SaveRun& run, Form& form, QWidget* list, EditWords words);

}  // namespace updateform
