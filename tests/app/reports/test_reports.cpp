// The Reports menu: record checks, one window per report with fresh rows, the data environment's
// commands and groups, the designs' rows and totals, and the release at shut-down.
#include "AmountEdges.h"
#include "AppFixture.h"
#include "forms/ListCells.h"
#include "reports/DataReport.h"
#include "reports/ReportCommands.h"
#include "reports/ReportDesigns.h"
#include "shell/frmMain.h"
#include "rt/app.h"
#include "rt/msgbox.h"
#include "update/UpdateFormKit.h"
#include "wiring.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <limits>
#include <set>

using Expected = rt::MsgBoxScript::Expected;

namespace {

Expected Exclamation(const QString& prompt)
{
    return {prompt, "Kestrova", rt::Icon::Exclamation, rt::Buttons::OK, rt::DefaultButton::First, rt::Answer::OK};
}

struct Item {
    QString id;
    QString railLine = QStringLiteral("Union Pacific");
    double cost = 10;
    double value = 20;
    QString number = QStringLiteral("1001");
    int16_t pieces = 1;
};

}  // namespace

class Reports : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        objEngine = NewEngine();
        ASSERT_TRUE(objEngine);
        strOwnerName = QStringLiteral("Ann Smith");
        main = new frmMain;
        WireCommands(*main);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main, testsupport::kPatienceMs));
    }
    void TearDown() override
    {
        delete main;
        main = nullptr;
        ReleaseTheDataReport();
        ReleaseDataReport = nullptr;
        AppFixture::TearDown();
    }

    void Choose(const QString& item)
    {
        main->action(item)->trigger();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int Windows() const
    {
        int open = 0;
        for (QMdiSubWindow* w : main->mdiArea()->subWindowList())
            open += w->isVisible() ? 1 : 0;
        return open;
    }
    QStringList Texts(const QString& report, int page = 0) const
    {
        ReportForm* form = FindReport(*main, report);
        return form ? form->report().pageTexts(page) : QStringList{};
    }

    static QDate Acquired() { return QDate(2012, 3, 7); }

    // Locomotives, cars and sets: the common slot layout; `number` is the car or set number.
    void Add(const QString& kind, const Item& item)
    {
        QStringList text(13, QString());
        text[0] = item.id;
        text[1] = QStringLiteral("Lionel");
        text[2] = item.railLine;
        text[3] = QStringLiteral("Diesel");
        text[4] = item.number;
        text[5] = QStringLiteral("HO");
        text[6] = QStringLiteral("18\"");
        text[7] = QStringLiteral("Red");
        text[8] = QStringLiteral("Shop");
        text[10] = QStringLiteral("Excellent");
        text[11] = QStringLiteral("YES");
        QDate date = Acquired();
        std::vector<double> money{item.cost, item.value, 0};
        bool saved = false;
        if (kind == "loco")
            saved = objEngine->AddLoco(text, date, money);
        else if (kind == "car")
            saved = objEngine->AddCar(text, date, money);
        else
            saved = objEngine->AddSet(text, date, money);
        ASSERT_TRUE(saved);
    }
    void AddTrack(const Item& item)
    {
        QStringList text{"Atlas", "HO", "Flex", "Shop", "Good", item.id, ""};
        QDate date = Acquired();
        std::vector<double> money{item.cost, item.value, 0};
        std::vector<int16_t> numbers{36, item.pieces, 0};
        ASSERT_TRUE(objEngine->AddTrack(text, date, money, numbers));
    }
    void AddAccessory(const Item& item)
    {
        QStringList text{item.id, "Water Tower", "Walthers", "HO", "Shop", "", "Good", "NO", ""};
        QDate date = Acquired();
        std::vector<double> money{item.cost, item.value, 0};
        ASSERT_TRUE(objEngine->AddAccessory(text, date, money));
    }

    // Runs a statement on the collection database directly (what the forms never write, such as a Null).
    void Sql(const QString& statement, const QVariantList& values = {})
    {
        const QString file = rt::ResolvePath("\\voravizu\\zaved.ryx");
        ado::Connection con;
        con.ConnectionString = QString(
                                   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                                   .arg(file, ado::ReadPasswordSetting(file));
        con.Open();
        con.Execute(statement, values);
        con.Close();
    }
    // Stores `count` more items like the item `id`, as `id`-2, `id`-3 and on.
    void Copies(const QString& id, int count)
    {
        if (count < 1)
            return;
        const QString columns = QStringLiteral(
            "Manufacturer, RailLine, CarType, CarNumber, SetNumber, Gauge, Curve, CarColor, AccquiredFrom, "
            "OriginalCost, CurrentValue, DateAccquired, DateAdd, FullSet, Car, Loco, Track, Accessory, Condition, "
            "Box, Notes, TrackType, TrackLength, TrackPieces, AccessoryName");
        Sql(QString("WITH RECURSIVE n(k) AS (SELECT 2 UNION ALL SELECT k + 1 FROM n WHERE k <= ?) "
                    "INSERT INTO tblMain (ItemID, %1) SELECT ItemID || '-' || k, %1 FROM tblMain, n WHERE ItemID = ?")
                .arg(columns),
            {count, id});
    }
    const report::Report& Shown(const QString& name) const { return FindReport(*main, name)->report(); }
    // The `count` texts from `first` on, on the report's last page.
    QStringList LastPageFrom(const QString& name, const QString& first, int count) const
    {
        const report::Report& r = Shown(name);
        const QStringList texts = r.pageTexts(r.pageCount() - 1);
        const qsizetype at = texts.indexOf(first);
        return at < 0 ? QStringList() : texts.mid(at, count);
    }

    frmMain* main = nullptr;
};

struct Command {
    const char* item;
    const char* report;
    const char* message;
    const char* caption;
};
const Command kCommands[] = {
    {"mnuReportLoco", "rptLoco", "No Locomotive records were found! ", "Kestrova  -  Locomotive Report"},
    {"mnuReportLocosByLine", "rptLocoRailLine", "No Locomotive records were found! ",
     "Kestrova  -  Locomotives By Rail Line"},
    {"mnuReportCar", "rptCar", "No Rolling Stock records were found! ", "Kestrova  -  Rolling Stock Report"},
    {"mnuReportCarsByLine", "rptCarRailLine", "No Rolling Stock records were found! ",
     "Kestrova  -  Rolling Stock By Rail Line"},
    {"mnuReportSet", "rptSets", "No Train Set records were found! ", "Kestrova  -  Full Set Report"},
    {"mnuReportSetsByLine", "rptFullSets", "No Full Set records were found! ", "Kestrova  -  Full Sets By Rail Line"},
    {"mnuReportTrack", "rptTrack", "No Track records were found! ", "Kestrova  -  Track Report"},
    {"mnuReportAccessory", "rptAcc", "No Accessory records were found! ", "Kestrova  -  Accessory Report"},
};

TEST_F(Reports, WithoutItemsEachCommandSaysSoAndOpensNothing)
{
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.item);
        boxes->Expect(Exclamation(c.message));
        Choose(c.item);
        EXPECT_TRUE(boxes->Verify());
        EXPECT_EQ(Windows(), 0);
        EXPECT_EQ(rsMain, nullptr);
        EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
    }
    // Without an engine there is no answer: that is said as it is, never as no records.
    objEngine.reset();
    boxes->ExpectPrefix("The Track records could not be read from the collection database ");
    Choose("mnuReportTrack");
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(rsMain, nullptr);
}

