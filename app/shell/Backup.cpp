// The backup offered at start-up: a checked copy of the collection database put in place of the previous
// backup in one step.
#include "Backup.h"

#include "CollectionFiles.h"
#include "StartupMessages.h"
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
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
bool MakeBackupFolder()
{
    const QString folder = BackupFolder();
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    KeepOwnerOnly(folder);
    return QFileInfo(folder).isDir();
}

bool BackupExists()
{
    return !QDir(BackupFolder()).entryList({QStringLiteral("*.ryx")}, QDir::Files).isEmpty();
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The name under which a backup copy is made, checked and written to the disk before it takes the place of the
// previous one: one that nobody would give a file of their own, since the copies it names are removed unasked.
const QString kUnfinishedCopy = QStringLiteral("kestrova-backup-in-progress.");

// The unfinished copies (and their journals) that a backup cut short by a crash left in the backup folder, and only
// those: a file that the user put there, whatever its name, stays. Only one copy of the program runs, so none of
// them is being written.
void RemoveLeftCopies()
{
    static const QRegularExpression left(
        QStringLiteral("^%1[A-Za-z0-9]{6}(-journal)?$").arg(QRegularExpression::escape(kUnfinishedCopy)));
    const QDir folder(BackupFolder());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = folder.filePath(name);
        struct stat st { };
        if (left.match(name).hasMatch() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
            st.st_uid == ::geteuid())
            QFile::remove(path);
    }
}

}  // namespace

void TidyBackupFolder()
{
    const QString folder = BackupFolder();
    if (!QFileInfo(folder).isDir())
        return;
    RemoveLeftCopies();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        KeepOwnerOnly(dir.filePath(name));
}

