// Report layout and painting: pages measured first, painted on demand.
#include "report/report.h"

#include "rt/app.h"
#include "rt/errors.h"
#include "rt/fonts.h"
#include "rt/format.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace report {

namespace {

constexpr int kSectionCount = 7;
constexpr int kNoSlot = -1;

int IndexOf(SectionKind kind)
{
    return static_cast<int>(kind);
}

// Rows copied out of a recordset: only the columns the design binds, row after row.
struct Table {
    int width = 0;
    int rows = 0;
    std::vector<QVariant> cells;
    const QVariant& at(int row, int column) const { return cells[size_t(row) * size_t(width) + size_t(column)]; }
};

// The columns a table keeps, without regard to case.
struct Columns {
    QStringList names;
    int add(const QString& name)
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        names.append(name);
        return int(names.size()) - 1;
    }
};

struct Function {
    Kind kind = Kind::Sum;
    int column = kNoSlot;  // in the table the function reads (Sum)
    bool amount = false;   // a sum of stored amounts
};

// What a sum or a count prints. A count, a sum of whole numbers and a sum of amounts are exact: `units` of
// 10^-scale (a sum of amounts in whole cents); a sum of other numbers is the double they add up to. One that no
// cell shows prints "#" marks instead (`shows` false).
struct Total {
    bool shows = true;
    bool exact = true;
    int64_t units = 0;
    int scale = 0;
    double real = 0;
};

bool GroupScoped(SectionKind section, bool grouped)
{
    return grouped && (section == SectionKind::GroupHeader || section == SectionKind::GroupFooter);
}

bool ToNumber(const QVariant& value, double& out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QDateTime: return false;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // A text that reads as no number, or as one past the range of any (stored by other means), adds
        // nothing to a sum, as a Null does.
        const std::optional<double> number = rt::NumberIn(value.toString());
        if (!number)
            return false;
        out = *number;
        return true;
    }
    default: {
        bool ok = false;
        out = value.toDouble(&ok);
        return ok;
    }
    }
}

// A number, not a text that reads as one (a car's number stored as text stays a text).
bool IsNumber(const QVariant& value)
{
    double n = 0;
    return value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray && ToNumber(value, n);
}

// A value as the report prints it: by its format picture, or as stored when it has none.
QString Display(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    try {
        return rt::FormatValue(value, format);
    } catch (const rt::RuntimeError&) {
        return value.toString();
    }
}

QString Display(const Total& total, const QString& format)
{
    if (!total.shows)
        return {};
    if (!total.exact)
        return Display(QVariant(total.real), format);
    return rt::NumberPicture(format).ApplyExact(total.units, total.scale);
}

// A number that a cell can print: any but an endless one or one that is no number.
bool Finite(const QVariant& value)
{
    return value.typeId() != QMetaType::Double || std::isfinite(value.toDouble());
}

// A stored amount as its cell shows it, in whole cents (rt::AmountCents): none for one that no cell shows, and for
// a value that is no number, a text that spells none among them. A Null is no amount at all (`null`).
struct CellAmount {
    bool null = false;
    std::optional<int64_t> cents = std::nullopt;
};
CellAmount AmountOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {.null = true};
    double number = 0;
    return {.cents = ToNumber(value, number) ? rt::AmountCents(number) : std::nullopt};
}

QFont MakeQFont(const Font& font)
{
    return rt::MakeFont(font.name, font.size, font.bold, font.italic, font.underline);
}

std::vector<int> ResolveColumns(const ado::Recordset& rs, const QStringList& names)
{
    std::vector<int> indexes;
    indexes.reserve(size_t(names.size()));
    for (const QString& name : names)
        indexes.push_back(rs.FieldIndex(name));
    return indexes;
}

