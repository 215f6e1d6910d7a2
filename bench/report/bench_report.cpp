// Report run time and the collection reports. First, laying out and writing to PDF a listing of 1,000 and
// of 10,000 rows (the time must grow linearly with the rows), and the time until the preview window shows
// its first page of a 10,000-row listing. Then the collection's own reports over a database of 5,000 and
// one of 50,000 rolling-stock items (20 rail lines, every price different), measured side by side in one
// run: from running the report's data command to its first preview page shown, for the listing and for
// the report grouped by rail line.
#include "../benchkit.h"
#include "report/report.h"
#include "report/window.h"
#include "sample_designs.h"

#include "forms/modGlobal.h"
#include "reports/DataReport.h"
#include "reports/ReportCommands.h"
#include "reports/ReportDesigns.h"
#include "rt/app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    int rows = 0;
    int pages = 0;
    double layoutMs = 0;
    double pdfMs = 0;
    double totalMs() const { return layoutMs + pdfMs; }
};

// The best of `runs` runs of laying out and exporting `rows` rows.
Figures Measure(int rows, int runs, const QString& folder)
{
    Figures best;
    const auto data = samples::ListingRows(rows);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const report::Report r(samples::Listing(), data, QPageSize(QPageSize::Letter));
        const double layout = timer.nsecsElapsed() / 1e6;
        timer.restart();
        r.exportPdf(folder + QStringLiteral("/bench-%1.pdf").arg(rows));
        const double pdf = timer.nsecsElapsed() / 1e6;
        if (run == 0 || layout + pdf < best.totalMs())
            best = Figures{rows, r.pageCount(), layout, pdf};
    }
    return best;
}

// Shows `window` and waits until its first page has been painted; the milliseconds since `timer` started.
double ShowFirstPage(report::ReportWindow& window, const QElapsedTimer& timer)
{
    window.resize(1000, 700);
    bool painted = false;
    QObject::connect(window.pageView(), &report::PageView::pagePainted, [&] { painted = true; });
    window.show();
    while (!painted && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return painted ? timer.nsecsElapsed() / 1e6 : -1;
}

// From the rows being handed over to the first page painted on the screen.
double FirstPageMs(int rows)
{
    const auto data = samples::ListingRows(rows);
    QElapsedTimer timer;
    timer.start();
    report::ReportWindow window(report::Report(samples::Listing(), data, QPageSize(QPageSize::Letter)));
    return ShowFirstPage(window, timer);
}

// ---- The collection's reports over a filled database ----------------------------------------------

// A program folder of its own (database, password setting, pictures) holding `items` rolling-stock items
// spread over 20 rail lines, every one with a cost and a value of its own, the other fields filled as a
// collector fills them.
struct Collection {
    QTemporaryDir dir;
    int items = 0;

    bool Make(const QString& built, int count)
    {
        items = count;
        if (!benchkit::CopyTree(built + QStringLiteral("/voravizu"), dir.path() + QStringLiteral("/voravizu")) ||
            !benchkit::CopyTree(built + QStringLiteral("/images"), dir.path() + QStringLiteral("/images")))
            return false;
        const QString file = dir.path() + QStringLiteral("/voravizu/zaved.ryx");
        ado::Connection con;
        con.ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                              "Jet OLEDB:Database Password=%2;")
                                   .arg(file, ado::ReadPasswordSetting(file));
        con.Open();
        con.BeginTrans();
        con.Execute(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?), "
                        "lines(k, name) AS (VALUES (0, 'Santa Fe'), (1, 'Union Pacific'), (2, 'Pennsylvania'), "
                        "(3, 'New York Central'), (4, 'Baltimore & Ohio'), (5, 'Southern Pacific'), "
                        "(6, 'Great Northern'), (7, 'Northern Pacific'), (8, 'Chesapeake & Ohio'), "
                        "(9, 'Norfolk & Western'), (10, 'Illinois Central'), (11, 'Milwaukee Road'), "
                        "(12, 'Rock Island'), (13, 'Burlington'), (14, 'Erie Lackawanna'), (15, 'Reading'), "
                        "(16, 'Wabash'), (17, 'Western Pacific'), (18, 'Denver & Rio Grande'), (19, 'Amtrak')) "
                        "INSERT INTO tblMain (ItemID, Manufacturer, RailLine, CarType, CarNumber, Gauge, Curve, "
                        "CarColor, AccquiredFrom, OriginalCost, CurrentValue, DateAccquired, DateAdd, DateMod, "
                        "FullSet, Car, Loco, Track, Accessory, Condition, Box, Notes) "
                        "SELECT 'KSR-' || (i + 1), "
                        "CASE i % 5 WHEN 0 THEN 'Lionel' WHEN 1 THEN 'Bachmann' WHEN 2 THEN 'Athearn' "
                        "WHEN 3 THEN 'Walthers' ELSE 'Kato' END, "
                        "(SELECT name FROM lines WHERE k = (i * 7) % 20), "
                        "CASE i % 4 WHEN 0 THEN 'Boxcar' WHEN 1 THEN 'Hopper' WHEN 2 THEN 'Tank Car' "
                        "ELSE 'Caboose' END, "
                        "CAST(10000 + i AS TEXT), 'HO', '18\"', "
                        "CASE i % 3 WHEN 0 THEN 'Red' WHEN 1 THEN 'Black' ELSE 'Silver' END, "
                        "'Spring train show', 5 + i * 0.05, 7.5 + i * 0.075, "
                        "date('2001-01-01', '+' || (i % 7000) || ' days'), '2020-05-01T10:00:00', "
                        "'2021-06-01T11:30:00', 'NO', 'YES', 'NO', 'NO', 'NO', "
                        "CASE i % 3 WHEN 0 THEN 'Excellent' WHEN 1 THEN 'Very Good' ELSE 'Good' END, "
                        "CASE i % 2 WHEN 0 THEN 'YES' ELSE 'NO' END, "
                        "'Bought with the rest of the lot; wheels replaced with metal ones, couplers checked.' "
                        "FROM n"),
                    {count});
        con.CommitTrans();
        con.Close();
        return true;
    }

    // Makes this folder the program folder and the current folder, with the data environment's connection
    // open on its database (as after the first report of a session).
    void Enter() const
    {
        ReleaseTheDataReport();
        rt::SetAppPath(dir.path());
        QDir::setCurrent(dir.path());
        DataReport().cmdAcc();  // no accessories: opens the connection and reads nothing
    }
};

