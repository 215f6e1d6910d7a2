// Printing and PDF export: the same pages, painted by the one routine, read back from the PDF files.
#include "report/report.h"
#include "sample_designs.h"
#include "testsupport/fixtures.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Report;

namespace {

const QPageSize kLetter(QPageSize::Letter);

// The text of a PDF, one entry per page, as pdftotext lays it out.
QStringList PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool Has(const QString& text, const QString& pattern)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

QString Squeezed(const QString& text)
{
    return text.simplified();
}

}  // namespace

TEST(ReportOutput, ThePdfHoldsEveryPageWithItsLinesAndPageOneIsKeptAsAPicture)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("listing.pdf");
    const Report r(samples::Listing(), samples::ListingRows(60), kLetter);
    r.exportPdf(pdf);

    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(Has(pages[p], "Ann Smith Collection\\s+-\\s+Locomotives")) << pages[p].toStdString();
        EXPECT_TRUE(Has(pages[p], QStringLiteral("\\b%1\\s+of\\s+4\\b").arg(p + 1)));
        EXPECT_TRUE(Has(pages[p], QStringLiteral("Page\\s+%1\\s+of\\s+4\\s+Kestrova").arg(p + 1)));
    }
    // A whole row on one line, and the totals on the last page.
    EXPECT_TRUE(Has(pages[0], "KSL-1\\s+Lionel\\s+Union Pacific\\s+HO\\s+18\"\\s+Diesel\\s+1000\\s+\\$1\\.00\\s+"
                              "\\$2\\.00\\s+3/7/2012\\s+NO\\s+Excellent"));
    EXPECT_TRUE(Has(pages[3], "KSL-60\\s"));
    EXPECT_TRUE(Has(pages[3], "Total Items\\s+60\\s+Total Cost\\s+1,830\\.00\\s+Total Value\\s+3,660\\.00"));
    EXPECT_FALSE(pages[2].contains("Total Items"));

    // Page 1 as a picture, kept with the build's artefacts.
    const QString png = testsupport::ArtefactFolder() + "/report-page1";
    QFile::remove(png + ".png");
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, png}), 0);
    const QImage image(png + ".png");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1100, 850));  // 11 by 8.5 inches at 100 dots per inch
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000);

    // The grouped sample as well, for a look at its first page.
    const Report grouped(samples::Grouped(),
                         samples::GroupedRows(
                             {{"Union Pacific", 10, 15}, {"Union Pacific", 10, 15}, {"Wabash", -4.5f, 2}}),
                         kLetter);
    const QString groupedPdf = dir.filePath("grouped.pdf");
    grouped.exportPdf(groupedPdf);
    const QStringList groupedPages = PdfPages(groupedPdf);
    ASSERT_EQ(groupedPages.size(), 3);
    EXPECT_TRUE(Has(groupedPages[1], "Wabash"));
    EXPECT_TRUE(Has(groupedPages[1], "\\(4\\.50\\)\\s+2\\.00"));
    EXPECT_TRUE(Has(groupedPages[2], "Total Rolling Stock\\s+2"));
    QProcess::execute("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", groupedPdf,
                                   testsupport::ArtefactFolder() + "/report-grouped-page1"});
}

TEST(ReportOutput, PrintingPaintsTheSamePagesAndHonoursThePageRange)
{
    QTemporaryDir dir;
    const Report r(samples::Listing(), samples::ListingRows(60), kLetter);
    const QString exported = dir.filePath("exported.pdf");
    r.exportPdf(exported);
    const QStringList expected = PdfPages(exported);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPageSize(kLetter);
    r.print(printer);
    const QStringList printed = PdfPages(dir.filePath("printed.pdf"));
    ASSERT_EQ(printed.size(), expected.size());
    for (int p = 0; p < printed.size(); ++p)
        EXPECT_EQ(Squeezed(printed[p]), Squeezed(expected[p])) << "page " << p + 1;

    QPrinter range(QPrinter::HighResolution);
    range.setOutputFormat(QPrinter::PdfFormat);
    range.setOutputFileName(dir.filePath("range.pdf"));
    range.setPageSize(kLetter);
    range.setPrintRange(QPrinter::PageRange);
    range.setFromTo(2, 3);
    r.print(range);
    const QStringList ranged = PdfPages(dir.filePath("range.pdf"));
    ASSERT_EQ(ranged.size(), 2);
    EXPECT_EQ(Squeezed(ranged[0]), Squeezed(expected[1]));
    EXPECT_EQ(Squeezed(ranged[1]), Squeezed(expected[2]));

    // A4 paper chosen in the print dialog: the report is laid out again on it (more rows fit in width,
    // fewer in height) and still prints every row.
    QPrinter a4(QPrinter::HighResolution);
    a4.setOutputFormat(QPrinter::PdfFormat);
    a4.setOutputFileName(dir.filePath("a4.pdf"));
    a4.setPageSize(QPageSize(QPageSize::A4));
    r.print(a4);
    const QStringList onA4 = PdfPages(dir.filePath("a4.pdf"));
    ASSERT_EQ(onA4.size(), r.onPaper(QPageSize(QPageSize::A4)).pageCount());
    EXPECT_TRUE(onA4.back().contains("KSL-60"));
}
