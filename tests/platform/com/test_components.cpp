// Component servers: registration with kregsvr and the records it leaves, creation by class
// identifier, the errors 429 and 430, unregistration, the object count of a server, kregsvr's exit codes.
#include "com/com.h"
#include "com/server.h"
#include "com/trust.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "tempregistry.h"
#include "testsupport/folders.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace com;

namespace {

const QString kServer = QStringLiteral(KCOM_TEST_SERVER);

int RunKregsvr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KCOM_KREGSVR), arguments);
    if (!process.waitForFinished(testsupport::kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

QString Read(const QString& key, const QString& name = {})
{
    QString value;
    return registry::ReadString(HKEY_CLASSES_ROOT_, key, name, &value) ? value : QStringLiteral("<missing>");
}

// The error that `call` raised: {0, ""} when it raised none.
rt::RuntimeError ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const rt::RuntimeError& e) {
        return e;
    }
    return rt::RuntimeError(0, QStringLiteral("none"));
}

const QString kClsidKey = QStringLiteral("CLSID\\") + QLatin1String(testserver::kClsidGreeter);
const QString kInterfaceKey = QStringLiteral("Interface\\") + QLatin1String(testserver::kIidGreeter);
const QString kTypeLibKey = QStringLiteral("TypeLib\\%1\\%2")
                                .arg(QLatin1String(testserver::kLibid), QLatin1String(testserver::kTypeLibVersion));

}  // namespace

