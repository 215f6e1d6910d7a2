// The delete windows and the Utils > Delete commands, driven through the main window.
#include "AmountEdges.h"
#include "MainWindowFixture.h"
#include "delete/frmDeleteRecord.h"
#include "forms/ItemPickList.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using rt::Answer;
using rt::Icon;

namespace {

struct KindCase {
    DeleteKind kind;
    const char* menu;
    const char* form;
    const char* listName;
    const char* caption;
    const char* title;
    QStringList headers;
    QStringList summaryCaptions;
    const char* question;  // the engine's, first line
    const char* deleted;
    const char* another;
    const char* notDeleted;
    Icon notDeletedIcon;
    const char* emptyList;
    bool enterPicks;
};

QStringList WideHeaders(const char* number)
{
    return {"ID",   "Manufacturer", "Rail Line", "Type",      number, "Gauge", "Curve", "Color", "Accquired From",
            "Cost", "Value",        "Accquired", "Condition", "Box",  "Notes"};
}

const KindCase kKinds[] = {
    {DeleteKind::Loco,
     "mnuUtilDeleteLoco",
     "frmDeleteLoco",
     "lvLocos",
     "Kestrova  -  5.1.1  Delete Locomotive",
     "Delete Locomotive Records",
     WideHeaders("Loco Number"),
     {"ID", "Manufacturer", "Car Type", "Rail Line", "Gauge"},
     "Delete this Locomotive Record?",
     "Locomotive Record Deleted",
     "Do you want to delete another Locomotive record? ",
     "Locomotive Record was NOT Deleted",
     Icon::None,
     "No Locomotive Records were found! ",
     false},
    {DeleteKind::Car,
     "mnuUtilDeleteCar",
     "frmDeletecar",
     "lvCars",
     "Kestrova  -  5.1.1  Delete Rolling Stock",
     "Delete Rolling Stock Records",
     WideHeaders("Car Number"),
     {"ID", "Manufacturer", "Type", "Rail Line", "Gauge"},
     "Delete this Rolling Stock Record?",
     "Rolling Stock Record Deleted",
     "Do you want to delete another Rolling Stock record? ",
     "Rolling Stock Record was NOT Deleted",
     Icon::None,
     "No Rolling Stock Records were found! ",
     false},
    {DeleteKind::Set,
     "mnuUtilDeleteSet",
     "frmDeleteSet",
     "lvSets",
     "Kestrova  -  5.1.1  Delete Full Set",
     "Delete Full Set Records",
     WideHeaders("Set Number"),
     {"ID", "Manufacturer", "Type", "Rail Line", "Gauge"},
     "Delete this Full Set Record?",
     "Full Set Record Deleted",
     "Do you want to delete another Full Set record? ",
     "Full Set Record was NOT Deleted",
     Icon::None,
     "No Set Records were found! ",
     false},
    {DeleteKind::Track,
     "mnuUtilDeleteTrack",
     "frmDeleteTrack",
     "lvItems",
     "Kestrova  -  5.1.1  Delete Track",
     "Delete Track Records",
     {"ID", "Manufacturer", "Track Type", "Scale / Gauge", "Cost", "Value", "Condition"},
     {"ID", "Manufacturer", "Track Type", "Scale / Gauge", "Value"},
     "Delete this Track Record?",
     "Track Record Deleted",
     "Do you want to delete another Track record? ",
     "Track Record was NOT Deleted",
     Icon::None,
     "No Track Records were found! ",
     true},
    {DeleteKind::Accessory,
     "mnuUtilDeleteAccessory",
     "frmDeleteAccessory",
     "lvItems",
     "Kestrova  -  5.1.1  Delete Accessory",
     "Delete Accessory Records",
     {"ID", "Accessory", "Manufacturer", "Scale / Gauge", "Cost", "Value", "Condition"},
     {"ID", "Accessory", "Manufacturer", "Scale / Gauge", "Value"},
     "Delete this Accessory Record?",
     "Accessory Record Deleted",
     "Do you want to delete another Accessory record? ",
     "Accessory Record was NOT Deleted",
     Icon::Exclamation,
     "No Accessory Records were found! ",
     true},
};

// Test names carry the form's name, not the table row's bytes.
void PrintTo(const KindCase& k, std::ostream* out)
{
    *out << k.form;
}

Expected EngineQuestion(const KindCase& k, Answer answer)
{
    return {QString::fromLatin1(k.question) + "\r\n\r\nOnce deleted it can't be recovered!",
            "** WARNING **",
            Icon::Question,
            rt::Buttons::YesNo,
            rt::DefaultButton::Second,
            answer};
}
Expected DeletedAnother(const KindCase& k, Answer answer)
{
    return {QString::fromLatin1(k.deleted) + "\r\n\r\n" + k.another,
            "Record Deleted Successfully",
            Icon::Question,
            rt::Buttons::YesNo,
            rt::DefaultButton::First,
            answer};
}

QStringList Texts(const std::array<QLineEdit*, 5>& boxes)
{
    QStringList texts;
    for (QLineEdit* box : boxes)
        texts << box->text();
    return texts;
}

QStringList RowIDs(picklist::ListView* list)
{
    QStringList ids;
    for (int i = 0; i < list->rowCount(); ++i)
        ids << list->row(i)->key();
    return ids;
}

void ClickRow(picklist::ListView* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, rect.center().y()));
}

}  // namespace

