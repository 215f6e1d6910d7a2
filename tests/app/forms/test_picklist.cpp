// The item pick list of the update and delete forms.
#include "ItemFixture.h"
#include "rt/bulk.h"
#include "rt/format.h"
#include "rt/forms.h"
#include "forms/ItemPickList.h"
#include "forms/ListCells.h"

#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>
#include <random>
#include <utility>

using picklist::Align;
using rt::Icon;

namespace {
// Pick lists on bare forms over a main window; the engine is made once for the test.
class PickLists : public ItemFixture {
protected:
    void Prepare(frmMain&) override { objEngine = NewEngine(); }
    void StoreThreeCars()
    {
        StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 95.0);
        StoreItem(Kind::Car, "KSR-2", "Lionel", "Santa Fe", 1250.0);
        StoreItem(Kind::Car, "KSR-3", "Kato", "Atlantic", 5.0);
    }
};

void ClickHeader(picklist::ListView* list, int column)
{
    QHeaderView* header = list->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// A bare form with a list of rolling stock, as a list form builds it.
struct ListForm {
    explicit ListForm(picklist::Settings settings)
    {
        form.resize(900, 400);
        list = new picklist::ListView(&form);
        list->setGeometry(0, 0, 900, 400);
        settings.copyPicked = [this] { copies << picklist::RowKey(itmList); };
        pick = new picklist::ItemPickList(&form, list, std::move(settings));
        form.show();
    }
    QWidget form;
    picklist::ListView* list = nullptr;
    picklist::ItemPickList* pick = nullptr;
    QStringList copies;
};

picklist::Settings CarSettings()
{
    picklist::Settings s;
    s.columns = {{"ID", "ItemID", 1000, Align::Left},
                 {"Manufacturer", "Manufacturer", 2000, Align::Centre},
                 {"Rail Line", "RailLine", 2500, Align::Centre},
                 {"Cost", "OriginalCost", 1440, Align::Right},
                 {"Accquired", "DateAccquired", 1500, Align::Centre},
                 {"Notes", "Notes", 3500, Align::Left}};
    s.load = &_Engine::LoadEditCar;
    s.emptyListText = "No Rolling Stock Records were found! ";
    return s;
}
}  // namespace

