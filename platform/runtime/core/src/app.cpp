// The program's folder, title, version and the paths under the folder.
#include "rt/app.h"

#include "rt/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

}  // namespace rt
