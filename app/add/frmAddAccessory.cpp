// frmAddAccessory: entry of a new accessory.
#include "frmAddAccessory.h"

#include "forms/FieldSets.h"
#include "forms/FormConventions.h"
#include "ItemID.h"
#include "forms/PickLists.h"
#include "forms/modGlobal.h"
#include "rt/errors.h"
#include "rt/format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <vector>

using namespace formkit;

namespace {
// Layout, in twips.
constexpr int kWidth = 8640;
constexpr int kHeight = 4695;
constexpr int kFieldWidth = 2760;
// The right column starts at 5280 and is 3240 wide, so it ends at 8520, level with the right edge
// of the title label and 120 short of the form's width. These constants have to change together.
constexpr int kRightLeft = 5280;
constexpr int kRightWidth = 3240;
}  // namespace

// The order matters: Form_Load fills and resets controls that exist only after Build, and the
// focus is set last, once the fields hold their starting values. Called from this constructor,
// Form_Load runs this class's version even though it is virtual.
frmAddAccessory::frmAddAccessory(QWidget* parent) : Form(parent, QStringLiteral("frmAddAccessory"), kWidth, kHeight)
{
    Build();
    Form_Load();
    txtBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddAccessory::Build()
{
    Label1 = TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("Add Accessory"), 120, 120, kWidth - 240, 495);
    // Places a caption by its row alone. The label numbers do not follow the rows (Label15 is row
    // 4, Label16 is row 6), so the row argument is what must match the field beside it.
    auto caption = [this](const char* name, const char* text, int row) {
        return FieldCaption(this, QString::fromLatin1(name), QString::fromLatin1(text), kCaptionLeft, Row(row),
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

    // The first number is the index in the control array and the second the row. They part from
    // txtBox[2] on, because the gauge list takes row 2: txtBox[3] stands in row 4, beside Original
    // Cost.
    txtBox[0] = RowTextBox(this, 0, 0, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[1] = RowTextBox(this, 1, 1, 55, kFieldWidth, Qt::AlignLeft);
    cboBox[0] = RowComboBox(this, 0, 2, kFieldWidth, picklists::Gauges());
    txtBox[2] = RowTextBox(this, 2, 3, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[3] = RowTextBox(this, 3, 4, 12, 1500, Qt::AlignRight);
    txtBox[4] = RowTextBox(this, 4, 5, 12, 1500, Qt::AlignRight);
    datBox = DatePicker(this, QStringLiteral("datBox"), kFieldLeft, Row(6), 1800, kRowHeight);
    optBox[0] = OptionButton(this, QStringLiteral("optBox_0"), QStringLiteral("Yes"), kFieldLeft, Row(7), 900,
                             kRowHeight);
    optBox[1] = OptionButton(this, QStringLiteral("optBox_1"), QStringLiteral("No"), kFieldLeft + 1020, Row(7), 900,
                             kRowHeight);
    cboBox[1] = ComboBox(this, QStringLiteral("cboBox_1"), kFieldLeft, Row(8), kFieldWidth, kRowHeight);
    cboBox[1]->setFont(font());  // the condition box keeps the form's font
    picklists::Offer(cboBox[1], picklists::Conditions());

    Label13 = NotesHeading(this, QStringLiteral("Label13"), QStringLiteral("Notes / Description"), kRightLeft, kRowTop,
                           kRightWidth, kRowHeight);
    Label13->setToolTip(QStringLiteral(" 250 characters max "));
    // The box begins 345 below the top row, under its heading, and the height takes off the same
    // 345, so its lower edge lies level with the bottom of row 8, the last field on the left.
    rtBox = NotesBox(this, QStringLiteral("rtBox"), 254, kRightLeft, kRowTop + 345, kRightWidth,
                     Row(8) + kRowHeight - kRowTop - 345);
    rtBox->setToolTip(QStringLiteral(" 250 characters max "));

    // The buttons stand 60 twips below where a tenth row would begin, with their left edges 1500
    // apart.
    MakeButtons(Row(9) + 60, {4140, 5640, 7140});
    SetTabOrder({txtBox[0], txtBox[1], cboBox[0], txtBox[2], txtBox[3], txtBox[4], datBox, optBox[0], optBox[1],
                 cboBox[1], rtBox, cmdSave, cmdClear, cmdExit});
}

void frmAddAccessory::Form_Load()
{
    Load(QStringLiteral(".1  Add Accessory"), {step::SelectFirst(cboBox), step::SetToday(datBox), [this] {
                                                   // Turning off Yes has no effect while it is the
                                                   // chosen option of an exclusive pair; choosing No on
                                                   // the next line is what releases it. A loaded form
                                                   // therefore starts with the answer No, whereas
                                                   // cmdClear_Click leaves neither option chosen.
                                                   optBox[0]->setChecked(false);
                                                   optBox[1]->setChecked(true);
                                               }});
}

bool frmAddAccessory::ValidateEntry()
{
    // Passes OnError::ResumeNext for errors raised while checking, where frmAddItem passes
    // OnError::Raise.
    return RunChecks(this, AccessoryChecks(cboBox, txtBox, datBox, optBox), OnError::ResumeNext);
}

// The save is a list of steps sharing the locals below by reference. The user is asked, the text
// is trimmed and checked, the identifier is drawn, the fields are gathered and the engine stores
// them; Conclude then receives the texts for success and failure. The identifier comes after the
// question and the checks, so an entry that is turned down draws none.
void frmAddAccessory::cmdSave_Click()
{
    QStringList strText;
    std::vector<double> sngMoney;
    QDate datDate;
    SaveRun save(*this);
    // The question comes before the trimming here, and the trimming is tied to the run still
    // going; frmAddItem trims first.
    rt::RunSteps({save.Ask(), save.WhileGoing([this] { TrimControls(*this); }), save.Validate(), save.WhileGoing([&] {
                      // The lists must have their full size before the steps below write by index.
                      // Text slot 8 and the third amount are not filled afterwards, so they reach
                      // the engine as an empty text and 0.
                      strText = QStringList(9, QString());
                      sngMoney.assign(3, 0.0);
                  }),
                  save.WhileGoing([&] {
                      strText[0] = BuildItemID(QStringLiteral("KSA-"));
                      // An engine failure gives "KSA-0"; `numbered` then stays false, which is
                      // what keeps the gathering and storing steps from saving a record under an
                      // identifier that is not unique.
                      save.numbered = HasItemNumber(strText[0]);
                  }),
                  save.OnceNumbered([&] {
                      // The slot order is what AddAccessory receives, so it cannot be changed here
                      // alone. Slot 0 holds the identifier, which moves the first text boxes up by
                      // one, and the notes in slot 5 come before the condition in slot 6.
                      strText[1] = txtBox[0]->text();
                      strText[2] = txtBox[1]->text();
                      strText[3] = cboBox[0]->currentText();
                      strText[4] = txtBox[2]->text();
                      strText[5] = rtBox->toPlainText();
                      strText[6] = cboBox[1]->currentText();
                  }),
                  save.OnceNumbered([&] { GatherBoxAnswer(optBox, strText[7]); }), save.OnceNumbered([&] {
                      // Original Cost becomes amount 0 and Current Value amount 1, although their
                      // text boxes have the indexes 3 and 4.
                      sngMoney[0] = rt::ToDouble(txtBox[3]->text());
                      sngMoney[1] = rt::ToDouble(txtBox[4]->text());
                  }),
                  save.OnceNumbered([&] { datDate = datBox->date(); }),
                  save.OnceNumbered([&] { save.stored = Engine().AddAccessory(strText, datDate, sngMoney); }),
                  [&] {
                      // This step has no condition around it, so the lists are emptied for a
                      // cancelled or failed save too. It has to stay behind the engine call, which
                      // reads them.
                      strText.clear();
                      sngMoney.clear();
                  },
                  save.Conclude({QStringLiteral("New Accessory Record Saved! "),
                                 QStringLiteral("Do you want to add another Accessory record? "),
                                 QStringLiteral("Accessory Record was NOT Saved! ")})},
                 FormErrorHandler(this, QStringLiteral("No Accessory Records were found! ")));
}

void frmAddAccessory::cmdClear_Click()
{
    // Separate steps, so that trouble with one field does not keep the others from being reset.
    rt::ResumeNext({step::Clear(txtBox), step::SelectFirst(cboBox), step::SetToday(datBox), step::Clear(rtBox),
                    step::ClearOptions(optBox)});
}