TEST_F(PickLists, LoadsRowsInTextOrderWithFormattedAndEmptyCells)
{
    StoreItem(Kind::Car, "KSR-2", "Märklin", "Santa Fe", 1250.5);
    StoreItem(Kind::Car, "KSR-10", "Lionel", "Erie", 0.0);
    StoreItem(Kind::Loco, "KSL-1", "Kato", "Union Pacific", 5.0);  // another kind: not listed
    Exec("UPDATE tblMain SET Notes = NULL, DateAccquired = NULL WHERE ItemID = 'KSR-10'");

    ListForm f(CarSettings());
    f.pick->LoadList();
    ASSERT_EQ(f.list->rowCount(), 2);
    EXPECT_EQ(Column(f.list, 0), QStringList({"KSR-10", "KSR-2"}));
    EXPECT_EQ(Column(f.list, 1), QStringList({"Lionel", "Märklin"}));
    EXPECT_EQ(Column(f.list, 3), QStringList({"0.00", "1,250.50"}));
    EXPECT_EQ(Column(f.list, 4), QStringList({"", rt::ShortDate(QDate(2024, 3, 5))}));
    EXPECT_EQ(Column(f.list, 5), QStringList({"", "Some notes"}));
    EXPECT_EQ(itmList, f.list->row(1));  // the row added last
    EXPECT_EQ(rsMain, nullptr);          // closed after the load
    EXPECT_TRUE(f.copies.isEmpty());     // loading fills no field

    // Columns as the table gives them.
    EXPECT_EQ(f.list->headerText(3), "Cost");
    EXPECT_EQ(f.list->columnWidth(1), rt::Twips(2000));
    auto alignment = [&](int column) {
        return f.list->model()->data(f.list->model()->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_TRUE(alignment(3) & Qt::AlignRight);
    EXPECT_TRUE(alignment(1) & Qt::AlignHCenter);

    // A second load empties the list first.
    f.pick->LoadList();
    EXPECT_EQ(f.list->rowCount(), 2);
}

TEST_F(PickLists, HeaderClicksSortOnceByTextFlippingTheOrder)
{
    StoreThreeCars();
    ListForm f(CarSettings());
    f.pick->LoadList();
    auto clickHeader = [&](int column) { ClickHeader(f.list, column); };
    clickHeader(1);  // first click: descending
    EXPECT_EQ(Column(f.list, 1), QStringList({"Lionel", "Kato", "Atlas"}));
    clickHeader(1);  // same header again: ascending
    EXPECT_EQ(Column(f.list, 1), QStringList({"Atlas", "Kato", "Lionel"}));
    clickHeader(2);  // another header: the order flips again
    EXPECT_EQ(Column(f.list, 2), QStringList({"Santa Fe", "Erie", "Atlantic"}));
    EXPECT_EQ(f.pick->sortColumn(), 2);
    EXPECT_FALSE(f.pick->sortAscending());
    f.pick->SortBy(3);  // amounts compare as amounts
    EXPECT_EQ(Column(f.list, 3), QStringList({"5.00", "95.00", "1,250.00"}));

    // The sort is done once: a reload lists the rows in ID order again.
    f.pick->LoadList();
    EXPECT_EQ(Column(f.list, 0), QStringList({"KSR-1", "KSR-2", "KSR-3"}));
}

TEST_F(PickLists, AmountsAndDatesSortByValueTextsAsTextAndThePickedRowStaysSelected)
{
    StoreItem(Kind::Car, "KSR-1", "atlas", "Erie", 95.0, "YES", QDate(2024, 3, 5));
    StoreItem(Kind::Car, "KSR-2", "Lionel", "Erie", 300.0, "YES", QDate(2023, 10, 1));
    StoreItem(Kind::Car, "KSR-3", "Kato", "Erie", 1250.0, "YES", QDate(2024, 1, 10));
    StoreItem(Kind::Car, "KSR-4", "ATHEARN", "Erie", -4.5);
    StoreItem(Kind::Car, "KSR-5", "bachmann", "Erie", 0.0, "YES", QDate(1999, 12, 31));
    Exec("UPDATE tblMain SET DateAccquired = NULL WHERE ItemID = 'KSR-4'");
    Exec("UPDATE tblMain SET OriginalCost = NULL WHERE ItemID = 'KSR-5'");
    ListForm f(CarSettings());
    f.pick->LoadList();
    ClickRow(f.list, "KSR-2");

    // Successive header clicks; the order flips at each. Empty cells come before every value.
    const struct {
        int column;
        QStringList ids;
    } clicks[] = {
        {3, {"KSR-3", "KSR-2", "KSR-1", "KSR-4", "KSR-5"}},  // Cost, descending
        {3, {"KSR-5", "KSR-4", "KSR-1", "KSR-2", "KSR-3"}},  // ascending
        {4, {"KSR-1", "KSR-3", "KSR-2", "KSR-5", "KSR-4"}},  // Accquired, descending, across years
        {4, {"KSR-4", "KSR-5", "KSR-2", "KSR-3", "KSR-1"}},
        {1, {"KSR-2", "KSR-3", "KSR-5", "KSR-1", "KSR-4"}},  // Manufacturer: upper and lower case alike
        {1, {"KSR-4", "KSR-1", "KSR-5", "KSR-3", "KSR-2"}},
        {0, {"KSR-5", "KSR-4", "KSR-3", "KSR-2", "KSR-1"}},  // ID, as text
    };
    for (const auto& click : clicks) {
        ClickHeader(f.list, click.column);
        EXPECT_EQ(Column(f.list, 0), click.ids) << "column " << click.column;
        EXPECT_EQ(f.list->selectedRow()->key(), "KSR-2");
    }
    f.pick->SortBy(3);  // ascending: the cells as shown
    EXPECT_EQ(Column(f.list, 3), QStringList({"", "-4.50", "95.00", "300.00", "1,250.00"}));
    EXPECT_EQ(f.copies, QStringList({"KSR-2"}));  // sorting picks nothing

    // Track lengths and pieces by number.
    StoreTrack("KST-1", "Atlas", 10, 1.0);
    StoreTrack("KST-2", "Atlas", 9, 1.0);
    StoreTrack("KST-3", "Atlas", -7, 1.0);
    picklist::Settings track;
    track.columns = {{"ID", "ItemID", 1000, Align::Left}, {"Length", "TrackLength", 1000, Align::Centre}};
    track.load = &_Engine::LoadEditTrack;
    ListForm lengths(std::move(track));
    lengths.pick->LoadList();
    lengths.pick->SortBy(1);
    EXPECT_EQ(Column(lengths.list, 1), QStringList({"10", "9", "-7"}));
}

TEST_F(PickLists, TheCurrentRowIsTheSelectedRowAndEnterPicksIt)
{
    StoreThreeCars();
    ListForm f(CarSettings());
    f.pick->LoadList();
    f.list->setFocus();
    // Loaded: the first row is the current and the selected one.
    EXPECT_EQ(f.list->currentRow(), f.list->row(0));
    EXPECT_EQ(f.list->selectedRow(), f.list->row(0));

    const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Down, "KSR-2"},
                                                    {Qt::Key_End, "KSR-3"},
                                                    {Qt::Key_Up, "KSR-2"},
                                                    {Qt::Key_Home, "KSR-1"}};
    for (const auto& [key, id] : keys) {
        QTest::keyClick(f.list, key);
        ASSERT_NE(f.list->selectedRow(), nullptr) << id;
        EXPECT_EQ(f.list->selectedRow()->key(), id);
        EXPECT_EQ(f.list->currentRow(), f.list->selectedRow()) << id;
    }
    EXPECT_TRUE(f.copies.isEmpty());  // moving picks nothing
    QTest::keyClick(f.list, Qt::Key_End);
    QTest::keyClick(f.list, Qt::Key_Return);
    EXPECT_EQ(f.copies, QStringList({"KSR-3"}));

    // After a reload the first row is selected again; a one-row list is picked by Enter alone.
    Exec("DELETE FROM tblMain WHERE ItemID <> 'KSR-2'");
    f.pick->LoadList();
    ASSERT_EQ(f.list->rowCount(), 1);
    QTest::keyClick(f.list, Qt::Key_Return);
    EXPECT_EQ(f.copies, QStringList({"KSR-3", "KSR-2"}));

    // A click below the rows leaves no row current or selected.
    ClickRow(f.list, {});
    EXPECT_EQ(f.list->currentRow(), nullptr);
    EXPECT_EQ(f.list->selectedRow(), nullptr);
}

