// The single-instance check: a lock file and a local socket per user and display, and a lock file in the collection.
#include "SingleInstance.h"

#include "CollectionFiles.h"
#include "rt/app.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
}  // namespace

SingleInstance::SingleInstance(const QString& collectionLock)
    : collectionLock_(collectionLock.isEmpty() ? CollectionLock() : collectionLock)
{
}

SingleInstance::~SingleInstance()
{
    server_.reset();
    // Closing the files releases the locks.
    if (lockFd_ >= 0)
        ::close(lockFd_);
    if (collectionFd_ >= 0)
        ::close(collectionFd_);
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
    // The desktop's check first, as it always was; the collection's lock then holds whatever the environment says,
    // so that two copies never work on one collection.
    return DesktopLockHeld() || CollectionLockHeld();
}

bool SingleInstance::DesktopLockHeld()
{
    QString refused;
    const QString folder = rt::UserRuntimeFolder(&refused);
    if (folder.isEmpty()) {
        desktopProblem_ = refused.isEmpty()
                              ? QStringLiteral("this user has no home folder in which to keep it")
                              : QStringLiteral(
                                    "its folder %1 is not yours alone (another user made it, others may write it, or "
                                    "it is a link)")
                                    .arg(refused);
        return false;
    }
    const QString base = folder + QLatin1Char('/') + Key();
    const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openError = errno;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(fd);
        if (lockError == EWOULDBLOCK)
            return true;
        desktopProblem_ =
            QStringLiteral("its lock file %1.lock cannot be locked: %2").arg(base, SystemError(lockError));
        return false;
    }
    if (fd < 0) {
        // No lock can be made here: the socket alone tells, and only when another copy answers on it.
        QLocalSocket probe;
        probe.connectToServer(base + QStringLiteral(".socket"));
        if (probe.waitForConnected(200))
            return true;
        desktopProblem_ = openError == ELOOP ? QStringLiteral("its lock file %1.lock is a symbolic link").arg(base)
                                             : QStringLiteral("its lock file %1.lock cannot be made or opened: %2")
                                                   .arg(base, SystemError(openError));
        return false;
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

bool SingleInstance::CollectionLockHeld()
{
    const QFileInfo lock(collectionLock_);
    const QString collection = lock.absolutePath();
    // Never through a link: start-up refuses a collection folder that is one.
    const int folder = ::open(QFile::encodeName(collection).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        // No collection folder at all: there is nothing to keep apart, and the database is not found either.
        if (errno != ENOENT && errno != ENOTDIR)
            collectionProblem_ = QStringLiteral("The folder %1 of the collection cannot be opened: %2.")
                                     .arg(collection, SystemError(errno));
        return false;
    }
    // Nothing is made in a collection folder that another user owns: start-up refuses that collection.
    struct stat folderStat { };
    if (::fstat(folder, &folderStat) != 0 || folderStat.st_uid != ::geteuid()) {
        ::close(folder);
        collectionProblem_ = QStringLiteral("The folder %1 of the collection belongs to another user.").arg(collection);
        return false;
    }
    const QByteArray name = QFile::encodeName(lock.fileName());
    int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openError = errno;
    if (fd < 0 && openError == EACCES)  // a lock file the user made read-only locks as well
        fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    const QString what = QStringLiteral("The lock file %1, which keeps a second copy of %2 off this collection, ")
                             .arg(collectionLock_, rt::AppTitle());
    if (fd < 0) {
        collectionProblem_ = what + (openError == ELOOP
                                         ? QStringLiteral("is a symbolic link.")
                                         : QStringLiteral("cannot be made or opened: %1.").arg(SystemError(openError)));
        return false;
    }
    struct stat st { };
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = QStringLiteral("cannot be examined: %1.").arg(SystemError(errno));
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("is no plain file.");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to another user.");
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            ::close(fd);
            return true;
        }
        problem = QStringLiteral("cannot be locked: %1.").arg(SystemError(errno));
    }
    if (!problem.isEmpty()) {
        ::close(fd);
        collectionProblem_ = what + problem;
        return false;
    }
    collectionFd_ = fd;
    return false;
}
