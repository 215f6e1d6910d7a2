// Laying out and writing to PDF a listing of 1,000 and of 10,000 rows (the time must grow linearly with
// the rows), and the time until the preview window shows its first page of a 10,000-row listing.
#include "report/report.h"
#include "report/window.h"
#include "sample_designs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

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

// From the rows being handed over to the first page painted on the screen.
double FirstPageMs(int rows)
{
    const auto data = samples::ListingRows(rows);
    QElapsedTimer timer;
    timer.start();
    report::ReportWindow window(report::Report(samples::Listing(), data, QPageSize(QPageSize::Letter)));
    window.resize(1000, 700);
    bool painted = false;
    QObject::connect(window.pageView(), &report::PageView::pagePainted, [&] { painted = true; });
    window.show();
    while (!painted && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return painted ? timer.nsecsElapsed() / 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv)
{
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
    return 0;
}
