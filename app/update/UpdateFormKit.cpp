#include "UpdateFormKit.h"

#include "modGlobal.h"
#include "rt/errors.h"
#include "rt/format.h"
#include "rt/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace updateform {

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

float RoundedAmount(const QString& text)
{
    if (text.isEmpty())
        return 0.0f;
    const float typed = rt::CSng(text);
    return rt::CSng(rt::Format(typed, QStringLiteral("##,##0.#0")));
}

}  // namespace updateform
