#pragma once
// The error log "\error.log" in the program folder, appended to by the program and by the engine library.
//
// The file is plain text, one line per item, each line ended by CR LF, in the local 8-bit encoding. It is
// only ever appended to: when it does not exist the writer creates it and starts it with a banner (a dash
// line, the writer's own title line, a dash line); when it exists the entry goes at its end, without a
// banner. Each entry is written from open to close in one go and no file handle is kept between entries.
// The file is readable and writable by its owner only (0600), whatever the umask.
// A log that cannot be created, opened or written is skipped silently: nothing is raised and the caller
// goes on as if the entry had been written.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace rt {

// "%---------------------------------------------------%": a percent sign, 51 hyphens, a percent sign.
QString ErrorLogDashLine();
// "%                                                   %": a percent sign, 51 blanks, a percent sign.
QString ErrorLogBlankLine();

// The log's path in `folder`: folder + "/error.log" (an existing file is matched without regard to case).
QString ErrorLogPath(const QString& folder);

// The date line of an entry: the short date of `when`, its long time, then `errorText` (for example
// "Error: 5"), all under the user's locale. The three values are separated as the classic print zones
// do: each value after the first starts at the next column that is a multiple of 14 past the end of
// the text before it, the gap being filled with blanks (at least one blank, so values never run
// together). Example with United States settings:
//   "12/14/2026    6:05:46 PM    Error: 5"
// Every date line of the log, from either deliverable, is made by this function.
QString ErrorLogDateLine(const QDateTime& when, const QString& errorText);

// Builds the lines of one entry; `createdWithBanner` tells whether the file was just created (and the
// banner written above the entry) or the entry is appended to an existing log.
using ErrorLogEntryLines = std::function<QStringList(bool createdWithBanner)>;

// Appends one entry to the log in `folder`: when the file does not exist it is created and the banner
// (dash line, `titleLine`, dash line) is written first; then the entry's lines. Returns true when the
// entry was written, false when the log was skipped (never raises). A log that belongs to another user, or that is
// a symbolic link or anything but a plain file, is skipped, never written.
bool AppendErrorLog(const QString& folder, const QString& titleLine, const ErrorLogEntryLines& entry);
// The same with lines that do not depend on whether the file is new.
bool AppendErrorLog(const QString& folder, const QString& titleLine, const QStringList& entryLines);

}  // namespace rt
