// frmEditLoco, frmEditCar and frmEditSet: one update form configured per kind.
#include "frmEditItem.h"

#include "forms/FormConventions.h"
#include "UpdateFormKit.h"
#include "forms/FormKit.h"
#include "forms/FieldSets.h"
#include "forms/PickLists.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/fonts.h"
#include "rt/forms.h"
#include "forms/ItemPickList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {
// EditDef uses the kind's value as the index, so the entries must stand in the order of EditKind,
// the same order as in kGeometry. The initialisers must follow the order in which the struct
// declares its members, and one left out takes its default without an error. The kinds differ in
// more than wording: a set's number is read from SetNumber, the other two from CarNumber, and the
// two engine methods are chosen here as well.
const EditKindDef kKinds[3] = {
    {.form = "frmEditLoco",
     .list = "lvLoco",
     .captionSuffix = ".1  Edit Locomotive",
     .title = "Update Locomotives",
     .picture = "\\images\\tmp-09.wmf",
     .typeCaption = "Locomotive Type",
     .numberCaption = "Car Number",
     .carTypes = false,
     .numberField = "CarNumber",
     .typeHeader = "Loco Type",
     .numberHeader = "Loco Number",
     .colorHeader = "Loco Color",
     .read = &_Engine::LoadEditLoco,
     .update = &_Engine::UpdateLoco,
     .typeMissing = "Locomotive Type is missing! ",
     .numberMissing = "Locomotive Number is missing! ",
     .updatedText = "Locomotive Record Updated! ",
     .editAnother = "Do you want to edit another Locomotive record? ",
     .updatedTitle = "Record Updated Successfully",
     .notUpdated = "Locomotive Record was NOT Updated! ",
     .noRecords = "No Locomotive Records were found! "},
    {.form = "frmEditCar",
     .list = "lvCars",
     .captionSuffix = ".1  Edit Rolling Stock",
     .title = "Update Rolling Stock",
     .picture = "\\images\\tmp-07.wmf",
     .typeCaption = "Car Type",
     .numberCaption = "Car Number",
     .carTypes = true,
     .numberField = "CarNumber",
     .typeHeader = "Car Type",
     .numberHeader = "Number",
     .colorHeader = "Color",
     .read = &_Engine::LoadEditCar,
     .update = &_Engine::UpdateCar,
     .typeMissing = "Car Type is missing! ",
     .numberMissing = "Car Number is missing! ",
     .updatedText = "Rolling Stock Record Updated! ",
     .editAnother = "Do you want to edit another Rolling Stock record? ",
     .updatedTitle = "Record Saved Successfully",
     .notUpdated = "Rolling Stock Record was NOT Updated! ",
     .noRecords = "No Rolling Stock Records were found! "},
    {.form = "frmEditSet",
     .list = "lvSets",
     .captionSuffix = ".1  Edit Full Set",
     .title = "Update Full Sets",
     .picture = "\\images\\tmp-08.wmf",
     .typeCaption = "Locomotive Type",
     .numberCaption = "Set Number",
     .carTypes = false,
     .numberField = "SetNumber",
     .typeHeader = "Loco Type",
     .numberHeader = "Set Number",
     .colorHeader = "Loco Color",
     .read = &_Engine::LoadEditSet,
     .update = &_Engine::UpdateSet,
     .typeMissing = "Locomotive Type is missing! ",
     .numberMissing = "Set Number is missing! ",
     .updatedText = "Full Set Record Updated! ",
     .editAnother = "Do you want to edit another Full Set record? ",
     .updatedTitle = "Record Updated Successfully",
     .notUpdated = "Full Set Record was NOT Updated! ",
     .noRecords = "No Set Records were found! "},
};