namespace {
// How many owner rows and items a database file holds, opened with the collection's password setting.
struct Holdings {
    bool known = false;  // false: the file could not be opened or read
    qint64 owners = 0;
    qint64 items = 0;
};

// Whether a database holding `current` may take the place of a backup holding `backup`. A database that
// holds no items (a new installation's, copied over the collection, with or without the owner profile
// saved since) never replaces a backup that holds some, nor one whose holdings cannot be read; a database
// that holds nothing at all never replaces a backup that holds the owner profile either.
bool MayReplace(const Holdings& current, const Holdings& backup)
{
    if (!current.known || current.items > 0)
        return true;
    if (!backup.known || backup.items > 0)
        return false;
    return current.owners > 0 || backup.owners == 0;
}

Holdings HoldingsOf(const QString& file)
{
    try {
        ado::Connection connection;
        connection.ConnectionString = ado::DatabaseConnectionString(file, ado::ReadPasswordSetting(DatabaseFile()));
        connection.Open();
        const ado::RecordsetPtr rs = connection.Execute(
            QStringLiteral("SELECT (SELECT count(*) FROM tblOwner), (SELECT count(*) FROM tblMain)"));
        const Holdings holdings{.known = true,
                                .owners = rs->Fields(0).toLongLong(),
                                .items = rs->Fields(1).toLongLong()};
        connection.Close();
        return holdings;
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

QString Describe(const Holdings& holdings)
{
    if (!holdings.known)
        return QStringLiteral("cannot be read with the password setting of the collection, so what it holds is not "
                              "known");
    return QStringLiteral("holds %1 item(s) and %2")
        .arg(holdings.items)
        .arg(holdings.owners > 0 ? QStringLiteral("an owner profile") : QStringLiteral("no owner profile"));
}

// The main program's log entry for a backup that did not go as it should.
void LogBackupTrouble(const QString& why)
{
    LogStartupError(rt::RuntimeError(rt::errPathFileAccess, why), QStringLiteral("Backup Copy Procedure"));
}

BackupOutcome MakeCopy()
{
    const QString database = DatabaseFile();
    const QString folder = BackupFolder();
    const QString target = BackupFile();
    if (!MakeBackupFolder())
        return {BackupOutcome::Failed, QStringLiteral("The backup folder %1 could not be made.").arg(folder)};
    RemoveLeftCopies();
    // A database without items (a new installation's, copied over the collection) never takes the place of a
    // backup that holds what the user had.
    if (QFileInfo::exists(target)) {
        const Holdings current = HoldingsOf(database);
        if (current.known && current.items == 0) {
            const Holdings backup = HoldingsOf(target);
            if (!MayReplace(current, backup))
                return {BackupOutcome::KeptFuller,
                        QStringLiteral("The collection database %1 holds %2, while the backup copy %3 %4. The "
                                       "database without items has not been copied over it: the backup copy has "
                                       "been kept as it was.")
                            .arg(database,
                                 current.owners > 0 ? QStringLiteral("an owner profile but no items")
                                                    : QStringLiteral("no owner profile and no items"),
                                 target, Describe(backup))};
        }
    }
    if (!WritableByUser(folder))
        return {BackupOutcome::Failed, QStringLiteral("The backup folder %1 cannot be written by this user (its mode "
                                                      "is %2); it has been left as it is.")
                                           .arg(folder, ModeText(folder))};
    // The copy is made beside the backup under a name of its own (mode 0600), checked, written to the disk
    // and only then put in the place of the previous backup, in one step.
    QTemporaryFile temp(folder + QLatin1Char('/') + kUnfinishedCopy + QStringLiteral("XXXXXX"));
    if (!temp.open())
        return {BackupOutcome::Failed, QStringLiteral("No new file could be made in the backup folder %1: %2.")
                                           .arg(folder, temp.errorString())};
    temp.close();
    const QString copy = temp.fileName();
    const auto discard = [&copy] { QFile::remove(copy + QStringLiteral("-journal")); };
    try {
        ado::CopyDatabase(DatabaseConnection(), copy);
    } catch (const rt::RuntimeError& e) {
        discard();
        return {BackupOutcome::Failed,
                QStringLiteral("The copy of %1 could not be made: %2").arg(database, e.description())};
    }
    if (!Sync(copy)) {
        const int error = errno;
        discard();
        return {BackupOutcome::Failed,
                QStringLiteral("The copy %1 could not be written to the disk: %2.").arg(copy, SystemError(error))};
    }
    if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        discard();
        return {BackupOutcome::Failed,
                QStringLiteral("The copy could not take the place of %1: %2.").arg(target, SystemError(error))};
    }
    temp.setAutoRemove(false);
    // The new name is only safe once the folder that holds it is on the disk.
    if (!Sync(folder))
        return {BackupOutcome::Unsynced,
                QStringLiteral("The new backup copy %1 is in place, but the backup folder %2 could not be written to "
                               "the disk (%3): after a power failure the folder may hold the previous copy, or none.")
                    .arg(target, folder, SystemError(errno))};
    return {BackupOutcome::Made, {}};
}

BackupOutcome& LastOutcome()
{
    static BackupOutcome outcome;
    return outcome;
}
}  // namespace

BackupOutcome CopyDatabaseToBackup()
{
    BackupOutcome outcome = MakeCopy();
    if (outcome.kind != BackupOutcome::Made)
        LogBackupTrouble(outcome.why);
    return outcome;
}

void BackupDatabase()
{
    LastOutcome() = {};
    rt::ResumeNext({[] {
                        rt::DoEvents();
                        rt::DoEvents();
                    },
                    [] { LastOutcome() = CopyDatabaseToBackup(); }, [] { rt::DoEvents(); }});
    if (LastOutcome().kind != BackupOutcome::Made)
        rt::Raise(rt::errPathFileAccess, LastOutcome().why);
}

void OfferBackup()
{
    rt::Answer answer = rt::Answer::No;
    BackupOutcome outcome;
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
                            // What it raises is in LastOutcome().
                            rt::ResumeNext([] { BackupDatabase(); });
                            outcome = LastOutcome();
                            return;
                        }
                        MakeBackupFolder();
                        for (int i = 0; i < 5; ++i)
                            rt::DoEvents();
                        outcome = CopyDatabaseToBackup();
                        rt::DoEvents();
                    },
                    [] { rt::SetScreenPointer(rt::Pointer::Hourglass); }, [] { WaitSeconds(1); },
                    [] { rt::SetScreenPointer(rt::Pointer::Default); }});
    const QString folder = rt::AppPath() + QStringLiteral("/DBackup folder");
    switch (outcome.kind) {
    case BackupOutcome::Made:
        rt::MsgBox(QStringLiteral("A copy of your current database has been placed in the ") + folder +
                       QStringLiteral(" \r\n\r\n") +
                       QStringLiteral("Refer to the help file for instructions on restoring this ") +
                       QStringLiteral("database in case your current database is lost or damaged. ") +
                       QStringLiteral("You should copy your database to a CD, DVD, Flash Drive or ") +
                       QStringLiteral("Jump Drive at least once a week. "),
                   rt::Buttons::OK, rt::Icon::Information);
        break;
    case BackupOutcome::KeptFuller:
        rt::MsgBox(outcome.why +
                       QStringLiteral("\r\n\r\nIf your collection was lost (for instance by a new installation), "
                                      "go back to the backup copy as the help file and the README describe: close %1, "
                                      "copy %2 over %3, and answer No to the backup question at the next start.")
                           .arg(rt::AppTitle(), BackupFile(), DatabaseFile()),
                   rt::Buttons::OK, rt::Icon::Exclamation);
        break;
    case BackupOutcome::Unsynced: rt::MsgBox(outcome.why, rt::Buttons::OK, rt::Icon::Critical); break;
    case BackupOutcome::Failed:
        rt::MsgBox(QStringLiteral("The backup copy of your database could not be made in the ") + folder +
                       QStringLiteral(". \r\n\r\nAny earlier backup copy there has been kept. ") + outcome.why,
                   rt::Buttons::OK, rt::Icon::Critical);
        break;
    }
}
