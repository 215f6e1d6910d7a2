// Start-up's check of the program folder's code and of the files the program reads with its own parsers: the
// engine comes from the folder's own library, and nothing that another user may change runs or is read.
#include "StartupFixture.h"

// The library a program folder's engine comes from, as start-up finds it: another folder's registered last, or
// none, is answered by registering ours. A library others may change, a library that is a link to another
// folder's, or a registration program others may change is refused before anything of the folder runs, with one
// message naming what is wrong and the library the registry holds. The other folder's library is never loaded,
// and its database never changes.
class OwnLibraryStartup : public Startup {
protected:
    enum class Registered { Other, None, Own };
    struct Case {
        const char* what = "";
        Registered registered = Registered::None;
        std::function<void(const QString& other)> spoil = {};
        QString refusal = {};  // empty: it starts on its own database
        QStringList names = {};
        bool kregsvrRuns = false;  // the registration program in the folder is the marking one, and runs
    };

    void SetUp() override
    {
        Startup::SetUp();
        AddOwnerRow();
        own = folder->file("libzaved.so");
        kregsvr = folder->file("kregsvr");
        marker = folder->file("kregsvr-ran");
        realKregsvr = testsupport::FileBytes(kregsvr);
    }

    // A registration program that only leaves a mark that it ran, given to `group` when one is named.
    void ReplaceKregsvr(unsigned mode, const char* group)
    {
        QFile::remove(kregsvr);
        WriteAll(kregsvr, "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n");
        if (group) {
            ASSERT_EQ(::chown(QFile::encodeName(kregsvr).constData(), uid_t(-1), ::getgrnam(group)->gr_gid), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(kregsvr).constData(), mode), 0);
    }