TEST_F(PickLists, PicksByClickAndEnterButNotByArrowsOrTheEmptyArea)
{
    StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 95.0);
    StoreItem(Kind::Car, "KSR-2", "Lionel", "Santa Fe", 1250.0);
    ListForm f(CarSettings());
    f.pick->LoadList();
    f.list->setFocus();

    ClickRow(f.list, "KSR-2");
    EXPECT_EQ(f.copies, QStringList({"KSR-2"}));
    EXPECT_EQ(picklist::RowKey(itmList), "KSR-2");

    QTest::keyClick(f.list, Qt::Key_Up);  // moves the selection only
    EXPECT_EQ(f.copies.size(), 1);
    EXPECT_EQ(f.list->currentRow()->key(), "KSR-1");

    bool listSawEnter = false;
    QObject::connect(f.list, &QAbstractItemView::activated, [&] { listSawEnter = true; });
    QTest::keyClick(f.list, Qt::Key_Return);  // picks, and is consumed
    EXPECT_EQ(f.copies, QStringList({"KSR-2", "KSR-1"}));
    EXPECT_FALSE(listSawEnter);

    ClickRow(f.list, {});  // below the rows: nothing selected, nothing copied
    EXPECT_EQ(f.copies.size(), 2);
    EXPECT_EQ(itmList, nullptr);
}

TEST_F(PickLists, WithoutEnterPickingIgnoresEnter)
{
    StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 95.0);
    picklist::Settings s = CarSettings();
    s.enterPicks = false;
    ListForm f(std::move(s));
    f.pick->LoadList();
    f.list->setFocus();
    f.list->setCurrentIndex(f.list->model()->index(0, 0));
    QTest::keyClick(f.list, Qt::Key_Return);
    EXPECT_TRUE(f.copies.isEmpty());
}

