// frmEditTrack: correcting track picked from the list.
#include "frmEditTrack.h"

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
#include <vector>

namespace {
// This one text serves three places: the text for an empty list, and the error handlers of both
// the copy and the save.
const QString kNoRecords = QStringLiteral("No Track Records were found! ");
}  // namespace

// Build has to come first: the load steps use cboBox, datBox and lblID, which are null or unset
// until Build has created them. Form_Load is virtual, but called from a constructor it runs this
// class's version even if a class is derived from this one.
frmEditTrack::frmEditTrack(QWidget* parent) : updateform::Form(parent, QStringLiteral("frmEditTrack"), 6150, 9360)
{
    Build();
    Form_Load();
    lvTrack->setFocus(Qt::OtherFocusReason);
}

void frmEditTrack::Build()
{
    Label1 = formkit::TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("Update Track"), 120, 120, 5895, 495);
    lvTrack = new picklist::ListView(this);
    lvTrack->setObjectName(QStringLiteral("lvTrack"));
    lvTrack->setGeometry(rt::TwipsRect(120, 660, 5895, 4215));
    lvTrack->setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75));

    // Captions share one left edge and width: 120 + 2235 ends at 2355, which leaves 45 before the
    // input column at 2400. Widening them means moving every field.
    auto caption = [this](const char* name, const char* text, int top, int height) {
        formkit::FieldCaption(this, QString::fromLatin1(name), QString::fromLatin1(text), 120, top, 2235, height);
    };
    caption("Label21", "Manufacturer", 4980, 360);
    caption("Label20", "Track Size/Gauge", 5400, 315);
    caption("Label2", "Track Type", 5760, 315);
    caption("Label19", "Length", 6120, 315);
    caption("Label18", "Pieces", 6480, 315);
    caption("Label17", "Accquired From", 6840, 315);
    caption("Label16", "Original Cost", 7200, 315);
    caption("Label15", "Current Value", 7560, 315);
    caption("Label14", "Date Accquired", 7920, 315);
    caption("Label3", "Condition", 8280, 315);
    // Sits just right of the Length box, which runs from 2400 to 2400 + 735 = 3135, so this label
    // can start at 3150.
    QLabel* inches = formkit::FieldCaption(this, QStringLiteral("Label13"), QStringLiteral("(inches)"), 3150, 6210, 915,
                                           285);
    inches->setFont(rt::MakeFont(QStringLiteral("Arial"), 8.25, true));

    // The index is the control's place in cboBox, and the copy, the checks and the save all
    // address the boxes by it: 0 manufacturer, 1 gauge, 2 condition. Renumbering here means
    // changing those as well.
    auto combo = [this](int index, int top, int width, const QStringList& list) {
        cboBox[index] = formkit::ComboBox(this, QStringLiteral("cboBox_%1").arg(index), 2400, top, width, 360);
        picklists::Offer(cboBox[index], list);
    };
    auto text = [this](int index, int top, int width, int maxLength, Qt::Alignment alignment) {
        txtBox[index] = formkit::TextBox(this, QStringLiteral("txtBox_%1").arg(index), maxLength, alignment, 2400, top,
                                         width, 360);
    };
    combo(0, 4980, 3615, picklists::Manufacturers());
    combo(1, 5400, 2235, picklists::Gauges());
    text(0, 5760, 3615, 55, Qt::AlignLeft);
    // Length takes 3 characters and Pieces 4, so plain digits reach at most 999 and 9999. The save
    // puts both into int16_t, whose largest value is 32767; a fifth digit would let 99999 be
    // typed, which does not fit.
    text(1, 6120, 735, 3, Qt::AlignHCenter);
    text(2, 6480, 735, 4, Qt::AlignHCenter);
    text(3, 6840, 3615, 55, Qt::AlignLeft);
    text(4, 7200, 1185, 12, Qt::AlignRight);
    text(5, 7560, 1185, 12, Qt::AlignRight);
    datBox = formkit::DatePicker(this, QStringLiteral("datBox"), 2400, 7920, 3615, 360);
    datBox->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
    updateform::AllowNoDate(datBox);
    combo(2, 8280, 2235, picklists::Conditions());

    cmdSave = formkit::Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 135, 8760, 1215, 495);
    cmdClear = formkit::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), 2475, 8760, 1215, 495);
    cmdExit = formkit::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), 4815, 8760, 1215, 495);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Never shown to the user: it carries the key of the picked record from CopyPicked to the
    // save, which passes its text to the engine as strText[5].
    lblID = new QLabel(this);
    lblID->setObjectName(QStringLiteral("lblID"));
    lblID->setGeometry(rt::TwipsRect(3690, 7290, 2355, 555));
    lblID->hide();

    formkit::SetTabOrder({lvTrack, cboBox[0], cboBox[1], txtBox[0], txtBox[1], txtBox[2], txtBox[3], txtBox[4],
                          txtBox[5], datBox, cboBox[2], cmdSave, cmdClear, cmdExit});

    using picklist::Align;
    picklist::Settings settings;
    // Column positions count from 0 and CopyPicked refers to them by number, for example 1 for
    // Manufacturer and 10 for Condition. A column inserted in the middle shifts the later ones, so
    // the numbers there must change with it.
    settings.columns = {
        {QStringLiteral("Track ID"), QStringLiteral("ItemID"), 1000, Align::Left},
        {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), 2000, Align::Left},
        {QStringLiteral("Size / Gauge"), QStringLiteral("Gauge"), 1500, Align::Left},
        {QStringLiteral("Type"), QStringLiteral("TrackType"), 1500, Align::Left},
        {QStringLiteral("Length"), QStringLiteral("TrackLength"), 1500, Align::Centre},
        {QStringLiteral("Pieces"), QStringLiteral("TrackPieces"), 1500, Align::Centre},
        {QStringLiteral("Accquired From"), QStringLiteral("AccquiredFrom"), 2000, Align::Left},
        {QStringLiteral("Cost"), QStringLiteral("OriginalCost"), 1000, Align::Right},
        {QStringLiteral("Value"), QStringLiteral("CurrentValue"), 1000, Align::Right},
        {QStringLiteral("Date Accquired"), QStringLiteral("DateAccquired"), 1500, Align::Left},
        {QStringLiteral("Condition"), QStringLiteral("Condition"), 2000, Align::Left},
    };
    settings.read = picklist::EngineRead(&_Engine::LoadEditTrack);
    settings.emptyListText = kNoRecords;
    settings.closeOnFailure = true;
    settings.copyPicked = [this] { CopyPicked(); };
    // Nothing selected: reading the selected row's key fails, as any failure of the copy does.
    settings.noRowPicked = [this](picklist::PickBy) { CopyPicked(); };
    // The settings are moved into the pick list, so nothing may be read from them after this line.
    // Their callbacks hold this form's pointer and must not be called once the form is gone.
    pickList = new picklist::ItemPickList(this, lvTrack, std::move(settings));
}

