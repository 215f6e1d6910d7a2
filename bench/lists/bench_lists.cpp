// The item pick list at scale, for 5,000 and 50,000 rolling-stock items in one run: from the Update (and
// Utils) command to the list shown, the memory the list keeps per item, and one header-click sort, beside
// the SQLCipher shell selecting the same rows. Prints medians, each figure's target, and the 50,000 / 5,000
// ratio.
//   bench_lists [runs]    runs of each figure (default 5)
#include "../benchkit.h"
#include "ado/ado.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/msgbox.h"
#include "shell/EngineStartup.h"
#include "shell/frmMain.h"
#include "wiring.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* const kSelectCars = "SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;";
constexpr int kCostColumn = 9;          // "Cost" in the rolling-stock lists
constexpr int kManufacturerColumn = 1;  // "Manufacturer"

// A copy of the built program folder with a registry of its own and the engine registered in it; it is the
// program folder and the current folder from here on.
bool SetUpProgramFolder(const QString& folder)
{
    if (!benchkit::CopyTree(qEnvironmentVariable("KESTROVA_PROGRAM_DIR"), folder))
        return false;
    const QString registry = folder + QStringLiteral("/.registry/registry.ini");
    QDir().mkpath(QFileInfo(registry).absolutePath());
    qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
    QProcess kregsvr;
    kregsvr.start(folder + QStringLiteral("/kregsvr"), {QStringLiteral("/s"), folder + QStringLiteral("/libzaved.so")});
    if (!kregsvr.waitForFinished(30000) || kregsvr.exitCode() != 0)
        return false;
    rt::SetAppPath(folder);
    QDir::setCurrent(folder);
    return true;
}

// The SQLCipher shell's select of the rows the list shows, in a shell started afresh (its own timer).
double ShellMs(const QString& file, const QByteArray& rawKey)
{
    const std::vector<double> ms = benchkit::ShellMs(file, rawKey, {QString::fromLatin1(kSelectCars)});
    return ms.empty() ? -1 : ms.front();
}

// Notes when the named list's rows have been painted.
class PaintWatch : public QObject {
public:
    QString list;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* view = qobject_cast<QAbstractItemView*>(watched->parent()))
                if (view->viewport() == watched && view->objectName() == list)
                    painted = true;
        return false;
    }
};

// Resident memory in bytes (VmRSS): the list's rows are mapped from the system, not taken from the heap.
size_t Resident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return size_t(line.mid(6).trimmed().split(' ').first().toLongLong()) * 1024;
    return 0;
}

