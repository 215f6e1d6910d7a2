// The Reports menu commands and the report windows they open.
#include "shell/MainCommands.h"
#include "ReportCommands.h"

#include "DataReport.h"
#include "ReportDesigns.h"
#include "shell/frmMain.h"
#include "forms/FailedRead.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/app.h"
#include "rt/bulk.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QMdiArea>
#include <optional>
#ifdef __GLIBC__
#endif

namespace {

report::Report MakeReport(const QString& name)
{
    const reports::ReportInfo& info = reports::ReportByName(name);
    report::Design design = info.design();
    // The page set-up of the report object: width, the 1000-twip margin, landscape, the title made from
    // the owner's name as it is now, then the three other margins.
    design.reportWidth = info.reportWidth;
    design.margins.top = 1000;
    design.orientation = report::Orientation::Landscape;
    design.title = strOwnerName + info.titleSuffix;
    design.margins.left = 400;
    design.margins.right = 500;
    design.margins.bottom = 500;
    return report::Report(design, DataReport().Member(QStringLiteral("rs") + info.command));
}

using EngineCheck = ado::RecordsetPtr (_Engine::*)();

struct ReportCommand {
    QString report;
    EngineCheck check;
    QString what;  // the records the report reads, as a failed read names them
    QString noRecords;
    bool hourglass;
};

void RunReportCommand(frmMain& window, const ReportCommand& c)
{
    const reports::ReportInfo& info = reports::ReportByName(c.report);
    if (c.hourglass)
        rt::ResumeNext([&] { rt::SetFormPointer(&window, rt::Pointer::Hourglass); });

    const bool found = RecordsFound(
        window,
        [&] {
            if (!objEngine)
                rt::Raise(rt::errObjectNotSet);
            rsMain = objEngine->RefreshFirst(c.check);
        },
        c.noRecords, c.what);
    if (!found)
        return;

    const QString member = QStringLiteral("rs") + info.command;
    bool open = false;
    rt::ResumeNext({[] { CloseRecordset(); }, [&] { rt::SetFormPointer(&window, rt::Pointer::Default); },
                    [&] { open = DataReport().Member(member)->state() == ado::State::Open; }});
    if (open) {
        rt::ResumeNext({[&] { DataReport().Member(member)->Close(); },
                        [&] {
                            if (ReportForm* old = FindReport(window, c.report)) {
                                old->setObjectName(QString());  // gone for the next showing at once
                                rt::UnloadForm(old);
                            }
                        }});
    }
    // The report's own read can fail too (another program took the database since the check): that is named
    // as it is, and no report of no rows is shown.
    std::optional<ado::Error> failure;
    rt::RunSteps({[&] { DataReport().Run(info.command); }}, [&](const rt::RuntimeError& e) {
        failure = ConnectionFailure(e, DataReport().conReport);
        rt::Err().Clear();
        return rt::Resume::Exit;
    });
    if (failure) {
        rt::ResumeNext(
            {[&] { rt::SetFormPointer(&window, rt::Pointer::Default); }, [&] { ReportFailedRead(c.what, *failure); }});
        return;
    }
    rt::ResumeNext({[&] { window.ShowChild(c.report, [&]() -> QWidget* { return new ReportForm(c.report); }); },
                    [&] { window.mdiArea()->cascadeSubWindows(); },
                    [&] { rt::SetFormPointer(&window, rt::Pointer::Default); }});
}

}  // namespace

ReportForm::ReportForm(const QString& name, QWidget* parent)
    : report::ReportWindow(MakeReport(name), parent), name_(name)
{
    const reports::ReportInfo& info = reports::ReportByName(name);
    member_ = QStringLiteral("rs") + info.command;
    rows_ = DataReport().Member(member_);
    conPrint = std::make_shared<ado::Connection>();
    // Export PDF suggests the caption without the program's title: "Rolling Stock Report.pdf".
    setDocumentName(info.captionSuffix.mid(info.captionSuffix.indexOf(QLatin1Char('-')) + 1).trimmed());
    rt::ResumeNext({[&] { setWindowTitle(rt::AppTitle() + info.captionSuffix); },
                    [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); }});
}

