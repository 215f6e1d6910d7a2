// frmAddLoco, frmAddCar and frmAddSet: one add form configured per kind.
#include "frmAddItem.h"

#include "forms/FieldSets.h"
#include "forms/FormConventions.h"
#include "ItemID.h"
#include "forms/PickLists.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/errors.h"
#include "rt/format.h"
#include "rt/forms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

using namespace formkit;

namespace {
// KindDef indexes this table with the enum's value, so the entries must stand in the order Loco,
// Car, Set: ItemKind::Car is 1 and gives "frmAddCar". A new kind needs its enum value, its entry
// and a larger array size together. The `add` members are pointers to engine methods, which lets
// one cmdSave_Click store all three kinds.
const ItemKindDef kKinds[3] = {
    {.form = "frmAddLoco",
     .captionSuffix = ".1  Add Locomotive",
     .title = "Add Locomotive",
     .picture = "\\images\\tmp-09.wmf",
     .typeCaption = "Locomotive Type",
     .carTypes = false,
     .numberCaption = "Car Number",
     .prefix = "KSL-",
     .add = &_Engine::AddLoco,
     .typeMissing = "Locomotive Type is missing! ",
     .numberMissing = "Locomotive Number is missing! ",
     .rollingStockChecks = false,
     .boxMissing = "Is Box included?",
     .savedText = "New Locomotive Record Saved! ",
     .addAnother = "Do you want to add another Locomotive? ",
     .notSaved = "Locomotive Record was NOT Saved! ",
     .noRecords = "No Locomotive Records were found! "},
    {.form = "frmAddCar",
     .captionSuffix = ".1  Add Rolling Stock",
     .title = "Add Rolling Stock",
     .picture = "\\images\\tmp-07.wmf",
     .typeCaption = "Car Type",
     .carTypes = true,
     .numberCaption = "Car Number",
     .prefix = "KSR-",
     .add = &_Engine::AddCar,
     .typeMissing = "Car Type is missing! ",
     .numberMissing = "Car Number is missing! ",
     .rollingStockChecks = true,
     .boxMissing = "Select if box is included! ",
     .savedText = "New Rolling Stock Record Saved! ",
     .addAnother = "Do you want to add another Rolling Stock record? ",
     .notSaved = "Rolling Stock Record was NOT Saved! ",
     .noRecords = "No Rolling Stock Records were found! "},
    {.form = "frmAddSet",
     .captionSuffix = ".1  Add Full Set",
     .title = "Add Full Train Set",
     .picture = "\\images\\tmp-08.wmf",
     .typeCaption = "Locomotive Type",
     .carTypes = false,
     .numberCaption = "Set Number",
     .prefix = "KSS-",
     .add = &_Engine::AddSet,
     .typeMissing = "Locomotive Type is missing! ",
     .numberMissing = "Set Number is missing! ",
     .rollingStockChecks = false,
     .boxMissing = "Is Box included?",
     .savedText = "New Full Set Record Saved! ",
     .addAnother = "Do you want to add another Full Set record? ",
     .notSaved = "Full Set Record was NOT Saved! ",
     .noRecords = "No Set Records were found! "},
};

// Layout, in twips.
constexpr int kWidth = 10110;
constexpr int kHeight = 5610;
constexpr int kFieldWidth = 3000;
// 5520 plus the width of 4470 ends at 9990, which is 120 short of the form's width and level with
// the right edge of the title.
constexpr int kRightLeft = 5520;
constexpr int kRightWidth = 4470;

// The table texts are read as Latin-1, so characters outside that set would come out wrong.
QString Text(const char* text)
{
    return QString::fromLatin1(text);
}
}  // namespace

const ItemKindDef& KindDef(ItemKind kind)
{
    // Returns a reference into the constant table, which lives as long as the program, so a form
    // can keep it as a member. The index is not checked: a value cast from outside the enum would
    // read past the three entries.
    return kKinds[static_cast<int>(kind)];
}

// The base class is initialised before the members, so the form name is fetched through KindDef;
// def_ is not yet bound at that point.
frmAddItem::frmAddItem(ItemKind kind, QWidget* parent)
    : Form(parent, Text(KindDef(kind).form), kWidth, kHeight), kind_(kind), def_(KindDef(kind))
{
    // Build reads def_ and creates the controls, Form_Load then fills them, and the focus goes to
    // the manufacturer list once both are done.
    Build();
    Form_Load();
    cboBox[0]->setFocus(Qt::OtherFocusReason);
}

