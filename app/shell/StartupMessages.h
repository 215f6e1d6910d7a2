#pragma once
// The start-up's entry in the error log, and the message that says why the collection database cannot be
// used.
#include "ado/ado.h"
#include "rt/errors.h"

// The main program's entry in the error log.
void LogStartupError(const rt::RuntimeError& error);
// Says why the database cannot be used, in one critical message that names the cause (password setting,
// damaged file with the last good backup named, locked by another program, no access), and logs it.
void ReportUnusableDatabase(const ado::DatabaseCheck& check);
