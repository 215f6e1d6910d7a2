// The error log writer both deliverables append to.
#include "rt/errorlog.h"

#include "rt/app.h"
#include "rt/format.h"

#include <QFile>
#include <QFileInfo>

namespace rt {

namespace {
constexpr int kPrintZone = 14;

// Pads `line` with blanks up to the start of the next print zone (always at least one blank).
void AdvanceToNextZone(QString& line)
{
    // Integer division finds the zone the line ends in, and the next one is taken: 8 characters
    // give 14, while 14 give 28, so a line ending exactly on a boundary gains a whole zone of
    // blanks.
    const int next = (static_cast<int>(line.size()) / kPrintZone + 1) * kPrintZone;
    line += QString(next - line.size(), QLatin1Char(' '));
}

QByteArray EncodeLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}
}  // namespace

QString ErrorLogDashLine()
{
    return QLatin1Char('%') + QString(51, QLatin1Char('-')) + QLatin1Char('%');
}

QString ErrorLogBlankLine()
{
    return QLatin1Char('%') + QString(51, QLatin1Char(' ')) + QLatin1Char('%');
}

QString ErrorLogPath(const QString& folder)
{
    return ResolvePathUnder(folder, QStringLiteral("error.log"));
}

QString ErrorLogDateLine(const QDateTime& when, const QString& errorText)
{
    // An 8-character date puts the time at offset 14; an 11-character time then ends at 25, so the
    // error text starts at 28.
    QString line = ShortDate(when.date());
    AdvanceToNextZone(line);
    line += LongTime(when.time());
    AdvanceToNextZone(line);
    line += errorText;
    return line;
}

bool AppendErrorLog(const QString& folder, const QString& titleLine, const ErrorLogEntryLines& entry)
{
    try {
        const QString path = ErrorLogPath(folder);
        // Must be tested before the open below, which creates the file; otherwise the heading
        // would never be written.
        const bool existed = QFileInfo::exists(path);
        QStringList lines;
        if (!existed)
            lines << ErrorLogDashLine() << titleLine << ErrorLogDashLine();
        lines += entry(!existed);
        // Everything is built before the file is opened, so an `entry` that throws leaves no new
        // file without its heading.
        const QByteArray bytes = EncodeLines(lines);

        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const bool written = file.write(bytes) == bytes.size();
        file.close();
        // Writes are buffered, so a failure may show only when close() flushes them; the error is
        // therefore read afterwards.
        return written && file.error() == QFileDevice::NoError;
    } catch (...) {
        // A log that cannot be written is skipped; nothing reaches the caller.
        return false;
    }
}

bool AppendErrorLog(const QString& folder, const QString& titleLine, const QStringList& entryLines)
{
    return AppendErrorLog(folder, titleLine, [&entryLines](bool) { return entryLines; });
}

}  // namespace rt