    // Starts with the case's registration and spoiling, beside another program folder whose library the registry
    // may name; then puts the folder back as it was.
    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder other;
        const QString otherLibrary = other.file("libzaved.so");
        AddOwnerRowTo(other.path(), "Bob Ray");
        const QByteArray otherDatabase = testsupport::FileBytes(other.file("voravizu/zaved.ryx"));
        qputenv("KESTROVA_REGISTRY", folder->registryFile().toLocal8Bit());
        rt::SetAppPath(folder->path());
        QDir::setCurrent(folder->path());
        com::registry::DeleteKey(com::HKEY_CLASSES_ROOT_,
                                 QString("CLSID\\%1\\InprocServer32").arg(zaved::kClsidEngine));
        if (c.registered == Registered::Other) {
            ASSERT_EQ(QProcess::execute(other.file("kregsvr"), {"/s", otherLibrary}), 0);
        } else if (c.registered == Registered::Own) {
            ASSERT_TRUE(folder->RegisterEngine());
        }
        if (c.spoil)
            c.spoil(other.path());
        if (c.refusal.isEmpty()) {
            ExpectStartOnOwnCollection();
            if (c.registered != Registered::Own) {
                EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), own);
            }
        } else {
            boxes->ExpectPrefix("ERROR #429\r\n\r\n" + QString(c.refusal).replace("%1", otherLibrary));
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
            EXPECT_EQ(ShutDownStatus(), 1);
            ASSERT_EQ(boxes->Shown().size(), 1u);
            for (const QString& name : c.names)
                EXPECT_TRUE(boxes->Shown()[0].prompt.contains(name)) << boxes->Shown()[0].prompt.toStdString();
            EXPECT_EQ(theMainForm, nullptr);
        }
        // What runs is what was trusted: the registration program others may change never ran.
        EXPECT_EQ(QFile::exists(marker), c.kregsvrRuns);
        EXPECT_EQ(dlopen(QFile::encodeName(otherLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
        EXPECT_EQ(testsupport::FileBytes(other.file("voravizu/zaved.ryx")), otherDatabase);
        EXPECT_FALSE(QFile::exists(other.file("error.log")));
        // The folder as it was.
        com::detail::AfterTrustCheck = nullptr;
        QFile::remove(marker);
        QFile::remove(own);
        ASSERT_TRUE(QFile::copy(testsupport::BuiltProgramFolder() + "/libzaved.so", own));
        ::chmod(QFile::encodeName(own).constData(), 0755);
        QFile::remove(kregsvr);
        WriteAll(kregsvr, realKregsvr);
        ::chmod(QFile::encodeName(kregsvr).constData(), 0755);
        for (const QString& library : QDir(folder->path()).entryList({"*.so"}, QDir::Files))
            ::chmod(QFile::encodeName(folder->file(library)).constData(), 0755);
        QFile::remove(folder->file("error.log"));
        NextCase();
    }

    QString own, kregsvr, marker;
    QByteArray realKregsvr;
};

TEST_F(OwnLibraryStartup, TheEngineAtStartUpIsTheProgramFoldersOwnLibrary)
{
    const Case cases[] = {
        {.what = "another folder's registered last", .registered = Registered::Other, .spoil = {}, .refusal = {}},
        {.what = "none registered", .registered = Registered::None, .spoil = {}, .refusal = {}},
        {.what = "ours others may change, another folder's registered",
         .registered = Registered::Other,
         .spoil = [&](const QString&) { ::chmod(QFile::encodeName(own).constData(), 0646); },
         .refusal = "Cannot create object: the registry names the library \"%1\" for the class, not this program "
                    "folder's \"" +
                    own + "\".",
         .names = {"This program folder's library \"" + own + "\" is not loaded: the file \"" + own +
                   "\" can be changed by other users"}},
        {.what = "ours others may change, none registered",
         .registered = Registered::None,
         .spoil = [&](const QString&) { ::chmod(QFile::encodeName(own).constData(), 0646); },
         .refusal = "Cannot create object: the class is not registered, and this program folder's library \"" + own +
                    "\" is not loaded: the file"},
        {.what = "ours a link to another folder's library, none registered",
         .registered = Registered::None,
         .spoil = [&](const QString& other) { QFile::remove(own), QFile::link(other + "/libzaved.so", own); },
         .refusal = "Cannot create object: the class is not registered, and this program folder's library \"" + own +
                    "\" is a link to \"%1\" in another folder. It is not loaded: its engine would open that folder's "
                    "database"},
        {.what = "ours registered, then made a link to another folder's library",
         .registered = Registered::Own,
         .spoil = [&](const QString& other) { QFile::remove(own), QFile::link(other + "/libzaved.so", own); },
         .refusal = "Cannot create object: this program folder's library \"" + own + "\" is a link to \"%1\""},
        {.what = "a registration program of the user's own runs",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ReplaceKregsvr(0755, nullptr); },
         .refusal = {},
         .kregsvrRuns = true},
        {.what = "a registration program others may change",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ReplaceKregsvr(0757, nullptr); },
         .refusal = "Cannot create object: this program folder's registration program \"" + kregsvr +
                    "\" is not run: the file \"" + kregsvr + "\" can be changed by other users"},
        // The system's loader takes the registration program's libraries from the folder by their names: one that
        // others may change refuses the start, ours registered or not.
        {.what = "a library beside the registration program others may change, ours registered",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ::chmod(QFile::encodeName(folder->file("libkcom.so")).constData(), 0757); },
         .refusal = "Cannot create object: this program folder \"" + folder->path() + "\" is unsafe: the file \"" +
                    folder->file("libkcom.so") + "\" can be changed by other users"},
        // The registration program checked is the one that runs: one put in its place after the check never does.
        {.what = "a registration program put in place after its check",
         .registered = Registered::Own,
         .spoil =
             [&](const QString&) {
                 const QString foreign = folder->file("foreign");
                 WriteAll(foreign, "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n");
                 ::chmod(QFile::encodeName(foreign).constData(), 0755);
                 com::detail::AfterTrustCheck = [this, foreign](const QString& checked) {
                     if (com::SameFile(checked, kregsvr) && QFile::exists(foreign))
                         ::rename(QFile::encodeName(foreign).constData(), QFile::encodeName(checked).constData());
                 };
             },
         .refusal = {}},
        // A registration program that is not there runs nothing: the library registered starts as it is, and one
        // not registered is named with the registration that could not start.
        {.what = "no registration program, ours registered",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { QFile::remove(kregsvr); },
         .refusal = {}},
        {.what = "no registration program, none registered",
         .registered = Registered::None,
         .spoil = [&](const QString&) { QFile::remove(kregsvr); },
         .refusal = "Cannot create object: the class is not registered, and this program folder's library \"" + own +
                    "\" could not be registered (the registration program \"" + kregsvr + "\" could not be started)"},
    };
    for (const Case& c : cases)
        Run(c);
}

