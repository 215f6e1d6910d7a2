// modMain: the start-up sequence: one instance, the engine, the database found and opened, the backup offer,
// the owner check, the splash and the main window.
#include "modMain.h"

#include "Backup.h"
#include "CollectionFiles.h"
#include "SingleInstance.h"
#include "StartupMessages.h"
#include "frmMain.h"
#include "frmOwner.h"
#include "frmSplash.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

frmMain* theMainForm = nullptr;
frmAddOwner* theFirstRunForm = nullptr;
std::unique_ptr<SingleInstance> theInstance;

namespace {
void Pointer(rt::Pointer pointer)
{
    rt::SetScreenPointer(pointer);
}

void ClearClipboard()
{
    QApplication::clipboard()->clear();
}
}  // namespace

bool CheckDatabase()
{
    bool found = false;
    rt::ResumeNext({[] { Pointer(rt::Pointer::Hourglass); },
                    [] {
                        if (rt::CurDir() != rt::AppPath()) {
                            rt::ChDrive(rt::AppPath().left(1));
                            rt::ChDir(rt::AppPath());
                        }
                    },
                    [&] { found = QFileInfo(DatabaseFile()).isFile(); }, [] { Pointer(rt::Pointer::Arrow); }});
    return found;
}

bool CheckDatabaseOpens()
{
    KeepOwnerOnly(DatabaseFile(), 0600);
    const ado::DatabaseCheck check = CheckFile();
    if (check.trouble == ado::Trouble::None)
        return true;
    ReportUnusableDatabase(check);
    return false;
}

void CheckOwner()
{
    bool empty = true;
    rt::ResumeNext({[] { rsMain = objEngine ? objEngine->LoadOwner() : nullptr; },
                    [&] {
                        if (rsMain)
                            empty = rsMain->BOF() && rsMain->AtEOF();
                    }});
    if (!rsMain) {
        // The owner table could not be read: that is no first use. Say why, and end.
        ado::DatabaseCheck check = CheckFile();
        if (check.trouble == ado::Trouble::None)
            check = {ado::Trouble::NoAccess, rt::errObjectNotSet,
                     QStringLiteral("The owner profile could not be read from the database.")};
        ReportUnusableDatabase(check);
        ShutDown();
    }
    if (empty) {
        rt::ResumeNext({[] {
                            if (!theFirstRunForm)
                                theFirstRunForm = new frmAddOwner;
                            theFirstRunForm->exec();
                        },
                        [] { CloseRecordset(); }});
        return;
    }
    rt::ResumeNext({[] {
                        const QVariant name = rsMain->Fields(QStringLiteral("FullName"));
                        if (!name.isNull())
                            strOwnerName = name.toString();
                    },
                    [] { CloseRecordset(); }, [] { Pointer(rt::Pointer::Default); }});
}

namespace {
// The registration started a moment ago records this program folder's library; until it has ended the
// registry may still name another folder's (and so another database), or none on a first start.
constexpr int kRegistrationWaitMs = 5000;

std::shared_ptr<_Engine> FirstEngine()
{
    WaitForRegistration(kRegistrationWaitMs);
    return NewEngine();
}
}  // namespace

int Main()
{
    bool another = false;
    rt::ResumeNext({[] { Pointer(rt::Pointer::Hourglass); },
                    [] { rt::SetHelpFile(ProgramPath(QStringLiteral("help/kestrova help.chm"))); },
                    [] { ClearClipboard(); },
                    [&] {
                        theInstance = std::make_unique<SingleInstance>();
                        another = theInstance->AnotherIsRunning();
                    }});
    if (another) {
        rt::ResumeNext({[] { Pointer(rt::Pointer::Default); },
                        [] {
                            rt::MsgBox(rt::AppTitle() + QStringLiteral(" is already running on this computer! "),
                                       rt::Buttons::OK, rt::Icon::Exclamation);
                        }});
        return 1;
    }
    rt::ResumeNext([] { StartRegistration(); });

    frmSplash* splash = nullptr;
    auto handler = [](const rt::RuntimeError& error) {
        if (error.number() == rt::errFileNotFound || error.number() == rt::errPathFileAccess) {
            rt::Err().Clear();
            Pointer(rt::Pointer::Default);
            return rt::Resume::Next;
        }
        Pointer(rt::Pointer::Hourglass);
        LogStartupError(error);
        Pointer(rt::Pointer::Default);
        strProcedure = QStringLiteral("SubMain Load Procedure");
        rt::MsgBox(QStringLiteral("ERROR #%1\r\n\r\n%2\r\nIn the: ModMain code module\r\nProcedure: %3")
                       .arg(error.number())
                       .arg(error.description(), strProcedure),
                   rt::Buttons::OK, rt::Icon::Critical);
        rt::Err().Clear();
        ShutDown();
    };
    rt::RunSteps({[] { objEngine = FirstEngine(); },
                  [&] {
                      if (CheckDatabase())
                          return;
                      Pointer(rt::Pointer::Default);
                      rt::MsgBox(QStringLiteral(
                                     "Database Not Found.\r\n\r\n"
                                     "The database must reside in the folder where it was originally installed."),
                                 rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First,
                                 QStringLiteral(" ERROR - DATABASE NOT FOUND"));
                      ShutDown();
                  },
                  [] {
                      if (!CheckDatabaseOpens())
                          ShutDown();
                  },
                  [] { OfferBackup(); }, [] { CheckOwner(); },
                  [] {
                      theMainForm = new frmMain;
                      theMainForm->MDIForm_Load();
                  },
                  [&] {
                      splash = new frmSplash;
                      splash->Form_Load();
                  },
                  [] { Pointer(rt::Pointer::Hourglass); },
                  [&] {
                      if (splash)
                          splash->close();
                  },
                  [&] {
                      delete splash;
                      splash = nullptr;
                  },
                  [] { Pointer(rt::Pointer::Default); }, [] { theMainForm->showMaximized(); }},
                 handler);
    return 0;
}
