#pragma once
// The preview window of a report: the pages as they print, page navigation, zoom, printing and PDF
// export. A plain QWidget: shown on its own, or put into a QMdiArea by the program.
#include "report/report.h"

#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

// The page on the screen; paints only the page shown, drawn once per page and zoom.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(const Report& report, QWidget* parent = nullptr);
    void setPage(int index);
    void setDpi(double dpi);
    int page() const { return page_; }
    double dpi() const { return dpi_; }
    QSize sizeHint() const override;
    const QImage& image() const { return image_; }

signals:
    // After a page has been drawn and shown on the screen.
    void pagePainted(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pageSize() const;
    const Report& report_;
    int page_ = 0;
    double dpi_ = 96;
    QImage image_;
    bool stale_ = true;
};

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    enum class Zoom { FitPage, FitWidth, Percent50, Percent75, Percent100, Percent150, Percent200 };

    // The window shows `report` (laid out already); set its caption and icon with setWindowTitle and
    // setWindowIcon.
    explicit ReportWindow(Report report, QWidget* parent = nullptr);

    const Report& report() const { return report_; }
    int currentPage() const;  // 0-based
    Zoom zoom() const { return zoom_; }
    void setZoom(Zoom zoom);
    PageView* pageView() const { return view_; }

    // Prints on `printer` (the dialog's choice); a failure is shown in a message box. True when printed.
    bool printTo(QPrinter& printer);
    // Writes the report to a PDF file; a failure is shown in a message box. True when written.
    bool exportPdfTo(const QString& path);
    // The report's name for its PDF file (the design's name until one is set), and the file Export PDF
    // suggests: that name with ".pdf" in the user's documents folder (the home folder when there is none).
    void setDocumentName(const QString& name);
    QString suggestedPdfPath() const;

    QSize sizeHint() const override;

public slots:
    void showPage(int index);  // 0-based, clamped to the pages
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void print();      // asks with the print dialog, then prints
    void exportPdf();  // asks for a file name, then writes the PDF

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pageKey(const QKeyEvent* event);  // Page Up/Down, Ctrl+Home/End: true when taken
    void applyZoom();
    void updateControls();

    Report report_;
    QString documentName_;
    Zoom zoom_ = Zoom::Percent100;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pagesLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
};

}  // namespace report
