#include "frmAddItem.h"

#include "AddFormKit.h"
#include "FormConventions.h"
#include "ItemID.h"
#include "PickLists.h"
#include "frmMain.h"
#include "modGlobal.h"
#include "pictures/pictures.h"
#include "rt/errors.h"
#include "rt/events.h"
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

namespace {
const ItemKindDef kKinds[3] = {
    {"frmAddLoco", ".1  Add Locomotive", "Add Locomotive", "\\images\\tmp-09.wmf", "Locomotive Type", false,
     "Car Number", "KSL-", &_Engine::AddLoco, "Locomotive Type is missing! ", "Locomotive Number is missing! ", false,
     "Is Box included?", "New Locomotive Record Saved! ", "Do you want to add another Locomotive? ",
     "Locomotive Record was NOT Saved! ", "No Locomotive Records were found! "},
    {"frmAddCar", ".1  Add Rolling Stock", "Add Rolling Stock", "\\images\\tmp-07.wmf", "Car Type", true,
     "Car Number", "KSR-", &_Engine::AddCar, "Car Type is missing! ", "Car Number is missing! ", true,
     "Select if box is included! ", "New Rolling Stock Record Saved! ",
     "Do you want to add another Rolling Stock record? ", "Rolling Stock Record was NOT Saved! ",
     "No Rolling Stock Records were found! "},
    {"frmAddSet", ".1  Add Full Set", "Add Full Train Set", "\\images\\tmp-08.wmf", "Locomotive Type", false,
     "Set Number", "KSS-", &_Engine::AddSet, "Locomotive Type is missing! ", "Set Number is missing! ", false,
     "Is Box included?", "New Full Set Record Saved! ", "Do you want to add another Full Set record? ",
     "Full Set Record was NOT Saved! ", "No Set Records were found! "},
};

// Layout, in twips.
constexpr int kWidth = 10110;
constexpr int kHeight = 5610;
constexpr int kRowTop = 780;
constexpr int kRowStep = 345;
constexpr int kRowHeight = 315;
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 2040;
constexpr int kFieldLeft = 2280;
constexpr int kFieldWidth = 3000;
constexpr int kRightLeft = 5520;
constexpr int kRightWidth = 4470;

int Row(int row)
{
    return kRowTop + row * kRowStep;
}

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

const char* const kCaptions[14] = {"Manufacturer", "Rail Line", "", "", "Gauge / Scale", "Minimum Curve", "Color",
                                   "Accquired From", "Original Cost", "Current Value", "Date Accquired",
                                   "Condition", "Box Included", "Notes"};
}  // namespace