TEST_F(Reports, EachCommandOpensOneWindowWithItsRowsAndTitle)
{
    Add("loco", {.id = "KSL-1", .number = "4014"});
    Add("car", {.id = "KSR-1", .number = "55"});
    Add("set", {.id = "KSS-1", .number = "SET-9"});
    AddTrack({.id = "KST-1", .pieces = 12});
    AddAccessory({.id = "KSA-1"});
    const std::map<QString, QStringList> expected = {
        {"rptLoco", {"Ann Smith Collection  -  Locomotives", "KSL-1", "4014", "$10.00", "$20.00", "3/7/2012"}},
        {"rptLocoRailLine",
         {"Ann Smith Collection  -  Locomotives", "Locomotives By Rail Line", "Union Pacific", "4014", "03/07/2012"}},
        {"rptCar", {"Ann Smith Collection  -  Rolling Stock", "KSR-1", "Red", "55"}},
        {"rptCarRailLine", {"Ann Smith Collection  -  Rolling Stock", "Rolling Stock By Rail Line", "55", "10.00"}},
        {"rptSets", {"Ann Smith Collection  -  Full Sets", "KSS-1", "SET-9"}},
        {"rptFullSets", {"Ann Smith Collection  -  Full Sets", "Full Sets By Rail Line", "SET-9"}},
        {"rptTrack", {"Ann Smith Collection  -  Track", "KST-1", "Flex", "12", "$10.00"}},
        {"rptAcc", {"Ann Smith Collection  -  Accessories", "KSA-1", "Water Tower", "$20.00"}},
    };
    int open = 0;
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.item);
        Choose(c.item);
        EXPECT_EQ(Windows(), ++open);
        ReportForm* form = FindReport(*main, c.report);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_FALSE(form->windowIcon().isNull());
        EXPECT_EQ(form->report().design().orientation, report::Orientation::Landscape);
        EXPECT_EQ(rsMain, nullptr);
        EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
        const QStringList texts = Texts(c.report);
        for (const QString& t : expected.at(c.report))
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " not in " << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains("KSL-2"));
    }
    EXPECT_TRUE(boxes->Verify());

    // Export PDF suggests the window's caption, without the program's title, in the documents folder.
    QTemporaryDir user;
    QDir().mkpath(user.filePath("config"));
    QDir().mkpath(user.filePath("My Papers"));
    QFile dirs(user.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + user.filePath("My Papers").toUtf8() + "\"\n");
    dirs.close();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", user.filePath("config").toUtf8());
    for (const Command& c : kCommands)
        EXPECT_EQ(FindReport(*main, c.report)->suggestedPdfPath(),
                  user.filePath("My Papers/") + QString(c.caption).mid(QString("Kestrova  -  ").size()) + ".pdf");
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(Reports, ChoosingAgainReplacesTheOneWindowWithFreshRows)
{
    AddTrack({.id = "KST-1", .pieces = 10});
    Choose("mnuReportTrack");
    ReportForm* first = FindReport(*main, "rptTrack");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(Texts("rptTrack").contains("KST-2"));

    AddTrack({.id = "KST-2", .pieces = 25});
    EXPECT_FALSE(Texts("rptTrack").contains("KST-2"));  // an open window keeps the rows it was given
    Choose("mnuReportTrack");
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(Texts("rptTrack").contains("KST-2"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced window is gone
    ASSERT_EQ(DataReport().rscmdTrack->state(), ado::State::Open);    // and has left the new rows alone
    EXPECT_EQ(DataReport().rscmdTrack->RecordCount(), 2);

    // A window the user closed gives its rows back; the next choice reruns and shows a new window.
    Add("car", {.id = "KSR-9"});
    Choose("mnuReportCar");
    rt::UnloadForm(FindReport(*main, "rptTrack"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(DataReport().rscmdTrack->state(), ado::State::Closed);
    EXPECT_EQ(DataReport().rscmdCars->state(), ado::State::Open);  // another report's rows stay
    rt::UnloadForm(FindReport(*main, "rptCar"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows(), 0);
    Choose("mnuReportTrack");
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(Texts("rptTrack").contains("KST-2"));

    // Another report's rerun leaves this one alone; no items: message, the open window stays.
    Choose("mnuReportCarsByLine");
    EXPECT_EQ(Windows(), 2);
    ReportForm* track = FindReport(*main, "rptTrack");
    boxes->Expect(Exclamation("No Locomotive records were found! "));
    Choose("mnuReportLocosByLine");
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(FindReport(*main, "rptTrack"), track);
}

// A report reads through the connection the lists' reads use, with the pages they have read, and leaves it to
// them, while its window is open and after it has closed: the lists' next reads read no page of the file
// again. The closed report's rows go.
TEST_F(Reports, TheListsPagesStayCachedWhileAReportIsOpenAndAfterItCloses)
{
    for (int n = 1; n <= 40; ++n)
        Add("car", {.id = QStringLiteral("KSR-%1").arg(n)});
    auto readList = [] {
        int rows = 0;
        EXPECT_TRUE(objEngine->LoadEach(&_Engine::LoadEditCar, {"ItemID", "RailLine", "OriginalCost"},
                                        [&rows](const ado::Row&) { return ++rows > 0; }));
        return rows;
    };
    ado::keycache::Clear();
    EXPECT_EQ(readList(), 40);
    qint64 read = ado::keycache::PagesRead();
    EXPECT_GT(read, 0);

    Choose("mnuReportCar");
    ASSERT_NE(FindReport(*main, "rptCar"), nullptr);
    EXPECT_EQ(readList(), 40);
    EXPECT_EQ(ado::keycache::PagesRead(), read);

    rt::UnloadForm(FindReport(*main, "rptCar"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(DataReport().rscmdCars->state(), ado::State::Closed);
    EXPECT_EQ(readList(), 40);
    EXPECT_EQ(ado::keycache::PagesRead(), read);

    // The next report reads as the first did, and its connection stays open.
    Choose("mnuReportCar");
    EXPECT_EQ(DataReport().rscmdCars->RecordCount(), 40);
    EXPECT_EQ(DataReport().conReport.state(), ado::State::Open);
    EXPECT_EQ(ado::keycache::PagesRead(), read);
}

TEST_F(Reports, ListingFormatsAndTotals)
{
    // Accessories print a negative amount in parentheses, locomotives with a leading minus.
    AddAccessory({.id = "KSA-1", .cost = 12, .value = -3});
    Add("loco", {.id = "KSL-1", .cost = 12, .value = -3});
    Add("loco", {.id = "KSL-2", .cost = 1000.5, .value = 2000});
    for (int16_t pieces : {10, 25, 1200})
        AddTrack({.id = QString("KST-%1").arg(pieces), .cost = 1, .value = 2, .pieces = pieces});
    Choose("mnuReportAccessory");
    Choose("mnuReportLoco");
    Choose("mnuReportTrack");

    const QStringList acc = Texts("rptAcc");
    EXPECT_TRUE(acc.contains("$12.00"));
    EXPECT_TRUE(acc.contains("($3.00)"));
    const QStringList loco = Texts("rptLoco");
    EXPECT_TRUE(loco.contains("-$3.00"));
    EXPECT_TRUE(loco.contains("$1,000.50"));
    // Totals: the items, the costs and the values of every row.
    const int items = loco.indexOf("Total Items");
    ASSERT_GE(items, 0);
    EXPECT_EQ(loco.mid(items, 6),
              QStringList({"Total Items", "2", "Total Cost", "1,012.50", "Total Value", "1,997.00"}));
    EXPECT_TRUE(loco.contains("Kestrova"));
    EXPECT_EQ(FindReport(*main, "rptLoco")->report().pageCount(), 1);

    const QStringList track = Texts("rptTrack");
    const int t = track.indexOf("Total Items");
    ASSERT_GE(t, 0);
    EXPECT_EQ(track.mid(t, 8),
              QStringList({"Total Items", "3", "Total Pieces", "1,235", "Total Cost", "3.00", "Total Value", "6.00"}));
}

// An amount reads alike in the pick list's cell, in the update form's box and in the report's cell (which
// puts its "$" before the digits): past 2^24, negative, with few and many digits, up to the largest the forms
// take, every cent of it; one of 10^13 or more as marks in each.
TEST_F(Reports, TheListTheBoxAndTheReportPrintAnAmountAlike)
{
    const struct {
        double amount;
        QString shown;  // in the list and the box
    } amounts[] = {
        {0.1, "0.10"},
        {19.99, "19.99"},
        {150000.25, "150,000.25"},
        {33554448, "33,554,448.00"},
        {16777217, "16,777,217.00"},
        {123456789.12, "123,456,789.12"},
        {-98765432.1, "-98,765,432.10"},
        {0, "0.00"},
        {-0.004, "0.00"},
        {999999999999.99, "999,999,999,999.99"},
        {-1234567890123.45, "-1,234,567,890,123.45"},
        {9999999999999.99, "9,999,999,999,999.99"},
        {-9999999999999.99, "-9,999,999,999,999.99"},
        {12345678901234.56, picklist::kNoAmountText},
        {99999999999999.99, picklist::kNoAmountText},
        {1e13, picklist::kNoAmountText},
    };
    int n = 0;
    for (const auto& a : amounts)
        Add("loco", {.id = QString("KSL-%1").arg(++n, 2, 10, QChar('0')), .cost = a.amount});
    Choose("mnuReportLoco");
    const auto& r = FindReport(*main, "rptLoco")->report();
    QStringList printed;
    for (int p = 0; p < r.pageCount(); ++p)
        printed += r.pageTexts(p);
    QMap<QString, QVariant> stored;  // as the list reads it
    for (ado::RecordsetPtr rs = objEngine->LoadEditLoco(); rs && !rs->AtEOF(); rs->MoveNext())
        stored[rs->Fields("ItemID").toString()] = rs->Fields("OriginalCost");
    n = 0;
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.shown.toStdString());
        const QString id = QString("KSL-%1").arg(++n, 2, 10, QChar('0'));
        const QString list = picklist::CellText("OriginalCost", stored.value(id));
        EXPECT_EQ(list, a.shown);
        EXPECT_EQ(updateform::AmountBoxText(list), list);
        const int row = int(printed.indexOf(id));
        ASSERT_GE(row, 0) << id.toStdString();
        // An amount no form takes, of 10^13 or more: "#"s there, as in the list.
        const QStringList cells = printed.mid(row, 12);
        const QString report = list.startsWith('-') ? "-$" + list.mid(1) : "$" + list;
        EXPECT_TRUE(list != picklist::kNoAmountText ? cells.contains(report)
                                                    : cells.indexOf(QRegularExpression("^#+$")) >= 0)
            << report.toStdString() << " in " << cells.join("|").toStdString();
    }
}

// Amounts that other programs stored, past what any cell shows or texts that spell no number, print as "#" marks in
// every report's cost column, listings and reports by rail line alike, exactly where the Update and Utils lists show
// them as marks; every other amount prints as digits. Every total of the costs shows the marks too, and every total
// of the values, which all show, prints.
TEST_F(Reports, AnAmountNoListCellShowsPrintsAsMarksInEveryReport)
{
    for (const StoredAmount& a : kStoredAmounts) {
        for (const char* kind : {"loco", "car", "set"})
            Add(kind, {.id = QString("KS%1-%2").arg(QChar(kind[0]).toUpper()).arg(a.id)});
        AddTrack({.id = QString("KST-%1").arg(a.id)});
        AddAccessory({.id = QString("KSA-%1").arg(a.id)});
    }
    for (const StoredAmount& a : kStoredAmounts)
        Sql("UPDATE tblMain SET OriginalCost = ? WHERE substr(ItemID, 5) = ?", {a.stored, a.id});
    const int marks = int(std::count_if(std::begin(kStoredAmounts), std::end(kStoredAmounts),
                                        [](const StoredAmount& a) { return a.shown == kMarks; }));
    const int amounts = int(std::count_if(std::begin(kStoredAmounts), std::end(kStoredAmounts),
                                          [](const StoredAmount& a) { return !a.shown.isEmpty(); }));
    const QRegularExpression marked("^#+$");
    const QRegularExpression digits(R"(^\(?-?\$?[0-9,]+\.[0-9]{2}\)?$)");
    for (const auto& [item, name] : {std::pair{"mnuReportLoco", "rptLoco"},
                                     {"mnuReportCar", "rptCar"},
                                     {"mnuReportSet", "rptSets"},
                                     {"mnuReportTrack", "rptTrack"},
                                     {"mnuReportAccessory", "rptAcc"},
                                     {"mnuReportLocosByLine", "rptLocoRailLine"},
                                     {"mnuReportCarsByLine", "rptCarRailLine"},
                                     {"mnuReportSetsByLine", "rptFullSets"}}) {
        SCOPED_TRACE(name);
        Choose(item);
        const report::Report& r = Shown(name);
        QStringList costs, costTotals, valueTotals;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const report::PlacedText& t : r.placedTexts(p, 96)) {
                if (t.control->name == QLatin1String("txtOriginalCost"))
                    costs << t.text;
                if (t.control->kind == report::Kind::Sum && t.control->text == QLatin1String("OriginalCost"))
                    costTotals << t.text;
                if (t.control->kind == report::Kind::Sum && t.control->text == QLatin1String("CurrentValue"))
                    valueTotals << t.text;
            }
        EXPECT_EQ(costs.filter(marked).size(), marks) << costs.join("|").toStdString();
        EXPECT_EQ(costs.filter(digits).size(), amounts - marks) << costs.join("|").toStdString();
        EXPECT_FALSE(costTotals.isEmpty());
        EXPECT_EQ(costTotals.filter(marked), costTotals);
        EXPECT_EQ(valueTotals.filter(digits).size(), costTotals.size()) << valueTotals.join("|").toStdString();
    }
}

namespace {

// The amount controls of a design: the bound cost and value boxes and the sums of either.
bool IsAmountControl(const report::Control& c)
{
    return (c.kind == report::Kind::TextBox || c.kind == report::Kind::Sum) &&
           (c.text == QLatin1String("OriginalCost") || c.text == QLatin1String("CurrentValue"));
}

// The bound text boxes of a design.
bool IsTextBox(const report::Control& c)
{
    return c.kind == report::Kind::TextBox;
}

// Where each text of page `index` that `which` picks is drawn at `dpi`, checked against its cell: the line of
// text lies inside its box, keeps `clear` twips off every vertical rule of its section, and crosses no other
// text of the page. Gives the number of texts checked.
int ExpectInsideTheirCells(const report::Report& r, int index, double dpi, bool (*which)(const report::Control&))
{
    constexpr double kClear = 30;  // two dots of a screen
    const report::Design& d = r.design();
    const std::vector<report::PlacedText> placed = r.placedTexts(index, dpi);
    int checked = 0;
    for (const report::PlacedText& t : placed) {
        if (!which(*t.control))
            continue;
        ++checked;
        SCOPED_TRACE(QString("%1 page %2 at %3 dpi: %4").arg(d.name).arg(index + 1).arg(dpi).arg(t.text).toStdString());
        EXPECT_FALSE(t.text.contains("inf", Qt::CaseInsensitive) || t.text.contains("nan", Qt::CaseInsensitive));
        EXPECT_GE(t.line.left(), t.box.left() - 0.01);
        EXPECT_LE(t.line.right(), t.box.right() + 0.01);
        EXPECT_GE(t.line.top(), t.box.top() - 0.01);
        EXPECT_LE(t.line.bottom(), t.box.bottom() + 0.01);
        for (const report::SectionKind kind : {report::SectionKind::GroupHeader, report::SectionKind::Detail,
                                               report::SectionKind::GroupFooter, report::SectionKind::ReportFooter}) {
            const report::Section& section = report::SectionOf(d, kind);
            if (std::find_if(section.controls.begin(), section.controls.end(),
                             [&](const report::Control& c) { return &c == t.control; }) == section.controls.end())
                continue;
            const double sectionTop = t.box.top() - t.control->rect.top;
            for (const report::Control& rule : section.controls) {
                if (rule.kind != report::Kind::Line || rule.rect.width != 0 ||
                    sectionTop + rule.rect.top > t.line.bottom() ||
                    sectionTop + rule.rect.top + rule.rect.height < t.line.top())
                    continue;  // no vertical rule, or one above or below the text
                const double x = d.margins.left + rule.rect.left;
                EXPECT_TRUE(x < t.line.left() - kClear || x > t.line.right() + kClear)
                    << "rule at " << x << " by the text from " << t.line.left() << " to " << t.line.right();
            }
        }
        for (const report::PlacedText& other : placed)
            if (&other != &t && other.line.intersects(t.line))
                ADD_FAILURE() << "crosses \"" << other.text.toStdString() << "\"";
    }
    return checked;
}

}  // namespace

// The largest amounts the forms take, and the widest totals that print (below 10^15, of a hundred of those), print in
// full in every report: as digits, inside their cells and clear of the column rules, on the screen and on paper.
TEST_F(Reports, TheLargestAmountsAndTotalsPrintInFullInsideTheirCells)
{
    const double largest = 9999999999999.99;  // the largest amount below 10^13
    const int copies = 100;                   // whose sum is 999,999,999,999,999.00
    for (const char* kind : {"loco", "car", "set"}) {
        const QString prefix = QString(kind) == "loco" ? "KSL-" : QString(kind) == "car" ? "KSR-" : "KSS-";
        Add(kind, {.id = prefix + "1", .cost = largest, .value = -largest});
        Copies(prefix + "1", copies - 1);
        Add(kind, {.id = prefix + "2", .cost = 0.99, .value = -0.99});
        Add(kind, {.id = prefix + "3", .railLine = "Santa Fe", .cost = -10000.07, .value = 99999.99});
    }
    AddTrack({.id = "KST-1", .cost = largest, .value = -largest});
    Copies("KST-1", copies - 1);
    AddTrack({.id = "KST-2", .cost = 0.99, .value = -0.99});
    AddTrack({.id = "KST-3", .cost = -10000.07, .value = 0.5});
    AddAccessory({.id = "KSA-1", .cost = -largest, .value = largest});
    Copies("KSA-1", copies - 1);
    AddAccessory({.id = "KSA-2", .cost = 10000.07, .value = 0.5});

    // Every amount a page prints is digits: the detail's largest amounts, and totals of 22 characters and more.
    const QRegularExpression digits(R"(^\(?-?\$?[0-9,]+\.[0-9]{2}\)?$)");
    const struct {
        const char* item;
        const char* report;
        QStringList printed;  // among the texts of the pages looked at
    } cases[] = {
        {"mnuReportLoco",
         "rptLoco",
         {"$9,999,999,999,999.99", "-$9,999,999,999,999.99", "-$10,000.07", "999,999,999,989,999.92",
          "-999,999,999,900,000.00"}},
        {"mnuReportCar", "rptCar", {"$9,999,999,999,999.99", "-$9,999,999,999,999.99"}},
        {"mnuReportSet", "rptSets", {"$9,999,999,999,999.99", "-$9,999,999,999,999.99"}},
        {"mnuReportTrack",
         "rptTrack",
         {"$9,999,999,999,999.99", "($9,999,999,999,999.99)", "($10,000.07)", "-999,999,999,999,999.49"}},
        {"mnuReportAccessory", "rptAcc", {"($9,999,999,999,999.99)", "$9,999,999,999,999.99"}},
        {"mnuReportLocosByLine",
         "rptLocoRailLine",
         {"9999999999999.99", "(9999999999999.99)", "(10000.07)", "999,999,999,999,999.99", "(999,999,999,999,999.99)",
          "(999,999,999,900,000.00)"}},
        {"mnuReportCarsByLine", "rptCarRailLine", {"9999999999999.99", "(9999999999999.99)"}},
        {"mnuReportSetsByLine", "rptFullSets", {"9999999999999.99", "(9999999999999.99)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        Choose(c.item);
        const report::Report& r = Shown(c.report);
        const int last = r.pageCount() - 1;
        // The first pages, and the last two: the totals of the largest group and the report's.
        std::set<int> pages = {0, 1, last - 1, last};
        std::erase_if(pages, [&](int page) { return page < 0 || page > last; });
        QStringList texts;
        int totals = 0;
        for (int page : pages) {
            texts += r.pageTexts(page);
            for (const report::PlacedText& t : r.placedTexts(page, 96))
                if (IsAmountControl(*t.control)) {
                    EXPECT_TRUE(digits.match(t.text).hasMatch()) << t.text.toStdString();
                    if (t.control->kind == report::Kind::Sum && t.text.size() >= 22)
                        ++totals;  // a total of 17 digits or more
                }
            for (double dpi : {96.0, 120.0, 600.0, 1440.0})
                EXPECT_GT(ExpectInsideTheirCells(r, page, dpi, IsAmountControl), 0);
        }
        EXPECT_GE(totals, 2);
        for (const QString& amount : c.printed)
            EXPECT_TRUE(texts.contains(amount)) << amount.toStdString();
    }
    // Pictures of the listing's first and last page and of the group report's last two, kept with the artefacts.
    const report::Report& listing = Shown("rptLoco");
    const report::Report& grouped = Shown("rptLocoRailLine");
    const struct {
        const report::Report* report;
        int page;
        const char* file;
    } pictures[] = {
        {&listing, 0, "report-largest-amounts"},
        {&listing, listing.pageCount() - 1, "report-largest-totals"},
        {&grouped, grouped.pageCount() - 2, "report-largest-group-totals"},
        {&grouped, grouped.pageCount() - 1, "report-largest-summary"},
    };
    for (const auto& p : pictures)
        EXPECT_TRUE(p.report->renderPage(p.page, 96).save(testsupport::ArtefactFolder() + "/" + p.file + ".png"));
}

// Names longer than their columns, as collectors give them, print readable in every report that shows them,
// inside their cells and clear of the column rules, on the screen and on paper: whole in a smaller size, or
// where not even 6 point holds them, their beginning with an ellipsis.
TEST_F(Reports, LongNamesPrintReadableInsideTheirCells)
{
    const QString railway = QStringLiteral("Atchison, Topeka and Santa Fe Railway");
    const QString longest = QStringLiteral("Atchison, Topeka and Santa Fe Railway, with the Gulf, Colorado and Santa "
                                           "Fe, and every branch line it ran");
    const QString track = QStringLiteral("FasTrack 10 inch straight section");
    Add("loco", {.id = "KSL-1", .railLine = railway});
    Add("loco", {.id = "KSL-2", .railLine = longest});
    Add("car", {.id = "KSR-1", .railLine = railway});
    for (int i = 0; i < 10; ++i) {
        QStringList text{QString("KSA-%1").arg(i + 1),
                         QString("Operating Gateman with extra long name %1").arg(i),
                         "Lionel",
                         "O",
                         "Train show",
                         "",
                         "Good",
                         "YES",
                         ""};
        QDate date = Acquired();
        std::vector<double> money{10, 20, 0};
        ASSERT_TRUE(objEngine->AddAccessory(text, date, money));
    }
    {
        QStringList text{"Lionel", "O", track, "Train show", "Good", "KST-1", ""};
        QDate date = Acquired();
        std::vector<double> money{10, 20, 0};
        std::vector<int16_t> numbers{10, 1, 0};
        ASSERT_TRUE(objEngine->AddTrack(text, date, money, numbers));
    }
    const struct {
        const char* item;
        const char* report;
        QStringList whole;  // printed whole, each in a cell of its own
        QStringList begun;  // printed in a cell of its own as its beginning, ended with an ellipsis
    } cases[] = {
        {"mnuReportLoco", "rptLoco", {railway}, {longest}},
        {"mnuReportLocosByLine", "rptLocoRailLine", {railway, longest}, {}},
        {"mnuReportCar", "rptCar", {railway}, {}},
        {"mnuReportCarsByLine", "rptCarRailLine", {railway}, {}},
        {"mnuReportAccessory",
         "rptAcc",
         {"Operating Gateman with extra long name 0", "Operating Gateman with extra long name 9"},
         {}},
        {"mnuReportTrack", "rptTrack", {}, {track}},  // the track type column is 1728 twips wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        Choose(c.item);
        const report::Report& r = Shown(c.report);
        QStringList texts;
        int checked = 0;
        for (int page = 0; page < r.pageCount(); ++page) {
            texts += r.pageTexts(page);
            for (double dpi : {96.0, 600.0, 1440.0})
                checked += ExpectInsideTheirCells(r, page, dpi, IsTextBox);
        }
        EXPECT_GT(checked, 0);
        for (const QString& name : c.whole)
            EXPECT_TRUE(texts.contains(name)) << name.toStdString() << " in " << texts.join('|').toStdString();
        for (const QString& name : c.begun)
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const QString& t) {
                                        return t.size() > 25 && t.endsWith(QChar(0x2026)) &&
                                               name.startsWith(t.chopped(1));
                                    }))
                << name.toStdString() << " in " << texts.join('|').toStdString();
    }
    for (const auto& [name, file] : {std::pair{"rptLoco", "report-long-names"},
                                     {"rptAcc", "report-long-accessories"},
                                     {"rptLocoRailLine", "report-long-rail-lines"}})
        EXPECT_TRUE(Shown(name).renderPage(0, 96).save(testsupport::ArtefactFolder() + "/" + file + ".png"));
}

// Rows stored by other means with amounts no form takes: endless, or so large that their totals pass every
// number. Such a cell or total shows "#" marks across its box, never "inf" nor "nan", never digits cut off.
TEST_F(Reports, TotalsPastEveryNumberShowMarksNeverInfOrNan)
{
    Add("loco", {.id = "KSL-1", .cost = 1, .value = 2});
    Add("loco", {.id = "KSL-2", .cost = 1, .value = 2});
    Add("loco", {.id = "KSL-3", .cost = 1, .value = 2});
    Sql("UPDATE tblMain SET OriginalCost = ?, CurrentValue = ? WHERE ItemID <> 'KSL-3'", {1e308, -1e308});
    Sql("UPDATE tblMain SET CurrentValue = ? WHERE ItemID = 'KSL-3'", {std::numeric_limits<double>::infinity()});
    Choose("mnuReportLoco");
    Choose("mnuReportLocosByLine");
    for (const char* name : {"rptLoco", "rptLocoRailLine"}) {
        SCOPED_TRACE(name);
        const report::Report& r = Shown(name);
        QStringList texts;
        for (int p = 0; p < r.pageCount(); ++p)
            texts += r.pageTexts(p);
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive) || text.contains("nan", Qt::CaseInsensitive))
                << text.toStdString();
        const QStringList totals = LastPageFrom(name, name == QString("rptLoco") ? "Total Cost" : "Total Original Cost",
                                                4);
        ASSERT_EQ(totals.size(), 4);
        EXPECT_TRUE(QRegularExpression("^#+$").match(totals[1]).hasMatch()) << totals[1].toStdString();
        EXPECT_TRUE(QRegularExpression("^#+$").match(totals[3]).hasMatch()) << totals[3].toStdString();
    }
}

TEST_F(Reports, ListingTotalsCoverEveryPage)
{
    for (int i = 1; i <= 60; ++i)
        Add("car", {.id = QString("KSR-%1").arg(i), .cost = 1, .value = 2});
    Choose("mnuReportCar");
    const report::Report& r = FindReport(*main, "rptCar")->report();
    ASSERT_GT(r.pageCount(), 1);
    int totals = 0;
    for (int p = 0; p < r.pageCount(); ++p)
        totals += r.pageTexts(p).count("Total Items");
    EXPECT_EQ(totals, 1);
    const QStringList last = r.pageTexts(r.pageCount() - 1);
    const int at = last.indexOf("Total Items");
    ASSERT_GE(at, 0);
    EXPECT_EQ(last.mid(at, 6), QStringList({"Total Items", "60", "Total Cost", "60.00", "Total Value", "120.00"}));
}

TEST_F(Reports, OneGroupPerRailLineWithTotalsOverItsItems)
{
    struct Car {
        QString railLine;  // "(null)": no value at all
        double cost;
        double value;
    };
    struct Group {
        QString railLine;
        QStringList totals;  // items, value, cost: the order of the rolling-stock group footer
    };
    struct Case {
        const char* what;
        std::vector<Car> cars;
        std::vector<Group> groups;  // in rail-line order, each on its own page
        QStringList summary;        // count, cost, value
    };
    const Case cases[] = {
        {"one rail line at different prices",
         {{"Santa Fe", 10, 15}, {"Santa Fe", 10, 15}, {"Santa Fe", 12, 15}},
         {{"Santa Fe", {"3", "45.00", "32.00"}}},
         {"3", "32.00", "45.00"}},
        {"two rail lines and a negative cost",
         {{"Santa Fe", 10, 15}, {"Amtrak", -4.5, 1}, {"Santa Fe", 12, 15}},
         {{"Amtrak", {"1", "1.00", "(4.50)"}}, {"Santa Fe", {"2", "30.00", "22.00"}}},
         {"3", "17.50", "31.00"}},
        {"items without a rail line, stored empty or as no value",
         {{"Wabash", 1, 2}, {"", 3, 4}, {"(null)", 5, 6}},
         {{"", {"2", "10.00", "8.00"}}, {"Wabash", {"1", "2.00", "1.00"}}},
         {"3", "9.00", "12.00"}},
        {"one rail line typed in different cases",
         {{"Santa Fe", 1, 2}, {"SANTA FE", 3, 4}},
         {{"Santa Fe", {"2", "6.00", "4.00"}}},
         {"2", "4.00", "6.00"}},
    };
    int next = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM tblMain");
        for (const Car& car : c.cars) {
            const QString id = QString("KSR-%1").arg(next++);
            const bool none = car.railLine == "(null)";
            Add("car", {.id = id, .railLine = none ? "" : car.railLine, .cost = car.cost, .value = car.value});
            if (none)
                Sql("UPDATE tblMain SET RailLine = NULL WHERE ItemID = ?", {id});
        }
        Choose("mnuReportCarsByLine");

        // The parent rows: one per rail line, in rail-line order, each holding the items of its line.
        ado::RecordsetPtr parents = DataReport().rscmdRailLine_Grouping;
        ASSERT_EQ(parents->RecordCount(), long(c.groups.size()));
        parents->MoveFirst();
        for (const Group& g : c.groups) {
            EXPECT_EQ(parents->Fields("RailLine").toString().toUpper(), g.railLine.toUpper());
            EXPECT_EQ(QString::number(parents->Chapter("cmdRailLine")->RecordCount()), g.totals[0]);
            parents->MoveNext();
        }

        // Each group on a page of its own, closed by its totals; then the summary over every item.
        const report::Report& r = Shown("rptCarRailLine");
        ASSERT_EQ(r.pageCount(), int(c.groups.size()) + 1);
        for (size_t g = 0; g < c.groups.size(); ++g) {
            const QStringList texts = r.pageTexts(int(g));
            EXPECT_TRUE(texts.contains(c.groups[g].railLine, Qt::CaseInsensitive));
            const qsizetype at = texts.indexOf("Total Items");
            ASSERT_GE(at, 0);
            const QStringList& t = c.groups[g].totals;
            EXPECT_EQ(texts.mid(at, 6),
                      QStringList({"Total Items", t[0], "Total Current Value", t[1], "Total Original Cost", t[2]}));
        }
        EXPECT_EQ(LastPageFrom("rptCarRailLine", "Rolling Stock Summary", 7),
                  QStringList({"Rolling Stock Summary", "Total Rolling Stock", c.summary[0], "Total Original Cost",
                               c.summary[1], "Total Current Value", c.summary[2]}));
    }
}

