#include "frmAddAccessory.h"

#include "AddFormKit.h"
#include "FormConventions.h"
#include "ItemID.h"
#include "PickLists.h"
#include "frmMain.h"
#include "modGlobal.h"
#include "pictures/pictures.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/fonts.h"
#include "rt/format.h"
#include "rt/forms.h"
#include "rt/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <functional>
#include <vector>

namespace {
// Layout, in twips.
constexpr int kWidth = 8640;
constexpr int kHeight = 4695;
constexpr int kRowTop = 780;
constexpr int kRowStep = 345;
constexpr int kRowHeight = 315;
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 2040;
constexpr int kFieldLeft = 2280;
constexpr int kFieldWidth = 2760;
constexpr int kRightLeft = 5280;
constexpr int kRightWidth = 3240;

int Row(int row)
{
    return kRowTop + row * kRowStep;
}
}  // namespace

frmAddAccessory::frmAddAccessory(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAddAccessory"));
    addform::SetupWindow(this, kWidth, kHeight);
    Build();
    Form_Load();
    txtBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddAccessory::Build()
{
    Label1 = addform::TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("Add Accessory"), 120, 120, kWidth - 240,
                                 495);
    auto caption = [this](const char* name, const char* text, int row) {
        return addform::FieldCaption(this, QString::fromLatin1(name), QString::fromLatin1(text), kCaptionLeft, Row(row),
                                     kCaptionWidth, kRowHeight);
    };
    Label20 = caption("Label20", " Accessory Name", 0);
    Label19 = caption("Label19", " Manufacturer", 1);
    Label18 = caption("Label18", " Scale / Gauge", 2);
    Label17 = caption("Label17", " Accquired From", 3);
    Label15 = caption("Label15", " Original Cost", 4);
    Label14 = caption("Label14", " Current Value", 5);
    Label16 = caption("Label16", " Date Accquired", 6);
    Label2 = caption("Label2", " Box Included", 7);
    Label3 = caption("Label3", " Condition", 8);

    auto text = [this](int index, int row, int maxLength, int width, Qt::Alignment alignment) {
        txtBox[index] = addform::TextBox(this, QStringLiteral("txtBox_%1").arg(index), maxLength, alignment,
                                         kFieldLeft, Row(row), width, kRowHeight);
    };
    text(0, 0, 55, kFieldWidth, Qt::AlignLeft);
    text(1, 1, 55, kFieldWidth, Qt::AlignLeft);
    cboBox[0] = addform::ComboBox(this, QStringLiteral("cboBox_0"), kFieldLeft, Row(2), kFieldWidth, kRowHeight);
    picklists::Offer(cboBox[0], picklists::Gauges());
    text(2, 3, 55, kFieldWidth, Qt::AlignLeft);
    text(3, 4, 12, 1500, Qt::AlignRight);
    text(4, 5, 12, 1500, Qt::AlignRight);
    datBox = addform::DatePicker(this, QStringLiteral("datBox"), kFieldLeft, Row(6), 1800, kRowHeight);
    optBox[0] = addform::OptionButton(this, QStringLiteral("optBox_0"), QStringLiteral("Yes"), kFieldLeft, Row(7), 900,
                                      kRowHeight);
    optBox[1] = addform::OptionButton(this, QStringLiteral("optBox_1"), QStringLiteral("No"), kFieldLeft + 1020, Row(7),
                                      900, kRowHeight);
    cboBox[1] = addform::ComboBox(this, QStringLiteral("cboBox_1"), kFieldLeft, Row(8), kFieldWidth, kRowHeight);
    cboBox[1]->setFont(font());  // the condition box keeps the form's font
    picklists::Offer(cboBox[1], picklists::Conditions());

    Label13 = addform::NotesHeading(this, QStringLiteral("Label13"), QStringLiteral("Notes / Description"), kRightLeft,
                                    kRowTop, kRightWidth, kRowHeight);
    Label13->setToolTip(QStringLiteral(" 250 characters max "));
    rtBox = addform::NotesBox(this, QStringLiteral("rtBox"), 254, kRightLeft, kRowTop + 345, kRightWidth,
                              Row(8) + kRowHeight - kRowTop - 345);
    rtBox->setToolTip(QStringLiteral(" 250 characters max "));

    const int buttonTop = Row(9) + 60;
    cmdSave = addform::Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 4140, buttonTop, 1380, 420);
    cmdClear = addform::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), 5640, buttonTop, 1380, 420);
    cmdExit = addform::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), 7140, buttonTop, 1380, 420);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    const std::vector<QWidget*> tabOrder = {txtBox[0], txtBox[1], cboBox[0], txtBox[2], txtBox[3],
                                            txtBox[4], datBox,    optBox[0], optBox[1], cboBox[1],
                                            rtBox,     cmdSave,   cmdClear,  cmdExit};
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void frmAddAccessory::Form_Load()
{
    rt::ResumeNext({[] { objEngine = NewEngine(); },
                    [this] { setWindowTitle(addform::Caption(QStringLiteral(".1  Add Accessory"))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); },
                    [this] {
                        picklists::SelectFirst(cboBox[0]);
                        picklists::SelectFirst(cboBox[1]);
                    },
                    [this] { datBox->setDate(addform::Today()); },
                    [this] {
                        optBox[0]->setChecked(false);
                        optBox[1]->setChecked(true);
                    }});
}

