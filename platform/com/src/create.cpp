// Creation by class: the registered library loaded, its class object asked for an instance.
#include "com/com.h"
#include "guid.h"

#include "rt/app.h"
#include "rt/errors.h"

#include <QFile>
#include <QHash>

#include <dlfcn.h>
#include <mutex>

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

}  // namespace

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
    void* handle = LoadServer(path);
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
