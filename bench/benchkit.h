#pragma once
// What the benchmarks share: the median of a series, and a copy of the built program folder to run in.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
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

}  // namespace benchkit
