// The eight report designs as tables.
#include "ReportDesigns.h"

#include "forms/modGlobal.h"

#include <algorithm>

namespace reports {

using report::Align;
using report::Font;
using report::HLine;
using report::Label;
using report::VLine;

namespace {

// Both layouts share these fonts, patterns and names. They are file-level objects built during
// static initialisation, so no design may be made from another source file's static initialiser:
// the strings might not exist yet.
const Font kTitle{QStringLiteral("Arial"), 15.75, true};
const Font kSubTitle{QStringLiteral("Arial"), 14.25, true};
const Font kBold{QStringLiteral("Arial"), 8.25, true};
const Font kTotals{QStringLiteral("Arial"), 9.75, true};
const QString kProgramName = QStringLiteral("Kestrova");
const QString kWebAddress;  // the maker's web address: none is printed

const QString kDollars = QStringLiteral("\"$\"#,##0.00");
// The quotes keep the dollar sign literal, and the part after the semicolon is the pattern for
// negative numbers: -5 becomes ($5.00) here. The rolling stock listings use the pattern without
// that part; track and accessories use this one.
const QString kDollarsParens = QStringLiteral("\"$\"#,##0.00;(\"$\"#,##0.00)");
const QString kDate = QStringLiteral("M/d/yyyy");
const QString kAmount = QStringLiteral("#,##0.00");
// The grouped reports pad day and month, so March 7 prints as 03/07 where kDate gives 3/7.
const QString kGroupDate = QStringLiteral("MM/dd/yyyy");
const QString kGroupAmount = QStringLiteral("0.00;(0.00)");
const QString kGroupTotal = QStringLiteral("#,##0.00;(#,##0.00)");

// Left and right are absolute positions in twips across the report, not widths. Neighbours share
// an edge: the layouts draw a rule at each left edge only, so a column must begin where the one
// before it ends. The field both names the data to print and, with "txt" in front, the control.
struct Column {
    int left;
    int right;
    QString heading;
    QString field;
    QString format;
};

// The one test for what counts as money. It sets the alignment of a cell and the amount flag of
// both cells and totals, so a new money column must be added here or its total will be summed
// differently from the way its cells print. TrackPieces is not money: its cells are centred and
// its total is a plain sum.
bool IsMoney(const QString& field)
{
    return field == QLatin1String("OriginalCost") || field == QLatin1String("CurrentValue");
}

// A total of a column; an amount column's prints what its rows' cells add up to, or "#" marks.
report::Control Total(const QString& field, report::Rect rect, const QString& format)
{
    report::Control sum = report::Sum(field, rect, format, Align::Left, kTotals);
    sum.amount = IsMoney(field);
    return sum;
}

// A cell's text stands clear of the rules of its column, whatever its length: the box of an amount, and of a
// text centred in its column, keeps this far inside them on either side.
constexpr int kCellInset = 60;
report::Rect CellBox(const Column& c)
{
    // For the Cost column from 9216 to 10368 this gives left 9276 and width 1032, ending at 10308.
    // A column must be wider than 120 or nothing is left of the box. Top 144 plus height 285 ends
    // at 429, just above the row's lower rule at 432.
    return {c.left + kCellInset, 144, c.right - c.left - 2 * kCellInset, 285};
}

QString Title(const QString& name)
{
    // The owner's name is read on each call, so a design made after the name changes carries the
    // new one. An unknown report name gives no error: ReportByName falls back to its first entry,
    // and the title would be that of the locomotive report.
    return strOwnerName + ReportByName(name).titleSuffix;
}

// The shape the five listings share; `columns` in order, the last one ending at 14400.
struct ListingShape {
    QString name;
    std::vector<Column> columns;
    // The title is centred between these two edges. Their midpoint, 7297, is the middle of the
    // 14595 wide report, so move both by equal amounts in opposite directions to keep it centred.
    int titleLeft = 1537;
    int titleRight = 13057;
    // The date is right-aligned in a box that always ends at 14400, so this changes only the room
    // it has, not where its text ends.
    int dateLeft = 8640;
    // Must stay above 432, where the row's lower rule is drawn; the rest is the gap before the
    // next row, 72 at this default.
    int detailHeight = 504;
    int pageFooterHeight = 450;
    bool footerBreak = false;
    int itemsWidth = 570;
    // Chooses the report footer with a third total, for pieces, and the tighter positions that
    // make room for it.
    bool track = false;
};

// Builds one flat listing band by band. The column list drives the page header and the detail row
// together, so headings, rules and cells cannot drift apart; the footers use fixed positions and
// must be checked by hand when widths change.
report::Design Listing(const ListingShape& s)
{
    report::Design d;
    d.name = s.name;
    d.title = Title(s.name);
    // The same width stands in this report's entry in Reports(); change both together.
    d.reportWidth = 14595;
    d.margins = {400, 1000, 500, 500};
    d.orientation = report::Orientation::Landscape;

    d.pageHeader.height = 1308;
    // The percent codes are filled in when the report is printed, and their case matters: %p is
    // the current page, %P the number of pages.
    d.pageHeader.controls = {
        Label(QStringLiteral("%i"), {s.titleLeft, 0, s.titleRight - s.titleLeft, 435}, Align::Center, kTitle),
        Label(QStringLiteral("%p"), {144, 576, 285, 285}, Align::Center),
        Label(QStringLiteral("of"), {432, 576, 285, 285}, Align::Center),
        Label(QStringLiteral("%P"), {720, 576, 300, 285}, Align::Center),
        Label(QStringLiteral("%D"), {s.dateLeft, 576, 14400 - s.dateLeft, 285}, Align::Right, kBold),
        HLine(864, 144, 14394),
        HLine(1296, 144, 14394),
    };
    // This assignment replaces the whole band, controls included, so it has to come before any
    // control is added. The same holds for the footers below.
    d.detail = {.height = s.detailHeight, .keepTogether = true};
    d.detail.controls = {HLine(0, 144, 14394), HLine(432, 144, 14394)};
    for (const Column& c : s.columns) {
        // Decided by the printed heading, not by the field, so rewording either of these headings
        // also changes the height of its label.
        const bool tall = c.heading == QLatin1String("Manufacturer") || c.heading == QLatin1String("Box");
        d.pageHeader.controls.push_back(VLine(c.left, 864, 1296));
        d.pageHeader.controls.push_back(
            Label(c.heading, {c.left, 1008, c.right - c.left, tall ? 300 : 285}, Align::Center, kBold));
        d.detail.controls.push_back(VLine(c.left, 0, 430));
        const bool money = IsMoney(c.field);
        report::Control box = report::TextBox(c.field, CellBox(c), c.format, money ? Align::Right : Align::Center);
        // The name is derived from the field, so a field used in two columns of one design would
        // give two controls the same name.
        box.name = QStringLiteral("txt") + c.field;
        box.amount = money;
        // The list keeps a copy of the box: name and amount flag must be set before this line.
        d.detail.controls.push_back(box);
    }
    // The loop draws left edges only; these two rules close the table on the right. They are fixed
    // at 14400 and do not follow the last column.
    d.pageHeader.controls.push_back(VLine(14400, 864, 1296));
    d.detail.controls.push_back(VLine(14400, 0, 430));

    d.pageFooter = {.height = s.pageFooterHeight, .pageBreakAfter = true};
    d.pageFooter.controls = {
        HLine(0, 144, 14394),
        Label(QStringLiteral("Page"), {144, 144, 435, 285}),
        Label(QStringLiteral("%p"), {576, 144, 435, 285}, Align::Center),
        Label(QStringLiteral("of"), {1008, 144, 285, 285}, Align::Center),
        Label(QStringLiteral("%P"), {1296, 144, 435, 285}, Align::Center),
        Label(kProgramName, {5857, 144, 2880, 285}, Align::Center),
        Label(kWebAddress, {12240, 144, 2160, 285}),
    };

    d.reportFooter = {.height = 450, .pageBreakAfter = s.footerBreak};
    d.reportFooter.controls = {
        Label(QStringLiteral("Total Items"), {144, 144, 1215, 285}, Align::Left, kTotals),
        report::RowCount({1440, 144, s.itemsWidth, 285}, QStringLiteral("0"), Align::Left, kTotals),
    };
    // Places a caption and its sum on one line, the caption ending 60 before the value: for 2448
    // and 3744 the label is 1236 wide and ends at 3684. Nothing here checks that the value stays
    // clear of the next label; the caller's numbers must see to that.
    auto total = [&](const QString& caption, int labelX, const QString& field, int valueX, int width,
                     const QString& format) {
        d.reportFooter.controls.push_back(
            Label(caption, {labelX, 144, valueX - labelX - 60, 285}, Align::Left, kTotals));
        d.reportFooter.controls.push_back(Total(field, {valueX, 144, width, 285}, format));
    };
    // Each total has the room up to the next label, or to the report's right edge: the largest total that prints
    // (below 10^15) prints in full, and a total of thousands of pieces too.
    if (s.track) {
        total(QStringLiteral("Total Pieces"), 2304, QStringLiteral("TrackPieces"), 3600, 1005, QStringLiteral("#,##0"));
        // The cost runs from 6192 to 9732, 60 short of the next label at 9792, and the value from
        // 11088 to 14400, the table's right edge.
        total(QStringLiteral("Total Cost"), 4896, QStringLiteral("OriginalCost"), 6192, 3540, kAmount);
        total(QStringLiteral("Total Value"), 9792, QStringLiteral("CurrentValue"), 11088, 3312, kAmount);
    } else {
        // Without pieces, the cost ends at 7284, 60 before the label at 7344, and the value again
        // ends at 14400.
        total(QStringLiteral("Total Cost"), 2448, QStringLiteral("OriginalCost"), 3744, 3540, kAmount);
        total(QStringLiteral("Total Value"), 7344, QStringLiteral("CurrentValue"), 8640, 5760, kAmount);
    }
    return d;
}

// Locomotives, rolling stock and sets: one layout, two columns differ.
std::vector<Column> RollingColumns(const QString& typeHeading, const QString& typeField, const QString& numberField)
{
    // Field strings must match the names in the data exactly, spelling included. Headings are
    // printed text, except that Listing compares two of them to pick a label height.
    return {
        {144, 1008, QStringLiteral("ID No."), QStringLiteral("ItemID"), {}},
        {1008, 3024, QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), {}},
        {3024, 5472, QStringLiteral("Rail Line"), QStringLiteral("RailLine"), {}},
        {5472, 6480, QStringLiteral("Gauge"), QStringLiteral("Gauge"), {}},
        {6480, 7200, QStringLiteral("Curve"), QStringLiteral("Curve"), {}},
        {7200, 8208, typeHeading, typeField, {}},
        {8208, 9216, QStringLiteral("Number"), numberField, {}},
        {9216, 10368, QStringLiteral("Cost"), QStringLiteral("OriginalCost"), kDollars},
        {10368, 11520, QStringLiteral("Value"), QStringLiteral("CurrentValue"), kDollars},
        {11520, 12672, QStringLiteral("Accquired"), QStringLiteral("DateAccquired"), kDate},
        {12672, 13248, QStringLiteral("Box"), QStringLiteral("Box"), {}},
        {13248, 14400, QStringLiteral("Condition"), QStringLiteral("Condition"), {}},
    };
}

// The three grouped reports share one layout.
struct GroupShape {
    QString name;
    // Names the child rows printed inside each group. The command in Reports() that supplies the
    // groups is this name followed by "_Grouping".
    QString childMember;
    QString subTitle;
    QString typeHeading;
    QString numberField;
    QString summaryCaption;
    QString countCaption;
    int groupHeaderHeight = 1164;
    int groupFooterHeight = 445;
    int pageFooterHeight = 450;
    int railLineWidth = 7050;
    // An upper limit only: Grouped cuts it to what the column can hold, 2388, so both 2460 and the
    // 2448 of rptCarRailLine come out as 2388.
    int manufacturerWidth = 2460;
    bool valueBeforeCost = false;  // group footer order: items, value, cost (else items, cost, value)
    int webLeft = 288;
    // The program name's box is 2295 wide, so from 5853 its middle is at 7000, the centre of the
    // 14000 wide report.
    int programLeft = 5853;
    int summaryLabelX = 432;
    int summaryValueX = 2448;
};

// Builds a report of groups, each with its own heading, rows and totals, followed by one summary.
// Unlike Listing, the column headings stand in the group header, so they are repeated for each
// group and not for each page.
report::Design Grouped(const GroupShape& s)
{
    const std::vector<Column> columns = {
        {288, 2880, QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), {}},
        {2880, 3888, QStringLiteral("Number"), s.numberField, {}},
        {3888, 5040, QStringLiteral("Gauge"), QStringLiteral("Gauge"), {}},
        {5040, 5760, QStringLiteral("Curve"), QStringLiteral("Curve"), {}},
        {5760, 7776, s.typeHeading, QStringLiteral("CarType"), {}},
        {7776, 9072, QStringLiteral("Accquired On"), QStringLiteral("DateAccquired"), kGroupDate},
        {9072, 10656, QStringLiteral("Condition"), QStringLiteral("Condition"), {}},
        {10656, 11376, QStringLiteral("Box"), QStringLiteral("Box"), {}},
        {11376, 12528, QStringLiteral("Cost"), QStringLiteral("OriginalCost"), kGroupAmount},
        {12528, 13680, QStringLiteral("Value"), QStringLiteral("CurrentValue"), kGroupAmount},
    };
    report::Design d;
    d.name = s.name;
    d.title = Title(s.name);
    d.reportWidth = 14000;
    d.margins = {400, 1000, 500, 500};
    d.orientation = report::Orientation::Landscape;
    // Without this the detail band would have no link to the rows below each group record.
    d.childMember = s.childMember;

