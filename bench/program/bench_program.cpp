// The real program's rolling-stock list as a user meets it, at 5,000, 50,000 and 200,000 items: the built
// Kestrova is started afresh for each size, answered and driven by key strokes (xdotool) under the X server
// of $DISPLAY, and timed by a probe loaded into it (from the Enter that chooses the command to the list's
// rows painted). Figures: the first Update > Rolling Stock after start, a repeated one, a repeated Utils >
// Delete Rolling Stock, and the resident memory left above the idle main window once the list has closed
// (no memory is handed back by force; the program runs as it is). Prints each figure with its target and
// the growth from 50,000 to 200,000 items.
//   bench_program [repeats] [thp-off]    repeated opens per list (default 4); thp-off: the program runs with
//                                       transparent huge pages disabled (prctl PR_SET_THP_DISABLE)
#include "../benchkit.h"
#include "ado/ado.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>
#include <string_view>
#include <vector>

namespace {

using benchkit::FindWindow;
using benchkit::Keys;
using benchkit::Sleep;

// Resident memory of the process in kB (VmRSS), once it has stayed within 64 kB for half a second.
long SettledRssKb(qint64 pid)
{
    auto read = [pid] {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return -1L;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        return -1L;
    };
    long last = read();
    for (int i = 0; i < 20; ++i) {
        Sleep(500);
        const long now = read();
        if (std::abs(now - last) <= 64)
            return now;
        last = now;
    }
    return last;
}

const QString kMain = QStringLiteral("Main Screen Menu");

struct Program {
    QProcess process;
    QString probeFile;
    qint64 probeRead = 0;

    // The milliseconds of the next list shown, as the probe wrote them.
    std::optional<double> NextOpen()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 120000) {
            QFile f(probeFile);
            if (f.open(QIODevice::ReadOnly) && f.size() > probeRead) {
                f.seek(probeRead);
                const QByteArray line = f.readLine();
                if (line.endsWith('\n')) {
                    probeRead += line.size();
                    return line.trimmed().split(' ').last().toDouble();
                }
            }
            Sleep(20);
        }
        return std::nullopt;
    }
};

struct Figures {
    int items = 0;
    double firstUpdate = 0, repeatedUpdate = 0, repeatedUtils = 0;
    double idleMb = 0, afterCloseMb = 0, afterLastCloseMb = 0;
    bool ok = true;
};

// One start of the program: the first open of the list, repeated opens, memory at each step.
Figures Measure(const QString& folder, const QString& work, int items, int repeats)
{
    Figures f;
    f.items = items;
    Program program;
    program.probeFile = work + QStringLiteral("/probe.txt");
    QFile::remove(program.probeFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("KESTROVA_PROGRAM_DIR"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTROVA_PROBE_LIBRARY));
    env.insert(QStringLiteral("KESTROVA_PROBE"), program.probeFile);
    program.process.setProcessEnvironment(env);
    program.process.setStandardOutputFile(work + QStringLiteral("/program.log"), QIODevice::Append);
    program.process.setStandardErrorFile(work + QStringLiteral("/program.log"), QIODevice::Append);
    program.process.start(folder + QStringLiteral("/Kestrova"), {});
    if (!program.process.waitForStarted()) {
        f.ok = false;
        return f;
    }
    const qint64 pid = program.process.processId();
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "bench_program: %s at %d items\n", what, items);
        f.ok = false;
        program.process.kill();
        program.process.waitForFinished();
        return f;
    };
    if (!Keys(QStringLiteral("^Kestrova$"), {QStringLiteral("n")}))  // no backup copy now
        return fail("no backup question");
    if (FindWindow(kMain).isEmpty())
        return fail("no main window");
    Sleep(1500);
    f.idleMb = SettledRssKb(pid) / 1024.0;

    auto open = [&](const QStringList& menu) -> std::optional<double> {
        if (!Keys(kMain, menu))
            return std::nullopt;
        const auto ms = program.NextOpen();
        Sleep(300);
        Keys(kMain, {QStringLiteral("ctrl+w")});
        return ms;
    };
    const QStringList update = {QStringLiteral("alt+u"), QStringLiteral("Down"), QStringLiteral("Return")};
    const QStringList utils = {QStringLiteral("alt+u"), QStringLiteral("alt+u"), QStringLiteral("Down"),
                               QStringLiteral("Return")};
    const auto first = open(update);
    if (!first)
        return fail("the first list was not shown");
    f.firstUpdate = *first;
    f.afterCloseMb = SettledRssKb(pid) / 1024.0;
    std::vector<double> updates, deletes;
    for (int i = 0; i < repeats; ++i) {
        const auto u = open(update);
        const auto d = open(utils);
        if (!u || !d)
            return fail("a repeated list was not shown");
        updates.push_back(*u);
        deletes.push_back(*d);
    }
    f.afterLastCloseMb = SettledRssKb(pid) / 1024.0;
    f.repeatedUpdate = benchkit::Median(updates);
    f.repeatedUtils = benchkit::Median(deletes);
    program.process.kill();
    program.process.waitForFinished();
    return f;
}