void frmEditTrack::Form_Load()
{
    // The list is loaded as the last step, after the fields have their starting values. Unlike
    // cmdClear_Click, these steps neither empty the text boxes nor clear the text of lblID.
    Load(QStringLiteral(".1  Edit Track"), {formkit::step::SelectFirst(cboBox), formkit::step::SetToday(datBox),
                                            [this] { lblID->hide(); }, [this] { LoadList(); }});
}

void frmEditTrack::ResetPicked()
{
    updateform::EmptyPicked(*this, cboBox, txtBox, datBox);
}

// The steps do not follow column order: Condition (column 10) is copied before the two amounts (7
// and 8) and the date (9), so a failure in one of those comes after Condition has been filled.
void frmEditTrack::CopyPicked()
{
    using namespace updateform::step;
    // The copy stops at its first failure, with the form's message.
    updateform::CopyPicked(
        *this, [this] { ResetPicked(); },
        {Key(lblID), Combo(cboBox[0], 1), Combo(cboBox[1], 2), Text(txtBox[0], 3), Text(txtBox[1], 4),
         Text(txtBox[2], 5), Text(txtBox[3], 6), Combo(cboBox[2], 10), Amount(txtBox[4], 7), Amount(txtBox[5], 8),
         Date(datBox, 9)},
        FormErrorHandler(this, kNoRecords));
}

bool frmEditTrack::ValidateEntry()
{
    using namespace formkit;
    // The checks read the same control arrays that the save gathers from, so a change to an index
    // affects both.
    return RunChecks(this, TrackChecks(cboBox, txtBox, datBox), OnError::ResumeNext);
}

void frmEditTrack::cmdSave_Click()
{
    // These are declared outside the steps because one step fills them and a later one hands them
    // to the engine, both by reference.
    QStringList strText;
    std::vector<std::optional<double>> sngMoney;
    std::vector<int16_t> intNumbers;
    QDate datDate;
    formkit::SaveRun run(*this);
    // Order matters here: a pick is required before anything else, and trimming comes before
    // validation so that the checks see the text as it will be stored.
    rt::RunSteps({updateform::NeedsPick(run, *this), run.WhileGoing([this] { TrimControls(*this); }),
                  run.WhileGoing(run.Ask()), run.Validate(), run.WhileGoing([&] {
                      // Sized afresh before the indexed writes below, which would otherwise run
                      // past the end of empty containers. Only slots 0 and 1 of the amounts and
                      // numbers are filled here; the third of each stays 0.
                      strText = QStringList(7, QString());
                      sngMoney.assign(3, 0.0);
                      intNumbers.assign(3, 0);
                      formkit::GatherTrackText(cboBox, txtBox, strText);
                      // Set after GatherTrackText, which writes to the same list, so that the key
                      // is what slot 5 finally holds.
                      strText[5] = lblID->text();
                      intNumbers[0] = rt::CInt(txtBox[1]->text());
                      intNumbers[1] = rt::CInt(txtBox[2]->text());
                      sngMoney[0] = formkit::TypedAmount(txtBox[4], rt::ToDouble);
                      sngMoney[1] = formkit::TypedAmount(txtBox[5], rt::ToDouble);
                      datDate = updateform::DateOf(datBox);
                  }),
                  run.WhileGoing(
                      [&] { run.stored = formkit::Engine().UpdateTrack(strText, datDate, sngMoney, intNumbers); }),
                  [&] {
                      // Runs after the engine call, whose result is already kept in run.stored for
                      // the concluding step, so the buffers are no longer needed.
                      strText.clear();
                      sngMoney.clear();
                      intNumbers.clear();
                  },
                  updateform::Conclude(run, *this, lvTrack,
                                       {QStringLiteral("Track Record Updated! "),
                                        QStringLiteral("Do you want to update another Trackk record? "),
                                        QStringLiteral("Record Saved Successfully"),
                                        QStringLiteral("Track Record was NOT Saved! ")})},
                 FormErrorHandler(this, kNoRecords));
}

void frmEditTrack::cmdClear_Click()
{
    // Resets the entry fields without reloading the list or touching its rows.
    rt::ResumeNext(
        {formkit::step::SelectFirst(cboBox), formkit::step::Clear(txtBox), formkit::step::SetToday(datBox), [this] {
             // Dropping the key ends the link to the picked record; hiding the label alone would
             // leave the old key for the next save to read.
             lblID->clear();
             lblID->hide();
         }});
}
