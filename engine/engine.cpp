// The engine's life cycle, its call frames, its common failure path and its error log entries.
#include "engine.h"
#include "com/trust.h"

#include "rt/app.h"
#include "rt/errorlog.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "rt/msgbox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace zaved {

namespace {

// Runs `step`; any failure is ignored.
template <class F>
void Attempt(F&& step) noexcept
{
    // An exception leaving a noexcept function would end the process, so everything is caught
    // here. Callers chain several of these, and one failed clean-up step does not keep the next
    // from running.
    try {
        step();
    } catch (...) {
    }
}

// Runs `steps`; returns the failure that stopped them, as a run-time error, or nothing.
template <class F>
std::optional<rt::RuntimeError> Trap(F&& steps) noexcept
{
    try {
        // A run-time error keeps its own number and description; anything else that still gets out
        // of the guard is reported as error 5, so callers have a single error type to handle.
        rt::Guard(steps);
    } catch (const rt::RuntimeError& e) {
        return e;
    } catch (...) {
        return rt::RuntimeError(5);
    }
    return std::nullopt;
}

const char kConstructorPlace[] = "Initialize Database Connection";

// An object in the library, so that its address names the library file.
const char kAnchor = 0;

}  // namespace

// -- where the library lives, and how it reaches the database

QString LibraryFolder()
{
    // Loaded through the trust check, the library is known to the loader as /proc/self/fd/N: its real file is asked
    // for.
    const QString file = com::LoadedFrom(static_cast<const void*>(&kAnchor));
    // Raises instead of returning an empty folder, so callers must run inside Trap or Attempt: the
    // constructor turns it into a failed construction, while a log entry is simply dropped.
    if (file.isEmpty())
        rt::Raise(rt::errFileNotFound);
    return QDir::cleanPath(QFileInfo(file).absolutePath());
}

QString ConnectionString(const QString& folder, const QString& password)
{
    return ado::DatabaseConnectionString(folder + QStringLiteral("\\voravizu\\zaved.ryx"), password);
}

// -- texts

QString BoundText(const QString& text)
{
    QString value = text;
    // NULs go before the trimming, so that blanks next to one at either end are trimmed too.
    value.remove(QChar(0));
    value = rt::Trim(value);
    // A null string leaves as an empty one that is not null, so callers can rely on getting real
    // text.
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

// Doubles single quotes for text placed inside a quoted SQL literal: "O'Neil " becomes "O''Neil".
// A value bound to a ? takes BoundText alone, as Delete does, or the doubled quotes would become
// part of it. The argument itself is left unchanged.
QString Engine::Clean(QString& strText)
{
    QString copy = strText;
    copy.replace(QLatin1Char('\''), QStringLiteral("''"));
    return BoundText(copy);
}

// -- the error log

QString LogTitleLine(int blanks)
{
    return QString(blanks, QLatin1Char(' ')) + QStringLiteral("Kestrova - Error Log");
}

// The layout depends on two flags. An entry in a log just created has a blank before "Error: "; a
// constructor's entry in an existing log gets its own heading instead. A constructor's entry also
// ends in a 35-character line, 33 dashes between two percent signs, where the others end in the
// ordinary dash line.
QStringList LogEntryLines(bool createdWithBanner, bool constructor, const QDateTime& when, int32_t number,
                          const QString& placeLine, const QString& description)
{
    QStringList lines;
    lines << rt::ErrorLogBlankLine();
    if (constructor && !createdWithBanner)
        lines << QStringLiteral("% Error Information %");
    const QString errorText = (createdWithBanner ? QStringLiteral(" Error: ") : QStringLiteral("Error: ")) +
                              QString::number(number);
    lines << rt::ErrorLogDateLine(when, errorText);
    lines << placeLine;
    lines << rt::ErrorLogDashLine();
    lines << description;
    lines << (constructor ? QLatin1Char('%') + QString(33, QLatin1Char('-')) + QLatin1Char('%')
                          : rt::ErrorLogDashLine());
    return lines;
}

void AppendLog(bool constructor, int titleBlanks, int32_t number, const QString& placeLine, const QString& description)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Only rt::AppendErrorLog knows whether it had to create the file, so the lines are built in
    // its callback. The time is taken beforehand.
    rt::AppendErrorLog(LibraryFolder(), LogTitleLine(titleBlanks), [&](bool created) {
        return LogEntryLines(created, constructor, now, number, placeLine, description);
    });
}

// -- construction and destruction