// Where the controls of each kind stand, in twips.
struct Rect {
    // The tables fill this by position: {5340, 3750, 4635, 315} is left 5340, top 3750, width 4635
    // and height 315.
    int left, top, width, height;
};
// Holds what differs between the kinds. Measures common to all three, such as the form's width of
// 10200 and the fields' left edge at 2160, are written out in the constructor and in Build.
struct Geometry {
    int clientHeight;
    int listHeight;
    // Kept apart from row1 because the first step is not the same for all kinds: 390 for
    // locomotives (3750 to 4140) and sets, 360 for cars (3780 to 4140).
    int row0;  // top of the first row
    int row1;  // top of the second row; each next one 360 lower
    int captionHeight;
    int wideField;  // width of the wide text and combo boxes
    // Has its own value because the locomotive form's date picker is 2985 wide and its other wide
    // fields 3015; in the other two kinds both are 3105.
    int dateWidth;
    // The option buttons do not sit on the row grid. For locomotives the last caption, row 12, is
    // at 4140 + 11 * 360 = 8100 and the buttons at 8190, 90 lower. A change of row1 must be
    // carried over here by hand, as it must for the notes and the picture.
    int optionTop;
    int option0Left, option1Left;
    Rect notesHeading, notes, picture;
    int buttonTop;
    int saveLeft, clearLeft, exitLeft;
    bool colouredButtons;
};
// Indexed by the kind like kKinds, so both tables need the same order and an entry for each kind.
const Geometry kGeometry[3] = {
    // frmEditLoco
    {.clientHeight = 8970,
     .listHeight = 3135,
     .row0 = 3750,
     .row1 = 4140,
     .captionHeight = 360,
     .wideField = 3015,
     .dateWidth = 2985,
     .optionTop = 8190,
     .option0Left = 2160,
     .option1Left = 3780,
     .notesHeading = {5340, 3750, 4635, 315},
     .notes = {5340, 4110, 4635, 1815},
     .picture = {5340, 5940, 4635, 2355},
     .buttonTop = 8370,
     .saveLeft = 5340,
     .clearLeft = 7080,
     .exitLeft = 8760,
     .colouredButtons = false},
    // frmEditCar
    {.clientHeight = 8835,
     .listHeight = 3135,
     .row0 = 3780,
     .row1 = 4140,
     .captionHeight = 315,
     .wideField = 3105,
     .dateWidth = 3105,
     .optionTop = 8190,
     .option0Left = 2250,
     .option1Left = 3870,
     .notesHeading = {5430, 3780, 4635, 315},
     .notes = {5430, 4140, 4635, 1725},
     .picture = {5430, 5910, 4635, 2205},
     .buttonTop = 8220,
     .saveLeft = 5370,
     .clearLeft = 7110,
     .exitLeft = 8790,
     .colouredButtons = false},
    // frmEditSet
    {.clientHeight = 8970,
     .listHeight = 3315,
     .row0 = 3930,
     .row1 = 4320,
     .captionHeight = 360,
     .wideField = 3105,
     .dateWidth = 3105,
     .optionTop = 8370,
     .option0Left = 2160,
     .option1Left = 3870,
     .notesHeading = {5430, 3930, 4635, 315},
     .notes = {5430, 4290, 4605, 1815},
     .picture = {5430, 6150, 4635, 2085},
     .buttonTop = 8370,
     .saveLeft = 5430,
     .clearLeft = 7170,
     .exitLeft = 8850,
     .colouredButtons = true},
};

// The rolling-stock form's car types, in its own order.
const QStringList& EditCarTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is not strictly alphabetical, "Box Car - Reefer" stands before "Box Car -
    // Double Sheathed" and "Other" comes last, so sorting would change it.
    static const QStringList list = {
        "Baggage Car",
        "Barrel Car",
        "Box Car",
        "Box Car - Double Door",
        "Box Car - Operating",
        "Box Car - PS1",
        "Box Car - Reefer",
        "Box Car - Double Sheathed",
        "Bunk Car",
        "Caboose",
        "Caboose - Ext Window",
        "Caboose - Bay Window",
        "Caboose - Work",
        "Derrick Car",
        "Diner",
        "Dump Car",
        "Dump Car - Coal",
        "Dump Car - Logs",
        "Flat Car",
        "Flat Car - Piggyback",
        "Flat Car - Husky Stack",
        "Gondola",
        "Hopper",
        "Hopper - 3 Bay",
        "Hopper - Offset",
        "Hopper - Operating",
        "Launching Car",
        "Log Car",
        "Milk Car",
        "Milk Car - Operating",
        "MOW Car",
        "MOW Car - Welding",
        "Ore Car",
        "Passenger Car",
        "Passenger - Vista Dome",
        "Refrigerator Car",
        "Searchlight Car",
        "Snow Blower",
        "Stock Car",
        "Stock Car - 40 Ton",
        "Tank Car - Standard",
        "Tank Car - 2 Dome",
        "Tank Car - 3 Dome",
        "Tender",
        "Work Car",
        "Other",
    };
    return list;
}