ReportForm::~ReportForm()
{
    conPrint.reset();
    // The member's rows, unless a run of the command has replaced them meanwhile (it closes them itself).
    try {
        if (DataReportExists()) {
            DataEnvironment& data = DataReport();
            const ado::RecordsetPtr rows = rows_.lock();
            if (rows && rows == data.Member(member_) && rows->state() == ado::State::Open)
                rows->Close();
        }
    } catch (const rt::RuntimeError&) {
    }
    // The report's own copy of the rows is freed as the window goes; the heap's free pages go back once it
    // has gone.
    rt::ReturnFreeHeapSoon();
}

ReportForm* FindReport(const frmMain& window, const QString& name)
{
    return qobject_cast<ReportForm*>(window.FindChildForm(name));
}

void mnuReportLoco_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptLoco"),
                              .check = &_Engine::RefreshLocos,
                              .what = QStringLiteral("the Locomotive records"),
                              .noRecords = QStringLiteral("No Locomotive records were found! "),
                              .hourglass = true});
}

void mnuReportLocosByLine_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptLocoRailLine"),
                              .check = &_Engine::RefreshLocos,
                              .what = QStringLiteral("the Locomotive records"),
                              .noRecords = QStringLiteral("No Locomotive records were found! "),
                              .hourglass = false});
}

void mnuReportCar_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptCar"),
                              .check = &_Engine::RefreshCars,
                              .what = QStringLiteral("the Rolling Stock records"),
                              .noRecords = QStringLiteral("No Rolling Stock records were found! "),
                              .hourglass = true});
}

void mnuReportCarsByLine_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptCarRailLine"),
                              .check = &_Engine::RefreshCars,
                              .what = QStringLiteral("the Rolling Stock records"),
                              .noRecords = QStringLiteral("No Rolling Stock records were found! "),
                              .hourglass = false});
}

void mnuReportSet_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptSets"),
                              .check = &_Engine::RefreshSets,
                              .what = QStringLiteral("the Train Set records"),
                              .noRecords = QStringLiteral("No Train Set records were found! "),
                              .hourglass = true});
}

void mnuReportSetsByLine_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptFullSets"),
                              .check = &_Engine::RefreshSets,
                              .what = QStringLiteral("the Full Set records"),
                              .noRecords = QStringLiteral("No Full Set records were found! "),
                              .hourglass = false});
}

void mnuReportTrack_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptTrack"),
                              .check = &_Engine::RefreshTracks,
                              .what = QStringLiteral("the Track records"),
                              .noRecords = QStringLiteral("No Track records were found! "),
                              .hourglass = true});
}

void mnuReportAccessory_Click(frmMain& window)
{
    RunReportCommand(window, {.report = QStringLiteral("rptAcc"),
                              .check = &_Engine::RefreshAccessory,
                              .what = QStringLiteral("the Accessory records"),
                              .noRecords = QStringLiteral("No Accessory records were found! "),
                              .hourglass = true});
}

void WireReportCommands(frmMain& window)
{
    window.SetCommand(QStringLiteral("mnuReportLoco"), [&window] { mnuReportLoco_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportLocosByLine"), [&window] { mnuReportLocosByLine_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportCar"), [&window] { mnuReportCar_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportCarsByLine"), [&window] { mnuReportCarsByLine_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportSet"), [&window] { mnuReportSet_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportSetsByLine"), [&window] { mnuReportSetsByLine_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportTrack"), [&window] { mnuReportTrack_Click(window); });
    window.SetCommand(QStringLiteral("mnuReportAccessory"), [&window] { mnuReportAccessory_Click(window); });
}