// Calls `each` for every row of `rs`, from the first, and leaves `rs` on its first row again.
template <typename F>
void ForEachRow(ado::Recordset& rs, F&& each)
{
    if (rs.state() != ado::State::Open)
        rt::Raise(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    if (rs.BOF() && rs.AtEOF())
        return;
    rs.MoveFirst();
    while (!rs.AtEOF()) {
        each();
        rs.MoveNext();
    }
    rs.MoveFirst();
}

Table ReadTable(ado::Recordset& rs, const QStringList& names)
{
    Table table;
    table.width = int(names.size());
    const std::vector<int> indexes = ResolveColumns(rs, names);
    table.cells.reserve(size_t(rs.RecordCount()) * indexes.size());
    ForEachRow(rs, [&] {
        for (int index : indexes)
            table.cells.push_back(rs.Fields(index));
        ++table.rows;
    });
    return table;
}

// Exact sums are added up wide enough that no number of rows can carry them past their range.
using WideSum = __int128;

// A whole sum as it prints: within `limit` in magnitude, or marks.
Total WholeTotal(WideSum sum, int64_t limit, int scale)
{
    if (sum <= -WideSum(limit) || sum >= WideSum(limit))
        return {.shows = false};
    return {.units = int64_t(sum), .scale = scale};
}

// The sum of a column of stored amounts: the exact sum of the cents their cells show. When a cell of it shows
// marks, or the sum is one that no total prints (rt::kTotalLimitCents or more), the total shows marks too. A Null
// adds nothing.
Total SumOfAmounts(std::span<const Table> tables, int column)
{
    WideSum cents = 0;
    for (const Table& table : tables)
        for (int r = 0; r < table.rows; ++r) {
            const CellAmount amount = AmountOf(table.at(r, column));
            if (amount.null)
                continue;
            if (!amount.cents)
                return {.shows = false};
            cents += *amount.cents;
        }
    return WholeTotal(cents, rt::kTotalLimitCents, 2);
}

// A whole number's kind of value, whose every value a 64-bit whole number holds.
bool IsWholeType(int type)
{
    switch (type) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return true;
    default: return false;
    }
}

// The sum of a column of other numbers: exact while every one of them is a whole number, else the double they add
// up to. A value that reads as no number adds nothing, as a Null does.
Total SumOfNumbers(std::span<const Table> tables, int column)
{
    constexpr double kWholeLimit = 9.2e18;  // whole doubles below this are whole 64-bit numbers
    WideSum whole = 0;
    double real = 0;
    bool fraction = false;
    for (const Table& table : tables)
        for (int r = 0; r < table.rows; ++r) {
            const QVariant& value = table.at(r, column);
            double n = 0;
            if (!ToNumber(value, n))
                continue;
            real += n;
            if (fraction)
                continue;
            if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
                whole += WideSum(value.toULongLong());
            else if (IsWholeType(value.typeId()))
                whole += WideSum(value.toLongLong());
            else if (std::trunc(n) == n && std::abs(n) < kWholeLimit)
                whole += WideSum(int64_t(n));
            else
                fraction = true;
        }
    if (!fraction)
        return WholeTotal(whole, std::numeric_limits<int64_t>::max(), 0);
    return {.shows = std::isfinite(real), .exact = false, .real = real};
}

// Sums and counts over the rows of some tables taken together.
std::vector<Total> Compute(const std::vector<Function>& functions, std::span<const Table> tables)
{
    std::vector<Total> values;
    values.reserve(functions.size());
    for (const Function& f : functions) {
        if (f.kind == Kind::RowCount) {
            int64_t rows = 0;
            for (const Table& table : tables)
                rows += table.rows;
            values.push_back({.units = rows});
        } else {
            values.push_back(f.amount ? SumOfAmounts(tables, f.column) : SumOfNumbers(tables, f.column));
        }
    }
    return values;
}

