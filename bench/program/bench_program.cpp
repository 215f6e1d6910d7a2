// The real program's rolling-stock list as a user meets it, at 5,000, 50,000 and 200,000 items, beside the
// SQLCipher shell's own select of the same rows from the same file in the same run, and beside the program of
// another build (the one before a change) when one is given. Each program folder is started afresh several
// times per size under the X server of $DISPLAY, driven by key strokes (xdotool) and timed by a probe loaded
// into it: from the Enter that chooses the command to the end of the paint that shows the list's rows. No
// memory is handed back by force; the program runs as it is. The programs and the shell run in turns, pinned to
// one processor (benchkit::MeasuredCpu); the two programs go first in turn.
//
// Figures, each printed with its target: the first Update > Rolling Stock after a start (one sample per start:
// median and spread), repeated Update and Utils > Delete lists beside the shell's select started afresh and run
// again with the program's page cache, the first list after a report has closed, the growth from 50,000 to
// 200,000 items beside the shell's, the resident memory left above the idle main window after a list and after
// a report has closed (and what the report itself left, and a second report beyond the first), the memory the
// collection's pages hold (above the idle program on a collection of two items, whose start-up check read next to
// nothing), and at 200,000 items the update and the delete of one item (from the Yes to the next message).
//
//   bench_program [starts] [repeats]    fresh starts per size (default 3), repeated opens per start (default 2)
// Environment: KESTROVA_PROGRAM_DIR the program folder measured; KESTROVA_BENCH_BASELINE (optional) the program
// folder of the build to compare with, which runs on a copy of the very same file, byte for byte, with its
// password setting.
#include "../benchkit.h"
#include "ado/ado.h"
#include "com/com.h"
#include "zaved/interface.h"
#include "rt/msgbox.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::vector<int> Sizes()
{
    // KESTROVA_BENCH_SIZES="a,b,c" (three sizes, the last two compared) for a shorter run.
    std::vector<int> sizes;
    for (const QString& size : qEnvironmentVariable("KESTROVA_BENCH_SIZES").split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(size.toInt());
    return sizes.size() == 3 ? sizes : std::vector<int>{5000, 50000, 200000};
}
const std::vector<int> kSizes = Sizes();
const QString kMain = QStringLiteral("Main Screen Menu");
// The statement the list runs now (its columns, the engine's rows and order), and the engine's LoadEditCar.
const QString kListSelect = QStringLiteral(
    "SELECT ItemID,Manufacturer,RailLine,CarType,CarNumber,Gauge,Curve,CarColor,AccquiredFrom,OriginalCost,"
    "CurrentValue,DateAccquired,Condition,Box,Notes FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;");
const QString kLoadEditCar = QStringLiteral("SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;");

using benchkit::FindWindow;
using benchkit::Keys;
using benchkit::Run;
using benchkit::Sleep;

// Resident memory of the process in MB (VmRSS), once it has stayed within 64 kB for half a second.
double SettledRssMb(qint64 pid)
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
            return now / 1024.0;
        last = now;
    }
    return last / 1024.0;
}

// One program folder to measure, with a work folder of its own (registry, runtime and home folders, log).
struct Program {
    QString name;
    QString folder;
    QString work;
    QString database() const { return folder + QStringLiteral("/voravizu/zaved.ryx"); }
};

// One start of a program, with the probe's lines read as they come.
struct Started {
    QProcess process;
    QString probeFile;
    qint64 probeRead = 0;