// A registration program that a group with other members may change is refused as one that anyone may change.
TEST_F(OwnLibraryStartup, ARegistrationProgramWritableByASharedGroupIsNotRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another group";
    Run({.what = "a registration program writable by a shared group",
         .registered = Registered::Other,
         .spoil = [&](const QString&) { ReplaceKregsvr(0775, "adm"); },
         .refusal = "Cannot create object: the registry names the library \"%1\"",
         .names = {"This program folder's registration program \"" + kregsvr + "\" is not run"}});
}

// A library or registration program that another user may change through an entry of its access control list is
// refused as one whose mode bits let them.
TEST_F(OwnLibraryStartup, CodeOthersMayChangeThroughItsAccessControlListIsRefused)
{
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    if (const QString why = testsupport::AddAclEntries(probe, "u:nobody:rw"); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const Case cases[] = {
        {.what = "ours others may change through its access control list",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ASSERT_EQ(testsupport::AddAclEntries(own, "u:nobody:rw"), ""); },
         .refusal = "Cannot create object: this program folder's library \"" + own + "\" is not loaded: the file \"" +
                    own + "\" can be changed by other users"},
        {.what = "a registration program others may change through its access control list",
         .registered = Registered::Own,
         .spoil =
             [&](const QString&) {
                 ReplaceKregsvr(0755, nullptr);
                 ASSERT_EQ(testsupport::AddAclEntries(kregsvr, "u:nobody:rwx"), "");
             },
         .refusal = "Cannot create object: this program folder's registration program \"" + kregsvr +
                    "\" is not run: the file \"" + kregsvr + "\" can be changed by other users"},
    };
    for (const Case& c : cases)
        Run(c);
}

// Every library that the program folder gives the program, the registration program, the engine's library or the
// help viewer, whichever it is, and the program and the help viewer themselves, refuse the start when another user may
// change it through its access control list or anyone may write it: before the registration program runs (which would
// load our library and so that library, and refuse it without a word), one message names the file and why, says the
// folder is unsafe and how to mend it.
TEST_F(OwnLibraryStartup, EveryLibraryOfTheFolderThatOthersMayChangeRefusesTheStart)
{
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    const QString noAcls = testsupport::AddAclEntries(probe, "u:nobody:rw");
    QFile::remove(probe);
    // Every library of the folder, and the program and the help viewer whose libraries are read from them.
    const QStringList libraries = QDir(folder->path()).entryList({"*.so", "*.so.*"}, QDir::Files, QDir::Name) +
                                  QStringList{"Kestrova", "khelp"};
    for (const char* needed : {"libkrtcore.so", "libkado.so", "libkreport.so", "libkhelpcore.so", "libzaved.so"})
        ASSERT_TRUE(libraries.contains(needed)) << needed << " is not in " << libraries.join(' ').toStdString();
    const struct {
        const char* how;
        unsigned mode;
        const char* acl;  // added to the library's access control list; nullptr: none
        const char* words;
    } ways[] = {
        {.how = "through its access control list",
         .mode = 0755,
         .acl = "u:nobody:rw",
         .words = "another user can write it through its access control list"},
        {.how = "by its mode", .mode = 0757, .acl = nullptr, .words = "it is writable by group or others"},
    };
    for (const auto& way : ways) {
        if (way.acl && !noAcls.isEmpty())
            continue;
        for (const QString& library : libraries) {
            const QString file = folder->file(library);
            const std::string what = library.toStdString() + " writable by others " + way.how;
            const QString why = "the file \"" + file + "\" can be changed by other users (" + way.words + ")";
            // The engine's own library is named as the library that is not loaded; every other, as what makes the
            // folder unsafe.
            const QString refusal =
                library == "libzaved.so"
                    ? "this program folder's library \"" + own + "\" is not loaded: " + why + "\r\n"
                    : "this program folder \"" + folder->path() + "\" is unsafe: " + why +
                          ". Make the folder and its files writable by you alone, then start Kestrova again\r\n";
            Run({.what = what.c_str(),
                 .registered = Registered::None,
                 .spoil =
                     [&](const QString&) {
                         ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), way.mode), 0);
                         if (way.acl) {
                             ASSERT_EQ(testsupport::AddAclEntries(file, way.acl), "");
                         }
                     },
                 .refusal = "Cannot create object: the class is not registered, and " + refusal});
            // Nothing registered: the registration program was not started. (The file gets its mode again, which
            // takes the writing from the list's entry.)
            EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), "") << what;
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
        }
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << noAcls.toStdString();
}