TEST_F(Reports, EveryGroupedSummaryAgreesWithItsListing)
{
    const struct {
        const char* railLine;
        double cost, value;
    } items[] = {
        {"Santa Fe", 10, 15}, {"Santa Fe", 10, 15}, {"Santa Fe", 12, 15},
        {"Amtrak", -4.5, 1},  {"", 1000.25, 1200},  {"Wabash", 0.1, 0.2},
    };
    struct Kind {
        const char* kind;
        const char* prefix;
        const char* listing;
        const char* grouped;
        const char* countCaption;
    };
    const Kind kinds[] = {
        {"loco", "KSL", "rptLoco", "rptLocoRailLine", "Total Locomotives"},
        {"car", "KSR", "rptCar", "rptCarRailLine", "Total Rolling Stock"},
        {"set", "KSS", "rptSets", "rptFullSets", "Total Full Sets"},
    };
    int next = 1;
    for (const Kind& k : kinds)
        for (const auto& i : items)
            Add(k.kind, {.id = QString("%1-%2").arg(k.prefix).arg(next++),
                         .railLine = i.railLine,
                         .cost = i.cost,
                         .value = i.value});
    for (const Command& c : kCommands)
        if (QString(c.report) != "rptTrack" && QString(c.report) != "rptAcc")
            Choose(c.item);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        const QStringList listing = LastPageFrom(k.listing, "Total Items", 6);
        ASSERT_EQ(listing, QStringList({"Total Items", "6", "Total Cost", "1,027.85", "Total Value", "1,246.20"}));
        EXPECT_EQ(LastPageFrom(k.grouped, k.countCaption, 6),
                  QStringList({k.countCaption, listing[1], "Total Original Cost", listing[3], "Total Current Value",
                               listing[5]}));
    }
}

