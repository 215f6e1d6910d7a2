// Creation by class: the registered library loaded, its class object asked for an instance.
#include "com/com.h"
#include "guid.h"

#include "rt/app.h"
#include "rt/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace com {

namespace {

// Libraries stay loaded for the life of the process, one handle per path: objects made by them may
// live anywhere in the program.
void* LoadServer(const QString& path)
{
    static std::mutex lock;
    static QHash<QString, void*> handles;
    std::lock_guard<std::mutex> guard(lock);
    auto it = handles.constFind(path);
    if (it != handles.constEnd())
        return it.value();
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        handles.insert(path, handle);
    return handle;
}

[[noreturn]] void CannotCreate(const QString& why)
{
    rt::Raise(rt::errCannotCreateObject, QStringLiteral("Cannot create object: ") + why);
}

// Whether the group `gid` can hold nobody but the user `uid`: it is that user's own primary group, it lists
// no other member, and no other user has it as primary group (the private group that a umask of 002 is
// meant for).
bool IsPrivateGroupOf(gid_t gid, uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd owner { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &owner, buffer.data(), buffer.size(), &found) != 0 || !found || owner.pw_gid != gid)
        return false;
    const std::string ownerName = owner.pw_name ? owner.pw_name : "";
    std::vector<char> groupBuffer(65536);
    struct group entry { };
    struct group* group = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &group) != 0 || !group)
        return false;
    for (char** member = group->gr_mem; member && *member; ++member) {
        if (ownerName != *member)
            return false;
    }
    bool alone = true;
    ::setpwent();
    while (const struct passwd* user = ::getpwent()) {
        if (user->pw_gid == gid && user->pw_uid != uid) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

// Why `what` (a file or folder) must not be trusted with code; "" when it may. Write access for the group
// is allowed only where the group is its owner's private group.
QString OwnershipProblem(const QString& what, const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1 \"%2\" cannot be examined").arg(what, path);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1 \"%2\" belongs to another user").arg(what, path);
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    const bool sharedGroupWrites = (st.st_mode & S_IWGRP) != 0 && !IsPrivateGroupOf(st.st_gid, st.st_uid);
    if (othersWrite || sharedGroupWrites)
        return QStringLiteral("%1 \"%2\" can be changed by other users (it is writable by group or others)")
            .arg(what, path);
    return {};
}

}  // namespace

QString LibraryTrustProblem(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return QStringLiteral("the file \"%1\" cannot be found").arg(path);
    const QString problem = OwnershipProblem(QStringLiteral("the file"), file);
    if (!problem.isEmpty())
        return problem;
    return OwnershipProblem(QStringLiteral("its folder"), QFileInfo(file).absolutePath());
}

QString RegisteredLibrary(const QString& clsid)
{
    const QString id = detail::BracedGuid(clsid);
    QString path;
    if (id.isEmpty() || !registry::ReadString(HKEY_CLASSES_ROOT_, QStringLiteral("CLSID\\%1\\InprocServer32").arg(id),
                                              QString(), &path))
        return {};
    return path.trimmed();
}

bool SameFile(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

namespace {
// The class object of `clsid` from the library the registry names for it; with `mustBe`, only when that is the
// file `required`, in the folder `required` names.
IClassFactory& ClassObject(const QString& clsid, bool mustBe, const QString& required)
{
    const QString id = detail::BracedGuid(clsid);
    const QString path = RegisteredLibrary(clsid);
    if (id.isEmpty() || path.isEmpty())
        CannotCreate(QStringLiteral("class not registered"));
    if (mustBe && !SameFile(path, required))
        CannotCreate(QStringLiteral("the registry names the library \"%1\" for the class, not \"%2\"; it is not loaded")
                         .arg(path, required));
    // The real file is found once: it is the file examined and the file loaded.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (mustBe && !file.isEmpty() && !SameFile(QFileInfo(file).absolutePath(), QFileInfo(required).absolutePath()))
        CannotCreate(QStringLiteral("the library \"%1\" is a link to \"%2\" in another folder; it is not loaded")
                         .arg(required, file));
    // Only code that no other user can change is loaded.
    const QString problem = LibraryTrustProblem(file.isEmpty() ? path : file);
    if (!problem.isEmpty())
        CannotCreate(QStringLiteral("the library \"%1\" is not loaded: %2").arg(path, problem));
    void* handle = LoadServer(file);
    if (!handle)
        CannotCreate(QStringLiteral("the library \"%1\" cannot be loaded").arg(path));
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject)
        CannotCreate(QStringLiteral("the library \"%1\" is not a component server").arg(path));
    void* factory = nullptr;
    const QByteArray clsidText = id.toLatin1();
    const long hr = getClassObject(clsidText.constData(), kIidIClassFactory, &factory);
    if (Failed(hr) || !factory)
        CannotCreate(QStringLiteral("the library \"%1\" does not provide the class").arg(path));
    return *static_cast<IClassFactory*>(factory);
}
}  // namespace

std::shared_ptr<IUnknown> CreateInstance(IClassFactory& factory)
{
    IUnknown* object = factory.CreateInstance();
    if (!object)
        CannotCreate(QStringLiteral("the class object made no object"));
    return std::shared_ptr<IUnknown>(object);
}

std::shared_ptr<IUnknown> CreateObjectByClsid(const QString& clsid)
{
    return CreateInstance(ClassObject(clsid, false, {}));
}

IClassFactory& ClassObjectFromLibrary(const QString& clsid, const QString& library)
{
    return ClassObject(clsid, true, library);
}

std::shared_ptr<IUnknown> CreateObjectFromLibrary(const QString& clsid, const QString& library)
{
    return CreateInstance(ClassObjectFromLibrary(clsid, library));
}

QString RegistrationProgram()
{
    return rt::AppPath() + QStringLiteral("/kregsvr");
}

}  // namespace com