// The program that is running is checked with what it takes from its folder, whatever its name: renamed, the libraries
// that it alone takes (the report, picture and rich text layers) refuse the start when others may change them, or when
// what they need cannot be read from them, and so does the program itself.
TEST_F(OwnLibraryStartup, TheProgramThatIsRunningIsCheckedWhateverItsName)
{
    const QString renamed = folder->file("kestrova-app");
    ASSERT_TRUE(QFile::rename(folder->file("Kestrova"), renamed));
    RunningProgram = [renamed] { return renamed; };
    const struct {
        const char* name;
        bool unreadable;  // replaced by a file that is no library; otherwise writable by anyone
    } cases[] = {
        {.name = "kestrova-app", .unreadable = false},    {.name = "libkreport.so", .unreadable = false},
        {.name = "libkpictures.so", .unreadable = false}, {.name = "libkrichtext.so", .unreadable = false},
        {.name = "libkreport.so", .unreadable = true},
    };
    for (const auto& c : cases) {
        const QString file = folder->file(c.name);
        const QByteArray bytes = testsupport::FileBytes(file);
        const std::string what = std::string(c.name) + (c.unreadable ? " that is no library" : " writable by anyone");
        const QString why = c.unreadable ? "cannot be examined (the libraries it needs cannot be read from it)"
                                         : "can be changed by other users (it is writable by group or others)";
        Run({.what = what.c_str(),
             .registered = Registered::None,
             .spoil =
                 [&](const QString&) {
                     if (c.unreadable) {
                         ASSERT_TRUE(WriteAll(file, "not a library"));
                     } else {
                         ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0757), 0);
                     }
                 },
             .refusal = "Cannot create object: the class is not registered, and this program folder \"" +
                        folder->path() + "\" is unsafe: the file \"" + file + "\" " + why +
                        ". Make the folder and its files writable by you alone, then start Kestrova again\r\n"});
        ASSERT_TRUE(WriteAll(file, bytes));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
    }
    // As it was, the renamed program starts.
    Run({.what = "nothing changed", .registered = Registered::None});
}

// What the program reads with its own parsers (the help file, the pictures, the about text) is checked as its code is:
// one of their folders, or anything in them all the way down, that another user owns or may change refuses the start
// before anything reads it, with words that name it and why. It is left as it was: its modes are the installer's.
TEST_F(OwnLibraryStartup, AFileThatTheProgramReadsThatOthersMayChangeRefusesTheStart)
{
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    const QString noAcls = testsupport::AddAclEntries(probe, "u:nobody:rw");
    QFile::remove(probe);
    ASSERT_TRUE(QDir().mkpath(folder->file("Help/images")));
    ASSERT_TRUE(WriteAll(folder->file("Help/images/logo.png"), "a picture"));
    const char* const paths[] = {"Help",   "Help/Kestrova Help.chm", "Help/images", "Help/images/logo.png",
                                 "images", "images/tmp-01.wmf",      "text",        "text/About.rtf"};
    enum class Way { Acl, Mode, Owner };
    const struct {
        const char* how;
        Way way;
        const char* words;
    } ways[] = {
        {.how = "through its access control list",
         .way = Way::Acl,
         .words = "can be changed by other users (another user can write it through its access control list)"},
        {.how = "by its mode",
         .way = Way::Mode,
         .words = "can be changed by other users (it is writable by group or others)"},
        {.how = "as its owner", .way = Way::Owner, .words = "belongs to another user"},
    };
    for (const auto& way : ways) {
        if ((way.way == Way::Acl && !noAcls.isEmpty()) || (way.way == Way::Owner && ::geteuid() != 0))
            continue;
        for (const char* path : paths) {
            const QString file = folder->file(path);
            const QByteArray name = QFile::encodeName(file);
            const unsigned mode = Mode(file);
            const std::string what = std::string(path) + " changed by others " + way.how;
            const QString why = QString(QFileInfo(file).isDir() ? "the folder \"" : "the file \"") + file + "\" " +
                                way.words;
            Run({.what = what.c_str(),
                 .registered = Registered::None,
                 .spoil =
                     [&](const QString&) {
                         switch (way.way) {
                         case Way::Acl: ASSERT_EQ(testsupport::AddAclEntries(file, "u:nobody:rw"), ""); break;
                         case Way::Mode: ASSERT_EQ(::chmod(name.constData(), mode | 0002), 0); break;
                         case Way::Owner: ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0); break;
                         }
                     },
                 .refusal = "Cannot create object: the class is not registered, and this program folder \"" +
                            folder->path() + "\" is unsafe: " + why +
                            ". Make the folder and its files writable by you alone, then start Kestrova again\r\n"});
            // Left as it was; nothing registered, since the registration program was not started.
            EXPECT_EQ(com::TreeTrustProblem(file), why) << what;
            EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), "") << what;
            // The user's own again. (The file gets its mode again, which takes the writing from the list's entry.)
            ASSERT_EQ(::chown(name.constData(), ::geteuid(), ::getegid()), 0);
            ASSERT_EQ(::chmod(name.constData(), mode), 0);
        }
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << noAcls.toStdString();
}

