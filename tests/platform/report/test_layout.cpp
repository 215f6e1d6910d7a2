// Laying designs out on pages: which rows land on which page, page numbers, functions and their scope,
// formats, and the designs the run time refuses.
#include "report/report.h"
#include "rt/errors.h"
#include "rt/fonts.h"
#include "sample_designs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

using report::Placement;
using report::Report;
using report::SectionKind;

namespace {

// The detail rows of each page, as (group, row) pairs flattened to row numbers for listings.
std::vector<std::vector<int>> DetailRowsByPage(const Report& r)
{
    std::vector<std::vector<int>> pages;
    for (int p = 0; p < r.pageCount(); ++p) {
        pages.emplace_back();
        for (const Placement& pl : r.page(p).body)
            if (pl.section == SectionKind::Detail)
                pages.back().push_back(pl.row);
    }
    return pages;
}

// Every body section lies whole between the page header and the page footer.
void ExpectNothingSplit(const Report& r)
{
    const report::Design& d = r.design();
    const int top = d.margins.top + d.pageHeader.height;
    const int bottom = r.paperTwips().height() - d.margins.bottom - d.pageFooter.height;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const Placement& pl : r.page(p).body) {
            EXPECT_GE(pl.top, top) << "page " << p + 1;
            EXPECT_LE(pl.top + report::SectionOf(d, pl.section).height, bottom)
                << report::ToString(pl.section).toStdString() << " on page " << p + 1;
        }
}

// The texts of a page from the first occurrence of `first`, `count` of them.
QStringList TextsFrom(const QStringList& texts, const QString& first, int count)
{
    const qsizetype at = texts.indexOf(first);
    return at < 0 ? QStringList() : texts.mid(at, count);
}

}  // namespace

