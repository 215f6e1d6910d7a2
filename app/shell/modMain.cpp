// modMain: the start-up sequence, the backup offer and the owner check.
#include "modMain.h"

#include "SingleInstance.h"
#include "frmMain.h"
#include "frmOwner.h"
#include "frmSplash.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

// The main program's entry in the error log.
void LogStartupError(const rt::RuntimeError& error)
{
    const QString number = error.number() >= 0 ? QStringLiteral(" %1").arg(error.number())
                                               : QString::number(error.number());
    rt::AppendErrorLog(rt::AppPath(), QStringLiteral("           Kestrova - Error Log"),
                       QStringList{rt::ErrorLogBlankLine(),
                                   rt::ErrorLogDateLine(QDateTime::currentDateTime(),
                                                        QStringLiteral("Error:") + number),
                                   QStringLiteral("SubMain Load Procedure"), QStringLiteral("---"), error.description(),
                                   rt::ErrorLogDashLine()});
}

bool BackupExists()
{
    const QDir backup(rt::ResolvePath(QStringLiteral("\\DBackup")));
    return !backup.entryList({QStringLiteral("*.ryx")}, QDir::Files).isEmpty();
}
}  // namespace

bool CopyDatabaseToBackup()
{
    const QString source = rt::ResolvePath(QStringLiteral("\\VoraVizu\\zaved.ryx"));
    const QString folder = rt::ResolvePath(QStringLiteral("\\DBackup"));
    const QString target = rt::ResolvePath(QStringLiteral("\\DBackup\\zaved.ryx"));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile temp(folder + QStringLiteral("/zaved.ryx.XXXXXX"));
    if (!temp.open())
        return false;
    char buffer[1 << 16];
    qint64 n;
    while ((n = in.read(buffer, sizeof buffer)) > 0)
        if (temp.write(buffer, n) != n)
            return false;
    if (n < 0 || !temp.flush() || temp.size() != in.size())
        return false;
    temp.setPermissions(in.permissions());
    // Put the new copy in place of the old one in one step.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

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
                    [&] { found = rt::FileExists(QStringLiteral("\\voravizu\\zaved.ryx")); },
                    [] { Pointer(rt::Pointer::Arrow); }});
    return found;
}

void BackupDatabase()
{
    bool copied = false;
    rt::ResumeNext({[] {
                        rt::DoEvents();
                        rt::DoEvents();
                    },
                    [&] { copied = CopyDatabaseToBackup(); }, [] { rt::DoEvents(); }});
    if (!copied)
        rt::Raise(rt::errPathFileAccess);
}

void OfferBackup()
{
    rt::Answer answer = rt::Answer::No;
    bool copied = false;
    rt::ResumeNext(
        {[] { Pointer(rt::Pointer::Hourglass); }, [] { ClearClipboard(); }, [] { Pointer(rt::Pointer::Default); },
         [&] {
             answer = rt::MsgBox(QStringLiteral(
                                     "Do you want to make a backup copy of your current data before you begin?"),
                                 rt::Buttons::YesNo, rt::Icon::Question, rt::DefaultButton::First);
         }});
    if (answer != rt::Answer::Yes)
        return;
    rt::ResumeNext({[] { Pointer(rt::Pointer::Hourglass); },
                    [&] {
                        if (BackupExists()) {
                            BackupDatabase();
                            copied = true;
                            return;
                        }
                        QDir().mkpath(rt::ResolvePath(QStringLiteral("\\DBackup")));
                        for (int i = 0; i < 5; ++i)
                            rt::DoEvents();
                        copied = CopyDatabaseToBackup();
                        rt::DoEvents();
                    },
                    [] { Pointer(rt::Pointer::Hourglass); }, [] { WaitSeconds(1); },
                    [] { Pointer(rt::Pointer::Default); }});
    if (!copied) {
        rt::MsgBox(QStringLiteral("The backup copy of your database could not be made in the ") + rt::AppPath() +
                       QStringLiteral("/DBackup folder. \r\n\r\nAny earlier backup copy there has been kept. "),
                   rt::Buttons::OK, rt::Icon::Critical);
        return;
    }
    rt::MsgBox(QStringLiteral("A copy of your current database has been placed in the ") + rt::AppPath() +
                   QStringLiteral("/DBackup folder \r\n\r\n") +
                   QStringLiteral("Refer to the help file for instructions on restoring this ") +
                   QStringLiteral("database in case your current database is lost or damaged. ") +
                   QStringLiteral("You should copy your database to a CD, DVD, Flash Drive or ") +
                   QStringLiteral("Jump Drive at least once a week. "),
               rt::Buttons::OK, rt::Icon::Information);
}

void CheckOwner()
{
    bool empty = true;
    rt::ResumeNext({[] { rsMain = objEngine ? objEngine->LoadOwner() : nullptr; },
                    [&] {
                        if (!rsMain)
                            rt::Raise(rt::errObjectNotSet);
                        empty = rsMain->BOF() && rsMain->AtEOF();
                    }});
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
std::shared_ptr<_Engine> FirstEngine()
{
    try {
        return NewEngine();
    } catch (const rt::RuntimeError& e) {
        // On a first start the registration started a moment ago may not have finished yet: wait for
        // it (a few seconds at most) and try once more.
        if (e.number() != rt::errCannotCreateObject)
            throw;
        WaitForRegistration(5000);
        return NewEngine();
    }
}
}  // namespace

int Main()
{
    bool another = false;
    rt::ResumeNext({[] { Pointer(rt::Pointer::Hourglass); },
                    [] { rt::SetHelpFile(rt::ResolvePath(QStringLiteral("\\help\\kestrova help.chm"))); },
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
