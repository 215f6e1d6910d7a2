#pragma once
// A report: a design with its rows, laid out on pages. Laying out only places section instances on
// pages (no painting), so it is quick even for long reports; any page can then be painted on its own,
// on the screen, a printer or a PDF file, by the one painting routine.
#include "ado/ado.h"
#include "report/design.h"

#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace report {

constexpr int TwipsPerInch = 1440;

// Errors of the report run time (rt::RuntimeError numbers).
enum ReportError : int32_t {
    errReportTooWide = 8500,      // "Report width is larger than the paper width."
    errBoundControlPlace = 8501,  // a text box in a section that has no current row
    errPrinter = 482,             // "Printer error": printing could not start
    errFileAccess = 75,           // "Path/File access error": the PDF file could not be written
};

// The paper reports go on: the default printer's paper when that is A4, otherwise (and without any
// printer) Letter.
QPageSize DefaultPageSize();

// One section instance on a page.
struct Placement {
    SectionKind section = SectionKind::Detail;
    int top = 0;     // twips from the paper's top edge
    int group = -1;  // grouped reports: the parent row (0-based)
    int row = -1;    // detail rows: the row (0-based) of the listing, or of the group's child rows
};

struct Page {
    // The sections printed between the page header and the page footer, top to bottom.
    std::vector<Placement> body;
};

// A text a page prints, with where it stands, in twips on the paper.
struct PlacedText {
    const Control* control = nullptr;
    QString text;
    QRectF box;         // the control's box
    QRectF line;        // the line of text as drawn: its advance across, its font's height down
    double points = 0;  // the size it is drawn in
};

class Report {
public:
    // Copies the rows the design binds out of `data` (later changes to `data` do not reach the report),
    // computes the functions, and lays the report out on `paper` in the design's orientation.
    // Raises rt::RuntimeError: errReportTooWide when the report width does not fit between the left and
    // right margins; 3265 for a column the rows do not have; errBoundControlPlace for a text box in the
    // report or page header or footer; 91 when `data` is null.
    Report(Design design, const ado::RecordsetPtr& data, const QPageSize& paper = DefaultPageSize());

    const Design& design() const;
    QPageSize paper() const;
    QSize paperTwips() const;  // width and height in the design's orientation
    int pageCount() const;
    const Page& page(int index) const;   // 0-based
    int rowCount() const;                // rows of a listing, parent rows of a grouped report
    int childRowCount(int group) const;  // grouped reports: the rows of one group

    // The same report on another paper, sharing the copied rows (raises as the constructor).
    Report onPaper(const QPageSize& paper) const;

    // Paints page `index` (0-based) with the paper's top-left corner at the painter's origin, at the
    // resolution of the painter's device.
    void paintPage(QPainter& painter, int index) const;
    // Page `index` drawn on white paper at `dpi` dots per inch (rounded to a whole number).
    QImage renderPage(int index, double dpi, qreal devicePixelRatio = 1.0) const;
    // The texts page `index` prints, in painting order: labels with their placeholders filled in,
    // values and functions formatted.
    QStringList pageTexts(int index) const;
    // The texts page `index` prints, as pageTexts, each with its place as drawn at `dpi` dots per inch
    // (rounded to a whole number), where a screen's rounding of the glyphs shows.
    std::vector<PlacedText> placedTexts(int index, double dpi) const;

    // Prints the printer's page range (every page when none is set) on the printer's paper, in the
    // design's orientation, laying the report out again when that paper differs. Raises
    // errReportTooWide, or errPrinter when printing cannot start.
    void print(QPrinter& printer) const;
    // Writes every page to a PDF file at `path`. Raises errFileAccess when the file cannot be written.
    void exportPdf(const QString& path) const;

    struct Data;

private:
    Report(std::shared_ptr<const Data> data, const QPageSize& paper);
    void layOut();
    template <typename F>
    void walk(int index, F&& visit) const;

    std::shared_ptr<const Data> data_;
    QPageSize paper_;
    QSize paperTwips_;
    std::shared_ptr<const std::vector<Page>> pages_;
};

}  // namespace report
