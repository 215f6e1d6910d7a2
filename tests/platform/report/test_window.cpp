// The preview window: it shows the pages as they print, moves between them, zooms, and reports the
// failures of printing and export in a message box.
#include "report/window.h"
#include "rt/app.h"
#include "sample_designs.h"
#include "testsupport/fixtures.h"

#include <QPrinter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Report;
using report::ReportWindow;

namespace {

Report Sample(int rows)
{
    return Report(samples::Listing(), samples::ListingRows(rows), QPageSize(QPageSize::Letter));
}

}  // namespace

TEST(ReportWindow, ShowsThePagesAsTheyPrintAndMovesBetweenThem)
{
    ReportWindow window(Sample(60));
    window.setWindowTitle("Kestrova  -  Locomotive Report");
    window.resize(900, 650);
    QSignalSpy painted(window.pageView(), &report::PageView::pagePainted);
    window.show();
    ASSERT_TRUE(painted.count() > 0 || painted.wait(testsupport::kPatienceMs));
    EXPECT_EQ(painted.first().first().toInt(), 0);

    // The page on the screen is the page the report paints.
    const auto* view = window.pageView();
    const QImage expected = window.report().renderPage(0, view->dpi(), view->devicePixelRatioF());
    EXPECT_EQ(view->image(), expected);
    window.grab().save(testsupport::ArtefactFolder() + "/report-preview.png");

    auto* pageBox = window.findChild<QSpinBox*>();
    ASSERT_NE(pageBox, nullptr);
    struct Step {
        void (ReportWindow::*move)();
        int page;
    };
    const Step steps[] = {{&ReportWindow::nextPage, 1},  {&ReportWindow::lastPage, 3},
                          {&ReportWindow::nextPage, 3},  {&ReportWindow::previousPage, 2},
                          {&ReportWindow::firstPage, 0}, {&ReportWindow::previousPage, 0}};
    for (const Step& s : steps) {
        (window.*s.move)();
        EXPECT_EQ(window.currentPage(), s.page);
        EXPECT_EQ(pageBox->value(), s.page + 1);
    }
    pageBox->setValue(3);
    EXPECT_EQ(window.currentPage(), 2);
    painted.clear();
    ASSERT_TRUE(painted.wait(testsupport::kPatienceMs));
    EXPECT_EQ(painted.last().first().toInt(), 2);
    EXPECT_EQ(view->image(), window.report().renderPage(2, view->dpi(), view->devicePixelRatioF()));
}

TEST(ReportWindow, ZoomSetsTheScaleOfThePage)
{
    ReportWindow window(Sample(5));
    window.resize(900, 650);
    window.show();
    const double screen = window.logicalDpiX();
    window.setZoom(ReportWindow::Zoom::Percent200);
    EXPECT_DOUBLE_EQ(window.pageView()->dpi(), 2 * screen);
    window.setZoom(ReportWindow::Zoom::Percent50);
    EXPECT_DOUBLE_EQ(window.pageView()->dpi(), screen / 2);
    window.setZoom(ReportWindow::Zoom::FitWidth);
    const int paperWidth = qRound(window.pageView()->dpi() * 11);
    EXPECT_LE(paperWidth, 900);
    EXPECT_GT(paperWidth, 700);
    window.resize(600, 650);
    EXPECT_LT(window.pageView()->dpi() * 11, 600);  // follows the window
}

TEST(ReportWindow, PrintingAndExportReportTheirFailuresAndSucceedOtherwise)
{
    testsupport::ScriptedBoxes boxes;
    ReportWindow window(Sample(20));
    QTemporaryDir dir;

    boxes.Expect({.prompt = "Path/File access error", .title = rt::AppTitle(), .icon = rt::Icon::Critical});
    EXPECT_FALSE(window.exportPdfTo(dir.filePath("no-such-folder/report.pdf")));

    // A5 landscape is narrower than the report.
    QPrinter narrow(QPrinter::HighResolution);
    narrow.setOutputFormat(QPrinter::PdfFormat);
    narrow.setOutputFileName(dir.filePath("narrow.pdf"));
    narrow.setPageSize(QPageSize(QPageSize::A5));
    boxes.Expect({.prompt = "Report width is larger than the paper width.",
                  .title = rt::AppTitle(),
                  .icon = rt::Icon::Critical});
    EXPECT_FALSE(window.printTo(narrow));
    EXPECT_FALSE(QFile::exists(dir.filePath("narrow.pdf")));

    EXPECT_TRUE(window.exportPdfTo(dir.filePath("report.pdf")));
    EXPECT_GT(QFileInfo(dir.filePath("report.pdf")).size(), 1000);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    EXPECT_TRUE(window.printTo(printer));
    EXPECT_TRUE(QFile::exists(dir.filePath("printed.pdf")));
}
