// frmEditAccessory: correcting an accessory picked from the list.
#include "frmEditAccessory.h"

#include "forms/FieldSets.h"
#include "forms/FormConventions.h"
#include "UpdateFormKit.h"
#include "forms/FormKit.h"
#include "forms/PickLists.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/fonts.h"
#include "rt/format.h"
#include "rt/forms.h"
#include "forms/ItemPickList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <vector>

namespace {
// One text serves three places, the empty list, the handler of a click's copy and the handler of
// the save, so a change here shows in all three.
const QString kNoRecords = QStringLiteral("No Accessory Records were found! ");

// The edit text goes first, so that words typed into an editable box do not linger beside the
// selection. On a box that is not editable setEditText does nothing.
void SelectFirstOf(QComboBox* box)
{
    box->setEditText(QString());
    picklists::SelectFirst(box);
}
}  // namespace

// The order matters. Build makes the controls, which are null pointers until then, Form_Load puts
// starting values and the list into them, and the focus goes to the list last because the work
// starts with picking a row. Form_Load is virtual, but a call from a constructor runs this class's
// own version.
frmEditAccessory::frmEditAccessory(QWidget* parent)
    : updateform::Form(parent, QStringLiteral("frmEditAccessory"), 8655, 9510)
{
    setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75));
    Build();
    Form_Load();
    lvItems->setFocus(Qt::OtherFocusReason);
}

// Places are in twips. Captions start at 180 and are 2325 wide, so they end at 2505, and the
// fields beside them start at 2550. A field shares its caption's top, so moving a row means
// changing both numbers.
void frmEditAccessory::Build()
{
    Label1 = formkit::TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("Update Accessories"), 180, 90, 8295,
                                 495);
    lvItems = new picklist::ListView(this);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setGeometry(rt::TwipsRect(180, 630, 8295, 4695));
    lvItems->setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75));

    auto caption = [this](const char* name, const char* text, int top) {
        formkit::FieldCaption(this, QString::fromLatin1(name), QString::fromLatin1(text), 180, top, 2325, 315);
    };
    caption("Label20", " Accessory Name", 5460);
    caption("Label19", " Manufacturer", 5820);
    caption("Label18", " Scale / Gauge", 6180);
    caption("Label17", " Accquired From", 6540);
    caption("Label15", " Original Cost", 6900);
    caption("Label14", " Current Value", 7260);
    caption("Label16", " Date Accquired", 7620);
    caption("Label2", " Condition", 8010);
    caption("Label3", " Box Included", 8370);

    // The index is both the slot in txtBox and the end of the object name: index 2 gives
    // txtBox[2], named txtBox_2.
    auto text = [this](int index, int top, int width, int maxLength, Qt::Alignment alignment) {
        txtBox[index] = formkit::TextBox(this, QStringLiteral("txtBox_%1").arg(index), maxLength, alignment, 2550, top,
                                         width, 360);
    };
    auto combo = [this](int index, int top, int width, const QStringList& list) {
        cboBox[index] = formkit::ComboBox(this, QStringLiteral("cboBox_%1").arg(index), 2550, top, width, 360);
        picklists::Offer(cboBox[index], list);
    };
    // Text boxes and combo boxes are numbered apart, so the numbers do not follow the rows: the
    // third row is cboBox[0] and the fourth txtBox[2]. CopyPicked and cmdSave_Click address the
    // controls by these numbers, so renumbering here means changing both.
    text(0, 5460, 5895, 55, Qt::AlignLeft);
    text(1, 5820, 5895, 55, Qt::AlignLeft);
    combo(0, 6180, 1875, picklists::Gauges());
    text(2, 6540, 5895, 55, Qt::AlignLeft);
    text(3, 6900, 1185, 12, Qt::AlignRight);
    text(4, 7260, 1185, 12, Qt::AlignRight);
    datBox = formkit::DatePicker(this, QStringLiteral("datBox"), 2550, 7620, 1815, 360);
    updateform::AllowNoDate(datBox);
    combo(1, 8010, 1785, picklists::Conditions());
    // Slot 0 is Yes and slot 1 is No; CopyPicked sets them by these positions.
    optBox[0] = formkit::OptionButton(this, QStringLiteral("optBox_0"), QStringLiteral("Yes"), 2520, 8370, 735, 315);
    optBox[1] = formkit::OptionButton(this, QStringLiteral("optBox_1"), QStringLiteral("No"), 3510, 8370, 735, 315);

    QLabel* notes = formkit::NotesHeading(this, QStringLiteral("Label13"), QStringLiteral("Notes / Description"), 4410,
                                          6900, 4035, 315);
    notes->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 9, true));
    notes->setToolTip(QStringLiteral(" 250 characters max "));
    rtBox = formkit::NotesBox(this, QStringLiteral("rtBox"), 255, 4410, 7260, 4035, 1455);
    rtBox->setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75, true));
    rtBox->setToolTip(QStringLiteral(" 250 characters max "));

    // Never shown: the label carries the picked record's key from CopyPicked to cmdSave_Click, and
    // cmdClear_Click empties it.
    lblID = new QLabel(this);
    lblID->setObjectName(QStringLiteral("lblID"));
    lblID->setGeometry(rt::TwipsRect(4500, 6210, 3885, 285));
    lblID->hide();

    cmdSave = formkit::Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 195, 8880, 1215, 435);
    cmdClear = formkit::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), 3668, 8880, 1215, 435);
    cmdExit = formkit::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), 7200, 8880, 1215, 435);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // The list copies the pointers as they are now, so this has to come after the last control is
    // made.
    formkit::SetTabOrder({lvItems, txtBox[0], txtBox[1], cboBox[0], txtBox[2], txtBox[3], txtBox[4], datBox, cboBox[1],
                          optBox[0], optBox[1], rtBox, cmdSave, cmdClear, cmdExit});

    using picklist::Align;
    picklist::Settings settings;
    // CopyPicked reads the cells by their position here, counted from 0: AccessoryName is 1, Box
    // is 9 and Notes 10. Inserting or moving a column shifts the numbers after it, and they must
    // be changed there too.
    settings.columns = {
        {QStringLiteral("ID #"), QStringLiteral("ItemID"), 1500, Align::Left},
        {QStringLiteral("Accessory Item"), QStringLiteral("AccessoryName"), 2500, Align::Left},
        {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), 2500, Align::Left},
        {QStringLiteral("Scale"), QStringLiteral("Gauge"), 1500, Align::Left},
        {QStringLiteral("Accquired From"), QStringLiteral("AccquiredFrom"), 2000, Align::Left},
        {QStringLiteral("Cost"), QStringLiteral("OriginalCost"), 1000, Align::Right},
        {QStringLiteral("Value"), QStringLiteral("CurrentValue"), 1000, Align::Right},
        {QStringLiteral("Date Accquired"), QStringLiteral("DateAccquired"), 1500, Align::Left},
        {QStringLiteral("Condition"), QStringLiteral("Condition"), 1500, Align::Left},
        {QStringLiteral("Box"), QStringLiteral("Box"), 750, Align::Centre},
        {QStringLiteral("Notes"), QStringLiteral("Notes"), 3500, Align::Left},
    };
    // This hands over a pointer to the engine's method; nothing is read yet. Form_Load asks for
    // the list as its last step.
    settings.read = picklist::EngineRead(&_Engine::LoadEditAccessory);
    settings.emptyListText = kNoRecords;
    // The way of picking is passed on because CopyPicked chooses its error handling by it.
    settings.copyPickedBy = [this](picklist::PickBy by) { CopyPicked(by); };
    // A click with nothing selected fails at the copy's first step; Enter shows nothing.
    settings.noRowPicked = [this](picklist::PickBy by) {
        if (by == picklist::PickBy::Click)
            CopyPicked(by);
    };
    // The settings are moved from, so nothing may use them after this line. Their callbacks reach
    // the controls through the form, which is why the pick list is made once all the controls
    // exist.
    pickList = new picklist::ItemPickList(this, lvItems, std::move(settings));
}

