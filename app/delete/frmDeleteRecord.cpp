// The five delete forms: the pick list, the read-only summary of the picked item and the delete.
#include "frmDeleteRecord.h"

#include "forms/FormKit.h"
#include "forms/FormConventions.h"
#include "forms/ItemPickList.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/fonts.h"
#include "rt/forms.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// What one delete window is made of. Sizes and positions in twips.
struct DeleteMember {
    const char* form;
    const char* captionSuffix;
    const char* title;
    const char* listName;
    ado::RecordsetPtr (_Engine::*read)();
    // Called by cmdDelete_Click with the picked ID; true means the record was deleted. The
    // parameter is a non-const reference, so the caller needs a QString variable of its own.
    bool (_Engine::*erase)(QString&);
    // Serves twice: as the pick list's text for an empty list and as the error handler's text in
    // cmdDelete_Click.
    const char* emptyList;
    const char* deletedFirst;
    const char* deletedQuestion;
    const char* notDeleted;
    rt::Icon notDeletedIcon;
    // Besides the columns, this flag sets loadListEmpties and enterPicks in Build and the extra
    // clear before a reload in cmdDelete_Click.
    bool wideList;  // the fifteen columns of locomotives, rolling stock and sets; else the seven of the others
    // Differences of the list columns: wide list: column 3 width, column 4 header and field;
    // narrow list: columns 1 and 2 header and field.
    int typeWidth = 0;
    // Null in the track and accessory entries; Columns reads this pair only for a wide list, and
    // the four members after it only for a narrow one.
    const char* header4 = nullptr;
    const char* field4 = nullptr;
    const char* header1 = nullptr;
    const char* field1 = nullptr;
    const char* header2 = nullptr;
    const char* field2 = nullptr;
    // Summary: captions, and which list column fills each box.
    std::array<const char*, 5> captions;
    // Entry i is the list column shown in box i. With {0, 1, 3, 2, 5} box 2 shows column 3, Type,
    // and box 3 shows column 2, Rail Line. Entry 0 is not read, since CopyPicked fills box 0 from
    // the row key.
    std::array<int, 5> summaryColumns;
    // Look.
    const char* formFont;
    double formFontSize;
    const char* captionFont;
    double captionFontSize;
    bool captionBold;
    // DarkBlue and Black are fixed colours; the other two are looked up in the application palette
    // when the window is built.
    enum class Colour { DarkBlue, ButtonText, WindowText, Black };
    Colour captionColour;
    Colour boxColour;
    bool valueBoxRight;  // txtBox(4) right-aligned
    // Layout.
    int width, height;
    int left;  // of the title, the list and Delete
    int titleTop, listTop, captionTop, boxTop, buttonTop;
    // Shared by captions and boxes: box i takes the left edge and width of caption i, so a change
    // here moves both.
    std::array<int, 5> captionLefts;
    std::array<int, 5> captionWidths;
    int clearLeft, exitLeft;
};

