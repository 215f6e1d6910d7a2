// The server side of a component library: its classes and the four entry points.
#include "com/server.h"
#include "com/trust.h"
#include "guid.h"
#include "store.h"

#include <QFileInfo>

namespace com::server {

// Describes a component library's classes to the registry and hands out their factories.
// Construction makes one factory per class entry, all sharing the library's object count, which
// each factory passes on when it creates an object and which decides whether the library may
// unload. Registering and unregistering walk the same class table, each inside a single registry
// update, so a server's keys are replaced together. Factories belong to the library object and
// refer to its counter, so neither may outlive it.
class Library::Factory : public IClassFactory {
public:
    Factory(const Class& cls, ObjectCount& count) : class_(cls), count_(count) { }
    IUnknown* CreateInstance() override { return class_.create(count_); }
    const Class& cls() const { return class_; }

private:
    Class class_;
    ObjectCount& count_;
};

namespace {

// A null pointer becomes an empty string, so the isEmpty() checks below also cover table fields
// left null.
QString Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

}  // namespace

Library::Library(TypeLibrary typeLibrary, std::initializer_list<Class> classes)
    : typeLibrary_(typeLibrary), classes_(classes)
{
    for (const Class& cls : classes_)
        factories_.push_back(std::make_unique<Factory>(cls, objects_));
}

// Defined here, where Factory is a complete type, as destroying the owned factories requires.
Library::~Library() = default;

// Looks up the module that contains this very object, so the Library must be a static object of
// the component library; one on the heap or stack would not lead to its file.
QString Library::FilePath() const
{
    return LoadedFrom(static_cast<const void*>(this));
}

// Without a file path nothing is written, since the server and type library entries would have
// nothing to point to.
long Library::RegisterServer() const
{
    const QString path = FilePath();
    if (path.isEmpty())
        return SELFREG_E_CLASS_;
    const QString libid = detail::BracedGuid(Text(typeLibrary_.libid));
    const QString version = Text(typeLibrary_.version);
    const bool ok = registry::detail::Update([&](registry::detail::Tree& tree) {
        // An empty name sets the key's default value. Make gives nullptr for an unknown root, so
        // the dereference relies on the root being a known one.
        auto set = [&tree](const QString& key, const QString& name, const QString& value) {
            registry::detail::Tree::SetValue(*tree.Make(HKEY_CLASSES_ROOT_, key), name, value);
        };
        for (const Class& cls : classes_) {
            const QString clsid = detail::BracedGuid(Text(cls.clsid));
            const QString key = QStringLiteral("CLSID\\") + clsid;
            set(key, {}, Text(cls.name));
            set(key + QStringLiteral("\\InprocServer32"), {}, path);
            set(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
                QStringLiteral("Apartment"));
            // The link is written in both directions; UnregisterServer reads the CLSID side to
            // decide whether the identifier is still this class's.
            const QString progId = Text(cls.progId);
            if (!progId.isEmpty()) {
                set(key + QStringLiteral("\\ProgID"), {}, progId);
                set(progId, {}, Text(cls.name));
                set(progId + QStringLiteral("\\CLSID"), {}, clsid);
            }
            if (!libid.isEmpty())
                set(key + QStringLiteral("\\TypeLib"), {}, libid);
            const QString iid = detail::BracedGuid(Text(cls.iid));
            if (!iid.isEmpty()) {
                const QString ikey = QStringLiteral("Interface\\") + iid;
                set(ikey, {}, Text(cls.interfaceName));
                set(ikey + QStringLiteral("\\ProxyStubClsid32"), {}, QString::fromLatin1(kClsidAutomationMarshaller));
                if (!libid.isEmpty()) {
                    set(ikey + QStringLiteral("\\TypeLib"), {}, libid);
                    set(ikey + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), version);
                }
            }
        }
        if (!libid.isEmpty()) {
            // With version "1.0" the key is TypeLib\{...}\1.0, so each version has its own key
            // under the same identifier.
            const QString tkey = QStringLiteral("TypeLib\\%1\\%2").arg(libid, version);
            set(tkey, {}, Text(typeLibrary_.name));
            set(tkey + QStringLiteral("\\0\\linux"), {}, path);
            set(tkey + QStringLiteral("\\FLAGS"), {}, QStringLiteral("0"));
            set(tkey + QStringLiteral("\\HELPDIR"), {}, QFileInfo(path).absolutePath());
        }
        return true;
    });
    return ok ? S_OK_ : SELFREG_E_CLASS_;
}

// Finding nothing to remove is still success: the callback returns false, the file is left as it
// is, and Update fails only on lock, read or write trouble.
long Library::UnregisterServer() const
{
    const QString libid = detail::BracedGuid(Text(typeLibrary_.libid));
    const bool ok = registry::detail::Update([&](registry::detail::Tree& tree) {
        bool changed = false;
        for (const Class& cls : classes_) {
            const QString clsid = detail::BracedGuid(Text(cls.clsid));
            changed |= tree.Remove(HKEY_CLASSES_ROOT_, QStringLiteral("CLSID\\") + clsid);
            const QString iid = detail::BracedGuid(Text(cls.iid));
            if (!iid.isEmpty())
                changed |= tree.Remove(HKEY_CLASSES_ROOT_, QStringLiteral("Interface\\") + iid);
            // The programmatic identifier goes only while it still names this class.
            const QString progId = Text(cls.progId);
            if (!progId.isEmpty()) {
                const registry::detail::Key* key = tree.Find(HKEY_CLASSES_ROOT_, progId + QStringLiteral("\\CLSID"));
                const registry::detail::Value* named = key ? registry::detail::Tree::FindValue(*key, {}) : nullptr;
                // An identifier without a CLSID value is removed too; one that names another class
                // stays. The value is compared before Remove, which may destroy the key it points
                // into.
                if (!named || detail::SameGuid(named->data, clsid))
                    changed |= tree.Remove(HKEY_CLASSES_ROOT_, progId);
            }
        }
        if (!libid.isEmpty())
            changed |= tree.Remove(HKEY_CLASSES_ROOT_,
                                   QStringLiteral("TypeLib\\%1\\%2").arg(libid, Text(typeLibrary_.version)));
        return changed;
    });
    return ok ? S_OK_ : SELFREG_E_CLASS_;
}

long Library::CanUnloadNow() const
{
    return objects_.load() > 0 ? S_FALSE_ : S_OK_;
}

// The interface is checked before the class, so an unsupported iid gives E_NOINTERFACE_ even for
// an unknown clsid. A null or empty iid is accepted.
long Library::GetClassObject(const char* clsid, const char* iid, void** factory) const
{
    if (!factory)
        return E_POINTER_;
    *factory = nullptr;
    const QString wanted = Text(iid);
    if (!wanted.isEmpty() && !detail::SameGuid(wanted, QString::fromLatin1(kIidIClassFactory)) &&
        !detail::SameGuid(wanted, QString::fromLatin1(kIidIUnknown)))
        return E_NOINTERFACE_;
    for (const auto& f : factories_) {
        // The cast to IClassFactory* comes before the conversion to void*, so the caller gets the
        // interface's address. Repeated calls return the same factory, still owned by the library.
        if (detail::SameGuid(Text(clsid), Text(f->cls().clsid))) {
            *factory = static_cast<IClassFactory*>(f.get());
            return S_OK_;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE_;
}

}  // namespace com::server