    d.pageHeader.height = 1296;
    d.pageHeader.controls = {
        Label(QStringLiteral("%i"), {1240, 0, 11520, 435}, Align::Center, kTitle),
        Label(s.subTitle, {4480, 576, 5040, 435}, Align::Center, kSubTitle),
        Label(QStringLiteral("%p"), {288, 1008, 285, 285}, Align::Center),
        Label(QStringLiteral("of"), {576, 1008, 300, 285}, Align::Center),
        Label(QStringLiteral("%P"), {864, 1008, 285, 285}, Align::Center),
        Label(QStringLiteral("%D"), {9360, 1008, 4320, 285}, Align::Right, kBold),
        HLine(1296, 288, 13680),
    };

    report::Control railLine = report::TextBox(QStringLiteral("RailLine"), {288, 144, s.railLineWidth, 435}, {},
                                               Align::Left, kSubTitle);
    railLine.name = QStringLiteral("txtRailLine");
    d.groupHeader.height = s.groupHeaderHeight;
    // The control is copied into the list here, so its name has to be set beforehand. The two
    // rules enclose the column headings, whose text runs from 864 to 1149.
    d.groupHeader.controls = {railLine, HLine(720, 288, 13683), HLine(1152, 288, 13683)};

    d.detail = {.height = 500, .keepTogether = true};
    d.detail.controls = {HLine(0, 288, 13683), HLine(432, 288, 13683)};
    for (const Column& c : columns) {
        d.groupHeader.controls.push_back(VLine(c.left, 720, 1155));
        d.groupHeader.controls.push_back(Label(c.heading, {c.left, 864, c.right - c.left, 285}, Align::Center, kBold));
        d.detail.controls.push_back(VLine(c.left, 0, 430));
        // The boxes start one step inside their column, except the box and money columns, and end clear of its
        // right rule.
        report::Rect place{c.left + 144, 144, c.right - kCellInset - c.left - 144, 285};
        Align align = Align::Left;
        // The default box for Gauge, 3888 to 5040, starts at 4032 and is 948 wide, ending 60
        // before the rule. Manufacturer starts by the same step, at 432, but may be narrower. In
        // the other two branches the comma joins two assignments into one statement, so both
        // depend on the test.
        if (c.field == QLatin1String("Manufacturer"))
            place = {432, 144, std::min(s.manufacturerWidth, c.right - kCellInset - 432), 285};
        else if (c.field == QLatin1String("Box"))
            place = CellBox(c), align = Align::Center;
        else if (IsMoney(c.field))
            place = CellBox(c), align = Align::Right;
        report::Control box = report::TextBox(c.field, place, c.format, align);
        box.name = QStringLiteral("txt") + c.field;
        box.amount = IsMoney(c.field);
        d.detail.controls.push_back(box);
    }
    // Closes the table on the right, as in Listing; 13680 must equal the right edge of the last
    // column.
    d.groupHeader.controls.push_back(VLine(13680, 720, 1155));
    d.detail.controls.push_back(VLine(13680, 0, 430));