QString FillPlaceholders(const QString& caption, const QString& title, int page, int pages, const QString& today)
{
    if (!caption.contains(QLatin1Char('%')))
        return caption;
    QString out;
    out.reserve(caption.size() + 16);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == QLatin1Char('%') && i + 1 < caption.size()) {
            const QChar next = caption[i + 1];
            if (next == QLatin1Char('i')) {
                out += title;
                ++i;
                continue;
            }
            if (next == QLatin1Char('p')) {
                out += QString::number(page);
                ++i;
                continue;
            }
            if (next == QLatin1Char('P')) {
                out += QString::number(pages);
                ++i;
                continue;
            }
            if (next == QLatin1Char('D')) {
                out += today;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The paper's size in twips, from the units it is defined in (Qt rounds other units to whole points).
QSize Twips(const QPageSize& paper)
{
    double factor = TwipsPerInch / 25.4;
    QSizeF size = paper.size(QPageSize::Millimeter);
    switch (paper.definitionUnits()) {
    case QPageSize::Inch:
        factor = TwipsPerInch;
        size = paper.definitionSize();
        break;
    case QPageSize::Point:
        factor = 20;
        size = paper.definitionSize();
        break;
    case QPageSize::Millimeter: size = paper.definitionSize(); break;
    default: break;
    }
    return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
}

int Flags(Align align)
{
    const int horizontal = align == Align::Center  ? Qt::AlignHCenter
                           : align == Align::Right ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    return horizontal | Qt::AlignTop | Qt::TextSingleLine;
}

// One thing a page prints.
struct Item {
    const Control* control = nullptr;
    const QFont* font = nullptr;
    QRect rect;           // twips on the paper
    QString text;         // labels, text boxes and functions, as drawn
    QString whole;        // when `text` is the beginning of a text that does not fit its box: that whole text
    QRect clip;           // a section taller than the room for it is cut off here; null: no cut
    bool number = false;  // a number: never cut short by its box
    double points = 0;    // above 0: the size of `font` that fits the text into its box
    int drop = 0;         // twips the text stands below the box's top: a smaller size keeps the baseline
    Align align = Align::Left;
};

// Numbers are fitted into their boxes on a device of one dot per twip, so that the screen, the printer
// and the PDF file print the same sizes.
const QPaintDevice& TwipDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(TwipsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// The smallest size a number shrinks to (about 4 point), in steps of a quarter point.
constexpr double kSmallestPoints = 4.25;
constexpr double kPointStep = 0.25;

// "#" marks across the box of `item`, in place of a number it cannot print.
void ShowMarks(Item& item)
{
    const QFontMetricsF metrics(*item.font, &TwipDevice());
    const int marks = std::max(1, int(item.rect.width() / metrics.horizontalAdvance(QLatin1Char('#'))));
    item.text = QString(marks, QLatin1Char('#'));
}

// The font of `item` at `points`, measured on the twip device.
QFontMetricsF MetricsAt(const Item& item, double points)
{
    QFont font(*item.font);
    font.setPointSizeF(points);
    return QFontMetricsF(font, &TwipDevice());
}

// Draws `item` at `points`, whose measures are `fitted`, on the baseline it had at its own size.
void DrawAt(Item& item, double points, const QFontMetricsF& fitted)
{
    item.points = points;
    item.drop = qRound(QFontMetricsF(*item.font, &TwipDevice()).ascent() - fitted.ascent());
}

// Whether the text of `item` fits its box as it is, or in a smaller size of its font down to `smallest`, in steps
// of kPointStep, on the baseline it had: the largest size that fits is then the item's.
bool ShrinkToFit(Item& item, double smallest)
{
    const QFontMetricsF metrics(*item.font, &TwipDevice());
    const double room = item.rect.width();
    const double width = metrics.horizontalAdvance(item.text);
    if (width <= room)
        return true;
    const double points = item.font->pointSizeF();
    for (double size = std::floor(points * room / width / kPointStep) * kPointStep; size >= smallest;
         size -= kPointStep) {
        const QFontMetricsF fitted = MetricsAt(item, size);
        if (fitted.horizontalAdvance(item.text) <= room) {
            DrawAt(item, size, fitted);
            return true;
        }
    }
    return false;
}

// A number wider than its box is drawn in a smaller size of its font, on the baseline it had, until it
// fits; when even the smallest size does not fit, the box shows "#" marks across its width instead, so
// that no number is ever printed with digits cut off. A number that no cell shows (`shows` false: one that is
// no finite number, an amount that no amount cell shows, as the lists show it, or a total over one of them or
// past what any cell shows) shows the marks too.
void FitNumber(Item& item, bool shows)
{
    if (!shows || !ShrinkToFit(item, kSmallestPoints))
        ShowMarks(item);
}

// The smallest size a text shrinks to. At 6 point a name still reads on paper (the size of a timetable's
// footnotes); a smaller one no longer does at arm's length, and a screen's preview can no longer draw its
// letters apart. What does not fit at that size is ended with an ellipsis instead.
constexpr double kSmallestTextPoints = 6;
constexpr QChar kEllipsis(0x2026);

// The text as one line prints it: line breaks and tabs as blanks.
void OnOneLine(QString& text)
{
    auto breaks = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.cbegin(), text.cend(), breaks))
        return;  // as it is, shared with where it came from
    for (QChar& c : text)
        if (breaks(c))
            c = QLatin1Char(' ');
}

// A text wider than its box is drawn in a smaller size of its font, on the baseline it had, until it fits, down
// to kSmallestTextPoints; when it does not fit even then, its beginning shows at that size, ended with an
// ellipsis, from the box's left edge, and the whole text stays with the item for the text layer of a PDF file.
// Either way it is never cut at an edge of its box nor printed past it.
void FitText(Item& item)
{
    OnOneLine(item.text);
    const double smallest = std::min(item.font->pointSizeF(), kSmallestTextPoints);
    if (ShrinkToFit(item, smallest))
        return;
    const double room = item.rect.width();
    const QFontMetricsF fitted = MetricsAt(item, smallest);
    QString shown = fitted.elidedText(item.text, Qt::ElideRight, room);
    if (shown.endsWith(kEllipsis)) {
        // No blank before the ellipsis.
        qsizetype end = shown.size() - 1;
        while (end > 0 && shown[end - 1].isSpace())
            --end;
        shown = shown.left(end) + kEllipsis;
    }
    item.whole = std::move(item.text);
    item.text = std::move(shown);
    item.align = Align::Left;
    DrawAt(item, smallest, fitted);
}

// How a text is drawn on a device: its font, the box of its line (device units) and the narrowing that keeps
// it inside its box there as well. Texts are fitted on the twip device; a screen rounds their glyphs to whole
// dots, which can widen them by a few percent.
struct Drawn {
    QFont font;
    QRectF line;
    double narrowing = 1;  // horizontal scale, 1 or less
};
Drawn DrawnOn(const QPaintDevice& device, const Item& item, const QRectF& box, double dotsPerTwip)
{
    Drawn d{*item.font, {}, 1};
    if (item.points > 0)
        d.font.setPointSizeF(item.points);
    const QFontMetricsF metrics(d.font, &device);
    double width = metrics.horizontalAdvance(item.text);
    if (width > box.width() && width > 0) {
        d.narrowing = box.width() / width;
        width = box.width();
    }
    const Align align = item.align;
    const double left = align == Align::Right    ? box.right() - width
                        : align == Align::Center ? box.center().x() - width / 2
                                                 : box.left();
    d.line = QRectF(left, box.top() + item.drop * dotsPerTwip, width, metrics.height());
    return d;
}

}  // namespace

