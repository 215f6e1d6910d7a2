// modMain: the start-up sequence: one instance, the engine, the database found and opened, the backup offer,
// the owner check, the splash and the main window.
#include "modMain.h"

#include "Backup.h"
#include "CollectionFiles.h"
#include "EngineStartup.h"
#include "SingleInstance.h"
#include "StartupMessages.h"
#include "frmMain.h"
#include "frmOwner.h"
#include "frmSplash.h"
#include "com/com.h"
#include "forms/FailedRead.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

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
    const QString database = DatabaseFile();
    const QString folder = QFileInfo(database).absolutePath();
    const QString setting = PasswordSettingFile();
    // A setting that is missing, or there but cannot be read, is no wrong password.
    struct stat st { };
    if (::stat(QFile::encodeName(setting).constData(), &st) != 0 && errno == ENOENT) {
        ReportStartupTrouble(QStringLiteral("The password setting %1 is missing: the collection database %2 does not "
                                            "open without it.")
                                 .arg(setting, database),
                             QStringLiteral("Put back the zaved.ini that was installed with this database, then start "
                                            "%1 again. The collection database has not been touched.")
                                 .arg(rt::AppTitle()));
        return false;
    }
    QFile settingFile(setting);
    if (!settingFile.open(QIODevice::ReadOnly)) {
        ReportStartupTrouble(QStringLiteral("The password setting %1 cannot be read by this user: %2 (its mode is %3).")
                                 .arg(setting, settingFile.errorString(), ModeText(setting)),
                             QStringLiteral("Make it readable for yourself again (for instance with chmod u+r), then "
                                            "start %1 again. The collection database has not been touched.")
                                 .arg(rt::AppTitle()));
        return false;
    }
    settingFile.close();
    const ado::DatabaseCheck check = CheckFile();
    if (check.trouble != ado::Trouble::None) {
        ReportUnusableDatabase(check);
        return false;
    }
    // A file or folder that the user made read-only stays so; the program says what it cannot do.
    const QString readOnly = !WritableByUser(database) ? database : (!WritableByUser(folder) ? folder : QString());
    if (!readOnly.isEmpty()) {
        const QString what = readOnly == database
                                 ? QStringLiteral("The collection database %1 is read-only for this user (its mode "
                                                  "is %2).")
                                 : QStringLiteral("The folder %1 that holds the collection database cannot be written "
                                                  "by this user (its mode is %2); the database keeps the journal of "
                                                  "each change there.");
        ReportStartupTrouble(what.arg(readOnly, ModeText(readOnly)),
                             QStringLiteral("%1 cannot add, change or delete an item, nor save the owner profile, so "
                                            "it does not start with it. It has been left as it is: to use it, make it "
                                            "writable for yourself again (for instance with chmod u+w), then start %1 "
                                            "again.")
                                 .arg(rt::AppTitle()));
        return false;
    }
    // Without the collection's own lock no copy can tell whether another one works on the collection.
    const QString lockProblem = theInstance ? theInstance->CollectionLockProblem() : QString();
    if (!lockProblem.isEmpty()) {
        ReportStartupTrouble(lockProblem,
                             QStringLiteral("Without it two copies of %1 could work on the collection at once and "
                                            "undo each other's changes, so it does not start. Make the folder %2 "
                                            "yours alone and writable for yourself, with no file or link of that "
                                            "name in it but your own, then start %1 again. No item or owner profile "
                                            "has been changed.")
                                 .arg(rt::AppTitle(), folder));
        return false;
    }
    return true;
}