    // The next line of the probe that starts with `kind` ("open", "box"), lines of other kinds skipped.
    std::optional<QString> Next(const char* kind, int ms = 180000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QFile f(probeFile);
            if (f.open(QIODevice::ReadOnly) && f.size() > probeRead) {
                f.seek(probeRead);
                const QByteArray line = f.readLine();
                if (line.endsWith('\n')) {
                    probeRead += line.size();
                    if (line.startsWith(kind))
                        return QString::fromUtf8(line.mid(qstrlen(kind) + 1)).trimmed();
                    continue;
                }
            }
            Sleep(20);
        }
        return std::nullopt;
    }
    // The milliseconds of the next list shown; where its first row is on the screen.
    std::optional<double> NextOpen()
    {
        const auto line = Next("open");
        if (!line)
            return std::nullopt;
        const QStringList parts = line->split(QLatin1Char(' '));
        firstRow = parts.mid(2, 2);
        buttons.clear();
        // The buttons of the list's form follow at once.
        for (auto button = Next("button", 2000); button; button = Next("button", 200)) {
            const QStringList b = button->split(QLatin1Char(' '));
            buttons[b.value(0)] = b.mid(1, 2);
        }
        return parts.value(1).toDouble();
    }
    QStringList firstRow;
    std::map<QString, QStringList> buttons;  // name -> x, y on the screen
    // The next message box: its milliseconds after the last key, and its text.
    std::optional<std::pair<double, QString>> NextBox()
    {
        const auto line = Next("box", 60000);
        if (!line)
            return std::nullopt;
        const qsizetype blank = line->indexOf(QLatin1Char(' '));
        return std::make_pair(line->left(blank).toDouble(), line->mid(blank + 1));
    }
};

// What one start measured.
struct Start {
    double first = 0;
    std::vector<double> updates, utils;
    double afterReport = 0;  // the first list opened after the report closed
    double idleMb = 0, afterListMb = 0, afterListsMb = 0, afterReportMb = 0, afterSecondReportMb = 0;
    std::optional<double> updateYes, deleteAsked, deleteYes;  // at the largest size only
    bool ok = true;
};

const QStringList kUpdate = {QStringLiteral("alt+u"), QStringLiteral("Down"), QStringLiteral("Return")};
const QStringList kUtils = {QStringLiteral("alt+u"), QStringLiteral("alt+u"), QStringLiteral("Down"),
                            QStringLiteral("Return")};
const QStringList kCarReport = {QStringLiteral("alt+r"), QStringLiteral("Down"), QStringLiteral("Down"),
                                QStringLiteral("Return")};