struct Report::Data {
    Design design;
    bool grouped = false;
    Table top;                  // the listing's rows, or the parent rows
    std::vector<Table> groups;  // grouped: each parent row's child rows
    // For each control of each section: the column of its table (text boxes), or its function (sums
    // and counts), else kNoSlot.
    std::array<std::vector<int>, kSectionCount> bindings;
    std::array<std::vector<QFont>, kSectionCount> fonts;
    std::vector<Total> reportValues;              // functions over the report's rows
    std::vector<std::vector<Total>> groupValues;  // per group: functions over its child rows
    QString today;
};

QPageSize DefaultPageSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull() && printer.defaultPageSize().id() == QPageSize::A4)
        return QPageSize(QPageSize::A4);
    return QPageSize(QPageSize::Letter);
}

Report::Report(Design design, const ado::RecordsetPtr& rows, const QPageSize& paper)
{
    if (!rows)
        rt::Raise(rt::errObjectNotSet);
    auto data = std::make_shared<Data>();
    data->design = std::move(design);
    const Design& d = data->design;
    data->grouped = !d.childMember.isEmpty();
    data->today = rt::Format(QDate::currentDate(), QStringLiteral("Long Date"));

    Columns topColumns, childColumns;
    std::vector<Function> reportFunctions, groupFunctions;
    for (int s = 0; s < kSectionCount; ++s) {
        const auto kind = static_cast<SectionKind>(s);
        const Section& section = SectionOf(d, kind);
        auto& bindings = data->bindings[size_t(s)];
        auto& fonts = data->fonts[size_t(s)];
        const bool used = data->grouped || (kind != SectionKind::GroupHeader && kind != SectionKind::GroupFooter);
        for (const Control& c : section.controls) {
            fonts.push_back(MakeQFont(c.font.value_or(d.defaultFont)));
            int slot = kNoSlot;
            if (used && c.kind == Kind::TextBox) {
                if (kind == SectionKind::Detail)
                    slot = data->grouped ? childColumns.add(c.text) : topColumns.add(c.text);
                else if (kind == SectionKind::GroupHeader || kind == SectionKind::GroupFooter)
                    slot = topColumns.add(c.text);
                else
                    rt::Raise(errBoundControlPlace,
                              QStringLiteral("The text box bound to \"%1\" cannot be placed in the %2.")
                                  .arg(c.text, ToString(kind)));
            } else if (used && (c.kind == Kind::Sum || c.kind == Kind::RowCount)) {
                const bool inGroup = GroupScoped(kind, data->grouped);
                Function f{c.kind, kNoSlot, c.amount};
                if (c.kind == Kind::Sum)
                    f.column = data->grouped ? childColumns.add(c.text) : topColumns.add(c.text);
                auto& list = inGroup ? groupFunctions : reportFunctions;
                list.push_back(f);
                slot = int(list.size()) - 1;
            }
            bindings.push_back(slot);
        }
    }

    if (!data->grouped) {
        data->top = ReadTable(*rows, topColumns.names);
    } else {
        Table& top = data->top;
        top.width = int(topColumns.names.size());
        const std::vector<int> indexes = ResolveColumns(*rows, topColumns.names);
        ResolveColumns(*rows, {d.childMember});
        ForEachRow(*rows, [&] {
            for (int index : indexes)
                top.cells.push_back(rows->Fields(index));
            ++top.rows;
            const ado::RecordsetPtr child = rows->Chapter(d.childMember);
            Table group;
            group.width = int(childColumns.names.size());
            if (child)
                group = ReadTable(*child, childColumns.names);
            data->groupValues.push_back(Compute(groupFunctions, std::span(&group, 1)));
            data->groups.push_back(std::move(group));
        });
    }
    // The report's own totals cover every item: the listing's rows, or the child rows of every group.
    data->reportValues = data->grouped ? Compute(reportFunctions, data->groups)
                                       : Compute(reportFunctions, std::span(&data->top, 1));

    data_ = std::move(data);
    paper_ = paper;
    layOut();
}

