// The single-instance check: a lock file and a local socket per user and display.
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    server_.reset();
    if (lockFd_ >= 0)
        ::close(lockFd_);  // releases the lock
}

namespace {
// Makes `folder` (0700 whatever the umask) when it does not exist, and accepts it only when it is a real
// folder, not a link, that belongs to this user and that nobody else may enter. A folder of the user's that
// others could only read and enter (as an earlier version made it, 0755) is closed to them and used; one
// that others could write to may hold anything and is left alone.
bool PrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const bool made = ::mkdir(path.constData(), 0700) == 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    const bool othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (ok && (st.st_mode & 0077) != 0 && (made || !othersMayWrite))
        ok = ::fchmod(fd, (st.st_mode & 07777) & ~mode_t(0077)) == 0 && ::fstat(fd, &st) == 0;
    ok = ok && (st.st_mode & 0077) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

QString SingleInstance::Folder()
{
    // The runtime folder is the user's own by its definition; the fallback under the shared temporary
    // folder is used only when nobody else owns or may enter it.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty()) {
        base = QDir::tempPath() + QStringLiteral("/kestrova-") + QString::number(::geteuid());
        if (!PrivateFolder(base))
            return {};
    }
    const QString folder = base + QStringLiteral("/kestrova");
    return PrivateFolder(folder) ? folder : QString();
}

QString SingleInstance::Key()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("instance-%1-%2").arg(getuid()).arg(display.isEmpty() ? QStringLiteral("none") : display);
}

bool SingleInstance::AnotherIsRunning()
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;  // no safe place for the lock: the check cannot be made, and it never stops a start
    const QString base = folder + QLatin1Char('/') + Key();
    const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return true;
    }
    if (fd < 0) {
        // No lock can be made here: the socket alone tells.
        QLocalSocket probe;
        probe.connectToServer(base + QStringLiteral(".socket"));
        return probe.waitForConnected(200);
    }
    lockFd_ = fd;
    const QString socketName = base + QStringLiteral(".socket");
    QLocalServer::removeServer(socketName);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(socketName);
    return false;
}
