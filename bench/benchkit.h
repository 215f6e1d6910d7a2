#pragma once
// What the benchmarks share: the median of a series, a copy of the built program folder to run in, and a
// collection of rolling stock to fill it with.
#include "ado/ado.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace benchkit {

// The middle value of a series (the upper of the two middle ones); -1 for an empty series.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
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

// Rolling-stock rows KSR-<from> to KSR-<to> as a collector's: varied texts, amounts with cents, dates across
// thirty years, drawn from `seed`.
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
        con.Execute(insert,
                    {QStringLiteral("KSR-%1").arg(n), QString::fromLatin1(makers[next() % 8]),
                     QString::fromLatin1(lines[next() % 8]), QString::fromLatin1(types[next() % 5]),
                     QString::number(next() % 99999), QStringLiteral("O-27"), QStringLiteral("O-31"),
                     QStringLiteral("Red and Silver"), QStringLiteral("York Train Show"), cost, cost * 1.25,
                     QDate(1995, 1, 1).addDays(qint64(next() % 10950)), QDateTime::currentDateTime(),
                     QString::fromLatin1(conditions[next() % 5]), QString::fromLatin1(next() % 2 ? "YES" : "NO"),
                     QStringLiteral("Bought with the matching caboose; small scratch on the roof")});
    }
    con.CommitTrans();
    con.Close();
}

}  // namespace benchkit