    // Group totals, over the child rows of the group.
    d.groupFooter = {.height = s.groupFooterHeight, .pageBreakAfter = true};
    d.groupFooter.controls = {HLine(0, 288, 13683)};
    // When value comes first, the count and the first total move right by 144 together: the count
    // then ends at 2154, before the label at 2448, instead of at 2010 before 2304.
    const int shift = s.valueBeforeCost ? 144 : 0;
    d.groupFooter.controls.push_back(
        Label(QStringLiteral("Total Items"), {288, 144, 1100 + shift, 285}, Align::Left, kTotals));
    d.groupFooter.controls.push_back(
        report::RowCount({1440 + shift, 144, 570, 285}, QStringLiteral("0"), Align::Left, kTotals));
    // Each total has the room up to the next label, or to the right end of the rules: the largest total that
    // prints (below 10^15) prints in full.
    auto groupTotal = [&](const QString& caption, const QString& field, int labelX, int end) {
        d.groupFooter.controls.push_back(Label(caption, {labelX, 144, 1950, 285}, Align::Left, kTotals));
        // The value begins 2016 after its label's left edge, 66 beyond the label's end. With
        // labelX 2304 and end 8004 it starts at 4320 and is 3684 wide.
        d.groupFooter.controls.push_back(Total(field, {labelX + 2016, 144, end - labelX - 2016, 285}, kGroupTotal));
    };
    const int firstX = s.valueBeforeCost ? 2448 : 2304;
    // The second total follows the first at a fixed distance, so moving firstX shifts both; the
    // second value still ends at 13680 and loses the width.
    const int secondX = firstX + 5760;
    if (s.valueBeforeCost) {
        groupTotal(QStringLiteral("Total Current Value"), QStringLiteral("CurrentValue"), firstX, secondX - 60);
        groupTotal(QStringLiteral("Total Original Cost"), QStringLiteral("OriginalCost"), secondX, 13680);
    } else {
        groupTotal(QStringLiteral("Total Original Cost"), QStringLiteral("OriginalCost"), firstX, secondX - 60);
        groupTotal(QStringLiteral("Total Current Value"), QStringLiteral("CurrentValue"), secondX, 13680);
    }

