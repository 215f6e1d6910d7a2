// The backup offered at start-up: a checked copy of the collection database put in place of the previous
// backup in one step.
#include "Backup.h"

#include "CollectionFiles.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sys/stat.h>

namespace {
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
    rt::ResumeNext({[] { rt::SetScreenPointer(rt::Pointer::Hourglass); }, [] { QApplication::clipboard()->clear(); },
                    [] { rt::SetScreenPointer(rt::Pointer::Default); },
                    [&] {
                        answer = rt::MsgBox(
                            QStringLiteral("Do you want to make a backup copy of your current data before you begin?"),
                            rt::Buttons::YesNo, rt::Icon::Question, rt::DefaultButton::First);
                    }});
    if (answer != rt::Answer::Yes)
        return;
    rt::ResumeNext({[] { rt::SetScreenPointer(rt::Pointer::Hourglass); },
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
                    [] { rt::SetScreenPointer(rt::Pointer::Hourglass); }, [] { WaitSeconds(1); },
                    [] { rt::SetScreenPointer(rt::Pointer::Default); }});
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