// A total follows its rows: it prints the exact sum of the amounts as their cells print them, to the cent, and "#"
// marks when a row it adds shows marks (an amount no cell shows, a text that spells no number) or when the sum is
// one no total prints (10^15 or more); in the listing's footer, in each group's footer and in the summary alike.
TEST_F(Reports, TotalsPrintTheExactSumOfTheirRowsOrMarks)
{
    const QVariant none;  // Null: adds nothing
    struct Car {
        QString railLine;
        QVariant cost, value;  // a number, or a text or Null stored by other means
        int count = 1;         // of such cars
    };
    struct Case {
        const char* what;
        std::vector<Car> cars;
        QStringList listing;              // total cost, total value; "#" for marks
        std::vector<QStringList> groups;  // in rail-line order: total value, total cost
        QStringList summary;              // total cost, total value
    };
    const Case cases[] = {
        {"10^13 in a group",
         {{"Big Line", 1, 1e13}, {"Big Line", 2, 17}, {"Small Line", 3, 5}},
         {"6.00", "#"},
         {{"#", "3.00"}, {"5.00", "3.00"}},
         {"6.00", "#"}},
        {"texts that spell no number, and a Null",
         {{"Big Line", "NaN", 1}, {"Big Line", 2, none}, {"Erie", 4, "inf"}, {"Erie", 5, 6}},
         {"#", "#"},
         {{"1.00", "#"}, {"#", "9.00"}},
         {"#", "#"}},
        {"cents a sum of doubles loses, and a negative amount",
         {{"Big Line", 9999999999999.99, 1}, {"Big Line", 0.03, 2}, {"Big Line", -0.01, 3}, {"Erie", 0.1, 0.2}},
         {"10,000,000,000,000.11", "6.20"},
         {{"6.00", "10,000,000,000,000.01"}, {"0.20", "0.10"}},
         {"10,000,000,000,000.11", "6.20"}},
        {"the largest amounts add up past 10^13, and to one sum that no total prints",
         {{"Big Line", 9999999999999.99, 1, 100}, {"Big Line", 1, 1}, {"Erie", -9999999999999.99, 1, 100}},
         {"1.00", "201.00"},
         {{"101.00", "#"}, {"100.00", "(999,999,999,999,999.00)"}},
         {"1.00", "201.00"}},
    };
    const QRegularExpression marks("^#+$");
    auto shown = [&](QStringList texts) {
        for (QString& text : texts)
            if (marks.match(text).hasMatch())
                text = "#";
        return texts;
    };
    int next = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM tblMain");
        int items = 0;
        for (const Car& car : c.cars) {
            const QString id = QString("KSR-%1").arg(next++);
            Add("car", {.id = id, .railLine = car.railLine});
            Sql("UPDATE tblMain SET OriginalCost = ?, CurrentValue = ? WHERE ItemID = ?", {car.cost, car.value, id});
            Copies(id, car.count - 1);
            items += car.count;
        }
        Choose("mnuReportCar");
        Choose("mnuReportCarsByLine");
        const QStringList listing = shown(LastPageFrom("rptCar", "Total Items", 6));
        EXPECT_EQ(listing, QStringList({"Total Items", QString::number(items), "Total Cost", c.listing[0],
                                        "Total Value", c.listing[1]}));
        // Each group's footer ends its page; the summary follows on a page of its own.
        const report::Report& grouped = Shown("rptCarRailLine");
        QStringList texts;
        for (int p = 0; p + 1 < grouped.pageCount(); ++p)
            texts += grouped.pageTexts(p);
        ASSERT_EQ(texts.count("Total Items"), qsizetype(c.groups.size()));
        qsizetype at = -1;
        for (size_t g = 0; g < c.groups.size(); ++g) {
            at = texts.indexOf("Total Items", at + 1);
            const QStringList totals = shown(texts.mid(at, 6));
            EXPECT_EQ(totals.mid(2),
                      QStringList({"Total Current Value", c.groups[g][0], "Total Original Cost", c.groups[g][1]}))
                << g;
        }
        EXPECT_EQ(shown(LastPageFrom("rptCarRailLine", "Total Original Cost", 4)),
                  QStringList({"Total Original Cost", c.summary[0], "Total Current Value", c.summary[1]}));
    }
}

