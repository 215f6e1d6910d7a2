#pragma once
// The start-up's entry in the error log, and the message that says why the collection database cannot be
// used.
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
// `advice` says what to do.
void ReportStartupTrouble(const QString& cause, const QString& advice, int32_t number = ado::errGeneric);