namespace {

using C = DeleteMember::Colour;

// Entries stand in the order of DeleteKind, because the kind's integer value is the index:
// DeleteKind::Track is 3 and picks the fourth entry. A new kind needs an entry at the matching
// place. Designated initialisers must follow the declaration order of the members, and a member
// left out takes its default, such as null for header4 in a narrow entry.
const DeleteMember kMembers[5] = {
    {.form = "frmDeleteLoco",
     .captionSuffix = ".1  Delete Locomotive",
     .title = "Delete Locomotive Records",
     .listName = "lvLocos",
     .read = &_Engine::LoadDeleteLoco,
     .erase = &_Engine::DeleteLoco,
     .emptyList = "No Locomotive Records were found! ",
     .deletedFirst = "Locomotive Record Deleted",
     .deletedQuestion = "Do you want to delete another Locomotive record? ",
     .notDeleted = "Locomotive Record was NOT Deleted",
     .notDeletedIcon = rt::Icon::None,
     .wideList = true,
     .typeWidth = 1200,
     .header4 = "Loco Number",
     .field4 = "CarNumber",
     .captions = {"ID", "Manufacturer", "Car Type", "Rail Line", "Gauge"},
     .summaryColumns = {0, 1, 3, 2, 5},
     .formFont = "Verdana",
     .formFontSize = 9.75,
     .captionFont = "Arial",
     .captionFontSize = 9.75,
     .captionBold = true,
     .captionColour = C::ButtonText,
     .boxColour = C::DarkBlue,
     .valueBoxRight = false,
     .width = 11190,
     .height = 6390,
     .left = 120,
     .titleTop = 120,
     .listTop = 600,
     .captionTop = 5040,
     .boxTop = 5400,
     .buttonTop = 5820,
     .captionLefts = {120, 1260, 4080, 6480, 9660},
     .captionWidths = {1095, 2775, 2355, 3135, 1395},
     .clearLeft = 4988,
     .exitLeft = 9840},
    {.form = "frmDeletecar",
     .captionSuffix = ".1  Delete Rolling Stock",
     .title = "Delete Rolling Stock Records",
     .listName = "lvCars",
     .read = &_Engine::LoadDeleteCar,
     .erase = &_Engine::DeleteCar,
     .emptyList = "No Rolling Stock Records were found! ",
     .deletedFirst = "Rolling Stock Record Deleted",
     .deletedQuestion = "Do you want to delete another Rolling Stock record? ",
     .notDeleted = "Rolling Stock Record was NOT Deleted",
     .notDeletedIcon = rt::Icon::None,
     .wideList = true,
     .typeWidth = 3000,
     .header4 = "Car Number",
     .field4 = "CarNumber",
     .captions = {"ID", "Manufacturer", "Type", "Rail Line", "Gauge"},
     .summaryColumns = {0, 1, 3, 2, 5},
     .formFont = "Verdana",
     .formFontSize = 9.75,
     .captionFont = "Arial",
     .captionFontSize = 9.75,
     .captionBold = true,
     .captionColour = C::DarkBlue,
     .boxColour = C::WindowText,
     .valueBoxRight = false,
     .width = 11190,
     .height = 6390,
     .left = 120,
     .titleTop = 120,
     .listTop = 600,
     .captionTop = 5040,
     .boxTop = 5400,
     .buttonTop = 5820,
     .captionLefts = {120, 1260, 3780, 6540, 9720},
     .captionWidths = {1095, 2475, 2715, 3135, 1335},
     .clearLeft = 4995,
     .exitLeft = 9840},
    {.form = "frmDeleteSet",
     .captionSuffix = ".1  Delete Full Set",
     .title = "Delete Full Set Records",
     .listName = "lvSets",
     .read = &_Engine::LoadDeleteSet,
     .erase = &_Engine::DeleteSet,
     .emptyList = "No Set Records were found! ",
     .deletedFirst = "Full Set Record Deleted",
     .deletedQuestion = "Do you want to delete another Full Set record? ",
     .notDeleted = "Full Set Record was NOT Deleted",
     .notDeletedIcon = rt::Icon::None,
     .wideList = true,
     .typeWidth = 3000,
     .header4 = "Set Number",
     .field4 = "SetNumber",
     .captions = {"ID", "Manufacturer", "Type", "Rail Line", "Gauge"},
     .summaryColumns = {0, 1, 3, 2, 5},
     .formFont = "Verdana",
     .formFontSize = 9.75,
     .captionFont = "Verdana",
     .captionFontSize = 9.75,
     .captionBold = false,
     .captionColour = C::ButtonText,
     .boxColour = C::WindowText,
     .valueBoxRight = false,
     .width = 11175,
     .height = 6390,
     .left = 120,
     .titleTop = 120,
     .listTop = 600,
     .captionTop = 5040,
     .boxTop = 5400,
     .buttonTop = 5820,
     .captionLefts = {120, 1260, 3780, 6540, 9720},
     .captionWidths = {1095, 2475, 2715, 3135, 1335},
     .clearLeft = 4995,
     .exitLeft = 9840},
    {.form = "frmDeleteTrack",
     .captionSuffix = ".1  Delete Track",
     .title = "Delete Track Records",
     .listName = "lvItems",
     .read = &_Engine::LoadDeleteTrack,
     .erase = &_Engine::DeleteTrack,
     .emptyList = "No Track Records were found! ",
     .deletedFirst = "Track Record Deleted",
     .deletedQuestion = "Do you want to delete another Track record? ",
     .notDeleted = "Track Record was NOT Deleted",
     .notDeletedIcon = rt::Icon::None,
     .wideList = false,
     .header1 = "Manufacturer",
     .field1 = "Manufacturer",
     .header2 = "Track Type",
     .field2 = "TrackType",
     .captions = {"ID", "Manufacturer", "Track Type", "Scale / Gauge", "Value"},
     .summaryColumns = {0, 1, 2, 3, 5},
     .formFont = "Arial",
     .formFontSize = 9.75,
     .captionFont = "Arial",
     .captionFontSize = 9.75,
     .captionBold = true,
     .captionColour = C::DarkBlue,
     .boxColour = C::WindowText,
     .valueBoxRight = true,
     .width = 11295,
     .height = 6495,
     .left = 180,
     .titleTop = 180,
     .listTop = 660,
     .captionTop = 5100,
     .boxTop = 5460,
     .buttonTop = 5880,
     .captionLefts = {180, 1320, 4140, 6540, 9720},
     .captionWidths = {1095, 2775, 2355, 3135, 1395},
     .clearLeft = 5055,
     .exitLeft = 9900},
    {.form = "frmDeleteAccessory",
     .captionSuffix = ".1  Delete Accessory",
     .title = "Delete Accessory Records",
     .listName = "lvItems",
     .read = &_Engine::LoadDeleteAccessory,
     .erase = &_Engine::DeleteAccessory,
     .emptyList = "No Accessory Records were found! ",
     .deletedFirst = "Accessory Record Deleted",
     .deletedQuestion = "Do you want to delete another Accessory record? ",
     .notDeleted = "Accessory Record was NOT Deleted",
     .notDeletedIcon = rt::Icon::Exclamation,
     .wideList = false,
     .header1 = "Accessory",
     .field1 = "AccessoryName",
     .header2 = "Manufacturer",
     .field2 = "Manufacturer",
     .captions = {"ID", "Accessory", "Manufacturer", "Scale / Gauge", "Value"},
     .summaryColumns = {0, 1, 2, 3, 5},
     .formFont = "Arial",
     .formFontSize = 11.25,
     .captionFont = "Arial",
     .captionFontSize = 11.25,
     .captionBold = true,
     .captionColour = C::DarkBlue,
     .boxColour = C::Black,
     .valueBoxRight = true,
     .width = 11370,
     .height = 6405,
     .left = 270,
     .titleTop = 90,
     .listTop = 570,
     .captionTop = 5010,
     .boxTop = 5370,
     .buttonTop = 5790,
     .captionLefts = {270, 1410, 4230, 7260, 9810},
     .captionWidths = {1095, 2775, 2985, 2505, 1395},
     .clearLeft = 5145,
     .exitLeft = 9990},
};

constexpr uint32_t kDarkBlue = 0x00C00000;
const char* const kSummaryNames[5] = {"Label13", "Label11", "Label9", "Label7", "Label5"};

// Turns table text into a QString, one byte per character, so the table must keep to Latin-1.
QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// Positions in the returned list matter, since summaryColumns refers to them by index. Column 5 is
// Gauge in the wide layout and Value in the narrow one, so inserting a column before it shifts
// what the summary shows.
QVector<picklist::Column> Columns(const DeleteMember& m)
{
    using picklist::Align;
    if (m.wideList)
        return {{"ID", "ItemID", 1000, Align::Left},
                {"Manufacturer", "Manufacturer", 2500, Align::Centre},
                {"Rail Line", "RailLine", 2500, Align::Centre},
                {"Type", "CarType", m.typeWidth, Align::Centre},
                {S(m.header4), S(m.field4), 1500, Align::Centre},
                {"Gauge", "Gauge", 1200, Align::Centre},
                {"Curve", "Curve", 1200, Align::Centre},
                {"Color", "CarColor", 1200, Align::Centre},
                {"Accquired From", "AccquiredFrom", 2500, Align::Centre},
                {"Cost", "OriginalCost", 1200, Align::Right},
                {"Value", "CurrentValue", 1200, Align::Right},
                {"Accquired", "DateAccquired", 1440, Align::Centre},
                {"Condition", "Condition", 1500, Align::Centre},
                {"Box", "Box", 1000, Align::Centre},
                {"Notes", "Notes", 3000, Align::Left}};
    return {{"ID", "ItemID", 1000, Align::Left},
            {S(m.header1), S(m.field1), 2500, Align::Centre},
            {S(m.header2), S(m.field2), 1900, Align::Centre},
            {"Scale / Gauge", "Gauge", 1500, Align::Centre},
            {"Cost", "OriginalCost", 1200, Align::Right},
            {"Value", "CurrentValue", 1200, Align::Right},
            {"Condition", "Condition", 1500, Align::Centre}};
}

// The role is a parameter because the two widget types draw their text with different ones: Build
// passes WindowText for labels and Text for line edits.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, C colour)
{
    // Starts from the widget's own palette, so the background Build has already put there
    // survives.
    QPalette palette = widget->palette();
    switch (colour) {
    case C::DarkBlue: palette.setColor(role, rt::VbColor(kDarkBlue)); break;
    case C::ButtonText: palette.setColor(role, QApplication::palette().color(QPalette::ButtonText)); break;
    case C::Black: palette.setColor(role, Qt::black); break;
    case C::WindowText: palette.setColor(role, QApplication::palette().color(QPalette::Text)); break;
    }
    widget->setPalette(palette);
}

}  // namespace