// A track's length and pieces print as stored, every digit, also past what a 16-bit whole number holds, and "#" marks
// where one holds no whole number (a fraction, a text); Total Pieces is the exact sum of the pieces, or the marks
// when a row it adds shows them.
TEST_F(Reports, TrackNumbersPrintAsStoredAndTotalPiecesIsTheirExactSum)
{
    const QVariant none;  // Null: adds nothing
    const QString marks = "#";
    struct Track {
        QVariant stored;  // as both its length and its pieces
        QString length, pieces;
    };
    const struct {
        const char* what;
        std::vector<Track> tracks;
        QString total;
    } cases[] = {
        {"past 16 bits", {{70000, "70000", "70000"}, {40000, "40000", "40000"}, {-6501, "-6501", "(6501)"}}, "103,499"},
        {"at the ends of 16 bits and past 32",
         {{32767, "32767", "32767"},
          {-32768, "-32768", "(32768)"},
          {QVariant::fromValue<qint64>(2147483648), "2147483648", "2147483648"}},
         "2,147,483,647"},
        {"no whole number", {{QStringLiteral("abc"), marks, marks}, {2.5, marks, marks}, {7, "7", "7"}}, marks},
        {"past every whole number", {{1e20, marks, marks}, {1, "1", "1"}}, marks},
        {"a Null", {{none, "", ""}, {3, "3", "3"}}, "3"},
    };
    const QRegularExpression marked("^#+$");
    int next = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM tblMain");
        for (const Track& t : c.tracks) {
            const QString id = QString("KST-%1").arg(next++, 2, 10, QChar('0'));
            AddTrack({.id = id});
            Sql("UPDATE tblMain SET TrackLength = ?, TrackPieces = ? WHERE ItemID = ?", {t.stored, t.stored, id});
        }
        Choose("mnuReportTrack");
        const report::Report& r = Shown("rptTrack");
        QStringList lengths, pieces, totals;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const report::PlacedText& t : r.placedTexts(p, 96)) {
                const QString text = marked.match(t.text).hasMatch() ? marks : t.text;
                if (t.control->name == QLatin1String("txtTrackLength"))
                    lengths << text;
                else if (t.control->name == QLatin1String("txtTrackPieces"))
                    pieces << text;
                else if (t.control->kind == report::Kind::Sum && t.control->text == QLatin1String("TrackPieces"))
                    totals << text;
            }
        QStringList expectedLengths, expectedPieces;
        for (const Track& t : c.tracks) {
            if (!t.length.isEmpty())
                expectedLengths << t.length;
            if (!t.pieces.isEmpty())
                expectedPieces << t.pieces;
        }
        EXPECT_EQ(lengths, expectedLengths);
        EXPECT_EQ(pieces, expectedPieces);
        EXPECT_EQ(totals, QStringList{c.total});
    }
}