    d.pageFooter = {.height = s.pageFooterHeight, .pageBreakAfter = true};
    d.pageFooter.controls = {
        HLine(0, 0, 14000),
        Label(kWebAddress, {s.webLeft, 144, 1725, 285}),
        Label(kProgramName, {s.programLeft, 144, 2295, 285}, Align::Center),
    };

    // The summary, over every item of every group.
    d.reportFooter = {.height = 1740, .pageBreakAfter = true};
    // The captions end 60 before the values: 432 and 2448 give a label 1956 wide, ending at 2388.
    // Move both positions together to keep that width.
    const int lx = s.summaryLabelX;
    const int vx = s.summaryValueX;
    // The last line ends at 1440 + 285 = 1725, inside the band's height of 1740; another line
    // would need a taller band.
    d.reportFooter.controls = {
        Label(s.summaryCaption, {5058, 144, 3885, 435}, Align::Center, kSubTitle),
        Label(s.countCaption, {lx, 576, vx - lx - 60, 285}, Align::Left, kTotals),
        report::RowCount({vx, 576, 720, 285}, {}, Align::Left, kTotals),
        Label(QStringLiteral("Total Original Cost"), {lx, 1008, vx - lx - 60, 285}, Align::Left, kTotals),
        Total(QStringLiteral("OriginalCost"), {vx, 1008, 13680 - vx, 285}, kGroupTotal),
        Label(QStringLiteral("Total Current Value"), {lx, 1440, vx - lx - 60, 285}, Align::Left, kTotals),
        Total(QStringLiteral("CurrentValue"), {vx, 1440, 13680 - vx, 285}, kGroupTotal),
    };
    return d;
}

}  // namespace

