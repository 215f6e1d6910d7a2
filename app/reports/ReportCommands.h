#pragma once
// The Reports menu: each command checks with the engine that items of its kind exist, reruns its data
// environment command and shows its report in a preview window inside the main window.
#include "ado/ado.h"
#include "report/window.h"

#include <QString>
#include <memory>

class frmMain;

// A report's preview window: set up as the report object is made (caption, icon, page, title).
class ReportForm : public report::ReportWindow {
    Q_OBJECT
public:
    // Lays out the design `name` ("rptLoco") over the rows of its command's recordset member; raises as
    // report::Report does (a closed member, a missing column).
    explicit ReportForm(const QString& name, QWidget* parent = nullptr);
    // The report object's end. A closed report gives its memory back: the rows of its command go (the
    // command runs again for the next showing), and so do the pages the report connection read for them.
    ~ReportForm() override;

    const QString& reportName() const { return name_; }

private:
    QString name_;
    QString member_;                      // its command's recordset member ("rscmdLoco")
    std::weak_ptr<ado::Recordset> rows_;  // the rows it was made from, while the member holds them
};

void mnuReportLoco_Click(frmMain& window);
void mnuReportLocosByLine_Click(frmMain& window);
void mnuReportCar_Click(frmMain& window);
void mnuReportCarsByLine_Click(frmMain& window);
void mnuReportSet_Click(frmMain& window);
void mnuReportSetsByLine_Click(frmMain& window);
void mnuReportTrack_Click(frmMain& window);
void mnuReportAccessory_Click(frmMain& window);

// The open window of report `name` in `window`, or nullptr.
ReportForm* FindReport(const frmMain& window, const QString& name);

void WireReportCommands(frmMain& window);