class DeleteFixture : public MainWindowFixture {
protected:
    void Prepare(frmMain&) override { objEngine = NewEngine(); }  // as start-up leaves it

    // Stores an item of the kind through the engine; the amounts are 120.5 and 1250.5.
    static void Store(DeleteKind kind, const QString& id, const QString& manufacturer)
    {
        std::shared_ptr<_Engine> engine = NewEngine();
        QDate date(2020, 5, 4);
        std::vector<double> money{120.5, 1250.5, 0.0};
        bool stored = false;
        if (kind == DeleteKind::Track) {
            QStringList t{manufacturer, "HO Gauge", "Code 83 Flex", "Hobby Shop", "Good", id, ""};
            std::vector<int16_t> numbers{36, 12, 0};
            stored = engine->AddTrack(t, date, money, numbers);
        } else if (kind == DeleteKind::Accessory) {
            QStringList t{id, "Water Tower", manufacturer, "HO Gauge", "Auction", "Lighted", "As New", "YES", ""};
            stored = engine->AddAccessory(t, date, money);
        } else {
            QStringList t{id,       manufacturer, "Santa Fe",  "Diesel",    "2343", "HO Gauge", "O-31",
                          "Silver", "Train Show", "Warbonnet", "Excellent", "YES",  ""};
            stored = kind == DeleteKind::Loco  ? engine->AddLoco(t, date, money)
                     : kind == DeleteKind::Car ? engine->AddCar(t, date, money)
                                               : engine->AddSet(t, date, money);
        }
        ASSERT_TRUE(stored) << id.toStdString();
    }
    // The summary a pick of that item shows.
    static QStringList Summary(DeleteKind kind, const QString& id, const QString& manufacturer)
    {
        if (kind == DeleteKind::Track)
            return {id, manufacturer, "Code 83 Flex", "HO Gauge", "1,250.50"};
        if (kind == DeleteKind::Accessory)
            return {id, "Water Tower", manufacturer, "HO Gauge", "1,250.50"};
        return {id, manufacturer, "Diesel", "Santa Fe", "HO Gauge"};
    }

    // The stored item IDs, read back from the database.
    static QStringList StoredIDs()
    {
        QStringList ids;
        for (const QVariantMap& row : Query("SELECT ItemID FROM tblMain ORDER BY ItemID"))
            ids << row.value(QStringLiteral("ItemID")).toString();
        return ids;
    }

    frmDeleteRecord* Open(const KindCase& k)
    {
        main->action(k.menu)->trigger();
        QApplication::processEvents();
        return qobject_cast<frmDeleteRecord*>(main->FindChildForm(k.form));
    }
};

// Every kind with three items stored: KST-1 (Atlas), KST-2 (Bachmann), KST-3 (Lionel).
class DeleteKinds : public DeleteFixture, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override
    {
        DeleteFixture::SetUp();
        Store(GetParam().kind, "KST-1", "Atlas");
        Store(GetParam().kind, "KST-2", "Bachmann");
        Store(GetParam().kind, "KST-3", "Lionel");
        form = Open(GetParam());
        ASSERT_NE(form, nullptr);
    }
    frmDeleteRecord* form = nullptr;
};

TEST_P(DeleteKinds, OpensWithItsListAndAClickFillsTheSummary)
{
    const KindCase& k = GetParam();
    EXPECT_EQ(form->windowTitle(), k.caption);
    EXPECT_EQ(form->Label1->text(), k.title);
    EXPECT_EQ(form->lvList->objectName(), k.listName);
    QStringList headers;
    for (int i = 0; i < form->lvList->model()->columnCount(); ++i)
        headers << form->lvList->headerText(i);
    EXPECT_EQ(headers, k.headers);
    QStringList captions;
    for (QLabel* label : form->lblSummary)
        captions << label->text();
    EXPECT_EQ(captions, k.summaryCaptions);
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-1", "KST-2", "KST-3"}));
    EXPECT_EQ(Texts(form->txtBox), QStringList(5, QString()));  // loading fills nothing
    for (QLineEdit* box : form->txtBox)
        EXPECT_TRUE(box->isReadOnly());

    ClickRow(form->lvList, 1);
    EXPECT_EQ(Texts(form->txtBox), Summary(k.kind, "KST-2", "Bachmann"));
    // A header click sorts but leaves the pick alone.
    form->lvList->header()->sectionClicked(0);
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-3", "KST-2", "KST-1"}));
    EXPECT_EQ(Texts(form->txtBox), Summary(k.kind, "KST-2", "Bachmann"));
}

