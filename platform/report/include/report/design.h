#pragma once
// Report designs: a report is a set of sections laid out in twips (1440 to the inch), each holding
// labels, bound text boxes, lines and functions. Designs are plain data, written as tables:
//
//     report::Design d;
//     d.reportWidth = 14595;
//     d.pageHeader = {.height = 1308, .controls = {
//         report::Label("%i", {1537, 0, 11520, 435}, report::Align::Center, {"Arial", 15.75, true}),
//         report::HLine(864, 144, 14394),
//     }};
//     d.detail = {.height = 504, .keepTogether = true, .controls = {
//         report::TextBox("OriginalCost", {9216, 144, 810, 285}, "\"$\"#,##0.00", report::Align::Right),
//     }};
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace report {

enum class Align { Left, Center, Right };
enum class Orientation { Portrait, Landscape };
enum class BackStyle { Transparent, Opaque };

struct Font {
    QString name = QStringLiteral("Arial");
    double size = 8.25;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// A place inside a section, in twips: x from the left margin, y from the section's top.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class Kind {
    Label,     // `text` is the caption; "%i" report title, "%p" page, "%P" pages, "%D" today (long date)
    TextBox,   // `text` is the bound column; `format` a format picture ("" prints the value as stored)
    Sum,       // `text` is the column summed over the rows of the section's scope
    RowCount,  // the number of rows of the section's scope (`text` unused)
    Line,      // from (left, top) to (left + width, top + height)
};

// Scope of Sum and RowCount: in the group header and footer, the child rows of the current group; in
// every other section, every row the report prints: the rows of a listing, the child rows of all the
// groups of a grouped report.
//
// Counts and sums are exact. A sum of an `amount` column adds each amount's cents as its cell shows them
// (rt::AmountCents), so it prints what the rows add up to, to the cent; when a row shows "#" marks (an amount
// that no cell shows, or a value that is no number, a text that spells none among them), or the sum is one that
// no total prints (10^15 or more: rt::kTotalLimitCents), it shows the marks too. A sum of whole numbers adds them
// as whole numbers, exactly, and prints every digit; a sum of other numbers adds them as doubles, and one that is
// no finite number (a value that is no number among them) shows marks. A Null adds nothing.
//
// Text boxes, sums and counts whose value is a number never print cut short nor past their box: a number
// wider than its box is drawn in a smaller size of its font until it fits, down to about 4 point, and below
// that the box shows "#" marks across its width; so does a value that is no finite number, and a stored amount
// that no amount cell shows (an `amount` text box's value that rt::AmountCents refuses). Any other text
// (labels too) prints on one line and never past its box either: one wider than its box is drawn in a
// smaller size until it fits, down to 6 point, and below that shows its beginning at 6 point, ended with an
// ellipsis ("…"), from the box's left edge; a PDF file keeps the whole text where it can be found and copied.
struct Control {
    Kind kind = Kind::Label;
    QString text = {};
    Rect rect = {};
    QString format = {};
    Align align = Align::Left;
    std::optional<Font> font = {};  // none: the design's default font
    QColor foreColor = QColor(0, 0, 0);
    BackStyle backStyle = BackStyle::Transparent;
    QColor backColor = QColor(255, 255, 255);
    int lineWidth = 15;   // twips, lines only
    QString name = {};    // optional, e.g. "txtRailLine"
    bool amount = false;  // text boxes and sums: the column holds stored amounts (cost, value)
};

Control Label(const QString& caption, Rect rect, Align align = Align::Left, std::optional<Font> font = {});
Control TextBox(const QString& column, Rect rect, const QString& format = {}, Align align = Align::Left,
                std::optional<Font> font = {});
Control Sum(const QString& column, Rect rect, const QString& format = {}, Align align = Align::Left,
            std::optional<Font> font = {});
Control RowCount(Rect rect, const QString& format = {}, Align align = Align::Left, std::optional<Font> font = {});
Control Line(int x1, int y1, int x2, int y2);
Control HLine(int y, int x1, int x2);  // horizontal rule at y from x1 to x2
Control VLine(int x, int y1, int y2);  // vertical rule at x from y1 to y2

struct Section {
    int height = 0;               // twips
    bool keepTogether = false;    // no section is ever split across pages; kept for the designs' record
    bool pageBreakAfter = false;  // what follows starts on a new page
    bool visible = true;          // an invisible section prints nothing and takes no room
    std::vector<Control> controls = {};
};

struct Margins {
    int left = 400;
    int top = 1000;
    int right = 500;
    int bottom = 500;
};

struct Design {
    QString name = {};    // e.g. "rptLoco"
    QString title = {};   // printed by "%i"
    int reportWidth = 0;  // twips; must fit between the left and right margins
    Margins margins = {};
    Orientation orientation = Orientation::Landscape;
    Font defaultFont = {};  // Arial 8.25 regular
    // Grouped reports: the chapter column of the parent rows that holds each group's child rows. The
    // text boxes of the group header and footer read the parent rows; the detail section and every sum
    // and count read the child rows. Empty: a plain listing, whose group sections are not used.
    QString childMember = {};

    Section reportHeader = {};
    Section pageHeader = {};
    Section groupHeader = {};
    Section detail = {};
    Section groupFooter = {};
    Section pageFooter = {};
    Section reportFooter = {};
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };
const Section& SectionOf(const Design& design, SectionKind kind);
QString ToString(SectionKind kind);

}  // namespace report