// One start of a program: its idle main window and, unless `idleOnly`, its lists, a report, and (with
// `writes`) an update and a delete.
Start StartOnce(const Program& p, int items, int repeats, bool writes, bool idleOnly = false)
{
    Start s;
    Started run;
    run.probeFile = p.work + QStringLiteral("/probe.txt");
    QFile::remove(run.probeFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("KESTROVA_PROGRAM_DIR"));
    env.insert(QStringLiteral("KESTROVA_REGISTRY"), p.work + QStringLiteral("/registry.ini"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), p.work + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("HOME"), p.work + QStringLiteral("/home"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTROVA_PROBE_LIBRARY));
    env.insert(QStringLiteral("KESTROVA_PROBE"), run.probeFile);
    run.process.setProcessEnvironment(env);
    run.process.setStandardOutputFile(p.work + QStringLiteral("/program.log"), QIODevice::Append);
    run.process.setStandardErrorFile(p.work + QStringLiteral("/program.log"), QIODevice::Append);
    benchkit::PinToMeasuredCpu(run.process);
    run.process.start(p.folder + QStringLiteral("/Kestrova"), {});
    if (!run.process.waitForStarted()) {
        s.ok = false;
        return s;
    }
    const qint64 pid = run.process.processId();
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "bench_program: %s: %s at %d items\n", qPrintable(p.name), what, items);
        s.ok = false;
        run.process.kill();
        run.process.waitForFinished();
        return s;
    };
    if (!Keys(QStringLiteral("^Kestrova$"), {QStringLiteral("n")}))  // no backup copy now
        return fail("no backup question");
    if (FindWindow(kMain).isEmpty())
        return fail("no main window");
    Sleep(1500);
    s.idleMb = SettledRssMb(pid);
    if (idleOnly) {
        run.process.kill();
        run.process.waitForFinished();
        return s;
    }

    auto open = [&](const QStringList& menu, bool close = true) -> std::optional<double> {
        if (!Keys(kMain, menu))
            return std::nullopt;
        const auto ms = run.NextOpen();
        Sleep(300);
        if (close)
            Keys(kMain, {QStringLiteral("ctrl+w")});
        return ms;
    };
    const auto first = open(kUpdate);
    if (!first)
        return fail("the first list was not shown");
    s.first = *first;
    s.afterListMb = SettledRssMb(pid);
    for (int i = 0; i < repeats; ++i) {
        const auto u = open(kUpdate);
        const auto d = open(kUtils);
        if (!u || !d)
            return fail("a repeated list was not shown");
        s.updates.push_back(*u);
        s.utils.push_back(*d);
    }
    s.afterListsMb = SettledRssMb(pid);

    // The rolling-stock report, shown and closed, twice.
    for (double* mb : {&s.afterReportMb, &s.afterSecondReportMb}) {
        if (!Keys(kMain, kCarReport) || !run.Next("report"))
            return fail("the report was not shown");
        Sleep(500);
        Keys(kMain, {QStringLiteral("ctrl+w")});
        *mb = SettledRssMb(pid);
    }
    // The lists' pages are still cached: the next list opens as a repeated one does.
    const auto afterReport = open(kUpdate);
    if (!afterReport)
        return fail("the list after the report was not shown");
    s.afterReport = *afterReport;

    if (writes) {
        // The next message box, when its text starts with `prefix`: its milliseconds after the last key; what
        // it said otherwise, in `said`.
        QString shown;
        auto box = [&](const char* prefix, QString* said) -> std::optional<double> {
            const auto next = run.NextBox();
            if (next && next->second.startsWith(QLatin1String(prefix)))
                return next->first;
            *said = next ? next->second : QStringLiteral("no box");
            return std::nullopt;
        };
        // Update: the first item picked by Enter, saved unchanged; Yes to "Is everything correct?" until the
        // message that it is updated (No to editing another closes the form).
        if (!open(kUpdate, false))
            return fail("the update list was not shown");
        Keys(kMain, {QStringLiteral("Return")});
        Sleep(500);
        Keys(kMain, {QStringLiteral("alt+s")});
        if (!box("Is everything correct", &shown))
            return fail(qPrintable(QStringLiteral("no question before the update: ") + shown));
        Keys(QStringLiteral("^Kestrova$"), {QStringLiteral("Return")});  // Yes, the first button
        s.updateYes = box("Rolling Stock Record Updated", &shown);
        if (!s.updateYes)
            return fail(qPrintable(QStringLiteral("not updated: ") + shown));
        Keys(QStringLiteral("^Record Saved Successfully$"), {QStringLiteral("n")});
        Sleep(500);

        // Delete: the first item picked, Delete until the engine's question, Yes until the message.
        if (!open(kUtils, false))
            return fail("the delete list was not shown");
        // This list is picked by a click.
        Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} + run.firstRow +
                                           QStringList{QStringLiteral("click"), QStringLiteral("1")});
        Sleep(500);
        // Clicked (a key would press it only after its animation).
        Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} +
                                           run.buttons[QStringLiteral("cmdDelete")] +
                                           QStringList{QStringLiteral("click"), QStringLiteral("1")});
        s.deleteAsked = box("Delete this Rolling Stock Record", &shown);
        if (!s.deleteAsked)
            return fail(qPrintable(QStringLiteral("no question before the delete: ") + shown));
        Keys(QStringLiteral("WARNING"),
             {QStringLiteral("shift+Tab"), QStringLiteral("Return")});  // Yes, not the default No
        s.deleteYes = box("Rolling Stock Record Deleted", &shown);
        if (!s.deleteYes)
            return fail(qPrintable(QStringLiteral("not deleted: ") + shown));
        Keys(QStringLiteral("^Record Deleted Successfully$"), {QStringLiteral("n")});
        Sleep(500);
    }
    run.process.kill();
    run.process.waitForFinished();
    return s;
}

