// The trust check of what the program reads with its own parsers: a file or folder and all a folder holds.
#include "com/trust.h"
#include "ownership.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace com {

namespace {

// What a walk has checked so far.
struct Walk {
    QSet<QString> folders;                 // real folders that passed as folders
    QSet<std::pair<dev_t, ino_t>> walked;  // folders whose entries were checked
};

// The names in the folder `name` of the open folder `folder`, in order; nothing when they cannot be read.
std::optional<QStringList> Entries(int folder, const QString& name)
{
    const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    QStringList names;
    errno = 0;
    while (const struct dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            names.append(QFile::decodeName(entryName));
        errno = 0;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete)
        return std::nullopt;
    names.sort();
    return names;
}

// Why the real file or folder that `path` names, the folder that holds it, or anything in it (when it is a folder)
// may not be trusted; "" when nothing stands in the way, or nothing is there.
QString TreeProblem(const QString& path, Walk& walk)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return {};  // nothing there, or a link that leads nowhere: nothing can be read through it
    const QFileInfo info(real);
    const QString parent = info.absolutePath();
    const detail::Descriptor folder(::open(QFile::encodeName(parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return QStringLiteral("the folder \"%1\" cannot be examined").arg(parent);
    if (!walk.folders.contains(parent)) {
        if (QString problem = detail::OpenFileProblem(QStringLiteral("the folder"), parent, folder.get());
            !problem.isEmpty())
            return problem;
        walk.folders.insert(parent);
    }
    const detail::Descriptor opened(
        ::openat(folder.get(), QFile::encodeName(info.fileName()).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    if (opened.get() < 0 || ::fstat(opened.get(), &st) != 0)
        return QStringLiteral("the file \"%1\" cannot be examined").arg(real);
    const bool isFolder = S_ISDIR(st.st_mode);
    const QString what = isFolder ? QStringLiteral("the folder") : QStringLiteral("the file");
    if (QString problem = detail::OpenFileProblem(what, real, opened.get()); !problem.isEmpty())
        return problem;
    if (!isFolder || walk.walked.contains({st.st_dev, st.st_ino}))
        return {};
    walk.walked.insert({st.st_dev, st.st_ino});
    walk.folders.insert(real);
    const std::optional<QStringList> entries = Entries(folder.get(), info.fileName());
    if (!entries)
        return QStringLiteral("the folder \"%1\" cannot be examined (what it holds cannot be read)").arg(real);
    for (const QString& entry : *entries) {
        if (QString problem = TreeProblem(real + QLatin1Char('/') + entry, walk); !problem.isEmpty())
            return problem;
    }
    return {};
}

}  // namespace

QString TreeTrustProblem(const QString& path)
{
    Walk walk;
    return TreeProblem(path, walk);
}

}  // namespace com
