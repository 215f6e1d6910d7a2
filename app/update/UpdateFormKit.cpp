// What the update forms share beyond the form kit: the pick list base, copies of cells and the save's end.
#include "UpdateFormKit.h"

#include "forms/modGlobal.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/msgbox.h"
#include "forms/ItemPickList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace updateform {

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

void SetComboText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    if (box->lineEdit())
        box->lineEdit()->setText(text);
    else
        box->setCurrentText(text);
}

QString AmountBoxText(const QString& cell)
{
    if (cell.isEmpty())
        return {};
    return rt::Format(rt::ToDouble(cell), QStringLiteral("##,##0.#0"));
}

void SetDateFromCell(QDateEdit* box, const QString& cell)
{
    box->setDate(rt::CDate(cell));
}

namespace step {
rt::Step Key(QLabel* id)
{
    return [id] { id->setText(picklist::RowKey(itmList)); };
}

rt::Step Text(QLineEdit* box, int column)
{
    return [box, column] { box->setText(Cell(column)); };
}

rt::Step Combo(QComboBox* box, int column)
{
    return [box, column] { SetComboText(box, Cell(column)); };
}

rt::Step Amount(QLineEdit* box, int column)
{
    return [box, column] { box->setText(AmountBoxText(Cell(column))); };
}

rt::Step Date(QDateEdit* box, int column)
{
    return [box, column] { SetDateFromCell(box, Cell(column)); };
}

rt::Step Notes(QTextEdit* box, int column)
{
    return [box, column] { box->setPlainText(Cell(column)); };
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

rt::Step Conclude(formkit::SaveRun& run, Form& form, QTreeWidget* list, EditWords words)
{
    return run.WhileGoing([&run, &form, list, words = std::move(words)] {
        if (!run.stored) {
            // What was typed and the picked item stay, so that nothing is lost.
            formkit::ShowNotSaved(words.notSaved);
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
