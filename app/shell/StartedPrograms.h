#pragma once
// The programs that a child program starts, all the way down, found and ended, even those that left its process group
// and session.
#include <QSet>
#include <sys/types.h>
#include <utility>

class QProcess;

// What a child program of this process starts, kept from the moment it is opened until it is ended. While it is open,
// this process takes in (as the system's child subreaper) whatever the programs started since leave behind, so that
// every one of them stays below this process, wherever it went. One object serves one child at a time.
class StartedPrograms {
public:
    StartedPrograms() = default;
    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;

    // Notes the children this process has now, which are not the child's: none of them is ended later (though a
    // program that one of them leaves behind meanwhile would be taken for the child's). Takes in from now on what the
    // programs started next leave behind. Call just before the child is started.
    void Open();
    bool open() const { return open_; }
    // Ends every program started since Open that is still there: `child` (the process object of the child started,
    // which collects it) when it is still running, and all that it started, ended or not, whether they left its
    // process group and session or not. Each is asked to end (SIGTERM); what is left after a moment is stopped, looked
    // for again until no new one comes (a stopped program starts no other), and killed; this process collects those
    // that were left to it. It then no longer takes in programs left behind.
    void End(QProcess& child);

    using Key = std::pair<pid_t, qulonglong>;  // a process number and the time it started

private:
    bool open_ = false;
    bool adopting_ = false;  // this process is the child subreaper
    QSet<Key> before_;       // the children this process had at Open
};
