// The start-up check of the collection database at 50,000 and 200,000 items, and the first list read after it,
// beside the SQLCipher shell's PRAGMA quick_check of the same file in the same run (a shell started afresh with
// the library's own page cache, and one given the page cache the program sizes for the file). The check runs
// with either page cache, and the read of the rolling-stock list (the Update list's statement, through the data
// layer, on the handle the check left idle) follows it: a check with the library's cache costs what the shell's
// does, and leaves the list to read and decrypt every page itself; one with the program's cache costs more, and
// leaves the pages to the list. ado::CheckDatabase, as built, is timed too.
// Each check runs in a process of its own started afresh, as the program's start makes it: the memory its page
// cache takes is new to the process, as it is to the shell. The key is derived beforehand on both sides (the
// shell is given the raw key; the layer's process opens the file once and finds it touched since, so that it
// opens it afresh without the handle the first open left idle). All run in turns, pinned to one processor
// (benchkit::MeasuredCpu).
//   bench_check [runs]                        checks per size and kind (default 7)
//   bench_check --once <file> <kind>          one check (built, program, library) and, but for the built one,
//                                             the list after it: their milliseconds on the standard output
#include "../benchkit.h"
#include "ado/ado.h"
#include "rt/app.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace {

const ado::CheckOptions kStartUp{.file = {},
                                 .thorough = false,
                                 .tables = {QStringLiteral("tblMain"), QStringLiteral("tblOwner")}};
const QString kListSelect = QStringLiteral(
    "SELECT ItemID,Manufacturer,RailLine,CarType,CarNumber,Gauge,Curve,CarColor,AccquiredFrom,OriginalCost,"
    "CurrentValue,DateAccquired,Condition,Box,Notes FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;");
const QStringList kKinds = {QStringLiteral("built"), QStringLiteral("program"), QStringLiteral("library")};

double Ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One check of the kind `kind` in this process, and the list after it: their milliseconds, or nothing when the
// check found trouble.
std::vector<double> CheckOnce(const QString& file, const QString& kind)
{
    const QString connect = ado::DatabaseConnectionString(file, ado::ReadPasswordSetting(file));
    ado::Connection con;
    con.ConnectionString = connect;
    con.Open();  // derives the key, which the process keeps
    con.Close();
    const QByteArray encoded = QFile::encodeName(file);
    ::utimensat(AT_FDCWD, encoded.constData(), nullptr, 0);
    QElapsedTimer timer;
    timer.start();
    if (kind == QLatin1String("built")) {
        const ado::DatabaseCheck check = ado::CheckDatabase(connect, kStartUp);
        if (check.trouble != ado::Trouble::None) {
            std::fprintf(stderr, "bench_check: the check failed: %s\n", qPrintable(check.description));
            return {};
        }
        return {Ms(timer)};
    }
    con.Open();
    if (kind == QLatin1String("library"))
        con.Execute(QStringLiteral("PRAGMA cache_size = -2000"));
    const ado::RecordsetPtr result = con.Execute(QStringLiteral("PRAGMA quick_check"));
    if (!result || result->Fields(0).toString() != QLatin1String("ok"))
        return {};
    con.Close();
    const double check = Ms(timer);
    timer.restart();
    con.Open();
    const ado::RecordsetPtr rows = con.Execute(kListSelect);
    con.Close();
    return {check, Ms(timer)};
}