Report::Report(std::shared_ptr<const Data> data, const QPageSize& paper) : data_(std::move(data)), paper_(paper)
{
    layOut();
}

Report Report::onPaper(const QPageSize& paper) const
{
    return Report(data_, paper);
}

const Design& Report::design() const
{
    return data_->design;
}
QPageSize Report::paper() const
{
    return paper_;
}
QSize Report::paperTwips() const
{
    return paperTwips_;
}
int Report::pageCount() const
{
    return int(pages_->size());
}
const Page& Report::page(int index) const
{
    return pages_->at(size_t(index));
}
int Report::rowCount() const
{
    return data_->top.rows;
}
int Report::childRowCount(int group) const
{
    return data_->grouped ? data_->groups.at(size_t(group)).rows : 0;
}

void Report::layOut()
{
    const Design& d = data_->design;
    const QSize twips = Twips(paper_);
    int width = twips.width(), height = twips.height();
    if ((d.orientation == Orientation::Landscape) != (width > height))
        std::swap(width, height);
    paperTwips_ = QSize(width, height);
    if (d.reportWidth + d.margins.left + d.margins.right > width)
        rt::Raise(errReportTooWide, QStringLiteral("Report width is larger than the paper width."));

    const int bodyTop = d.margins.top + (d.pageHeader.visible ? d.pageHeader.height : 0);
    const int bodyBottom = height - d.margins.bottom - (d.pageFooter.visible ? d.pageFooter.height : 0);

    auto pages = std::make_shared<std::vector<Page>>();
    Page current;
    int y = bodyTop;
    bool content = false, breakPending = false;
    auto place = [&](SectionKind kind, int group, int row) {
        const Section& s = SectionOf(d, kind);
        if (!s.visible)
            return;
        if (content && (breakPending || y + s.height > bodyBottom)) {
            pages->push_back(std::move(current));
            current = Page{};
            y = bodyTop;
            content = false;
        }
        breakPending = false;
        current.body.push_back(Placement{kind, y, group, row});
        y += s.height;
        content = content || s.height > 0;
        breakPending = s.pageBreakAfter;
    };

    place(SectionKind::ReportHeader, -1, -1);
    if (data_->grouped) {
        for (int g = 0; g < data_->top.rows; ++g) {
            place(SectionKind::GroupHeader, g, -1);
            const int children = data_->groups[size_t(g)].rows;
            for (int r = 0; r < children; ++r)
                place(SectionKind::Detail, g, r);
            place(SectionKind::GroupFooter, g, -1);
        }
    } else {
        for (int r = 0; r < data_->top.rows; ++r)
            place(SectionKind::Detail, -1, r);
    }
    place(SectionKind::ReportFooter, -1, -1);
    pages->push_back(std::move(current));
    pages_ = std::move(pages);
}

