// The single-instance check across real processes.
#include "shell/SingleInstance.h"
#include "rt/app.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
QString Probe()
{
    return QStringLiteral(KESTROVA_INSTANCE_PROBE);
}

// A collection folder of its own, and the name of its lock file.
struct Collection {
    Collection() { QDir().mkpath(folder.path() + "/voravizu"); }
    QString lock() const { return folder.path() + "/voravizu/zaved.lock"; }
    QTemporaryDir folder;
};

// A start of the program on the collection with the lock file `lock`, in the environment `env`; with `hold`, a
// winner holds the instance until its input is closed.
std::unique_ptr<QProcess> StartProbe(const QProcessEnvironment& env, const QString& lock, bool hold)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(Probe(), {hold ? QStringLiteral("hold") : QStringLiteral("once"), lock});
    return p;
}

// The environment of a desktop session: its runtime folder and its display.
QProcessEnvironment Session(const QString& runtime, const QString& display = ":kestrova-test")
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("DISPLAY", display);
    return env;
}

std::unique_ptr<QProcess> StartProbe(const QString& runtime, const QString& lock, bool hold)
{
    return StartProbe(Session(runtime), lock, hold);
}

QString Outcome(QProcess& p)
{
    p.waitForReadyRead(testsupport::kPatienceMs);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}
}  // namespace

TEST(SingleInstance, OfEightSimultaneousStartsExactlyOneRuns)
{
    QTemporaryDir runtime;
    const Collection collection;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 8; ++i)
        starts.push_back(StartProbe(runtime.path(), collection.lock(), true));
    int won = 0, lost = 0;
    for (auto& p : starts) {
        const QString outcome = Outcome(*p);
        won += outcome == "won";
        lost += outcome == "lost";
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 7);
    for (auto& p : starts) {
        p->closeWriteChannel();
        EXPECT_TRUE(p->waitForFinished(testsupport::kPatienceMs));
    }
}

TEST(SingleInstance, ACopyKilledOutrightDoesNotBlockTheNextStart)
{
    QTemporaryDir runtime;
    const Collection collection;
    auto first = StartProbe(runtime.path(), collection.lock(), true);
    ASSERT_EQ(Outcome(*first), "won");
    auto second = StartProbe(runtime.path(), collection.lock(), false);
    EXPECT_EQ(Outcome(*second), "lost");
    second->waitForFinished(testsupport::kPatienceMs);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(testsupport::kPatienceMs));
    auto third = StartProbe(runtime.path(), collection.lock(), false);
    EXPECT_EQ(Outcome(*third), "won");
    third->waitForFinished(testsupport::kPatienceMs);
}

// One copy per collection whatever the environment says, and one per desktop as before: a copy holds the
// collection (runtime folder R, display :kestrova-test), and a second start is made as each row says.
TEST(SingleInstance, OneCopyPerCollectionWhateverTheEnvironment)
{
    QTemporaryDir runtime, otherRuntime, sharedCache, links;
    const Collection collection, another;
    // A cache folder others may write to, where another user could have made "kestrova" first.
    ASSERT_TRUE(QDir().mkpath(sharedCache.path() + "/kestrova"));
    ASSERT_EQ(::chmod(QFile::encodeName(sharedCache.path() + "/kestrova").constData(), 0777), 0);
    ASSERT_TRUE(QFile::link(collection.folder.path(), links.path() + "/linked"));
    QProcessEnvironment noRuntime = Session({});
    noRuntime.remove("XDG_RUNTIME_DIR");
    noRuntime.insert("XDG_CACHE_HOME", sharedCache.path());
    const struct {
        const char* what;
        QProcessEnvironment env;
        QString lock;
        const char* outcome;
    } cases[] = {
        {"another private runtime folder", Session(otherRuntime.path()), collection.lock(), "lost"},
        {"another display", Session(runtime.path(), ":kestrova-other"), collection.lock(), "lost"},
        {"no runtime folder, a shared cache folder", noRuntime, collection.lock(), "lost"},
        {"the collection through a link to its folder", Session(otherRuntime.path(), ":kestrova-other"),
         links.path() + "/linked/voravizu/zaved.lock", "lost"},
        {"another collection on this desktop", Session(runtime.path()), another.lock(), "lost"},
        {"another collection on another desktop", Session(otherRuntime.path(), ":kestrova-other"), another.lock(),
         "won"},
    };
    auto first = StartProbe(runtime.path(), collection.lock(), true);
    ASSERT_EQ(Outcome(*first), "won");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto second = StartProbe(c.env, c.lock, false);
        EXPECT_EQ(Outcome(*second), c.outcome);
        EXPECT_TRUE(second->waitForFinished(testsupport::kPatienceMs));
    }
    first->closeWriteChannel();
    EXPECT_TRUE(first->waitForFinished(testsupport::kPatienceMs));
}

