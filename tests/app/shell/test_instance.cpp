// The single-instance check across real processes.
#include "shell/SingleInstance.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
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

// Without a runtime folder the lock goes under $TMPDIR/kestrova-<uid>, a name anyone can take first.
// The folder is made 0700 and used only when it is the user's own, with no access for anyone else;
// otherwise the check is skipped (the program starts) and nothing is made there. The lock file is
// never opened through a symbolic link.
TEST(SingleInstance, TheFallbackFolderIsUsedOnlyWhenItIsTheUsersAlone)
{
    QTemporaryDir tmp;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const mode_t umaskBefore = ::umask(022);
    const QString base = tmp.path() + "/kestrova-" + QString::number(::geteuid());
    const QString victim = tmp.path() + "/victim";
    ASSERT_TRUE(QDir().mkpath(victim));
    auto mode = [](const QString& path) {
        struct stat st { };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };

    // Made by the program: 0700, and the lock works.
    {
        SingleInstance first;
        EXPECT_FALSE(first.AnotherIsRunning());
        EXPECT_EQ(mode(base), 0700u);
        EXPECT_EQ(SingleInstance::Folder(), base + "/kestrova");
        SingleInstance second;
        EXPECT_TRUE(second.AnotherIsRunning());
    }

    // Left by an earlier version, open to others for reading only: closed to them, and used.
    {
        ASSERT_TRUE(QDir().mkpath(base));
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        SingleInstance first;
        EXPECT_FALSE(first.AnotherIsRunning());
        EXPECT_EQ(mode(base), 0700u);
        SingleInstance second;
        EXPECT_TRUE(second.AnotherIsRunning());
    }

    const struct {
        const char* what;
        std::function<bool()> prepare;  // false: the case cannot be set up here
    } refused[] = {
        {"others may enter it",
         [&] { return QDir().mkpath(base) && QFile::setPermissions(base, QFile::Permissions(0x7777)); }},
        {"a link to a folder elsewhere", [&] { return QFile::link(victim, base); }},
        {"owned by another user",
         [&] {
             return ::geteuid() == 0 && QDir().mkpath(base) &&
                    ::chown(QFile::encodeName(base).constData(), 65534, 65534) == 0 &&
                    ::chmod(QFile::encodeName(base).constData(), 0700) == 0;
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        QFile::remove(base);
        QDir(base).removeRecursively();
        if (!c.prepare()) {
            std::printf("[ skipped ] %s: cannot be set up by this user\n", c.what);
            continue;
        }
        EXPECT_EQ(SingleInstance::Folder(), QString());
        SingleInstance instance;
        EXPECT_FALSE(instance.AnotherIsRunning());
        EXPECT_TRUE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QFileInfo info(base);
        if (info.isDir() && !info.isSymLink()) {
            EXPECT_FALSE(QFile::exists(base + "/kestrova"));
        }
    }

    // The lock file itself is never followed through a link.
    QFile::remove(base);
    QDir(base).removeRecursively();
    ASSERT_FALSE(SingleInstance::Folder().isEmpty());
    const QString lock = base + "/kestrova/" + SingleInstance::Key() + ".lock";
    ASSERT_TRUE(QFile::link(victim + "/planted", lock));
    {
        SingleInstance instance;
        instance.AnotherIsRunning();
    }
    EXPECT_FALSE(QFile::exists(victim + "/planted"));

    ::umask(umaskBefore);
    QFile::remove(base);
    QDir(base).removeRecursively();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}