TEST_P(DeleteKinds, ConfirmedDeleteRemovesTheItemAndReloadsInIDOrder)
{
    const KindCase& k = GetParam();
    form->lvList->header()->sectionClicked(0);  // descending: 3, 2, 1
    ClickRow(form->lvList, 1);
    ASSERT_EQ(form->txtBox[0]->text(), "KST-2");
    boxes->Expect(EngineQuestion(k, Answer::Yes));
    boxes->Expect(DeletedAnother(k, Answer::Yes));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);

    EXPECT_EQ(StoredIDs(), QStringList({"KST-1", "KST-3"}));
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-1", "KST-3"}));
    EXPECT_EQ(Texts(form->txtBox), QStringList(5, QString()));
    EXPECT_TRUE(form->lvList->hasFocus());
    EXPECT_EQ(main->FindChildForm(k.form), form);

    // Nothing is picked any more.
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
}

TEST_P(DeleteKinds, DeclinedDeleteKeepsTheItemAndClearsTheSummary)
{
    const KindCase& k = GetParam();
    ClickRow(form->lvList, 0);
    boxes->Expect(EngineQuestion(k, Answer::No));
    boxes->Expect(Box(k.notDeleted, k.notDeletedIcon));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);

    EXPECT_EQ(StoredIDs(), QStringList({"KST-1", "KST-2", "KST-3"}));
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-1", "KST-2", "KST-3"}));
    EXPECT_EQ(Texts(form->txtBox), QStringList(5, QString()));

    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
}

TEST_P(DeleteKinds, DeleteWithNothingPickedAsksNothing)
{
    // Just opened, then after Clear (the row stays highlighted): no engine question either time.
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);

    ClickRow(form->lvList, 2);
    ASSERT_EQ(form->txtBox[0]->text(), "KST-3");
    QTest::mouseClick(form->cmdClear, Qt::LeftButton);
    EXPECT_EQ(Texts(form->txtBox), QStringList(5, QString()));
    EXPECT_EQ(form->lvList->selectionModel()->selectedRows().size(), 1);
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(StoredIDs().size(), 3);
}

TEST_P(DeleteKinds, NoToAnotherClosesTheWindow)
{
    const KindCase& k = GetParam();
    ClickRow(form->lvList, 0);
    boxes->Expect(EngineQuestion(k, Answer::Yes));
    boxes->Expect(DeletedAnother(k, Answer::No));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->FindChildForm(k.form), nullptr);
    EXPECT_EQ(StoredIDs(), QStringList({"KST-2", "KST-3"}));
}

TEST_P(DeleteKinds, DeletingTheLastItemLeavesAnEmptyOpenWindow)
{
    const KindCase& k = GetParam();
    for (const char* id : {"KST-1", "KST-2", "KST-3"}) {
        ClickRow(form->lvList, 0);
        ASSERT_EQ(form->txtBox[0]->text(), id);
        boxes->Expect(EngineQuestion(k, Answer::Yes));
        boxes->Expect(DeletedAnother(k, Answer::Yes));
        if (QString(id) == "KST-3")
            boxes->Expect(Box(k.emptyList, Icon::Exclamation));
        QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    }
    EXPECT_TRUE(StoredIDs().isEmpty());
    EXPECT_EQ(form->lvList->rowCount(), 0);
    EXPECT_EQ(itmList, nullptr);
    EXPECT_EQ(main->FindChildForm(k.form), form);
    boxes->Expect(Box("No record selected! ", Icon::Exclamation));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
}

TEST_P(DeleteKinds, ArrowKeysNeverPickAndEnterPicksOnlyWhereTheFormSaysSo)
{
    const KindCase& k = GetParam();
    ClickRow(form->lvList, 0);
    form->lvList->setFocus();
    QTest::keyClick(form->lvList, Qt::Key_Down);
    EXPECT_EQ(form->lvList->currentRow()->key(), "KST-2");
    EXPECT_EQ(form->txtBox[0]->text(), "KST-1");
    QTest::keyClick(form->lvList, Qt::Key_Return);
    EXPECT_EQ(form->txtBox[0]->text(), k.enterPicks ? "KST-2" : "KST-1");

    // Delete offers the item named in the ID box, whatever row is highlighted.
    boxes->Expect(EngineQuestion(k, Answer::Yes));
    boxes->Expect(DeletedAnother(k, Answer::Yes));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(StoredIDs(), k.enterPicks ? QStringList({"KST-1", "KST-3"}) : QStringList({"KST-2", "KST-3"}));
}

