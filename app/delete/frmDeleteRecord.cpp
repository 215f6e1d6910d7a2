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
#include <QTreeWidget>

// What one delete window is made of. Sizes and positions in twips.
struct DeleteMember {
    const char* form;
    const char* captionSuffix;
    const char* title;
    const char* listName;
    ado::RecordsetPtr (_Engine::*read)();
    bool (_Engine::*erase)(QString&);
    const char* emptyList;
    const char* deletedFirst;
    const char* deletedQuestion;
    const char* notDeleted;
    rt::Icon notDeletedIcon;
    bool wideList;  // the fifteen columns of locomotives, rolling stock and sets; else the seven of the others
    // Differences of the list columns: wide list: column 3 width, column 4 header and field;
    // narrow list: columns 1 and 2 header and field.
    int typeWidth;
    const char* header4;
    const char* field4;
    const char* header1;
    const char* field1;
    const char* header2;
    const char* field2;
    // Summary: captions, and which list column fills each box.
    std::array<const char*, 5> captions;
    std::array<int, 5> summaryColumns;
    // Look.
    const char* formFont;
    double formFontSize;
    const char* captionFont;
    double captionFontSize;
    bool captionBold;
    enum class Colour { DarkBlue, ButtonText, WindowText, Black };
    Colour captionColour;
    Colour boxColour;
    bool valueBoxRight;  // txtBox(4) right-aligned
    // Layout.
    int width, height;
    int left;  // of the title, the list and Delete
    int titleTop, listTop, captionTop, boxTop, buttonTop;
    std::array<int, 5> captionLefts;
    std::array<int, 5> captionWidths;
    int clearLeft, exitLeft;
};