TEST(ReportLayout, ListingRowsFillPagesInOrderWithTheTotalsAfterTheLastRow)
{
    // Landscape Letter is 12240 twips high: between the page header (1000 + 1308) and the footer
    // (12240 - 500 - 450) there is room for 17 rows of 504 twips.
    struct Case {
        int rows;
        std::vector<int> rowsPerPage;
    };
    const Case cases[] = {
        {0, {0}}, {1, {1}}, {16, {16}}, {17, {17, 0}}, {60, {17, 17, 17, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const Report r(samples::Listing(), samples::ListingRows(c.rows), samples::kLetter);
        ASSERT_EQ(r.pageCount(), int(c.rowsPerPage.size()));
        const auto pages = DetailRowsByPage(r);
        int next = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(int(pages[p].size()), c.rowsPerPage[p]) << "page " << p + 1;
            for (int row : pages[p])
                EXPECT_EQ(row, next++);
        }
        EXPECT_EQ(next, c.rows);
        // The report footer comes once, last, on the last page.
        const auto& lastBody = r.page(r.pageCount() - 1).body;
        ASSERT_FALSE(lastBody.empty());
        EXPECT_EQ(lastBody.back().section, SectionKind::ReportFooter);
        for (int p = 0; p + 1 < r.pageCount(); ++p)
            for (const Placement& pl : r.page(p).body)
                EXPECT_NE(pl.section, SectionKind::ReportFooter);
        ExpectNothingSplit(r);
    }
}

TEST(ReportLayout, EveryPageShowsItsNumberAndTheTotalAndTheTotalsComeOnceOverAllRows)
{
    const Report r(samples::Listing(), samples::ListingRows(60), samples::kLetter);
    ASSERT_EQ(r.pageCount(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p + 1);
        const QStringList texts = r.pageTexts(p);
        EXPECT_EQ(texts.mid(0, 4),
                  QStringList({"Ann Smith Collection  -  Locomotives", QString::number(p + 1), "of", "4"}));
        EXPECT_EQ(texts.mid(texts.size() - 5), QStringList({"Page", QString::number(p + 1), "of", "4", "Kestrova"}));
        EXPECT_EQ(texts.contains("Total Items"), p == 3);
    }
    // 60 rows costing 1..60 and worth twice that.
    EXPECT_EQ(TextsFrom(r.pageTexts(3), "Total Items", 6),
              QStringList({"Total Items", "60", "Total Cost", "1,830.00", "Total Value", "3,660.00"}));

    const Report one(samples::Listing(), samples::ListingRows(1), samples::kLetter);
    ASSERT_EQ(one.pageCount(), 1);
    EXPECT_EQ(one.pageTexts(0).mid(1, 3), QStringList({"1", "of", "1"}));
    EXPECT_EQ(TextsFrom(one.pageTexts(0), "Page", 4), QStringList({"Page", "1", "of", "1"}));
}

TEST(ReportLayout, BoundValuesPrintThroughTheirFormats)
{
    // Cost "$"#,##0.00 (a negative with a minus), value "$"#,##0.00;("$"#,##0.00) (in parentheses),
    // date M/d/yyyy; a Null prints nothing; a text prints as stored.
    QVariantList first = samples::ItemRow(0, {"Union Pacific", 12.0, -3.0});
    QVariantList second = samples::ItemRow(1, {"Santa Fe", -3.0, 1234.5});
    second[8] = QVariant();  // CurrentValue Null
    const Report r(samples::Listing(), ado::Recordset::FromRows(samples::kItemColumns, {first, second}),
                   samples::kLetter);
    const QStringList texts = r.pageTexts(0);
    EXPECT_EQ(TextsFrom(texts, "KSL-1", 12), QStringList({"KSL-1", "Lionel", "Union Pacific", "HO", "18\"", "Diesel",
                                                          "1000", "$12.00", "($3.00)", "3/7/2012", "NO", "Excellent"}));
    EXPECT_EQ(TextsFrom(texts, "KSL-2", 9).mid(7), QStringList({"-$3.00", ""}));
    EXPECT_EQ(TextsFrom(texts, "Total Items", 6),
              QStringList({"Total Items", "2", "Total Cost", "9.00", "Total Value", "-3.00"}));
}

// Values no form stores, as other programs may have left them: texts past the range of any number add nothing
// to a total of numbers, and show "#" marks in a total of amounts, as does a text that spells no number; an endless
// amount, or a total past every number, shows the marks, never "inf" nor "nan". Whole numbers add up exactly.
TEST(ReportLayout, ValuesPastEveryNumberNeverPrintInfOrNan)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<QVariant> costs;
        bool amounts;   // the total is a sum of amounts
        QString total;  // a regular expression for the whole text
    } cases[] = {
        {"a text past any number", {QStringLiteral("1,000e400"), 2.5, QStringLiteral("abc")}, false, "2\\.50"},
        {"an endless amount", {2.5, inf}, false, "#+"},
        {"a total past every number", {1e308, 1e308}, false, "#+"},
        {"an endless amount less itself", {inf, -inf}, false, "#+"},
        {"whole numbers past what a double holds",
         {QVariant::fromValue<qint64>(9007199254740993), 2},
         false,
         "9,007,199,254,740,995\\.00"},
        {"amounts, one stored as text", {2.5, QStringLiteral("1.25")}, true, "3\\.75"},
        {"amounts and a text that spells no number", {2.5, QStringLiteral("abc")}, true, "#+"},
        {"amounts and a text past any number", {2.5, QStringLiteral("1,000e400")}, true, "#+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QVariantList> rows;
        for (const QVariant& cost : c.costs) {
            rows.push_back(samples::ItemRow(int(rows.size()), {"Union Pacific", 0, 1}));
            rows.back()[7] = cost;
        }
        report::Design design = samples::Listing();
        for (report::Control& control : design.reportFooter.controls)
            if (control.kind == report::Kind::Sum) {
                control.amount = c.amounts;
                control.rect.width = 3000;  // room for every digit of a total
            }
        const Report r(design, ado::Recordset::FromRows(samples::kItemColumns, rows), samples::kLetter);
        const QStringList texts = r.pageTexts(0);
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive) || text.contains("nan", Qt::CaseInsensitive))
                << text.toStdString();
        const QStringList totals = TextsFrom(texts, "Total Cost", 2);
        ASSERT_EQ(totals.size(), 2);
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.total)).match(totals[1]).hasMatch())
            << totals[1].toStdString();
    }
}