void frmAddItem::Build()
{
    Label25 = TitleLabel(this, QStringLiteral("Label25"), Text(def_.title), 120, 120, kWidth - 240, 495);

    // The caption index is also its row, 0 to 12. The type and number captions are passed in for
    // every k, and ItemCaption settles which text belongs to that index.
    for (int k = 0; k < 13; ++k)
        lblData[k] = FieldCaption(this, QStringLiteral("lblData_%1").arg(k),
                                  ItemCaption(k, Text(def_.typeCaption), Text(def_.numberCaption)), kCaptionLeft,
                                  Row(k), kCaptionWidth, kRowHeight);
    // The fourteenth caption is the heading of the notes in the right column. It is made outside
    // the loop because it has another look and place, and it needs neither the type nor the number
    // text.
    lblData[13] = NotesHeading(this, QStringLiteral("lblData_13"), ItemCaption(13, {}, {}), kRightLeft, kRowTop,
                               kRightWidth, kRowHeight);

    // Lists and text boxes count their own indexes, while the row number ties a field to its
    // caption: txtBox[4] is put in row 8 and so stands beside lblData[8]. Moving a field means
    // changing its row, its caption and the tab order below.
    cboBox[0] = RowComboBox(this, 0, 0, kFieldWidth, picklists::Manufacturers());
    txtBox[0] = RowTextBox(this, 0, 1, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[0]->setToolTip(QStringLiteral(" Road name "));
    // Rolling stock alone offers car types; the full set shares the locomotive types with the
    // locomotive form.
    cboBox[1] = RowComboBox(this, 1, 2, kFieldWidth, def_.carTypes ? picklists::CarTypes() : picklists::LocoTypes());
    txtBox[1] = RowTextBox(this, 1, 3, 25, kFieldWidth, Qt::AlignLeft);
    cboBox[2] = RowComboBox(this, 2, 4, kFieldWidth, picklists::Gauges());
    cboBox[3] = RowComboBox(this, 3, 5, kFieldWidth, picklists::Curves());
    txtBox[2] = RowTextBox(this, 2, 6, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[3] = RowTextBox(this, 3, 7, 55, kFieldWidth, Qt::AlignLeft);
    txtBox[4] = RowTextBox(this, 4, 8, 12, 1500, Qt::AlignRight);
    txtBox[5] = RowTextBox(this, 5, 9, 12, 1500, Qt::AlignRight);
    datBox = DatePicker(this, QStringLiteral("datBox"), kFieldLeft, Row(10), 1800, kRowHeight);
    cboBox[4] = RowComboBox(this, 4, 11, kFieldWidth, picklists::Conditions());
    optBox[0] = OptionButton(this, QStringLiteral("optBox_0"), QStringLiteral("Yes"), kFieldLeft, Row(12), 900,
                             kRowHeight);
    optBox[1] = OptionButton(this, QStringLiteral("optBox_1"), QStringLiteral("No"), kFieldLeft + 1020, Row(12), 900,
                             kRowHeight);
    rtbox = NotesBox(this, QStringLiteral("rtbox"), 254, kRightLeft, kRowTop + 345, kRightWidth, 1560);

    imgBox = new QLabel(this);
    imgBox->setObjectName(QStringLiteral("imgBox"));
    // The notes box above ends at kRowTop + 345 + 1560, that is kRowTop + 1905, so a start at 2025
    // leaves a gap of 120 twips. A taller notes box would need this rectangle moved as well.
    imgBox->setGeometry(rt::TwipsRect(kRightLeft, kRowTop + 2025, kRightWidth, 1875));
    imgBox->setFrameShape(QFrame::Box);
    // The pixmap is stretched to the label whatever its proportions, so a picture of another size
    // still fills the frame.
    imgBox->setScaledContents(true);

    // The left edges are 1545 apart: 5520, 7065 and 8610.
    MakeButtons(Row(12) - 60, {kRightLeft, kRightLeft + 1545, kRightLeft + 3090});
    cmdClear->setToolTip(QStringLiteral(" Clears all fields in the form "));
    SetTabOrder({cboBox[0], txtBox[0], cboBox[1], txtBox[1], cboBox[2], cboBox[3], txtBox[2], txtBox[3], txtBox[4],
                 txtBox[5], datBox, cboBox[4], optBox[0], optBox[1], rtbox, cmdSave, cmdClear, cmdExit});

    // Captions of the fields (the two options share one), and the Enter moves of the text boxes.
    highlighter = ItemHighlighter(this, *this, false);
}

void frmAddItem::Form_Load()
{
    // The picture is loaded for the size of imgBox, so Build must have set its geometry first. No
    // step here touches the box options, so a new form opens with neither chosen and the user has
    // to answer before the check on them passes.
    Load(Text(def_.captionSuffix),
         {[this] { imgBox->setPixmap(pictures::LoadPicture(Text(def_.picture), imgBox->size())); },
          step::SelectFirst(cboBox), step::SetToday(datBox)});
}

double frmAddItem::Amount(const QString& text)
{
    return RoundedAmount(text);
}

bool frmAddItem::ValidateEntry()
{
    const auto critical = rt::Icon::Critical;
    const auto exclamation = rt::Icon::Exclamation;
    // The order of this list decides which message the user sees when several fields are wrong.
    // The checks common to all kinds come first, and those that differ in order or wording are
    // added behind them.
    std::vector<Check> checks = ItemFieldChecks(*this, Text(def_.typeMissing), Text(def_.numberMissing));
    // Made once because both branches use it, at different places in the list.
    const Check date{IsAfterToday(datBox), QStringLiteral("Date Accquired is later than the current date! "),
                     FocusOn(datBox), critical};
    // For rolling stock a missing box answer is reported before a late date, with an exclamation
    // icon and the focus left where it is, and the condition is not checked. The other kinds
    // report the date first, then the condition, then the box. With no box answer and a date of
    // tomorrow, a car gets the box message and a locomotive the date message.
    if (def_.rollingStockChecks) {
        checks.push_back({NeitherChosen(optBox), Text(def_.boxMissing), FocusStays(), exclamation});
        checks.push_back(date);
    } else {
        checks.push_back(date);
        checks.push_back({IsEmpty(cboBox[4]), QStringLiteral("Condition is missing! "), FocusOn(cboBox[4]), critical});
        checks.push_back({NeitherChosen(optBox), Text(def_.boxMissing), FocusOn(optBox[0]), critical});
    }
    return RunChecks(this, checks, OnError::Raise);
}

// Follows the same path as the accessory save, with the prefix, the messages and the engine method
// taken from def_. The steps capture the locals by reference, so later steps see what earlier ones
// wrote; `numbered` and `stored` in the SaveRun carry the outcome on to the steps that depend on
// them.
void frmAddItem::cmdSave_Click()
{
    QStringList strText;
    std::vector<double> sngMoney;
    QDate datDate;
    SaveRun save(*this);
    // Trimming comes before the question and without a condition, so the fields stay trimmed even
    // when the user answers No. It must in any case precede the checks, so that a field of blanks
    // counts as empty.
    rt::RunSteps({[this] { TrimControls(*this); }, save.Ask(), save.Validate(), save.WhileGoing([&] {
                      // Gives the lists their full size before anything is written by index: slot
                      // 0 is for the identifier and the rest for the gathered text.
                      strText = QStringList(13, QString());
                      sngMoney.assign(3, 0.0);
                  }),
                  save.WhileGoing([&] {
                      // If the largest number in the collection is 41, a car gets "KSR-42". The
                      // count runs over all kinds, so the prefix alone does not start a new
                      // series.
                      strText[0] = BuildItemID(Text(def_.prefix));
                      save.numbered = HasItemNumber(strText[0]);
                  }),
                  save.OnceNumbered([&] { GatherItemText(*this, strText); }),
                  save.OnceNumbered([&] { GatherItemMoney(*this, sngMoney); }),
                  save.OnceNumbered([&] { datDate = datBox->date(); }),
                  save.OnceNumbered([&] { save.stored = (Engine().*def_.add)(strText, datDate, sngMoney); }),
                  [&] {
                      // Runs whether or not a record was stored, and has to stay behind the engine
                      // call, which takes both lists by reference.
                      strText.clear();
                      sngMoney.clear();
                  },
                  save.Conclude({Text(def_.savedText), Text(def_.addAnother), Text(def_.notSaved)})},
                 FormErrorHandler(this, Text(def_.noRecords)));
}

void frmAddItem::cmdClear_Click()
{
    // Resets the entry fields and leaves the caption and picture as Form_Load set them. The
    // options go back to neither chosen, as in a newly opened form.
    rt::ResumeNext({step::SelectFirst(cboBox), step::Clear(txtBox), step::SetToday(datBox), step::ClearOptions(optBox),
                    step::Clear(rtbox)});
}
