#pragma once
// Whether another copy of the program runs for this user on this desktop: a lock on a file, held for
// the whole run, together with a local socket, both under the user's runtime folder. The lock decides:
// it is atomic, so of several copies started at once exactly one wins, and the system drops it when its
// process ends in any way, so a copy killed without warning never blocks the next start.
#include <QString>
#include <memory>

class QLocalServer;

class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    // True when another copy holds the lock; otherwise this copy takes it and keeps it.
    bool AnotherIsRunning();
    // The folder the lock and socket live in: $XDG_RUNTIME_DIR/kestrova, or without a runtime folder the user's
    // own cache folder ($XDG_CACHE_HOME/kestrova, ~/.cache/kestrova: rt::UserRuntimeFolder). It is made 0700 and
    // used only when it is the user's own with no access for anyone else; "" when it is not (the check is then
    // skipped, never failed).
    static QString Folder();
    static QString Key();  // per user and desktop session

private:
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};
