// A read of the collection that failed: one message naming the cause and what to do, and its log entry.
#include "FailedRead.h"

#include "modGlobal.h"
#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/events.h"
#include "rt/msgbox.h"

#include <QDateTime>

// Turns a failed database read into one log entry and one message for the user. The cause comes
// from the engine's stored read failure, or from a connection's error list when a runtime error is
// at hand; both routes yield the ado::Error that ReportFailedRead takes. Its lock test then
// chooses between advice to wait and advice to restart. With no engine, or a stored error number
// of 0, the object-not-set error stands in as the cause.
ado::Error EngineReadFailure()
{
    const ado::Error failure = objEngine ? objEngine->ReadFailure() : ado::Error{};
    if (failure.Number != 0)
        return failure;
    const rt::RuntimeError none(rt::errObjectNotSet);
    return {none.number(), none.description(), 0};
}

ado::Error ConnectionFailure(const rt::RuntimeError& error, ado::Connection& connection)
{
    // Searches from the back and wants both number and description to match, so an unrelated entry
    // is not taken. A match keeps its third value, which the fallback can only set to 0.
    const std::vector<ado::Error>& errors = connection.Errors();
    for (auto it = errors.rbegin(); it != errors.rend(); ++it)
        if (it->Number == error.number() && it->Description == error.description())
            return *it;
    return {error.number(), error.description(), 0};
}

void LogProgramError(const rt::RuntimeError& error, const QString& place)
{
    // A number that is not negative gets a blank where the sign would stand: 91 becomes " 91",
    // while -5 stays "-5".
    const QString number = error.number() >= 0 ? QStringLiteral(" %1").arg(error.number())
                                               : QString::number(error.number());
    rt::AppendErrorLog(rt::AppPath(), QStringLiteral("           Kestrova - Error Log"),
                       QStringList{rt::ErrorLogBlankLine(),
                                   rt::ErrorLogDateLine(QDateTime::currentDateTime(),
                                                        QStringLiteral("Error:") + number),
                                   place, QStringLiteral("---"), error.description(), rt::ErrorLogDashLine()});
}

void ReportFailedRead(const QString& what, const ado::Error& failure)
{
    const QString database = rt::ResolvePath(QStringLiteral("\\voravizu\\zaved.ryx"));
    QString cause;
    QString advice;
    rt::Icon icon = rt::Icon::Exclamation;
    if (ado::IsLock(failure)) {
        cause = QStringLiteral("The collection database %1 is in use by another program, so %2 could not be read.")
                    .arg(database, what);
        advice = QStringLiteral("Close the other program, or wait until it has finished, then try again.");
    } else {
        cause = QStringLiteral("%1 could not be read from the collection database %2: %3")
                    .arg(what, database, failure.Description);
        // The sentence begins with the caller's text, so "the Track records" becomes "The Track
        // records" here.
        cause[0] = cause[0].toUpper();
        advice = QStringLiteral("Try again. If the read fails again, close %1 and start it again: at start-up it "
                                "checks the database and says what stands in the way.")
                     .arg(rt::AppTitle());
        icon = rt::Icon::Critical;
    }
    // Logged before the box opens, so the entry is not held up while the message waits for an
    // answer.
    LogProgramError(rt::RuntimeError(failure.Number, cause + QLatin1Char(' ') + advice),
                    QStringLiteral("Read of ") + what);
    rt::SetScreenPointer(rt::Pointer::Default);
    rt::MsgBox(cause + QStringLiteral("\r\n\r\n") + advice, rt::Buttons::OK, icon);
}