bool frmAddAccessory::ValidateEntry()
{
    struct Check {
        std::function<bool()> fails;
        QString message;
        std::function<void()> focus;
    };
    auto emptyText = [](QLineEdit* box) { return [box] { return box->text().isEmpty(); }; };
    auto empty = [](QComboBox* box) { return [box] { return box->currentText().isEmpty(); }; };
    auto number = [](QLineEdit* box) { return [box] { return box->text().isEmpty() || !rt::IsNumeric(box->text()); }; };
    auto focus = [](QWidget* w) { return [w] { w->setFocus(Qt::OtherFocusReason); }; };
    auto select = [](QLineEdit* box) { return [box] { addform::FocusAndSelect(box); }; };

    const Check checks[] = {
        {emptyText(txtBox[0]), QStringLiteral("Accessory Name is missing! "), focus(txtBox[0])},
        {emptyText(txtBox[1]), QStringLiteral("Manufacturer's Name is missing! "), focus(txtBox[1])},
        {empty(cboBox[0]), QStringLiteral("Scale/Gauge is missing! "), focus(cboBox[0])},
        {emptyText(txtBox[2]), QStringLiteral("Accquired From Name is missing! "), focus(txtBox[2])},
        {number(txtBox[3]), addform::AmountMessage(QStringLiteral("Original Cost")), select(txtBox[3])},
        {number(txtBox[4]), addform::AmountMessage(QStringLiteral("Current Value")), select(txtBox[4])},
        {[this] { return datBox->date() > addform::Today(); },
         QStringLiteral("Date Accquired can't be later than the current date! "), focus(datBox)},
        {empty(cboBox[1]), QStringLiteral("Condition is missing! "), focus(cboBox[1])},
        {[this] { return !optBox[0]->isChecked() && !optBox[1]->isChecked(); },
         QStringLiteral("Select if box is included! "), [] {}},
    };
    for (const Check& check : checks) {
        bool fails = true;  // a field that cannot be read fails its check
        rt::ResumeNext([&] { fails = check.fails(); });
        if (!fails)
            continue;
        rt::ResumeNext({[this] { rt::SetFormPointer(this, rt::Pointer::Default); },
                        [&] { rt::MsgBox(check.message, rt::Buttons::OK, rt::Icon::Exclamation); },
                        [&] { check.focus(); }});
        return false;
    }
    return true;
}

void frmAddAccessory::cmdSave_Click()
{
    QStringList strText;
    std::vector<float> sngMoney;
    QDate datDate;
    bool go = true;
    bool numbered = true;
    bool stored = false;
    rt::RunSteps(
        {[&] { go = addform::AskEverythingCorrect(); },
         [&] {
             if (go)
                 TrimControls(*this);
         },
         [&] { go = go && ValidateEntry(); },
         [&] {
             if (!go)
                 return;
             strText = QStringList(9, QString());
             sngMoney.assign(3, 0.0f);
         },
         [&] {
             if (!go)
                 return;
             strText[0] = BuildItemID(QStringLiteral("KSA-"));
             numbered = HasItemNumber(strText[0]);
         },
         [&] {
             if (!go || !numbered)
                 return;
             strText[1] = txtBox[0]->text();
             strText[2] = txtBox[1]->text();
             strText[3] = cboBox[0]->currentText();
             strText[4] = txtBox[2]->text();
             strText[5] = rtBox->toPlainText();
             strText[6] = cboBox[1]->currentText();
         },
         [&] {
             if (!go || !numbered)
                 return;
             if (optBox[0]->isChecked())
                 strText[7] = QStringLiteral("YES");
             if (optBox[1]->isChecked())
                 strText[7] = QStringLiteral("NO");
         },
         [&] {
             if (!go || !numbered)
                 return;
             sngMoney[0] = rt::CSng(txtBox[3]->text());
             sngMoney[1] = rt::CSng(txtBox[4]->text());
         },
         [&] {
             if (go && numbered)
                 datDate = datBox->date();
         },
         [&] {
             if (!go || !numbered)
                 return;
             if (!objEngine)
                 rt::Raise(rt::errObjectNotSet);
             stored = objEngine->AddAccessory(strText, datDate, sngMoney);
         },
         [&] {
             strText.clear();
             sngMoney.clear();
         },
         [&] {
             if (!go)
                 return;
             if (!stored) {
                 addform::ShowNotSaved(QStringLiteral("Accessory Record was NOT Saved! "));
                 return;
             }
             if (addform::AskAddAnother(QStringLiteral("New Accessory Record Saved! "),
                                        QStringLiteral("Do you want to add another Accessory record? ")))
                 cmdClear_Click();
             else
                 frmMain::UnloadForm(this);
         }},
        FormErrorHandler(this, QStringLiteral("No Accessory Records were found! ")));
}

void frmAddAccessory::cmdClear_Click()
{
    rt::ResumeNext({[this] {
                        for (QLineEdit* box : txtBox)
                            box->clear();
                    },
                    [this] {
                        picklists::SelectFirst(cboBox[0]);
                        picklists::SelectFirst(cboBox[1]);
                    },
                    [this] { datBox->setDate(addform::Today()); },
                    [this] { rtBox->clear(); },
                    [this] { addform::ClearOptions(optBox); }});
}

void frmAddAccessory::cmdExit_Click()
{
    rt::ResumeNext([this] { frmMain::UnloadForm(this); });
}
