// Code loaded and run from the very file its trust check examined: a file put in its place after the check never
// runs, a library loaded so knows its real file, the libraries it needs from its own folder are checked too, and
// programs run as their real file.
#include "com/com.h"
#include "com/trust.h"
#include "tempregistry.h"
#include "testserver.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace com;

namespace {

const QString kTrustServer = QStringLiteral(KCOM_TEST_SERVER);

// A folder of the user's own (0755) holding copies of `files` (source -> name), each 0755.
struct CodeFolder {
    TempRegistry reg;
    QString path = reg.folder() + QStringLiteral("/code");

    explicit CodeFolder(const std::vector<std::pair<QString, QString>>& files)
    {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0755);
        for (const auto& [source, name] : files) {
            QFile::copy(source, file(name));
            ::chmod(QFile::encodeName(file(name)).constData(), 0755);
        }
    }
    QString file(const QString& name) const { return path + QLatin1Char('/') + name; }
};

// While it lives, the file `foreign` takes the place of the file the check has just passed, once.
class SwapAfterCheck {
public:
    SwapAfterCheck(const QString& foreign)
    {
        detail::AfterTrustCheck = [foreign](const QString& checked) {
            if (QFile::exists(foreign))
                ::rename(QFile::encodeName(foreign).constData(), QFile::encodeName(checked).constData());
        };
    }
    ~SwapAfterCheck() { detail::AfterTrustCheck = nullptr; }
};

// A code folder, and the marker file that kcom_marker writes when it runs: KCOM_MARKER names it while this lives.
struct MarkedFolder : CodeFolder {
    using CodeFolder::CodeFolder;
    QString marker = reg.folder() + QStringLiteral("/started");
    testsupport::EnvironmentGuard markerVariable{"KCOM_MARKER", QFile::encodeName(marker)};

    // The lines kcom_marker wrote, once it has written them.
    QStringList MarkerLines() const
    {
        return QString::fromLocal8Bit(testsupport::WaitForFile(marker)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The two ways a program is started: as the start-up starts the registration program (a child it waits for), and as
// Help starts the help viewer (on its own).
constexpr bool kBothStarts[] = {false, true};
const char* HowStarted(bool detached)
{
    return detached ? "on its own" : "a child";
}

// Starts `program` one of the two ways; waits until it has ended where it can.
ProgramStart StartAs(bool detached, const QString& program, const QStringList& arguments)
{
    if (detached)
        return StartTrustedProgramDetached(program, arguments);
    QProcess process;
    const ProgramStart start = StartTrustedProgram(process, program, arguments);
    if (start.started)
        process.waitForFinished(testsupport::kPatienceMs);
    return start;
}

}  // namespace

// The check passes a file, then another takes its name before the load: the file checked is the one loaded, and the
// other's constructor never runs, whether kregsvr loads it or an object of the registered class is created.
TEST(TrustedCode, ALibraryPutInPlaceAfterItsCheckIsNeverLoaded)
{
    const struct {
        const char* how;
        std::function<bool(const QString& library)> load;  // true when the library's class was reached
    } loads[] = {
        {"loaded as kregsvr loads it",
         [](const QString& library) {
             const TrustedLibrary loaded = LoadTrustedLibrary(library);
             return loaded.handle && dlsym(loaded.handle, "DllGetClassObject") &&
                    !dlsym(loaded.handle, "ktestforeign_answer");
         }},
        {"an object of its class",
         [](const QString& library) {
             return CreateObjectFrom<IGreeter>(testserver::kClsidGreeter, library)->Greet("Al") == "Hello, Al";
         }},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.how);
        CodeFolder folder({{kTrustServer, "libktestserver.so"}, {QStringLiteral(KCOM_FOREIGN), "foreign.so"}});
        const QString library = folder.file("libktestserver.so");
        const QString marker = folder.file("foreign-ran");
        const testsupport::EnvironmentGuard markerVariable("KCOM_FOREIGN_MARKER", QFile::encodeName(marker));
        ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT_,
                                          QStringLiteral("CLSID\\%1\\InprocServer32").arg(testserver::kClsidGreeter),
                                          "", library));
        {
            SwapAfterCheck swap(folder.file("foreign.so"));
            EXPECT_TRUE(l.load(library));
        }
        EXPECT_FALSE(QFile::exists(folder.file("foreign.so")));  // it took the library's name
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

// A library loaded from its open file is known by its real file: what it registers and where its engine finds its
// database come from that, not from /proc/self/fd. A link to it leads to the real file.
TEST(TrustedCode, ALibraryKnowsTheRealFileItWasLoadedFrom)
{
    CodeFolder folder({{kTrustServer, "libktestserver.so"}});
    const QString library = folder.file("libktestserver.so");
    const QString link = folder.reg.folder() + "/elsewhere.so";
    ASSERT_TRUE(QFile::link(library, link));
    const TrustedLibrary loaded = LoadTrustedLibrary(link);
    ASSERT_NE(loaded.handle, nullptr) << loaded.refusal.toStdString() << loaded.error.toStdString();
    EXPECT_EQ(loaded.path, library);
    EXPECT_EQ(LoadedFrom(dlsym(loaded.handle, "DllGetClassObject")), library);
    // Loaded once: the same handle again, checked again.
    EXPECT_EQ(LoadTrustedLibrary(library).handle, loaded.handle);
    // Another library is another file, though the loader knows each by a descriptor's number.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KCOM_FOREIGN), folder.file("libother.so")));
    const TrustedLibrary other = [&] {
        const testsupport::EnvironmentGuard markerVariable("KCOM_FOREIGN_MARKER",
                                                           QFile::encodeName(folder.file("other-ran")));
        return LoadTrustedLibrary(folder.file("libother.so"));
    }();
    ASSERT_NE(other.handle, nullptr) << other.refusal.toStdString() << other.error.toStdString();
    EXPECT_NE(other.handle, loaded.handle);
    EXPECT_NE(dlsym(other.handle, "ktestforeign_answer"), nullptr);
    EXPECT_EQ(LoadedFrom(dlsym(other.handle, "ktestforeign_answer")), folder.file("libother.so"));
    EXPECT_TRUE(QFile::exists(folder.file("other-ran")));
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0757), 0);
    EXPECT_EQ(LoadTrustedLibrary(library).handle, nullptr);
}

