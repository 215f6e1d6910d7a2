#pragma once
// Writing an in-process server: the library lists its classes in a table, and KESTROVA_COM_SERVER
// exports the four entry points for that table.
//
//   namespace {
//   const com::server::Library kLibrary(
//       {zaved::kLibidZaved, "Zaved", "66.0"},
//       {com::server::Class::Of<Engine>(zaved::kClsidEngine, "zaved.Engine", zaved::kProgIdEngine,
//                                       zaved::kIidEngine, "_Engine")});
//   }
//   KESTROVA_COM_SERVER(kLibrary)
//
// DllRegisterServer then records, under HKEY_CLASSES_ROOT, for each class:
//   CLSID\{clsid}                  default = name
//   CLSID\{clsid}\InprocServer32   default = the library's full path, ThreadingModel = "Apartment"
//   CLSID\{clsid}\ProgID           default = progId               (when it has one)
//   CLSID\{clsid}\TypeLib          default = libid                (when the library has a type library)
//   Interface\{iid}                default = interfaceName        (when it has a default interface)
//   Interface\{iid}\ProxyStubClsid32  default = the standard automation marshaller
//   Interface\{iid}\TypeLib        default = libid, Version = version
//   <progId>                       default = name;  <progId>\CLSID default = clsid
// and for the type library:
//   TypeLib\{libid}\<version>      default = type library name
//   TypeLib\{libid}\<version>\0\linux  default = the library's full path
//   TypeLib\{libid}\<version>\FLAGS    default = "0";  ...\HELPDIR default = the library's folder
// DllUnregisterServer removes them again. DllCanUnloadNow answers S_FALSE_ while objects made by the
// library live. DllGetClassObject hands out the class object of a listed class (owned by the library),
// CLASS_E_CLASSNOTAVAILABLE_ for any other.
#include "com/com.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace com::server {

// The proxy/stub class of interfaces marshalled by their type library.
inline constexpr const char* kClsidAutomationMarshaller = "{00020424-0000-0000-C000-000000000046}";

struct TypeLibrary {
    const char* libid = "";  // "" when the library has no type library
    const char* name = "";
    const char* version = "1.0";
};

// The number of a library's objects alive.
using ObjectCount = std::atomic<long>;

// An object of class T that the library's count knows about while it lives.
template <class T>
class Counted final : public T {
public:
    explicit Counted(ObjectCount& count) : count_(count) { ++count_; }
    ~Counted() override { --count_; }

private:
    ObjectCount& count_;
};

struct Class {
    const char* clsid;
    const char* name;           // the class's description
    const char* progId;         // "" for none
    const char* iid;            // the default interface, "" for none
    const char* interfaceName;  // its name
    IUnknown* (*create)(ObjectCount& count);

    // A class made with T's default constructor. T derives from IUnknown and its interfaces.
    template <class T>
    static Class Of(const char* clsid, const char* name, const char* progId, const char* iid, const char* interfaceName)
    {
        static_assert(std::is_base_of_v<IUnknown, T>, "a class of a server derives from com::IUnknown");
        return Class{clsid, name,          progId,
                     iid,   interfaceName, [](ObjectCount& count) -> IUnknown* { return new Counted<T>(count); }};
    }
};

// The classes of one library. Define it as a variable of the library itself (namespace scope or
// static): its own address tells which file the library was loaded from.
class Library {
public:
    Library(TypeLibrary typeLibrary, std::initializer_list<Class> classes);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    long RegisterServer() const;
    long UnregisterServer() const;
    long CanUnloadNow() const;
    long GetClassObject(const char* clsid, const char* iid, void** factory) const;

    long LiveObjects() const { return objects_.load(); }
    // The full path of the file this library was loaded from (the real file when it was loaded through the trust
    // check: com::LoadedFrom); empty when it cannot be found.
    QString FilePath() const;

private:
    class Factory;
    TypeLibrary typeLibrary_;
    std::vector<Class> classes_;
    std::vector<std::unique_ptr<Factory>> factories_;
    mutable ObjectCount objects_{0};
};

}  // namespace com::server

// Exports the four entry points of an in-process server for `library` (a com::server::Library).
#define KESTROVA_COM_SERVER(library)                                                                                   \
    extern "C" __attribute__((visibility("default"))) long DllRegisterServer()                                         \
    {                                                                                                                  \
        return (library).RegisterServer();                                                                             \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllUnregisterServer()                                       \
    {                                                                                                                  \
        return (library).UnregisterServer();                                                                           \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllCanUnloadNow()                                           \
    {                                                                                                                  \
        return (library).CanUnloadNow();                                                                               \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllGetClassObject(const char* clsid, const char* iid,       \
                                                                             void** factory)                           \
    {                                                                                                                  \
        return (library).GetClassObject(clsid, iid, factory);                                                          \
    }
