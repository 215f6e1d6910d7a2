// Writers killed outright: a helper process adds, updates and deletes through the engine and is killed
// with SIGKILL at random moments. After every kill the database passes its integrity check and holds
// exactly the committed rows: every call the helper saw done, and the call it was in the middle of either
// wholly or not at all. CI runs a short series; bench/run.sh a long one. The random seed is printed, and a
// run is replayed with KESTROVA_CRASH_SEED=<seed> in the environment.
#include "engine_fixture.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

#ifndef KESTROVA_CRASH_KILLS
#define KESTROVA_CRASH_KILLS 10
#endif

using namespace enginetest;

namespace {

using Table = std::map<QString, QString>;  // ItemID -> Notes

struct Write {
    QString op, id, notes;
    void ApplyTo(Table& rows) const
    {
        if (op == QLatin1String("delete"))
            rows.erase(id);
        else
            rows[id] = notes;
    }
};

QString Dump(const Table& rows)
{
    QString text;
    for (const auto& [id, notes] : rows)
        text += id + QLatin1Char('=') + notes + QLatin1Char(' ');
    return text;
}

}  // namespace

TEST_F(EngineTest, WritersKilledAtRandomMomentsLeaveExactlyTheCommittedRows)
{
    bool given = false;
    const unsigned givenSeed = qEnvironmentVariable("KESTROVA_CRASH_SEED").toUInt(&given);
    const unsigned seed = given ? givenSeed : std::random_device{}();
    std::printf("seed %u, %d kills (replay with KESTROVA_CRASH_SEED=%u)\n", seed, KESTROVA_CRASH_KILLS, seed);
    std::fflush(stdout);
    SCOPED_TRACE(QStringLiteral("KESTROVA_CRASH_SEED=%1").arg(seed).toStdString());
    std::mt19937 random(seed);
    const QString database = folder.file(QStringLiteral("voravizu/zaved.ryx"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_PROGRAM_DIR"), folder.path());
    env.insert(QStringLiteral("KESTROVA_REGISTRY"), folder.registryFile());

    Table committed;
    int next = 1, calls = 0, caughtInside = 0, hotJournals = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int kill = 1; kill <= KESTROVA_CRASH_KILLS; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        writer.setProcessEnvironment(env);
        writer.start(QStringLiteral(KESTROVA_CRASH_WRITER), {QString::number(random()), QString::number(next)});
        QByteArray output;
        while (!output.contains("ready\n") && writer.waitForReadyRead(testsupport::kPatienceMs))
            output += writer.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << output.toStdString() << writer.readAllStandardError().toStdString();
        QThread::msleep(std::uniform_int_distribution<unsigned>(1, 150)(random));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(testsupport::kPatienceMs));
        output += writer.readAllStandardOutput();
        hotJournals += QFile::exists(database + QStringLiteral("-journal"));

        // What the writer saw done, and the call it was in when it died.
        std::optional<Write> pending;
        const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(lines.indexOf(QStringLiteral("ready")) + 1)) {
            const QStringList words = line.split(QLatin1Char(' '));
            ASSERT_FALSE(words[0] == QLatin1String("failed")) << line.toStdString();
            if (words[0] == QLatin1String("begin")) {
                ASSERT_EQ(words.size(), 4) << line.toStdString();
                pending = Write{words[1], words[2], words[3]};
                next = std::max(next, words[2].mid(4).toInt() + 1);
            } else if (words[0] == QLatin1String("done") && pending) {
                pending->ApplyTo(committed);
                pending.reset();
                ++calls;
            }
        }

        // Opening the database rolls back what the killed call left pending.
        ado::RecordsetPtr check = Query(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_EQ(check->Fields(0).toString(), QStringLiteral("ok"));
        Table stored;
        for (ado::RecordsetPtr rs = Query(QStringLiteral("SELECT ItemID, Notes FROM tblMain")); !rs->AtEOF();
             rs->MoveNext())
            stored[rs->Fields(0).toString()] = rs->Fields(1).toString();
        if (pending) {
            Table withPending = committed;
            pending->ApplyTo(withPending);
            if (stored == withPending && stored != committed) {
                committed = withPending;
                ++caughtInside;
            }
        }
        ASSERT_EQ(Dump(stored), Dump(committed));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d kills in %.1f s: %d calls done, %d killed calls found committed, %d journals left behind, "
                "%zu rows at the end\n",
                KESTROVA_CRASH_KILLS, seconds, calls, caughtInside, hotJournals, committed.size());
}
