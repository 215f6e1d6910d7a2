// The program's folder, title, version and the paths under the folder; the user's own runtime folder.
#include "rt/app.h"

#include "rt/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace rt {

namespace {
QString& PathOverride()
{
    static QString path;
    return path;
}

QString& RootFolderState()
{
    static QString root = QStringLiteral("/");
    return root;
}

QString ExecutableFolder()
{
    // /proc/self/exe works before a QCoreApplication exists.
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    QString target = exe.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QCoreApplication::applicationDirPath();
}

// Finds `name` in `folder` without regard to case: the exact name first, then any spelling.
QString MatchName(const QDir& folder, const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    if (folder.exists(name))
        return name;
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}
}  // namespace

QString AppTitle()
{
    return QStringLiteral("Kestrova");
}
int AppMajor()
{
    return 5;
}
int AppMinor()
{
    return 1;
}
QString AppVersion()
{
    return QStringLiteral("%1.%2.1").arg(AppMajor()).arg(AppMinor());
}

QString AppPath()
{
    if (!PathOverride().isEmpty())
        return PathOverride();
    const QByteArray env = qgetenv("KESTROVA_PROGRAM_DIR");
    QString path = env.isEmpty() ? ExecutableFolder() : QString::fromLocal8Bit(env);
    return QDir::cleanPath(QDir(path).absolutePath());
}

void SetAppPath(const QString& folder)
{
    PathOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString ResolvePathUnder(const QString& base, const QString& relativePath)
{
    QString rel = relativePath;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = QDir::cleanPath(base);
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).absolutePath();
            continue;
        }
        current = QDir(current).filePath(MatchName(QDir(current), part));
    }
    return current;
}

QString ResolvePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Written with "\" from the program folder ("\voravizu\zaved.ryx"): always the program folder's,
    // whatever the file system holds at its root.
    if (path.startsWith(QLatin1Char('\\')))
        return ResolvePathUnder(AppPath(), p);
    if (p.startsWith(QLatin1Char('/'))) {
        // Written with "/": from the program folder too, unless it is already a full path inside the file
        // system.
        if (p.startsWith(AppPath() + QLatin1Char('/')))
            return ResolvePathUnder(QStringLiteral("/"), p);
        const QString& root = RootFolderState();
        if (QFileInfo::exists(QDir::cleanPath(root + p)))
            return ResolvePathUnder(root, p);
        return ResolvePathUnder(AppPath(), p);
    }
    return ResolvePathUnder(CurDir(), p);
}

void SetRootFolder(const QString& folder)
{
    RootFolderState() = folder.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(folder);
}

void PinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

static QString& HelpFileState()
{
    static QString path;
    return path;
}

QString HelpFile()
{
    return HelpFileState();
}

void SetHelpFile(const QString& path)
{
    HelpFileState() = path;
}

QString CurDir()
{
    return QDir::currentPath();
}

void ChDir(const QString& folder)
{
    const QString resolved = ResolvePath(folder);
    if (!QDir::setCurrent(resolved))
        Raise(76);
}

void ChDrive(const QString&)
{
}

bool FileExists(const QString& path)
{
    QFileInfo info(ResolvePath(path));
    return info.exists() && !info.isDir();
}

bool DirExists(const QString& path)
{
    return QFileInfo(ResolvePath(path)).isDir();
}

namespace {
// Makes `folder` (0700 whatever the umask) when it does not exist, and accepts it only when it is a real
// folder, not a link, that belongs to this user and that nobody else may enter. A folder of the user's that
// others could only read and enter is closed to them; one that others could write to may hold anything and is
// left alone.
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

// The user's home folder: $HOME, else the one the user database gives.
QString HomeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !entry.pw_dir)
        return {};
    const QString folder = QFile::decodeName(entry.pw_dir);
    return QDir::isAbsolutePath(folder) ? folder : QString();
}
}  // namespace

QString UserRuntimeFolder(QString* refused)
{
    // The runtime folder is the user's own by its definition. Without one, or with one that is not the user's own
    // (another user's kept by su, say), the user's own cache folder: never a shared folder such as the temporary
    // one, where another user could make the name first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString folder = runtime + QStringLiteral("/kestrova");
        if (PrivateFolder(folder))
            return folder;
    }
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = HomeFolder();
        if (home.isEmpty())
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    ::mkdir(QFile::encodeName(cache).constData(), 0700);  // made as the user's own when missing
    const QString folder = cache + QStringLiteral("/kestrova");
    if (PrivateFolder(folder))
        return folder;
    if (refused)
        *refused = folder;
    return {};
}

bool FitsLocalSocket(const QString& path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

}  // namespace rt
