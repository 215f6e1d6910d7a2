// Writers killed outright: a helper process adds, updates and deletes through the engine and is killed with
// SIGKILL in the middle of its work, just before or just after a change to a file (a write, a truncation, a
// flush, a removal) that the seed chooses by its count. After every kill the database passes its integrity check and
// holds exactly the committed rows: every call the helper saw done, and the call it was in the middle of either wholly
// or not at all. CI runs a short series; bench/run.sh a long one. The random seed is printed, and a run is replayed
// with KESTROVA_CRASH_SEED=<seed> in the environment: the same calls, killed at the same changes, leave the same rows.
#include "engine_fixture.h"

#include <QFile>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

#ifndef KESTROVA_CRASH_KILLS
#define KESTROVA_CRASH_KILLS 10
#endif

using namespace enginetest;

namespace {

// A writer is killed before one of its first this many changes to a file: a call makes some ten of them (the
// journal's and the database's writes and flushes, the journal's removal), so that a writer gets through a few
// dozen calls on average.
constexpr unsigned kMostChangesBeforeAKill = 600;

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
        const unsigned writerSeed = random();
        const unsigned changes = std::uniform_int_distribution<unsigned>(1, kMostChangesBeforeAKill)(random);
        const bool afterIt = random() % 2;
        writer.start(QStringLiteral(KESTROVA_CRASH_WRITER),
                     {QString::number(writerSeed), QString::number(next), QString::number(changes),
                      afterIt ? QStringLiteral("after") : QStringLiteral("before")});
        ASSERT_TRUE(writer.waitForFinished(testsupport::kPatienceMs));
        const QByteArray output = writer.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << output.toStdString() << writer.readAllStandardError().toStdString();
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit)
            << "the writer ended by itself, with " << writer.exitCode() << ": " << output.toStdString();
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