// Turns the tables' plain strings into QString, reading them as Latin-1; a character outside that
// set would come out wrong. In CopyPicked the name also meets the copy step Text, and the
// arguments decide: one string means this one, a control with a column number the step.
QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// The colour has Visual Basic's byte order, with red in the lowest byte: 0x0000FFFF is full red
// and full green, which is yellow, and 0x000080FF, with half the green, is orange.
void ColourButton(QPushButton* button, uint32_t colour)
{
    button->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
    // A copy of the button's own palette is changed and set back, so its other colours stay as
    // they were.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, rt::VbColor(colour));
    button->setPalette(palette);
    // Has Qt fill the button's background from the palette before the button is drawn.
    button->setAutoFillBackground(true);
}
}  // namespace

// The kind is not checked against the table's size, so a new kind needs its entries in kKinds and
// kGeometry before a form is made with it. The reference points into a constant table and stays
// valid for the whole run.
const EditKindDef& EditDef(EditKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

// The base class is built before kind_ and def_ are set, so its arguments are looked up from the
// parameter and not from the members. In the body, Build must come before Form_Load, which fills
// the controls that Build makes.
frmEditItem::frmEditItem(EditKind kind, QWidget* parent)
    : updateform::Form(parent, Text(EditDef(kind).form), 10200, kGeometry[static_cast<int>(kind)].clientHeight),
      kind_(kind),
      def_(EditDef(kind))
{
    Build();
    Form_Load();
    lvList->setFocus(Qt::OtherFocusReason);
}

// Makes the same controls for all three kinds; def_ supplies the wording, the field names and the
// engine's read method, and the geometry the places. It needs kind_ and def_ set, and runs once,
// from the constructor.
void frmEditItem::Build()
{
    const Geometry& g = kGeometry[static_cast<int>(kind_)];
    // Gives the top of row k. For locomotives row 0 is 3750, row 1 is 4140 and row 5 is 4140 + 4 *
    // 360 = 5580.
    auto row = [&g](int k) { return k == 0 ? g.row0 : g.row1 + (k - 1) * 360; };
    // The names differ in one capital letter, and Qt minds the case when it looks up a child by
    // name. arg() returns a new string, so the pattern can be used again for each label.
    const QString arrayName = kind_ == EditKind::Car ? QStringLiteral("lblData_%1") : QStringLiteral("lbldata_%1");

    Label25 = formkit::TitleLabel(this, QStringLiteral("Label25"), Text(def_.title), 120, 120, 9945, 435);

    lvList = new picklist::ListView(this);
    lvList->setObjectName(Text(def_.list));
    lvList->setGeometry(rt::TwipsRect(120, 600, 9945, g.listHeight));
    lvList->setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75));

    // Captions 0 to 12 stand on the row grid. Number 13, the notes heading, is made apart because
    // it has a place of its own to the right.
    for (int k = 0; k < 13; ++k)
        lblData[k] = formkit::FieldCaption(this, arrayName.arg(k),
                                           formkit::ItemCaption(k, Text(def_.typeCaption), Text(def_.numberCaption)),
                                           120, row(k), 1995, g.captionHeight);
    lblData[13] = formkit::NotesHeading(this, arrayName.arg(13), formkit::ItemCaption(13, {}, {}), g.notesHeading.left,
                                        g.notesHeading.top, g.notesHeading.width, g.notesHeading.height);

    // The first number is the slot in cboBox, the second the row: combo(3, 5, ...) puts cboBox[3]
    // on row 5. Fields start at 2160, 45 past the captions' right edge at 120 + 1995 = 2115.
    auto combo = [&](int index, int k, int width, const QStringList& list) {
        cboBox[index] = formkit::ComboBox(this, QStringLiteral("cboBox_%1").arg(index), 2160, row(k), width, 360);
        picklists::Offer(cboBox[index], list);
    };
    // Takes the slot and the row like combo, but the greatest length comes before the width.
    auto text = [&](int index, int k, int maxLength, int width, Qt::Alignment alignment) {
        txtBox[index] = formkit::TextBox(this, QStringLiteral("txtBox_%1").arg(index), maxLength, alignment, 2160,
                                         row(k), width, 360);
    };
    // Row k shows the list's column k + 1, as column 0 is the ID: row 0 is Manufacturer, column 1,
    // and the date on row 10 is column 11. Keeping rows, columns and the numbers in CopyPicked in
    // step makes all three easy to compare.
    combo(0, 0, g.wideField, picklists::Manufacturers());
    text(0, 1, 55, g.wideField, Qt::AlignLeft);
    // Of the five lists, this is the one that depends on the kind: car types for rolling stock,
    // locomotive types for locomotives and also for sets.
    combo(1, 2, g.wideField, def_.carTypes ? EditCarTypes() : picklists::LocoTypes());
    text(1, 3, 25, 1635, Qt::AlignLeft);
    combo(2, 4, 1695, picklists::Gauges());
    combo(3, 5, 1695, picklists::Curves());
    text(2, 6, 55, g.wideField, Qt::AlignLeft);
    text(3, 7, 55, g.wideField, Qt::AlignLeft);
    text(4, 8, 12, 1185, Qt::AlignRight);
    text(5, 9, 12, 1185, Qt::AlignRight);
    datBox = formkit::DatePicker(this, QStringLiteral("datBox"), 2160, row(10), g.dateWidth, 360);
    datBox->setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75, true));
    updateform::AllowNoDate(datBox);
    combo(4, 11, g.wideField, picklists::Conditions());
    optBox[0] = formkit::OptionButton(this, QStringLiteral("optBox_0"), QStringLiteral("Yes"), g.option0Left,
                                      g.optionTop, 1275, 255);
    optBox[1] = formkit::OptionButton(this, QStringLiteral("optBox_1"), QStringLiteral("No"), g.option1Left,
                                      g.optionTop, 1275, 255);
    rtbox = formkit::NotesBox(this, QStringLiteral("rtbox"), 254, g.notes.left, g.notes.top, g.notes.width,
                              g.notes.height);
    rtbox->setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75, true));
    if (kind_ == EditKind::Car)
        rtbox->setToolTip(QStringLiteral(" 250 characters max!"));

    imgBox = new QLabel(this);
    imgBox->setObjectName(QStringLiteral("imgBox"));
    imgBox->setGeometry(rt::TwipsRect(g.picture.left, g.picture.top, g.picture.width, g.picture.height));
    imgBox->setFrameShape(QFrame::Box);
    // The label stretches its picture to its own size, so the picture fills the frame.
    imgBox->setScaledContents(true);

    // Stays hidden. It keeps the picked record's ID, which CopyPicked puts in and cmdSave_Click
    // sends as the key.
    lblID = new QLabel(this);
    lblID->setObjectName(QStringLiteral("lblID"));
    lblID->setGeometry(rt::TwipsRect(3870, 4860, 1395, 1035));
    lblID->hide();

    cmdSave = formkit::Button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), g.saveLeft, g.buttonTop, 1215,
                              495);
    cmdClear = formkit::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), g.clearLeft, g.buttonTop,
                               1155, 495);
    cmdClear->setToolTip(QStringLiteral(" Clears all fields in the form "));
    cmdExit = formkit::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), g.exitLeft, g.buttonTop, 1215,
                              495);
    // Of the three kinds, sets alone have this on: green for Save, yellow for Clear, orange for
    // Exit.
    if (g.colouredButtons) {
        ColourButton(cmdSave, 0x0000FF00);
        ColourButton(cmdClear, 0x0000FFFF);
        ColourButton(cmdExit, 0x000080FF);
    }
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Has to follow the making of the last button, since the pointers are copied into the list at
    // this point.
    formkit::SetTabOrder({lvList, cboBox[0], txtBox[0], cboBox[1], txtBox[1], cboBox[2], cboBox[3], txtBox[2],
                          txtBox[3], txtBox[4], txtBox[5], datBox, cboBox[4], optBox[0], optBox[1], rtbox, cmdSave,
                          cmdClear, cmdExit});

    // Receives the form as a whole, so it is made when the fields are already there.
    highlighter = formkit::ItemHighlighter(this, *this, true);

    using picklist::Align;
    picklist::Settings settings;
    // Column widths need just this one distinction, as locomotives and sets share theirs.
    const bool car = kind_ == EditKind::Car;
    // CopyPicked reads the cells by position, from 0 for the ID to 14 for the notes, so a column
    // moved here must be moved there too. The type column reads CarType and the colour column
    // CarColor for all three kinds, and just their headers change. The number column changes its
    // field as well.
    settings.columns = {
        {QStringLiteral("ID"), QStringLiteral("ItemID"), 1000, Align::Left},
        {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), car ? 2000 : 2500, Align::Centre},
        {QStringLiteral("Rail Line"), QStringLiteral("RailLine"), car ? 2500 : 3000, Align::Centre},
        {Text(def_.typeHeader), QStringLiteral("CarType"), car ? 3500 : 1500, Align::Centre},
        {Text(def_.numberHeader), Text(def_.numberField), car ? 1440 : 1500, Align::Centre},
        {QStringLiteral("Gauge"), QStringLiteral("Gauge"), 1200, Align::Centre},
        {QStringLiteral("Curve"), QStringLiteral("Curve"), 1200, Align::Centre},
        {Text(def_.colorHeader), QStringLiteral("CarColor"), 1500, Align::Centre},
        {QStringLiteral("Accquired From"), QStringLiteral("AccquiredFrom"), car ? 2000 : 3500, Align::Centre},
        {QStringLiteral("Cost"), QStringLiteral("OriginalCost"), car ? 1440 : 1200, Align::Right},
        {QStringLiteral("Value"), QStringLiteral("CurrentValue"), car ? 1440 : 1200, Align::Right},
        {QStringLiteral("Accquired"), QStringLiteral("DateAccquired"), 1500, Align::Centre},
        {QStringLiteral("Condition"), QStringLiteral("Condition"), 1500, Align::Centre},
        {QStringLiteral("Box"), QStringLiteral("Box"), 1000, Align::Centre},
        {QStringLiteral("Notes"), QStringLiteral("Notes"), 3500, Align::Left},
    };
    settings.read = picklist::EngineRead(def_.read);
    settings.emptyListText = Text(def_.noRecords);
    // Unlike the accessory form, this one sets the callback without a PickBy, so CopyPicked is not
    // told whether a click or Enter picked the row.
    settings.copyPicked = [this] { CopyPicked(); };
    // The settings are given away here and must not be used afterwards.
    pickList = new picklist::ItemPickList(this, lvList, std::move(settings));
}

