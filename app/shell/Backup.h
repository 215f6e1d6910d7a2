#pragma once
// The backup offered at start-up: a checked copy of the collection database put in place of the previous
// backup in one step.

// Asks whether to make a backup copy before the user begins, makes it on Yes and says how it went.
void OfferBackup();
// Replaces the backup copy that is there; raises 75 when the copy could not be made.
void BackupDatabase();

// Makes a backup copy of the database "\voravizu\zaved.ryx" in "\DBackup\zaved.ryx" (both under the
// program folder) through the database itself: the copy goes to a new owner-only file in the backup
// folder, must pass the database's integrity check, is written to the disk, and only then takes the place
// of the previous backup in one step (the folder written to the disk after). A damaged database is never
// copied. True when the new copy is in place; otherwise the previous backup is left as it was.
bool CopyDatabaseToBackup();
