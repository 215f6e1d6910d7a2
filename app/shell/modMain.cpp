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
#include "rt/format.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Files and folders under the program folder, whatever the file system holds at its root.
QString ProgramPath(const QString& relative)
{
    return rt::ResolvePathUnder(rt::AppPath(), relative);
}
QString DatabaseFile()
{
    return ProgramPath(QStringLiteral("voravizu/zaved.ryx"));
}
QString PasswordSettingFile()
{
    return ProgramPath(QStringLiteral("voravizu/zaved.ini"));
}
QString BackupFolder()
{
    return ProgramPath(QStringLiteral("DBackup"));
}
QString BackupFile()
{
    return ProgramPath(QStringLiteral("DBackup/zaved.ryx"));
}

QString Quoted(QString value)
{
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The connection to the collection database with the password setting installed beside it, as the
// engine opens it.
QString DatabaseConnection()
{
    const QString database = DatabaseFile();
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + Quoted(database) +
           QStringLiteral(";Jet OLEDB:Database Password=") + Quoted(ado::ReadPasswordSetting(database)) +
           QStringLiteral(";User ID=;Persist Security Info=False;");
}

ado::DatabaseCheck CheckFile(const QString& file = {})
{
    return ado::CheckDatabase(DatabaseConnection(),
                              {.file = file, .tables = {QStringLiteral("tblMain"), QStringLiteral("tblOwner")}});
}

// Keeps a file or folder of the user's readable and writable by the user only.
void KeepOwnerOnly(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode)
        ::chmod(name.constData(), mode);
}

bool MakeBackupFolder()
{
    const QString folder = BackupFolder();
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    KeepOwnerOnly(folder, 0700);
    return QFileInfo(folder).isDir();
}

bool BackupExists()
{
    return !QDir(BackupFolder()).entryList({QStringLiteral("*.ryx")}, QDir::Files).isEmpty();
}

// Writes what is still in the system's buffers for `path` (a file or a folder) to the disk.
bool Sync(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return (::close(fd) == 0) && synced;
}

// The sentence of the damaged-database message that tells where to turn: the last good backup copy, or
// that there is none.
QString LastGoodBackup()
{
    const QString backup = BackupFile();
    if (QFileInfo::exists(backup) && CheckFile(backup).trouble == ado::Trouble::None)
        return QStringLiteral("The last good backup copy is %1, made %2 %3. To go back to it, copy it over the "
                              "damaged file while %4 is closed, as the help file describes.")
            .arg(backup, rt::ShortDate(QFileInfo(backup).lastModified().date()),
                 rt::LongTime(QFileInfo(backup).lastModified().time()), rt::AppTitle());
    return QStringLiteral("There is no good backup copy in the backup folder %1.").arg(BackupFolder());
}

// Says why the database cannot be used, in one message that names the cause, and logs it.
void ReportUnusableDatabase(const ado::DatabaseCheck& check)
{
    const QString database = DatabaseFile();
    ado::Trouble trouble = check.trouble;
    // A file that the password does not open looks like one that is no database at all: when the last
    // backup opens with the same password, the password is right and the file is at fault.
    if (trouble == ado::Trouble::NotOpened && QFileInfo::exists(BackupFile()) &&
        CheckFile(BackupFile()).trouble == ado::Trouble::None)
        trouble = ado::Trouble::Damaged;
    QString cause;
    QString advice;
    switch (trouble) {
    case ado::Trouble::NotOpened:
        cause = QStringLiteral("The password setting in %1 does not open the collection database %2.")
                    .arg(PasswordSettingFile(), database);
        advice = QStringLiteral("Put back the zaved.ini that was installed with this database, then start %1 again.")
                     .arg(rt::AppTitle());
        break;
    case ado::Trouble::Damaged:
        cause = QStringLiteral("The collection database %1 is damaged or is not a database.").arg(database);
        advice = LastGoodBackup() + QStringLiteral(" No backup copy has been changed.");
        break;
    case ado::Trouble::Locked:
        cause = QStringLiteral("The collection database %1 is in use by another program.").arg(database);
        advice = QStringLiteral("Close the other program, or wait until it has finished, then start %1 again.")
                     .arg(rt::AppTitle());
        break;
    default:
        cause = QStringLiteral("The collection database %1 cannot be read or written.").arg(database);
        advice = check.description;
        break;
    }
    Pointer(rt::Pointer::Default);
    LogStartupError(rt::RuntimeError(check.number, cause + QLatin1Char(' ') + check.description));
    rt::MsgBox(cause + QStringLiteral("\r\n\r\n") + advice + QStringLiteral("\r\n\r\n") + rt::AppTitle() +
                   QStringLiteral(" will now close."),
               rt::Buttons::OK, rt::Icon::Critical);
}
}  // namespace

bool CopyDatabaseToBackup()
{
    if (!MakeBackupFolder())
        return false;
    const QString target = BackupFile();
    // The copy is made beside the backup under a name of its own (mode 0600), checked, written to the disk
    // and only then put in the place of the previous backup, in one step.
    QTemporaryFile temp(BackupFolder() + QStringLiteral("/zaved.ryx.XXXXXX"));
    if (!temp.open())
        return false;
    temp.close();
    const QString copy = temp.fileName();
    const auto discard = [&copy] { QFile::remove(copy + QStringLiteral("-journal")); };
    try {
        ado::CopyDatabase(DatabaseConnection(), copy);
    } catch (const rt::RuntimeError&) {
        discard();
        return false;
    }
    if (!Sync(copy) || ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        discard();
        return false;
    }
    temp.setAutoRemove(false);
    Sync(BackupFolder());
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
                        MakeBackupFolder();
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