template <typename F>
void Report::walk(int index, F&& visit) const
{
    const Data& data = *data_;
    const Design& d = data.design;
    const int pages = pageCount();
    const int bodyBottom = paperTwips_.height() - d.margins.bottom - (d.pageFooter.visible ? d.pageFooter.height : 0);

    auto section = [&](const Placement& p, bool body) {
        const Section& s = SectionOf(d, p.section);
        const int si = IndexOf(p.section);
        const auto& bindings = data.bindings[size_t(si)];
        const auto& fonts = data.fonts[size_t(si)];
        QRect clip;
        if (body && p.top + s.height > bodyBottom)
            clip = QRect(0, p.top, paperTwips_.width(), bodyBottom - p.top);
        for (size_t i = 0; i < s.controls.size(); ++i) {
            const Control& c = s.controls[i];
            Item item;
            item.control = &c;
            item.font = &fonts[i];
            item.rect = QRect(d.margins.left + c.rect.left, p.top + c.rect.top, c.rect.width, c.rect.height);
            item.clip = clip;
            item.align = c.align;
            const int slot = bindings[i];
            bool shows = true;  // a number: whether a cell shows it
            switch (c.kind) {
            case Kind::Label: item.text = FillPlaceholders(c.text, d.title, index + 1, pages, data.today); break;
            case Kind::TextBox:
                if (slot != kNoSlot) {
                    const bool childRow = data.grouped && p.section == SectionKind::Detail;
                    const Table& table = childRow ? data.groups[size_t(p.group)] : data.top;
                    const int row = childRow || !data.grouped ? p.row : p.group;
                    if (row >= 0 && row < table.rows) {
                        const QVariant& value = table.at(row, slot);
                        item.text = Display(value, c.format);
                        item.number = IsNumber(value);
                        shows = Finite(value);
                        if (c.amount) {
                            const CellAmount amount = AmountOf(value);
                            item.number = !amount.null;
                            shows = amount.cents.has_value();
                        }
                    }
                }
                break;
            case Kind::Sum:
            case Kind::RowCount:
                if (slot != kNoSlot) {
                    const bool inGroup = GroupScoped(p.section, data.grouped);
                    const Total& total = inGroup ? data.groupValues[size_t(p.group)][size_t(slot)]
                                                 : data.reportValues[size_t(slot)];
                    item.text = Display(total, c.format);
                    item.number = true;
                    shows = total.shows;
                }
                break;
            case Kind::Line: break;
            }
            if (item.number && (!shows || !item.text.isEmpty()))
                FitNumber(item, shows);
            else if (!item.text.isEmpty())
                FitText(item);
            visit(item);
        }
    };

    if (d.pageHeader.visible)
        section(Placement{SectionKind::PageHeader, d.margins.top, -1, -1}, false);
    for (const Placement& p : page(index).body)
        section(p, true);
    if (d.pageFooter.visible)
        section(Placement{SectionKind::PageFooter, bodyBottom, -1, -1}, false);
}

