// The error log writer both deliverables append to.
#include "rt/errorlog.h"

#include "rt/app.h"
#include "rt/format.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {
constexpr int kPrintZone = 14;

// Pads `line` with blanks up to the start of the next print zone (always at least one blank).
void AdvanceToNextZone(QString& line)
{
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
        const bool existed = QFileInfo::exists(path);
        QStringList lines;
        if (!existed)
            lines << ErrorLogDashLine() << titleLine << ErrorLogDashLine();
        lines += entry(!existed);
        const QByteArray bytes = EncodeLines(lines);

        // Readable and writable by its owner only, whatever the umask.
        // Never through a link: an entry goes into the log itself, never into a file a link leads to; and never into
        // anything but a plain file (a named pipe put in its place would hold the writer until someone read it).
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // Another user's log is never written: it would show that user what failed, and with what.
        struct stat st { };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            return false;
        }
        if ((st.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        bool written = true;
        for (qsizetype done = 0; written && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                written = false;
        }
        return (::close(fd) == 0) && written;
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