// A program's figures at one size, over its starts.
struct Figures {
    std::vector<double> first, updates, utils, afterList, afterLists, afterReport, idle, listAfterReport;
    std::vector<double> reportLeft, secondReportLeft;  // above the lists closed before it; above the first report
    std::vector<double> cached, heldAfterReport;       // above the idle program whose page cache is empty
    std::vector<double> updateYes, deleteAsked, deleteYes;
    bool ok = true;
    // `emptyIdleMb`: the idle program's memory on a collection of a few items, its page cache next to empty.
    void Add(const Start& s, double emptyIdleMb)
    {
        ok = ok && s.ok;
        if (!s.ok)
            return;
        first.push_back(s.first);
        listAfterReport.push_back(s.afterReport);
        cached.push_back(s.idleMb - emptyIdleMb);
        heldAfterReport.push_back(s.afterReportMb - emptyIdleMb);
        updates.insert(updates.end(), s.updates.begin(), s.updates.end());
        utils.insert(utils.end(), s.utils.begin(), s.utils.end());
        idle.push_back(s.idleMb);
        afterList.push_back(s.afterListMb - s.idleMb);
        afterLists.push_back(s.afterListsMb - s.idleMb);
        afterReport.push_back(s.afterReportMb - s.idleMb);
        reportLeft.push_back(s.afterReportMb - s.afterListsMb);
        secondReportLeft.push_back(s.afterSecondReportMb - s.afterReportMb);
        if (s.updateYes)
            updateYes.push_back(*s.updateYes);
        if (s.deleteAsked)
            deleteAsked.push_back(*s.deleteAsked);
        if (s.deleteYes)
            deleteYes.push_back(*s.deleteYes);
    }
};

// The shell's select in the same run: a shell started afresh (its first select, its cache of its own size),
// and the same select again in that shell with a page cache as large as the program's (the repeated open's
// case).
struct Shell {
    std::vector<double> first, again, all;
};

// `runs` more of each into `shell`.
void ShellSelects(const QString& database, int runs, Shell& shell)
{
    const QByteArray key = benchkit::RawKey(database);
    const qint64 cacheKb = ado::PageCacheKb(QFileInfo(database).size());
    for (int i = 0; i < runs; ++i) {
        const std::vector<double> ms = benchkit::ShellMs(database, key, {kListSelect, kListSelect},
                                                         QStringLiteral("PRAGMA cache_size = -%1;").arg(cacheKb));
        const std::vector<double> all = benchkit::ShellMs(database, key, {kLoadEditCar});
        if (ms.size() == 2) {
            shell.first.push_back(ms[0]);
            shell.again.push_back(ms[1]);
        }
        if (!all.empty())
            shell.all.push_back(all[0]);
    }
}

const char* Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

// One item of rolling stock stored by the program's own engine, and whether the filler stores its items alike:
// every column of the same kind of value.
bool EngineStoresAsTheFiller(const Program& p, const QString& connect)
{
    qputenv("KESTROVA_REGISTRY", (p.work + QStringLiteral("/registry.ini")).toLocal8Bit());
    auto engine = com::CreateObjectFrom<_Engine>(QString::fromLatin1(zaved::kClsidEngine),
                                                 p.folder + QStringLiteral("/libzaved.so"));
    if (!engine)
        return false;
    QStringList text = {QStringLiteral("KSR-1"),
                        QStringLiteral("Lionel"),
                        QStringLiteral("Santa Fe"),
                        QStringLiteral("Box Car"),
                        QStringLiteral("4411"),
                        QStringLiteral("O-27"),
                        QStringLiteral("O-31"),
                        QStringLiteral("Red and Silver"),
                        QStringLiteral("York Train Show"),
                        QStringLiteral("Bought with the matching caboose; small scratch on the roof"),
                        QStringLiteral("Good"),
                        QStringLiteral("YES"),
                        QString()};
    QDate date(2001, 2, 3);
    std::vector<double> money = {12.5, 15.63, 0};
    if (!engine->AddCar(text, date, money))
        return false;
    engine.reset();
    benchkit::StoreCars(connect, 2, 2);
    ado::Connection con;
    con.ConnectionString = connect;
    con.Open();
    QStringList kinds[2];
    for (int n = 0; n < 2; ++n) {
        ado::RecordsetPtr row = con.Execute(QStringLiteral("SELECT * FROM tblMain WHERE ItemID = ?"),
                                            {QStringLiteral("KSR-%1").arg(n + 1)});
        QStringList columns;
        for (int c = 0; c < row->FieldCount(); ++c)
            columns << row->FieldName(c);
        for (const QString& column : columns)
            kinds[n] << con.Execute(QStringLiteral("SELECT typeof(%1) FROM tblMain WHERE ItemID = ?").arg(column),
                                    {QStringLiteral("KSR-%1").arg(n + 1)})
                            ->Fields(0)
                            .toString();
    }
    con.Close();
    return kinds[0] == kinds[1];
}