const ItemKindDef& KindDef(ItemKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

frmAddItem::frmAddItem(ItemKind kind, QWidget* parent) : QWidget(parent), kind_(kind), def_(KindDef(kind))
{
    setObjectName(Text(def_.form));
    addform::SetupWindow(this, kWidth, kHeight);
    Build();
    Form_Load();
    cboBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddItem::Build()
{
    using addform::FieldCaption;
    Label25 = addform::TitleLabel(this, QStringLiteral("Label25"), Text(def_.title), 120, 120, kWidth - 240, 495);

    for (int k = 0; k < 13; ++k) {
        QString caption = Text(kCaptions[k]);
        if (k == 2)
            caption = Text(def_.typeCaption);
        else if (k == 3)
            caption = Text(def_.numberCaption);
        lblData[k] = FieldCaption(this, QStringLiteral("lblData_%1").arg(k), caption, kCaptionLeft, Row(k),
                                  kCaptionWidth, kRowHeight);
    }
    lblData[13] = addform::NotesHeading(this, QStringLiteral("lblData_13"), Text(kCaptions[13]), kRightLeft, kRowTop,
                                        kRightWidth, kRowHeight);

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
    text(0, 1, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[0]->setToolTip(QStringLiteral(" Road name "));
    combo(1, 2, def_.carTypes ? picklists::CarTypes() : picklists::LocoTypes());
    text(1, 3, 25, kFieldWidth, Qt::AlignLeft);
    combo(2, 4, picklists::Gauges());
    combo(3, 5, picklists::Curves());
    text(2, 6, 55, kFieldWidth, Qt::AlignLeft);
    text(3, 7, 55, kFieldWidth, Qt::AlignLeft);
    text(4, 8, 12, 1500, Qt::AlignRight);
    text(5, 9, 12, 1500, Qt::AlignRight);
    datBox = addform::DatePicker(this, QStringLiteral("datBox"), kFieldLeft, Row(10), 1800, kRowHeight);
    combo(4, 11, picklists::Conditions());
    optBox[0] = addform::OptionButton(this, QStringLiteral("optBox_0"), QStringLiteral("Yes"), kFieldLeft, Row(12),
                                      900, kRowHeight);
    optBox[1] = addform::OptionButton(this, QStringLiteral("optBox_1"), QStringLiteral("No"), kFieldLeft + 1020,
                                      Row(12), 900, kRowHeight);
    rtbox = addform::NotesBox(this, QStringLiteral("rtbox"), 254, kRightLeft, kRowTop + 345, kRightWidth, 1560);

    imgBox = new QLabel(this);
    imgBox->setObjectName(QStringLiteral("imgBox"));
    imgBox->setGeometry(rt::TwipsRect(kRightLeft, kRowTop + 2025, kRightWidth, 1875));
    imgBox->setFrameShape(QFrame::Box);
    imgBox->setScaledContents(true);

    const int buttonTop = Row(12) - 60;
    cmdSave = addform::Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), kRightLeft, buttonTop, 1380, 420);
    cmdClear = addform::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), kRightLeft + 1545, buttonTop,
                               1380, 420);
    cmdClear->setToolTip(QStringLiteral(" Clears all fields in the form "));
    cmdExit = addform::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), kRightLeft + 3090, buttonTop,
                              1380, 420);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    const std::vector<QWidget*> tabOrder = {cboBox[0], txtBox[0], cboBox[1], txtBox[1], cboBox[2], cboBox[3],
                                            txtBox[2], txtBox[3], txtBox[4],  txtBox[5], datBox,    cboBox[4],
                                            optBox[0], optBox[1], rtbox,      cmdSave,   cmdClear,  cmdExit};
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Captions of the fields (the two options share one), and the Enter moves of the text boxes.
    const QVector<CaptionHighlighter::Field> fields = {
        {cboBox[0], 0}, {txtBox[0], 1}, {cboBox[1], 2}, {txtBox[1], 3}, {cboBox[2], 4},  {cboBox[3], 5},
        {txtBox[2], 6}, {txtBox[3], 7}, {txtBox[4], 8}, {txtBox[5], 9}, {datBox, 10},    {cboBox[4], 11},
        {optBox[0], 12}, {optBox[1], 12}, {rtbox, 13}};
    const QVector<CaptionHighlighter::EnterMove> moves = {
        {txtBox[0], cboBox[1], false}, {txtBox[1], cboBox[2], false}, {txtBox[2], txtBox[3], false},
        {txtBox[3], txtBox[4], false}, {txtBox[4], txtBox[5], false}, {txtBox[5], datBox, false}};
    highlighter = new CaptionHighlighter(this, QVector<QLabel*>(lblData.begin(), lblData.end()), fields, moves);
}

void frmAddItem::Form_Load()
{
    rt::ResumeNext({[] { objEngine = NewEngine(); },
                    [this] { setWindowTitle(addform::Caption(Text(def_.captionSuffix))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); },
                    [this] { imgBox->setPixmap(pictures::LoadPicture(Text(def_.picture), imgBox->size())); },
                    [this] {
                        for (QComboBox* box : cboBox)
                            picklists::SelectFirst(box);
                    },
                    [this] { datBox->setDate(addform::Today()); }});
}

float frmAddItem::Amount(const QString& text)
{
    if (text.isEmpty())
        return 0.0f;
    const float typed = rt::CSng(text);
    return rt::CSng(rt::Format(typed, QStringLiteral("##,##0.#0")));
}