// The name must equal this report's key in Reports(), since Title looks it up there. Fields not
// set here keep the defaults of ListingShape.
report::Design rptLoco()
{
    ListingShape s{.name = QStringLiteral("rptLoco"),
                   .columns = RollingColumns(QStringLiteral("Power"), QStringLiteral("CarType"),
                                             QStringLiteral("CarNumber"))};
    s.dateLeft = 8784;
    return Listing(s);
}

report::Design rptCar()
{
    ListingShape s{.name = QStringLiteral("rptCar"),
                   .columns = RollingColumns(QStringLiteral("Color"), QStringLiteral("CarColor"),
                                             QStringLiteral("CarNumber"))};
    // A wider title box, 12625 instead of 11520, with its middle still on the centre of the
    // report.
    s.titleLeft = 985;
    s.titleRight = 13610;
    s.dateLeft = 8640;
    return Listing(s);
}

// Shares the rolling stock columns, but its Number column reads SetNumber instead of CarNumber.
report::Design rptSets()
{
    ListingShape s{.name = QStringLiteral("rptSets"),
                   .columns = RollingColumns(QStringLiteral("Power"), QStringLiteral("CarType"),
                                             QStringLiteral("SetNumber"))};
    s.dateLeft = 9072;
    return Listing(s);
}