void CloseForms(frmMain& main)
{
    main.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

bool WaitForPaint(PaintWatch& watch)
{
    QElapsedTimer timer;
    timer.start();
    while (!watch.painted && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.painted;
}

struct Shown {
    double ms = 0;
    double bytesPerItem = 0;
    int rows = 0;
};

// The menu command until the list's rows are painted; the resident memory the open form adds, per item.
Shown OpenList(frmMain& main, PaintWatch& watch, const char* command, const char* form, const char* list, int items)
{
    CloseForms(main);
    const size_t before = Resident();
    watch.list = QString::fromLatin1(list);
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    main.action(QString::fromLatin1(command))->trigger();
    WaitForPaint(watch);
    Shown shown;
    shown.ms = timer.nsecsElapsed() / 1e6;
    shown.bytesPerItem = (double(Resident()) - double(before)) / items;
    if (QWidget* f = main.FindChildForm(QString::fromLatin1(form)))
        if (auto* view = f->findChild<QAbstractItemView*>(QString::fromLatin1(list)))
            shown.rows = view->model()->rowCount();
    return shown;
}

// One header click on the open list until it is painted again.
double SortMs(frmMain& main, PaintWatch& watch, const char* form, const char* list, int column)
{
    QWidget* f = main.FindChildForm(QString::fromLatin1(form));
    auto* view = f ? f->findChild<QTreeView*>(QString::fromLatin1(list)) : nullptr;
    if (!view)
        return -1;
    watch.list = QString::fromLatin1(list);
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    emit view->header()->sectionClicked(column);
    WaitForPaint(watch);
    return timer.nsecsElapsed() / 1e6;
}

// One engine read on its own, the recordset closed after it.
double EngineMs(const std::function<ado::RecordsetPtr()>& read)
{
    QElapsedTimer timer;
    timer.start();
    ado::RecordsetPtr rs = read();
    if (rs)
        rs->Close();
    return timer.nsecsElapsed() / 1e6;
}

struct Figures {
    int items = 0;
    double shell = 0, refresh = 0, read = 0, update = 0, utils = 0, bytes = 0, sortCost = 0, sortText = 0;
    bool rowsOk = true;
};

Figures Measure(frmMain& main, PaintWatch& watch, const QString& dbFile, const QByteArray& key, int items, int runs)
{
    Figures f;
    f.items = items;
    std::vector<double> shell, refresh, read, update, utils, bytes, sortCost, sortText;
    for (int run = 0; run < runs; ++run) {
        shell.push_back(ShellMs(dbFile, key));
        refresh.push_back(EngineMs([] { return objEngine->RefreshFirst(&_Engine::RefreshCars); }));
        read.push_back(EngineMs([] { return objEngine->LoadEditCar(); }));
        const Shown u = OpenList(main, watch, "mnuEditCar", "frmEditCar", "lvCars", items);
        update.push_back(u.ms);
        bytes.push_back(u.bytesPerItem);
        f.rowsOk = f.rowsOk && u.rows == items;
        sortCost.push_back(SortMs(main, watch, "frmEditCar", "lvCars", kCostColumn));
        sortText.push_back(SortMs(main, watch, "frmEditCar", "lvCars", kManufacturerColumn));
        const Shown d = OpenList(main, watch, "mnuUtilDeleteCar", "frmDeletecar", "lvCars", items);
        utils.push_back(d.ms);
        f.rowsOk = f.rowsOk && d.rows == items;
    }
    CloseForms(main);
    f.shell = benchkit::Median(shell);
    f.refresh = benchkit::Median(refresh);
    f.read = benchkit::Median(read);
    f.update = benchkit::Median(update);
    f.utils = benchkit::Median(utils);
    f.bytes = benchkit::Median(bytes);
    f.sortCost = benchkit::Median(sortCost);
    f.sortText = benchkit::Median(sortText);
    return f;
}

const char* Verdict(bool ok)
{
    return ok ? "ok" : "OVER TARGET";
}

}  // namespace

int main(int argc, char** argv)
{
    rt::PinLocalTimeZone();
    benchkit::PinHereToMeasuredCpu();  // the lists here and the shell on one processor
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    rt::SetMsgBoxHook([](const rt::MsgBoxRequest& box) {
        std::fprintf(stderr, "bench_lists: unexpected message box: %s\n", qPrintable(box.prompt));
        return rt::Answer::OK;
    });
    QTemporaryDir dir;
    if (!SetUpProgramFolder(dir.path())) {
        std::fprintf(stderr, "bench_lists: cannot set up a program folder from %s\n",
                     qPrintable(qEnvironmentVariable("KESTROVA_PROGRAM_DIR")));
        return 1;
    }
    objEngine = EstablishEngine();
    const QString connect = objEngine->strConnect();
    const QString dbFile = dir.path() + QStringLiteral("/voravizu/zaved.ryx");
    const QByteArray key = benchkit::RawKey(dbFile);

    frmMain main;
    WireCommands(main);
    main.resize(1280, 900);
    main.show();
    PaintWatch watch;
    app.installEventFilter(&watch);

    benchkit::StoreCars(connect, 1, 5000);
    const Figures small = Measure(main, watch, dbFile, key, 5000, runs);
    benchkit::StoreCars(connect, 5001, 50000);
    const Figures large = Measure(main, watch, dbFile, key, 50000, runs);

    std::printf("pick list of rolling stock, medians of %d runs\n", runs);
    std::printf("%-48s %12s %12s %8s   %s\n", "", "5,000", "50,000", "ratio", "target at 50,000");
    auto line = [](const char* what, double a, double b, const char* unit, const QString& target, bool ok) {
        std::printf("%-48s %9.1f %-2s %9.1f %-2s %8.2f   %s: %s\n", what, a, unit, b, unit, b / std::max(a, 1e-9),
                    qPrintable(target), Verdict(ok));
    };
    std::printf("%-48s %9.1f ms %9.1f ms %8.2f\n", "SQLCipher shell selecting the rows", small.shell, large.shell,
                large.shell / small.shell);
    std::printf("%-48s %9.1f ms %9.1f ms %8.2f\n", "engine check for any car (part of the command)", small.refresh,
                large.refresh, large.refresh / small.refresh);
    std::printf("%-48s %9.1f ms %9.1f ms %8.2f\n", "engine LoadEditCar alone (part of the command)", small.read,
                large.read, large.read / small.read);
    line("Update > Rolling Stock to the list shown", small.update, large.update, "ms",
         QStringLiteral("< 500 ms and < 3 x shell (%1 x)").arg(large.update / large.shell, 0, 'f', 2),
         large.update < 500 && large.update < 3 * large.shell);
    line("Utils > Delete Rolling Stock to the list shown", small.utils, large.utils, "ms",
         QStringLiteral("< 500 ms and < 3 x shell (%1 x)").arg(large.utils / large.shell, 0, 'f', 2),
         large.utils < 500 && large.utils < 3 * large.shell);
    line("resident memory the open list adds per item", small.bytes, large.bytes, "B", QStringLiteral("< 2048 B"),
         large.bytes < 2048);
    line("one header-click sort by Cost (value)", small.sortCost, large.sortCost, "ms", QStringLiteral("< 200 ms"),
         large.sortCost < 200);
    line("one header-click sort by Manufacturer (text)", small.sortText, large.sortText, "ms",
         QStringLiteral("< 200 ms"), large.sortText < 200);
    if (!small.rowsOk || !large.rowsOk)
        std::printf("WARNING: a list did not show every row\n");
    main.close();
    objEngine.reset();
    return 0;
}