// The ready-made steps take datBox and optBox as the list is built, so Build must have run.
// Loading the list comes last, when the fields already hold their starting values.
void frmEditAccessory::Form_Load()
{
    Load(QStringLiteral(".1  Edit Accessory"),
         {[this] { lblID->hide(); }, formkit::step::SetToday(datBox), formkit::step::ClearOptions(optBox),
          [this] {
              for (QComboBox* box : cboBox)
                  SelectFirstOf(box);
          },
          [this] { rt::SetFormPointer(this, rt::Pointer::Default); }, [this] { LoadList(); }});
}

// CopyPicked hands this over as its reset, apart from the steps that fill the fields, so that a
// value of the record picked before does not stay behind.
void frmEditAccessory::ResetPicked()
{
    updateform::EmptyPicked(*this, cboBox, txtBox, datBox);
    // Needed because a Box text other than "YES" or "NO" sets neither button: without this the
    // earlier record's answer would still be showing.
    formkit::ClearOptions(optBox);
    rtBox->clear();
}

// The number in a step is the column's position in Build's settings, not the control's index: cell
// 3, the gauge, goes into cboBox[0], and cell 4 into txtBox[2]. The key and the Box answer have
// steps of their own.
void frmEditAccessory::CopyPicked(picklist::PickBy by)
{
    using namespace updateform::step;
    const rt::Step box = [this] {
        // "YES" is Yes, "NO" is No; any other text, the empty one too, neither.
        const QString text = updateform::Cell(9);
        // The comparison is exact and minds the case, so "Yes" would choose neither button.
        if (text == QLatin1String("YES"))
            optBox[0]->setChecked(true);
        else if (text == QLatin1String("NO"))
            optBox[1]->setChecked(true);
        // Comes after both branches, so that what is remembered is the choice as just shown, which
        // may be neither.
        formkit::RememberStoredChoice(optBox);
    };
    // A click's copy stops at its first failure, with the form's message; Enter's steps stand alone.
    updateform::CopyPicked(
        *this, [this] { ResetPicked(); },
        {Key(lblID), Text(txtBox[0], 1), Text(txtBox[1], 2), Combo(cboBox[0], 3), Text(txtBox[2], 4),
         Amount(txtBox[3], 5), Amount(txtBox[4], 6), Date(datBox, 7), Combo(cboBox[1], 8), box, Notes(rtBox, 10)},
        by == picklist::PickBy::Click ? FormErrorHandler(this, kNoRecords) : rt::Handler());
}