struct Timing {
    double commandMs = 0;  // the data command run
    double reportMs = 0;   // the report laid out and its window made
    double shownMs = 0;    // the first page painted on the screen (the whole time)
};

// What a Reports command does after its record check: close the last run's rows, run the command again,
// lay the report out in its window and show the first page.
Timing FirstPreviewPage(const QString& name)
{
    const reports::ReportInfo& info = reports::ReportByName(name);
    Timing t;
    QElapsedTimer timer;
    timer.start();
    ado::RecordsetPtr& member = DataReport().Member(QStringLiteral("rs") + info.command);
    if (member->state() == ado::State::Open)
        member->Close();
    DataReport().Run(info.command);
    t.commandMs = timer.nsecsElapsed() / 1e6;
    ReportForm form(name);
    t.reportMs = timer.nsecsElapsed() / 1e6 - t.commandMs;
    t.shownMs = ShowFirstPage(form, timer);
    return t;
}

void CollectionReports()
{
    const QString built = qEnvironmentVariable("KESTROVA_PROGRAM_DIR");
    Collection small, large;
    if (!small.Make(built, 5000) || !large.Make(built, 50000)) {
        std::fprintf(stderr, "bench_report: no built program folder under %s\n", qPrintable(built));
        return;
    }
    const QString home = QDir::currentPath();
    strOwnerName = QStringLiteral("Ann Smith");
    struct Case {
        const char* what;
        const char* report;
        double targetMs;
    };
    const Case cases[] = {{"listing", "rptCar", 500}, {"grouped", "rptCarRailLine", 1000}};
    const Collection* sizes[] = {&small, &large};
    constexpr int kRuns = 5;
    Timing timings[2][2][kRuns];            // [case][size][run]
    for (int run = -1; run < kRuns; ++run)  // the first round warms up and is not counted
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 2; ++s) {
                sizes[s]->Enter();
                const Timing t = FirstPreviewPage(QString::fromLatin1(cases[c].report));
                if (run >= 0)
                    timings[c][s][run] = t;
            }
    ReleaseTheDataReport();
    QDir::setCurrent(home);
    rt::SetAppPath({});

    std::printf("collection reports, from the data command run to the first preview page shown (median of %d):\n",
                kRuns);
    for (int c = 0; c < 2; ++c) {
        double shown[2];
        for (int s = 0; s < 2; ++s) {
            std::vector<double> all, command, report;
            for (const Timing& t : timings[c][s]) {
                all.push_back(t.shownMs);
                command.push_back(t.commandMs);
                report.push_back(t.reportMs);
            }
            shown[s] = benchkit::Median(all);
            const bool limited = sizes[s] == &large;
            std::printf("  %s %6d items: %7.1f ms (command %6.1f, report laid out %6.1f)%s", cases[c].what,
                        sizes[s]->items, shown[s], benchkit::Median(command), benchkit::Median(report),
                        limited ? "" : "\n");
            if (limited)
                std::printf("  target %.0f ms: %s\n", cases[c].targetMs,
                            shown[s] >= 0 && shown[s] < cases[c].targetMs ? "ok" : "TOO SLOW");
        }
        std::printf("  %s ratio 50,000 / 5,000 items: %.2f (linear is 10)\n", cases[c].what, shown[1] / shown[0]);
    }
}

QtMessageHandler qtHandler = nullptr;

// The offscreen platform's note on every window shown says nothing about the figures.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    rt::PinLocalTimeZone();  // as the program does
    qtHandler = qInstallMessageHandler(QuietHandler);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const Figures small = Measure(1000, 3, folder.path());
    const Figures large = Measure(10000, 3, folder.path());
    for (const Figures& f : {small, large})
        std::printf("listing %6d rows, %4d pages: layout %8.1f ms, PDF %8.1f ms, %6.2f ms per page\n", f.rows, f.pages,
                    f.layoutMs, f.pdfMs, f.totalMs() / f.pages);
    std::printf("ratio 10,000 / 1,000 rows: layout and PDF %.2f (layout alone %.2f), linear is 10\n",
                large.totalMs() / small.totalMs(), large.layoutMs / std::max(0.001, small.layoutMs));
    double first = FirstPageMs(10000);
    for (int i = 0; i < 2; ++i)
        first = std::min(first, FirstPageMs(10000));
    std::printf("preview of 10,000 rows: first page shown after %.1f ms (limit 1000 ms): %s\n", first,
                first >= 0 && first < 1000 ? "ok" : "TOO SLOW");
    CollectionReports();
    return 0;
}
