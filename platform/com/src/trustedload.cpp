// Libraries loaded from the open file that passed the trust check, and the real file each was loaded from.
#include "com/trust.h"
#include "fdpath.h"
#include "needed.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace com {

namespace {

// What the loads share: a library's constructors may look up where it was loaded from while its load goes on.
struct Loads {
    std::recursive_mutex lock;
    QHash<QString, void*> handles;  // real file -> handle
    QHash<QString, QString> names;  // the name the loader knows a library by (/proc/self/fd/N) -> real file
};
Loads& State()
{
    static Loads loads;
    return loads;
}

QString LoaderError()
{
    const char* why = ::dlerror();
    return why ? QString::fromLocal8Bit(why) : QString();
}

// Whether the library the loader would know by `soname` is loaded already.
bool AlreadyLoaded(const QString& soname)
{
    void* handle = ::dlopen(QFile::encodeName(soname).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

TrustedLibrary Load(TrustedFile file, QSet<QString>& loading)
{
    TrustedLibrary result;
    result.path = file.path();
    if (!file.trusted()) {
        result.refusal = file.problem();
        return result;
    }
    Loads& state = State();
    if (void* handle = state.handles.value(file.path())) {
        result.handle = handle;
        return result;
    }
    // The libraries it takes from its own folder: loaded from /proc/self/fd/N it would look for them there. Each is
    // known by the name beside it, as libraries that need each other name each other: one on the way is not loaded
    // again.
    const detail::OwnFolderNeeds needs = detail::OwnFolderLibraries(file);
    if (!needs.problem.isEmpty()) {
        result.refusal = needs.problem;
        return result;
    }
    for (const QString& beside : needs.libraries) {
        if (loading.contains(beside) || AlreadyLoaded(QFileInfo(beside).fileName()))
            continue;
        loading.insert(beside);
        const TrustedLibrary dependency = Load(TrustedFile::Open(beside), loading);
        if (!dependency.handle) {
            result.refusal = dependency.refusal;
            result.error = dependency.error;
            return result;
        }
    }
    if (detail::AfterTrustCheck)
        detail::AfterTrustCheck(file.path());
    const QString name = QString::fromLatin1(detail::FdPath(file.fd()));
    // Known by its real file from the start: its constructors may ask.
    state.names.insert(name, file.path());
    void* handle = ::dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        state.names.remove(name);
        result.error = LoaderError();
        return result;
    }
    // The descriptor stays open while the library lives, for the life of the process: the loader knows the
    // library by its name, which no other file may take.
    file.Release();
    state.handles.insert(result.path, handle);
    result.handle = handle;
    return result;
}

}  // namespace

TrustedLibrary LoadTrustedLibrary(TrustedFile file)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    QSet<QString> loading;
    return Load(std::move(file), loading);
}

TrustedLibrary LoadTrustedLibrary(const QString& path)
{
    return LoadTrustedLibrary(TrustedFile::Open(path));
}

QString LoadedFrom(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    const QString name = QFile::decodeName(info.dli_fname);
    {
        Loads& state = State();
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        const auto it = state.names.constFind(name);
        if (it != state.names.constEnd())
            return it.value();
    }
    return QFileInfo(name).absoluteFilePath();
}

}  // namespace com
