#pragma once
// The eight collection report designs: five listings by kind, three in groups under rail-line headings.
// Each design carries the report title made from the owner's name at the moment it is made.
#include "report/design.h"

#include <QString>
#include <functional>
#include <vector>

namespace reports {

report::Design rptLoco();
report::Design rptCar();
report::Design rptSets();
report::Design rptTrack();
report::Design rptAcc();
report::Design rptCarRailLine();
report::Design rptLocoRailLine();
report::Design rptFullSets();

// What a report's window and data are: the design, its caption after the program's title, the title
// after the owner's name, and the data environment command that feeds it.
struct ReportInfo {
    QString name;           // "rptLoco"
    QString captionSuffix;  // "  -  Locomotive Report"
    QString titleSuffix;    // " Collection  -  Locomotives"
    int reportWidth;        // twips
    QString command;        // "cmdLoco"; its recordset member is "rs" + command
    std::function<report::Design()> design;
};
const std::vector<ReportInfo>& Reports();
const ReportInfo& ReportByName(const QString& name);

}  // namespace reports