report::Design rptTrack()
{
    ListingShape s{.name = QStringLiteral("rptTrack"),
                   .columns = {
                       {144, 1008, QStringLiteral("ID No."), QStringLiteral("ItemID"), {}},
                       {1008, 3024, QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), {}},
                       {3024, 4032, QStringLiteral("Length"), QStringLiteral("TrackLength"), {}},
                       {4032, 5472, QStringLiteral("Gauge"), QStringLiteral("Gauge"), {}},
                       {5472, 6480, QStringLiteral("Pieces"), QStringLiteral("TrackPieces"), QStringLiteral("0;(0)")},
                       {6480, 9216, QStringLiteral("Accquired From"), QStringLiteral("AccquiredFrom"), {}},
                       {9216, 10368, QStringLiteral("Cost"), QStringLiteral("OriginalCost"), kDollarsParens},
                       {10368, 11520, QStringLiteral("Value"), QStringLiteral("CurrentValue"), kDollarsParens},
                       {11520, 12672, QStringLiteral("Accquired"), QStringLiteral("DateAccquired"), kDate},
                       {12672, 14400, QStringLiteral("Type"), QStringLiteral("TrackType"), {}},
                   }};
    s.dateLeft = 8784;
    s.detailHeight = 500;
    s.pageFooterHeight = 445;
    s.footerBreak = true;
    // Adds the pieces total, which reads TrackPieces by name; it does not depend on the Pieces
    // column above.
    s.track = true;
    return Listing(s);
}

report::Design rptAcc()
{
    ListingShape s{.name = QStringLiteral("rptAcc"),
                   .columns = {
                       {144, 1008, QStringLiteral("ID No."), QStringLiteral("ItemID"), {}},
                       {1008, 3024, QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), {}},
                       {3024, 6048, QStringLiteral("Accessory"), QStringLiteral("AccessoryName"), {}},
                       {6048, 7344, QStringLiteral("Gauge"), QStringLiteral("Gauge"), {}},
                       {7344, 9216, QStringLiteral("Accquired From"), QStringLiteral("AccquiredFrom"), {}},
                       {9216, 10368, QStringLiteral("Cost"), QStringLiteral("OriginalCost"), kDollarsParens},
                       {10368, 11520, QStringLiteral("Value"), QStringLiteral("CurrentValue"), kDollarsParens},
                       {11520, 12672, QStringLiteral("Accquired"), QStringLiteral("DateAccquired"), kDate},
                       {12672, 13248, QStringLiteral("Box"), QStringLiteral("Box"), {}},
                       {13248, 14400, QStringLiteral("Condition"), QStringLiteral("Condition"), {}},
                   }};
    s.dateLeft = 8640;
    s.detailHeight = 500;
    s.pageFooterHeight = 445;
    s.footerBreak = true;
    // The count then ends at 2016, well before the Total Cost label at 2448.
    s.itemsWidth = 576;
    return Listing(s);
}

report::Design rptCarRailLine()
{
    GroupShape s{.name = QStringLiteral("rptCarRailLine"),
                 .childMember = QStringLiteral("cmdRailLine"),
                 .subTitle = QStringLiteral("Rolling Stock By Rail Line"),
                 .typeHeading = QStringLiteral("Type"),
                 .numberField = QStringLiteral("CarNumber"),
                 .summaryCaption = QStringLiteral("Rolling Stock Summary"),
                 .countCaption = QStringLiteral("Total Rolling Stock")};
    s.groupFooterHeight = 445;
    s.railLineWidth = 8352;
    s.manufacturerWidth = 2448;
    // Swaps the two totals in the group footer only; the summary at the end keeps cost before
    // value.
    s.valueBeforeCost = true;
    s.webLeft = 144;
    return Grouped(s);
}