// A collection lock that cannot be made is never taken for another copy: it is named, and start-up refuses the
// start with it. No collection folder at all is no problem here: the database is not found either.
TEST(SingleInstance, ACollectionLockThatCannotBeMadeIsNamed)
{
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<bool(const QString& lock)> prepare;
        QString problem;  // what the problem ends with; "" for none
    };
    const Case cases[] = {
        {"no collection folder",
         false,
         [](const QString& lock) { return QDir(QFileInfo(lock).absolutePath()).removeRecursively(); },
         {}},
        {"a symbolic link", false, [](const QString& lock) { return QFile::link("/tmp/elsewhere", lock); },
         "is a symbolic link."},
        {"a folder", false, [](const QString& lock) { return QDir().mkpath(lock); },
         "cannot be made or opened: Is a directory."},
        {"another user's", true,
         [](const QString& lock) {
             return QFile(lock).open(QIODevice::WriteOnly) &&
                    ::chown(QFile::encodeName(lock).constData(), 65534, 65534) == 0;
         },
         "belongs to another user."},
    };
    QString skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            skipped += QString(skipped.isEmpty() ? "" : ", ") + c.what;
            continue;
        }
        const Collection collection;
        ASSERT_TRUE(c.prepare(collection.lock()));
        SingleInstance first(collection.lock());
        EXPECT_FALSE(first.AnotherIsRunning());
        if (c.problem.isEmpty()) {
            EXPECT_EQ(first.CollectionLockProblem(), QString());
            continue;
        }
        EXPECT_TRUE(first.CollectionLockProblem().startsWith("The lock file " + collection.lock() + ", which keeps "))
            << first.CollectionLockProblem().toStdString();
        EXPECT_TRUE(first.CollectionLockProblem().endsWith(c.problem)) << first.CollectionLockProblem().toStdString();
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "only root can give a file to another user: not tried: " << skipped.toStdString();
}

namespace {
// The folder the lock lives in under the home folder `home`.
QString LockFolderUnder(const QString& home)
{
    return home + "/.cache/kestrova";
}

mode_t ModeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

// Without a runtime folder (or with one where its folder cannot be the user's own) the lock lives in the user's own
// cache folder ($XDG_CACHE_HOME/kestrova, or ~/.cache/kestrova), made 0700; nothing is made in the shared temporary
// folder, and what another user made there first changes nothing: the check is kept. A folder left by an earlier
// version open to others for reading only is closed to them and used. The lock file is never opened through a symbolic
// link.
TEST(SingleInstance, WithoutARuntimeFolderTheLockLivesInTheUsersOwnCacheFolder)
{
    const Collection mine, other;  // two collections, made in the usual temporary folder: only the desktop's lock tells
    testsupport::NoRuntimeFolder env;
    const mode_t umaskBefore = ::umask(022);
    const QString folder = LockFolderUnder(env.home());
    {
        SingleInstance first(mine.lock());
        EXPECT_FALSE(first.AnotherIsRunning());
        EXPECT_EQ(SingleInstance::Folder(), folder);
        EXPECT_EQ(ModeOf(folder), 0700u);
        SingleInstance second(other.lock());
        EXPECT_TRUE(second.AnotherIsRunning());
        EXPECT_EQ(Entries(env.tmp()), QStringList());
    }

    // Left by an earlier version, open to others for reading only: closed to them, and used.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    {
        SingleInstance first(mine.lock());
        EXPECT_FALSE(first.AnotherIsRunning());
        EXPECT_EQ(ModeOf(folder), 0700u);
        SingleInstance second(other.lock());
        EXPECT_TRUE(second.AnotherIsRunning());
    }

    // The cache folder the environment names, when it is a full path.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    EXPECT_EQ(SingleInstance::Folder(), cache.path() + "/kestrova");
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(SingleInstance::Folder(), folder);
    qunsetenv("XDG_CACHE_HOME");