// The form itself is given to RunChecks, whereas frmEditItem gives none so that its pointer stays
// as it is.
bool frmEditAccessory::ValidateEntry()
{
    using namespace formkit;
    return RunChecks(this, AccessoryChecks(cboBox, txtBox, datBox, optBox), OnError::ResumeNext);
}

// The steps run in the order listed and share the run. The question comes before the trimming and
// the checks, and the hourglass is set after the checks, so it is not up while they show their
// messages. Gathering and storing are separate steps, and Conclude comes last because it needs the
// outcome of the store.
void frmEditAccessory::cmdSave_Click()
{
    QStringList strText;
    // An optional can tell an amount that is not given from an amount of 0.
    std::vector<std::optional<double>> sngMoney;
    QDate datDate;
    // The run links the steps: the update writes its result to run.stored, and Conclude receives
    // the same run afterwards.
    formkit::SaveRun run(*this);
    rt::RunSteps({updateform::NeedsPick(run, *this), run.WhileGoing(run.Ask()),
                  run.WhileGoing([this] { TrimControls(*this); }), run.Validate(),
                  run.WhileGoing([this] { rt::SetFormPointer(this, rt::Pointer::Hourglass); }), run.WhileGoing([&] {
                      // The lists get their full size first, because the lines below assign by
                      // index and an index past the end is not allowed.
                      strText = QStringList(9, QString());
                      sngMoney.assign(3, 0.0);
                      // The key comes from the label and not from the list's present row, so the
                      // record updated is the one that was copied into the fields.
                      strText[0] = lblID->text();
                      strText[1] = formkit::Typed(txtBox[0]);
                      strText[2] = formkit::Typed(txtBox[1]);
                      strText[3] = formkit::Typed(cboBox[0]);
                      strText[4] = formkit::Typed(txtBox[2]);
                      // The slots leave the order of the screen here: the condition is slot 5, the
                      // notes 6 and the Box answer 7. Amounts and date travel in arguments of
                      // their own.
                      strText[5] = formkit::Typed(cboBox[1]);
                      strText[6] = formkit::Typed(rtBox);
                      formkit::GatherBoxAnswer(optBox, strText[7]);
                      sngMoney[0] = formkit::TypedAmount(txtBox[3], rt::ToDouble);
                      sngMoney[1] = formkit::TypedAmount(txtBox[4], rt::ToDouble);
                      datDate = updateform::DateOf(datBox);
                  }),
                  run.WhileGoing([&] { run.stored = formkit::Engine().UpdateAccessory(strText, datDate, sngMoney); }),
                  [&] {
                      // This step is not wrapped in WhileGoing, so it does not depend on the run
                      // still going.
                      strText.clear();
                      sngMoney.clear();
                  },
                  run.WhileGoing([this] { rt::SetFormPointer(this, rt::Pointer::Default); }),
                  updateform::Conclude(run, *this, lvItems,
                                       {QStringLiteral("Accessory Record Updated! "),
                                        QStringLiteral("Do you want to update another Accessory record? "),
                                        QStringLiteral("Record Updated Successfully"),
                                        QStringLiteral("Accessory Record was NOT Saved! ")})},
                 FormErrorHandler(this, kNoRecords));
}

// Brings the fields back to the values Form_Load starts with, not to the emptied ones of
// ResetPicked: the combo boxes go to their first entry and the date to today. Under ResumeNext a
// step that fails does not keep the later ones from running.
void frmEditAccessory::cmdClear_Click()
{
    rt::ResumeNext({formkit::step::Clear(txtBox), formkit::step::ClearOptions(optBox),
                    [this] {
                        for (QComboBox* box : cboBox)
                            SelectFirstOf(box);
                    },
                    [this] {
                        // A save takes its key from this label, so emptying it parts the form from
                        // the picked record.
                        lblID->clear();
                        lblID->hide();
                    },
                    formkit::step::SetToday(datBox), formkit::step::Clear(rtBox)});
}