TEST_P(DeleteKinds, AnItemDeletedMeanwhileIsReportedNotDeletedAndLeavesTheList)
{
    const KindCase& k = GetParam();
    ClickRow(form->lvList, 1);
    ASSERT_EQ(form->txtBox[0]->text(), "KST-2");
    Exec("DELETE FROM tblMain WHERE ItemID = 'KST-2'");  // in another window
    boxes->Expect(EngineQuestion(k, Answer::Yes));
    boxes->Expect(Box(k.notDeleted, k.notDeletedIcon));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(StoredIDs(), QStringList({"KST-1", "KST-3"}));
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-1", "KST-3"}));
    EXPECT_EQ(Texts(form->txtBox), QStringList(5, QString()));
    EXPECT_TRUE(form->lvList->hasFocus());
}

TEST_P(DeleteKinds, TheCommandAgainOnlyBringsTheWindowForward)
{
    Store(GetParam().kind, "KST-4", "Marx");
    EXPECT_EQ(Open(GetParam()), form);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-1", "KST-2", "KST-3"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeleteKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.form); });

TEST_F(DeleteFixture, CommandsWarnWhenTheKindHasNoItems)
{
    // A locomotive stored: only the other kinds have none.
    Store(DeleteKind::Loco, "KST-1", "Atlas");
    const std::pair<const char*, const char*> cases[] = {
        {"mnuUtilDeleteCar", "No Rolling Stock records were found to delete! "},
        {"mnuUtilDeleteSet", "No Train Set records were found to delete! "},
        {"mnuUtilDeleteTrack", "No Track records were found to delete! "},
        {"mnuUtilDeleteAccessory", "No Accessory records were found to delete! "},
    };
    for (const auto& [menu, message] : cases) {
        boxes->Expect(Box(message, Icon::Exclamation));
        main->action(menu)->trigger();
        QApplication::processEvents();
    }
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    main->action("mnuUtilDeleteLoco")->trigger();
    QApplication::processEvents();
    EXPECT_NE(main->FindChildForm("frmDeleteLoco"), nullptr);
}

TEST_F(DeleteFixture, AFailedDeleteShowsTheEngineMessageThenNotDeleted)
{
    Store(DeleteKind::Track, "KST-1", "Atlas");
    Exec("CREATE TRIGGER refuse BEFORE DELETE ON tblMain BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const KindCase& k = kKinds[static_cast<int>(DeleteKind::Track)];
    frmDeleteRecord* form = Open(k);
    ASSERT_NE(form, nullptr);
    ClickRow(form->lvList, 0);

    // The engine tells of its failure and asks nothing; the window then says only that nothing was deleted.
    boxes->ExpectPrefix("ERROR # ");
    boxes->Expect(Box(k.notDeleted, k.notDeletedIcon));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(StoredIDs(), QStringList({"KST-1"}));
    EXPECT_EQ(RowIDs(form->lvList), QStringList({"KST-1"}));
    EXPECT_EQ(Texts(form->txtBox), QStringList(5, QString()));
}

// Amounts that other programs stored, past what any cell shows, read as "#" marks in the list and in the
// summary of a picked item, as the reports show them; every other amount with each of its digits.
TEST_F(DeleteFixture, AmountsNoCellShowsReadAsMarksInTheListAndTheSummary)
{
    QStringList ids;
    for (const StoredAmount& a : kStoredAmounts) {
        ids << QStringLiteral("KST-") + a.id;
        Store(DeleteKind::Track, ids.back(), "Atlas");
        Query("UPDATE tblMain SET CurrentValue = ? WHERE ItemID = ?", {a.stored, ids.back()});
    }
    const KindCase& k = kKinds[static_cast<int>(DeleteKind::Track)];
    frmDeleteRecord* form = Open(k);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(RowIDs(form->lvList), ids);
    const int value = int(k.headers.indexOf("Value"));
    for (int i = 0; i < int(std::size(kStoredAmounts)); ++i) {
        const StoredAmount& a = kStoredAmounts[i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(form->lvList->row(i)->text(value), a.shown);
        ClickRow(form->lvList, i);
        EXPECT_EQ(Texts(form->txtBox), Summary(DeleteKind::Track, ids[i], "Atlas").mid(0, 4) << a.shown);
    }
}
