#include "frmAddTrack.h"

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
#include <functional>
#include <vector>

namespace {
// Layout, in twips.
constexpr int kWidth = 6135;
constexpr int kHeight = 4980;
constexpr int kRowTop = 780;
constexpr int kRowStep = 345;
constexpr int kRowHeight = 315;
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 2040;
constexpr int kFieldLeft = 2280;
constexpr int kFieldWidth = 3735;

int Row(int row)
{
    return kRowTop + row * kRowStep;
}

const char* const kCaptions[9] = {"Manufacturer",  "Track Size/Gauge", "Track Type",
                                  "Length",        "Pieces",           "Accquired From",
                                  "Original Cost", "Current Value",    "Date Accquired"};
}  // namespace

frmAddTrack::frmAddTrack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAddTrack"));
    addform::SetupWindow(this, kWidth, kHeight);
    Build();
    Form_Load();
    cboBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddTrack::Build()
{
    Label1 = addform::TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("Add Track"), 120, 120, kWidth - 240, 495);
    for (int k = 0; k < 9; ++k)
        lbldata[k] = addform::FieldCaption(this, QStringLiteral("lbldata_%1").arg(k), QString::fromLatin1(kCaptions[k]),
                                           kCaptionLeft, Row(k), kCaptionWidth, kRowHeight);
    Label2 = addform::FieldCaption(this, QStringLiteral("Label2"), QStringLiteral("Condition"), kCaptionLeft, Row(9),
                                   kCaptionWidth, kRowHeight);

    auto combo = [this](int index, int row, const QStringList& list) {
        cboBox[index] = addform::ComboBox(this, QStringLiteral("cboBox_%1").arg(index), kFieldLeft, Row(row),
                                          kFieldWidth, kRowHeight);
        picklists::Offer(cboBox[index], list);
    };
    auto text = [this](int index, int row, int maxLength, int width, Qt::Alignment alignment) {
        txtBox[index] = addform::TextBox(this, QStringLiteral("txtBox_%1").arg(index), maxLength, alignment,
                                         kFieldLeft, Row(row), width, kRowHeight);
    };
    combo(0, 0, picklists::Manufacturers());
    combo(1, 1, picklists::Gauges());
    text(0, 2, 55, kFieldWidth, Qt::AlignLeft);
    text(1, 3, 3, 720, Qt::AlignHCenter);
    Label13 = new QLabel(QStringLiteral("(inches)"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setGeometry(rt::TwipsRect(kFieldLeft + 840, Row(3), 1200, kRowHeight));
    Label13->setFont(rt::MakeFont(QStringLiteral("Arial"), 8.25, true));
    text(2, 4, 4, 720, Qt::AlignHCenter);
    text(3, 5, 55, kFieldWidth, Qt::AlignLeft);
    text(4, 6, 12, 1500, Qt::AlignRight);
    text(5, 7, 12, 1500, Qt::AlignRight);
    datBox = addform::DatePicker(this, QStringLiteral("datBox"), kFieldLeft, Row(8), 1800, kRowHeight);
    combo(2, 9, picklists::Conditions());

    const int buttonTop = Row(10) + 75;
    cmdSave = addform::Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 1545, buttonTop, 1380, 420);
    cmdClear = addform::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), 3090, buttonTop, 1380, 420);
    cmdExit = addform::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), 4635, buttonTop, 1380, 420);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    const std::vector<QWidget*> tabOrder = {cboBox[0], cboBox[1], txtBox[0], txtBox[1], txtBox[2], txtBox[3], txtBox[4],
                                            txtBox[5], datBox,    cboBox[2], cmdSave,   cmdClear,  cmdExit};
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void frmAddTrack::Form_Load()
{
    rt::ResumeNext({[] { objEngine = NewEngine(); },
                    [this] { setWindowTitle(addform::Caption(QStringLiteral(".1  Add Track"))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); },
                    [this] {
                        for (QComboBox* box : cboBox)
                            picklists::SelectFirst(box);
                    },
                    [this] { datBox->setDate(addform::Today()); }});
}

