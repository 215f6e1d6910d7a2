// Creation by class: the registered library loaded, its class object asked for an instance.
#include "com/com.h"
#include "guid.h"

#include "rt/app.h"
#include "rt/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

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

// Why `what` (a file or folder) must not be trusted with code; "" when it may.
QString OwnershipProblem(const QString& what, const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1 \"%2\" cannot be examined").arg(what, path);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1 \"%2\" belongs to another user").arg(what, path);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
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

std::shared_ptr<IUnknown> CreateObjectByClsid(const QString& clsid)
{
    const QString id = detail::BracedGuid(clsid);
    QString path;
    if (id.isEmpty() ||
        !registry::ReadString(HKEY_CLASSES_ROOT_, QStringLiteral("CLSID\\%1\\InprocServer32").arg(id), QString(),
                              &path) ||
        path.trimmed().isEmpty())
        CannotCreate(QStringLiteral("class not registered"));
    path = path.trimmed();
    // Only code that no other user can change is loaded, and it is loaded from the file that was examined.
    const QString problem = LibraryTrustProblem(path);
    if (!problem.isEmpty())
        CannotCreate(QStringLiteral("the library \"%1\" is not loaded: %2").arg(path, problem));
    void* handle = LoadServer(QFileInfo(path).canonicalFilePath());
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
    IUnknown* object = static_cast<IClassFactory*>(factory)->CreateInstance();
    if (!object)
        CannotCreate(QStringLiteral("the class object made no object"));
    return std::shared_ptr<IUnknown>(object);
}

QString RegistrationProgram()
{
    return rt::AppPath() + QStringLiteral("/kregsvr");
}

}  // namespace com