report::Design rptLocoRailLine()
{
    GroupShape s{.name = QStringLiteral("rptLocoRailLine"),
                 .childMember = QStringLiteral("cmdLocoRailLine"),
                 .subTitle = QStringLiteral("Locomotives By Rail Line"),
                 .typeHeading = QStringLiteral("Power"),
                 .numberField = QStringLiteral("CarNumber"),
                 .summaryCaption = QStringLiteral("Locomotive Summary"),
                 .countCaption = QStringLiteral("Total Locomotives")};
    s.groupFooterHeight = 432;
    s.pageFooterHeight = 448;
    s.programLeft = 5997;
    return Grouped(s);
}

report::Design rptFullSets()
{
    GroupShape s{.name = QStringLiteral("rptFullSets"),
                 .childMember = QStringLiteral("cmdFullSets"),
                 .subTitle = QStringLiteral("Full Sets By Rail Line"),
                 .typeHeading = QStringLiteral("Power"),
                 .numberField = QStringLiteral("SetNumber"),
                 .summaryCaption = QStringLiteral("Full SetSummary"),
                 .countCaption = QStringLiteral("Total Full Sets")};
    s.groupHeaderHeight = 1170;
    s.groupFooterHeight = 430;
    // Label and value both move left by 144, so the captions keep their width and the values gain
    // the room.
    s.summaryLabelX = 288;
    s.summaryValueX = 2304;
    return Grouped(s);
}

// The register of all designs. To add a report, give its entry the same name as the design itself
// uses, and the width its layout sets.
const std::vector<ReportInfo>& Reports()
{
    // Built once, on the first call, and kept until the program ends, so references to its entries
    // stay valid. It stores the design functions without calling them: calling one here would
    // re-enter this table through Title while it is still being built. The order matters too, as
    // the first entry is the fallback of ReportByName.
    static const std::vector<ReportInfo> all = {
        {QStringLiteral("rptLoco"), QStringLiteral("  -  Locomotive Report"),
         QStringLiteral(" Collection  -  Locomotives"), 14595, QStringLiteral("cmdLoco"), rptLoco},
        {QStringLiteral("rptCar"), QStringLiteral("  -  Rolling Stock Report"),
         QStringLiteral(" Collection  -  Rolling Stock"), 14595, QStringLiteral("cmdCars"), rptCar},
        {QStringLiteral("rptSets"), QStringLiteral("  -  Full Set Report"), QStringLiteral(" Collection  -  Full Sets"),
         14595, QStringLiteral("cmdSets"), rptSets},
        {QStringLiteral("rptTrack"), QStringLiteral("  -  Track Report"), QStringLiteral(" Collection  -  Track"),
         14595, QStringLiteral("cmdTrack"), rptTrack},
        {QStringLiteral("rptAcc"), QStringLiteral("  -  Accessory Report"),
         QStringLiteral(" Collection  -  Accessories"), 14595, QStringLiteral("cmdAcc"), rptAcc},
        {QStringLiteral("rptCarRailLine"), QStringLiteral("  -  Rolling Stock By Rail Line"),
         QStringLiteral(" Collection  -  Rolling Stock"), 14000, QStringLiteral("cmdRailLine_Grouping"),
         rptCarRailLine},
        {QStringLiteral("rptLocoRailLine"), QStringLiteral("  -  Locomotives By Rail Line"),
         QStringLiteral(" Collection  -  Locomotives"), 14000, QStringLiteral("cmdLocoRailLine_Grouping"),
         rptLocoRailLine},
        {QStringLiteral("rptFullSets"), QStringLiteral("  -  Full Sets By Rail Line"),
         QStringLiteral(" Collection  -  Full Sets"), 14000, QStringLiteral("cmdFullSets_Grouping"), rptFullSets},
    };
    return all;
}

// Compares names exactly, including case.
const ReportInfo& ReportByName(const QString& name)
{
    for (const ReportInfo& info : Reports())
        if (info.name == name)
            return info;
    // An unknown name yields the locomotive entry, so a caller that must tell the difference has
    // to compare the returned name with the one it asked for. The table must never be empty, as
    // front() needs an element.
    return Reports().front();
}

}  // namespace reports
