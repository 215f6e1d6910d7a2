// The report preview window: pages, zoom, printing and PDF export.
#include "report/window.h"

#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {
constexpr int kPaperMargin = 12;  // pixels of grey around the paper
// The shadow is the paper's rectangle drawn again this many pixels right and down, so the view
// needs this much extra room on the right and bottom only.
constexpr int kShadow = 4;

QPageLayout::Orientation OrientationOf(const Design& design)
{
    return design.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The platform can name a documents folder that was never created, so the path is used only when
// it exists; otherwise the home folder stands in.
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// Runs `work` under the hourglass; a run-time error is shown in a message box. True when it ran through.
template <typename F>
bool Attempt(QWidget* window, F&& work)
{
    rt::SetFormPointer(window, rt::Pointer::Hourglass);
    try {
        work();
    } catch (const rt::RuntimeError& e) {
        // The pointer goes back to normal before the message box opens, so the user does not have
        // to answer it under an hourglass.
        rt::SetFormPointer(window, rt::Pointer::Default);
        rt::MsgBox(e.description(), rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First, rt::AppTitle());
        return false;
    }
    rt::SetFormPointer(window, rt::Pointer::Default);
    return true;
}
}  // namespace

// ---- PageView -------------------------------------------------------------------------------------

PageView::PageView(const Report& report, QWidget* parent) : QWidget(parent), report_(report)
{
    // Qt no longer erases the background for this widget, so paintEvent must cover its whole
    // rectangle; the grey fill there does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only marks the image as stale; the page is rendered in the next paintEvent, so several changes
// before a repaint cost one rendering. The index is not checked here: ReportWindow::showPage
// clamps it first.
void PageView::setPage(int index)
{
    if (index == page_)
        return;
    page_ = index;
    stale_ = true;
    update();
}

void PageView::setDpi(double dpi)
{
    dpi = qMax(1.0, dpi);
    // Sizes are computed from the rounded dpi, so a change from 96.2 to 96.4 would leave the paper
    // the same size and is dropped without rendering again.
    if (qRound(dpi) == qRound(dpi_))
        return;
    dpi_ = dpi;
    stale_ = true;
    // The scroll area does not resize its widget by default, so the view takes its new size itself
    // and the scroll bars follow from that.
    resize(sizeHint());
    update();
}

// Converts the paper from twips to pixels, rounding up so that no fraction of a pixel is cut off.
// Paper 12240 twips wide at 96 dpi gives 12240 * 96 / 1440 = 816 pixels.
QSize PageView::pageSize() const
{
    const int dpi = qMax(1, qRound(dpi_));
    return QSize(qCeil(report_.paperTwips().width() * double(dpi) / TwipsPerInch),
                 qCeil(report_.paperTwips().height() * double(dpi) / TwipsPerInch));
}

QSize PageView::sizeHint() const
{
    return pageSize() + QSize(2 * kPaperMargin + kShadow, 2 * kPaperMargin + kShadow);
}

void PageView::paintEvent(QPaintEvent*)
{
    // Remembered before stale_ is cleared, so that pagePainted goes out only for a newly rendered
    // page and not for each repaint caused by scrolling or uncovering.
    const bool fresh = stale_;
    if (stale_) {
        // The device pixel ratio is passed along so that the image can be rendered for the
        // screen's real pixels.
        image_ = report_.renderPage(page_, dpi_, devicePixelRatioF());
        stale_ = false;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const QSize size = pageSize();
    // Centres paper and shadow together but never closer to the left edge than the margin. With
    // 816 pixels of paper in a view 844 wide this gives (844 - 816 - 4) / 2 = 12, exactly the
    // margin.
    const int x = qMax(kPaperMargin, (width() - size.width() - kShadow) / 2);
    const QPoint origin(x, kPaperMargin);
    painter.fillRect(QRect(origin + QPoint(kShadow, kShadow), size), QColor(64, 64, 64));
    painter.drawImage(origin, image_);
    // Painting is finished before the signal is emitted, so no slot runs while a painter is still
    // active on this widget.
    painter.end();
    if (fresh)
        emit pagePainted(page_);
}

// ---- ReportWindow ---------------------------------------------------------------------------------

ReportWindow::ReportWindow(Report report, QWidget* parent) : QWidget(parent), report_(std::move(report))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    auto button = [&](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        barLayout->addWidget(b);
        return b;
    };
    first_ = button(QStyle::SP_MediaSkipBackward, tr("First Page"));
    previous_ = button(QStyle::SP_MediaSeekBackward, tr("Previous Page"));
    pageBox_ = new QSpinBox(bar);
    // The constructor's parameter has been moved from by now, so everything here reads the member
    // report_.
    pageBox_->setRange(1, report_.pageCount());
    // Without keyboard tracking the value changes only once typing is finished; typing 12 does not
    // show page 1 on the way.
    pageBox_->setKeyboardTracking(false);
    pageBox_->setToolTip(tr("Page"));
    barLayout->addWidget(pageBox_);
    pagesLabel_ = new QLabel(tr("of %1").arg(report_.pageCount()), bar);
    barLayout->addWidget(pagesLabel_);
    next_ = button(QStyle::SP_MediaSeekForward, tr("Next Page"));
    last_ = button(QStyle::SP_MediaSkipForward, tr("Last Page"));
    barLayout->addSpacing(12);
    zoomBox_ = new QComboBox(bar);
    // The order of the entries must match the values of Zoom, because the index is cast to Zoom
    // and back.
    zoomBox_->addItems({tr("Fit Page"), tr("Fit Width"), QStringLiteral("50%"), QStringLiteral("75%"),
                        QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    zoomBox_->setCurrentIndex(int(zoom_));
    zoomBox_->setToolTip(tr("Zoom"));
    barLayout->addWidget(zoomBox_);
    barLayout->addSpacing(12);
    auto* printButton = button(QStyle::SP_DialogSaveButton, tr("Print"));
    printButton->setText(tr("Print..."));
    printButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* exportButton = button(QStyle::SP_DialogSaveButton, tr("Export to PDF"));
    exportButton->setText(tr("Export PDF..."));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(report_, scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);
    // The window takes the keyboard in its pages: Page Down turns the page from the moment it opens.
    scroll_->installEventFilter(this);
    setFocusProxy(scroll_);

    connect(first_, &QToolButton::clicked, this, &ReportWindow::firstPage);
    connect(previous_, &QToolButton::clicked, this, &ReportWindow::previousPage);
    connect(next_, &QToolButton::clicked, this, &ReportWindow::nextPage);
    connect(last_, &QToolButton::clicked, this, &ReportWindow::lastPage);
    // The box counts pages from 1, the view from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int index) { setZoom(Zoom(index)); });
    connect(printButton, &QToolButton::clicked, this, &ReportWindow::print);
    connect(exportButton, &QToolButton::clicked, this, &ReportWindow::exportPdf);

    // Both calls need view_ and the toolbar widgets, so they come last. The fit is worked out
    // again in resizeEvent once the layout gives the scroll area its real size.
    applyZoom();
    updateControls();
}

QSize ReportWindow::sizeHint() const
{
    return QSize(960, 700);
}

int ReportWindow::currentPage() const
{
    return view_->page();
}

// All page changes pass through here. The index is clamped, so the callers can simply add or
// subtract one: in a report of 5 pages, nextPage on index 4 asks for 5 and stays on 4.
void ReportWindow::showPage(int index)
{
    index = qBound(0, index, report_.pageCount() - 1);
    view_->setPage(index);
    scroll_->verticalScrollBar()->setValue(0);
    updateControls();
}

void ReportWindow::firstPage()
{
    showPage(0);
}
void ReportWindow::previousPage()
{
    showPage(currentPage() - 1);
}
void ReportWindow::nextPage()
{
    showPage(currentPage() + 1);
}
void ReportWindow::lastPage()
{
    showPage(report_.pageCount() - 1);
}

void ReportWindow::setZoom(Zoom zoom)
{
    zoom_ = zoom;
    {
        // Without the blocker, a zoom set from code would come back into setZoom through the box's
        // currentIndexChanged.
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setCurrentIndex(int(zoom));
    }
    applyZoom();
}

// Turns the zoom into a dpi for the view. The fits divide the free viewport, less margins and
// shadow, by the paper's size in inches; the percentages scale the screen's logical dpi.
void ReportWindow::applyZoom()
{
    const double screenDpi = logicalDpiX();
    const QSize paper = report_.paperTwips();
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPaperMargin + kShadow, 2 * kPaperMargin + kShadow);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for a vertical scroll bar is set aside, so that its appearance does not force a
    // horizontal one. With 932 pixels of room, a 16 pixel bar and paper 12240 twips wide: 916 *
    // 1440 / 12240, about 107.8 dpi.
    const double byWidth = double(room.width() - scrollBar) * TwipsPerInch / paper.width();
    const double byHeight = double(room.height()) * TwipsPerInch / paper.height();
    double dpi = screenDpi;
    switch (zoom_) {
    // The smaller of the two scales keeps the whole page in sight.
    case Zoom::FitPage: dpi = qMin(double(room.width()) * TwipsPerInch / paper.width(), byHeight); break;
    case Zoom::FitWidth: dpi = byWidth; break;
    case Zoom::Percent50: dpi = screenDpi * 0.5; break;
    case Zoom::Percent75: dpi = screenDpi * 0.75; break;
    case Zoom::Percent100: dpi = screenDpi; break;
    case Zoom::Percent150: dpi = screenDpi * 1.5; break;
    case Zoom::Percent200: dpi = screenDpi * 2; break;
    }
    // In a very small window the room can shrink to zero or below, which would give a useless dpi;
    // 8 is the floor.
    view_->setDpi(qMax(8.0, dpi));
}

void ReportWindow::updateControls()
{
    const int page = currentPage();
    const int last = report_.pageCount() - 1;
    first_->setEnabled(page > 0);
    previous_->setEnabled(page > 0);
    next_->setEnabled(page < last);
    last_->setEnabled(page < last);
    // setValue would otherwise emit valueChanged and call showPage again from within showPage.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page + 1);
}

void ReportWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The percentages do not depend on the window's size, so only the two fits are worked out
    // again.
    if (zoom_ == Zoom::FitPage || zoom_ == Zoom::FitWidth)
        applyZoom();
}

// Returns true when the key is used up. Page Up and Page Down count as used even on the first or
// last page; Home and End only with Control, so the plain keys keep their usual meaning.
bool ReportWindow::pageKey(const QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); return true;
    case Qt::Key_PageUp: previousPage(); return true;
    case Qt::Key_Home:
        if (control)
            firstPage();
        return control;
    case Qt::Key_End:
        if (control)
            lastPage();
        return control;
    default: return false;
    }
}

