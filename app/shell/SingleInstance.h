#pragma once
// Whether another copy of the program runs: one per user and desktop (a lock file and a local socket under the
// user's runtime folder) and one per collection (a lock file in the collection's own folder), whatever the
// environment. Each lock decides: it is atomic, so of several copies started at once exactly one wins, and the
// system drops it when its process ends in any way, so a copy killed without warning never blocks the next start.
#include <QString>
#include <memory>

class QLocalServer;

class SingleInstance {
public:
    // The collection's lock is the file `collectionLock` (CollectionLock(), "\voravizu\zaved.lock", when "").
    explicit SingleInstance(const QString& collectionLock = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another copy holds either lock; otherwise this copy takes both and keeps them. A lock that cannot
    // be made never counts as another copy: it is named by the two problems below.
    bool AnotherIsRunning();
    // Why this desktop's lock could not be made: its folder is not the user's alone (another user made it first
    // in a shared cache folder, say). "" when it was made. The collection's own lock still keeps a second copy off
    // the collection.
    QString DesktopCheckProblem() const { return desktopProblem_; }
    // Why the collection's own lock could not be made, in words that name the file; "" when it was made, or when
    // there is no collection folder (the database is then not found either). A copy that cannot make it cannot
    // tell whether another copy works on the collection, and does not start.
    QString CollectionLockProblem() const { return collectionProblem_; }

    // The folder the desktop's lock and socket live in: $XDG_RUNTIME_DIR/kestrova, or without a runtime folder the
    // user's own cache folder ($XDG_CACHE_HOME/kestrova, ~/.cache/kestrova: rt::UserRuntimeFolder). It is made 0700
    // and used only when it is the user's own with no access for anyone else; "" when it is not.
    static QString Folder();
    static QString Key();  // per user and desktop session

private:
    bool DesktopLockHeld();
    bool CollectionLockHeld();

    QString collectionLock_;
    int lockFd_ = -1;
    int collectionFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    QString desktopProblem_;
    QString collectionProblem_;
};