TEST(Components, RegistrationRecordsClassInterfaceAndTypeLibrary)
{
    TempRegistry reg;
    ASSERT_TRUE(
        registry::WriteString(HKEY_CLASSES_ROOT_, "CLSID\\{11111111-2222-3333-4444-555555555555}", "", "someone else"));
    ASSERT_EQ(RunKregsvr({"/s", kServer}), 0);

    const QString path = QFileInfo(kServer).absoluteFilePath();
    EXPECT_EQ(Read(kClsidKey), "ktestserver.Greeter");
    EXPECT_EQ(Read(kClsidKey + "\\InprocServer32"), path);
    EXPECT_EQ(Read(kClsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Read(kClsidKey + "\\ProgID"), testserver::kProgIdGreeter);
    EXPECT_EQ(Read(kClsidKey + "\\TypeLib"), testserver::kLibid);
    EXPECT_EQ(Read(QLatin1String(testserver::kProgIdGreeter) + "\\CLSID"), testserver::kClsidGreeter);
    EXPECT_EQ(Read(kInterfaceKey), "IGreeter");
    EXPECT_EQ(Read(kInterfaceKey + "\\ProxyStubClsid32"), "{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(Read(kInterfaceKey + "\\TypeLib"), testserver::kLibid);
    EXPECT_EQ(Read(kTypeLibKey), testserver::kTypeLibName);
    EXPECT_EQ(Read(kTypeLibKey + "\\0\\linux"), path);
    // The second class of the table, with no interface of its own.
    EXPECT_EQ(Read(QStringLiteral("CLSID\\%1\\InprocServer32").arg(QLatin1String(testserver::kClsidPlain))), path);
    // What was there before stays, the opener of a new registry included.
    EXPECT_EQ(Read("CLSID\\{11111111-2222-3333-4444-555555555555}"), "someone else");
    EXPECT_EQ(Read("htmlfile\\shell\\open\\command"), "xdg-open");

    // A relative path is recorded as the full path of the file that was loaded.
    QDir::setCurrent(QFileInfo(kServer).absolutePath());
    ASSERT_TRUE(registry::DeleteKey(HKEY_CLASSES_ROOT_, "CLSID"));
    ASSERT_EQ(RunKregsvr({"/s", QFileInfo(kServer).fileName()}), 0);
    EXPECT_EQ(Read(kClsidKey + "\\InprocServer32"), path);
}

TEST(Components, CreatesRegisteredObjectsByClassIdentifier)
{
    TempRegistry reg;
    ASSERT_EQ(RunKregsvr({"/s", kServer}), 0);
    std::shared_ptr<IGreeter> greeter = CreateObject<IGreeter>(testserver::kClsidGreeter);
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->Greet("Ada"), "Hello, Ada");
    // Identifiers are matched without regard to case, with or without braces.
    const QString lower = QString::fromLatin1(testserver::kClsidGreeter).toLower();
    EXPECT_EQ(CreateObject<IGreeter>(lower)->Greet("Bo"), "Hello, Bo");
    EXPECT_EQ(CreateObject<IGreeter>(lower.mid(1, lower.size() - 2))->Greet("Cy"), "Hello, Cy");
    // Each creation is a new object.
    EXPECT_NE(CreateObjectByClsid(testserver::kClsidGreeter), CreateObjectByClsid(testserver::kClsidGreeter));
}

TEST(Components, CreationFailuresRaise429)
{
    TempRegistry reg;
    QFile notALibrary(reg.folder() + "/notalibrary.so");
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("plain text");
    notALibrary.close();
    const QString bogus = QStringLiteral("{0C6E1B70-5D2A-4E61-9B3F-2A7C8D9E0FAA}");
    struct Case {
        const char* what;
        QString clsid;
        QString library;  // recorded as the class's library; empty: the class is not registered
    } cases[] = {
        {"not registered", bogus, {}},
        {"not an identifier", QStringLiteral("Engine"), {}},
        {"empty", QString(), {}},
        {"library missing", bogus, reg.folder() + "/missing.so"},
        {"not a library", bogus, notALibrary.fileName()},
        {"library without the class", bogus, kServer},
        {"library that is no server", bogus, QStringLiteral(KCOM_LIBRARY)},
        {"blank library path", bogus, QStringLiteral("   ")},
    };
    for (const Case& c : cases) {
        registry::DeleteKey(HKEY_CLASSES_ROOT_, "CLSID");
        if (!c.library.isEmpty()) {
            ASSERT_TRUE(
                registry::WriteString(HKEY_CLASSES_ROOT_, "CLSID\\" + c.clsid + "\\InprocServer32", "", c.library));
        }
        const rt::RuntimeError e = ErrorOf([&] { CreateObjectByClsid(c.clsid); });
        EXPECT_EQ(e.number(), 429) << c.what;
        EXPECT_TRUE(e.description().startsWith("Cannot create object"))
            << c.what << ": " << e.description().toStdString();
    }
    // A file whose needs cannot be read is refused without being given to the loader; one that passes the check but
    // that the loader cannot load (a program) is named with the loader's own words.
    const QString program = reg.folder() + "/program.so";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KCOM_MARKER_PROGRAM), program));
    const struct {
        QString library;
        QString start;
        bool loaderWords;  // the loader's words follow
    } named[] = {
        {notALibrary.fileName(),
         "Cannot create object: the library \"" + notALibrary.fileName() + "\" is not loaded: the file \"" +
             notALibrary.fileName() + "\" cannot be examined (the libraries it needs cannot be read from it)",
         false},
        {program, "Cannot create object: the library \"" + program + "\" cannot be loaded: ", true},
    };
    for (const auto& n : named) {
        ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT_, "CLSID\\" + bogus + "\\InprocServer32", "", n.library));
        const QString description = ErrorOf([&] { CreateObjectByClsid(bogus); }).description();
        EXPECT_TRUE(description.startsWith(n.start)) << description.toStdString();
        EXPECT_EQ(description.size() > n.start.size(), n.loaderWords) << description.toStdString();
    }
}

