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

// A start of the program; with `hold`, a winner holds the instance until its input is closed.
std::unique_ptr<QProcess> StartProbe(const QString& runtime, bool hold)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("DISPLAY", ":kestrova-test");
    p->setProcessEnvironment(env);
    p->start(Probe(), {hold ? QStringLiteral("hold") : QStringLiteral("once")});
    return p;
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
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 8; ++i)
        starts.push_back(StartProbe(runtime.path(), true));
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
    auto first = StartProbe(runtime.path(), true);
    ASSERT_EQ(Outcome(*first), "won");
    auto second = StartProbe(runtime.path(), false);
    EXPECT_EQ(Outcome(*second), "lost");
    second->waitForFinished(testsupport::kPatienceMs);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(testsupport::kPatienceMs));
    auto third = StartProbe(runtime.path(), false);
    EXPECT_EQ(Outcome(*third), "won");
    third->waitForFinished(testsupport::kPatienceMs);
}

TEST(SingleInstance, AnotherDesktopSessionIsAnotherInstance)
{
    QTemporaryDir runtime;
    auto first = StartProbe(runtime.path(), true);
    ASSERT_EQ(Outcome(*first), "won");
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("DISPLAY", ":kestrova-other");
    other.setProcessEnvironment(env);
    other.start(Probe(), {"once"});
    EXPECT_EQ(Outcome(other), "won");
    other.waitForFinished(testsupport::kPatienceMs);
    first->kill();
    first->waitForFinished(testsupport::kPatienceMs);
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
    testsupport::NoRuntimeFolder env;
    const mode_t umaskBefore = ::umask(022);
    const QString folder = LockFolderUnder(env.home());
    {
        SingleInstance first;
        EXPECT_FALSE(first.AnotherIsRunning());
        EXPECT_EQ(SingleInstance::Folder(), folder);
        EXPECT_EQ(ModeOf(folder), 0700u);
        SingleInstance second;
        EXPECT_TRUE(second.AnotherIsRunning());
        EXPECT_EQ(Entries(env.tmp()), QStringList());
    }

    // Left by an earlier version, open to others for reading only: closed to them, and used.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    {
        SingleInstance first;
        EXPECT_FALSE(first.AnotherIsRunning());
        EXPECT_EQ(ModeOf(folder), 0700u);
        SingleInstance second;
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
        SingleInstance instance;
        instance.AnotherIsRunning();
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
    SingleInstance first;
    EXPECT_FALSE(first.AnotherIsRunning());
    SingleInstance second;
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
    SingleInstance first;
    EXPECT_FALSE(first.AnotherIsRunning());
    EXPECT_EQ(SingleInstance::Folder(), LockFolderUnder(home));
    SingleInstance second;
    EXPECT_TRUE(second.AnotherIsRunning());
}

// A cache folder that is not the user's alone is never used: the check is then skipped (the program starts) and
// nothing is made in it or where a link leads.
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
    SingleInstance instance;
    EXPECT_FALSE(instance.AnotherIsRunning());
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
