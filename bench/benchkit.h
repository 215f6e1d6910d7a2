#pragma once
// What the benchmarks share: the median and spread of a series, a copy of the built program folder to run in,
// its owner and a collection of rolling stock to fill it with, the SQLCipher shell's own select timed on the
// same file, and the real program driven under an X server by key strokes (xdotool).
#include "ado/ado.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <openssl/evp.h>
#include <sched.h>
#include <vector>

namespace benchkit {

// The middle value of a series, the mean of the two middle ones in a series of an even count (the upper one
// alone reads high wherever the samples fall in two groups, as they do when the program runs on a slower
// processor for some of them); -1 for an empty series.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// "median (min-max)" of a series, with `digits` decimals.
inline QString MedianAndSpread(const std::vector<double>& values, int digits = 0)
{
    if (values.empty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(Median(values), 0, 'f', digits)
        .arg(*low, 0, 'f', digits)
        .arg(*high, 0, 'f', digits);
}

// The processor that the measured programs and the shell run on. The processors of a virtual machine may run at
// different speeds (one that shares its core with a busy neighbour runs at half speed), and the system moves a
// process from one to another, so that samples of the same work differ by up to two times; pinned to one
// processor, the program and the shell share its speed. KESTROVA_BENCH_CPU names it; otherwise it is the
// fastest of those this process may use, by a short spin on each when first asked. -1 when there is none to
// pin to (KESTROVA_BENCH_CPU names one this process may not use, or the system names none): nothing is pinned.
inline int MeasuredCpu()
{
    static const int cpu = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return -1;
        bool given = false;
        const int named = qEnvironmentVariableIntValue("KESTROVA_BENCH_CPU", &given);
        if (given) {
            if (named >= 0 && named < CPU_SETSIZE && CPU_ISSET(named, &allowed))
                return named;
            std::fprintf(stderr, "KESTROVA_BENCH_CPU=%s is not a processor this process may use\n",
                         qgetenv("KESTROVA_BENCH_CPU").constData());
            return -1;
        }
        int best = -1;
        qint64 bestNs = 0;
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (!CPU_ISSET(c, &allowed))
                continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0)
                continue;
            QElapsedTimer timer;
            timer.start();
            volatile std::uint64_t sum = 0;
            for (std::uint64_t i = 0; i < 20000000; ++i)
                sum = sum + i * i;
            const qint64 ns = timer.nsecsElapsed();
            if (best < 0 || ns < bestNs) {
                best = c;
                bestNs = ns;
            }
        }
        sched_setaffinity(0, sizeof allowed, &allowed);
        return best;
    }();
    return cpu;
}

// Pins this process (its threads made from now on) to MeasuredCpu(), where it measures work of its own beside
// a program it starts there.
inline void PinHereToMeasuredCpu()
{
    const int cpu = MeasuredCpu();
    if (cpu < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Where the measured programs run, for the heading of a table: "on processor N", or "not pinned".
inline QString PinnedWhere()
{
    const int cpu = MeasuredCpu();
    return cpu < 0 ? QStringLiteral("not pinned") : QStringLiteral("on processor %1").arg(cpu);
}

// Starts `process` pinned to MeasuredCpu().
inline void PinToMeasuredCpu(QProcess& process)
{
    const int cpu = MeasuredCpu();
    if (cpu < 0)
        return;
    process.setChildProcessModifier([cpu] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    });
}

// Copies the folder `from` with everything below it to `to`, each file writable by its owner.
inline bool CopyTree(const QString& from, const QString& to)
{
    QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + source.relativeFilePath(src);
        if (QFileInfo(src).isDir()) {
            QDir().mkpath(dst);
            continue;
        }
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (!QFile::copy(src, dst))
            return false;
        QFile::setPermissions(dst, QFileInfo(src).permissions() | QFileDevice::WriteOwner);
    }
    return true;
}