TEST_F(PickLists, ReportsNoRowsAndFailures)
{
    {
        // No rows: the empty-list text once, the list empty.
        boxes->Expect(Box("No Rolling Stock Records were found! ", Icon::Exclamation));
        ListForm f(CarSettings());
        f.pick->LoadList();
        EXPECT_EQ(f.list->rowCount(), 0);
        EXPECT_TRUE(boxes->Verify());
    }
    {
        // No engine at all: nothing has been said yet, so the "Error: " message.
        const std::shared_ptr<_Engine> engine = std::exchange(objEngine, nullptr);
        boxes->Expect(ErrorBox("Error: 91 - "));
        ListForm f(CarSettings());
        f.pick->LoadList();
        EXPECT_TRUE(boxes->Verify());
        objEngine = engine;
    }
    {
        // Two stored items with one ID stop the list at the second and the rows before it stay; a field the
        // table lacks fails as the data layer fails it.
        StoreItem(Kind::Car, "KSR-1", "Atlas", "Erie", 1.0);
        StoreItem(Kind::Car, "KSR-2", "Kato", "Erie", 2.0);
        StoreItem(Kind::Car, "KSR-3", "Lionel", "Erie", 3.0);
        Exec("UPDATE tblMain SET ItemID = 'KSR-2' WHERE ItemID = 'KSR-3'");
        boxes->Expect(ErrorBox("Error: 35602 - "));
        ListForm f(CarSettings());
        f.pick->LoadList();
        EXPECT_EQ(Column(f.list, 0), QStringList({"KSR-1", "KSR-2"}));
        EXPECT_EQ(Column(f.list, 1), QStringList({"Atlas", "Kato"}));
        EXPECT_TRUE(boxes->Verify());

        picklist::Settings s = CarSettings();
        s.columns.append({"Scale", "NoSuchField", 1000, Align::Centre});
        boxes->Expect(ErrorBox("Error: 3265 - "));
        ListForm unknown(std::move(s));
        unknown.pick->LoadList();
        EXPECT_EQ(unknown.list->rowCount(), 0);
        EXPECT_TRUE(boxes->Verify());
    }
    {
        // The engine cannot read the rows: its own message alone, and the form closes once its load has ended.
        ASSERT_TRUE(QFile::remove(folder->file("voravizu/zaved.ryx")));
        boxes->Expect(EngineError());
        ListForm f(CarSettings());
        f.pick->LoadList();
        EXPECT_TRUE(boxes->Verify());
        EXPECT_EQ(rt::Err().Number, 0);  // cleared for the caller
        EXPECT_EQ(rt::FormPointer(&f.form), rt::Pointer::Default);
        EXPECT_TRUE(f.form.isVisible());
        QApplication::processEvents();
        EXPECT_FALSE(f.form.isVisible());
    }
}