// The files the program reads, once they pass their check at start-up, stay as they were checked until they are read:
// whatever way in another user (nobody) was given before the start, at the worst moment, once the folder is checked
// and before anything reads them, they can neither write a file the program reads, nor put a file of theirs in its
// place, nor remove it, nor add one beside it. Either the start is refused before anything reads them, or the other
// user can do nothing.
TEST_F(OwnLibraryStartup, AFileThatTheProgramReadsStaysAsCheckedUntilItIsRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another user";
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    const QString noAcls = testsupport::AddAclEntries(probe, "u:nobody:rw");
    QFile::remove(probe);
    // As installed: others may enter the program folder and read it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
    const QStringList files = {folder->file("Help/Kestrova Help.chm"), folder->file("images/tmp-01.wmf"),
                               folder->file("text/About.rtf")};
    std::map<QString, QByteArray> before;
    for (const QString& file : files)
        before[file] = testsupport::FileBytes(file);
    const struct {
        const char* what;
        const char* path;  // given to the other user; nullptr: nothing is
        const char* acl;   // through an entry of its access control list; nullptr: by its mode bits (anyone's)
    } cases[] = {
        {.what = "no way in", .path = nullptr, .acl = nullptr},
        {.what = "the folder Help through its access control list", .path = "Help", .acl = "u:nobody:rwx"},
        {.what = "the about text through its access control list", .path = "text/About.rtf", .acl = "u:nobody:rw"},
        {.what = "the folder images by its mode", .path = "images", .acl = nullptr},
    };
    for (const auto& c : cases) {
        if (c.acl && !noAcls.isEmpty())
            continue;
        const QString given = c.path ? folder->file(c.path) : QString();
        const unsigned mode = c.path ? Mode(given) : 0;
        QStringList done;  // what the other user managed to do
        Run({.what = c.what,
             .registered = Registered::None,
             .spoil =
                 [&](const QString&) {
                     if (c.acl) {
                         ASSERT_EQ(testsupport::AddAclEntries(given, c.acl), "");
                     } else if (c.path) {
                         ASSERT_EQ(::chmod(QFile::encodeName(given).constData(), mode | 0007), 0);
                     }
                     com::detail::AfterTrustCheck = [&](const QString& checked) {
                         if (com::SameFile(checked, kregsvr))
                             for (const QString& file : files)
                                 done += AsAnotherUser(file);
                     };
                 },
             .refusal = c.path ? "Cannot create object: the class is not registered, and this program folder \"" +
                                     folder->path() + "\" is unsafe: "
                               : QString(),
             .names = c.path ? QStringList{"\"" + given + "\" can be changed by other users"} : QStringList{}});
        EXPECT_EQ(done, QStringList{}) << c.what;
        for (const QString& file : files)
            EXPECT_EQ(testsupport::FileBytes(file), before[file]) << c.what << ": " << file.toStdString();
        if (c.path) {
            ASSERT_EQ(::chmod(QFile::encodeName(given).constData(), mode), 0);
        }
    }
    ::chmod(QFile::encodeName(folder->path()).constData(), 0700);
    if (!noAcls.isEmpty())
        GTEST_SKIP() << noAcls.toStdString();
}
