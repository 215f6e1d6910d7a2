// The start-up's entry in the error log, and the message that says why the collection database cannot be
// used.
#include "StartupMessages.h"

#include "CollectionFiles.h"
#include "forms/FailedRead.h"
#include "rt/app.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/msgbox.h"

#include <QDateTime>
#include <QFileInfo>

// The main program's entry in the error log.
void LogStartupError(const rt::RuntimeError& error, const QString& place)
{
    LogProgramError(error, place);
}

namespace {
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
}  // namespace

void ReportStartupTrouble(const QString& cause, const QString& advice, int32_t number)
{
    rt::SetScreenPointer(rt::Pointer::Default);
    LogStartupError(rt::RuntimeError(number, cause + QLatin1Char(' ') + advice));
    rt::MsgBox(cause + QStringLiteral("\r\n\r\n") + advice + QStringLiteral("\r\n\r\n") + rt::AppTitle() +
                   QStringLiteral(" will now close."),
               rt::Buttons::OK, rt::Icon::Critical);
}

// Says why the database cannot be used, in one message that names the cause, and logs it.
void ReportUnusableDatabase(const ado::DatabaseCheck& check)
{
    const QString database = DatabaseFile();
    ado::Trouble trouble = check.trouble;
    // A file that the password does not open looks like one that is no database at all. When the last
    // backup opens with the same password, the password is right and the file is at fault; when the backup
    // does not open either, or there is no password setting, the setting is. Without a backup the two
    // cannot be told apart, and the message says so.
    bool settingAtFault = false;
    if (trouble == ado::Trouble::NotOpened) {
        const ado::Trouble backup = QFileInfo::exists(BackupFile()) ? CheckFile(BackupFile()).trouble
                                                                    : ado::Trouble::Missing;
        if (backup == ado::Trouble::None)
            trouble = ado::Trouble::Damaged;
        settingAtFault = backup == ado::Trouble::NotOpened || ado::ReadPasswordSetting(database).isEmpty();
    }
    QString cause;
    QString advice;
    switch (trouble) {
    case ado::Trouble::NotOpened:
        if (settingAtFault) {
            cause = QStringLiteral("The password setting in %1 does not open the collection database %2.")
                        .arg(PasswordSettingFile(), database);
            advice = QStringLiteral("Put back the zaved.ini that was installed with this database, then start %1 "
                                    "again.")
                         .arg(rt::AppTitle());
        } else {
            cause = QStringLiteral("The collection database %1 cannot be opened with the password setting in %2: "
                                   "either the file is not a collection database (it is damaged, or another file has "
                                   "taken its place), or the password setting is not the one installed with it.")
                        .arg(database, PasswordSettingFile());
            advice = QStringLiteral("If zaved.ini has been changed, put back the one that was installed with this "
                                    "database. Otherwise the file is at fault: ") +
                     LastGoodBackup() + QStringLiteral(" No backup copy has been changed.");
        }
        break;
    case ado::Trouble::Damaged:
        cause = QStringLiteral("The collection database %1 is damaged or is not a database.").arg(database);
        advice = LastGoodBackup() + QStringLiteral(" No backup copy has been changed.\r\n\r\nWhat was found: ") +
                 check.description;
        break;
    case ado::Trouble::Locked:
        cause = QStringLiteral("The collection database %1 is in use by another program.").arg(database);
        advice = QStringLiteral("Close the other program, or wait until it has finished, then start %1 again.")
                     .arg(rt::AppTitle());
        break;
    default:
        // Access and the disk, never damage: the file is not to be replaced by a backup for this.
        cause = QStringLiteral("The collection database %1 cannot be read or written here. The file is not known "
                               "to be damaged: do not replace it with a backup copy for this.")
                    .arg(database);
        advice = check.description;
        break;
    }
    rt::SetScreenPointer(rt::Pointer::Default);
    LogStartupError(rt::RuntimeError(check.number, cause + QLatin1Char(' ') + check.description));
    rt::MsgBox(cause + QStringLiteral("\r\n\r\n") + advice + QStringLiteral("\r\n\r\n") + rt::AppTitle() +
                   QStringLiteral(" will now close."),
               rt::Buttons::OK, rt::Icon::Critical);
}