QString DeleteFormName(DeleteKind kind)
{
    return S(kMembers[static_cast<int>(kind)].form);
}

// Holds a reference to its table entry, which is constant and lives as long as the program. Build
// comes first because Form_Load sets off the list load through pickList_, and the focus goes to
// the list once the load has run.
frmDeleteRecord::frmDeleteRecord(DeleteKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), m_(kMembers[static_cast<int>(kind)])
{
    setObjectName(S(m_.form));
    formkit::SetupWindow(this, m_.width, m_.height);
    setFont(rt::MakeFont(S(m_.formFont), m_.formFontSize));
    Build();
    Form_Load();
    lvList->setFocus(Qt::OtherFocusReason);
}

void frmDeleteRecord::Build()
{
    // One width for all kinds, so left plus 10935 must stay within the window: for accessories 270
    // + 10935 = 11205 of 11370 twips.
    const int fullWidth = 10935;
    Label1 = formkit::TitleLabel(this, QStringLiteral("Label1"), S(m_.title), m_.left, m_.titleTop, fullWidth, 435);

    lvList = new picklist::ListView(this);
    lvList->setObjectName(S(m_.listName));
    lvList->setGeometry(rt::TwipsRect(m_.left, m_.listTop, fullWidth, 4395));
    lvList->setToolTip(QStringLiteral(" Click to select a record to delete "));

    picklist::Settings settings;
    settings.columns = Columns(m_);
    settings.load = m_.read;
    settings.emptyListText = S(m_.emptyList);
    // Narrow lists leave the emptying to the pick list; for wide ones cmdDelete_Click clears
    // lvList itself before it reloads.
    settings.loadListEmpties = !m_.wideList;
    settings.enterPicks = !m_.wideList;
    // Lets the pick list call back into the form, which copies the picked row to the summary. The
    // callback holds this, so it must not run once the form is gone.
    settings.copyPicked = [this] { CopyPicked(); };
    pickList_ = new picklist::ItemPickList(this, lvList, settings);

    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(S(m_.captions[i]), this);
        caption->setObjectName(S(kSummaryNames[i]));
        caption->setGeometry(rt::TwipsRect(m_.captionLefts[i], m_.captionTop, m_.captionWidths[i], 315));
        caption->setFont(rt::MakeFont(S(m_.captionFont), m_.captionFontSize, m_.captionBold));
        caption->setFrameShape(QFrame::Box);
        caption->setAlignment(Qt::AlignCenter);
        caption->setCursor(Qt::ArrowCursor);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Light));
        caption->setPalette(palette);
        // A QLabel does not paint its Window colour unless auto fill is on, so the palette set
        // above would not show without it.
        caption->setAutoFillBackground(true);
        SetTextColour(caption, QPalette::WindowText, m_.captionColour);
        lblSummary[i] = caption;

        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtBox_%1").arg(i));
        box->setGeometry(rt::TwipsRect(m_.captionLefts[i], m_.boxTop, m_.captionWidths[i], 315));
        // Box 0 holds the ID that cmdDelete_Click deletes, so the text must come from a picked row
        // and not from typing.
        box->setReadOnly(true);
        box->setCursor(Qt::ArrowCursor);
        // Only box 4 of track and accessories, which shows Value, is right-aligned; in the wide
        // layout that box shows Gauge.
        box->setAlignment(((i == 4 && m_.valueBoxRight) ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        QPalette boxPalette = box->palette();
        boxPalette.setColor(QPalette::Base, Qt::white);
        box->setPalette(boxPalette);
        SetTextColour(box, QPalette::Text, m_.boxColour);
        txtBox[i] = box;
    }

    cmdDelete = formkit::Button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), m_.left, m_.buttonTop,
                                1215, 435);
    cmdClear = formkit::Button(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), m_.clearLeft, m_.buttonTop,
                               1215, 435);
    cmdExit = formkit::Button(this, QStringLiteral("cmdExit"), QStringLiteral("e&Xit"), m_.exitLeft, m_.buttonTop, 1215,
                              435);
    for (QPushButton* button : {cmdDelete, cmdClear, cmdExit}) {
        // With both settings off, Enter on a focused button does not click it, so a delete takes
        // Space, the mnemonic or the mouse.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // The read-only boxes come last, after the buttons. setTabOrder links one pair at a time, so
    // the loop goes through neighbours front to back: list to Delete, Delete to Clear and so on.
    QWidget* const order[] = {lvList,    cmdDelete, cmdClear,  cmdExit,  txtBox[0],
                              txtBox[1], txtBox[2], txtBox[3], txtBox[4]};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmDeleteRecord::Form_Load()
{
    // Opening a delete window assigns the shared objEngine anew, which other code uses as well.
    // The three steps are independent: a failure to load the icon does not stop the title or the
    // list. LoadList comes after them because the list is read through an engine method.
    rt::ResumeNext({[] { objEngine = NewEngine(); }, [this] { setWindowTitle(formkit::Caption(S(m_.captionSuffix))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); }});
    LoadList();
}

void frmDeleteRecord::LoadList()
{
    pickList_->LoadList();
}

void frmDeleteRecord::List_Click()
{
    pickList_->Pick();
}

void frmDeleteRecord::List_ColumnClick(int column)
{
    pickList_->SortBy(column);
}

// The picked row (itmList) into the summary, emptied first; a step that fails is skipped, and a copy that
// fails leaves nothing picked.
void frmDeleteRecord::CopyPicked()
{
    // Makes one step per box; the box number is captured by value because the step runs after this
    // lambda has returned.
    auto copy = [this](int box) {
        return [this, box] {
            // A null row is turned into a runtime error, which ResumeNext can skip and record;
            // using the null pointer could bring the program down.
            if (!itmList)
                rt::Raise(rt::errObjectNotSet);
            // Box 0 takes the row key because erase is later called with exactly this text.
            txtBox[box]->setText(box == 0 ? picklist::RowKey(itmList) : itmList->text(m_.summaryColumns[box]));
        };
    };
    // Emptying first means a skipped step leaves a blank box, not a value of the item picked
    // before.
    cmdClear_Click();
    // Drops errors left by earlier code, so that the test below sees only failures of the five
    // copies.
    rt::Err().Clear();
    rt::ResumeNext({copy(0), copy(1), copy(2), copy(3), copy(4)});
    // One failed copy is enough to empty the ID. cmdDelete_Click reads an empty box 0 as no
    // selection, so a half-filled summary cannot lead to a delete.
    if (rt::Err().Number != 0)
        txtBox[0]->clear();
    rt::Err().Clear();
}

void frmDeleteRecord::cmdDelete_Click()
{
    // These carry the outcome across the steps. Yes after a delete: clear the boxes, reload, focus
    // the list. No after a delete: close the window. Failed delete with the item still stored:
    // clear the boxes only. Failed delete with the item gone: clear, reload and focus.
    bool picked = false;
    bool deleted = false;
    bool another = false;
    bool reload = false;  // after a delete and Yes to another, or when the item was gone already
    QString strID;
    rt::RunSteps({[&] {
                      picked = !txtBox[0]->text().isEmpty();
                      if (!picked)
                          rt::MsgBox(QStringLiteral("No record selected! "), rt::Buttons::OK, rt::Icon::Exclamation);
                  },
                  [&] {
                      // Returning ends only this step, not the whole run, so the later steps test
                      // picked again or a flag that stays false without it.
                      if (!picked)
                          return;
                      if (!objEngine)
                          rt::Raise(rt::errObjectNotSet);
                      strID = txtBox[0]->text();
                      // The table's member pointer chooses the engine method, DeleteTrack for
                      // track for example. strID is a separate string, so the call cannot alter
                      // the text in the box.
                      deleted = ((*objEngine).*m_.erase)(strID);
                  },
                  [&] {
                      if (picked)
                          rt::SetFormPointer(this, rt::Pointer::Default);
                  },
                  [&] {
                      if (!picked)
                          return;
                      if (deleted) {
                          another = rt::MsgBox(S(m_.deletedFirst) + QStringLiteral("\r\n\r\n") + S(m_.deletedQuestion),
                                               rt::Buttons::YesNo, rt::Icon::Question, rt::DefaultButton::First,
                                               QStringLiteral("Record Deleted Successfully")) == rt::Answer::Yes;
                          reload = another;
                      } else {
                          // An item deleted meanwhile in another window: the list shows what is stored.
                          reload = !ItemStillStored(strID);
                          // Whether the item is still stored is asked before this message opens,
                          // so reload reflects the moment of the failure and not the time of the
                          // user's answer.
                          rt::MsgBox(S(m_.notDeleted), rt::Buttons::OK, m_.notDeletedIcon);
                      }
                  },
                  [&] {
                      // With a picked item this is false only for a delete answered with No:
                      // deleted is true and another false, and the next step closes the window
                      // instead.
                      if (picked && !(deleted && !another))
                          cmdClear_Click();
                  },
                  [&] {
                      if (picked && deleted && !another)
                          rt::UnloadForm(this);
                  },
                  [&] {
                      if (reload && m_.wideList)
                          lvList->clear();  // these lists are emptied by the form before a reload
                  },
                  [&] {
                      if (reload)
                          LoadList();
                  },
                  [&] {
                      if (reload)
                          lvList->setFocus(Qt::OtherFocusReason);
                  }},
                 FormErrorHandler(this, S(m_.emptyList)));
}

void frmDeleteRecord::cmdClear_Click()
{
    // One ResumeNext per box, so a failure on one does not keep the others from being emptied.
    // Clearing box 0 also undoes the pick; the list itself is not touched.
    for (QLineEdit* box : txtBox)
        rt::ResumeNext([box] { box->setText(QString()); });
}

void frmDeleteRecord::cmdExit_Click()
{
    rt::ResumeNext([this] { rt::UnloadForm(this); });
}
