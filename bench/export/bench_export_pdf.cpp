// The first Export PDF after start, as a user meets it: the built Kestrova is started afresh several times under
// the X server of $DISPLAY, its Locomotive Report opened and Export to PDF pressed from the keyboard (xdotool),
// and a probe loaded into it times the press of Space on the button to the file dialog painted. Figures: the
// first Export PDF of each start (median and slowest) against its target of under a second, and a repeated one.
//   bench_export_pdf [starts]    program starts (default 5)
#include "../benchkit.h"
#include "ado/ado.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const QString kMain = QStringLiteral("Main Screen Menu");
const QString kDialog = QStringLiteral("^Export to PDF$");

// Locomotives KSL-1 to KSL-<count>: a report of a few pages.
void StoreLocomotives(const QString& connect, int count)
{
    ado::Connection con;
    con.ConnectionString = connect;
    con.Open();
    con.BeginTrans();
    for (int n = 1; n <= count; ++n)
        con.Execute(QStringLiteral("INSERT INTO tblMain (ItemID, Manufacturer, RailLine, CarType, CarNumber, FullSet, "
                                   "Car, Loco, Track, Accessory, OriginalCost, CurrentValue) VALUES "
                                   "(?, 'Lionel', 'Erie', 'Diesel', ?, 'NO', 'NO', 'YES', 'NO', 'NO', 1, 2)"),
                    {QStringLiteral("KSL-%1").arg(n), QString::number(n)});
    con.CommitTrans();
    con.Close();
}

// The milliseconds of the next file dialog painted, as the probe wrote them.
std::optional<double> NextDialog(const QString& probeFile, qint64& read)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        QFile f(probeFile);
        if (f.open(QIODevice::ReadOnly) && f.size() > read) {
            f.seek(read);
            const QByteArray line = f.readLine();
            if (line.endsWith('\n')) {
                read += line.size();
                return line.trimmed().split(' ').last().toDouble();
            }
        }
        benchkit::Sleep(20);
    }
    return std::nullopt;
}

struct Start {
    double first = 0, repeated = 0;
    bool ok = false;
};

// One start of the program: the first Export PDF, then a second one.
Start Measure(const QString& folder, const QString& work)
{
    Start s;
    const QString probeFile = work + QStringLiteral("/probe.txt");
    QFile::remove(probeFile);
    qint64 read = 0;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("KESTROVA_PROGRAM_DIR"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTROVA_EXPORT_PROBE_LIBRARY));
    env.insert(QStringLiteral("KESTROVA_PROBE"), probeFile);
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(work + QStringLiteral("/program.log"), QIODevice::Append);
    program.setStandardErrorFile(work + QStringLiteral("/program.log"), QIODevice::Append);
    program.start(folder + QStringLiteral("/Kestrova"), {});
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "bench_export_pdf: %s\n", what);
        program.kill();
        program.waitForFinished();
        return s;
    };
    if (!program.waitForStarted())
        return fail("the program did not start");
    if (!benchkit::Keys(QStringLiteral("^Kestrova$"), {QStringLiteral("n")}))  // no backup copy now
        return fail("no backup question");
    // The Locomotive Report, its pages taking the keyboard; back to Export to PDF and press it.
    if (!benchkit::Keys(kMain, {QStringLiteral("alt+r"), QStringLiteral("Return"), QStringLiteral("shift+Tab"),
                                QStringLiteral("space")}))
        return fail("no main window");
    const auto first = NextDialog(probeFile, read);
    if (!first || !benchkit::Keys(kDialog, {QStringLiteral("Escape")}))
        return fail("the first Export PDF showed no file dialog");
    if (!benchkit::Keys(kMain, {QStringLiteral("space")}))  // the button has the focus again
        return fail("no main window after the dialog");
    const auto repeated = NextDialog(probeFile, read);
    if (!repeated)
        return fail("the second Export PDF showed no file dialog");
    benchkit::Keys(kDialog, {QStringLiteral("Escape")});
    program.kill();
    program.waitForFinished();
    s = {.first = *first, .repeated = *repeated, .ok = true};
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (qEnvironmentVariable("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "bench_export_pdf: needs an X server (bench/run.sh starts one)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString work = dir.path();
    const QString folder = work + QStringLiteral("/program");
    if (!benchkit::UseProgramFolder(work, folder)) {
        std::fprintf(stderr, "bench_export_pdf: cannot copy the program folder or register its engine\n");
        return 1;
    }
    const QString database = folder + QStringLiteral("/voravizu/zaved.ryx");
    const QString connect = ado::DatabaseConnectionString(database, ado::ReadPasswordSetting(database));
    benchkit::StoreOwner(connect);
    StoreLocomotives(connect, 40);

    std::vector<double> firsts, repeats;
    for (int i = 0; i < starts; ++i) {
        const Start s = Measure(folder, work);
        if (!s.ok)
            return 1;
        firsts.push_back(s.first);
        repeats.push_back(s.repeated);
    }
    const double slowest = *std::max_element(firsts.begin(), firsts.end());
    std::printf("Export PDF from the Locomotive Report, Space on the button to the file dialog painted, %d starts\n",
                starts);
    std::printf("%-36s %10s %10s   %s\n", "", "median", "slowest", "target");
    std::printf("%-36s %7.1f ms %7.1f ms   every one < 1000 ms: %s\n", "first Export PDF after start",
                benchkit::Median(firsts), slowest, slowest < 1000 ? "ok" : "OVER TARGET");
    std::printf("%-36s %7.1f ms %7.1f ms   -\n", "repeated Export PDF", benchkit::Median(repeats),
                *std::max_element(repeats.begin(), repeats.end()));
    return 0;
}
