// The single-instance check across real processes.
#include "shell/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <vector>

namespace {
QString Probe()
{
    return QStringLiteral(KESTROVA_INSTANCE_PROBE);
}

std::unique_ptr<QProcess> StartProbe(const QString& runtime, int holdMs)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("DISPLAY", ":kestrova-test");
    p->setProcessEnvironment(env);
    p->start(Probe(), {QString::number(holdMs)});
    return p;
}

QString Outcome(QProcess& p)
{
    p.waitForReadyRead(10000);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}
}  // namespace

TEST(SingleInstance, OfEightSimultaneousStartsExactlyOneRuns)
{
    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 8; ++i)
        starts.push_back(StartProbe(runtime.path(), 3000));
    int won = 0, lost = 0;
    for (auto& p : starts) {
        const QString outcome = Outcome(*p);
        won += outcome == "won";
        lost += outcome == "lost";
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 7);
    for (auto& p : starts)
        p->waitForFinished(10000);
}

TEST(SingleInstance, ACopyKilledOutrightDoesNotBlockTheNextStart)
{
    QTemporaryDir runtime;
    auto first = StartProbe(runtime.path(), 60000);
    ASSERT_EQ(Outcome(*first), "won");
    auto second = StartProbe(runtime.path(), 0);
    EXPECT_EQ(Outcome(*second), "lost");
    second->waitForFinished(10000);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(10000));
    auto third = StartProbe(runtime.path(), 0);
    EXPECT_EQ(Outcome(*third), "won");
    third->waitForFinished(10000);
}

TEST(SingleInstance, AnotherDesktopSessionIsAnotherInstance)
{
    QTemporaryDir runtime;
    auto first = StartProbe(runtime.path(), 3000);
    ASSERT_EQ(Outcome(*first), "won");
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("DISPLAY", ":kestrova-other");
    other.setProcessEnvironment(env);
    other.start(Probe(), {"0"});
    EXPECT_EQ(Outcome(other), "won");
    other.waitForFinished(10000);
    first->kill();
    first->waitForFinished(10000);
}