void Report::paintPage(QPainter& painter, int index) const
{
    QPaintDevice* device = painter.device();
    const double sx = device->logicalDpiX() / double(TwipsPerInch);
    const double sy = device->logicalDpiY() / double(TwipsPerInch);
    auto map = [&](const QRect& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    // A file or a printer (a PDF file exported, or the pages printed) keeps its texts to be found and copied; a
    // picture of dots (the preview) has no texts to keep.
    const bool textLayer = painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Raster;

    painter.save();
    bool clipped = false;
    walk(index, [&](const Item& item) {
        const Control& c = *item.control;
        if (!item.clip.isNull()) {
            painter.setClipRect(map(item.clip));
            clipped = true;
        } else if (clipped) {
            painter.setClipping(false);
            clipped = false;
        }
        const QRectF r = map(item.rect);
        if (c.kind == Kind::Line) {
            QPen pen(c.foreColor);
            pen.setWidthF(c.lineWidth * sx);
            painter.setPen(pen);
            painter.drawLine(QLineF(r.topLeft(), r.bottomRight()));
            return;
        }
        if (c.backStyle == BackStyle::Opaque)
            painter.fillRect(r, c.backColor);
        if (item.text.isEmpty())
            return;
        // The text fits its box already; the screen's rounding of its glyphs must neither cut a letter off nor
        // push one out of the box.
        const Drawn drawn = DrawnOn(*device, item, r, sy);
        painter.setPen(c.foreColor);
        painter.setFont(drawn.font);
        if (textLayer && !item.whole.isEmpty()) {
            // The beginning that shows is drawn as outlines, which a reader of the file does not take for text.
            // The whole text is drawn under it, invisible, and is what a reader finds and copies: in one smaller
            // size that spans the same line, on its baseline. Made smaller alike across and up, it keeps the shape
            // of a text: squeezed only across, its letters would stand closer than a reader's measure (a tenth of
            // the height of the text) and be taken for one letter drawn twice, and its blanks for none.
            const QFont font(drawn.font, device);
            const QFontMetricsF metrics(font, device);
            painter.save();
            painter.translate(drawn.line.topLeft());
            painter.scale(drawn.narrowing, 1);
            QPainterPath outlines;
            outlines.addText(QPointF(0, metrics.ascent()), font, item.text);
            painter.fillPath(outlines, c.foreColor);
            painter.restore();
            const double whole = metrics.horizontalAdvance(item.whole);
            if (whole > 0) {
                const double smaller = std::min(1.0, drawn.line.width() / whole);
                painter.save();
                painter.translate(drawn.line.left(), drawn.line.top() + metrics.ascent());
                painter.scale(smaller, smaller);
                painter.setPen(Qt::transparent);
                painter.drawText(QPointF(0, 0), item.whole);
                painter.restore();
            }
        } else if (drawn.narrowing < 1) {
            painter.save();
            painter.translate(drawn.line.topLeft());
            painter.scale(drawn.narrowing, 1);
            painter.drawText(QRectF(0, 0, drawn.line.width() / drawn.narrowing, r.height()),
                             Flags(Align::Left) | Qt::TextDontClip, item.text);
            painter.restore();
        } else {
            painter.drawText(r.translated(0, item.drop * sy), Flags(item.align) | Qt::TextDontClip, item.text);
        }
    });
    painter.restore();
}

QImage Report::renderPage(int index, double dpi, qreal devicePixelRatio) const
{
    const int wholeDpi = qMax(1, qRound(dpi));
    const QSize logical(qCeil(paperTwips_.width() * double(wholeDpi) / TwipsPerInch),
                        qCeil(paperTwips_.height() * double(wholeDpi) / TwipsPerInch));
    QImage image(logical * devicePixelRatio, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(wholeDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintPage(painter, index);
    return image;
}

std::vector<PlacedText> Report::placedTexts(int index, double dpi) const
{
    const int wholeDpi = qMax(1, qRound(dpi));
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(wholeDpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    const double scale = wholeDpi / double(TwipsPerInch);
    std::vector<PlacedText> placed;
    walk(index, [&](const Item& item) {
        if (item.control->kind == Kind::Line || item.text.isEmpty())
            return;
        const QRectF box(item.rect.x() * scale, item.rect.y() * scale, item.rect.width() * scale,
                         item.rect.height() * scale);
        const Drawn drawn = DrawnOn(device, item, box, scale);
        const QRectF& l = drawn.line;
        placed.push_back({item.control, item.text, QRectF(item.rect),
                          QRectF(l.x() / scale, l.y() / scale, l.width() / scale, l.height() / scale),
                          drawn.font.pointSizeF()});
    });
    return placed;
}

QStringList Report::pageTexts(int index) const
{
    QStringList texts;
    walk(index, [&](const Item& item) {
        if (item.control->kind != Kind::Line)
            texts.append(item.text);
    });
    return texts;
}

void Report::print(QPrinter& printer) const
{
    const Design& d = data_->design;
    const QPageSize paper = printer.pageLayout().pageSize();
    const Report target = paper.isEquivalentTo(paper_) ? *this : onPaper(paper);
    printer.setFullPage(true);
    printer.setPageOrientation(d.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    if (printer.docName().isEmpty())
        printer.setDocName(d.title);
    int first = 1, last = target.pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        if (printer.fromPage() > 0)
            first = printer.fromPage();
        if (printer.toPage() > 0)
            last = qMin(printer.toPage(), last);
    }
    if (first > last)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        rt::Raise(errPrinter, QStringLiteral("Printer error"));
    for (int p = first; p <= last; ++p) {
        if (p > first)
            printer.newPage();
        target.paintPage(painter, p - 1);
    }
    painter.end();
}

void Report::exportPdf(const QString& path) const
{
    const Design& d = data_->design;
    QPdfWriter writer(path);
    writer.setResolution(TwipsPerInch);
    writer.setPageLayout(
        QPageLayout(paper_, d.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0)));
    writer.setTitle(d.title);
    writer.setCreator(rt::AppTitle());
    QPainter painter;
    if (!painter.begin(&writer))
        rt::Raise(errFileAccess, QStringLiteral("Path/File access error"));
    for (int p = 0; p < pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        paintPage(painter, p);
    }
    if (!painter.end())
        rt::Raise(errFileAccess, QStringLiteral("Path/File access error"));
}

}  // namespace report