void ReportWindow::keyPressEvent(QKeyEvent* event)
{
    // Reached by keys the focused child did not accept, for example from a toolbar button; keys
    // sent to the scroll area pass through eventFilter first.
    if (!pageKey(event))
        QWidget::keyPressEvent(event);
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The pages' own scrolling keys give way to the page keys.
    if (watched == scroll_ && event->type() == QEvent::KeyPress && pageKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Prints without a dialog on a printer the caller has set up. False means that a run-time error
// occurred and has already been shown.
bool ReportWindow::printTo(QPrinter& printer)
{
    return Attempt(this, [&] { report_.print(printer); });
}

bool ReportWindow::exportPdfTo(const QString& path)
{
    return Attempt(this, [&] { report_.exportPdf(path); });
}

void ReportWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(report_.paper(), OrientationOf(report_.design()), QMarginsF(0, 0, 0, 0)));
    // With full page on and zero margins, the origin is the corner of the paper and not of the
    // printable area.
    printer.setFullPage(true);
    printer.setDocName(report_.design().title);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, report_.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

void ReportWindow::setDocumentName(const QString& name)
{
    documentName_ = name;
}

// The name set by setDocumentName wins, then the design's own name, then "report", so the dialog
// never opens with a bare extension.
QString ReportWindow::suggestedPdfPath() const
{
    QString name = documentName_.isEmpty() ? report_.design().name : documentName_;
    if (name.isEmpty())
        name = QStringLiteral("report");
    return QDir(DocumentsFolder()).filePath(name + QStringLiteral(".pdf"));
}

void ReportWindow::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export to PDF"), suggestedPdfPath(),
                                                      tr("PDF files (*.pdf)"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The extension is added only when missing, whatever its case: "Sales.PDF" stays as it is,
    // "Sales.v2" becomes "Sales.v2.pdf".
    exportPdfTo(path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
}

}  // namespace report
