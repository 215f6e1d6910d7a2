#pragma once
// The backup offered at start-up: a checked copy of the collection database put in place of the previous
// backup in one step.
#include <QString>

// Asks whether to make a backup copy before the user begins, makes it on Yes and says how it went.
void OfferBackup();
// Replaces the backup copy that is there; raises 75 when the copy could not be made.
void BackupDatabase();

// What became of a backup copy.
struct BackupOutcome {
    enum Kind {
        Made,        // the new copy is in place and on the disk
        Failed,      // no new copy: the previous backup is as it was
        Unsynced,    // the new copy is in place, but the folder could not be written to the disk
        KeptFuller,  // the database holds no items, the backup holds some (or cannot be read): kept
    } kind = Failed;
    QString why;  // for all but Made: what happened, in words that name the file or folder
};

// Makes a backup copy of the database "\voravizu\zaved.ryx" in "\DBackup\zaved.ryx" (both under the
// program folder) through the database itself: the copy goes to a new owner-only file in the backup
// folder, must pass the database's integrity check, is written to the disk, and only then takes the place
// of the previous backup in one step (the folder written to the disk after). A damaged database is never
// copied, and a database without items never replaces a backup that holds some, or one that cannot be read,
// whatever its owner table holds (one without an owner either never replaces a backup with an owner). Temporary
// copies that an earlier backup left when it was cut short are removed first (TidyBackupFolder). A failure is also
// written to the error log.
BackupOutcome CopyDatabaseToBackup();

// At every start, whatever the answer to the backup question, once SecureCollection has made the backup folder
// "\DBackup" the user's alone: takes away what the group and others may do with the user's files in it (never adding
// to what the user may do), and removes the unfinished copies that a backup cut short by a crash left there, under
// the name that only the backup gives a file. Nothing else there is removed.
void TidyBackupFolder();