bool CheckCollection()
{
    const CollectionPlace place = SecureCollection();
    if (place.safe())
        return true;
    ReportCollectionInTheWay(place);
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
        // The owner table could not be read: that is no first use. Say why, and end. A lock is named from the
        // read itself, after its one wait; any other failure is looked into without waiting again.
        const ado::Error failure = EngineReadFailure();
        ado::DatabaseCheck check;
        if (ado::IsLock(failure)) {
            check = {ado::Trouble::Locked, failure.Number, failure.Description};
        } else {
            const ado::NoLockWait once;
            check = CheckFile();
            if (check.trouble == ado::Trouble::None)
                check = {ado::Trouble::NoAccess, failure.Number,
                         QStringLiteral("The owner profile could not be read from the database: ") +
                             failure.Description};
        }
        ReportUnusableDatabase(check);
        ShutDown(1);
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
// The registration started a moment ago records this program folder's library; until it has ended the registry
// may still name another folder's (and so another database), or none on a first start. It is waited for here,
// once, before any window shows: no form waits for it later. One that has not ended by then is ended.
constexpr int kRegistrationWaitMs = 20000;

// `folderProblem`: what ProgramFolderProblem found when the registration was started, when it was.
std::shared_ptr<_Engine> FirstEngine(const std::optional<QString>& folderProblem)
{
    const QString problem = folderProblem ? *folderProblem : ProgramFolderProblem();
    // The usual registration ends at once; one that takes longer has the user see that the program is starting.
    std::unique_ptr<frmSplash> starting;
    WaitForRegistration(kRegistrationWaitMs, [&starting] {
        starting = std::make_unique<frmSplash>();
        starting->ShowStarting();
    });
    starting.reset();
    // A registry that this user cannot read or replace is named as what it is.
    if (problem.isEmpty() && !OwnEngineRegistered()) {
        const QString registry = com::registry::Problem();
        if (!registry.isEmpty()) {
            ReportStartupTrouble(
                registry.left(1).toUpper() + registry.mid(1) + QLatin1Char('.'),
                QStringLiteral("%1 records in the registry where its engine library lies, at every start, and cannot "
                               "start without it. Give yourself back the right to read and write it (for instance with "
                               "chmod u+rw on the file, u+rwx on its folder), then start %1 again. The collection "
                               "database has not been touched.")
                    .arg(rt::AppTitle()),
                rt::errCannotCreateObject);
            ShutDown(1);
        }
    }
    return EstablishEngine(problem);
}
}  // namespace

int Main(const CommandWiring& wireCommands)
{
    bool another = false;
    rt::ResumeNext({[] { Pointer(rt::Pointer::Hourglass); },
                    [] { rt::SetHelpFile(ProgramPath(QStringLiteral("help/kestrova help.chm"))); },
                    [] { ClearClipboard(); }});
    // Before anything of the collection is opened, its place is made the user's alone and checked: no file of it
    // that another user could change is ever used.
    if (!CheckCollection())
        ShutDown(1);
    rt::ResumeNext({[&] {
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
    // A desktop check that could not be made is said; the collection's own lock still holds.
    if (theInstance && !theInstance->DesktopCheckProblem().isEmpty())
        rt::ResumeNext({[] { Pointer(rt::Pointer::Default); },
                        [] {
                            rt::MsgBox(QStringLiteral("%1 cannot tell whether it already runs on this desktop: the "
                                                      "lock that tells it could not be made, as %2.\r\n\r\n%1 "
                                                      "starts all the same: the lock in its collection's folder still "
                                                      "keeps a second copy off this collection. To have the check "
                                                      "again, set XDG_RUNTIME_DIR or XDG_CACHE_HOME to a folder of "
                                                      "your own that no one else may use.")
                                           .arg(rt::AppTitle(), theInstance->DesktopCheckProblem()),
                                       rt::Buttons::OK, rt::Icon::Exclamation);
                        },
                        [] { Pointer(rt::Pointer::Hourglass); }});
    // The program folder is examined once for the start: the registration and the first engine share what it found.
    std::optional<QString> folderProblem;
    rt::ResumeNext([&folderProblem] { folderProblem = StartRegistration(); });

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
        ShutDown(1);
    };
    rt::RunSteps({[] { TidyBackupFolder(); }, [&folderProblem] { objEngine = FirstEngine(folderProblem); },
                  [&] {
                      if (CheckDatabase())
                          return;
                      // A database that is there but out of this user's reach (a folder that cannot be
                      // entered) is no missing database: say what stands in the way.
                      const ado::DatabaseCheck check = CheckFile();
                      if (check.trouble == ado::Trouble::NoAccess) {
                          ReportUnusableDatabase(check);
                          ShutDown(1);
                      }
                      Pointer(rt::Pointer::Default);
                      rt::MsgBox(QStringLiteral(
                                     "Database Not Found.\r\n\r\n"
                                     "The database must reside in the folder where it was originally installed."),
                                 rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First,
                                 QStringLiteral(" ERROR - DATABASE NOT FOUND"));
                      ShutDown(1);
                  },
                  [] {
                      if (!CheckDatabaseOpens())
                          ShutDown(1);
                  },
                  [] { OfferBackup(); }, [] { KeepItemIndex(); }, [] { CheckOwner(); },
                  [&] {
                      theMainForm = new frmMain;
                      wireCommands(*theMainForm);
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
                  [] { Pointer(rt::Pointer::Default); },
                  [] {
                      // The main window takes the keyboard as it opens, with or without a window manager (without
                      // one, nothing gives a window the keyboard unless it asks for it).
                      theMainForm->showMaximized();
                      theMainForm->activateWindow();
                  }},
                 handler);
    return 0;
}