// A key that another row of the list has stops the load there (35602) and the rows before it stay; keys that
// differ in case, in a byte or in length are different keys. The rows come in the order of ItemID, which takes
// capitals as small letters: keys that mix the two with signs between them ([\]^_`), keys out of that order,
// many of them, keys of every length about a word's, and a second load over the rows a list has are held to
// the same rule.
TEST_F(PickLists, AKeyThatAnotherRowHasStopsTheLoadWhateverItsOrder)
{
    auto letters = [](int length, char c) { return QString(length, QLatin1Char(c)); };
    QStringList lengths;  // "k", "K", "kk", "KK", ... 17 of each; then the longest lowercase one again
    for (int length = 1; length <= 17; ++length)
        lengths << letters(length, 'k') << letters(length, 'K');
    lengths << letters(17, 'k');
    const struct {
        const char* what;
        QStringList stored;  // in the order stored
        int numbered;        // "KSR_1" to "KSR_<numbered>" stored before them
        bool reload;         // loaded a second time over the rows the list has
        int rows;
        QString last;
        bool refused;
        QStringList keys = {};  // when given, the list's keys in order
    } cases[] = {
        {"in order, one repeated", {"KSR-1", "KSR-2", "KSR-3", "KSR-2"}, 0, false, 2, "KSR-2", true},
        {"case, a blank and a digit make other keys",
         {"ksr-7", "KSR-7", "KSR-7 ", "KSR-70"},
         0,
         false,
         4,
         "KSR-70",
         false},
        {"a repeat after a key out of order", {"ksr-9", "KSR-9", "ksr-9"}, 0, false, 2, "KSR-9", true},
        {"capitals, small letters and signs in the order of ItemID",
         {"KSR_5", "ksr-6", "Ksr[7", "kSR-8", "ksr`9", "KSRZ"},
         0,
         false,
         6,
         "KSRZ",
         false,
         {"ksr-6", "kSR-8", "Ksr[7", "KSR_5", "ksr`9", "KSRZ"}},
        {"a repeat among capitals, small letters and signs",
         {"KSR_5", "ksr-6", "Ksr[7", "kSR-8", "Ksr[7"},
         0,
         false,
         3,
         "Ksr[7",
         true,
         {"ksr-6", "kSR-8", "Ksr[7"}},
        {"every length about a word's", lengths, 0, false, 34, letters(17, 'K'), true},
        {"many keys out of order", {"ksr_1", "KSR_999"}, 1500, false, 1501, "KSR_999", true},
        {"many keys in order", {}, 1500, false, 1500, "KSR_999", false},
        {"a second load over the list's rows", {"KSR-1", "KSR-2", "KSR-3"}, 0, true, 3, "KSR-3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM tblMain");
        const QString flags = "'YES', 'NO', 'NO', 'NO', 'NO'";
        if (c.numbered)
            Exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                         "INSERT INTO tblMain (ItemID, Car, Loco, FullSet, Track, Accessory) "
                         "SELECT 'KSR_' || i, %2 FROM n")
                     .arg(c.numbered)
                     .arg(flags));
        for (const QString& id : c.stored)
            Exec(QString("INSERT INTO tblMain (ItemID, Car, Loco, FullSet, Track, Accessory) VALUES ('%1', %2)")
                     .arg(id, flags));
        picklist::Settings s = CarSettings();
        s.loadListEmpties = !c.reload;
        ListForm f(std::move(s));
        if (c.reload)
            f.pick->LoadList();
        if (c.refused)
            boxes->Expect(ErrorBox("Error: 35602 - "));
        f.pick->LoadList();
        EXPECT_TRUE(boxes->Verify());
        EXPECT_EQ(f.list->rowCount(), c.rows);
        const QStringList keys = Column(f.list, 0);
        EXPECT_EQ(keys.value(keys.size() - 1), c.last);
        if (!c.keys.isEmpty()) {
            EXPECT_EQ(keys, c.keys);
        }
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }
}

// A list closed after a long load hands the heap's free pages back once the event loop turns; a short one
// leaves the heap alone.
TEST_F(PickLists, OnlyALongListHandsTheHeapBackAsItCloses)
{
    const struct {
        int items;
        bool handsBack;
    } cases[] = {{.items = 50, .handsBack = false}, {.items = 20000, .handsBack = true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        Exec("DELETE FROM tblMain");
        Exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO tblMain (ItemID, Manufacturer, Car, Loco, FullSet, Track, Accessory) "
                     "SELECT 'KSR_' || i, 'Lionel', 'YES', 'NO', 'NO', 'NO', 'NO' FROM n")
                 .arg(c.items));
        {
            ListForm f(CarSettings());
            f.pick->LoadList();
            EXPECT_EQ(f.list->rowCount(), c.items);
            QApplication::processEvents();  // nothing waits from before
        }
        EXPECT_EQ(!rt::ReturnFreeHeapSoon(), c.handsBack);  // false: the list's hand-back waits already
        QApplication::processEvents();
    }
}