bool frmAddTrack::ValidateEntry()
{
    struct Check {
        std::function<bool()> fails;
        QString message;
        std::function<void()> focus;
    };
    auto empty = [](QComboBox* box) { return [box] { return box->currentText().isEmpty(); }; };
    auto emptyText = [](QLineEdit* box) { return [box] { return box->text().isEmpty(); }; };
    auto number = [](QLineEdit* box) { return [box] { return box->text().isEmpty() || !rt::IsNumeric(box->text()); }; };
    auto focus = [](QWidget* w) { return [w] { w->setFocus(Qt::OtherFocusReason); }; };
    auto select = [](QLineEdit* box) { return [box] { addform::FocusAndSelect(box); }; };

    const Check checks[] = {
        {empty(cboBox[0]), QStringLiteral("Manufacturer's name is missing! "), focus(cboBox[0])},
        {empty(cboBox[1]), QStringLiteral("Track Size/Gauge is missing! "), focus(cboBox[1])},
        {emptyText(txtBox[0]), QStringLiteral("Track Type is missing! "), focus(txtBox[0])},
        {number(txtBox[1]), QStringLiteral("Length is missing or contains invalid characters! "), select(txtBox[1])},
        {number(txtBox[2]), QStringLiteral("Pieces is missing or contains invalid characters! "), select(txtBox[2])},
        {emptyText(txtBox[3]), QStringLiteral("Accquired From is missing! "), focus(txtBox[3])},
        {number(txtBox[4]), addform::AmountMessage(QStringLiteral("Original Cost")), select(txtBox[4])},
        {number(txtBox[5]), addform::AmountMessage(QStringLiteral("Current Value")), select(txtBox[5])},
        {[this] { return datBox->date() > addform::Today(); },
         QStringLiteral("Date accquired can't be later than the current date! "), focus(datBox)},
        {empty(cboBox[2]), QStringLiteral("Condition is missing! "), focus(cboBox[2])},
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

void frmAddTrack::cmdSave_Click()
{
    QStringList strText;
    std::vector<float> sngMoney;
    std::vector<int16_t> intNumbers;
    QDate datDate;
    bool go = true;
    bool numbered = true;
    bool stored = false;
    rt::RunSteps(
        {[&] { go = addform::AskEverythingCorrect(); },
         [&] { go = go && ValidateEntry(); },
         [&] {
             if (!go)
                 return;
             strText = QStringList(7, QString());
             sngMoney.assign(3, 0.0f);
             intNumbers.assign(3, 0);
         },
         [&] {
             if (!go)
                 return;
             strText[0] = cboBox[0]->currentText();
             strText[1] = cboBox[1]->currentText();
             strText[2] = txtBox[0]->text();
             strText[3] = txtBox[3]->text();
             strText[4] = cboBox[2]->currentText();
         },
         [&] {
             if (!go)
                 return;
             strText[5] = BuildItemID(QStringLiteral("KST-"));
             numbered = HasItemNumber(strText[5]);
         },
         [&] {
             if (!go || !numbered)
                 return;
             intNumbers[0] = rt::CInt(txtBox[1]->text());
             intNumbers[1] = rt::CInt(txtBox[2]->text());
         },
         [&] {
             if (!go || !numbered)
                 return;
             sngMoney[0] = rt::CSng(txtBox[4]->text());
             sngMoney[1] = rt::CSng(txtBox[5]->text());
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
             stored = objEngine->AddTrack(strText, datDate, sngMoney, intNumbers);
         },
         [&] {
             strText.clear();
             sngMoney.clear();
             intNumbers.clear();
         },
         [&] {
             if (!go)
                 return;
             if (!stored) {
                 addform::ShowNotSaved(QStringLiteral("Track Record was NOT Saved! "));
                 return;
             }
             if (addform::AskAddAnother(QStringLiteral("New Track Record Saved! "),
                                        QStringLiteral("Do you want to add another Track record? ")))
                 cmdClear_Click();
             else
                 frmMain::UnloadForm(this);
         }},
        FormErrorHandler(this, QStringLiteral("No Track Records were found! ")));
}

void frmAddTrack::cmdClear_Click()
{
    rt::ResumeNext({[this] {
                        for (QComboBox* box : cboBox)
                            picklists::SelectFirst(box);
                    },
                    [this] {
                        for (QLineEdit* box : txtBox)
                            box->clear();
                    },
                    [this] { datBox->setDate(addform::Today()); }});
}

void frmAddTrack::cmdExit_Click()
{
    rt::ResumeNext([this] { frmMain::UnloadForm(this); });
}
