// The single-instance check: a lock file and a local socket per user and display.
#include "SingleInstance.h"

#include "rt/app.h"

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

QString SingleInstance::Folder()
{
    return rt::UserRuntimeFolder();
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
    // The lock decides; the socket, only for a copy that cannot make the lock, needs a path short enough.
    const QString socketName = base + QStringLiteral(".socket");
    if (!rt::FitsLocalSocket(socketName))
        return false;
    QLocalServer::removeServer(socketName);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(socketName);
    return false;
}