// The same in a process started afresh; nothing when it failed.
std::vector<double> CheckInNewProcess(const QString& file, const QString& kind)
{
    QProcess once;
    benchkit::PinToMeasuredCpu(once);
    once.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), file, kind});
    if (!once.waitForFinished(300000) || once.exitCode() != 0)
        return {};
    std::vector<double> ms;
    for (const QString& figure :
         QString::fromLatin1(once.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ms.push_back(figure.toDouble());
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    rt::PinLocalTimeZone();  // as the program does
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--once") == 0) {
        const std::vector<double> ms = CheckOnce(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
        for (const double figure : ms)
            std::printf("%.3f ", figure);
        std::printf("\n");
        return ms.empty() ? 1 : 0;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString built = qEnvironmentVariable("KESTROVA_PROGRAM_DIR") + QStringLiteral("/voravizu");
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/zaved.ryx");
    if (!QFile::copy(built + QStringLiteral("/zaved.ryx"), file) ||
        !QFile::copy(built + QStringLiteral("/zaved.ini"), dir.path() + QStringLiteral("/zaved.ini"))) {
        std::fprintf(stderr, "bench_check: no built database under %s\n", qPrintable(built));
        return 1;
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString connect = ado::DatabaseConnectionString(file, ado::ReadPasswordSetting(file));
    benchkit::StoreOwner(connect);
    const QByteArray rawKey = benchkit::RawKey(file);

    const std::vector<int> sizes{50000, 200000};
    struct Figures {
        std::map<QString, std::vector<double>> check, list;
        std::vector<double> shell, shellProgramCache;
        double mb = 0, cacheMb = 0;
    };
    std::vector<Figures> figures;
    int stored = 0;
    for (const int items : sizes) {
        benchkit::StoreCars(connect, stored + 1, items, 12345u + uint32_t(stored + 1));
        stored = items;
        Figures f;
        const qint64 bytes = QFileInfo(file).size();
        f.mb = double(bytes) / 1048576.0;
        f.cacheMb = double(ado::PageCacheKb(quint64(bytes))) / 1024.0;
        const QString programCache = QStringLiteral("PRAGMA cache_size = -%1;").arg(ado::PageCacheKb(quint64(bytes)));
        for (int i = 0; i < runs; ++i) {
            for (const QString& kind : kKinds) {
                const std::vector<double> ms = CheckInNewProcess(file, kind);
                if (ms.empty()) {
                    std::fprintf(stderr, "bench_check: the check (%s) failed\n", qPrintable(kind));
                    return 1;
                }
                f.check[kind].push_back(ms[0]);
                if (ms.size() > 1)
                    f.list[kind].push_back(ms[1]);
            }
            const std::vector<double> shell = benchkit::ShellMs(file, rawKey, {QStringLiteral("PRAGMA quick_check;")});
            const std::vector<double> shellProgramCache = benchkit::ShellMs(file, rawKey,
                                                                            {QStringLiteral("PRAGMA quick_check;")},
                                                                            programCache);
            if (shell.empty() || shellProgramCache.empty()) {
                std::fprintf(stderr, "bench_check: the sqlcipher shell failed\n");
                return 1;
            }
            f.shell.push_back(shell.front());
            f.shellProgramCache.push_back(shellProgramCache.front());
        }
        figures.push_back(std::move(f));
    }

    std::printf("the start-up check of the database, and the first list read after it, beside the shell's PRAGMA "
                "quick_check; %d checks per size and kind; median (min-max) in ms; %s\n\n",
                runs, qPrintable(benchkit::PinnedWhere()));
    std::printf("%-58s", "");
    for (size_t i = 0; i < sizes.size(); ++i)
        std::printf(" %22s", qPrintable(QStringLiteral("%L1 (%2 MB)").arg(sizes[i]).arg(figures[i].mb, 0, 'f', 1)));
    std::printf("\n");
    auto row = [&](const char* what, auto values) {
        std::printf("%-58s", what);
        for (const Figures& f : figures)
            std::printf(" %22s", qPrintable(benchkit::MedianAndSpread(values(f), 1)));
        std::printf("\n");
    };
    const QString b = kKinds[0], p = kKinds[1], l = kKinds[2];
    row("start-up check as built (ado::CheckDatabase)", [&](const Figures& f) { return f.check.at(b); });
    row("quick_check, the program's page cache", [&](const Figures& f) { return f.check.at(p); });
    row("  then the first list's read", [&](const Figures& f) { return f.list.at(p); });
    row("quick_check, the library's page cache", [&](const Figures& f) { return f.check.at(l); });
    row("  then the first list's read", [&](const Figures& f) { return f.list.at(l); });
    row("shell: PRAGMA quick_check, its own page cache", [](const Figures& f) { return f.shell; });
    row("shell: PRAGMA quick_check, the program's page cache", [](const Figures& f) { return f.shellProgramCache; });
    std::printf("%-58s", "the program's page cache, MB");
    for (const Figures& f : figures)
        std::printf(" %22.1f", f.cacheMb);
    std::printf("\n");
    return 0;
}