// The picture is loaded for the size of imgBox, which Build has fixed by then, so this cannot run
// before Build. The list is loaded last, after the fields have their starting values.
void frmEditItem::Form_Load()
{
    Load(Text(def_.captionSuffix),
         {[this] { imgBox->setPixmap(pictures::LoadPicture(Text(def_.picture), imgBox->size())); },
          formkit::step::SelectFirst(cboBox), formkit::step::SetToday(datBox), [this] { lblID->hide(); },
          [this] { LoadList(); }});
}

// Runs as the reset of CopyPicked, so that the fields do not mix two records when a step of the
// copy leaves its field unfilled.
void frmEditItem::ResetPicked()
{
    updateform::EmptyPicked(*this, cboBox, txtBox, datBox);
    formkit::ClearOptions(optBox);
    rtbox->clear();
}

// Each number is a column position from Build, not a control's index: the type, column 3, goes
// into cboBox[1] and the number, column 4, into txtBox[1]. No error handler is passed, unlike the
// accessory form, which passes its own for a click.
void frmEditItem::CopyPicked()
{
    using namespace updateform::step;
    updateform::CopyPicked(*this, [this] { ResetPicked(); },
                           {Key(lblID), Combo(cboBox[0], 1), Text(txtBox[0], 2), Combo(cboBox[1], 3),
                            Text(txtBox[1], 4), Combo(cboBox[2], 5), Combo(cboBox[3], 6), Text(txtBox[2], 7),
                            Text(txtBox[3], 8), Amount(txtBox[4], 9), Amount(txtBox[5], 10), Date(datBox, 11),
                            Combo(cboBox[4], 12),
                            [this] {
                                // "YES" is Yes; any other text, the empty one of a Null too, No. A save
                                // that keeps the choice leaves Box as stored.
                                optBox[updateform::Cell(13) == QLatin1String("YES") ? 0 : 1]->setChecked(true);
                                // Must follow the line that sets the button, as it notes the
                                // choice that is showing.
                                formkit::RememberStoredChoice(optBox);
                            },
                            Notes(rtbox, 14)});
}

