// Report designs: the builders of labels, bound boxes, sums, counts and lines, and section lookup.
#include "report/design.h"

namespace report {

// Builds the controls that a design's tables are written with, and finds a design's section by its
// kind. The text builders stack: a sum or a count starts as a text box, and a text box as a label,
// each then overwriting `kind`, while rules go through one line builder. Colours, `name`, `amount`
// and `lineWidth` keep their defaults, so a caller sets them on the returned control.
Control Label(const QString& caption, Rect rect, Align align, std::optional<Font> font)
{
    Control c;
    c.kind = Kind::Label;
    c.text = caption;
    c.rect = rect;
    c.align = align;
    c.font = std::move(font);
    return c;
}

Control TextBox(const QString& column, Rect rect, const QString& format, Align align, std::optional<Font> font)
{
    Control c = Label(column, rect, align, std::move(font));
    c.kind = Kind::TextBox;
    c.format = format;
    return c;
}

Control Sum(const QString& column, Rect rect, const QString& format, Align align, std::optional<Font> font)
{
    Control c = TextBox(column, rect, format, align, std::move(font));
    c.kind = Kind::Sum;
    return c;
}

Control RowCount(Rect rect, const QString& format, Align align, std::optional<Font> font)
{
    // A count reads no column, so its `text` stays empty.
    Control c = TextBox(QString(), rect, format, align, std::move(font));
    c.kind = Kind::RowCount;
    return c;
}

Control Line(int x1, int y1, int x2, int y2)
{
    Control c;
    c.kind = Kind::Line;
    // Stored as an extent, not an end point: HLine(864, 144, 14394) becomes {144, 864, 14250, 0}.
    // An end left of or above the start gives a negative width or height.
    c.rect = {x1, y1, x2 - x1, y2 - y1};
    return c;
}

Control HLine(int y, int x1, int x2)
{
    return Line(x1, y, x2, y);
}
Control VLine(int x, int y1, int y2)
{
    return Line(x, y1, x, y2);
}

// The reference points into `design`, which must outlive it.
const Section& SectionOf(const Design& design, SectionKind kind)
{
    switch (kind) {
    case SectionKind::ReportHeader: return design.reportHeader;
    case SectionKind::PageHeader: return design.pageHeader;
    case SectionKind::GroupHeader: return design.groupHeader;
    case SectionKind::Detail: return design.detail;
    case SectionKind::GroupFooter: return design.groupFooter;
    case SectionKind::PageFooter: return design.pageFooter;
    case SectionKind::ReportFooter: return design.reportFooter;
    }
    return design.detail;
}

// Worded to end the sentence of the errBoundControlPlace message, as in "cannot be placed in the
// page header."
QString ToString(SectionKind kind)
{
    switch (kind) {
    case SectionKind::ReportHeader: return QStringLiteral("report header");
    case SectionKind::PageHeader: return QStringLiteral("page header");
    case SectionKind::GroupHeader: return QStringLiteral("group header");
    case SectionKind::Detail: return QStringLiteral("detail");
    case SectionKind::GroupFooter: return QStringLiteral("group footer");
    case SectionKind::PageFooter: return QStringLiteral("page footer");
    case SectionKind::ReportFooter: return QStringLiteral("report footer");
    }
    return {};
}

}  // namespace report
