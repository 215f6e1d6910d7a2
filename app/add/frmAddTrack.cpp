// frmAddTrack: entry of new track.
#include "frmAddTrack.h"

#include "forms/FieldSets.h"
#include "forms/FormConventions.h"
#include "ItemID.h"
#include "forms/PickLists.h"
#include "forms/modGlobal.h"
#include "rt/errors.h"
#include "rt/fonts.h"
#include "rt/format.h"
#include "rt/forms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

using namespace formkit;

namespace {
// Layout, in twips.
constexpr int kWidth = 6135;
constexpr int kHeight = 4980;
constexpr int kFieldWidth = 3735;

// Entry k names row k of the form, so the order here must match the rows Build gives the controls:
// entry 3, Length, stands beside txtBox[1] on row 3. Row 9 gets its caption from Label2 instead.
const char* const kCaptions[9] = {"Manufacturer",   "Track Size/Gauge", "Track Type",    "Length",        "Pieces",
                                  "Accquired From", "Original Cost",    "Current Value", "Date Accquired"};
}  // namespace

// Build must run before Form_Load, whose steps work on the combo boxes and the date box that Build
// creates. The focus is set last, on the first combo box.
frmAddTrack::frmAddTrack(QWidget* parent) : Form(parent, QStringLiteral("frmAddTrack"), kWidth, kHeight)
{
    Build();
    Form_Load();
    cboBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddTrack::Build()
{
    Label1 = TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("Add Track"), 120, 120, kWidth - 240, 495);
    for (int k = 0; k < 9; ++k)
        lbldata[k] = FieldCaption(this, QStringLiteral("lbldata_%1").arg(k), QString::fromLatin1(kCaptions[k]),
                                  kCaptionLeft, Row(k), kCaptionWidth, kRowHeight);
    Label2 = FieldCaption(this, QStringLiteral("Label2"), QStringLiteral("Condition"), kCaptionLeft, Row(9),
                          kCaptionWidth, kRowHeight);

    // The first number is the index in the control array and the second the row, and the two drift
    // apart: txtBox[0] is on row 2 because two combo boxes come first, and cboBox[2] is on row 9.
    cboBox[0] = RowComboBox(this, 0, 0, kFieldWidth, picklists::Manufacturers());
    cboBox[1] = RowComboBox(this, 1, 1, kFieldWidth, picklists::Gauges());
    txtBox[0] = RowTextBox(this, 0, 2, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[1] = RowTextBox(this, 1, 3, 3, 720, Qt::AlignHCenter);
    Label13 = new QLabel(QStringLiteral("(inches)"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    // An offset of 840 leaves 120 twips after the 720 of the Length box.
    Label13->setGeometry(rt::TwipsRect(kFieldLeft + 840, Row(3), 1200, kRowHeight));
    Label13->setFont(rt::MakeFont(QStringLiteral("Arial"), 8.25, true));
    txtBox[2] = RowTextBox(this, 2, 4, 4, 720, Qt::AlignHCenter);
    txtBox[3] = RowTextBox(this, 3, 5, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[4] = RowTextBox(this, 4, 6, 12, 1500, Qt::AlignRight);
    txtBox[5] = RowTextBox(this, 5, 7, 12, 1500, Qt::AlignRight);
    datBox = DatePicker(this, QStringLiteral("datBox"), kFieldLeft, Row(8), 1800, kRowHeight);
    cboBox[2] = RowComboBox(this, 2, 9, kFieldWidth, picklists::Conditions());

    MakeButtons(Row(10) + 75, {1545, 3090, 4635});
    // The order follows the rows, not the arrays, which puts cboBox[2] after the date box.
    SetTabOrder({cboBox[0], cboBox[1], txtBox[0], txtBox[1], txtBox[2], txtBox[3], txtBox[4], txtBox[5], datBox,
                 cboBox[2], cmdSave, cmdClear, cmdExit});
}

void frmAddTrack::Form_Load()
{
    Load(QStringLiteral(".1  Add Track"), {step::SelectFirst(cboBox), step::SetToday(datBox)});
}

bool frmAddTrack::ValidateEntry()
{
    return RunChecks(this, TrackChecks(cboBox, txtBox, datBox), OnError::ResumeNext);
}

void frmAddTrack::cmdSave_Click()
{
    // These live outside the steps because each step is a separate lambda; the references carry
    // the gathered values from one step to the next.
    QStringList strText;
    std::vector<double> sngMoney;
    std::vector<int16_t> intNumbers;
    QDate datDate;
    SaveRun save(*this);
    rt::RunSteps({save.Ask(), save.Validate(), save.WhileGoing([&] {
                      strText = QStringList(7, QString());
                      // Slot 2 of both number lists is not filled below and reaches AddTrack as
                      // zero.
                      sngMoney.assign(3, 0.0);
                      intNumbers.assign(3, 0);
                  }),
                  save.WhileGoing([&] { GatherTrackText(cboBox, txtBox, strText); }), save.WhileGoing([&] {
                      // The ID goes into slot 5, and the flag is set in the same step because the
                      // OnceNumbered steps follow it.
                      strText[5] = BuildItemID(QStringLiteral("KST-"));
                      save.numbered = HasItemNumber(strText[5]);
                  }),
                  save.OnceNumbered([&] {
                      // Length and Pieces are held as int16_t, so 32767 is the largest value
                      // either can carry.
                      intNumbers[0] = rt::CInt(txtBox[1]->text());
                      intNumbers[1] = rt::CInt(txtBox[2]->text());
                  }),
                  save.OnceNumbered([&] {
                      sngMoney[0] = rt::ToDouble(txtBox[4]->text());
                      sngMoney[1] = rt::ToDouble(txtBox[5]->text());
                  }),
                  save.OnceNumbered([&] { datDate = datBox->date(); }),
                  save.OnceNumbered([&] { save.stored = Engine().AddTrack(strText, datDate, sngMoney, intNumbers); }),
                  [&] {
                      // Unlike its neighbours this step carries no condition of the save run, and
                      // it must stay after AddTrack, which is handed the lists.
                      strText.clear();
                      sngMoney.clear();
                      intNumbers.clear();
                  },
                  save.Conclude({QStringLiteral("New Track Record Saved! "),
                                 QStringLiteral("Do you want to add another Track record? "),
                                 QStringLiteral("Track Record was NOT Saved! ")})},
                 FormErrorHandler(this, QStringLiteral("No Track Records were found! ")));
}

void frmAddTrack::cmdClear_Click()
{
    // Repeats the start state of Form_Load and empties the text boxes as well.
    rt::ResumeNext({step::SelectFirst(cboBox), step::Clear(txtBox), step::SetToday(datBox)});
}
