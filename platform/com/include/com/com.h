#pragma once
// The component system: a registry file, class identifiers, in-process servers with the four standard
// entry points, and creation of objects by class identifier.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace com {

// Every object of an in-process server derives from this; an interface is an abstract class derived from it.
class IUnknown {
public:
    virtual ~IUnknown() = default;
};

// The class object that an in-process server hands out for one class.
class IClassFactory {
public:
    virtual ~IClassFactory() = default;
    virtual IUnknown* CreateInstance() = 0;  // a new object, owned by the caller
};

// Result codes of the entry points.
enum HResult : long {
    S_OK_ = 0,
    S_FALSE_ = 1,
    E_FAIL_ = static_cast<long>(0x80004005L),
    E_NOINTERFACE_ = static_cast<long>(0x80004002L),
    E_POINTER_ = static_cast<long>(0x80004003L),
    CLASS_E_CLASSNOTAVAILABLE_ = static_cast<long>(0x80040111L),
    SELFREG_E_CLASS_ = static_cast<long>(0x80040201L),
};

// Whether a result code reports a failure: its 32-bit value is negative (long is wider here).
inline bool Failed(long hr)
{
    return static_cast<int32_t>(static_cast<uint32_t>(hr)) < 0;
}

// The entry points an in-process server exports (extern "C"):
//   long DllRegisterServer();  long DllUnregisterServer();  long DllCanUnloadNow();
//   long DllGetClassObject(const char* clsid, const char* iid, void** factory);  // *factory = IClassFactory*
// The class object handed out by DllGetClassObject belongs to the library and lives as long as it does: the
// caller never deletes it. `iid` names the interface asked of the class object (kIidIClassFactory).
// com/server.h implements the four entry points for a table of classes.
using DllRegisterServerFn = long (*)();
using DllUnregisterServerFn = long (*)();
using DllCanUnloadNowFn = long (*)();
using DllGetClassObjectFn = long (*)(const char* clsid, const char* iid, void** factory);

inline constexpr const char* kIidIUnknown = "{00000000-0000-0000-C000-000000000046}";
inline constexpr const char* kIidIClassFactory = "{00000001-0000-0000-C000-000000000046}";

// Root keys of the registry ("HKEY_CLASSES_ROOT" ...), as handles: 0 means none.
enum RootKey : long {
    HKEY_CLASSES_ROOT_ = static_cast<long>(0x80000000L),
    HKEY_CURRENT_USER_ = static_cast<long>(0x80000001L),
    HKEY_LOCAL_MACHINE_ = static_cast<long>(0x80000002L),
    HKEY_USERS_ = static_cast<long>(0x80000003L),
    HKEY_PERFORMANCE_DATA_ = static_cast<long>(0x80000004L),
    HKEY_CURRENT_CONFIG_ = static_cast<long>(0x80000005L),
    HKEY_DYN_DATA_ = static_cast<long>(0x80000006L),
};

// The registry file: KESTROVA_REGISTRY when set, else $XDG_CONFIG_HOME/kestrova/registry.ini
// (~/.config/kestrova/registry.ini). Keys are paths with "\" separators under a root key; each key
// holds named string values, "" being the key's default value. Key and value names are matched without
// regard to case. Every call reads or writes the file afresh (several processes share it): a write takes
// a lock file beside it, reads, changes and replaces the file whole. A registry that does not exist yet
// holds the desktop's opener as HKEY_CLASSES_ROOT "htmlfile\shell\open\command" (default value
// `xdg-open`: the program that opens an address given as its one argument); the first write makes the file with it.
// The file is readable and writable by its owner only (0600), and folders made for it are 0700.
namespace registry {
QString FilePath();
// Reads a value; false when the key or the value does not exist (or the file cannot be read).
bool ReadString(long root, const QString& keyPath, const QString& valueName, QString* value);
bool WriteString(long root, const QString& keyPath, const QString& valueName, const QString& value);
// Removes a key with all its values and subkeys; true when it existed.
bool DeleteKey(long root, const QString& keyPath);
bool KeyExists(long root, const QString& keyPath);
// Why this user cannot read the registry file and replace it (the file cannot be read, or is read-only; its
// folder cannot be entered or written, or is missing and cannot be made), in words that can start a
// sentence, with the mode at fault ("the registry file \"...\" cannot be read by this user (its mode is
// 0000)"); "" when nothing stands in the way.
QString Problem();
}  // namespace registry

// Creates an object of the class `clsid` ("{...}") registered under HKEY_CLASSES_ROOT\CLSID\{clsid}:
// loads the library named by its InprocServer32 default value (once per process, from the file that passed
// the trust check: LoadTrustedLibrary, com/trust.h), asks its class object
// for an instance. Raises rt::RuntimeError 429 when the class is not registered, its library cannot be
// loaded or may not be (com/trust.h), or does not hand out the class, 430 when the object does not
// support the interface T.
std::shared_ptr<IUnknown> CreateObjectByClsid(const QString& clsid);
template <class T>
std::shared_ptr<T> CreateObject(const QString& clsid);

// The class object of the class `clsid`, only when the registry names the file `library` for it (the same
// file, however the path is spelt) and that file lies in the folder `library` names: when the registry names
// another file, or none, or `library` is a link to a file in another folder, raises 429 naming both and loads
// nothing. The registry is read once, and the real file examined is the file loaded. The class object belongs
// to the library, which stays loaded for the life of the process: objects are made from it later without the
// registry or the file being read again (CreateInstance).
IClassFactory& ClassObjectFromLibrary(const QString& clsid, const QString& library);
// An object made by `factory`; 429 when it makes none. As T, 430 when the object does not support T.
std::shared_ptr<IUnknown> CreateInstance(IClassFactory& factory);
template <class T>
std::shared_ptr<T> CreateInstance(IClassFactory& factory);
// An object of the class object that ClassObjectFromLibrary finds.
std::shared_ptr<IUnknown> CreateObjectFromLibrary(const QString& clsid, const QString& library);
template <class T>
std::shared_ptr<T> CreateObjectFrom(const QString& clsid, const QString& library);

// The library file the registry names for the class `clsid` (its InprocServer32 default value, without
// surrounding blanks); "" when it names none.
QString RegisteredLibrary(const QString& clsid);
// Whether two paths name the same existing file (or folder).
bool SameFile(const QString& a, const QString& b);

// The full path of the registration program "kregsvr" in the program folder. Its command line is
// kregsvr [/s] [/u] <library path>: registers the library (DllRegisterServer), or with /u unregisters it
// (DllUnregisterServer); /s shows no message. Exit code 0 on success; 1 bad command line, 3 the library
// cannot be loaded or may not be (LibraryTrustProblem), 4 the entry point is missing, 5 the entry point failed.
QString RegistrationProgram();

}  // namespace com

// -- implementation of the template
#include "rt/errors.h"
namespace com {
template <class T>
std::shared_ptr<T> CreateObject(const QString& clsid)
{
    std::shared_ptr<IUnknown> object = CreateObjectByClsid(clsid);
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        rt::Raise(rt::errInterfaceNotSupported);
    return typed;
}
template <class T>
std::shared_ptr<T> CreateInstance(IClassFactory& factory)
{
    std::shared_ptr<IUnknown> object = CreateInstance(factory);
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        rt::Raise(rt::errInterfaceNotSupported);
    return typed;
}
template <class T>
std::shared_ptr<T> CreateObjectFrom(const QString& clsid, const QString& library)
{
    return CreateInstance<T>(ClassObjectFromLibrary(clsid, library));
}
}  // namespace com