bool frmAddItem::ValidateEntry()
{
    struct Check {
        std::function<bool()> fails;
        QString message;
        rt::Icon icon;
        std::function<void()> focus;
    };
    auto empty = [](auto* box) { return [box] { return box->currentText().isEmpty(); }; };
    auto emptyText = [](QLineEdit* box) { return [box] { return box->text().isEmpty(); }; };
    auto focus = [](QWidget* w) { return [w] { w->setFocus(Qt::OtherFocusReason); }; };
    auto amount = [](QLineEdit* box) { return [box] { return box->text().isEmpty() || !rt::IsNumeric(box->text()); }; };
    auto select = [](QLineEdit* box) { return [box] { addform::FocusAndSelect(box); }; };
    const auto critical = rt::Icon::Critical;
    const auto exclamation = rt::Icon::Exclamation;

    std::vector<Check> checks = {
        {empty(cboBox[0]), QStringLiteral("Manufacturer is missing! "), critical, focus(cboBox[0])},
        {emptyText(txtBox[0]), QStringLiteral("Rail Line is missing! "), critical, focus(txtBox[0])},
        {empty(cboBox[1]), Text(def_.typeMissing), critical, focus(cboBox[1])},
        {emptyText(txtBox[1]), Text(def_.numberMissing), critical, focus(txtBox[1])},
        {empty(cboBox[2]), QStringLiteral("Gauge is missing! "), critical, focus(cboBox[2])},
        {empty(cboBox[3]), QStringLiteral("Minimum Curve is missing! "), critical, focus(cboBox[3])},
        {emptyText(txtBox[2]), QStringLiteral("Color is missing! "), critical, focus(txtBox[2])},
        {emptyText(txtBox[3]), QStringLiteral("Accquired From is missing! "), critical, focus(txtBox[3])},
        {amount(txtBox[4]), addform::AmountMessage(QStringLiteral("Original Cost")), exclamation, select(txtBox[4])},
        {amount(txtBox[5]), addform::AmountMessage(QStringLiteral("Current Value")), exclamation, select(txtBox[5])},
    };
    const Check date{[this] { return datBox->date() > addform::Today(); },
                     QStringLiteral("Date Accquired is later than the current date! "), critical, focus(datBox)};
    auto noBox = [this] { return !optBox[0]->isChecked() && !optBox[1]->isChecked(); };
    if (def_.rollingStockChecks) {
        checks.push_back({noBox, Text(def_.boxMissing), exclamation, [] {}});
        checks.push_back(date);
    } else {
        checks.push_back(date);
        checks.push_back({empty(cboBox[4]), QStringLiteral("Condition is missing! "), critical, focus(cboBox[4])});
        checks.push_back({noBox, Text(def_.boxMissing), critical, focus(optBox[0])});
    }

    for (const Check& check : checks) {
        if (!check.fails())
            continue;
        rt::SetFormPointer(this, rt::Pointer::Default);
        rt::MsgBox(check.message, rt::Buttons::OK, check.icon);
        check.focus();
        return false;
    }
    return true;
}

void frmAddItem::cmdSave_Click()
{
    QStringList strText;
    std::vector<float> sngMoney;
    QDate datDate;
    bool go = true;       // false once the question or the checks have ended the save
    bool numbered = true; // false when the identifier's number could not be had
    bool stored = false;
    rt::RunSteps(
        {[this] { TrimControls(*this); },
         [&] { go = addform::AskEverythingCorrect(); },
         [&] { go = go && ValidateEntry(); },
         [&] {
             if (!go)
                 return;
             strText = QStringList(13, QString());
             sngMoney.assign(3, 0.0f);
         },
         [&] {
             if (!go)
                 return;
             strText[0] = BuildItemID(Text(def_.prefix));
             numbered = HasItemNumber(strText[0]);
         },
         [&] {
             if (!go || !numbered)
                 return;
             strText[1] = cboBox[0]->currentText();
             strText[2] = txtBox[0]->text();
             strText[3] = cboBox[1]->currentText();
             strText[4] = txtBox[1]->text();
             strText[5] = cboBox[2]->currentText();
             strText[6] = cboBox[3]->currentText();
             strText[7] = txtBox[2]->text();
             strText[8] = txtBox[3]->text();
             strText[9] = rtbox->toPlainText();
             strText[10] = cboBox[4]->currentText();
             strText[11] = optBox[0]->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO");
         },
         [&] {
             if (!go || !numbered)
                 return;
             sngMoney[0] = Amount(txtBox[4]->text());
             sngMoney[1] = Amount(txtBox[5]->text());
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
             stored = (objEngine.get()->*def_.add)(strText, datDate, sngMoney);
         },
         [&] {
             strText.clear();
             sngMoney.clear();
         },
         [&] {
             if (!go)
                 return;
             if (!stored) {
                 // What was typed stays, so that nothing is lost.
                 addform::ShowNotSaved(Text(def_.notSaved));
                 return;
             }
             if (addform::AskAddAnother(Text(def_.savedText), Text(def_.addAnother)))
                 cmdClear_Click();
             else
                 frmMain::UnloadForm(this);
         }},
        FormErrorHandler(this, Text(def_.noRecords)));
}

void frmAddItem::cmdClear_Click()
{
    rt::ResumeNext({[this] {
                        for (QComboBox* box : cboBox)
                            picklists::SelectFirst(box);
                    },
                    [this] {
                        for (QLineEdit* box : txtBox)
                            box->clear();
                    },
                    [this] { datBox->setDate(addform::Today()); },
                    [this] { addform::ClearOptions(optBox); },
                    [this] { rtbox->clear(); }});
}

void frmAddItem::cmdExit_Click()
{
    rt::ResumeNext([this] { frmMain::UnloadForm(this); });
}
