#pragma once
// A read of the collection that failed: named as what it is (another program's lock, or the failure
// itself) in one message that says what to do, and kept in the error log; never taken for an empty
// collection.
#include "ado/ado.h"
#include "rt/errors.h"

#include <QString>

// What the engine's last read failed on; error 91 when there is no engine.
ado::Error EngineReadFailure();
// What a read on `connection` failed on, raised as `error`: the connection's own record of it (which knows a
// lock) when it has one, else the number and description raised.
ado::Error ConnectionFailure(const rt::RuntimeError& error, ado::Connection& connection);

// Says that `what` ("the Locomotive records") could not be read from the collection database because of
// `failure`, in one message: another program's lock is named as such, with what to do about it (close
// that program, or wait, then try again); any other failure with its description and what to do. The
// message is also written to the error log.
void ReportFailedRead(const QString& what, const ado::Error& failure);

// The program's entry in the error log "\error.log": the date line with the error number, then `place`
// (where the failure happened) and the description.
void LogProgramError(const rt::RuntimeError& error, const QString& place);
