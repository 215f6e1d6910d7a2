#pragma once
// Where the collection's files lie under the program folder, and how start-up reaches them: the
// connection with the password setting installed beside the database, the database check, owner-only modes.
#include "ado/ado.h"

#include <QString>
#include <sys/types.h>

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
// A file or folder of the collection that belongs to another user, who could read and change the collection
// through it: the folder "\voravizu", the database with its journal, the password setting, the collection's lock,
// the backup folder "\DBackup" with the backup copy, and the error log. A name that is a link counts when the link
// or what it leads to is another user's. `path` is "" when there is none.
struct ForeignFile {
    QString path;
    bool folder = false;
    QString owner;  // the owner's user name, or its number when it has none
};
ForeignFile ForeignCollectionFile();
// Writes what is still in the system's buffers for `path` (a file or a folder) to the disk.
bool Sync(const QString& path);
