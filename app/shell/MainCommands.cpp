// The main window's commands: the record checks, the owner profile and the Help menu.
#include "MainCommands.h"

#include "frmAboutKestrova.h"
#include "frmMain.h"
#include "frmOwner.h"
#include "forms/FailedRead.h"
#include "forms/modGlobal.h"
#include "com/trust.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QDir>
#include <QMdiArea>

// Handles the main window's owner profile, help and about commands, and supplies the record check
// that runs before a child form opens. WireMainCommands binds menu names to handlers; the profile
// handler goes on through RecordCheck to RecordsFound. These share the global rsMain: the refresh
// callback fills it, RecordsFound judges it, and it is closed before a message or form appears.
std::function<QString(const QString&, const QStringList&)> StartHelpViewer = [](const QString& program,
                                                                                const QStringList& arguments) {
    return com::StartTrustedProgramDetached(program, arguments).refusal;
};

bool RecordsFound(frmMain& window, const std::function<void()>& refresh, const QString& noRecordsMessage,
                  const QString& what)
{
    bool empty = true;
    bool failed = false;
    // The new recordset goes in first, so that a refresh that fails before assigning cannot leave
    // an earlier command's rows to be judged; one never opened counts as a failed read.
    rt::ResumeNext({[] { rsMain = std::make_shared<ado::Recordset>(); }, [&] { refresh(); },
                    [&] {
                        // No answer, or one that holds no rows at all, is a read that failed.
                        failed = !rsMain || rsMain->state() != ado::State::Open;
                        // An empty recordset stands at both ends at once; either flag alone can be
                        // true while there are rows.
                        if (!failed)
                            empty = rsMain->BOF() && rsMain->AtEOF();
                    }});
    if (failed) {
        // Taken before the clean-up, so that closing rsMain cannot affect what is reported.
        const ado::Error failure = EngineReadFailure();
        rt::ResumeNext({[] { CloseRecordset(); }, [&] { rt::SetFormPointer(&window, rt::Pointer::Default); },
                        [&] { ReportFailedRead(what, failure); }});
        return false;
    }
    if (!empty)
        return true;
    rt::ResumeNext({[] { CloseRecordset(); }, [&] { rt::SetFormPointer(&window, rt::Pointer::Default); },
                    [&] { rt::MsgBox(noRecordsMessage, rt::Buttons::OK, rt::Icon::Exclamation); }});
    return false;
}

void RecordCheck(frmMain& window, const std::function<void()>& refresh, const QString& noRecordsMessage,
                 const QString& what, const QString& formName, const std::function<QWidget*()>& make)
{
    rt::ResumeNext([&] { rt::SetFormPointer(&window, rt::Pointer::Hourglass); });
    // On false, RecordsFound has already reset the pointer and shown its message.
    if (!RecordsFound(window, refresh, noRecordsMessage, what))
        return;
    // The rows only proved that there are some: rsMain is closed before `make` runs, so the form
    // cannot count on finding them there.
    rt::ResumeNext({[] { CloseRecordset(); }, [&] { rt::SetFormPointer(&window, rt::Pointer::Default); },
                    [&] { window.ShowChild(formName, make); }, [&] { window.mdiArea()->cascadeSubWindows(); }});
}

void mnuEditProfile_Click(frmMain& window)
{
    // Without an engine rsMain becomes null, which RecordsFound reports as a failed read, not as a
    // missing profile.
    RecordCheck(
        window, [] { rsMain = objEngine ? objEngine->RefreshFirst(&_Engine::RefreshOwner) : nullptr; },
        QStringLiteral("No Owner Profile was found to update! "), QStringLiteral("the owner profile"),
        QStringLiteral("frmEditOwner"), [] { return new frmEditOwner; });
}

void mnuHelpShowHelp_Click(frmMain& window)
{
    rt::RunSteps({[&] { rt::SetFormPointer(&window, rt::Pointer::Default); },
                  [] {
                      // Our help viewer stands where the system's help program stood; what it cannot show,
                      // it reports itself. A viewer that others could change is not run, as no code of theirs is.
                      const QString viewer = QDir(rt::AppPath()).filePath(QStringLiteral("khelp"));
                      const QString file = rt::ResolvePath(QStringLiteral("\\Help\\Kestrova Help.chm"));
                      const QString refusal = StartHelpViewer(viewer, {file});
                      // An empty refusal does not prove that the viewer started, only that it was
                      // not refused.
                      if (!refusal.isEmpty())
                          rt::MsgBox(QStringLiteral("The help viewer \"%1\" is not run: %2.").arg(viewer, refusal),
                                     rt::Buttons::OK, rt::Icon::Critical);
                  }},
                 [](const rt::RuntimeError& e) {
                     rt::MsgBox(QStringLiteral("%1  -  %2").arg(e.number()).arg(e.description()), rt::Buttons::OK,
                                rt::Icon::None);
                     return rt::Resume::Exit;
                 });
}

void mnuHelpAbout_Click(frmMain& window)
{
    // The dialog lives on the stack and exec blocks until it is closed, so it is destroyed on
    // leaving the step, also when Form_Load raises an error.
    rt::ResumeNext([&] {
        frmAboutKestrova about(&window);
        about.Form_Load();  // a failure here means the box is not shown
        about.exec();
    });
}

// The handlers hold `window` by reference, so none may run after it is destroyed.
void WireMainCommands(frmMain& window)
{
    window.SetCommand(QStringLiteral("mnuEditProfile"), [&window] { mnuEditProfile_Click(window); });
    window.SetCommand(QStringLiteral("mnuHelpShowHelp"), [&window] { mnuHelpShowHelp_Click(window); });
    window.SetCommand(QStringLiteral("mnuHelpAbout"), [&window] { mnuHelpAbout_Click(window); });
}
