#pragma once
// The Reports menu: each command checks with the engine that items of its kind exist, reruns its data
// environment command and shows its report in a preview window inside the main window.
#include "report/window.h"

#include <QString>

class frmMain;

// A report's preview window: set up as the report object is made (caption, icon, page, title).
class ReportForm : public report::ReportWindow {
    Q_OBJECT
public:
    // Lays out the design `name` ("rptLoco") over the rows of its command's recordset member; raises as
    // report::Report does (a closed member, a missing column).
    explicit ReportForm(const QString& name, QWidget* parent = nullptr);
    ~ReportForm() override;  // the report object's end

    const QString& reportName() const { return name_; }

private:
    QString name_;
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
