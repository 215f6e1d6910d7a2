// What the update forms share beyond the form kit: the pick list base, copies of cells and the save's end.
#include "UpdateFormKit.h"

#include "forms/modGlobal.h"
#include "rt/controls.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/msgbox.h"
#include "forms/ItemPickList.h"
#include "forms/ListCells.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace updateform {

namespace {
// The day before the first date a picker takes stands for no date; the picker shows it as a blank. Every date
// the program takes stays a date.
const QDate kNoDate = rt::kFirstDate.addDays(-1);

// On a picker holding no date, the keys that step the date start from today, and the calendar opens on
// the present month.
class NoDateFilter : public QObject {
public:
    explicit NoDateFilter(QDateEdit* box) : QObject(box), box_(box) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (box_->date() != kNoDate)
            return false;
        if (watched == box_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: box_->setDate(formkit::Today()); return true;
            default: break;
            }
            // Typing starts a date: today's, its first part taking what is typed.
            if (!key->text().isEmpty() && key->text().at(0).isDigit()) {
                box_->setDate(formkit::Today());
                box_->setSelectedSection(box_->sectionAt(0));
            }
        } else if (watched == box_->calendarWidget() && event->type() == QEvent::Show) {
            box_->calendarWidget()->setCurrentPage(formkit::Today().year(), formkit::Today().month());
        }
        return false;
    }

private:
    QDateEdit* box_;
};
}  // namespace

void Form::LoadList()
{
    pickList->LoadList();
}

bool AskEditAnother(const QString& first, const QString& question, const QString& title)
{
    return rt::MsgBox(first + QStringLiteral("\r\n\r\n") + question, rt::Buttons::YesNo, rt::Icon::Question,
                      rt::DefaultButton::Second, title) == rt::Answer::Yes;
}

QString Cell(int column)
{
    if (!itmList)
        rt::Raise(rt::errObjectNotSet);
    return itmList->text(column);
}

void AllowNoDate(QDateEdit* box)
{
    box->setMinimumDate(kNoDate);
    box->setSpecialValueText(QStringLiteral(" "));
    auto* filter = new NoDateFilter(box);
    box->installEventFilter(filter);
    if (box->calendarWidget())
        box->calendarWidget()->installEventFilter(filter);
}

void SetNoDate(QDateEdit* box)
{
    box->setDate(kNoDate);
}

QDate DateOf(const QDateEdit* box)
{
    return box->date() == kNoDate ? QDate() : box->date();
}

void EmptyPicked(Form& form, std::span<QComboBox* const> combos, std::span<QLineEdit* const> boxes, QDateEdit* date)
{
    form.lblID->clear();
    for (QComboBox* box : combos)
        SetComboText(box, {});
    for (QLineEdit* box : boxes)
        box->clear();
    SetNoDate(date);
}

void CopyPicked(Form& form, const rt::Step& reset, std::initializer_list<rt::Step> steps, const rt::Handler& report)
{
    const bool picked = itmList != nullptr;
    if (picked)
        rt::ResumeNext(reset);
    bool complete = true;
    if (report) {
        complete = rt::RunSteps(steps, report);
    } else {
        rt::Err().Clear();
        rt::ResumeNext(steps);
        complete = rt::Err().Number == 0;
    }
    if (picked && !complete)
        form.lblID->clear();
    rt::Err().Clear();
}

void SetComboText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    if (box->lineEdit())
        rt::SetStoredText(box->lineEdit(), text);
    else
        box->setCurrentText(text);
}

QString AmountBoxText(const QString& cell)
{
    if (cell.isEmpty())
        return {};
    if (cell == picklist::kNoAmountText)
        return cell;  // an amount no box shows: the save refuses it until another is typed
    return rt::AmountText(rt::ToDouble(cell));
}

void SetDateFromCell(QDateEdit* box, const QString& cell)
{
    if (cell.isEmpty()) {
        SetNoDate(box);
        return;
    }
    // A date the picker cannot hold would come back from it as another date, or as none.
    const QDate date = rt::CDate(cell);
    if (!rt::InDateRange(date))
        rt::Raise(rt::errTypeMismatch);
    box->setDate(date);
}

namespace step {
rt::Step Key(QLabel* id)
{
    return [id] { id->setText(picklist::RowKey(itmList)); };
}

rt::Step Text(QLineEdit* box, int column)
{
    return [box, column] { rt::SetStoredText(box, Cell(column)); };
}

rt::Step Combo(QComboBox* box, int column)
{
    return [box, column] { SetComboText(box, Cell(column)); };
}

rt::Step Amount(QLineEdit* box, int column)
{
    return [box, column] { rt::SetStoredText(box, AmountBoxText(Cell(column))); };
}

rt::Step Date(QDateEdit* box, int column)
{
    return [box, column] { SetDateFromCell(box, Cell(column)); };
}

rt::Step Notes(QTextEdit* box, int column)
{
    return [box, column] { rt::SetStoredText(box, Cell(column)); };
}
}  // namespace step

rt::Step NeedsPick(formkit::SaveRun& run, Form& form)
{
    return [&run, &form] {
        if (form.lblID->text().isEmpty()) {
            rt::MsgBox(QStringLiteral("No record selected! "), rt::Buttons::OK, rt::Icon::Exclamation);
            run.go = false;
        }
    };
}

rt::Step Conclude(formkit::SaveRun& run, Form& form, QWidget* list, EditWords words)
{
    return run.WhileGoing([&run, &form, list, words = std::move(words)] {
        if (!run.stored) {
            // What was typed and the picked item stay, so that nothing is lost; an item deleted meanwhile
            // cannot be saved, so it is picked no more and the list shows what is stored.
            const bool gone = !ItemStillStored(form.lblID->text());
            formkit::ShowNotSaved(words.notSaved);
            if (gone) {
                form.cmdClear_Click();
                form.LoadList();
                list->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        if (AskEditAnother(words.updated, words.editAnother, words.title)) {
            form.cmdClear_Click();
            form.LoadList();
            list->setFocus(Qt::OtherFocusReason);
        } else {
            rt::UnloadForm(&form);
        }
    });
}

}  // namespace updateform