const char* Verdict(bool ok)
{
    return ok ? "ok" : "OVER TARGET";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 4;
    // Inherited by the program started from here.
    const bool thpOff = argc > 2 && std::string_view(argv[2]) == "thp-off";
    if (thpOff && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        std::fprintf(stderr, "bench_program: transparent huge pages cannot be disabled\n");
        return 1;
    }
    if (qEnvironmentVariable("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "bench_program: needs an X server (bench/run.sh starts one)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/program");
    const QString work = dir.path();
    if (!benchkit::UseProgramFolder(work, folder)) {
        std::fprintf(stderr, "bench_program: cannot copy the program folder or register its engine\n");
        return 1;
    }
    const QString database = folder + QStringLiteral("/voravizu/zaved.ryx");
    const QString connect = ado::DatabaseConnectionString(database, ado::ReadPasswordSetting(database));
    benchkit::StoreOwner(connect);

    std::vector<Figures> all;
    int stored = 0;
    for (int items : {5000, 50000, 200000}) {
        benchkit::StoreCars(connect, stored + 1, items, 12345u + uint32_t(stored + 1));
        stored = items;
        all.push_back(Measure(folder, work, items, repeats));
        if (!all.back().ok)
            return 1;
    }
    const Figures& s = all[0];
    const Figures& m = all[1];
    const Figures& l = all[2];
    std::printf("the real program's rolling-stock list, %d repeated opens (medians), transparent huge pages %s\n",
                repeats, thpOff ? "disabled for the process" : "as the system has them");
    std::printf("%-44s %10s %10s %10s %8s   %s\n", "", "5,000", "50,000", "200,000", "growth", "target");
    auto row = [](const char* what, double a, double b, double c, const char* unit, const QString& target, bool ok) {
        const bool growth = unit == std::string_view("ms");
        std::printf("%-44s %7.1f %-2s %7.1f %-2s %7.1f %-2s %8s   %s: %s\n", what, a, unit, b, unit, c, unit,
                    growth ? qPrintable(QString::number(c / std::max(b, 1e-9), 'f', 2)) : "-", qPrintable(target),
                    Verdict(ok));
    };
    row("first Update > Rolling Stock after start", s.firstUpdate, m.firstUpdate, l.firstUpdate, "ms",
        QStringLiteral("growth 50,000 -> 200,000 <= 4.5"), l.firstUpdate / m.firstUpdate <= 4.5);
    row("repeated Update > Rolling Stock", s.repeatedUpdate, m.repeatedUpdate, l.repeatedUpdate, "ms",
        QStringLiteral("growth <= 4.5"), l.repeatedUpdate / m.repeatedUpdate <= 4.5);
    row("repeated Utils > Delete Rolling Stock", s.repeatedUtils, m.repeatedUtils, l.repeatedUtils, "ms",
        QStringLiteral("growth <= 4.5"), l.repeatedUtils / m.repeatedUtils <= 4.5);
    row("first / repeated open", s.firstUpdate / s.repeatedUpdate, m.firstUpdate / m.repeatedUpdate,
        l.firstUpdate / l.repeatedUpdate, "x", QStringLiteral("<= 1.3 at 50,000"),
        m.firstUpdate / m.repeatedUpdate <= 1.3);
    row("idle main window, resident", s.idleMb, m.idleMb, l.idleMb, "MB", QStringLiteral("-"), true);
    row("left after the first list closed", s.afterCloseMb - s.idleMb, m.afterCloseMb - m.idleMb,
        l.afterCloseMb - l.idleMb, "MB", QStringLiteral("<= 10 MB at 50,000"), m.afterCloseMb - m.idleMb <= 10);
    row("left after the last list closed", s.afterLastCloseMb - s.idleMb, m.afterLastCloseMb - m.idleMb,
        l.afterLastCloseMb - l.idleMb, "MB", QStringLiteral("<= 10 MB at 50,000"), m.afterLastCloseMb - m.idleMb <= 10);
    return 0;
}
