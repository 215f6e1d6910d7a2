#pragma once
// Add-form tests: a main window with the commands wired, on a temporary program folder
// with the engine registered; typing helpers and the boxes the forms show.
#include "add/frmAddAccessory.h"
#include "add/frmAddItem.h"
#include "add/frmAddTrack.h"
#include "MainWindowFixture.h"
#include "rt/forms.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QVariantMap>
#include <functional>
#include <vector>

// One fault in an otherwise valid form: the message it gives, and where the focus goes after it.
template <class Form>
struct CheckCase {
    const char* what;
    std::function<void(Form*)> spoil;
    QString message;
    rt::Icon icon;
    std::function<QWidget*(Form*)> focus;
    bool selected = false;  // the focused box has its whole text selected
};

inline Expected Saved(const QString& first, const QString& question, rt::Answer answer)
{
    return {first + "\r\n\r\n" + question,
            "Record Saved Successfully",
            rt::Icon::Question,
            rt::Buttons::YesNo,
            rt::DefaultButton::Second,
            answer};
}
inline Expected NotSaved(const QString& prompt)
{
    return {prompt, " ERROR", rt::Icon::Critical, rt::Buttons::OK, rt::DefaultButton::First, rt::Answer::OK};
}
inline void Choose(QRadioButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}
inline void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
inline QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
inline bool IsLook(QLabel* label, bool bold, uint32_t colour)
{
    return label->font().bold() == bold && label->palette().color(QPalette::WindowText) == rt::VbColor(colour);
}

class AddForms : public MainWindowFixture {
protected:
    frmAddItem* OpenItem(ItemKind kind)
    {
        static const char* const items[3] = {"mnuAddNewLoco", "mnuAddNewCar", "mnuAddNewSet"};
        return Open<frmAddItem>(items[static_cast<int>(kind)], KindDef(kind).form);
    }
    frmAddTrack* OpenTrack() { return Open<frmAddTrack>("mnuAddNewTrack", "frmAddTrack"); }
    frmAddAccessory* OpenAccessory() { return Open<frmAddAccessory>("mnuAddNewAccessory", "frmAddAccessory"); }

    // Every row of tblMain in the order of ID, read through the data layer.
    static std::vector<QVariantMap> Rows() { return Query("SELECT * FROM tblMain ORDER BY ID"); }
    // Makes the database refuse every new row.
    static void RefuseInserts()
    {
        Exec("CREATE TRIGGER refuse BEFORE INSERT ON tblMain BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    // Valid entries in every field of a form.
    static void FillValid(frmAddItem* f, bool box = true)
    {
        Type(f->cboBox[0], "Atlas");
        Type(f->txtBox[0], "Santa Fe");
        Type(f->cboBox[1], f->kind() == ItemKind::Car ? "Caboose" : "Diesel");
        Type(f->txtBox[1], "2343");
        Type(f->cboBox[2], "HO Gauge");
        Type(f->cboBox[3], "O-31");
        Type(f->txtBox[2], "Silver");
        Type(f->txtBox[3], "Train Show");
        Type(f->txtBox[4], "120.50");
        Type(f->txtBox[5], "150");
        f->datBox->setDate(QDate::currentDate());
        Type(f->cboBox[4], "Excellent");
        if (box)
            Choose(f->optBox[0]);
        Type(f->rtbox, "Warbonnet");
    }
    static void FillValid(frmAddTrack* f)
    {
        Type(f->cboBox[0], "Atlas");
        Type(f->cboBox[1], "HO Gauge");
        Type(f->txtBox[0], "Code 83 Flex");
        Type(f->txtBox[1], "36");
        Type(f->txtBox[2], "12");
        Type(f->txtBox[3], "Hobby Shop");
        Type(f->txtBox[4], "45.99");
        Type(f->txtBox[5], "40");
        f->datBox->setDate(QDate::currentDate());
        Type(f->cboBox[2], "Good");
    }
    static void FillValid(frmAddAccessory* f, bool box = true)
    {
        Type(f->txtBox[0], "Water Tower");
        Type(f->txtBox[1], "Walthers");
        Type(f->cboBox[0], "HO Gauge");
        Type(f->txtBox[2], "Auction");
        Type(f->txtBox[3], "19.95");
        Type(f->txtBox[4], "25");
        f->datBox->setDate(QDate::currentDate());
        if (box)
            Choose(f->optBox[0]);
        Type(f->cboBox[1], "As New");
        Type(f->rtBox, "Lighted");
    }

    // For each case in turn: valid entries, the case's fault, Save. The question, then the case's
    // message and nothing else, and the focus where the case says.
    template <class Form>
    void ExpectEachCheck(Form* f, const std::vector<CheckCase<Form>>& cases)
    {
        for (const CheckCase<Form>& c : cases) {
            FillValid(f);
            c.spoil(f);
            boxes->Expect(Correct());
            boxes->Expect(Box(c.message, c.icon));
            Click(f->cmdSave);
            QWidget* focus = c.focus(f);
            EXPECT_TRUE(focus->hasFocus()) << f->objectName().toStdString() << ": " << c.what;
            if (c.selected) {
                auto* box = static_cast<QLineEdit*>(focus);
                EXPECT_EQ(box->selectedText(), box->text()) << f->objectName().toStdString() << ": " << c.what;
            }
        }
    }
};
