#pragma once
// The start-up's entry in the error log, and the message that says why the collection database cannot be
// used.
#include "CollectionFiles.h"
#include "ado/ado.h"
#include "rt/errors.h"

// The main program's entry in the error log; `place` names where the failure happened.
void LogStartupError(const rt::RuntimeError& error, const QString& place = QStringLiteral("SubMain Load Procedure"));
// Says why the database cannot be used, in one critical message that names the cause (the password
// setting; a damaged file, or one that is no database, with the last good backup named; locked by another
// program; a file or folder this user cannot read or write, or a failing disk, named with what is wrong),
// and logs it.
void ReportUnusableDatabase(const ado::DatabaseCheck& check);
// The same for a cause found by start-up itself: `cause` names the file or folder and what is wrong,
// `advice` says what to do. `log`: whether it goes to the error log too.
void ReportStartupTrouble(const QString& cause, const QString& advice, int32_t number = ado::errGeneric,
                          bool log = true);
// Says why start-up does not use the collection's place (SecureCollection found it in another user's reach), in
// one critical message that names every folder and file in the way, with what will mend each: the command that
// gives the user back what another user owns, a copy of the user's own where the user may read the file. The error
// log is written only when the way to it is safe.
void ReportCollectionInTheWay(const CollectionPlace& place);
