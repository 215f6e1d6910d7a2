// Printing and PDF export: the same pages, painted by the one routine, read back from the PDF files.
#include "report/report.h"
#include "sample_designs.h"
#include "testsupport/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Report;

namespace {

// What pdftotext reads from a PDF, with `options` ("-layout": laid out as on the page; "-raw": in the order it was
// drawn; none: in reading order).
QString PdfToText(const QString& pdf, const QStringList& options = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
    if (!p.waitForFinished(testsupport::kPatienceMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, one entry per page, as pdftotext lays it out.
QStringList PdfPages(const QString& pdf)
{
    QStringList pages = PdfToText(pdf, {QStringLiteral("-layout")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The text of a whole PDF in reading order, blanks and line ends made single blanks.
QString PdfText(const QString& pdf)
{
    return PdfToText(pdf).simplified();
}

// The report `r` exported to the PDF file `exported`, and printed on letter paper to the PDF file `printed`.
void ExportAndPrint(const Report& r, const QString& exported, const QString& printed)
{
    r.exportPdf(exported);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    printer.setPageSize(samples::kLetter);
    r.print(printer);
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
    const Report r(samples::Listing(), samples::ListingRows(60), samples::kLetter);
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
                             {{"Union Pacific", 10, 15}, {"Union Pacific", 10, 15}, {"Wabash", -4.5, 2}}),
                         samples::kLetter);
    const QString groupedPdf = dir.filePath("grouped.pdf");
    grouped.exportPdf(groupedPdf);
    const QStringList groupedPages = PdfPages(groupedPdf);
    ASSERT_EQ(groupedPages.size(), 3);
    EXPECT_TRUE(Has(groupedPages[1], "Wabash"));
    EXPECT_TRUE(Has(groupedPages[1], "\\(4\\.50\\)\\s+2\\.00"));
    EXPECT_TRUE(Has(groupedPages[2], "Total Rolling Stock\\s+3"));
    QProcess::execute("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", groupedPdf,
                                   testsupport::ArtefactFolder() + "/report-grouped-page1"});
}

TEST(ReportOutput, PrintingPaintsTheSamePagesAndHonoursThePageRange)
{
    QTemporaryDir dir;
    const Report r(samples::Listing(), samples::ListingRows(60), samples::kLetter);
    const QString exported = dir.filePath("exported.pdf");
    r.exportPdf(exported);
    const QStringList expected = PdfPages(exported);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPageSize(samples::kLetter);
    r.print(printer);
    const QStringList printed = PdfPages(dir.filePath("printed.pdf"));
    ASSERT_EQ(printed.size(), expected.size());
    for (int p = 0; p < printed.size(); ++p)
        EXPECT_EQ(Squeezed(printed[p]), Squeezed(expected[p])) << "page " << p + 1;

    QPrinter range(QPrinter::HighResolution);
    range.setOutputFormat(QPrinter::PdfFormat);
    range.setOutputFileName(dir.filePath("range.pdf"));
    range.setPageSize(samples::kLetter);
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

namespace {

// The words of page 1 of a PDF with their boxes in points, as pdftotext finds them.
struct Word {
    QString text;
    QRectF box;
};
std::vector<Word> PdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    if (!p.waitForFinished(testsupport::kPatienceMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

}  // namespace

TEST(ReportOutput, NumbersShrinkToFitTheirBoxesOrShowMarksAndTextsEndWithAnEllipsis)
{
    // The listing's cost and value boxes are 810 twips wide, its footer totals 870; the page starts 400
    // twips in. Row 1 costs 10,000,032 and has a maker's name far wider than its column; row 2 is worth
    // 10,000,000,000,000, which no size of about 4 point fits into a cell or a total.
    QVariantList big = samples::ItemRow(0, {"Union Pacific", 10000032.0, 2.0});
    const QString maker = QStringLiteral("A manufacturer with a name far too long for its column of the table");
    big[1] = maker;
    const QVariantList huge = samples::ItemRow(1, {"Santa Fe", 1.0, 1e13});
    const Report r(samples::Listing(), ado::Recordset::FromRows(samples::kItemColumns, {big, huge}), samples::kLetter);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("fit.pdf");
    r.exportPdf(pdf);
    const std::vector<Word> words = PdfWords(pdf);

    auto inBox = [](double left, double width) {  // twips from the margin, to points on the paper
        return std::pair<double, double>{(400 + left) / 20.0 - 0.5, (400 + left + width) / 20.0 + 0.5};
    };
    struct Case {
        const char* what;
        QString printed;  // a regular expression for the whole word
        std::pair<double, double> box;
    };
    const Case cases[] = {
        {"cost cell", R"(\$10,000,032\.00)", inBox(9216, 810)},
        {"total cost", R"(10,000,033\.00)", inBox(3744, 870)},
        {"value cell", "#+", inBox(10080, 810)},
        {"total value", "#+", inBox(6192, 870)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Of the words printed so, the one nearest the box.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(c.printed));
        const double middle = (c.box.first + c.box.second) / 2;
        const Word* found = nullptr;
        for (const Word& w : words)
            if (whole.match(w.text).hasMatch() &&
                (!found || std::abs(w.box.center().x() - middle) < std::abs(found->box.center().x() - middle)))
                found = &w;
        if (!found) {
            QStringList all;
            for (const Word& w : words)
                all << w.text;
            ADD_FAILURE() << "no word " << c.printed.toStdString() << " in " << all.join(' ').toStdString();
            continue;
        }
        EXPECT_GE(found->box.left(), c.box.first) << found->text.toStdString();
        EXPECT_LE(found->box.right(), c.box.second) << found->text.toStdString();
    }
    for (const Word& w : words)
        EXPECT_FALSE(w.text.contains("10,000,000,00")) << "a number too wide printed in part: " << w.text.toStdString();

    // The maker's name is found whole in the file, every word of it inside its column (x 1008 to 3024 twips
    // from the margin), and no ellipsis among them.
    const QStringList makerWords = maker.split(' ');
    const auto [left, right] = inBox(1008, 2016);
    auto at = words.end();
    for (auto it = words.begin(); at == words.end() && it + makerWords.size() <= words.end(); ++it)
        if (std::equal(makerWords.begin(), makerWords.end(), it,
                       [](const QString& m, const Word& w) { return m == w.text; }))
            at = it;
    ASSERT_NE(at, words.end()) << "the maker's name in words of its own";
    for (auto it = at; it != at + makerWords.size(); ++it) {
        EXPECT_GE(it->box.left(), left) << it->text.toStdString();
        EXPECT_LE(it->box.right(), right) << it->text.toStdString();
    }
    EXPECT_TRUE(PdfText(pdf).contains(maker));
    for (const Word& w : words)
        EXPECT_FALSE(w.text.contains(QChar(0x2026))) << w.text.toStdString();

    // The maker's name ends with an ellipsis inside its column: nothing of it shows between the column's
    // right edge (x 3424 twips on the paper) and the rail line centred in the next column.
    const QString png = dir.filePath("fit");
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, png}), 0);
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    auto inkBetween = [&](int x1, int x2) {  // twips across row 1's text (y 2452 to 2737 twips)
        int dark = 0;
        for (int y = 2452 * 100 / 1440 + 1; y < 2737 * 100 / 1440; ++y)
            for (int x = x1 * 100 / 1440; x < x2 * 100 / 1440; ++x)
                dark += qGray(page.pixel(x, y)) < 160;
        return dark;
    };
    EXPECT_GT(inkBetween(1408 + 100, 3424 - 100), 20);  // the name inside its column
    EXPECT_EQ(inkBetween(3424 + 40, 3424 + 500), 0);    // and nothing of it beyond
}

// A cell that shows only the beginning of its text keeps the whole text in the file that is exported or printed,
// where a reader's search and copy find it, once and without the ellipsis; what shows on the paper is the same
// beginning as in the preview, and nothing more.
TEST(ReportOutput, TheFileKeepsTheWholeTextOfACellThatShowsItsBeginning)
{
    const QString whole = QStringLiteral("The Atchison, Topeka and Santa Fe Railway Company, with the Gulf, Colorado "
                                         "and Santa Fe and every branch line it ran");
    const QString shrunk = QStringLiteral("Atchison, Topeka and Santa Fe Railway");
    const Report r(samples::Listing(),
                   ado::Recordset::FromRows(samples::kItemColumns,
                                            {samples::ItemRow(0, {whole, 1, 2}), samples::ItemRow(1, {shrunk, 1, 2})}),
                   samples::kLetter);
    ASSERT_TRUE(r.pageTexts(0).contains(shrunk));
    ASSERT_FALSE(r.pageTexts(0).contains(whole)) << "the long text shows only its beginning";

    QTemporaryDir dir;
    const QString exported = dir.filePath("exported.pdf");
    ExportAndPrint(r, exported, dir.filePath("printed.pdf"));

    // The ink of row 1's rail line cell (x 3424 to 5872, y 2452 to 2737 twips on the paper) at 100 dpi.
    auto ink = [](const QImage& page) {
        int dark = 0;
        for (int y = 2452 * 100 / 1440; y < 2737 * 100 / 1440 + 1; ++y)
            for (int x = 3424 * 100 / 1440; x < 5872 * 100 / 1440 + 1; ++x)
                dark += qGray(page.pixel(x, y)) < 160;
        return dark;
    };
    const int preview = ink(r.renderPage(0, 100));
    ASSERT_GT(preview, 100);
    for (const QString& pdf : {exported, dir.filePath("printed.pdf")}) {
        SCOPED_TRACE(QFileInfo(pdf).fileName().toStdString());
        const QString text = PdfText(pdf);
        EXPECT_EQ(text.count(whole), 1) << text.toStdString();
        EXPECT_EQ(text.count(shrunk), 2) << "the short name, and within the long one";
        EXPECT_FALSE(text.contains(QChar(0x2026)));
        const QString png = dir.filePath("page");
        ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, png}),
                  0);
        const int printed = ink(QImage(png + ".png"));
        EXPECT_GT(printed, preview * 0.7);
        EXPECT_LT(printed, preview * 1.3) << "the whole text does not show";
    }
    // The preview's page and the exported file's, side by side with the artefacts.
    r.renderPage(0, 150).save(testsupport::ArtefactFolder() + "/report-long-texts.png");
    QProcess::execute("pdftoppm", {"-png", "-r", "150", "-f", "1", "-l", "1", "-singlefile", exported,
                                   testsupport::ArtefactFolder() + "/report-long-texts-pdf"});
}

namespace {

// The lines of a PDF's text as pdftotext reads them in the order they were drawn, a row of a listing on a line of
// its own, its cells one blank apart.
QStringList PdfRawLines(const QString& pdf)
{
    return PdfToText(pdf, {QStringLiteral("-raw")}).split(QLatin1Char('\n'));
}

}  // namespace

// However far a text is shortened, a reader of the file, exported or printed, gets the whole text back letter for
// letter, in its place in its row and apart from the cells beside it. Each text stands in two cells of its row: the
// Power column, between two others and 1008 twips wide, and the last column, which lies where the track report's
// Type column does and is as wide.
TEST(ReportOutput, AShortenedTextReadsBackWholeInItsRow)
{
    QString name200;
    for (int n = 1; name200.size() < 200; ++n)
        name200 += QStringLiteral("Chicago Burlington and Quincy Railroad Company branch %1 ").arg(n);
    name200 = name200.left(199) + QLatin1Char('!');
    const struct {
        const char* what;
        QString text;
        QString readBack;  // what pdftotext gives back, where it is not the text itself
    } cases[] = {
        {"words said again and again", QStringLiteral("Long text ").repeated(10) + QStringLiteral("END!"), {}},
        {"one long word", QStringLiteral("Supercalifragilisticexpialidocious").repeated(2), {}},
        {"a track type", QStringLiteral("FasTrack 10 inch straight section"), {}},
        {"200 characters", name200, {}},
        {"letters outside Latin-1",
         QStringLiteral("Łódź Kaliska – Žďár nad Sázavou – Ελληνικοί Σιδηρόδρομοι – Российские железные дороги"),
         {}},
        // pdftotext takes blanks from the gaps between words and gives back one blank for a run of them, in a text
        // that shows whole as well.
        {"runs of blanks", QStringLiteral("Big   Boy     4014  of the Union    Pacific  Railroad"),
         QStringLiteral("Big Boy 4014 of the Union Pacific Railroad")},
    };
    std::vector<QVariantList> rows;
    for (const auto& c : cases) {
        QVariantList row = samples::ItemRow(int(rows.size()), {QStringLiteral("Union Pacific"), 1, 2});
        row[samples::kItemColumns.indexOf("CarType")] = c.text;
        row[samples::kItemColumns.indexOf("Condition")] = c.text;
        rows.push_back(row);
    }
    const Report r(samples::Listing(), ado::Recordset::FromRows(samples::kItemColumns, rows), samples::kLetter);
    const QStringList shown = r.pageTexts(0);
    for (const auto& c : cases)
        ASSERT_FALSE(shown.contains(c.text)) << c.what << ": shows whole, not shortened";

    QTemporaryDir dir;
    const QString exported = dir.filePath("exported.pdf");
    ExportAndPrint(r, exported, dir.filePath("printed.pdf"));
    for (const QString& pdf : {exported, dir.filePath("printed.pdf")}) {
        SCOPED_TRACE(QFileInfo(pdf).fileName().toStdString());
        const QStringList lines = PdfRawLines(pdf);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            const QString read = cases[i].readBack.isNull() ? cases[i].text : cases[i].readBack;
            const QVariantList& row = rows[i];
            const QString expected =
                QStringList{row[0].toString(),       row[1].toString(),
                            row[2].toString(),       row[3].toString(),
                            row[4].toString(),       read,
                            row[6].toString(),       QStringLiteral("$1.00"),
                            QStringLiteral("$2.00"), row[9].toDate().toString(QStringLiteral("M/d/yyyy")),
                            row[10].toString(),      read}
                    .join(QLatin1Char(' '));
            EXPECT_TRUE(lines.contains(expected)) << "expected the line\n"
                                                  << expected.toStdString() << "\nin\n"
                                                  << lines.join('\n').toStdString();
        }
    }
}