// Collects the checks first and runs them together at the end, in the order in which they stand in
// the vector.
bool frmEditItem::ValidateEntry()
{
    using namespace formkit;
    const auto critical = rt::Icon::Critical;
    const auto exclamation = rt::Icon::Exclamation;
    // The checks shared by the item forms come first, with this kind's wording for a missing type
    // and number; the two pushed below follow them.
    std::vector<Check> checks = ItemFieldChecks(*this, Text(def_.typeMissing), Text(def_.numberMissing));
    // Leaves the focus where it is, while the date check sends it to datBox. A date of today
    // passes that one, as it asks for a later day.
    checks.push_back({NeitherChosen(optBox), QStringLiteral("Select if box is included! "), FocusStays(), exclamation});
    checks.push_back({IsAfterToday(datBox), QStringLiteral("Date Accquired is later than the current date! "),
                      FocusOn(datBox), critical});
    // These checks leave the pointer as it is (no form given).
    return RunChecks(nullptr, checks, OnError::ResumeNext);
}

// Here the fields are trimmed before the question is asked, the reverse of the accessory form, and
// the pointer is not changed. The store goes through def_.update, a pointer to a member of the
// engine, so the same steps reach UpdateLoco, UpdateCar or UpdateSet. All three must therefore
// take the text list, the date and the amounts in that order.
void frmEditItem::cmdSave_Click()
{
    // The steps capture these three by reference, since one step fills them and a later one sends
    // them. They live until RunSteps has returned.
    QStringList strText;
    std::vector<std::optional<double>> sngMoney;
    QDate datDate;
    // Carries the outcome between steps: the store sets run.stored, and Conclude gets the same
    // run.
    formkit::SaveRun run(*this);
    rt::RunSteps({updateform::NeedsPick(run, *this), run.WhileGoing([this] { TrimControls(*this); }),
                  run.WhileGoing(run.Ask()), run.Validate(), run.WhileGoing([&] {
                      // Sized before the filling, because slot 0 is assigned by index and
                      // GatherItemText is handed the list as it stands. The key goes into slot 0
                      // here; the rest of the text comes from the form's fields.
                      strText = QStringList(13, QString());
                      sngMoney.assign(3, 0.0);
                      strText[0] = lblID->text();
                      formkit::GatherItemText(*this, strText);
                  }),
                  run.WhileGoing([&] {
                      // Amounts and date are a step of their own after the text, and both must be
                      // done before the store step that sends them.
                      formkit::GatherItemMoney(*this, sngMoney);
                      datDate = updateform::DateOf(datBox);
                  }),
                  run.WhileGoing([&] { run.stored = (formkit::Engine().*def_.update)(strText, datDate, sngMoney); }),
                  [&] {
                      // Stands outside WhileGoing, so the lists are emptied whether or not the run
                      // is still going.
                      strText.clear();
                      sngMoney.clear();
                  },
                  updateform::Conclude(run, *this, lvList,
                                       {Text(def_.updatedText), Text(def_.editAnother), Text(def_.updatedTitle),
                                        Text(def_.notUpdated)})},
                 FormErrorHandler(this, Text(def_.noRecords)));
}

// Puts the fields back to their starting values; the list and the picture are left alone. The
// steps go through ResumeNext, so a failure in one does not stop the rest.
void frmEditItem::cmdClear_Click()
{
    rt::ResumeNext({formkit::step::SelectFirst(cboBox), formkit::step::Clear(txtBox),
                    [this] {
                        // Without this the next save would still carry the ID of the record picked
                        // before, along with the cleared fields.
                        lblID->clear();
                        lblID->hide();
                    },
                    formkit::step::SetToday(datBox), formkit::step::ClearOptions(optBox), formkit::step::Clear(rtbox)});
}