Engine::Engine()
{
    // Only prepares the connection; each later call opens and closes it for itself. No failure
    // leaves the constructor: a null conDataBase_ marks the engine as unusable, and Connection()
    // then raises in every call that needs it.
    const std::optional<rt::RuntimeError> error = Trap([this] {
        const QString folder = LibraryFolder();
        const QString database = rt::ResolvePathUnder(folder, QStringLiteral("voravizu\\zaved.ryx"));
        strConnect_ = ConnectionString(folder, ado::ReadPasswordSetting(database));
        conDataBase_ = std::make_shared<ado::Connection>();
        conDataBase_->ConnectionString = strConnect_;
        conDataBase_->ClearErrors();
        conDataBase_->cursorLocation = ado::CursorLocation::Client;
    });
    if (!error)
        return;
    // The failure may have come before the connection was made, from the folder or the password
    // lookup, and then there is nothing to clear.
    if (conDataBase_) {
        Attempt([this] { conDataBase_->ClearErrors(); });
        conDataBase_.reset();
    }
    Attempt([] {
        rt::MsgBox(QStringLiteral("The database cannot be found!  If the database has been ") + QStringLiteral("\r\n") +
                       QStringLiteral("moved it must be relocated back to the original folder! "),
                   rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First, QString::fromLatin1(kLibraryTitle));
    });
    Attempt([&error] {
        AppendLog(true, 14, error->number(), QString::fromLatin1(kConstructorPlace), error->description());
    });
}

Engine::~Engine()
{
    if (conDataBase_) {
        Attempt([this] { conDataBase_->ClearErrors(); });
        Attempt([this] { conDataBase_.reset(); });
    }
}

// -- call frames

namespace {
// How many rows the statement last run on the connection changed.
qint64 RowsChanged(ado::Connection& connection)
{
    // SQLite's changes() counts per connection, so this must run on the connection that made the
    // change, before another write replaces the count.
    const ado::RecordsetPtr count = connection.Execute(QStringLiteral("SELECT changes();"));
    return count ? count->Fields(0).toLongLong() : 0;
}
}  // namespace

ado::Connection& Engine::Connection() const
{
    if (!conDataBase_)
        rt::Raise(rt::errObjectNotSet);
    return *conDataBase_;
}

void Engine::ShowError(int32_t number, const QString& description)
{
    // The function named in the text is whatever strFunction_ holds, so callers set it just before
    // calling.
    const QString text = QStringLiteral("ERROR # ") + QString::number(number) + QStringLiteral("\r\n\r\n") +
                         description + QStringLiteral("\r\n") + QStringLiteral("In the Dynamic Link Library") +
                         QStringLiteral("\r\n") + QStringLiteral("Function: ") + strFunction_;
    rt::MsgBox(text, rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First, QString::fromLatin1(kLibraryTitle));
}

void Engine::WriteFailed(const WriteCall& call, int32_t number, const QString& description)
{
    // Every step is attempted whatever happened before it; nothing here reaches the caller.
    Attempt([this] { Connection().RollbackTrans(); });
    // Closing follows the rollback, which needs the connection still open. If opening was what
    // failed, both steps may fail too, and that is ignored so the first error is the one logged
    // and shown.
    Attempt([this] { Connection().Close(); });
    Attempt([&] { AppendLog(false, call.titleBlanks, number, QString::fromLatin1(call.placeLine), description); });
    strFunction_ = QString::fromLatin1(call.name);
    Attempt([&] { ShowError(number, description); });
}

bool Engine::Write(const WriteCall& call, const std::function<Statement()>& build, bool closeFirst)
{
    if (closeFirst && conDataBase_) {
        Attempt([this] { conDataBase_->ClearErrors(); });
        Attempt([this] { conDataBase_->Close(); });
    }
    bool done = true;
    const std::optional<rt::RuntimeError> error = Trap([&] {
        Connection().Open();
        Connection().BeginTrans();
        // Built inside the transaction, so a failure while building the statement takes the same
        // path as a failed execution: rollback, log and message.
        const Statement statement = build();
        Connection().Execute(statement.sql, statement.values);
        // With needsRow set, an UPDATE whose key matches nothing gives 0 changed rows: it is
        // rolled back and false is returned with no message or log entry. Without needsRow the
        // count is not even asked for, and zero rows still count as success.
        done = !call.needsRow || RowsChanged(Connection()) > 0;
        if (done)
            Connection().CommitTrans();
        else
            Connection().RollbackTrans();
        Connection().Close();
    });
    if (!error)
        return done;
    WriteFailed(call, error->number(), error->description());
    return false;
}

bool Engine::Delete(const WriteCall& call, const char* question, const QString& strID)
{
    bool deleted = false;
    const std::optional<rt::RuntimeError> error = Trap([&] {
        Connection().Open();
        Connection().BeginTrans();
        // The row is deleted before the user is asked; the transaction stays open while the box is
        // up, and the answer decides between commit and rollback.
        Connection().Execute(QStringLiteral("DELETE FROM tblMain WHERE ItemID = ?;"), {BoundText(strID)});
        const bool matched = !call.needsRow || RowsChanged(Connection()) > 0;
        const rt::Answer answer = rt::MsgBox(QString::fromLatin1(question) + QStringLiteral("\r\n\r\n") +
                                                 QStringLiteral("Once deleted it can't be recovered!"),
                                             rt::Buttons::YesNo, rt::Icon::Question, rt::DefaultButton::Second,
                                             QStringLiteral("** WARNING **"));
        // The question is put even when no row matched; a Yes is then rolled back and the result
        // is false, as for a No.
        if (answer == rt::Answer::Yes && matched) {
            Connection().CommitTrans();
            Connection().Close();
            deleted = true;
        } else {
            Connection().RollbackTrans();
            Connection().Close();
        }
    });
    if (!error)
        return deleted;
    WriteFailed(call, error->number(), error->description());
    return false;
}