// Code that another user could change is never loaded: a library whose file or folder others may write, by the
// mode bits or through an entry of its access control list, or a group other than the owner's private one, or that
// belongs to another user (not root), is refused with 429 and words saying why; so is its registration. Write access
// for the owner's private group (a umask of 002), an entry that names the owner, and one whose writing the list's
// mask takes away are no such access.
struct LibraryCase {
    const char* name;
    unsigned folderMode;
    unsigned fileMode;
    bool otherOwner = false;
    const char* sharedGroup = nullptr;  // a group the folder and file are given, other than the owner's own
    const char* fileAcl = nullptr;      // entries added to the file's access control list (testsupport::AddAclEntries)
    const char* folderAcl = nullptr;    // and to the folder's
    bool privateGroupWrites = false;    // the owner's own group may write: it must have no other member
    const char* refusal =
        nullptr;  // words of the refusal, "%f" the file's path and "%d" its folder's; nullptr: it loads
};

// Named by its case in the test's name.
void PrintTo(const LibraryCase& c, std::ostream* out)
{
    *out << c.name;
}

class LibraryTrust : public ::testing::TestWithParam<LibraryCase> { };

TEST_P(LibraryTrust, ALibraryThatOthersCanChangeIsNotLoaded)
{
    const LibraryCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if ((c.otherOwner || c.sharedGroup) && !root)
        GTEST_SKIP() << "only root can give a file to another user or group";
    if (c.privateGroupWrites) {
        if (const QString shared = testsupport::PrimaryGroupShared(); !shared.isEmpty())
            GTEST_SKIP() << shared.toStdString();
    }
    TempRegistry reg;
    const QString folder = reg.folder() + QStringLiteral("/lib");
    const QString library = folder + "/libktestserver.so";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(kServer, library));
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), c.fileMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    if (c.otherOwner) {
        ASSERT_EQ(::chown(QFile::encodeName(library).constData(), 65534, 65534), 0);
    }
    if (c.sharedGroup) {
        const struct group* shared = ::getgrnam(c.sharedGroup);
        ASSERT_NE(shared, nullptr);
        ASSERT_EQ(::chown(QFile::encodeName(library).constData(), uid_t(-1), shared->gr_gid), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid_t(-1), shared->gr_gid), 0);
    }
    for (const auto& [path, entries] : {std::pair{library, c.fileAcl}, std::pair{folder, c.folderAcl}}) {
        if (!entries)
            continue;
        const QString unset = testsupport::AddAclEntries(path, QString::fromLatin1(entries));
        if (!unset.isEmpty())
            GTEST_SKIP() << unset.toStdString();
    }
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT_, kClsidKey + "\\InprocServer32", "", library));
    if (!c.refusal) {
        EXPECT_EQ(LibraryTrustProblem(library), QString());
        EXPECT_EQ(CreateObject<IGreeter>(testserver::kClsidGreeter)->Greet("Di"), "Hello, Di");
        EXPECT_EQ(RunKregsvr({"/s", library}), 0);
        return;
    }
    const rt::RuntimeError e = ErrorOf([] { CreateObjectByClsid(testserver::kClsidGreeter); });
    EXPECT_EQ(e.number(), 429);
    EXPECT_TRUE(e.description().startsWith("Cannot create object: the library \"" + library + "\" is not loaded: "))
        << e.description().toStdString();
    const QString refusal = QString::fromLatin1(c.refusal).replace("%f", library).replace("%d", folder);
    EXPECT_TRUE(e.description().contains(refusal)) << e.description().toStdString();
    EXPECT_EQ(LibraryTrustProblem(library), e.description().section(" is not loaded: ", 1));
    EXPECT_EQ(RunKregsvr({"/s", library}), 3);
    EXPECT_EQ(dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The words say how others may write: by the mode bits (the file's group and others, as an access control list
// keeps them too), or through a named user's or group's entry of the list.
const char* const kFileByMode = "the file \"%f\" can be changed by other users (it is writable by group or others)";
const char* const kFileByUserEntry =
    "the file \"%f\" can be changed by other users (another user can write it through its access control list)";
const char* const kFileByGroupEntry =
    "the file \"%f\" can be changed by other users (another group can write it through its access control list)";
const char* const kFolderByUserEntry =
    "its folder \"%d\" can be changed by other users (another user can write it through its access control list)";

const LibraryCase kLibraryCases[] = {
    {.name = "FolderWritableByEveryone", .folderMode = 0777, .fileMode = 0755, .refusal = "its folder"},
    {.name = "FolderWritableByASharedGroup",
     .folderMode = 0775,
     .fileMode = 0755,
     .sharedGroup = "adm",
     .refusal = "its folder"},
    {.name = "FileWritableByASharedGroup",
     .folderMode = 0755,
     .fileMode = 0664,
     .sharedGroup = "adm",
     .refusal = "the file"},
    {.name = "FileWritableByOthers", .folderMode = 0755, .fileMode = 0646, .refusal = kFileByMode},
    {.name = "FileOfAnotherUser",
     .folderMode = 0755,
     .fileMode = 0755,
     .otherOwner = true,
     .refusal = "belongs to another user"},
    {.name = "FileWritableByAnotherUserThroughItsAcl",
     .folderMode = 0755,
     .fileMode = 0755,
     .fileAcl = "u:nobody:rw",
     .refusal = kFileByUserEntry},
    {.name = "FileWritableByASharedGroupThroughItsAcl",
     .folderMode = 0755,
     .fileMode = 0755,
     .fileAcl = "g:adm:rwx",
     .refusal = kFileByGroupEntry},
    {.name = "FolderWritableByAnotherUserThroughItsAcl",
     .folderMode = 0755,
     .fileMode = 0755,
     .folderAcl = "u:nobody:rwx",
     .refusal = kFolderByUserEntry},
    {.name = "FileOfASharedGroupWritableThroughItsAcl",
     .folderMode = 0755,
     .fileMode = 0755,
     .sharedGroup = "adm",
     .fileAcl = "u:%u:rwx,g::rwx",
     .refusal = kFileByMode},
    {.name = "TheUsersOwnReadOnlyForOthers", .folderMode = 0755, .fileMode = 0755},
    {.name = "TheUsersAlone", .folderMode = 0700, .fileMode = 0600},
    {.name = "WritableByTheOwnersPrivateGroup", .folderMode = 0775, .fileMode = 0664, .privateGroupWrites = true},
    {.name = "AclEntryForTheOwnerItself", .folderMode = 0755, .fileMode = 0755, .fileAcl = "u:%u:rwx"},
    {.name = "AclEntryForTheOwnersPrivateGroup",
     .folderMode = 0755,
     .fileMode = 0755,
     .fileAcl = "g:%g:rwx",
     .privateGroupWrites = true},
    {.name = "AclEntryWhoseWritingTheMaskTakesAway",
     .folderMode = 0755,
     .fileMode = 0755,
     .fileAcl = "u:nobody:rw,g:adm:rw,m::r"},
    {.name = "AclEntryThatOnlyReads", .folderMode = 0755, .fileMode = 0755, .fileAcl = "u:nobody:r,g:adm:rx"},
};

INSTANTIATE_TEST_SUITE_P(Components, LibraryTrust, ::testing::ValuesIn(kLibraryCases),
                         [](const ::testing::TestParamInfo<LibraryCase>& info) {
                             return std::string(info.param.name);
                         });

// Creation from one given library: the registry must name that file (however its path is spelt), in the folder
// the path names; when it names another, or the path is a link to a file in another folder, 429 names both and
// the other file is never loaded. A link within the folder leads to the folder's own file.
TEST(Components, CreationFromAGivenLibraryLoadsNoOtherFile)
{
    TempRegistry reg;
    const QString mine = reg.folder() + "/mine/libktestserver.so";
    const QString other = reg.folder() + "/other/libktestserver.so";
    for (const QString& library : {mine, other}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(library).absolutePath()));
        ASSERT_TRUE(QFile::copy(kServer, library));
    }
    ASSERT_EQ(RunKregsvr({"/s", other}), 0);
    const rt::RuntimeError e = ErrorOf([&] { CreateObjectFromLibrary(testserver::kClsidGreeter, mine); });
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.description(), "Cannot create object: the registry names the library \"" + other +
                                   "\" for the class, not \"" + mine + "\"; it is not loaded");
    EXPECT_EQ(dlopen(QFile::encodeName(other).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    ASSERT_EQ(RunKregsvr({"/s", mine}), 0);
    EXPECT_EQ(RegisteredLibrary(testserver::kClsidGreeter), mine);
    const QString spelt = reg.folder() + "/other/../mine/libktestserver.so";
    EXPECT_EQ(CreateObjectFrom<IGreeter>(testserver::kClsidGreeter, spelt)->Greet("me"), "Hello, me");
    EXPECT_EQ(dlopen(QFile::encodeName(other).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(ErrorOf([&] { CreateObjectFromLibrary(testserver::kClsidGreeter, reg.folder() + "/none.so"); }).number(),
              429);

    const QString elsewhere = reg.folder() + "/elsewhere/libktestserver.so";
    const QString linked = reg.folder() + "/linked/libktestserver.so";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()) && QDir().mkpath(QFileInfo(linked).absolutePath()));
    ASSERT_TRUE(QFile::copy(kServer, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    for (const QString& registered : {linked, elsewhere}) {
        SCOPED_TRACE(registered.toStdString());
        ASSERT_EQ(RunKregsvr({"/s", registered}), 0);
        const rt::RuntimeError e = ErrorOf([&] { CreateObjectFromLibrary(testserver::kClsidGreeter, linked); });
        EXPECT_EQ(e.number(), 429);
        EXPECT_EQ(e.description(), "Cannot create object: the library \"" + linked + "\" is a link to \"" + elsewhere +
                                       "\" in another folder; it is not loaded");
        EXPECT_EQ(dlopen(QFile::encodeName(elsewhere).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
    const QString alias = reg.folder() + "/mine/libalias.so";
    ASSERT_TRUE(QFile::link("libktestserver.so", alias));
    ASSERT_EQ(RunKregsvr({"/s", alias}), 0);
    EXPECT_EQ(CreateObjectFrom<IGreeter>(testserver::kClsidGreeter, alias)->Greet("us"), "Hello, us");
}

TEST(Components, AnObjectWithoutTheInterfaceRaises430)
{
    TempRegistry reg;
    ASSERT_EQ(RunKregsvr({"/s", kServer}), 0);
    const rt::RuntimeError e = ErrorOf([] { CreateObject<IGreeter>(testserver::kClsidPlain); });
    EXPECT_EQ(e.number(), 430);
    EXPECT_FALSE(e.description().isEmpty());
    EXPECT_NE(CreateObjectByClsid(testserver::kClsidPlain), nullptr);
}

TEST(Components, UnregistrationRemovesTheRecordsAndCreationFailsAgain)
{
    TempRegistry reg;
    ASSERT_EQ(RunKregsvr({"/s", kServer}), 0);
    ASSERT_TRUE(CreateObject<IGreeter>(testserver::kClsidGreeter));
    ASSERT_TRUE(
        registry::WriteString(HKEY_CLASSES_ROOT_, "Interface\\{11111111-2222-3333-4444-555555555555}", "", "other"));

    ASSERT_EQ(RunKregsvr({"/s", "/u", kServer}), 0);
    for (const QString& key :
         {kClsidKey, QStringLiteral("CLSID\\") + testserver::kClsidPlain, kInterfaceKey, kTypeLibKey,
          QStringLiteral("TypeLib\\") + testserver::kLibid, QString::fromLatin1(testserver::kProgIdGreeter)})
        EXPECT_FALSE(registry::KeyExists(HKEY_CLASSES_ROOT_, key)) << key.toStdString();
    EXPECT_EQ(Read("Interface\\{11111111-2222-3333-4444-555555555555}"), "other");
    EXPECT_EQ(Read("htmlfile\\shell\\open\\command"), "xdg-open");
    EXPECT_EQ(ErrorOf([] { CreateObjectByClsid(testserver::kClsidGreeter); }).number(), 429);

    // Unregistering what is not registered succeeds, as registering twice does.
    EXPECT_EQ(RunKregsvr({"/s", "/u", kServer}), 0);
    EXPECT_EQ(RunKregsvr({"/s", kServer}), 0);
    EXPECT_EQ(RunKregsvr({"/s", kServer}), 0);
    EXPECT_EQ(CreateObject<IGreeter>(testserver::kClsidGreeter)->Greet("again"), "Hello, again");
}

TEST(Components, ServerEntryPoints)
{
    TempRegistry reg;
    ASSERT_EQ(RunKregsvr({"/s", kServer}), 0);
    void* handle = dlopen(QFile::encodeName(kServer).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    ASSERT_TRUE(canUnloadNow && getClassObject);

    // The count of live objects decides whether the library may go.
    EXPECT_EQ(canUnloadNow(), S_OK_);
    {
        auto first = CreateObjectByClsid(testserver::kClsidGreeter);
        auto second = CreateObjectByClsid(testserver::kClsidPlain);
        EXPECT_EQ(canUnloadNow(), S_FALSE_);
        first.reset();
        EXPECT_EQ(canUnloadNow(), S_FALSE_);
    }
    EXPECT_EQ(canUnloadNow(), S_OK_);

    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject("{0C6E1B70-5D2A-4E61-9B3F-2A7C8D9E0FAA}", kIidIClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE_);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(getClassObject(testserver::kClsidGreeter, testserver::kIidGreeter, &factory), E_NOINTERFACE_);
    EXPECT_EQ(getClassObject(testserver::kClsidGreeter, kIidIClassFactory, nullptr), E_POINTER_);
    ASSERT_EQ(getClassObject(testserver::kClsidGreeter, kIidIClassFactory, &factory), S_OK_);
    std::unique_ptr<IUnknown> object(static_cast<IClassFactory*>(factory)->CreateInstance());
    ASSERT_NE(dynamic_cast<IGreeter*>(object.get()), nullptr);
    EXPECT_EQ(canUnloadNow(), S_FALSE_);
    object.reset();
    EXPECT_EQ(canUnloadNow(), S_OK_);
    dlclose(handle);
}

TEST(Components, RegistrationProgramExitCodes)
{
    TempRegistry reg;
    const QString blocked = reg.folder() + "/file";  // a file where the registry's folder would be
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        QString registry;  // empty: the test's own
    } cases[] = {
        {"registers", {"/s", kServer}, 0, {}},
        {"options in any case and with a dash", {"-S", "/U", kServer}, 0, {}},
        {"no library", {"/s"}, 1, {}},
        {"two libraries", {"/s", kServer, kServer}, 1, {}},
        {"unknown option", {"/s", "/x", kServer}, 1, {}},
        {"missing file", {"/s", reg.folder() + "/missing.so"}, 3, {}},
        {"no entry point", {"/s", QStringLiteral(KCOM_LIBRARY)}, 4, {}},
        {"no entry point to unregister", {"/s", "/u", QStringLiteral(KCOM_LIBRARY)}, 4, {}},
        {"registry cannot be written", {"/s", kServer}, 5, blocked + "/registry.ini"},
        {"registry cannot be written on unregistering", {"/s", "/u", kServer}, 5, blocked + "/registry.ini"},
    };
    for (const Case& c : cases) {
        if (!c.registry.isEmpty())
            qputenv("KESTROVA_REGISTRY", c.registry.toLocal8Bit());
        EXPECT_EQ(RunKregsvr(c.arguments), c.exitCode) << c.what;
        qputenv("KESTROVA_REGISTRY", reg.path().toLocal8Bit());
    }

    // The program is found in the program folder.
    rt::SetAppPath(QFileInfo(QStringLiteral(KCOM_KREGSVR)).absolutePath());
    EXPECT_EQ(RegistrationProgram(), QFileInfo(QStringLiteral(KCOM_KREGSVR)).absoluteFilePath());
    rt::SetAppPath({});
}
