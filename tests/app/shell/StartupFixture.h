#pragma once
// What the start-up tests share: the fixture of a start (a program folder, scripted boxes, a runtime folder of its
// own) and small helpers for the files of a collection.
#include "AppFixture.h"
#include "StoredColumn.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "shell/frmOwner.h"
#include "shell/Backup.h"
#include "shell/CollectionFiles.h"
#include "shell/EngineStartup.h"
#include "shell/modMain.h"
#include "wiring.h"
#include "com/com.h"
#include "com/trust.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/errorlog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <iostream>
#include <map>
#include <random>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using rt::Answer;
using rt::Buttons;
using rt::DefaultButton;
using rt::Icon;

namespace {
const QString kBackupQuestion = "Do you want to make a backup copy of your current data before you begin?";
// An unfinished copy that a backup cut short by a crash left in the backup folder, with its journal.
const QStringList kLeftCopies = {"kestrova-backup-in-progress.Ab12Cd", "kestrova-backup-in-progress.Ab12Cd-journal"};

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Overwrites `count` bytes of a file at `offset`, as a failing disk would.
inline void Spoil(const QString& path, qint64 offset, int count)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(QByteArray(count, '\x5a')), count);
}

inline QByteArray RandomBytes(int count)
{
    std::mt19937 random(22);
    QByteArray bytes(count, '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

inline unsigned Mode(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The connection to the database of a program folder, or to another file under the same password.
inline QString Connection(const QString& programFolder)
{
    const QString file = programFolder + "/voravizu/zaved.ryx";
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
           ";Jet OLEDB:Database Password=" + ado::ReadPasswordSetting(file) + ";";
}

// Stores an owner row straight into the database of a program folder, without its engine.
inline void AddOwnerRowTo(const QString& programFolder, const QString& fullName)
{
    ado::Connection c;
    c.ConnectionString = Connection(programFolder);
    c.Open();
    c.Execute("INSERT INTO tblOwner (OwnerID, LName, FName, FullName) VALUES ('O-1', ?, ?, ?)",
              {fullName.section(' ', 1), fullName.section(' ', 0, 0), fullName});
    c.Close();
}

// What the user nobody (65534) manages to do, in a process of its own, to `file` of the program folder: write it, put
// a file of its own in its place, remove it, or add one beside it. Run by root.
inline QStringList AsAnotherUser(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const QByteArray beside = QFile::encodeName(QFileInfo(file).absolutePath() + "/theirs");
    const QByteArray theirs = QFile::encodeName(QDir::tempPath() + QString("/kestrova-theirs-%1").arg(::getpid()));
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr long kNobody = 65534;
        if (::syscall(SYS_setgroups, 0L, nullptr) != 0 || ::syscall(SYS_setresgid, kNobody, kNobody, kNobody) != 0 ||
            ::syscall(SYS_setresuid, kNobody, kNobody, kNobody) != 0)
            ::_exit(0x80);
        int done = 0;
        if (const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC); fd >= 0) {
            done |= 1;
            ::close(fd);
        }
        if (const int fd = ::open(theirs.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644); fd >= 0) {
            ::close(fd);
            if (::rename(theirs.constData(), path.constData()) == 0)
                done |= 2;
            ::unlink(theirs.constData());
        }
        if (const int fd = ::open(beside.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644); fd >= 0) {
            ::close(fd);
            done |= 4;
            ::unlink(beside.constData());
        }
        if (::unlink(path.constData()) == 0)
            done |= 8;
        ::_exit(done);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 0x80) {
        ADD_FAILURE() << "could not act as another user";
        return {};
    }
    QStringList done;
    const char* const what[] = {"wrote", "replaced", "added a file beside", "removed"};
    for (int bit = 0; bit < 4; ++bit)
        if (WEXITSTATUS(status) & (1 << bit))
            done << QString(what[bit]) + " " + file;
    return done;
}

}  // namespace

class Startup : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Each test has an instance lock of its own.
        runtime.reset(new QTemporaryDir);
        runtimeVariable.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        // The program that runs is the folder's, as when it is started from there.
        runningProgram = RunningProgram;
        RunningProgram = [this] { return folder->file("Kestrova"); };
    }
    void TearDown() override
    {
        RunningProgram = runningProgram;
        delete theMainForm;
        theMainForm = nullptr;
        delete theFirstRunForm;
        theFirstRunForm = nullptr;
        theInstance.reset();
        runtimeVariable.reset();
        AppFixture::TearDown();
    }

    // The program as it was before a start: no main window, no instance lock. The registration that the start
    // began has ended too: until its program has replaced itself, it holds a copy of the locks' files, and with
    // them the locks.
    void EndRun()
    {
        delete theMainForm;
        theMainForm = nullptr;
        WaitForRegistration(testsupport::kPatienceMs);
        theInstance.reset();
    }
    // A row of a table of starts ended: the program ended and a fresh script of answers for the next row.
    void NextCase()
    {
        EndRun();
        boxes.reset();  // the old script lets go of the message boxes before the new one takes them
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
    }

    void ExpectBackupQuestion(Answer answer)
    {
        boxes->Expect({kBackupQuestion, "Kestrova", Icon::Question, Buttons::YesNo, DefaultButton::First, answer});
    }
    void ExpectBackupDone()
    {
        boxes->Expect(
            {"A copy of your current database has been placed in the " + folder->path() +
                 "/DBackup folder \r\n\r\nRefer to the help file for instructions on restoring this database in "
                 "case your current database is lost or damaged. You should copy your database to a CD, DVD, "
                 "Flash Drive or Jump Drive at least once a week. ",
             "Kestrova", Icon::Information, Buttons::OK, DefaultButton::First, Answer::OK});
    }
    // The backup offer answered Yes, and the copy made.
    void MakeBackup()
    {
        ExpectBackupQuestion(Answer::Yes);
        ExpectBackupDone();
        OfferBackup();
    }
    // Stores an owner row directly, as an earlier run would have.
    void AddOwnerRow()
    {
        auto engine = NewEngine();
        QStringList owner = {"Lee",     "Ann", "1 Main St", "Springfield", "IL", "62701", "ann@example.org",
                             "Ann Lee", "O-1", ""};
        ASSERT_TRUE(engine->AddOwner(owner));
    }
    // A start with the backup question answered No, on this folder's own collection (its owner is the one
    // AddOwnerRow stores).
    void ExpectStartOnOwnCollection()
    {
        ExpectBackupQuestion(Answer::No);
        EXPECT_EQ(Main(WireCommands), 0);
        EXPECT_EQ(strOwnerName, "Ann Lee");
        ASSERT_NE(objEngine, nullptr);
        EXPECT_TRUE(objEngine->strConnect().contains(folder->path() + "\\voravizu"))
            << objEngine->strConnect().toStdString();
    }

    // Fails the test when the first-run owner form shows, and ends that form's wait so the test goes on.
    std::unique_ptr<QTimer> FailOnOwnerForm()
    {
        auto watch = std::make_unique<QTimer>();
        QObject::connect(watch.get(), &QTimer::timeout, [] {
            if (theFirstRunForm && theFirstRunForm->isVisible()) {
                ADD_FAILURE() << "the first-run owner form was shown";
                theFirstRunForm->done(0);
            }
        });
        watch->start(100);
        return watch;
    }

    std::unique_ptr<QTemporaryDir> runtime;
    std::optional<testsupport::EnvironmentGuard> runtimeVariable;
    std::function<QString()> runningProgram;
};