TEST_F(PickLists, CellTexts)
{
    struct Case {
        const char* field;
        QVariant value;
        QString text;
    };
    const Case cases[] = {
        {"OriginalCost", 1250.5, "1,250.50"},
        {"CurrentValue", 0.0, "0.00"},
        {"OriginalCost", 1234567.0, "1,234,567.00"},
        {"OriginalCost", 150000.25, "150,000.25"},  // every digit the amount holds
        {"CurrentValue", 33554448.0, "33,554,448.00"},
        {"CurrentValue", -98765432.1, "-98,765,432.10"},
        {"OriginalCost", QVariant(), ""},
        {"CurrentValue", "12.5", "12.50"},                 // a number stored as text
        {"CurrentValue", "n/a", picklist::kNoAmountText},  // a text that spells no number is no amount
        {"CurrentValue", "", picklist::kNoAmountText},
        // Amounts no cell shows, however they are stored.
        {"OriginalCost", 1e20, picklist::kNoAmountText},
        {"OriginalCost", 12345678901234.56, picklist::kNoAmountText},
        {"OriginalCost", QVariant::fromValue<qint64>(10000000000000), picklist::kNoAmountText},
        {"OriginalCost", QVariant::fromValue<qint64>(9999999999999), "9,999,999,999,999.00"},
        {"CurrentValue", "-1e13", picklist::kNoAmountText},
        {"CurrentValue", "1,000e400", picklist::kNoAmountText},  // past any number
        {"OriginalCost", QByteArray("12.5"), "12.50"},           // a number stored as bytes
        {"OriginalCost", QByteArray("1e20"), picklist::kNoAmountText},
        {"OriginalCost", QByteArray("1e400"), picklist::kNoAmountText},
        {"OriginalCost", QByteArray("n/a"), picklist::kNoAmountText},
        {"DateAccquired", QDate(2023, 12, 1), rt::ShortDate(QDate(2023, 12, 1))},
        {"TrackLength", QVariant::fromValue<qint16>(36), "36"},
        // A track's length and pieces as stored, past 16 bits too; one that holds no whole number as marks.
        {"TrackPieces", QVariant::fromValue<qint32>(70000), "70000"},
        {"TrackPieces", QVariant::fromValue<qint32>(-40000), "-40000"},
        {"TrackLength", QVariant::fromValue<qint64>(9007199254740993), "9007199254740993"},
        {"TrackPieces", std::numeric_limits<double>::quiet_NaN(), picklist::kNoAmountText},
        {"Notes", QString(), ""},
        {"Box", "YES", "YES"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picklist::CellText(c.field, c.value), c.text) << c.field << " " << c.text.toStdString();

    // Amounts read as the amount picture gives them, whatever the amount and the locale.
    std::vector<double> amounts = {0.0,   -0.0,      0.004,       -0.004,     0.005,     -0.005, 0.995,           9.995,
                                   1.005, 99999.99,  1e7,         33554448.0, 3.4e38,    1e-8,   0.125,           2.675,
                                   1e13,  -1234567., 1234567.891, INFINITY,   -INFINITY, NAN,    9999999999999.99};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-2e9, 2e9);
    for (int i = 0; i < 20000; ++i)
        amounts.push_back(i % 2 ? spread(random) : std::round(spread(random)) / 100.0);
    struct LocaleGuard {
        ~LocaleGuard() { rt::ResetLocale(); }
    } guard;
    // Dates as the short date form gives them, whatever its order, separators and widths.
    std::vector<QDate> dates = {QDate(999, 12, 31), QDate(1000, 1, 1),  QDate(9999, 12, 31),
                                QDate(10000, 1, 1), QDate(2000, 2, 29), QDate(1995, 10, 9)};
    for (int day = 0; day < 20000; day += 37)
        dates.push_back(QDate(1990, 1, 1).addDays(day));
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Japanese),
                                  QLocale(QLocale::Arabic, QLocale::Egypt), QLocale::c()}) {
        rt::SetLocale(locale);
        for (double amount : amounts)
            ASSERT_EQ(picklist::CellText("OriginalCost", amount), std::isfinite(amount) && std::abs(amount) < 1e13
                                                                      ? rt::Format(amount, QStringLiteral("###,#0.#0"))
                                                                      : picklist::kNoAmountText)
                << amount;
        picklist::CellFormat format;  // one load's
        for (const QDate& date : dates) {
            QString text;
            format.AppendDate(text, date);
            ASSERT_EQ(text, rt::ShortDate(date)) << locale.name().toStdString() << " " << date.toString().toStdString();
        }
    }
}