// A library that finds what it needs in its own folder ($ORIGIN) would look beside /proc/self/fd: what it needs is
// checked and loaded from its folder first. One that others could change keeps both from loading.
TEST(TrustedCode, ALibraryNeededFromItsOwnFolderIsCheckedAndLoadedFromThere)
{
    CodeFolder folder({{QStringLiteral(KCOM_NEEDS), "libktestneeds.so"}, {QStringLiteral(KCOM_DEP), "libktestdep.so"}});
    const TrustedLibrary loaded = LoadTrustedLibrary(folder.file("libktestneeds.so"));
    ASSERT_NE(loaded.handle, nullptr) << loaded.refusal.toStdString() << loaded.error.toStdString();
    auto answer = reinterpret_cast<int (*)()>(dlsym(loaded.handle, "ktestneeds_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(LoadedFrom(dlsym(loaded.handle, "ktestdep_answer")), folder.file("libktestdep.so"));
}

TEST(TrustedCode, ALibraryNeededFromItsOwnFolderThatOthersCanChangeKeepsBothUnloaded)
{
    // The loader takes a library of a name it already holds without opening any file of that name again.
    if (dlopen("libktestdep.so", RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << "an earlier test of this process loaded libktestdep.so (ctest runs each test on its own)";
    CodeFolder folder({{QStringLiteral(KCOM_NEEDS), "libktestneeds.so"}, {QStringLiteral(KCOM_DEP), "libktestdep.so"}});
    const QString dependency = folder.file("libktestdep.so");
    ASSERT_EQ(::chmod(QFile::encodeName(dependency).constData(), 0646), 0);
    const TrustedLibrary loaded = LoadTrustedLibrary(folder.file("libktestneeds.so"));
    EXPECT_EQ(loaded.handle, nullptr);
    EXPECT_EQ(loaded.refusal,
              "the file \"" + dependency + "\" can be changed by other users (it is writable by group or others)");
    EXPECT_EQ(dlopen(QFile::encodeName(dependency).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(dlopen("libktestneeds.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// Two libraries under link names that need each other from their own folder: the load ends, loaded or with the
// loader's own words, never by running out of descriptors. Each library on the way is known by the name beside it,
// the name the other needs it by, and is not taken up again.
TEST(TrustedCode, LibrariesUnderLinkNamesThatNeedEachOtherEndTheirLoad)
{
    CodeFolder folder({{QStringLiteral(KCOM_CYCLE_A), "libktestcyclea.so.1.0"},
                       {QStringLiteral(KCOM_CYCLE_B), "libktestcycleb.so.1.0"}});
    for (const QString name : {"libktestcyclea.so.1", "libktestcycleb.so.1"})
        ASSERT_EQ(::symlink(QFile::encodeName(name + ".0").constData(),
                            QFile::encodeName(folder.file(name)).constData()),
                  0);
    // Few descriptors to spare: a load that went round the circle would soon have none.
    struct rlimit limit { };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit before = limit;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    const TrustedLibrary loaded = LoadTrustedLibrary(folder.file("libktestcyclea.so.1"));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(loaded.refusal.toStdString(), "");
    if (loaded.handle) {
        auto total = reinterpret_cast<int (*)()>(dlsym(loaded.handle, "ktestcyclea_total"));
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total(), 3);
    } else {
        EXPECT_TRUE(loaded.error.contains("libktestcycle")) << loaded.error.toStdString();
    }
}

// A program runs as its real file: its first argument and /proc/self/exe name it, whichever link it was named by,
// with its arguments as given; a child waited for and one on its own alike. A program that is not there starts
// nothing and is no refusal; one that cannot be run fails to start.
TEST(TrustedCode, AProgramRunsAsItsRealFile)
{
    for (const bool detached : kBothStarts) {
        SCOPED_TRACE(HowStarted(detached));
        MarkedFolder folder({{QStringLiteral(KCOM_MARKER_PROGRAM), "khelp"}});
        const QString program = folder.file("khelp");
        const QString link = folder.reg.folder() + "/viewer";
        ASSERT_TRUE(QFile::link(program, link));
        const ProgramStart start = StartAs(detached, link, {"Kestrova Help.chm", "page one"});
        EXPECT_TRUE(start.started);
        EXPECT_EQ(start.refusal, "");
        EXPECT_EQ(start.error, "");
        EXPECT_EQ(folder.MarkerLines(), (QStringList{program, program, "Kestrova Help.chm", "page one"}));

        const ProgramStart missing = StartAs(detached, folder.file("none"), {});
        EXPECT_FALSE(missing.started);
        EXPECT_EQ(missing.refusal, "");
        EXPECT_EQ(missing.error, "the file \"" + folder.file("none") + "\" cannot be found");
    }
    // A file that passes the check but cannot be run fails to start as any program does.
    CodeFolder folder({{QStringLiteral(KCOM_MARKER_PROGRAM), "kregsvr"}});
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file("kregsvr")).constData(), 0644), 0);
    QProcess process;
    const ProgramStart child = StartTrustedProgram(process, folder.file("kregsvr"), {});
    EXPECT_EQ(child.refusal, "");
    EXPECT_FALSE(process.waitForStarted(testsupport::kPatienceMs));
    EXPECT_EQ(process.error(), QProcess::FailedToStart);
    const ProgramStart onItsOwn = StartTrustedProgramDetached(folder.file("kregsvr"), {});
    EXPECT_FALSE(onItsOwn.started);
    EXPECT_EQ(onItsOwn.refusal, "");
    EXPECT_EQ(onItsOwn.error, QString::fromLocal8Bit(std::strerror(EACCES)));
}

// The check passes a program, then a script takes its name before the start: the program checked is the one that
// runs, and the script never does.
TEST(TrustedCode, AProgramPutInPlaceAfterItsCheckIsNeverRun)
{
    for (const bool detached : kBothStarts) {
        SCOPED_TRACE(HowStarted(detached));
        MarkedFolder folder({{QStringLiteral(KCOM_MARKER_PROGRAM), "kregsvr"}});
        const QString program = folder.file("kregsvr");
        const QString script = folder.file("script");
        {
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\necho foreign > \"$KCOM_MARKER\"\n");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
        {
            SwapAfterCheck swap(script);
            EXPECT_TRUE(StartAs(detached, program, {"/s"}).started);
        }
        EXPECT_FALSE(QFile::exists(script));  // it took the program's name
        const QStringList lines = folder.MarkerLines();
        ASSERT_EQ(lines.size(), 3) << lines.join(" | ").toStdString();
        EXPECT_EQ(lines[0], program);
        EXPECT_EQ(lines[2], "/s");
    }
}

// A child program (a script too, run from the file that was checked) ends with the process that started it, even
// one that ends without a word: nothing of it outlives the program.
TEST(TrustedCode, AChildProgramEndsWithTheProcessThatStartedIt)
{
    CodeFolder folder({});
    const QString script = folder.file("kregsvr");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho $$\nexec sleep 600\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
    QProcess starter;
    starter.start(QStringLiteral(KCOM_STARTER), {script, "/s"});
    ASSERT_TRUE(starter.waitForFinished(testsupport::kPatienceMs));
    ASSERT_EQ(starter.exitCode(), 0);
    const pid_t pid = starter.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(pid, 0) << "the script did not run";
    const bool gone = testsupport::ProcessEnds(pid);
    if (!gone)
        ::kill(pid, SIGKILL);
    EXPECT_TRUE(gone) << "the child outlived the process that started it";
}

// The system's loader loads the libraries a program takes from its own folder by their names: one of them, or one
// that such a library takes from its own, that others could change is refused as the program itself would be, and
// the program does not run.
TEST(TrustedCode, AProgramWhoseLibraryBesideItOthersCouldChangeIsNotRun)
{
    const struct {
        const char* what;
        const char* library;  // given to others, by its mode or its access control list; nullptr: none
        unsigned mode;
        const char* acl;
    } cases[] = {
        {"none", nullptr, 0755, nullptr},
        {"the library it needs, through its list", "libktestneeds.so", 0755, "u:nobody:rw"},
        {"the library that one needs, by its mode", "libktestdep.so", 0757, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool detached : kBothStarts) {
            SCOPED_TRACE(std::string(c.what) + ", " + HowStarted(detached));
            MarkedFolder folder({{QStringLiteral(KCOM_MARKER_NEEDS_PROGRAM), "khelp"},
                                 {QStringLiteral(KCOM_NEEDS), "libktestneeds.so"},
                                 {QStringLiteral(KCOM_DEP), "libktestdep.so"}});
            if (c.library) {
                const QString library = folder.file(c.library);
                ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), c.mode), 0);
                if (c.acl) {
                    if (const QString why = testsupport::AddAclEntries(library, c.acl); !why.isEmpty())
                        GTEST_SKIP() << why.toStdString();
                }
            }
            const ProgramStart start = StartAs(detached, folder.file("khelp"), {"/s"});
            if (!c.library) {
                EXPECT_TRUE(start.started);
                EXPECT_EQ(folder.MarkerLines().value(0), folder.file("khelp"));
                continue;
            }
            EXPECT_FALSE(start.started);
            EXPECT_EQ(start.refusal, LibraryTrustProblem(folder.file(c.library)));
            EXPECT_TRUE(start.refusal.contains(folder.file(c.library))) << start.refusal.toStdString();
            EXPECT_FALSE(QFile::exists(folder.marker));
        }
    }
}

// A library whose needs cannot be read, or that needs libraries and may look for them anywhere but its own folder
// alone, is a check that cannot be made: it is refused with words naming it and why, and neither it nor a program
// that takes it from its folder is loaded or run.
TEST(TrustedCode, ALibraryWhoseNeedsCannotBeCheckedIsRefused)
{
    const QString elsewhere =
        "the file \"%f\" cannot be examined (it may take the libraries it needs from elsewhere than "
        "its own folder: %w, not \"$ORIGIN\")";
    const QString unreadable = "the file \"%f\" cannot be examined (the libraries it needs cannot be read from it)";
    const QByteArray library = testsupport::FileBytes(QStringLiteral(KCOM_NEEDS));
    ASSERT_GT(library.size(), 64);
    const struct {
        const char* what;
        QByteArray bytes;  // the file libktestneeds.so beside the program
        QString refusal;   // "%f": the file; empty: it passes
    } cases[] = {
        {.what = "its own folder alone", .bytes = library, .refusal = {}},
        {.what = "its own folder and another",
         .bytes = testsupport::FileBytes(QStringLiteral(KCOM_NEEDS_ALSO)),
         .refusal = QString(elsewhere).replace("%w", "its search path is \"$ORIGIN:/usr/lib/kestrova-test\"")},
        {.what = "another folder alone",
         .bytes = testsupport::FileBytes(QStringLiteral(KCOM_NEEDS_ELSEWHERE)),
         .refusal = QString(elsewhere).replace("%w", "its search path is \"/usr/lib/kestrova-test\"")},
        {.what = "no search path",
         .bytes = testsupport::FileBytes(QStringLiteral(KCOM_NEEDS_NONE)),
         .refusal = QString(elsewhere).replace("%w", "it has no search path")},
        {.what = "cut short after its header", .bytes = library.left(64), .refusal = unreadable},
        {.what = "no library", .bytes = "plain text\n", .refusal = unreadable},
        {.what = "a script without a full path to its interpreter", .bytes = "#!sh\n", .refusal = unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MarkedFolder folder(
            {{QStringLiteral(KCOM_MARKER_NEEDS_PROGRAM), "khelp"}, {QStringLiteral(KCOM_DEP), "libktestdep.so"}});
        const QString file = folder.file("libktestneeds.so");
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(c.bytes), c.bytes.size());
        }
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
        const QString refusal = QString(c.refusal).replace("%f", file);
        EXPECT_EQ(OwnFolderLibrariesProblem({file}), refusal);
        EXPECT_EQ(OwnFolderLibrariesProblem({folder.file("khelp")}), refusal);
        if (!refusal.isEmpty()) {
            const TrustedLibrary loaded = LoadTrustedLibrary(file);
            EXPECT_EQ(loaded.handle, nullptr);
            EXPECT_EQ(loaded.refusal, refusal);
        }
        for (const bool detached : kBothStarts) {
            SCOPED_TRACE(HowStarted(detached));
            const ProgramStart start = StartAs(detached, folder.file("khelp"), {"/s"});
            EXPECT_EQ(start.refusal, refusal);
            EXPECT_EQ(start.started, refusal.isEmpty());
            if (refusal.isEmpty()) {
                EXPECT_EQ(folder.MarkerLines().value(0), folder.file("khelp"));
                QFile::remove(folder.marker);
            } else {
                EXPECT_FALSE(QFile::exists(folder.marker));
            }
        }
    }
}

// A program that others could change, by the mode bits or through an access control list entry on it or on its
// folder, is not run, with the words of the check; one of the user's own is.
struct ProgramCase {
    const char* name;
    const char* program;  // its name in the program folder
    unsigned mode = 0755;
    const char* fileAcl = nullptr;    // entries added to its access control list (testsupport::AddAclEntries)
    const char* folderAcl = nullptr;  // and to its folder's
    const char* refusal = nullptr;    // "%f" the program's path and "%d" its folder's; nullptr: it runs
};

// Named by its case in the test's name.
void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgramTrust : public ::testing::TestWithParam<ProgramCase> { };

TEST_P(ProgramTrust, AProgramThatOthersCanChangeIsNotRun)
{
    const ProgramCase& c = GetParam();
    for (const bool detached : kBothStarts) {
        SCOPED_TRACE(HowStarted(detached));
        MarkedFolder folder({{QStringLiteral(KCOM_MARKER_PROGRAM), c.program}});
        const QString program = folder.file(c.program);
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.mode), 0);
        for (const auto& [path, entries] : {std::pair{program, c.fileAcl}, std::pair{folder.path, c.folderAcl}}) {
            if (!entries)
                continue;
            const QString unset = testsupport::AddAclEntries(path, QString::fromLatin1(entries));
            if (!unset.isEmpty())
                GTEST_SKIP() << unset.toStdString();
        }
        const ProgramStart start = StartAs(detached, program, {"/s"});
        if (!c.refusal) {
            EXPECT_TRUE(start.started);
            EXPECT_EQ(folder.MarkerLines().value(0), program);
            continue;
        }
        EXPECT_FALSE(start.started);
        EXPECT_EQ(start.refusal, QString::fromLatin1(c.refusal).replace("%f", program).replace("%d", folder.path));
        EXPECT_EQ(start.refusal, LibraryTrustProblem(program));
        EXPECT_FALSE(QFile::exists(folder.marker));
    }
}