    // A runtime folder where the program's folder cannot be the user's own (a link planted there): the cache folder.
    QTemporaryDir runtime, planted;
    ASSERT_TRUE(QFile::link(planted.path(), runtime.path() + "/kestrova"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(SingleInstance::Folder(), folder);
    EXPECT_EQ(Entries(planted.path()), QStringList());
    qunsetenv("XDG_RUNTIME_DIR");

    // The lock file itself is never followed through a link.
    const QString victim = env.tmp() + "/victim";
    ASSERT_TRUE(QDir().mkpath(victim));
    const QString lock = folder + "/" + SingleInstance::Key() + ".lock";
    QFile::remove(lock);
    ASSERT_TRUE(QFile::link(victim + "/planted", lock));
    {
        SingleInstance instance(mine.lock());
        EXPECT_FALSE(instance.AnotherIsRunning());
        // The desktop's check cannot be made then, and says so.
        EXPECT_EQ(instance.DesktopCheckProblem(), "its lock file " + lock + " is a symbolic link");
    }
    EXPECT_FALSE(QFile::exists(victim + "/planted"));
    ::umask(umaskBefore);
}

// Another user who made the folder of the temporary folder that an earlier version used ($TMPDIR/kestrova-<uid>)
// switches nothing off: two copies still find each other.
TEST(SingleInstance, AFolderAnotherUserMadeInTheTemporaryFolderChangesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    testsupport::NoRuntimeFolder env;
    const QString taken = env.tmp() + "/kestrova-" + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(taken + "/kestrova"));
    for (const QString& path : {taken + "/kestrova", taken}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    }
    const Collection mine, other;
    SingleInstance first(mine.lock());
    EXPECT_FALSE(first.AnotherIsRunning());
    SingleInstance second(other.lock());
    EXPECT_TRUE(second.AnotherIsRunning());
    EXPECT_EQ(Entries(taken + "/kestrova"), QStringList());
}

// A home folder so long that no local socket's address fits under it: the lock alone decides, and still does.
TEST(SingleInstance, UnderAHomeTooLongForASocketTheLockStillDecides)
{
    testsupport::NoRuntimeFolder env;
    const QString home = env.home() + "/" + QString(110, QLatin1Char('h'));
    ASSERT_TRUE(QDir().mkpath(home));
    env.SetHome(home);
    ASSERT_FALSE(rt::FitsLocalSocket(LockFolderUnder(home) + "/" + SingleInstance::Key() + ".socket"));
    const Collection mine, other;
    SingleInstance first(mine.lock());
    EXPECT_FALSE(first.AnotherIsRunning());
    EXPECT_EQ(SingleInstance::Folder(), LockFolderUnder(home));
    SingleInstance second(other.lock());
    EXPECT_TRUE(second.AnotherIsRunning());
}

// A cache folder that is not the user's alone is never used: nothing is made in it or where a link leads, the
// desktop's check says why it cannot be made, and the collection's own lock still keeps a second copy off.
struct RefusedFolderCase {
    const char* name;
    bool needsRoot = false;
    std::function<bool(const QString& folder, const QString& elsewhere)> prepare;
};

void PrintTo(const RefusedFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedInstanceFolder : public ::testing::TestWithParam<RefusedFolderCase> { };

TEST_P(RefusedInstanceFolder, ACacheFolderNotTheUsersAloneIsNeverUsed)
{
    const RefusedFolderCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    testsupport::NoRuntimeFolder env;
    const QString folder = LockFolderUnder(env.home());
    const QString elsewhere = env.tmp() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    ASSERT_TRUE(c.prepare(folder, elsewhere));
    EXPECT_EQ(SingleInstance::Folder(), QString());
    const Collection collection;
    SingleInstance instance(collection.lock());
    EXPECT_FALSE(instance.AnotherIsRunning());
    EXPECT_EQ(instance.DesktopCheckProblem(),
              "its folder " + folder +
                  " is not yours alone (another user made it, others may write it, or it is a link)");
    SingleInstance second(collection.lock());
    EXPECT_TRUE(second.AnotherIsRunning());
    EXPECT_EQ(Entries(elsewhere), QStringList());
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
        EXPECT_EQ(Entries(folder), QStringList());
    }
}

const RefusedFolderCase kRefusedFolderCases[] = {
    {.name = "OthersMayWriteIt",
     .prepare =
         [](const QString& folder, const QString&) {
             return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
         }},
    {.name = "ALinkToAFolderElsewhere",
     .prepare = [](const QString& folder, const QString& elsewhere) { return QFile::link(elsewhere, folder); }},
    {.name = "OwnedByAnotherUser",
     .needsRoot = true,
     .prepare =
         [](const QString& folder, const QString&) {
             return QDir().mkpath(folder) && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0 &&
                    ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
         }},
};

INSTANTIATE_TEST_SUITE_P(SingleInstance, RefusedInstanceFolder, ::testing::ValuesIn(kRefusedFolderCases),
                         [](const ::testing::TestParamInfo<RefusedFolderCase>& info) {
                             return std::string(info.param.name);
                         });