TEST(ReportLayout, GroupsEachEndTheirPageWithTheirOwnTotalsAndTheSummaryCoversEveryItem)
{
    // Three cars of one rail line costing 10, 10 and 12, all worth 15, and a car at -4.5 on another line:
    // one group per rail line, and the summary counts and adds up all four cars.
    const auto rows = samples::GroupedRows(
        {{"Union Pacific", 10, 15}, {"Union Pacific", 10, 15}, {"Union Pacific", 12, 15}, {"Wabash", -4.5, 2}});
    const Report r(samples::Grouped(), rows, samples::kLetter);
    ASSERT_EQ(r.rowCount(), 2);
    ASSERT_EQ(r.pageCount(), 3);  // one page per group, then the summary on a page of its own

    struct Expected {
        QString railLine;
        std::vector<int> rows;
        QStringList totals;
    };
    const Expected groups[] = {
        {"Union Pacific",
         {0, 1, 2},
         {"Total Items", "3", "Total Current Value", "45.00", "Total Original Cost", "32.00"}},
        {"Wabash", {0}, {"Total Items", "1", "Total Current Value", "2.00", "Total Original Cost", "(4.50)"}},
    };
    const auto pages = DetailRowsByPage(r);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        const QStringList texts = r.pageTexts(g);
        const auto& body = r.page(g).body;
        const auto header = std::find_if(body.begin(), body.end(),
                                         [](const Placement& p) { return p.section != SectionKind::ReportHeader; });
        ASSERT_NE(header, body.end());
        EXPECT_EQ(header->section, SectionKind::GroupHeader);
        EXPECT_EQ(header->group, g);
        EXPECT_EQ(r.page(g).body.back().section, SectionKind::GroupFooter);
        EXPECT_EQ(pages[size_t(g)], groups[g].rows);
        EXPECT_EQ(texts.count(groups[g].railLine), 1);  // the heading only: rows do not repeat it
        EXPECT_EQ(TextsFrom(texts, "Total Items", 6), groups[g].totals);
        EXPECT_EQ(texts.mid(2, 3), QStringList({QString::number(g + 1), "of", "3"}));
    }
    EXPECT_TRUE(r.pageTexts(1).contains("(4.50)"));  // the row itself, "0.00;(0.00)"

    const QStringList summary = r.pageTexts(2);
    EXPECT_EQ(r.page(2).body.size(), 1u);
    EXPECT_EQ(TextsFrom(summary, "Total Rolling Stock", 6),
              QStringList(
                  {"Total Rolling Stock", "4", "Total Original Cost", "27.50", "Total Current Value", "47.00"}));
}

TEST(ReportLayout, ALongGroupRunsOverPagesWithoutSplittingARow)
{
    std::vector<samples::Item> items(40, {"Union Pacific", 10, 15});
    const Report r(samples::Grouped(), samples::GroupedRows(items), samples::kLetter);
    ASSERT_EQ(r.childRowCount(0), 40);
    // 8994 twips of room: the group header (1164) and 15 rows, then 17 rows, then 8 rows and the footer.
    const auto pages = DetailRowsByPage(r);
    ASSERT_EQ(r.pageCount(), 4);
    EXPECT_EQ(pages[0].size(), 15u);
    EXPECT_EQ(pages[1].size(), 17u);
    EXPECT_EQ(pages[2].size(), 8u);
    EXPECT_EQ(r.page(2).body.back().section, SectionKind::GroupFooter);
    EXPECT_EQ(pages[1].front(), 15);
    EXPECT_EQ(pages[2].back(), 39);
    ExpectNothingSplit(r);
    EXPECT_EQ(TextsFrom(r.pageTexts(2), "Total Items", 2), QStringList({"Total Items", "40"}));
}

TEST(ReportLayout, PaperSizesAndTheDesignsTheRunTimeRefuses)
{
    const Report letter(samples::Listing(), samples::ListingRows(1), samples::kLetter);
    EXPECT_EQ(letter.paperTwips(), QSize(15840, 12240));
    const Report a4(samples::Listing(), samples::ListingRows(1), QPageSize(QPageSize::A4));
    EXPECT_EQ(a4.paperTwips(), QSize(16838, 11906));

    auto tooWide = samples::Listing();
    tooWide.reportWidth = 15840 - 900 + 1;  // one twip more than fits between 400 and 500
    auto portrait = samples::Listing();
    portrait.orientation = report::Orientation::Portrait;
    auto unknownColumn = samples::Listing();
    unknownColumn.detail.controls.push_back(report::TextBox("NoSuchColumn", {0, 0, 100, 100}));
    auto boundInHeader = samples::Listing();
    boundInHeader.pageHeader.controls.push_back(report::TextBox("ItemID", {0, 0, 100, 100}));
    auto unknownChapter = samples::Grouped();
    unknownChapter.childMember = "cmdNoSuchChild";

    struct Case {
        const char* what;
        report::Design design;
        ado::RecordsetPtr rows;
        int32_t error;
    };
    const Case cases[] = {
        {"too wide", tooWide, samples::ListingRows(1), report::errReportTooWide},
        {"portrait", portrait, samples::ListingRows(1), report::errReportTooWide},
        {"unknown column", unknownColumn, samples::ListingRows(0), 3265},
        {"text box in the page header", boundInHeader, samples::ListingRows(1), report::errBoundControlPlace},
        {"unknown chapter", unknownChapter, samples::GroupedRows({{"Wabash", 1, 1}}), 3265},
        {"no rows at all", samples::Listing(), nullptr, rt::errObjectNotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Report r(c.design, c.rows, samples::kLetter);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << e.description().toStdString();
        }
    }
    // What does not fit on Letter may fit on A4.
    EXPECT_NO_THROW(Report(tooWide, samples::ListingRows(1), QPageSize(QPageSize::A4)));
}

namespace {

// The ascent of Arial at `points` on a device of one dot per twip.
double AscentInTwips(double points)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(report::TwipsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(report::TwipsPerInch / 0.0254));
    return QFontMetricsF(rt::MakeFont("Arial", points), &device).ascent();
}

}  // namespace

// A text wider than its box shows its beginning, never past the box nor cut at either end: in a smaller size
// of its font, on its baseline, down to 6 point, and below that at 6 point, ended with an ellipsis, from the
// box's left edge. Texts that fit stay as the design aligns them; numbers keep their own way of fitting.
TEST(ReportLayout, ATextWiderThanItsBoxShrinksThenEndsWithAnEllipsis)
{
    enum class Shown { AsDesigned, Smaller, Ellipsis, Marks };
    const QString longest = QStringLiteral("The Atchison, Topeka and Santa Fe Railway Company, with the Gulf, Colorado "
                                           "and Santa Fe and every branch line it ran");
    const struct {
        const char* what;
        const char* field;  // a box of the sample listing: RailLine 2448 twips, Manufacturer 2016, cost 810
        QVariant value;
        Shown shown;
        QString text;  // as printed; empty: the value as stored
    } cases[] = {
        {"a name that fits", "RailLine", "Union Pacific", Shown::AsDesigned, {}},
        {"a rail line in its column", "RailLine", "Atchison, Topeka and Santa Fe Railway", Shown::Smaller, {}},
        {"an accessory's name", "RailLine", "Operating Gateman with extra long name 0", Shown::Smaller, {}},
        {"a track type", "Manufacturer", "FasTrack 10 inch straight section", Shown::Smaller, {}},
        {"a text 6 point cannot hold", "RailLine", longest, Shown::Ellipsis, {}},
        {"one long word", "Manufacturer", "Chicagoburlingtonandquincyrailroadcompanyofillinois", Shown::Ellipsis, {}},
        {"lines and tabs, on one line", "RailLine", "Santa Fe\nAT&SF\tline", Shown::AsDesigned, "Santa Fe AT&SF line"},
        {"an empty text", "RailLine", "", Shown::AsDesigned, {}},
        {"a number that shrinks", "OriginalCost", 10000032.0, Shown::Smaller, "$10,000,032.00"},
        {"a number no size fits", "OriginalCost", 1e13, Shown::Marks, {}},
        {"a number stored as text", "CarNumber", "1000", Shown::AsDesigned, {}},
    };
    std::vector<QVariantList> rows;
    for (const auto& c : cases) {
        rows.push_back(samples::ItemRow(int(rows.size()), {QStringLiteral("Union Pacific"), 1, 2}));
        rows.back()[samples::kItemColumns.indexOf(c.field)] = c.value;
    }
    const Report r(samples::Listing(), ado::Recordset::FromRows(samples::kItemColumns, rows), samples::kLetter);
    ASSERT_EQ(r.pageCount(), 1);
    const double designed = 8.25;

    for (const double dpi : {double(report::TwipsPerInch), 96.0}) {
        const std::vector<report::PlacedText> placed = r.placedTexts(0, dpi);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(QString("%1 at %2 dpi").arg(c.what).arg(dpi).toStdString());
            // The box of row i bound to the field.
            int top = -1;
            for (const Placement& p : r.page(0).body)
                if (p.section == SectionKind::Detail && p.row == int(i))
                    top = p.top;
            const report::PlacedText* t = nullptr;
            for (const report::PlacedText& p : placed)
                if (p.control->kind == report::Kind::TextBox && p.control->text == c.field &&
                    p.box.top() == top + p.control->rect.top)
                    t = &p;
            const QString stored = c.value.typeId() == QMetaType::QString ? c.value.toString() : QString();
            if (c.shown == Shown::AsDesigned && stored.isEmpty()) {
                EXPECT_EQ(t, nullptr) << "nothing printed";
                continue;
            }
            ASSERT_NE(t, nullptr);
            const QString expected = c.text.isEmpty() ? stored : c.text;
            EXPECT_GE(t->line.left(), t->box.left() - 0.01);
            EXPECT_LE(t->line.right(), t->box.right() + 0.01);
            switch (c.shown) {
            case Shown::AsDesigned:
                EXPECT_EQ(t->text, expected);
                EXPECT_EQ(t->points, designed);
                EXPECT_NEAR(t->line.center().x(), t->box.center().x(), 0.5) << "centred as designed";
                break;
            case Shown::Smaller:
                EXPECT_EQ(t->text, expected);
                EXPECT_LT(t->points, designed);
                EXPECT_GE(t->points, c.field == QLatin1String("OriginalCost") ? 4 : 6);
                EXPECT_EQ(std::fmod(t->points, 0.25), 0) << t->points;
                if (dpi == report::TwipsPerInch) {
                    EXPECT_NEAR(t->line.top() + AscentInTwips(t->points), t->box.top() + AscentInTwips(designed), 1)
                        << "on the baseline";
                }
                break;
            case Shown::Ellipsis:
                ASSERT_TRUE(t->text.endsWith(QChar(0x2026))) << t->text.toStdString();
                EXPECT_TRUE(stored.startsWith(t->text.chopped(1))) << t->text.toStdString();
                EXPECT_FALSE(t->text.chopped(1).endsWith(' '));
                EXPECT_GT(t->text.size(), 10);
                EXPECT_EQ(t->points, 6);
                EXPECT_NEAR(t->line.left(), t->box.left(), 0.01) << "from the box's left edge";
                EXPECT_GT(t->line.width(), 0.85 * t->box.width()) << "as much as fits";
                break;
            case Shown::Marks:
                EXPECT_TRUE(QRegularExpression("^#+$").match(t->text).hasMatch()) << t->text.toStdString();
                break;
            }
        }
    }
}