bool SetUp(Program& p, const QString& from)
{
    if (!benchkit::CopyTree(from, p.folder))
        return false;
    for (const char* sub : {"/runtime", "/home"})
        QDir().mkpath(p.work + QLatin1String(sub));
    QFile::setPermissions(p.work + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess kregsvr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_REGISTRY"), p.work + QStringLiteral("/registry.ini"));
    kregsvr.setProcessEnvironment(env);
    kregsvr.start(p.folder + QStringLiteral("/kregsvr"),
                  {QStringLiteral("/s"), p.folder + QStringLiteral("/libzaved.so")});
    return kregsvr.waitForFinished(30000) && kregsvr.exitCode() == 0;
}

// The collection of `from` in the folder of `to`: the database file as it is, byte for byte, and the password
// setting that opens it, so that both programs read the same pages.
bool CopyCollection(const Program& from, const Program& to)
{
    const QString setting = QStringLiteral("/voravizu/zaved.ini");
    for (const auto& [source, target] :
         {std::pair{from.database(), to.database()}, std::pair{from.folder + setting, to.folder + setting}}) {
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return false;
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 2;
    if (qEnvironmentVariable("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "bench_program: needs an X server (bench/run.sh starts one)\n");
        return 1;
    }
    if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        std::fprintf(stderr, "bench_program: no session bus: the program forks dbus-launch after its start and the "
                             "lists it opens next read high (bench/run.sh runs it under dbus-run-session)\n");
    rt::SetMsgBoxHook([](const rt::MsgBoxRequest& box) {
        std::fprintf(stderr, "bench_program: message: %s\n", qPrintable(box.prompt));
        return rt::Answer::OK;
    });
    QTemporaryDir dir;
    std::vector<Program> programs;
    programs.push_back(
        {QStringLiteral("now"), dir.path() + QStringLiteral("/now/program"), dir.path() + QStringLiteral("/now")});
    const QString baseline = qEnvironmentVariable("KESTROVA_BENCH_BASELINE");
    if (!baseline.isEmpty())
        programs.push_back({QStringLiteral("before"), dir.path() + QStringLiteral("/before/program"),
                            dir.path() + QStringLiteral("/before")});
    for (Program& p : programs)
        if (!SetUp(p, p.name == QLatin1String("now") ? qEnvironmentVariable("KESTROVA_PROGRAM_DIR") : baseline)) {
            std::fprintf(stderr, "bench_program: cannot set up the program folder %s\n", qPrintable(p.name));
            return 1;
        }
    const Program& now = programs.front();
    auto connect = [](const Program& p) {
        return ado::DatabaseConnectionString(p.database(), ado::ReadPasswordSetting(p.database()));
    };
    benchkit::StoreOwner(connect(now));
    const bool alike = EngineStoresAsTheFiller(now, connect(now));
    int stored = 2;  // the items that EngineStoresAsTheFiller stored

    // The idle program before the collection is filled: the start-up check's pages of a few items, the
    // reference that shows what the page cache of a large collection holds.
    std::map<QString, double> emptyIdle;
    if (programs.size() > 1 && !CopyCollection(now, programs[1])) {
        std::fprintf(stderr, "bench_program: cannot copy the collection\n");
        return 1;
    }
    // The programs take turns, and which of them goes first changes from one turn to the next, so that neither
    // always meets the machine as the other leaves it.
    int turn = 0;
    auto inTurn = [&programs, &turn] {
        std::vector<const Program*> order;
        for (const Program& p : programs)
            order.push_back(&p);
        if (turn++ % 2)
            std::reverse(order.begin(), order.end());
        return order;
    };
    std::map<QString, std::vector<double>> idle;
    for (int i = 0; i < starts; ++i)
        for (const Program* p : inTurn()) {
            const Start s = StartOnce(*p, stored, 0, false, true);
            if (!s.ok)
                return 1;
            idle[p->name].push_back(s.idleMb);
        }
    for (const Program& p : programs)
        emptyIdle[p.name] = benchkit::Median(idle[p.name]);

    std::map<QString, std::vector<Figures>> figures;  // program -> per size
    std::vector<Shell> shells;
    std::vector<qint64> fileBytes;
    for (int items : kSizes) {
        benchkit::StoreCars(connect(now), stored + 1, items, 12345u + uint32_t(stored + 1));
        stored = items;
        if (programs.size() > 1 && !CopyCollection(now, programs[1])) {
            std::fprintf(stderr, "bench_program: cannot copy the collection\n");
            return 1;
        }
        fileBytes.push_back(QFileInfo(now.database()).size());
        std::fprintf(stderr, "bench_program: %d items (%.1f MB)\n", items, fileBytes.back() / 1048576.0);
        for (Program& p : programs)
            figures[p.name].emplace_back();
        // The programs and the shell in turns, so that each sees the machine as the others do.
        shells.emplace_back();
        for (int i = 0; i < starts; ++i) {
            for (const Program* p : inTurn()) {
                const bool writes = items == kSizes[2] && i == starts - 1;
                figures[p->name].back().Add(StartOnce(*p, items, repeats, writes), emptyIdle[p->name]);
                if (!figures[p->name].back().ok)
                    return 1;
            }
            ShellSelects(now.database(), 2, shells.back());
        }
    }

    using benchkit::Median;
    std::printf("the real program's rolling-stock list; %d fresh starts per size, %d repeated opens per start; "
                "median (min-max) in ms unless said; the programs and the shell %s\n",
                starts, repeats, qPrintable(benchkit::PinnedWhere()));
    std::printf("rows stored as the program stores them (a row of the engine's and of the filler alike): %s\n\n",
                alike ? "yes" : "NO");
    std::printf("%-52s", "");
    for (size_t i = 0; i < std::size(kSizes); ++i)
        std::printf(" %22s",
                    qPrintable(QStringLiteral("%L1 (%2 MB)").arg(kSizes[i]).arg(fileBytes[i] / 1048576.0, 0, 'f', 1)));
    std::printf("\n");
    auto row = [&](const QString& what, auto values) {
        std::printf("%-52s", qPrintable(what));
        for (size_t i = 0; i < std::size(kSizes); ++i)
            std::printf(" %22s", qPrintable(benchkit::MedianAndSpread(values(i), 1)));
        std::printf("\n");
    };
    row(QStringLiteral("shell: select, fresh shell"), [&](size_t i) { return shells[i].first; });
    row(QStringLiteral("shell: same select again, program's cache"), [&](size_t i) { return shells[i].again; });
    row(QStringLiteral("shell: LoadEditCar (SELECT *), fresh shell"), [&](size_t i) { return shells[i].all; });
    for (const Program& p : programs) {
        const auto& f = figures[p.name];
        row(p.name + QStringLiteral(": first Update list after start"), [&](size_t i) { return f[i].first; });
        row(p.name + QStringLiteral(": repeated Update list"), [&](size_t i) { return f[i].updates; });
        row(p.name + QStringLiteral(": repeated Utils list"), [&](size_t i) { return f[i].utils; });
        row(p.name + QStringLiteral(": first Update list after a report"),
            [&](size_t i) { return f[i].listAfterReport; });
        row(p.name + QStringLiteral(": idle main window, MB"), [&](size_t i) { return f[i].idle; });
        row(p.name + QStringLiteral(": left after the first list, MB"), [&](size_t i) { return f[i].afterList; });
        row(p.name + QStringLiteral(": left after the last list, MB"), [&](size_t i) { return f[i].afterLists; });
        row(p.name + QStringLiteral(": left after the report, MB"), [&](size_t i) { return f[i].afterReport; });
        row(p.name + QStringLiteral(": of it the report's own, MB"), [&](size_t i) { return f[i].reportLeft; });
        row(p.name + QStringLiteral(": left after a second report, more, MB"),
            [&](size_t i) { return f[i].secondReportLeft; });
        row(p.name + QStringLiteral(": idle, above idle at 2 items, MB"), [&](size_t i) { return f[i].cached; });
        row(p.name + QStringLiteral(": after the report, above idle at 2 items, MB"),
            [&](size_t i) { return f[i].heldAfterReport; });
    }
    std::printf("%-52s", "page cache's bound, MB");
    for (size_t i = 0; i < std::size(kSizes); ++i)
        std::printf(" %22.1f", double(ado::PageCacheKb(quint64(fileBytes[i]))) / 1024.0);
    std::printf("\n");

    std::printf("\ntargets (the program now%s)\n", programs.size() > 1 ? ", beside the build before" : "");
    const Figures& m = figures[QStringLiteral("now")][1];
    const Figures& l = figures[QStringLiteral("now")][2];
    const Shell& sm = shells[1];
    const Shell& sl = shells[2];
    auto target = [](const QString& what, const QString& figure, const QString& bound, bool ok) {
        std::printf("  %-62s %-30s %-24s %s\n", qPrintable(what), qPrintable(figure), qPrintable(bound), Verdict(ok));
    };
    // A figure printed beside the targets, with no target of its own.
    auto information = [](const QString& what, const QString& figure) {
        std::printf("  %-62s %-30s %s\n", qPrintable(what), qPrintable(figure), "(for information)");
    };
    auto x = [](double v) { return QStringLiteral("%1x").arg(v, 0, 'f', 2); };
    // The sizes compared, as the targets name them.
    const QString mid = QStringLiteral("%L1").arg(kSizes[1]);
    const QString large = QStringLiteral("%L1").arg(kSizes[2]);
    const double repeated = Median(m.updates);
    target(mid + QStringLiteral(": repeated open / shell's select (fresh shell)"), x(repeated / Median(sm.first)),
           QStringLiteral("<= 1.3x"), repeated <= 1.3 * Median(sm.first));
    // Beside the shell's same select run again with the program's cache size: both sides' pages in memory.
    target(mid + QStringLiteral(": repeated open / shell's select again (same cache)"), x(repeated / Median(sm.again)),
           QStringLiteral("<= 1.3x"), repeated <= 1.3 * Median(sm.again));
    const double repeatedLarge = Median(l.updates);
    target(large + QStringLiteral(": repeated open / shell's select again (same cache)"),
           x(repeatedLarge / Median(sl.again)), QStringLiteral("<= 1.2x"), repeatedLarge <= 1.2 * Median(sl.again));
    if (programs.size() > 1) {
        const double before = Median(figures[QStringLiteral("before")][1].updates);
        target(mid + QStringLiteral(": repeated open, now / before"),
               QStringLiteral("%1 / %2 ms").arg(repeated, 0, 'f', 0).arg(before, 0, 'f', 0),
               QStringLiteral("now <= before"), repeated <= before);
    }
    target(mid + QStringLiteral(": first open / repeated open"), x(Median(m.first) / repeated),
           QStringLiteral("<= 1.3x"), Median(m.first) <= 1.3 * repeated);
    information(mid + QStringLiteral(": first open after a report closed / repeated open"),
                x(Median(m.listAfterReport) / repeated));
    target(large + QStringLiteral(": first open after a report closed / repeated open"),
           x(Median(l.listAfterReport) / repeatedLarge), QStringLiteral("<= 1.1x"),
           Median(l.listAfterReport) <= 1.1 * repeatedLarge);
    const double growth = Median(l.updates) / repeated;
    const double shellGrowth = Median(sl.first) / Median(sm.first);
    const double shellGrowthAgain = Median(sl.again) / Median(sm.again);
    target(
        QStringLiteral("growth %1 -> %2: repeated open / shell's").arg(mid, large),
        QStringLiteral("%1 / %2 = %3").arg(growth, 0, 'f', 2).arg(shellGrowth, 0, 'f', 2).arg(x(growth / shellGrowth)),
        QStringLiteral("<= 1.1x"), growth <= 1.1 * shellGrowth);
    information(QStringLiteral("growth %1 -> %2: beside the shell's select again").arg(mid, large),
                QStringLiteral("%1 / %2 = %3")
                    .arg(growth, 0, 'f', 2)
                    .arg(shellGrowthAgain, 0, 'f', 2)
                    .arg(x(growth / shellGrowthAgain)));
    const double updateYes = Median(l.updateYes), deleteAsked = Median(l.deleteAsked), deleteYes = Median(l.deleteYes);
    target(large + QStringLiteral(": update, Yes to the message"),
           QStringLiteral("%1 ms, one start").arg(updateYes, 0, 'f', 1), QStringLiteral("< 50 ms"),
           updateYes >= 0 && updateYes < 50);
    target(large + QStringLiteral(": delete, Yes to the message"),
           QStringLiteral("%1 ms, one start").arg(deleteYes, 0, 'f', 1), QStringLiteral("< 50 ms"),
           deleteYes >= 0 && deleteYes < 50);
    target(large + QStringLiteral(": delete, Delete clicked to the question"),
           QStringLiteral("%1 ms, one start").arg(deleteAsked, 0, 'f', 1), QStringLiteral("< 50 ms"),
           deleteAsked >= 0 && deleteAsked < 50);
    target(mid + QStringLiteral(": memory left after the lists closed"),
           QStringLiteral("%1 MB").arg(std::max(Median(m.afterList), Median(m.afterLists)), 0, 'f', 1),
           QStringLiteral("<= 10 MB"), std::max(Median(m.afterList), Median(m.afterLists)) <= 10);
    // What the report itself leaves, beyond what the lists opened before it left (which the target above bounds):
    // the first report of a run also loads, for good, the print support that tells it the default printer's
    // paper (some 4 MB of libraries and their data, at any size); a second report leaves next to nothing more.
    // Counted from the idle window, the figure would hold the lists' memory twice over.
    target(mid + QStringLiteral(": memory the report left after it closed"),
           QStringLiteral("%1 MB (%2 MB with the lists')")
               .arg(Median(m.reportLeft), 0, 'f', 1)
               .arg(Median(m.afterReport), 0, 'f', 1),
           QStringLiteral("<= 10 MB"), Median(m.reportLeft) <= 10);
    target(mid + QStringLiteral(": memory a second report left beyond the first"),
           QStringLiteral("%1 MB").arg(Median(m.secondReportLeft), 0, 'f', 1), QStringLiteral("<= 1 MB"),
           Median(m.secondReportLeft) <= 1);
    // The same memory above the idle program on a collection of two items, whose start-up read next to nothing:
    // the idle program of the same size holds the pages its start-up read already, which the figure above leaves
    // out. This one shows the page cache that the report leaves, beside what the page cache may hold.
    for (size_t i : {size_t(1), size_t(2)}) {
        const auto held = [&](const char* name) {
            return Median(figures[QString::fromLatin1(name)][i].heldAfterReport);
        };
        QString figure = QStringLiteral("%1 MB").arg(held("now"), 0, 'f', 1);
        if (programs.size() > 1)
            figure += QStringLiteral(", before %1 MB").arg(held("before"), 0, 'f', 1);
        information(QStringLiteral("%L1: memory after the report, above idle at 2 items").arg(kSizes[i]),
                    figure + QStringLiteral(" (page cache's bound %1 MB)")
                                 .arg(double(ado::PageCacheKb(quint64(fileBytes[i]))) / 1024.0, 0, 'f', 1));
    }
    if (programs.size() > 1) {
        const Figures& b = figures[QStringLiteral("before")][2];
        std::printf("  before, %s: update Yes to message %.1f ms, Delete clicked to question %.1f ms, Yes to message "
                    "%.1f ms\n",
                    qPrintable(large), Median(b.updateYes), Median(b.deleteAsked), Median(b.deleteYes));
    }
    return 0;
}
