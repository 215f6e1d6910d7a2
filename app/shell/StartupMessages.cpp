// The start-up's entry in the error log, and the message that says why the collection database cannot be
// used.
#include "StartupMessages.h"

#include "CollectionFiles.h"
#include "forms/FailedRead.h"
#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/msgbox.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>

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

void ReportStartupTrouble(const QString& cause, const QString& advice, int32_t number, bool log)
{
    rt::SetScreenPointer(rt::Pointer::Default);
    if (log)
        LogStartupError(rt::RuntimeError(number, cause + QLatin1Char(' ') + advice));
    rt::MsgBox(cause + QStringLiteral("\r\n\r\n") + advice + QStringLiteral("\r\n\r\n") + rt::AppTitle() +
                   QStringLiteral(" will now close."),
               rt::Buttons::OK, rt::Icon::Critical);
}

namespace {
// `path` as one word of a shell's command line.
QString ShellWord(const QString& path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A command the user may type, on a line of its own.
QString CommandLine(const QString& command)
{
    return QStringLiteral("\r\n    ") + command;
}

// The user's account as chown takes it: the name, or the number of a user without one.
QString OwnAccount()
{
    const QString name = AccountName(::geteuid());
    return name.isEmpty() ? QString::number(::geteuid()) : name;
}

// "sudo " for a user who is not root.
QString AsAdministrator()
{
    return ::geteuid() == 0 ? QString() : QStringLiteral("sudo ");
}

// Replaces the file `path` by a copy of the user's own of what it holds (through a link, what the link leads to).
QString CopyInPlace(const QString& path)
{
    const QString own = path + QStringLiteral(".own");
    return QStringLiteral("cp %1 %2 && mv %2 %1").arg(ShellWord(path), ShellWord(own));
}

void ReportUnsafeWay(const CollectionPlace& place)
{
    const QString title = rt::AppTitle();
    const QString folder = place.unsafeFolder;
    const QString again = QStringLiteral("start %1 again.").arg(title);
    const QString copy = QStringLiteral("copy the program folder to a folder of your own, for instance with:") +
                         CommandLine(QStringLiteral("cp -a %1 ~/%2").arg(ShellWord(rt::AppPath()), title)) +
                         QStringLiteral("\r\nand start %1 from the copy.").arg(title);
    QString advice;
    if (!place.unsafeOwner)
        advice = QStringLiteral("Make sure that you may enter and examine it, then ") + again;
    else if (*place.unsafeOwner == ::geteuid())
        advice = QStringLiteral("Make it writable by you alone, for instance with:") +
                 CommandLine(QStringLiteral("chmod go-w ") + ShellWord(folder)) + QStringLiteral("\r\nThen ") + again;
    else if (*place.unsafeOwner == 0)
        advice = QStringLiteral("Ask the administrator to make it writable by root alone, for instance with:") +
                 CommandLine(QStringLiteral("sudo chmod go-w ") + ShellWord(folder)) + QStringLiteral("\r\nthen ") +
                 again + QStringLiteral(" Or ") + copy;
    else
        advice = QStringLiteral("It belongs to %1, who may change it whatever its mode. To keep your collection out "
                                "of that user's reach, ")
                     .arg(UserName(*place.unsafeOwner)) +
                 copy;
    // The error log lies on that way too: nothing is written there.
    ReportStartupTrouble(
        QStringLiteral("The collection's place is not safe: %1.").arg(place.unsafeProblem) +
            QStringLiteral(" Whoever may change a folder on the way to the collection can move the collection away, "
                           "or put files of their own in its place, after %1 has checked it; so %1 does not start "
                           "from this program folder. Nothing of the collection has been opened or changed.")
                .arg(title),
        advice, ado::errGeneric, false);
}
}  // namespace

void ReportCollectionInTheWay(const CollectionPlace& place)
{
    const QString title = rt::AppTitle();
    if (!place.unsafeFolder.isEmpty()) {
        ReportUnsafeWay(place);
        return;
    }
    if (place.foreign.empty()) {
        ReportStartupTrouble(QStringLiteral("The collection database %1 lies on a file system that is mounted "
                                            "read-only.")
                                 .arg(DatabaseFile()),
                             QStringLiteral("%1 cannot add, change or delete an item, nor save the owner profile, so "
                                            "it does not start with it. It has been left as it is: to use it, mount "
                                            "that file system for writing again, or copy the program folder to one "
                                            "that is, then start %1 again.")
                                 .arg(title));
        return;
    }
    const QString lock = CollectionLock();
    const QString log = rt::ErrorLogPath(rt::AppPath());
    const QString collection = QFileInfo(DatabaseFile()).absolutePath();
    QStringList causes, giveBack, copies, removals;
    for (const ForeignFile& f : place.foreign) {
        const QString word = ShellWord(f.path);
        if (f.link) {
            causes << QStringLiteral("The collection's name %1 is a symbolic link.").arg(f.path);
            // What the link leads to, where the user may read it, takes its place as a copy of the user's own; a
            // lock holds nothing.
            if (!f.copyable || f.path == lock)
                removals << QStringLiteral("rm ") + word;
            else if (f.folder)
                copies << QStringLiteral("rm %1 && cp -a %2 %1").arg(word, ShellWord(f.target));
            else
                copies << CopyInPlace(f.path);
            continue;
        }
        causes << QStringLiteral("The collection's %1 %2 belongs to another user (%3).")
                      .arg(f.folder ? QStringLiteral("folder") : QStringLiteral("file"), f.path, f.owner);
        if (f.path == lock) {
            removals << QStringLiteral("rm ") + word;
            continue;
        }
        // What another user owns goes back to the user whole: a folder of the collection with all it holds.
        const QString whole = f.path.startsWith(collection + QLatin1Char('/'))       ? collection
                              : f.path.startsWith(BackupFolder() + QLatin1Char('/')) ? BackupFolder()
                                                                                     : f.path;
        if (!giveBack.contains(ShellWord(whole)))
            giveBack << ShellWord(whole);
        if (f.copyable)
            copies << CopyInPlace(f.path);
    }
    const bool one = place.foreign.size() == 1;
    const QString cause = causes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
                          QStringLiteral("%1 never opens or changes a file of the collection that another user owns, "
                                         "nor follows a link in its place: whoever owns it, or what the link leads "
                                         "to, could read and change the collection through it. ")
                              .arg(title) +
                          (one ? QStringLiteral("It has been left as it is.")
                               : QStringLiteral("They have been left as they are."));
    QStringList advice;
    // Only root may give a file away: the other user can only let the user read it.
    if (!giveBack.isEmpty())
        advice << (one ? QStringLiteral("To use it again, after checking what it holds: the administrator must give "
                                        "it back to you, for instance with:")
                       : QStringLiteral("To use them again, after checking what they hold: the administrator must "
                                        "give them back to you, for instance with:")) +
                      CommandLine(QStringLiteral("%1chown -R %2: %3")
                                      .arg(AsAdministrator(), OwnAccount(), giveBack.join(QLatin1Char(' '))));
    if (!copies.isEmpty())
        advice << (giveBack.isEmpty() ? QStringLiteral("Put a copy of your own of what it leads to in its place, after "
                                                       "checking what that holds, for instance with:")
                                      : QStringLiteral("Or, where you can read a file, put a copy of your own in its "
                                                       "place, after checking what it holds, for instance with:")) +
                      CommandLine(copies.join(QStringLiteral("\r\n    ")));
    if (!removals.isEmpty())
        advice << QStringLiteral("Remove what holds nothing you need (%1 makes its own lock; a link that leads "
                                 "nowhere holds nothing):")
                          .arg(title) +
                      CommandLine(removals.join(QStringLiteral("\r\n    ")));
    advice << QStringLiteral("Then start %1 again.").arg(title);
    // An error log of another user's is never opened, not even to write this.
    const bool logForeign = std::any_of(place.foreign.begin(), place.foreign.end(),
                                        [&log](const ForeignFile& f) { return f.path == log; });
    ReportStartupTrouble(cause, advice.join(QStringLiteral("\r\n")), ado::errGeneric, !logForeign);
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
