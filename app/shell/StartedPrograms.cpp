// The programs that a child program starts, all the way down, found through /proc and ended.
#include "StartedPrograms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// How long the programs asked to end may take before they are stopped and killed, and how long each later step of
// their end may take.
constexpr int kEndGraceMs = 1000;
// How often the end looks again at what is left.
constexpr int kEndLookMs = 5;

// A process as /proc/<pid>/stat shows it. A process number alone may name another process once the first has been
// collected; with the time it started, it names one.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
    qulonglong started = 0;  // clock ticks after boot
    StartedPrograms::Key key() const { return {pid, started}; }
    bool ended() const { return state == 'Z' || state == 'X'; }
};

std::optional<ProcessEntry> ReadProcess(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // "pid (name) state parent ...": the name may hold anything, the fields follow its last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // The fields from the state on: state is the 3rd of the line, the parent the 4th, the start the 22nd.
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    return ProcessEntry{.pid = pid,
                        .parent = pid_t(fields[1].toInt()),
                        .state = fields[0][0],
                        .started = fields[19].toULongLong()};
}

// Every process this process can see.
std::vector<ProcessEntry> Processes()
{
    std::vector<ProcessEntry> all;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = name.toInt(&number);
        if (!number)
            continue;
        if (const std::optional<ProcessEntry> entry = ReadProcess(pid))
            all.push_back(*entry);
    }
    return all;
}

// This process's children now.
QSet<StartedPrograms::Key> Children()
{
    QSet<StartedPrograms::Key> children;
    for (const ProcessEntry& p : Processes())
        if (p.parent == ::getpid())
            children.insert(p.key());
    return children;
}

// What was started since this process had the children `before`, all the way down: its children that are not among
// those (the child started since, and whatever of its programs was left to this process), and every process below.
std::vector<ProcessEntry> StartedSince(const QSet<StartedPrograms::Key>& before)
{
    const std::vector<ProcessEntry> all = Processes();
    QSet<pid_t> tree;
    std::vector<ProcessEntry> found;
    for (const ProcessEntry& p : all) {
        if (p.parent == ::getpid() && !before.contains(p.key())) {
            tree.insert(p.pid);
            found.push_back(p);
        }
    }
    for (bool more = true; more;) {
        more = false;
        for (const ProcessEntry& p : all) {
            if (tree.contains(p.parent) && !tree.contains(p.pid)) {
                tree.insert(p.pid);
                found.push_back(p);
                more = true;
            }
        }
    }
    return found;
}

// Whether any of `tree` has not ended yet.
bool AnyRunning(const std::vector<ProcessEntry>& tree)
{
    return std::any_of(tree.cbegin(), tree.cend(), [](const ProcessEntry& p) { return !p.ended(); });
}

// Collects those of `tree` that have ended as this process's children, but for the child `program`, which its process
// object collects.
void CollectEnded(const std::vector<ProcessEntry>& tree, pid_t program)
{
    for (const ProcessEntry& p : tree)
        if (p.ended() && p.parent == ::getpid() && p.pid != program)
            ::waitpid(p.pid, nullptr, WNOHANG);
}

}  // namespace

void StartedPrograms::Open()
{
    before_ = Children();
    adopting_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0;
    open_ = true;
}

void StartedPrograms::End(QProcess& child)
{
    if (!open_)
        return;
    const pid_t program = static_cast<pid_t>(child.processId());
    std::vector<ProcessEntry> tree = StartedSince(before_);
    for (const ProcessEntry& p : tree)
        if (!p.ended())
            ::kill(p.pid, SIGTERM);
    const QDeadlineTimer grace(kEndGraceMs);
    while (AnyRunning(tree) && !grace.hasExpired()) {
        if (!child.waitForFinished(kEndLookMs))
            QThread::msleep(kEndLookMs);
        CollectEnded(tree, program);
        tree = StartedSince(before_);
    }
    QSet<Key> stopped;
    std::vector<ProcessEntry> stopping;
    const QDeadlineTimer stop(kEndGraceMs);
    for (bool more = AnyRunning(tree); more && !stop.hasExpired(); tree = StartedSince(before_)) {
        more = false;
        for (const ProcessEntry& p : tree) {
            if (p.ended())
                continue;
            if (!stopped.contains(p.key())) {
                ::kill(p.pid, SIGSTOP);
                stopped.insert(p.key());
                stopping.push_back(p);
                more = true;
            } else if (p.state != 'T' && p.state != 't') {
                more = true;  // not stopped yet: it may still start another
            }
        }
        if (more)
            QThread::msleep(kEndLookMs);
    }
    for (const ProcessEntry& p : stopping)
        ::kill(p.pid, SIGKILL);
    child.waitForFinished(kEndGraceMs);
    const QDeadlineTimer collect(kEndGraceMs);
    for (tree = StartedSince(before_); !tree.empty() && !collect.hasExpired(); tree = StartedSince(before_)) {
        CollectEnded(tree, program);
        QThread::msleep(kEndLookMs);
    }
    if (adopting_)
        ::prctl(PR_SET_CHILD_SUBREAPER, 0L, 0L, 0L, 0L);
    adopting_ = false;
    before_.clear();
    open_ = false;
}