namespace {

using C = DeleteMember::Colour;

const DeleteMember kMembers[5] = {
    {"frmDeleteLoco",
     ".1  Delete Locomotive",
     "Delete Locomotive Records",
     "lvLocos",
     &_Engine::LoadDeleteLoco,
     &_Engine::DeleteLoco,
     "No Locomotive Records were found! ",
     "Locomotive Record Deleted",
     "Do you want to delete another Locomotive record? ",
     "Locomotive Record was NOT Deleted",
     rt::Icon::None,
     true,
     1200,
     "Loco Number",
     "CarNumber",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     {"ID", "Manufacturer", "Car Type", "Rail Line", "Gauge"},
     {0, 1, 3, 2, 5},
     "Verdana",
     9.75,
     "Arial",
     9.75,
     true,
     C::ButtonText,
     C::DarkBlue,
     false,
     11190,
     6390,
     120,
     120,
     600,
     5040,
     5400,
     5820,
     {120, 1260, 4080, 6480, 9660},
     {1095, 2775, 2355, 3135, 1395},
     4988,
     9840},
    {"frmDeletecar",
     ".1  Delete Rolling Stock",
     "Delete Rolling Stock Records",
     "lvCars",
     &_Engine::LoadDeleteCar,
     &_Engine::DeleteCar,
     "No Rolling Stock Records were found! ",
     "Rolling Stock Record Deleted",
     "Do you want to delete another Rolling Stock record? ",
     "Rolling Stock Record was NOT Deleted",
     rt::Icon::None,
     true,
     3000,
     "Car Number",
     "CarNumber",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     {"ID", "Manufacturer", "Type", "Rail Line", "Gauge"},
     {0, 1, 3, 2, 5},
     "Verdana",
     9.75,
     "Arial",
     9.75,
     true,
     C::DarkBlue,
     C::WindowText,
     false,
     11190,
     6390,
     120,
     120,
     600,
     5040,
     5400,
     5820,
     {120, 1260, 3780, 6540, 9720},
     {1095, 2475, 2715, 3135, 1335},
     4995,
     9840},
    {"frmDeleteSet",
     ".1  Delete Full Set",
     "Delete Full Set Records",
     "lvSets",
     &_Engine::LoadDeleteSet,
     &_Engine::DeleteSet,
     "No Set Records were found! ",
     "Full Set Record Deleted",
     "Do you want to delete another Full Set record? ",
     "Full Set Record was NOT Deleted",
     rt::Icon::None,
     true,
     3000,
     "Set Number",
     "SetNumber",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     {"ID", "Manufacturer", "Type", "Rail Line", "Gauge"},
     {0, 1, 3, 2, 5},
     "Verdana",
     9.75,
     "Verdana",
     9.75,
     false,
     C::ButtonText,
     C::WindowText,
     false,
     11175,
     6390,
     120,
     120,
     600,
     5040,
     5400,
     5820,
     {120, 1260, 3780, 6540, 9720},
     {1095, 2475, 2715, 3135, 1335},
     4995,
     9840},
    {"frmDeleteTrack",
     ".1  Delete Track",
     "Delete Track Records",
     "lvItems",
     &_Engine::LoadDeleteTrack,
     &_Engine::DeleteTrack,
     "No Track Records were found! ",
     "Track Record Deleted",
     "Do you want to delete another Track record? ",
     "Track Record was NOT Deleted",
     rt::Icon::None,
     false,
     0,
     nullptr,
     nullptr,
     "Manufacturer",
     "Manufacturer",
     "Track Type",
     "TrackType",
     {"ID", "Manufacturer", "Track Type", "Scale / Gauge", "Value"},
     {0, 1, 2, 3, 5},
     "Arial",
     9.75,
     "Arial",
     9.75,
     true,
     C::DarkBlue,
     C::WindowText,
     true,
     11295,
     6495,
     180,
     180,
     660,
     5100,
     5460,
     5880,
     {180, 1320, 4140, 6540, 9720},
     {1095, 2775, 2355, 3135, 1395},
     5055,
     9900},
    {"frmDeleteAccessory",
     ".1  Delete Accessory",
     "Delete Accessory Records",
     "lvItems",
     &_Engine::LoadDeleteAccessory,
     &_Engine::DeleteAccessory,
     "No Accessory Records were found! ",
     "Accessory Record Deleted",
     "Do you want to delete another Accessory record? ",
     "Accessory Record was NOT Deleted",
     rt::Icon::Exclamation,
     false,
     0,
     nullptr,
     nullptr,
     "Accessory",
     "AccessoryName",
     "Manufacturer",
     "Manufacturer",
     {"ID", "Accessory", "Manufacturer", "Scale / Gauge", "Value"},
     {0, 1, 2, 3, 5},
     "Arial",
     11.25,
     "Arial",
     11.25,
     true,
     C::DarkBlue,
     C::Black,
     true,
     11370,
     6405,
     270,
     90,
     570,
     5010,
     5370,
     5790,
     {270, 1410, 4230, 7260, 9810},
     {1095, 2775, 2985, 2505, 1395},
     5145,
     9990},
};

constexpr uint32_t kDarkBlue = 0x00C00000;
const char* const kSummaryNames[5] = {"Label13", "Label11", "Label9", "Label7", "Label5"};

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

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

void SetTextColour(QWidget* widget, QPalette::ColorRole role, C colour)
{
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

frmDeleteRecord::~frmDeleteRecord()
{
    ForgetSharedRow();
}

// The shared row must not outlive the list row it stands for: forgotten before this list's rows go.
void frmDeleteRecord::ForgetSharedRow()
{
    for (int i = 0; itmList && i < lvList->topLevelItemCount(); ++i)
        if (lvList->topLevelItem(i) == itmList)
            itmList = nullptr;
}

void frmDeleteRecord::Build()
{
    const int fullWidth = 10935;
    Label1 = formkit::TitleLabel(this, QStringLiteral("Label1"), S(m_.title), m_.left, m_.titleTop, fullWidth, 435);

    lvList = new QTreeWidget(this);
    lvList->setObjectName(S(m_.listName));
    lvList->setGeometry(rt::TwipsRect(m_.left, m_.listTop, fullWidth, 4395));
    lvList->setToolTip(QStringLiteral(" Click to select a record to delete "));

    picklist::Settings settings;
    settings.columns = Columns(m_);
    settings.read = [this]() -> ado::RecordsetPtr {
        if (!objEngine)
            rt::Raise(rt::errObjectNotSet);
        return ((*objEngine).*m_.read)();
    };
    settings.emptyListText = S(m_.emptyList);
    settings.loadListEmpties = !m_.wideList;
    settings.enterPicks = !m_.wideList;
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
        caption->setAutoFillBackground(true);
        SetTextColour(caption, QPalette::WindowText, m_.captionColour);
        lblSummary[i] = caption;

        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtBox_%1").arg(i));
        box->setGeometry(rt::TwipsRect(m_.captionLefts[i], m_.boxTop, m_.captionWidths[i], 315));
        box->setReadOnly(true);
        box->setCursor(Qt::ArrowCursor);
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
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    QWidget* const order[] = {lvList,    cmdDelete, cmdClear,  cmdExit,  txtBox[0],
                              txtBox[1], txtBox[2], txtBox[3], txtBox[4]};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmDeleteRecord::Form_Load()
{
    rt::ResumeNext({[] { objEngine = NewEngine(); }, [this] { setWindowTitle(formkit::Caption(S(m_.captionSuffix))); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); }});
    LoadList();
}

void frmDeleteRecord::LoadList()
{
    if (!m_.wideList)
        ForgetSharedRow();  // the list empties itself first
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

// The picked row (itmList) into the summary; a step that fails is skipped.
void frmDeleteRecord::CopyPicked()
{
    auto copy = [this](int box) {
        return [this, box] {
            if (!itmList)
                rt::Raise(rt::errObjectNotSet);
            txtBox[box]->setText(box == 0 ? picklist::RowKey(itmList) : itmList->text(m_.summaryColumns[box]));
        };
    };
    rt::ResumeNext({copy(0), copy(1), copy(2), copy(3), copy(4)});
}

void frmDeleteRecord::cmdDelete_Click()
{
    bool picked = false;
    bool deleted = false;
    bool another = false;
    QString strID;
    rt::RunSteps({[&] {
                      picked = !txtBox[0]->text().isEmpty();
                      if (!picked)
                          rt::MsgBox(QStringLiteral("No record selected! "), rt::Buttons::OK, rt::Icon::Exclamation);
                  },
                  [&] {
                      if (!picked)
                          return;
                      if (!objEngine)
                          rt::Raise(rt::errObjectNotSet);
                      strID = txtBox[0]->text();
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
                      } else {
                          rt::MsgBox(S(m_.notDeleted), rt::Buttons::OK, m_.notDeletedIcon);
                      }
                  },
                  [&] {
                      if (picked && !(deleted && !another))
                          cmdClear_Click();
                  },
                  [&] {
                      if (!picked || !deleted)
                          return;
                      if (!another) {
                          rt::UnloadForm(this);
                          return;
                      }
                      if (!m_.wideList)
                          return;  // the list empties itself as it reloads
                      ForgetSharedRow();
                      lvList->clear();
                  },
                  [&] {
                      if (picked && deleted && another)
                          LoadList();
                  },
                  [&] {
                      if (picked && deleted && another)
                          lvList->setFocus(Qt::OtherFocusReason);
                  }},
                 FormErrorHandler(this, S(m_.emptyList)));
}

void frmDeleteRecord::cmdClear_Click()
{
    for (QLineEdit* box : txtBox)
        rt::ResumeNext([box] { box->setText(QString()); });
}

void frmDeleteRecord::cmdExit_Click()
{
    rt::ResumeNext([this] { rt::UnloadForm(this); });
}