TEST_F(Reports, GroupedLocomotivesAndSetsTotalCostBeforeValue)
{
    Add("loco", {.id = "KSL-1", .cost = 5, .value = 7});
    Add("set", {.id = "KSS-1", .cost = 5, .value = 7, .number = "S-77"});
    Choose("mnuReportLocosByLine");
    Choose("mnuReportSetsByLine");
    for (const char* name : {"rptLocoRailLine", "rptFullSets"}) {
        SCOPED_TRACE(name);
        const QStringList texts = Texts(name);
        const int at = texts.indexOf("Total Items");
        ASSERT_GE(at, 0);
        EXPECT_EQ(texts.mid(at, 6),
                  QStringList({"Total Items", "1", "Total Original Cost", "5.00", "Total Current Value", "7.00"}));
    }
    EXPECT_TRUE(Texts("rptFullSets").contains("S-77"));
    EXPECT_TRUE(Texts("rptFullSets", 1).contains("Full SetSummary"));
    EXPECT_TRUE(Texts("rptFullSets", 1).contains("Total Full Sets"));
    EXPECT_TRUE(Texts("rptLocoRailLine", 1).contains("Total Locomotives"));
}

TEST_F(Reports, TheTitleFollowsTheOwnerNameWhenTheReportIsMade)
{
    AddTrack({.id = "KST-1"});
    Choose("mnuReportTrack");
    strOwnerName = "Bob Jones";
    EXPECT_TRUE(Texts("rptTrack").contains("Ann Smith Collection  -  Track"));
    Choose("mnuReportTrack");
    EXPECT_TRUE(Texts("rptTrack").contains("Bob Jones Collection  -  Track"));
}

