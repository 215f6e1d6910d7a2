#pragma once
// Where the collection's files lie under the program folder, and how start-up reaches them: the
// connection with the password setting installed beside the database, the database check, owner-only modes.
#include "ado/ado.h"

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

// Files and folders under the program folder, whatever the file system holds at its root.
QString ProgramPath(const QString& relative);
QString DatabaseFile();         // "\voravizu\zaved.ryx"
QString PasswordSettingFile();  // "\voravizu\zaved.ini"
QString CollectionLock();       // "\voravizu\zaved.lock": held while a copy of the program works on the collection
QString BackupFolder();         // "\DBackup"
QString BackupFile();           // "\DBackup\zaved.ryx"

// The connection to the collection database with the password setting installed beside it, as the
// engine opens it.
QString DatabaseConnection();
// Makes the index on ItemID (by which the engine's updates and deletes and the check whether an item is
// still stored find one row, and in whose order a kind's items are listed) in a collection that lacks it,
// one made before it was installed. Where it cannot be made now, everything works without it, only slower, and
// the next start tries again: while another program holds the database nothing is said; any other cause (a
// full disk, a disk error) is written to the error log, at every start that meets it.
void KeepItemIndex();
// Checks the collection database, or `file` opened with the same password setting.
ado::DatabaseCheck CheckFile(const QString& file = {});
// Takes away from a file or folder of the user's whatever the group and others may do with it. What the
// user may do stays as the user set it: a file the user made read-only stays read-only.
void KeepOwnerOnly(const QString& path);
// Whether this user may write `path` (a file or a folder).
bool WritableByUser(const QString& path);
// The mode of `path` as four octal digits ("0400"); "" when it cannot be examined.
QString ModeText(const QString& path);
// A file or folder of the collection that start-up does not use: one that belongs to another user, who could read
// and change the collection through it, or a symbolic link in its place, which leads out of what start-up checked.
struct ForeignFile {
    QString path;
    bool folder = false;    // a folder (for a link: it leads to one)
    bool link = false;      // a symbolic link in its place (whoever owns it or what it leads to)
    QString owner;          // for one that is not a link: its owner's user name, or number when it has none
    bool copyable = false;  // a file (or a link) this user may read, in a folder this user may write: a copy of the
                            // user's own can take its place
    QString target;         // for a link: the real path of what it leads to; "" when it leads nowhere
};
// What stands between start-up and the collection.
struct CollectionPlace {
    QString unsafeFolder;              // a folder on the way to the collection that others may change; "" when none
    QString unsafeProblem;             // why, in words that name it
    std::optional<uid_t> unsafeOwner;  // its owner; nothing when it could not be examined
    std::vector<ForeignFile> foreign;  // in the order of the list below
    bool readOnly = false;             // the collection's folder lies on a file system mounted read-only
    bool safe() const { return unsafeFolder.isEmpty() && foreign.empty() && !readOnly; }
};
// Makes the collection's place the user's alone, then checks it, so that nothing checked can change before it is
// used: the folders from "/" down to the program folder must keep others out (com::OpenSafeFolder: the first that
// does not is named, and nothing further is looked at); then "\voravizu" and "\DBackup" are each opened without
// following a link, checked to be the user's, and lose, through the open folder, whatever the group and others may
// do with them (the mode's group bits take every entry of an access control list with them); only then are the
// files in them examined through the open folder, without following a link: the database with its journals
// ("-journal", "-wal", "-shm"), the password setting, the collection's lock and the backup copy; and the error log
// in the program folder. Each of those that is the user's loses what the group and others may do with it too (what
// the user may do stays as the user set it). Nothing is changed in a folder that does not pass, nor anything of
// another user's. From then on no other user can rename or replace anything of the collection. Every file and folder
// of another user's, and every link, is named, not only the first; and whether "\voravizu" lies on a file system
// mounted read-only, where nothing can be saved.
CollectionPlace SecureCollection();
// Called with each file and folder of the collection that SecureCollection has examined and found the user's alone,
// before it goes on (tests play another user there, at the moment that follows each step).
extern std::function<void(const QString& path)> AfterCollectionEntryExamined;
// The user name of `uid`; "" when it has none.
QString AccountName(uid_t uid);
// The user name of `uid`, or "user number N" when it has none.
QString UserName(uid_t uid);
// Writes what is still in the system's buffers for `path` (a file or a folder) to the disk.
bool Sync(const QString& path);
