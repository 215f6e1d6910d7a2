// Creation by class: the registered library loaded, its class object asked for an instance.
#include "com/com.h"
#include "com/trust.h"
#include "guid.h"

#include "rt/app.h"
#include "rt/errors.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace com {

namespace {

[[noreturn]] void CannotCreate(const QString& why)
{
    rt::Raise(rt::errCannotCreateObject, QStringLiteral("Cannot create object: ") + why);
}

}  // namespace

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
    // The real file is opened once: it is the file examined and the file loaded.
    TrustedFile file = TrustedFile::Open(path);
    if (mustBe && !file.path().isEmpty() &&
        !SameFile(QFileInfo(file.path()).absolutePath(), QFileInfo(required).absolutePath()))
        CannotCreate(QStringLiteral("the library \"%1\" is a link to \"%2\" in another folder; it is not loaded")
                         .arg(required, file.path()));
    // Only code that no other user can change is loaded.
    const TrustedLibrary library = LoadTrustedLibrary(std::move(file));
    if (!library.refusal.isEmpty())
        CannotCreate(QStringLiteral("the library \"%1\" is not loaded: %2").arg(path, library.refusal));
    void* handle = library.handle;
    if (!handle)
        CannotCreate(QStringLiteral("the library \"%1\" cannot be loaded: %2").arg(path, library.error));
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