size_t Engine::ErrorsRecorded() const
{
    return conDataBase_ ? conDataBase_->Errors().size() : 0;
}

void Engine::KeepReadFailure(const rt::RuntimeError& error, size_t recorded)
{
    readFailure_ = {error.number(), error.description(), 0};
    // The count taken before the read is the index of the first error added since: with 2 recorded
    // earlier, the new one is at index 2. It replaces the plain number and description only if its
    // number agrees with the caught error.
    if (conDataBase_ && conDataBase_->Errors().size() > recorded &&
        conDataBase_->Errors()[recorded].Number == error.number())
        readFailure_ = conDataBase_->Errors()[recorded];
}

void Engine::ShowReadFailure(const char* name, const rt::RuntimeError& error)
{
    // The failure is shown, and kept in the log as a failed write is.
    Attempt([&] {
        AppendLog(false, 14, error.number(), QString::fromLatin1(name) + QStringLiteral(" - DLL Function"),
                  error.description());
    });
    strFunction_ = QString::fromLatin1(name);
    Attempt([&] { ShowError(error.number(), error.description()); });
}

// Opens, begins and closes around `read`, which must commit for itself, as both callers do. On
// failure `beforeClose` runs between rollback and close, the last moment the connection is still
// open.
bool Engine::ReportedRead(const char* name, const std::function<void()>& read, const std::function<void()>& beforeClose)
{
    readFailure_ = {};
    const size_t recorded = ErrorsRecorded();
    const std::optional<rt::RuntimeError> error = Trap([&] {
        Connection().Open();
        Connection().BeginTrans();
        read();
        Connection().Close();
    });
    if (!error)
        return true;
    // Kept before the clean-up below uses the connection again, so that errors from the clean-up
    // are not mistaken for the read's.
    KeepReadFailure(*error, recorded);
    Attempt([this] { Connection().RollbackTrans(); });
    if (beforeClose)
        Attempt(beforeClose);
    Attempt([this] { Connection().Close(); });
    ShowReadFailure(name, *error);
    return false;
}

ado::RecordsetPtr Engine::ReadReported(const char* name, const QString& sql, bool keepProduced)
{
    ado::RecordsetPtr recordset;
    const bool read = ReportedRead(
        name,
        [&] {
            recordset = Connection().Execute(sql);
            Connection().CommitTrans();
            if (!recordset)
                rt::Raise(rt::errObjectNotSet);
            // Detached before ReportedRead closes the connection, because the caller uses the rows
            // afterwards.
            recordset->DetachConnection();
        },
        [&] {
            if (keepProduced && recordset)
                recordset->DetachConnection();
        });
    // With keepProduced, rows fetched before a later step failed, such as the commit, are still
    // returned although the failure has been shown. The result is null if the statement itself
    // failed, so callers check it either way.
    return read || keepProduced ? recordset : nullptr;
}

bool Engine::ReadEachReported(const char* name, const QString& sql, const ado::RowSink& sink)
{
    // The rows are handed over while the statement runs.
    return ReportedRead(name,
                        [&] {
                            // Rows already passed to the sink are not taken back when a later one
                            // fails, so after a false result the caller may hold part of the
                            // listing.
                            Connection().ExecuteEach(sql, {}, sink);
                            Connection().CommitTrans();
                        },
                        {});
}

ado::RecordsetPtr Engine::ReadSilently(const QString& sql, const QVariantList& values)
{
    readFailure_ = {};
    const size_t recorded = ErrorsRecorded();
    std::optional<rt::RuntimeError> first;
    // Every step is attempted whatever happened before it; the first failure is the read's.
    const auto step = [&first](auto&& run) {
        // Each step is trapped on its own, so the close is reached even if the statement fails.
        // When Open fails, the errors that follow from it do not replace its own in `first`.
        const std::optional<rt::RuntimeError> error = Trap(run);
        if (error && !first)
            first = error;
    };
    ado::RecordsetPtr recordset;
    step([this] { Connection().Open(); });
    step([this] { Connection().BeginTrans(); });
    step([&] { recordset = Connection().Execute(sql, values); });
    step([this] { Connection().CommitTrans(); });
    step([&recordset] {
        if (recordset)
            recordset->DetachConnection();
    });
    step([this] { Connection().Close(); });
    // Success is judged by the rows alone: if they arrived but the commit failed, they are
    // returned and readFailure_ stays empty. A null result with no error raised is recorded as
    // errObjectNotSet. Nothing is shown or logged here; the caller learns of a failure from the
    // null result.
    if (!recordset)
        KeepReadFailure(first.value_or(rt::RuntimeError(rt::errObjectNotSet)), recorded);
    return recordset;
}

}  // namespace zaved