TEST_F(Reports, CommandsNeedTheirMemberClosedAndTheDatabaseInTheCurrentFolder)
{
    Add("loco", {.id = "KSL-1"});
    DataEnvironment& env = DataReport();
    EXPECT_EQ(env.rscmdLoco->state(), ado::State::Closed);
    env.cmdLoco();
    EXPECT_EQ(env.rscmdLoco->state(), ado::State::Open);
    EXPECT_EQ(env.conReport.state(), ado::State::Open);
    try {
        env.cmdLoco();
        ADD_FAILURE() << "ran over an open member";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::errObjectOpen);
    }
    // The data source is relative to the current folder: elsewhere the run fails and the member stays closed.
    ReleaseTheDataReport();
    QTemporaryDir elsewhere;
    const QString home = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_THROW(DataReport().cmdCars(), rt::RuntimeError);
    EXPECT_EQ(DataReport().rscmdCars->state(), ado::State::Closed);
    QDir::setCurrent(home);
    DataReport().cmdCars();
    EXPECT_EQ(DataReport().rscmdCars->RecordCount(), 0);
}

TEST_F(Reports, AFailingRunOpensNoWindowAndNamesTheFailure)
{
    Add("loco", {.id = "KSL-1"});
    // Away from the program folder the engine still answers, but the reports' relative data source is
    // not there: nothing opens, and each command says that its records could not be read (never that there
    // are none), once, and logs it.
    QTemporaryDir elsewhere;
    const QString home = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString failed = "The Locomotive records could not be read from the collection database ";
    boxes->ExpectPrefix(failed).ExpectPrefix(failed);
    Choose("mnuReportLoco");
    Choose("mnuReportLocosByLine");
    QDir::setCurrent(home);
    EXPECT_TRUE(boxes->Verify());
    for (const auto& box : boxes->Shown()) {
        EXPECT_EQ(box.icon, rt::Icon::Critical);
        EXPECT_TRUE(box.prompt.contains("Could not find file")) << box.prompt.toStdString();
    }
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(DataReport().rscmdLoco->state(), ado::State::Closed);
    EXPECT_EQ(DataReport().rscmdLocoRailLine_Grouping->state(), ado::State::Closed);
    EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(rsMain, nullptr);
    QFile log(folder->file("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(log.readAll()).count("Read of the Locomotive records\r\n---\r\n" + failed), 2);
    // Back in the program folder the next choice works.
    Choose("mnuReportLoco");
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(Texts("rptLoco").contains("KSL-1"));
}

TEST_F(Reports, ShutDownReleasesTheDataEnvironment)
{
    Add("loco", {.id = "KSL-1"});
    Choose("mnuReportLoco");
    ASSERT_TRUE(DataReportExists());
    ado::RecordsetPtr rows = DataReport().rscmdLoco;
    EXPECT_EQ(rows->state(), ado::State::Open);
    EXPECT_THROW(ShutDown(), ProgramEnded);
    EXPECT_FALSE(DataReportExists());
    EXPECT_EQ(rows->state(), ado::State::Closed);
    EXPECT_EQ(conPrint, nullptr);
}

TEST_F(Reports, PicturesOfTheFirstPagesAndAGroupedSummary)
{
    for (int i = 1; i <= 3; ++i) {
        Add("loco", {.id = QString("KSL-%1").arg(i),
                     .railLine = i < 3 ? "Union Pacific" : "Santa Fe",
                     .cost = 100.f * i,
                     .value = 150.f * i,
                     .number = QString::number(4000 + i)});
        Add("car", {.id = QString("KSR-%1").arg(i),
                    .railLine = "Santa Fe",
                    .cost = 25.f + i,
                    .value = 30,
                    .number = QString::number(70 + i)});
    }
    // A car whose value is wider than its box at the usual size, and one of another rail line.
    Add("car", {.id = "KSR-4", .railLine = "Santa Fe", .cost = 2500, .value = 10000032, .number = "74"});
    Add("car", {.id = "KSR-5", .railLine = "Union Pacific", .cost = 40, .value = 45, .number = "75"});
    Choose("mnuReportLoco");
    Choose("mnuReportCarsByLine");
    const report::Report& grouped = Shown("rptCarRailLine");
    ASSERT_EQ(grouped.pageCount(), 3);
    EXPECT_TRUE(grouped.pageTexts(0).contains("10000032.00"));
    const struct {
        const char* name;
        int page;
        const char* file;
    } pictures[] = {
        {"rptLoco", 0, "report-rptLoco"},
        {"rptCarRailLine", 0, "report-rptCarRailLine"},
        {"rptCarRailLine", 2, "report-rptCarRailLine-summary"},
    };
    for (const auto& p : pictures) {
        const QImage page = Shown(p.name).renderPage(p.page, 96);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(page.save(testsupport::ArtefactFolder() + "/" + p.file + ".png"));
    }
}

TEST_F(Reports, AReportJustOpenedTakesTheKeyboardPageDownTurnsItsPage)
{
    int locos = 0;
    for (; locos < 200; ++locos) {
        Add("loco", {.id = QString("KSL-%1").arg(locos + 1)});
        if (locos % 10 == 9) {
            Choose("mnuReportLoco");
            if (FindReport(*main, "rptLoco")->report().pageCount() >= 3)
                break;
        }
    }
    Choose("mnuReportLoco");
    ReportForm* form = FindReport(*main, "rptLoco");
    ASSERT_NE(form, nullptr);
    ASSERT_GE(form->report().pageCount(), 3);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), form);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(form->isAncestorOf(focus));
    // Page Down, Page Up and Ctrl+End as they reach the window from the control that has the keyboard.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    const Step steps[] = {{Qt::Key_PageDown, Qt::NoModifier, 1},
                          {Qt::Key_PageDown, Qt::NoModifier, 2},
                          {Qt::Key_PageUp, Qt::NoModifier, 1},
                          {Qt::Key_End, Qt::ControlModifier, form->report().pageCount() - 1},
                          {Qt::Key_Home, Qt::ControlModifier, 0}};
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(form->currentPage(), step.page);
    }
}