const ProgramCase kProgramCases[] = {
    {.name = "RegistrationProgramWritableByOthers",
     .program = "kregsvr",
     .mode = 0757,
     .refusal = "the file \"%f\" can be changed by other users (it is writable by group or others)"},
    {.name = "RegistrationProgramWritableByAnotherUserThroughItsAcl",
     .program = "kregsvr",
     .fileAcl = "u:nobody:rwx",
     .refusal = "the file \"%f\" can be changed by other users (another user can write it through its access control "
                "list)"},
    {.name = "HelpViewerWritableByASharedGroupThroughItsAcl",
     .program = "khelp",
     .fileAcl = "g:adm:rwx",
     .refusal = "the file \"%f\" can be changed by other users (another group can write it through its access "
                "control list)"},
    {.name = "ProgramFolderWritableByAnotherUserThroughItsAcl",
     .program = "khelp",
     .folderAcl = "u:nobody:rwx",
     .refusal = "its folder \"%d\" can be changed by other users (another user can write it through its access "
                "control list)"},
    {.name = "ProgramOfTheUsersOwn", .program = "kregsvr"},
    {.name = "ProgramWhoseAclOnlyLetsOthersRunIt", .program = "khelp", .fileAcl = "u:nobody:rx"},
};

INSTANTIATE_TEST_SUITE_P(TrustedCode, ProgramTrust, ::testing::ValuesIn(kProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });
