/*
 * Builds report designs as plain data, bands with heights and lists of controls measured in twips,
 * and recordsets whose column names are the fields those controls bind to. In each design one
 * column table drives both the headings and the detail cells, so the two stay aligned. Listing
 * takes the flat rows of ListingRows, while Grouped needs the parent and child rows of
 * GroupedRows. A design comes back by value, so a test can alter its copy before laying it out.
 * The layout tests depend on the band heights, the control order and the generated values.
 */
#pragma once
// Two sample designs in the shape of the collection reports (a listing, and a report in groups with
// child rows), and rows made up for them.
#include "ado/ado.h"
#include "report/design.h"

#include <QDate>
#include <QPageSize>
#include <QString>
#include <algorithm>
#include <map>
#include <vector>

namespace samples {

using report::Align;
using report::Font;
using report::HLine;
using report::Label;
using report::VLine;

// Named upright here; with the orientation the designs leave at its default, a page comes out
// 15840 twips wide and 12240 high.
inline const QPageSize kLetter(QPageSize::Letter);

inline const Font kTitle{"Arial", 15.75, true};
inline const Font kSubTitle{"Arial", 14.25, true};
inline const Font kBold{"Arial", 8.25, true};
inline const Font kTotals{"Arial", 9.75, true};

// Edges are in twips, and the width is right - left. Neighbours share an edge, so drawing only
// each left rule is enough until the last column, whose right edge needs a rule of its own.
struct Column {
    int left, right;
    const char* heading;
    // Must be a name in kItemColumns; a column the rows lack makes building the report fail with
    // error 3265.
    const char* field;
    // A part after a semicolon formats negatives: -3 prints as ($3.00) with the Value format of
    // the listing, but as -$3.00 with its Cost format, which has one part. Empty prints the value
    // as stored.
    const char* format;
};

// A listing of locomotives, one ruled row per item, totals at the end.
inline report::Design Listing(const QString& title = QStringLiteral("Ann Smith Collection  -  Locomotives"))
{
    const std::vector<Column> columns = {
        {144, 1008, "ID No.", "ItemID", ""},
        {1008, 3024, "Manufacturer", "Manufacturer", ""},
        {3024, 5472, "Rail Line", "RailLine", ""},
        {5472, 6480, "Gauge", "Gauge", ""},
        {6480, 7200, "Curve", "Curve", ""},
        {7200, 8208, "Power", "CarType", ""},
        {8208, 9216, "Number", "CarNumber", ""},
        {9216, 10080, "Cost", "OriginalCost", "\"$\"#,##0.00"},
        {10080, 10944, "Value", "CurrentValue", "\"$\"#,##0.00;(\"$\"#,##0.00)"},
        {10944, 12096, "Accquired", "DateAccquired", "M/d/yyyy"},
        {12096, 12672, "Box", "Box", ""},
        {12672, 14400, "Condition", "Condition", ""},
    };
    report::Design d;
    d.name = QStringLiteral("rptLoco");
    d.title = title;
    // The side margins of 400 and 500 leave 15840 - 900 = 14940 twips on Letter, and a wider
    // report is refused.
    d.reportWidth = 14595;
    d.margins = {400, 1000, 500, 500};

    d.pageHeader.height = 1308;
    // The order matters to the tests, which expect the first four texts of a page to be title,
    // page number, "of" and page count.
    d.pageHeader.controls = {
        Label("%i", {1537, 0, 11520, 435}, Align::Center, kTitle),
        Label("%p", {144, 576, 285, 285}, Align::Center),
        Label("of", {432, 576, 285, 285}, Align::Center),
        Label("%P", {720, 576, 300, 285}, Align::Center),
        Label("%D", {8784, 576, 5616, 285}, Align::Right, kBold),
        HLine(864, 144, 14394),
        HLine(1296, 144, 14394),
    };
    // This assigns the whole section, so the controls have to be filled in afterwards or they
    // would be lost.
    d.detail = {.height = 504, .keepTogether = true};
    d.detail.controls = {HLine(0, 144, 14394), HLine(432, 144, 14394)};
    for (const Column& c : columns) {
        d.pageHeader.controls.push_back(VLine(c.left, 864, 1296));
        d.pageHeader.controls.push_back(Label(c.heading, {c.left, 1008, c.right - c.left, 285}, Align::Center, kBold));
        d.detail.controls.push_back(VLine(c.left, 0, 430));
        // Amounts are told by the end of the field name. Their box is 810 twips in a column of
        // 864, which keeps right-aligned digits 54 twips off the rule.
        const bool money = QString(c.field).endsWith("Cost") || QString(c.field).endsWith("Value");
        d.detail.controls.push_back(report::TextBox(c.field, {c.left, 144, money ? 810 : c.right - c.left, 285},
                                                    c.format, money ? Align::Right : Align::Center));
    }
    d.pageHeader.controls.push_back(VLine(14400, 864, 1296));
    d.detail.controls.push_back(VLine(14400, 0, 430));

    d.pageFooter = {.height = 450, .pageBreakAfter = true};
    d.pageFooter.controls = {
        HLine(0, 144, 14394),
        Label("Page", {144, 144, 435, 285}),
        Label("%p", {576, 144, 435, 285}, Align::Center),
        Label("of", {1008, 144, 285, 285}, Align::Center),
        Label("%P", {1296, 144, 435, 285}, Align::Center),
        Label("Kestrova", {5857, 144, 2880, 285}, Align::Center),
    };
    // After 17 rows, 8982 - 17 * 504 = 414 twips remain on a page, too few for this band, so a
    // listing of exactly 17 rows gets a second page holding only the totals.
    d.reportFooter.height = 450;
    d.reportFooter.controls = {
        Label("Total Items", {144, 144, 1215, 285}, Align::Left, kTotals),
        report::RowCount({1440, 144, 570, 285}, "0", Align::Left, kTotals),
        Label("Total Cost", {2448, 144, 1215, 285}, Align::Left, kTotals),
        report::Sum("OriginalCost", {3744, 144, 870, 285}, "#,##0.00", Align::Left, kTotals),
        Label("Total Value", {4896, 144, 1215, 285}, Align::Left, kTotals),
        report::Sum("CurrentValue", {6192, 144, 870, 285}, "#,##0.00", Align::Left, kTotals),
    };
    return d;
}

// Rolling stock in groups under rail-line headings; each group ends its page; a summary at the end.
inline report::Design Grouped(const QString& title = QStringLiteral("Ann Smith Collection  -  Rolling Stock"))
{
    // RailLine has no column here because the group header prints it once for all its rows.
    const std::vector<Column> columns = {
        {288, 2880, "Manufacturer", "Manufacturer", ""},
        {2880, 3888, "Number", "CarNumber", ""},
        {3888, 5040, "Gauge", "Gauge", ""},
        {5040, 5760, "Curve", "Curve", ""},
        {5760, 7776, "Type", "CarType", ""},
        {7776, 9072, "Accquired On", "DateAccquired", "MM/dd/yyyy"},
        {9072, 10944, "Condition", "Condition", ""},
        {10944, 11664, "Box", "Box", ""},
        {11664, 12672, "Cost", "OriginalCost", "0.00;(0.00)"},
        {12672, 13680, "Value", "CurrentValue", "0.00;(0.00)"},
    };
    report::Design d;
    d.name = QStringLiteral("rptCarRailLine");
    d.title = title;
    d.reportWidth = 14000;
    d.margins = {400, 1000, 500, 500};
    // Names the parent column that holds the child rows. It must match the name given in
    // GroupedRows, or building the report fails with error 3265.
    d.childMember = QStringLiteral("cmdRailLine");

    d.pageHeader.height = 1296;
    d.pageHeader.controls = {
        Label("%i", {1240, 0, 11520, 435}, Align::Center, kTitle),
        Label("Rolling Stock By Rail Line", {4480, 576, 5040, 435}, Align::Center, kSubTitle),
        Label("%p", {288, 1008, 285, 285}, Align::Center),
        Label("of", {576, 1008, 300, 285}, Align::Center),
        Label("%P", {864, 1008, 285, 285}, Align::Center),
        Label("%D", {9360, 1008, 4320, 285}, Align::Right, kBold),
        HLine(1296, 288, 13680),
    };
    d.groupHeader.height = 1164;
    d.groupHeader.controls = {
        report::TextBox("RailLine", {288, 144, 8352, 435}, "", Align::Left, kSubTitle),
        HLine(720, 288, 13683),
        HLine(1152, 288, 13683),
    };
    // A page has room for 8994 twips, so 17 rows leave 494, just 6 short of another row. Small
    // changes to these heights move rows between pages.
    d.detail = {.height = 500, .keepTogether = true};
    d.detail.controls = {HLine(0, 288, 13683), HLine(432, 288, 13683)};
    for (const Column& c : columns) {
        d.groupHeader.controls.push_back(VLine(c.left, 720, 1155));
        d.groupHeader.controls.push_back(Label(c.heading, {c.left, 864, c.right - c.left, 285}, Align::Center, kBold));
        d.detail.controls.push_back(VLine(c.left, 0, 430));
        // Text starts 144 twips inside its column and runs to the right rule: Manufacturer spans
        // 432 to 2880. Amounts start at the left rule and end 144 short of the right one: Cost
        // spans 11664 to 12528.
        const bool money = QString(c.field).endsWith("Cost") || QString(c.field).endsWith("Value");
        d.detail.controls.push_back(
            report::TextBox(c.field, {c.left + (money ? 0 : 144), 144, money ? 864 : c.right - c.left - 144, 285},
                            c.format, money ? Align::Right : Align::Left));
    }
    d.groupHeader.controls.push_back(VLine(13680, 720, 1155));
    d.detail.controls.push_back(VLine(13680, 0, 430));

    // The count and sums here cover the child rows of one group. The page break puts the next
    // group, or the summary, on a fresh page.
    d.groupFooter = {.height = 445, .pageBreakAfter = true};
    d.groupFooter.controls = {
        HLine(0, 288, 13683),
        Label("Total Items", {288, 144, 1215, 285}, Align::Left, kTotals),
        report::RowCount({1584, 144, 570, 285}, "0", Align::Left, kTotals),
        Label("Total Current Value", {2448, 144, 1950, 285}, Align::Left, kTotals),
        report::Sum("CurrentValue", {4464, 144, 1440, 285}, "#,##0.00;(#,##0.00)", Align::Left, kTotals),
        Label("Total Original Cost", {6192, 144, 1950, 285}, Align::Left, kTotals),
        report::Sum("OriginalCost", {8208, 144, 1440, 285}, "#,##0.00;(#,##0.00)", Align::Left, kTotals),
    };
    d.pageFooter = {.height = 450, .pageBreakAfter = true};
    d.pageFooter.controls = {
        HLine(0, 0, 14000),
        Label("Kestrova", {5853, 144, 2295, 285}, Align::Center),
    };
    // The same functions here run over the child rows of all groups: groups of three cars and one
    // car count as 4, not 2. The break after this last band adds no empty page.
    d.reportFooter = {.height = 1740, .pageBreakAfter = true};
    d.reportFooter.controls = {
        Label("Rolling Stock Summary", {5058, 144, 3885, 435}, Align::Center, kSubTitle),
        Label("Total Rolling Stock", {432, 576, 1950, 285}, Align::Left, kTotals),
        report::RowCount({2448, 576, 720, 285}, "", Align::Left, kTotals),
        Label("Total Original Cost", {432, 1008, 1950, 285}, Align::Left, kTotals),
        report::Sum("OriginalCost", {2448, 1008, 1440, 285}, "#,##0.00;(#,##0.00)", Align::Left, kTotals),
        Label("Total Current Value", {432, 1440, 1950, 285}, Align::Left, kTotals),
        report::Sum("CurrentValue", {2448, 1440, 1440, 285}, "#,##0.00;(#,##0.00)", Align::Left, kTotals),
    };
    return d;
}

// The order must match the values in ItemRow; tests also replace cost and value by position, 7 and
// 8.
inline const QStringList kItemColumns = {"ItemID",       "Manufacturer",  "RailLine",  "Gauge",
                                         "Curve",        "CarType",       "CarNumber", "OriginalCost",
                                         "CurrentValue", "DateAccquired", "Box",       "Condition"};

struct Item {
    QString railLine;
    double cost;
    double value;
};

// Everything but the rail line and the amounts follows from i, which must not be negative because
// it indexes makers. Row 6 gives KSL-7, Bachmann, number 1006, 13 March 2012 and NO. Makers repeat
// after 5 rows, dates after 300.
inline QVariantList ItemRow(int i, const Item& item)
{
    static const char* makers[] = {"Lionel", "Bachmann", "Athearn", "Walthers", "Kato"};
    return {QStringLiteral("KSL-%1").arg(i + 1),
            QString(makers[i % 5]),
            item.railLine,
            QStringLiteral("HO"),
            QStringLiteral("18\""),
            QStringLiteral("Diesel"),
            QString::number(1000 + i),
            item.cost,
            item.value,
            QDate(2012, 3, 7).addDays(i % 300),
            i % 2 ? QStringLiteral("YES") : QStringLiteral("NO"),
            QStringLiteral("Excellent")};
}

// `count` listing rows: the cost of row i is i + 1, its value 2 * (i + 1).
inline ado::RecordsetPtr ListingRows(int count)
{
    // A count of 0 still gives a recordset with its columns, so field names can be checked without
    // rows.
    std::vector<QVariantList> rows;
    rows.reserve(size_t(count));
    // Totals are easy to work out: costs add up to count * (count + 1) / 2, so 60 rows give 1830,
    // and values to twice that, 3660.
    for (int i = 0; i < count; ++i)
        rows.push_back(ItemRow(i, {QStringLiteral("Union Pacific"), double(i + 1), double(2 * (i + 1))}));
    return ado::Recordset::FromRows(kItemColumns, std::move(rows));
}

// Parent rows (RailLine, cmdRailLine) in rail-line order, one per rail line, each holding its items as
// child rows: the grouping form of the rows.
inline ado::RecordsetPtr GroupedRows(const std::vector<Item>& items)
{
    // The map sorts by rail line whatever the input order, while items within a line keep theirs.
    std::map<QString, std::vector<QVariantList>> groups;
    // The index runs over the whole list and does not restart per group, so item numbers stay
    // unique across groups.
    for (size_t i = 0; i < items.size(); ++i)
        groups[items[i].railLine].push_back(ItemRow(int(i), items[i]));
    std::vector<QVariantList> parents;
    // Bound by non-const reference so that the rows can be moved out; the map is not read again
    // afterwards.
    for (auto& [railLine, rows] : groups) {
        auto child = ado::Recordset::FromRows(kItemColumns, std::move(rows));
        parents.push_back({railLine, QVariant::fromValue(child)});
    }
    return ado::Recordset::FromRows({"RailLine", "cmdRailLine"}, std::move(parents));
}

}  // namespace samples