// A copy of the built program folder in `folder`, under the work folder `work` that holds the registry, the
// runtime folder and the home folder of the programs started from here; its engine registered. False when the
// copy fails.
inline bool UseProgramFolder(const QString& work, const QString& folder)
{
    if (!CopyTree(qEnvironmentVariable("KESTROVA_PROGRAM_DIR"), folder))
        return false;
    qputenv("KESTROVA_REGISTRY", (work + QStringLiteral("/registry.ini")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (work + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("HOME", (work + QStringLiteral("/home")).toLocal8Bit());
    QDir().mkpath(work + QStringLiteral("/runtime"));
    QFile::setPermissions(work + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(work + QStringLiteral("/home"));
    QProcess kregsvr;
    kregsvr.start(folder + QStringLiteral("/kregsvr"), {QStringLiteral("/s"), folder + QStringLiteral("/libzaved.so")});
    return kregsvr.waitForFinished(60000) && kregsvr.exitCode() == 0;
}

// The owner Ann Lee, so that the program starts to its main window.
inline void StoreOwner(const QString& connect)
{
    ado::Connection con;
    con.ConnectionString = connect;
    con.Open();
    con.Execute(QStringLiteral("INSERT INTO tblOwner (OwnerID,LName,FName,Address,City,State,Zip,Email,FullName,"
                               "DateAdd) VALUES ('1','Lee','Ann','1 Main St','Springfield','IL','62701',"
                               "'ann@example.org','Ann Lee',?)"),
                {QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())});
    con.Close();
}

// Rolling-stock rows KSR-<from> to KSR-<to> as a collector's: varied texts, amounts with cents, dates across
// thirty years, drawn from `seed`. They are stored as the program stores an item of rolling stock: its
// statement and columns, texts without blanks at their ends, amounts rounded to the cent as the forms round
// them, dates, the time added to the second, one row after another (in transactions of many rows, which
// leaves the file as it leaves one row at a time).
inline void StoreCars(const QString& connect, int from, int to, uint32_t seed = 12345u)
{
    static const char* const makers[] = {"Lionel", "K-Line", "Walthers", "Atlas", "Bachmann", "Kato", "MTH", "Marx"};
    static const char* const lines[] = {"Santa Fe", "Union Pacific",    "Pennsylvania",     "New York Central",
                                        "Erie",     "Baltimore & Ohio", "Southern Pacific", "Reading"};
    static const char* const types[] = {"Box Car", "Caboose", "Hopper - 3 Bay", "Tank Car - 2 Dome", "Flat Car"};
    static const char* const conditions[] = {"New In Box", "As New", "Excellent", "Good", "Fair"};
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    ado::Connection con;
    con.ConnectionString = connect;
    con.Open();
    con.BeginTrans();
    const QString insert = QStringLiteral(
        "INSERT INTO tblMain (ItemID,Manufacturer,RailLine,CarType,CarNumber,Gauge,Curve,CarColor,AccquiredFrom,"
        "OriginalCost,CurrentValue,DateAccquired,DateAdd,FullSet,Car,Loco,Track,Accessory,Condition,Box,Notes) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,'NO','YES','NO','NO','NO',?,?,?)");
    for (int n = from; n <= to; ++n) {
        const double cost = double(next() % 250000) / 100.0;
        const double value = std::round(cost * 125.0) / 100.0;
        con.Execute(insert,
                    {QStringLiteral("KSR-%1").arg(n), QString::fromLatin1(makers[next() % 8]),
                     QString::fromLatin1(lines[next() % 8]), QString::fromLatin1(types[next() % 5]),
                     QString::number(next() % 99999), QStringLiteral("O-27"), QStringLiteral("O-31"),
                     QStringLiteral("Red and Silver"), QStringLiteral("York Train Show"), cost, value,
                     QDate(1995, 1, 1).addDays(qint64(next() % 10950)),
                     QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()),
                     QString::fromLatin1(conditions[next() % 5]), QString::fromLatin1(next() % 2 ? "YES" : "NO"),
                     QStringLiteral("Bought with the matching caboose; small scratch on the roof")});
    }
    con.CommitTrans();
    con.Close();
}

// The raw key of a database file (as the SQLCipher shell takes it): the shell then derives no key, as the
// program derives its key once at start-up, and its time is the read alone.
inline QByteArray RawKey(const QString& file)
{
    QFile db(file);
    if (!db.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = db.read(16);
    const QByteArray password = ado::ReadPasswordSetting(file).toUtf8();
    unsigned char key[32];
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                      int(salt.size()), 64000, EVP_sha1(), 32, key);
    return "x'" + QByteArray(reinterpret_cast<const char*>(key), 32).toHex() + "'";
}

// The milliseconds of each of `statements` as the SQLCipher shell runs them, one after the other, in one
// shell started afresh on `file` (its rows written to nowhere; the shell's own timer, so that neither the
// shell's start nor its opening of the file counts). `setup` runs first, untimed. Empty when the shell
// failed.
inline std::vector<double> ShellMs(const QString& file, const QByteArray& rawKey, const QStringList& statements,
                                   const QString& setup = {})
{
    QProcess shell;
    PinToMeasuredCpu(shell);
    shell.start(QStringLiteral("sqlcipher"), {file});
    QByteArray script = "PRAGMA key = \"" + rawKey + "\";\n" + setup.toUtf8() +
                        "\nSELECT count(*) FROM sqlite_master;\n.output /dev/null\n.timer on\n";
    for (const QString& statement : statements)
        script += statement.toUtf8() + "\n";
    shell.write(script + ".quit\n");
    shell.closeWriteChannel();
    if (!shell.waitForFinished(300000))
        return {};
    // The timer's lines go to the standard output, whatever .output says.
    static const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    std::vector<double> ms;
    auto it = timer.globalMatch(QString::fromLocal8Bit(shell.readAllStandardOutput()));
    while (it.hasNext())
        ms.push_back(it.next().captured(1).toDouble() * 1000.0);
    if (ms.size() != size_t(statements.size()))
        return {};
    return ms;
}

// The standard output of `program` run with `arguments` to its end.
inline QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

inline void Sleep(int ms)
{
    QThread::msleep(ms);
}

// The newest visible window whose title matches `pattern`, waited for up to `ms`.
inline QString FindWindow(const QString& pattern, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const QStringList ids = Run(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), pattern})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.last();
        Sleep(50);
    } while (timer.elapsed() < ms);
    return {};
}

// Key strokes to the window titled `pattern`.
inline bool Keys(const QString& pattern, const QStringList& keys)
{
    const QString id = FindWindow(pattern);
    if (id.isEmpty())
        return false;
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    Run(QStringLiteral("xdotool"),
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
    return true;
}

}  // namespace benchkit
