// The start-up sequence: database check, backup offer, owner check, failures.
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

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Overwrites `count` bytes of a file at `offset`, as a failing disk would.
void Spoil(const QString& path, qint64 offset, int count)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(QByteArray(count, '\x5a')), count);
}

QByteArray RandomBytes(int count)
{
    std::mt19937 random(22);
    QByteArray bytes(count, '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

unsigned Mode(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The connection to the database of a program folder, or to another file under the same password.
QString Connection(const QString& programFolder)
{
    const QString file = programFolder + "/voravizu/zaved.ryx";
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
           ";Jet OLEDB:Database Password=" + ado::ReadPasswordSetting(file) + ";";
}

// Stores an owner row straight into the database of a program folder, without its engine.
void AddOwnerRowTo(const QString& programFolder, const QString& fullName)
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
QStringList AsAnotherUser(const QString& file)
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

TEST_F(Startup, MissingDatabaseShowsItsMessageAndEnds)
{
    ASSERT_TRUE(QFile::remove(folder->file("voravizu/zaved.ryx")));
    boxes->Expect(
        {"Database Not Found.\r\n\r\nThe database must reside in the folder where it was originally installed.",
         " ERROR - DATABASE NOT FOUND", Icon::Critical, Buttons::OK, DefaultButton::First, Answer::OK});
    QDir::setCurrent(QDir::tempPath());
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    EXPECT_EQ(theMainForm, nullptr);
    EXPECT_FALSE(QDir(folder->file("DBackup")).exists());
    EXPECT_EQ(QDir(rt::CurDir()).canonicalPath(), QDir(folder->path()).canonicalPath());
}

TEST_F(Startup, WithAnOwnerGoesToTheMainWindowAndBackupNoTouchesNothing)
{
    AddOwnerRow();
    ExpectBackupQuestion(Answer::No);
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(Main(WireCommands), 0);
    ASSERT_NE(theMainForm, nullptr);
    EXPECT_TRUE(theMainForm->isVisible());
    EXPECT_EQ(theMainForm->windowTitle(), "Kestrova  -  5.1.1  Main Screen Menu");
    EXPECT_EQ(strOwnerName, "Ann Lee");
    EXPECT_FALSE(QDir(folder->file("DBackup")).exists());
    EXPECT_EQ(QDir(rt::CurDir()).canonicalPath(), QDir(folder->path()).canonicalPath());
    EXPECT_TRUE(rt::HelpFile().endsWith("/Help/Kestrova Help.chm")) << rt::HelpFile().toStdString();
    EXPECT_NE(objEngine, nullptr);
}

TEST_F(Startup, BackupMakesTheFolderThenOverwritesTheOneCopy)
{
    AddOwnerRow();
    MakeBackup();
    const QString copy = folder->file("DBackup/zaved.ryx");
    const QString db = Connection(folder->path());
    ASSERT_TRUE(QFile::exists(copy));
    // The copy opens under the database's own password and holds what the database holds.
    EXPECT_EQ(StoredColumn(db, "PRAGMA integrity_check", copy), QStringList{"ok"});
    EXPECT_EQ(StoredColumn(db, "SELECT Address FROM tblOwner", copy), QStringList{"1 Main St"});

    // The database changes; a second backup replaces the copy, and only one copy is kept.
    auto engine = NewEngine();
    QStringList owner = {"Lee", "Ann", "2 Main St", "Springfield", "IL", "62701", "", "Ann Lee", ""};
    ASSERT_TRUE(engine->UpdateOwner(owner));
    MakeBackup();
    EXPECT_EQ(StoredColumn(db, "SELECT Address FROM tblOwner", copy), QStringList{"2 Main St"});
    EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files).size(), 1);
}

// A writer killed in the middle of a transaction leaves its changes half in the file and the way back in
// a hot journal. Start-up opens the database, which rolls the journal back, and copies the database
// through the database itself: the backup is sound and holds exactly what was committed.
TEST_F(Startup, AHotJournalIsRolledBackBeforeTheBackupIsMade)
{
    AddOwnerRow();
    MakeBackup();
    const QString db = Connection(folder->path());
    {
        ado::Connection c;
        c.ConnectionString = db;
        c.Open();
        c.BeginTrans();
        for (int i = 1; i <= 60; ++i)
            c.Execute("INSERT INTO tblMain (ItemID, Loco, Notes) VALUES (?, 'YES', 'committed')",
                      {QString("KSL-%1").arg(i)});
        c.CommitTrans();
        c.Close();
    }

    const QString database = folder->file("voravizu/zaved.ryx");
    const qint64 committedSize = QFileInfo(database).size();
    QProcess writer;
    writer.start(KESTROVA_HOT_JOURNAL_WRITER, {database});
    ASSERT_TRUE(writer.waitForReadyRead(testsupport::kPatienceMs)) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(writer.readLine().trimmed(), "ready");
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(testsupport::kPatienceMs));
    ASSERT_TRUE(QFile::exists(database + "-journal"));
    ASSERT_GT(QFileInfo(database).size(), committedSize) << "the uncommitted pages should be in the file";
    EXPECT_EQ(Mode(database + "-journal"), 0600u);

    ExpectBackupQuestion(Answer::Yes);
    ExpectBackupDone();
    EXPECT_EQ(Main(WireCommands), 0);
    EXPECT_EQ(strOwnerName, "Ann Lee");
    EXPECT_FALSE(QFile::exists(database + "-journal"));
    const QString copy = folder->file("DBackup/zaved.ryx");
    const QString committed = "SELECT count(*) || ' ' || sum(Notes = 'committed') FROM tblMain";
    EXPECT_EQ(StoredColumn(db, "PRAGMA integrity_check", copy), QStringList{"ok"});
    EXPECT_EQ(StoredColumn(db, committed, copy), QStringList{"60 60"});
    EXPECT_EQ(StoredColumn(db, "SELECT FullName FROM tblOwner", copy), QStringList{"Ann Lee"});
    EXPECT_EQ(StoredColumn(db, committed), QStringList{"60 60"});
    EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files), QStringList{"zaved.ryx"});
}

// A damaged database is never copied: start-up checks it before the backup question, keeps every
// backup as it is, names the last good one in a critical message, logs it and ends.
TEST_F(Startup, ADamagedDatabaseNeverReplacesAGoodBackup)
{
    AddOwnerRow();
    MakeBackup();
    const QString backup = folder->file("DBackup/zaved.ryx");
    const QByteArray good = testsupport::FileBytes(backup);
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString cause = "The collection database " + database + " is damaged or is not a database.\r\n\r\n" +
                          "The last good backup copy is " + backup + ", made ";

    // A page after the first: the file opens, its check finds the damage. Then the first page, which
    // no password opens any more; the backup, which the password does open, tells the two apart.
    for (qint64 offset : {qint64(1024 + 100), qint64(100)}) {
        SCOPED_TRACE(offset);
        Spoil(database, offset, 64);
        QFile::remove(folder->file("error.log"));
        boxes.reset();
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
        boxes->ExpectPrefix(cause);
        const auto watch = FailOnOwnerForm();
        EXPECT_THROW(Main(WireCommands), ProgramEnded);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
        EXPECT_TRUE(boxes->Shown()[0].prompt.endsWith("Kestrova will now close."));
        EXPECT_EQ(testsupport::FileBytes(backup), good);
        EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files), QStringList{"zaved.ryx"});
        EXPECT_EQ(theFirstRunForm, nullptr);
        EXPECT_EQ(theMainForm, nullptr);
        const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
        EXPECT_TRUE(
            log.contains("SubMain Load Procedure\r\n---\r\nThe collection database " + database + " is damaged"))
            << log.toStdString();
        theInstance.reset();
    }
}

// A database that cannot be opened or used is no first use: one critical message names the cause, the
// log has it under the start-up banner, and the program ends with a non-zero status without the owner
// form. Access and disk troubles are never called damage, and a file that is no database never blames the
// password setting unless the setting is at fault.
TEST_F(Startup, AnUnusableDatabaseEndsWithAMessageNamingItsCause)
{
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString setting = folder->file("voravizu/zaved.ini");
    const QString voravizu = folder->file("voravizu");
    const QByteArray pristine = testsupport::FileBytes(database);
    const QByteArray pristineSetting = testsupport::FileBytes(setting);
    const QString password = "The password setting in " + setting + " does not open the collection database " +
                             database + ".\r\n\r\n";
    const QString unopened = "The collection database " + database + " cannot be opened with the password setting in " +
                             setting + ": either the file is not a collection database";
    const QString damaged = "The collection database " + database +
                            " is damaged or is not a database.\r\n\r\nThere is no good backup copy in the " +
                            "backup folder " + folder->path() + "/DBackup.";
    const QString locked = "The collection database " + database + " is in use by another program.\r\n\r\n";
    const QString noAccess = "The collection database " + database +
                             " cannot be read or written here. The file is "
                             "not known to be damaged";
    std::unique_ptr<ado::Connection> holder;
    std::unique_ptr<testsupport::ModesApply> modes;
    const auto backupUnderAnotherPassword = [&] {
        MakeBackup();
        WriteAll(setting, "[Database]\nPassword=not-the-one\n");
    };
    const auto hotJournal = [&] {
        QProcess writer;
        writer.start(KESTROVA_HOT_JOURNAL_WRITER, {database});
        ASSERT_TRUE(writer.waitForReadyRead(testsupport::kPatienceMs));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(testsupport::kPatienceMs));
        ASSERT_TRUE(QFile::exists(database + "-journal"));
        ::chmod(QFile::encodeName(voravizu).constData(), 0500);
        modes = std::make_unique<testsupport::ModesApply>();
    };
    const struct {
        const char* what;
        std::function<void()> spoil;
        QString message;
        QString names;  // what the message must also say
    } cases[] = {
        {"wrong password setting, no backup", [&] { WriteAll(setting, "[Database]\nPassword=not-the-one\n"); },
         unopened, "If zaved.ini has been changed"},
        {"wrong password setting, the backup does not open either", backupUnderAnotherPassword, password, {}},
        {"no password setting", [&] { QFile::remove(setting); }, "The password setting " + setting + " is missing",
         "Put back the zaved.ini"},
        {"random bytes", [&] { WriteAll(database, RandomBytes(8192)); }, unopened, {}},
        {"zero bytes", [&] { WriteAll(database, QByteArray(8192, '\0')); }, damaged, "zero bytes"},
        {"a database without encryption",
         [&] { WriteAll(database, QByteArray("SQLite format 3\0", 16) + QByteArray(4096 - 16, '\x01')); }, damaged,
         "without encryption"},
        {"cut short inside a page", [&] { QFile(database).resize(3000); }, damaged, {}},
        {"cut short after two pages", [&] { QFile(database).resize(2048); }, damaged, {}},
        {"empty file", [&] { QFile(database).resize(0); }, damaged, {}},
        {"owner table missing",
         [&] {
             ado::Connection c;
             c.ConnectionString = Connection(folder->path());
             c.Open();
             c.Execute("DROP TABLE tblOwner");
             c.Close();
         },
         damaged,
         {}},
        {"locked by another program",
         [&] {
             holder = std::make_unique<ado::Connection>();
             holder->ConnectionString = Connection(folder->path());
             holder->Open();
             holder->Execute("BEGIN EXCLUSIVE");
         },
         locked,
         {}},
        {"the folder voravizu cannot be entered",
         [&] {
             ::chmod(QFile::encodeName(voravizu).constData(), 0);
             modes = std::make_unique<testsupport::ModesApply>();
         },
         noAccess, "The folder '" + voravizu + "' cannot be searched by this user (permission denied)"},
        {"the database cannot be read",
         [&] {
             ::chmod(QFile::encodeName(database).constData(), 0);
             modes = std::make_unique<testsupport::ModesApply>();
         },
         noAccess, "Permission denied (its mode is 0000)"},
        {"the password setting cannot be read",
         [&] {
             ::chmod(QFile::encodeName(setting).constData(), 0);
             modes = std::make_unique<testsupport::ModesApply>();
         },
         "The password setting " + setting + " cannot be read by this user", "(its mode is 0000)"},
        {"a hot journal in a folder that cannot be written", hotJournal, noAccess,
         "The database file itself is intact."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(database, pristine));
        ASSERT_TRUE(WriteAll(setting, pristineSetting));
        QFile::remove(database + "-journal");
        QDir(folder->file("DBackup")).removeRecursively();
        AddOwnerRow();
        QFile::remove(folder->file("error.log"));
        c.spoil();
        boxes.reset();  // what the spoiling showed
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
        boxes->ExpectPrefix(c.message);
        const auto watch = FailOnOwnerForm();
        EXPECT_THROW(Main(WireCommands), ProgramEnded);
        modes.reset();
        holder.reset();
        EXPECT_EQ(ShutDownStatus(), 1);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
        EXPECT_TRUE(boxes->Shown()[0].prompt.contains(c.names)) << boxes->Shown()[0].prompt.toStdString();
        EXPECT_EQ(theFirstRunForm, nullptr);
        EXPECT_EQ(theMainForm, nullptr);
        const QStringList log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log"))).split("\r\n");
        ASSERT_GE(log.size(), 9);
        EXPECT_EQ(log[1], "           Kestrova - Error Log");
        EXPECT_EQ(log[5], "SubMain Load Procedure");
        EXPECT_TRUE(c.message.startsWith(log[7].left(40))) << log[7].toStdString();
        EXPECT_FALSE(log.join("\n").contains(QString::fromUtf8(pristineSetting).section('=', 1).trimmed()));
        ::chmod(QFile::encodeName(voravizu).constData(), 0700);
        ::chmod(QFile::encodeName(database).constData(), 0600);
        ::chmod(QFile::encodeName(setting).constData(), 0600);
        theInstance.reset();
        boxes.reset();
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
    }
}

// Files and folders are tightened, never widened: the group and others lose what they had, the user keeps
// what the user set. A database or folder the user made read-only stays so, and start-up says what it
// cannot do; a read-only backup folder is left as it is and the backup message says why.
TEST_F(Startup, ModesAreTightenedNeverWidened)
{
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString setting = folder->file("voravizu/zaved.ini");
    const QString voravizu = folder->file("voravizu");
    const struct {
        const char* what;
        QString path;
        unsigned before, after;
        QString message;  // empty: start-up goes on to the main window
    } cases[] = {
        {"database open to others", database, 0644, 0600, {}},
        {"database read-only", database, 0400, 0400,
         "The collection database " + database + " is read-only for this user (its mode is 0400)."},
        {"database without any access", database, 0, 0,
         "The collection database " + database + " cannot be read or written here."},
        {"folder open to others", voravizu, 0755, 0700, {}},
        {"folder read-only", voravizu, 0500, 0500,
         "The folder " + voravizu +
             " that holds the collection database cannot be written by this user (its mode "
             "is 0500)"},
        {"password setting open to others", setting, 0644, 0600, {}},
        {"password setting read-only", setting, 0400, 0400, {}},
    };
    AddOwnerRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.before), 0);
        testsupport::ModesApply modes;
        if (c.message.isEmpty()) {
            ExpectBackupQuestion(Answer::No);
            EXPECT_EQ(Main(WireCommands), 0);
        } else {
            boxes->ExpectPrefix(c.message);
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
            EXPECT_EQ(ShutDownStatus(), 1);
        }
        EXPECT_EQ(Mode(c.path), c.after);
        ::chmod(QFile::encodeName(c.path).constData(), c.path == voravizu ? 0700 : 0600);
        NextCase();
    }

    // A backup folder the user made read-only keeps its mode and its copy.
    MakeBackup();
    const QString backupFolder = folder->file("DBackup");
    const QByteArray old = testsupport::FileBytes(folder->file("DBackup/zaved.ryx"));
    ASSERT_EQ(::chmod(QFile::encodeName(backupFolder).constData(), 0500), 0);
    {
        testsupport::ModesApply modes;
        ExpectBackupQuestion(Answer::Yes);
        boxes->ExpectPrefix("The backup copy of your database could not be made in the " + folder->path() +
                            "/DBackup folder. \r\n\r\nAny earlier backup copy there has been kept. The backup folder " +
                            backupFolder + " cannot be written by this user (its mode is 0500)");
        OfferBackup();
    }
    EXPECT_EQ(Mode(backupFolder), 0500u);
    EXPECT_EQ(testsupport::FileBytes(folder->file("DBackup/zaved.ryx")), old);
    ::chmod(QFile::encodeName(backupFolder).constData(), 0700);
}

// A collection made before the index on ItemID was installed gets it at start-up, in the column's own
// collation, as the installed database has it; the engine's statements that find one item by its ItemID then
// search the index, and a kind's list comes in its order without a sort. While another program holds the
// database for a write, start-up goes on without it and says nothing; the next start makes it.
TEST_F(Startup, ACollectionWithoutTheItemIndexGetsItAtStartUp)
{
    AddOwnerRow();
    const QString db = Connection(folder->path());
    const QString indexes = "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tblMain'";
    const QStringList installed = StoredColumn(db, indexes);
    ASSERT_EQ(installed.size(), 1);
    {
        ado::Connection c;
        c.ConnectionString = db;
        c.Open();
        c.Execute("DROP INDEX tblMain_ItemID");
        c.Close();
    }
    ASSERT_EQ(StoredColumn(db, indexes), QStringList());

    auto start = [&] {
        ExpectBackupQuestion(Answer::No);
        EXPECT_EQ(Main(WireCommands), 0);
        EXPECT_TRUE(boxes->Verify());
        ASSERT_NE(theMainForm, nullptr);
        EndRun();
    };
    {
        ado::Connection other;  // another program, in the middle of a write
        other.ConnectionString = db;
        other.Open();
        other.BeginTrans();
        other.Execute("UPDATE tblOwner SET City = City");
        start();
        other.RollbackTrans();
        other.Close();
    }
    EXPECT_EQ(StoredColumn(db, indexes), QStringList());

    start();
    EXPECT_EQ(StoredColumn(db, indexes), installed);
    // How the database runs a statement: the details of its plan.
    auto plan = [&](const QString& statement, const QVariantList& values) {
        ado::Connection c;
        c.ConnectionString = db;
        c.Open();
        QStringList details;
        for (auto rs = c.Execute("EXPLAIN QUERY PLAN " + statement, values); !rs->AtEOF(); rs->MoveNext())
            details << rs->Fields("detail").toString();
        c.Close();
        return details.join('|');
    };
    const struct {
        const char* statement;
        QVariantList values;
    } byItemId[] = {
        {"UPDATE tblMain SET DateMod = ? WHERE ItemID = ?;", {QDateTime::currentDateTime(), "KSR-1"}},
        {"DELETE FROM tblMain WHERE ItemID = ?;", {"KSR-1"}},
        {"SELECT ItemID FROM tblMain WHERE ItemID = ? LIMIT 1;", {"KSR-1"}},
    };
    // Whether a step of the plan looks rows of tblMain up by ItemID through the index, however the database words
    // it ("SEARCH TABLE tblMain USING INDEX ..." in some versions, "SEARCH tblMain USING COVERING INDEX ..." in
    // others): a lookup (not a scan) on that table, through that index, on that key.
    auto looksUpByItemId = [](const QString& details) {
        for (const QString& step : details.split('|')) {
            QStringList words = step.split(' ', Qt::SkipEmptyParts);
            words.removeAll("TABLE");
            words.removeAll("COVERING");
            const qsizetype index = words.indexOf("INDEX");
            if (words.size() > 1 && words[0] == "SEARCH" && words[1] == "tblMain" && index > 0 &&
                words.value(index + 1) == "tblMain_ItemID" && words.value(index + 2) == "(ItemID=?)")
                return true;
        }
        return false;
    };
    for (const auto& s : byItemId) {
        const QString details = plan(s.statement, s.values);
        EXPECT_TRUE(looksUpByItemId(details)) << s.statement << ": " << details.toStdString();
    }
    const QString list = plan("SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;", {});
    EXPECT_TRUE(list.contains("USING INDEX tblMain_ItemID")) << list.toStdString();
    EXPECT_FALSE(list.contains("TEMP B-TREE")) << list.toStdString();
    EXPECT_EQ(StoredColumn(db, "PRAGMA integrity_check"), QStringList{"ok"});
}

// A database without items (the installed one, copied over the collection by a reinstall, with or without
// the first-run owner form saved since) never replaces a backup that holds items, or one that cannot be
// read; one without an owner either never replaces a backup with an owner. The backup is kept, the message
// says why, names it and gives the way back, and the log has it. Any other backup is replaced; temporary
// copies that a crash left in the backup folder are removed.
TEST_F(Startup, ADatabaseWithoutItemsNeverReplacesABackupWithItems)
{
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString backup = folder->file("DBackup/zaved.ryx");
    const QByteArray installed = testsupport::FileBytes(testsupport::BuiltProgramFolder() + "/voravizu/zaved.ryx");
    ASSERT_FALSE(installed.isEmpty());
    struct Holding {
        bool owner;
        int items;
    };
    const auto collection = [&](Holding holding) {
        ASSERT_TRUE(WriteAll(database, installed));
        if (holding.owner)
            AddOwnerRow();
        ado::Connection c;
        c.ConnectionString = Connection(folder->path());
        c.Open();
        for (int i = 1; i <= holding.items; ++i)
            c.Execute("INSERT INTO tblMain (ItemID, Loco) VALUES (?, 'YES')", {QString("KSL-%1").arg(i)});
        c.Close();
    };
    enum class Backup { None, Empty, OwnerOnly, FiftyItems, Unreadable };
    const auto makeBackup = [&](Backup kind) {
        QDir(folder->file("DBackup")).removeRecursively();
        if (kind == Backup::None)
            return;
        collection({.owner = kind == Backup::OwnerOnly || kind == Backup::FiftyItems,
                    .items = kind == Backup::FiftyItems ? 50 : 0});
        MakeBackup();
        if (kind == Backup::Unreadable) {
            ASSERT_TRUE(WriteAll(backup, QByteArray(8192, 'x')));
        }
    };
    const Holding nothing{.owner = false, .items = 0};
    const Holding ownerOnly{.owner = true, .items = 0};
    const Holding items{.owner = true, .items = 2};
    const QString noOwnerNoItems = "no owner profile and no items";
    const QString ownerNoItems = "an owner profile but no items";
    const QString fifty = "holds 50 item(s) and an owner profile";
    const QString justOwner = "holds 0 item(s) and an owner profile";
    const QString unreadable = "cannot be read with the password setting of the collection";
    const struct {
        const char* what;
        Holding database;
        Backup backup;
        bool kept;
        QString databaseHolds, backupHolds;  // as the message of a kept backup describes them
    } cases[] = {
        {"nothing, no backup", nothing, Backup::None, false, {}, {}},
        {"nothing over an empty backup", nothing, Backup::Empty, false, {}, {}},
        {"nothing over an owner", nothing, Backup::OwnerOnly, true, noOwnerNoItems, justOwner},
        {"nothing over 50 items", nothing, Backup::FiftyItems, true, noOwnerNoItems, fifty},
        {"nothing over an unreadable backup", nothing, Backup::Unreadable, true, noOwnerNoItems, unreadable},
        {"an owner, no backup", ownerOnly, Backup::None, false, {}, {}},
        {"an owner over an empty backup", ownerOnly, Backup::Empty, false, {}, {}},
        {"an owner over an owner", ownerOnly, Backup::OwnerOnly, false, {}, {}},
        {"an owner over 50 items", ownerOnly, Backup::FiftyItems, true, ownerNoItems, fifty},
        {"an owner over an unreadable backup", ownerOnly, Backup::Unreadable, true, ownerNoItems, unreadable},
        {"items, no backup", items, Backup::None, false, {}, {}},
        {"items over an empty backup", items, Backup::Empty, false, {}, {}},
        {"items over 50 items", items, Backup::FiftyItems, false, {}, {}},
        {"items over an unreadable backup", items, Backup::Unreadable, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeBackup(c.backup);
        collection(c.database);
        QFile::remove(folder->file("error.log"));
        if (c.backup != Backup::None) {
            for (const QString& left : kLeftCopies)
                ASSERT_TRUE(WriteAll(folder->file("DBackup/" + left), "left by a crash"));
        }
        const QByteArray before = testsupport::FileBytes(backup);
        boxes.reset();  // the backup made for the case
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
        ExpectBackupQuestion(Answer::Yes);
        if (c.kept)
            boxes->ExpectPrefix("The collection database " + database + " holds " + c.databaseHolds +
                                ", while the backup copy " + backup + " " + c.backupHolds);
        else
            ExpectBackupDone();
        OfferBackup();
        EXPECT_TRUE(boxes->Verify());
        EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files), QStringList{"zaved.ryx"});
        if (c.kept) {
            EXPECT_EQ(testsupport::FileBytes(backup), before);
            ASSERT_EQ(boxes->Shown().size(), 2u);
            EXPECT_EQ(boxes->Shown()[1].icon, Icon::Exclamation);
            EXPECT_TRUE(boxes->Shown()[1].prompt.contains("The database without items has not been copied over it"));
            EXPECT_TRUE(boxes->Shown()[1].prompt.contains("copy " + backup + " over " + database));
            const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
            EXPECT_TRUE(log.contains("Backup Copy Procedure\r\n---\r\nThe collection database " + database + " holds " +
                                     c.databaseHolds))
                << log.toStdString();
        } else {
            EXPECT_NE(testsupport::FileBytes(backup), before);
            EXPECT_EQ(StoredColumn(Connection(folder->path()), "PRAGMA integrity_check", backup), QStringList{"ok"});
            EXPECT_EQ(StoredColumn(Connection(folder->path()), "SELECT count(*) FROM tblMain", backup),
                      QStringList{QString::number(c.database.items)});
            EXPECT_FALSE(QFile::exists(folder->file("error.log")));
        }
        boxes.reset();
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
    }
}

// At every start, also when the backup question is answered No, the backup folder, its copy and the error
// log lose what the group and others may do with them (what the user may do stays), and the unfinished copies
// that a backup cut short by a crash left are removed; the files the user put there stay, whatever their names.
TEST_F(Startup, EveryStartKeepsTheBackupAndTheLogPrivateAndRemovesLeftCopies)
{
    AddOwnerRow();
    MakeBackup();
    const QString backupFolder = folder->file("DBackup");
    const QString backup = folder->file("DBackup/zaved.ryx");
    const QString log = folder->file("error.log");
    rt::AppendErrorLog(folder->path(), "title", QStringList{"entry"});
    const QByteArray kept = testsupport::FileBytes(backup);
    // Copies the collector made by hand, one of them under a name an earlier version gave its unfinished copies.
    const QStringList owners = {"zaved.ryx.181226", "zaved.ryx.Ab12Cd", "zaved.ryx.backup"};
    const struct {
        const char* what;
        unsigned folderMode, backupMode, logMode;  // before the start
        unsigned folderAfter, backupAfter, logAfter;
    } cases[] = {
        {"open to all", 0755, 0644, 0666, 0700, 0600, 0600},
        {"open to the group", 0770, 0660, 0660, 0700, 0600, 0600},
        {"read-only for the user, readable by others", 0755, 0444, 0444, 0700, 0400, 0400},
        {"already private", 0700, 0600, 0600, 0700, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& left : kLeftCopies)
            ASSERT_TRUE(WriteAll(backupFolder + "/" + left, "left by a crash"));
        for (const QString& own : owners)
            ASSERT_TRUE(WriteAll(backupFolder + "/" + own, "the collector's own"));
        ASSERT_EQ(::chmod(QFile::encodeName(backupFolder).constData(), c.folderMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), c.backupMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), c.logMode), 0);
        ExpectBackupQuestion(Answer::No);
        EXPECT_EQ(Main(WireCommands), 0);
        EXPECT_TRUE(boxes->Verify());
        EXPECT_EQ(Mode(backupFolder), c.folderAfter);
        EXPECT_EQ(Mode(backup), c.backupAfter);
        EXPECT_EQ(Mode(log), c.logAfter);
        EXPECT_EQ(QDir(backupFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"zaved.ryx"} + owners);
        for (const QString& own : owners)
            EXPECT_EQ(testsupport::FileBytes(backupFolder + "/" + own), "the collector's own");
        EXPECT_EQ(testsupport::FileBytes(backup), kept);
        ::chmod(QFile::encodeName(backup).constData(), 0600);
        ::chmod(QFile::encodeName(log).constData(), 0600);
        EndRun();
    }
    // An unfinished copy that is not the user's was not made by this program: it stays.
    if (::geteuid() == 0) {
        const QString theirs = backupFolder + "/" + kLeftCopies[0];
        ASSERT_TRUE(WriteAll(theirs, "another user's"));
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        ExpectBackupQuestion(Answer::No);
        EXPECT_EQ(Main(WireCommands), 0);
        EXPECT_EQ(testsupport::FileBytes(theirs), "another user's");
    }
}

// Two program folders share the registry: each session waits for its own registration, so it creates
// the engine of its own folder and opens its own database.
TEST_F(Startup, EachProgramFolderOpensItsOwnDatabase)
{
    AddOwnerRow();
    const QString registry = folder->registryFile();
    testsupport::TempProgramFolder other;
    qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
    QProcess kregsvr;
    kregsvr.start(other.file("kregsvr"), {"/s", other.file("libzaved.so")});
    ASSERT_TRUE(kregsvr.waitForFinished(testsupport::kPatienceMs));
    ASSERT_EQ(kregsvr.exitCode(), 0);
    QStringList owner = {"Ray", "Bob", "2 Elm St", "Dayton", "OH", "45402", "bob@example.org", "Bob Ray", "O-1", ""};
    ASSERT_TRUE(EstablishEngine()->AddOwner(owner));  // the other folder's library, registered last

    rt::SetAppPath(folder->path());
    QDir::setCurrent(folder->path());
    ExpectStartOnOwnCollection();
}

// The library a program folder's engine comes from, as start-up finds it: another folder's registered last, or
// none, is answered by registering ours. A library others may change, a library that is a link to another
// folder's, or a registration program others may change is refused before anything of the folder runs, with one
// message naming what is wrong and the library the registry holds. The other folder's library is never loaded,
// and its database never changes.
class OwnLibraryStartup : public Startup {
protected:
    enum class Registered { Other, None, Own };
    struct Case {
        const char* what = "";
        Registered registered = Registered::None;
        std::function<void(const QString& other)> spoil = {};
        QString refusal = {};  // empty: it starts on its own database
        QStringList names = {};
        bool kregsvrRuns = false;  // the registration program in the folder is the marking one, and runs
    };

    void SetUp() override
    {
        Startup::SetUp();
        AddOwnerRow();
        own = folder->file("libzaved.so");
        kregsvr = folder->file("kregsvr");
        marker = folder->file("kregsvr-ran");
        realKregsvr = testsupport::FileBytes(kregsvr);
    }

    // A registration program that only leaves a mark that it ran, given to `group` when one is named.
    void ReplaceKregsvr(unsigned mode, const char* group)
    {
        QFile::remove(kregsvr);
        WriteAll(kregsvr, "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n");
        if (group) {
            ASSERT_EQ(::chown(QFile::encodeName(kregsvr).constData(), uid_t(-1), ::getgrnam(group)->gr_gid), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(kregsvr).constData(), mode), 0);
    }

    // Starts with the case's registration and spoiling, beside another program folder whose library the registry
    // may name; then puts the folder back as it was.
    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder other;
        const QString otherLibrary = other.file("libzaved.so");
        AddOwnerRowTo(other.path(), "Bob Ray");
        const QByteArray otherDatabase = testsupport::FileBytes(other.file("voravizu/zaved.ryx"));
        qputenv("KESTROVA_REGISTRY", folder->registryFile().toLocal8Bit());
        rt::SetAppPath(folder->path());
        QDir::setCurrent(folder->path());
        com::registry::DeleteKey(com::HKEY_CLASSES_ROOT_,
                                 QString("CLSID\\%1\\InprocServer32").arg(zaved::kClsidEngine));
        if (c.registered == Registered::Other) {
            ASSERT_EQ(QProcess::execute(other.file("kregsvr"), {"/s", otherLibrary}), 0);
        } else if (c.registered == Registered::Own) {
            ASSERT_TRUE(folder->RegisterEngine());
        }
        if (c.spoil)
            c.spoil(other.path());
        if (c.refusal.isEmpty()) {
            ExpectStartOnOwnCollection();
            if (c.registered != Registered::Own) {
                EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), own);
            }
        } else {
            boxes->ExpectPrefix("ERROR #429\r\n\r\n" + QString(c.refusal).replace("%1", otherLibrary));
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
            EXPECT_EQ(ShutDownStatus(), 1);
            ASSERT_EQ(boxes->Shown().size(), 1u);
            for (const QString& name : c.names)
                EXPECT_TRUE(boxes->Shown()[0].prompt.contains(name)) << boxes->Shown()[0].prompt.toStdString();
            EXPECT_EQ(theMainForm, nullptr);
        }
        // What runs is what was trusted: the registration program others may change never ran.
        EXPECT_EQ(QFile::exists(marker), c.kregsvrRuns);
        EXPECT_EQ(dlopen(QFile::encodeName(otherLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
        EXPECT_EQ(testsupport::FileBytes(other.file("voravizu/zaved.ryx")), otherDatabase);
        EXPECT_FALSE(QFile::exists(other.file("error.log")));
        // The folder as it was.
        com::detail::AfterTrustCheck = nullptr;
        QFile::remove(marker);
        QFile::remove(own);
        ASSERT_TRUE(QFile::copy(testsupport::BuiltProgramFolder() + "/libzaved.so", own));
        ::chmod(QFile::encodeName(own).constData(), 0755);
        QFile::remove(kregsvr);
        WriteAll(kregsvr, realKregsvr);
        ::chmod(QFile::encodeName(kregsvr).constData(), 0755);
        for (const QString& library : QDir(folder->path()).entryList({"*.so"}, QDir::Files))
            ::chmod(QFile::encodeName(folder->file(library)).constData(), 0755);
        QFile::remove(folder->file("error.log"));
        NextCase();
    }

    QString own, kregsvr, marker;
    QByteArray realKregsvr;
};

TEST_F(OwnLibraryStartup, TheEngineAtStartUpIsTheProgramFoldersOwnLibrary)
{
    const Case cases[] = {
        {.what = "another folder's registered last", .registered = Registered::Other, .spoil = {}, .refusal = {}},
        {.what = "none registered", .registered = Registered::None, .spoil = {}, .refusal = {}},
        {.what = "ours others may change, another folder's registered",
         .registered = Registered::Other,
         .spoil = [&](const QString&) { ::chmod(QFile::encodeName(own).constData(), 0646); },
         .refusal = "Cannot create object: the registry names the library \"%1\" for the class, not this program "
                    "folder's \"" +
                    own + "\".",
         .names = {"This program folder's library \"" + own + "\" is not loaded: the file \"" + own +
                   "\" can be changed by other users"}},
        {.what = "ours others may change, none registered",
         .registered = Registered::None,
         .spoil = [&](const QString&) { ::chmod(QFile::encodeName(own).constData(), 0646); },
         .refusal = "Cannot create object: the class is not registered, and this program folder's library \"" + own +
                    "\" is not loaded: the file"},
        {.what = "ours a link to another folder's library, none registered",
         .registered = Registered::None,
         .spoil = [&](const QString& other) { QFile::remove(own), QFile::link(other + "/libzaved.so", own); },
         .refusal = "Cannot create object: the class is not registered, and this program folder's library \"" + own +
                    "\" is a link to \"%1\" in another folder. It is not loaded: its engine would open that folder's "
                    "database"},
        {.what = "ours registered, then made a link to another folder's library",
         .registered = Registered::Own,
         .spoil = [&](const QString& other) { QFile::remove(own), QFile::link(other + "/libzaved.so", own); },
         .refusal = "Cannot create object: this program folder's library \"" + own + "\" is a link to \"%1\""},
        {.what = "a registration program of the user's own runs",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ReplaceKregsvr(0755, nullptr); },
         .refusal = {},
         .kregsvrRuns = true},
        {.what = "a registration program others may change",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ReplaceKregsvr(0757, nullptr); },
         .refusal = "Cannot create object: this program folder's registration program \"" + kregsvr +
                    "\" is not run: the file \"" + kregsvr + "\" can be changed by other users"},
        // The system's loader takes the registration program's libraries from the folder by their names: one that
        // others may change refuses the start, ours registered or not.
        {.what = "a library beside the registration program others may change, ours registered",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ::chmod(QFile::encodeName(folder->file("libkcom.so")).constData(), 0757); },
         .refusal = "Cannot create object: this program folder \"" + folder->path() + "\" is unsafe: the file \"" +
                    folder->file("libkcom.so") + "\" can be changed by other users"},
        // The registration program checked is the one that runs: one put in its place after the check never does.
        {.what = "a registration program put in place after its check",
         .registered = Registered::Own,
         .spoil =
             [&](const QString&) {
                 const QString foreign = folder->file("foreign");
                 WriteAll(foreign, "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n");
                 ::chmod(QFile::encodeName(foreign).constData(), 0755);
                 com::detail::AfterTrustCheck = [this, foreign](const QString& checked) {
                     if (com::SameFile(checked, kregsvr) && QFile::exists(foreign))
                         ::rename(QFile::encodeName(foreign).constData(), QFile::encodeName(checked).constData());
                 };
             },
         .refusal = {}},
        // A registration program that is not there runs nothing: the library registered starts as it is, and one
        // not registered is named with the registration that could not start.
        {.what = "no registration program, ours registered",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { QFile::remove(kregsvr); },
         .refusal = {}},
        {.what = "no registration program, none registered",
         .registered = Registered::None,
         .spoil = [&](const QString&) { QFile::remove(kregsvr); },
         .refusal = "Cannot create object: the class is not registered, and this program folder's library \"" + own +
                    "\" could not be registered (the registration program \"" + kregsvr + "\" could not be started)"},
    };
    for (const Case& c : cases)
        Run(c);
}

// A registration program that a group with other members may change is refused as one that anyone may change.
TEST_F(OwnLibraryStartup, ARegistrationProgramWritableByASharedGroupIsNotRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another group";
    Run({.what = "a registration program writable by a shared group",
         .registered = Registered::Other,
         .spoil = [&](const QString&) { ReplaceKregsvr(0775, "adm"); },
         .refusal = "Cannot create object: the registry names the library \"%1\"",
         .names = {"This program folder's registration program \"" + kregsvr + "\" is not run"}});
}

// A library or registration program that another user may change through an entry of its access control list is
// refused as one whose mode bits let them.
TEST_F(OwnLibraryStartup, CodeOthersMayChangeThroughItsAccessControlListIsRefused)
{
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    if (const QString why = testsupport::AddAclEntries(probe, "u:nobody:rw"); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const Case cases[] = {
        {.what = "ours others may change through its access control list",
         .registered = Registered::Own,
         .spoil = [&](const QString&) { ASSERT_EQ(testsupport::AddAclEntries(own, "u:nobody:rw"), ""); },
         .refusal = "Cannot create object: this program folder's library \"" + own + "\" is not loaded: the file \"" +
                    own + "\" can be changed by other users"},
        {.what = "a registration program others may change through its access control list",
         .registered = Registered::Own,
         .spoil =
             [&](const QString&) {
                 ReplaceKregsvr(0755, nullptr);
                 ASSERT_EQ(testsupport::AddAclEntries(kregsvr, "u:nobody:rwx"), "");
             },
         .refusal = "Cannot create object: this program folder's registration program \"" + kregsvr +
                    "\" is not run: the file \"" + kregsvr + "\" can be changed by other users"},
    };
    for (const Case& c : cases)
        Run(c);
}

// Every library that the program folder gives the program, the registration program, the engine's library or the
// help viewer, whichever it is, and the program and the help viewer themselves, refuse the start when another user may
// change it through its access control list or anyone may write it: before the registration program runs (which would
// load our library and so that library, and refuse it without a word), one message names the file and why, says the
// folder is unsafe and how to mend it.
TEST_F(OwnLibraryStartup, EveryLibraryOfTheFolderThatOthersMayChangeRefusesTheStart)
{
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    const QString noAcls = testsupport::AddAclEntries(probe, "u:nobody:rw");
    QFile::remove(probe);
    // Every library of the folder, and the program and the help viewer whose libraries are read from them.
    const QStringList libraries = QDir(folder->path()).entryList({"*.so", "*.so.*"}, QDir::Files, QDir::Name) +
                                  QStringList{"Kestrova", "khelp"};
    for (const char* needed : {"libkrtcore.so", "libkado.so", "libkreport.so", "libkhelpcore.so", "libzaved.so"})
        ASSERT_TRUE(libraries.contains(needed)) << needed << " is not in " << libraries.join(' ').toStdString();
    const struct {
        const char* how;
        unsigned mode;
        const char* acl;  // added to the library's access control list; nullptr: none
        const char* words;
    } ways[] = {
        {.how = "through its access control list",
         .mode = 0755,
         .acl = "u:nobody:rw",
         .words = "another user can write it through its access control list"},
        {.how = "by its mode", .mode = 0757, .acl = nullptr, .words = "it is writable by group or others"},
    };
    for (const auto& way : ways) {
        if (way.acl && !noAcls.isEmpty())
            continue;
        for (const QString& library : libraries) {
            const QString file = folder->file(library);
            const std::string what = library.toStdString() + " writable by others " + way.how;
            const QString why = "the file \"" + file + "\" can be changed by other users (" + way.words + ")";
            // The engine's own library is named as the library that is not loaded; every other, as what makes the
            // folder unsafe.
            const QString refusal =
                library == "libzaved.so"
                    ? "this program folder's library \"" + own + "\" is not loaded: " + why + "\r\n"
                    : "this program folder \"" + folder->path() + "\" is unsafe: " + why +
                          ". Make the folder and its files writable by you alone, then start Kestrova again\r\n";
            Run({.what = what.c_str(),
                 .registered = Registered::None,
                 .spoil =
                     [&](const QString&) {
                         ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), way.mode), 0);
                         if (way.acl) {
                             ASSERT_EQ(testsupport::AddAclEntries(file, way.acl), "");
                         }
                     },
                 .refusal = "Cannot create object: the class is not registered, and " + refusal});
            // Nothing registered: the registration program was not started. (The file gets its mode again, which
            // takes the writing from the list's entry.)
            EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), "") << what;
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
        }
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << noAcls.toStdString();
}

// The program that is running is checked with what it takes from its folder, whatever its name: renamed, the libraries
// that it alone takes (the report, picture and rich text layers) refuse the start when others may change them, or when
// what they need cannot be read from them, and so does the program itself.
TEST_F(OwnLibraryStartup, TheProgramThatIsRunningIsCheckedWhateverItsName)
{
    const QString renamed = folder->file("kestrova-app");
    ASSERT_TRUE(QFile::rename(folder->file("Kestrova"), renamed));
    RunningProgram = [renamed] { return renamed; };
    const struct {
        const char* name;
        bool unreadable;  // replaced by a file that is no library; otherwise writable by anyone
    } cases[] = {
        {.name = "kestrova-app", .unreadable = false},    {.name = "libkreport.so", .unreadable = false},
        {.name = "libkpictures.so", .unreadable = false}, {.name = "libkrichtext.so", .unreadable = false},
        {.name = "libkreport.so", .unreadable = true},
    };
    for (const auto& c : cases) {
        const QString file = folder->file(c.name);
        const QByteArray bytes = testsupport::FileBytes(file);
        const std::string what = std::string(c.name) + (c.unreadable ? " that is no library" : " writable by anyone");
        const QString why = c.unreadable ? "cannot be examined (the libraries it needs cannot be read from it)"
                                         : "can be changed by other users (it is writable by group or others)";
        Run({.what = what.c_str(),
             .registered = Registered::None,
             .spoil =
                 [&](const QString&) {
                     if (c.unreadable) {
                         ASSERT_TRUE(WriteAll(file, "not a library"));
                     } else {
                         ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0757), 0);
                     }
                 },
             .refusal = "Cannot create object: the class is not registered, and this program folder \"" +
                        folder->path() + "\" is unsafe: the file \"" + file + "\" " + why +
                        ". Make the folder and its files writable by you alone, then start Kestrova again\r\n"});
        ASSERT_TRUE(WriteAll(file, bytes));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
    }
    // As it was, the renamed program starts.
    Run({.what = "nothing changed", .registered = Registered::None});
}

// What the program reads with its own parsers (the help file, the pictures, the about text) is checked as its code is:
// one of their folders, or anything in them all the way down, that another user owns or may change refuses the start
// before anything reads it, with words that name it and why. It is left as it was: its modes are the installer's.
TEST_F(OwnLibraryStartup, AFileThatTheProgramReadsThatOthersMayChangeRefusesTheStart)
{
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    const QString noAcls = testsupport::AddAclEntries(probe, "u:nobody:rw");
    QFile::remove(probe);
    ASSERT_TRUE(QDir().mkpath(folder->file("Help/images")));
    ASSERT_TRUE(WriteAll(folder->file("Help/images/logo.png"), "a picture"));
    const char* const paths[] = {"Help",   "Help/Kestrova Help.chm", "Help/images", "Help/images/logo.png",
                                 "images", "images/tmp-01.wmf",      "text",        "text/About.rtf"};
    enum class Way { Acl, Mode, Owner };
    const struct {
        const char* how;
        Way way;
        const char* words;
    } ways[] = {
        {.how = "through its access control list",
         .way = Way::Acl,
         .words = "can be changed by other users (another user can write it through its access control list)"},
        {.how = "by its mode",
         .way = Way::Mode,
         .words = "can be changed by other users (it is writable by group or others)"},
        {.how = "as its owner", .way = Way::Owner, .words = "belongs to another user"},
    };
    for (const auto& way : ways) {
        if ((way.way == Way::Acl && !noAcls.isEmpty()) || (way.way == Way::Owner && ::geteuid() != 0))
            continue;
        for (const char* path : paths) {
            const QString file = folder->file(path);
            const QByteArray name = QFile::encodeName(file);
            const unsigned mode = Mode(file);
            const std::string what = std::string(path) + " changed by others " + way.how;
            const QString why = QString(QFileInfo(file).isDir() ? "the folder \"" : "the file \"") + file + "\" " +
                                way.words;
            Run({.what = what.c_str(),
                 .registered = Registered::None,
                 .spoil =
                     [&](const QString&) {
                         switch (way.way) {
                         case Way::Acl: ASSERT_EQ(testsupport::AddAclEntries(file, "u:nobody:rw"), ""); break;
                         case Way::Mode: ASSERT_EQ(::chmod(name.constData(), mode | 0002), 0); break;
                         case Way::Owner: ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0); break;
                         }
                     },
                 .refusal = "Cannot create object: the class is not registered, and this program folder \"" +
                            folder->path() + "\" is unsafe: " + why +
                            ". Make the folder and its files writable by you alone, then start Kestrova again\r\n"});
            // Left as it was; nothing registered, since the registration program was not started.
            EXPECT_EQ(com::TreeTrustProblem(file), why) << what;
            EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), "") << what;
            // The user's own again. (The file gets its mode again, which takes the writing from the list's entry.)
            ASSERT_EQ(::chown(name.constData(), ::geteuid(), ::getegid()), 0);
            ASSERT_EQ(::chmod(name.constData(), mode), 0);
        }
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << noAcls.toStdString();
}

// The files the program reads, once they pass their check at start-up, stay as they were checked until they are read:
// whatever way in another user (nobody) was given before the start, at the worst moment, once the folder is checked
// and before anything reads them, they can neither write a file the program reads, nor put a file of theirs in its
// place, nor remove it, nor add one beside it. Either the start is refused before anything reads them, or the other
// user can do nothing.
TEST_F(OwnLibraryStartup, AFileThatTheProgramReadsStaysAsCheckedUntilItIsRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another user";
    const QString probe = folder->file("acl-probe");
    WriteAll(probe, "");
    const QString noAcls = testsupport::AddAclEntries(probe, "u:nobody:rw");
    QFile::remove(probe);
    // As installed: others may enter the program folder and read it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
    const QStringList files = {folder->file("Help/Kestrova Help.chm"), folder->file("images/tmp-01.wmf"),
                               folder->file("text/About.rtf")};
    std::map<QString, QByteArray> before;
    for (const QString& file : files)
        before[file] = testsupport::FileBytes(file);
    const struct {
        const char* what;
        const char* path;  // given to the other user; nullptr: nothing is
        const char* acl;   // through an entry of its access control list; nullptr: by its mode bits (anyone's)
    } cases[] = {
        {.what = "no way in", .path = nullptr, .acl = nullptr},
        {.what = "the folder Help through its access control list", .path = "Help", .acl = "u:nobody:rwx"},
        {.what = "the about text through its access control list", .path = "text/About.rtf", .acl = "u:nobody:rw"},
        {.what = "the folder images by its mode", .path = "images", .acl = nullptr},
    };
    for (const auto& c : cases) {
        if (c.acl && !noAcls.isEmpty())
            continue;
        const QString given = c.path ? folder->file(c.path) : QString();
        const unsigned mode = c.path ? Mode(given) : 0;
        QStringList done;  // what the other user managed to do
        Run({.what = c.what,
             .registered = Registered::None,
             .spoil =
                 [&](const QString&) {
                     if (c.acl) {
                         ASSERT_EQ(testsupport::AddAclEntries(given, c.acl), "");
                     } else if (c.path) {
                         ASSERT_EQ(::chmod(QFile::encodeName(given).constData(), mode | 0007), 0);
                     }
                     com::detail::AfterTrustCheck = [&](const QString& checked) {
                         if (com::SameFile(checked, kregsvr))
                             for (const QString& file : files)
                                 done += AsAnotherUser(file);
                     };
                 },
             .refusal = c.path ? "Cannot create object: the class is not registered, and this program folder \"" +
                                     folder->path() + "\" is unsafe: "
                               : QString(),
             .names = c.path ? QStringList{"\"" + given + "\" can be changed by other users"} : QStringList{}});
        EXPECT_EQ(done, QStringList{}) << c.what;
        for (const QString& file : files)
            EXPECT_EQ(testsupport::FileBytes(file), before[file]) << c.what << ": " << file.toStdString();
        if (c.path) {
            ASSERT_EQ(::chmod(QFile::encodeName(given).constData(), mode), 0);
        }
    }
    ::chmod(QFile::encodeName(folder->path()).constData(), 0700);
    if (!noAcls.isEmpty())
        GTEST_SKIP() << noAcls.toStdString();
}

// While the program runs, every engine comes from what start-up established, and no form starts or waits for a
// process: another folder's registration, or the program folder's library replaced by a link to another
// folder's, changes nothing. The engine works on this folder's database; the other folder's library is never
// loaded and its database never read or changed. The next start refuses the link.
TEST_F(Startup, WhileRunningEveryEngineIsTheOneStartUpEstablished)
{
    AddOwnerRow();
    const QString registry = folder->registryFile();
    const QString own = folder->file("libzaved.so");
    ExpectBackupQuestion(Answer::No);
    ASSERT_EQ(Main(WireCommands), 0);
    testsupport::TempProgramFolder other;
    const QString otherLibrary = other.file("libzaved.so");
    AddOwnerRowTo(other.path(), "Bob Ray");
    qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
    rt::SetAppPath(folder->path());
    QDir::setCurrent(folder->path());
    ASSERT_EQ(QProcess::execute(other.file("kregsvr"), {"/s", otherLibrary}), 0);
    const QByteArray otherDatabase = testsupport::FileBytes(other.file("voravizu/zaved.ryx"));
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"another folder's library registered", [] {}},
        {"the library replaced by a link to another folder's",
         [&] { ASSERT_TRUE(QFile::rename(own, own + ".own") && QFile::link(otherLibrary, own)); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        auto engine = NewEngine();
        ASSERT_NE(engine, nullptr);
        auto rs = engine->LoadOwner();
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->Fields("FullName").toString(), "Ann Lee");
        QStringList owner = {
            "Lee", "Ann", QString("%1 Main St").arg(++n), "Springfield", "IL", "62701", "ann@example.org", "Ann Lee",
            "O-1", ""};
        ASSERT_TRUE(engine->UpdateOwner(owner));
        EXPECT_EQ(StoredColumn(Connection(folder->path()), "SELECT Address FROM tblOwner"), QStringList{owner[2]});
        EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), otherLibrary);  // nothing registered again
        EXPECT_EQ(testsupport::FileBytes(other.file("voravizu/zaved.ryx")), otherDatabase);
        EXPECT_EQ(dlopen(QFile::encodeName(otherLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }

    // The next start finds the link and refuses it.
    EndRun();
    boxes->ExpectPrefix("ERROR #429\r\n\r\nCannot create object: this program folder's library \"" + own +
                        "\" is a link to \"" + otherLibrary + "\" in another folder.");
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    EXPECT_EQ(testsupport::FileBytes(other.file("voravizu/zaved.ryx")), otherDatabase);
    EXPECT_EQ(dlopen(QFile::encodeName(otherLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    QFile::remove(own);
    QFile::rename(own + ".own", own);
}

// A form's engine comes only from the class object start-up kept for this program folder: with none kept for it,
// NewEngine raises 429 and loads no library, even where the registry names the folder's own.
TEST_F(Startup, NoEngineBeyondWhatStartUpEstablished)
{
    testsupport::TempProgramFolder other;  // the program folder from here on
    ASSERT_TRUE(other.RegisterEngine());
    const QString otherLibrary = other.file("libzaved.so");
    const struct {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"kept for another program folder", [] {}},
        {"none kept", [] { KeepEngineClassObject({}, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        try {
            NewEngine();
            ADD_FAILURE() << "an engine was made";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::errCannotCreateObject);
            EXPECT_TRUE(e.description().contains(otherLibrary)) << e.description().toStdString();
        }
        EXPECT_EQ(dlopen(QFile::encodeName(otherLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
    // Once established, every engine works on the folder's own database.
    ASSERT_NE(EstablishEngine(), nullptr);
    EXPECT_TRUE(NewEngine()->strConnect().contains(other.path() + "\\voravizu"));
}

// A registration program that does not finish in time is ended when start-up stops waiting for it, whether or not it
// heeds the request to end, and nothing of it outlives the start, nor a program it started. While start-up waits the
// user sees the program starting: its window under the busy pointer, closed once the wait is over. A library registered
// before starts as it is; with none registered the message says why.
TEST_F(Startup, ARegistrationThatHangsIsEndedAndTheWaitIsShown)
{
    AddOwnerRow();
    const QString kregsvr = folder->file("kregsvr");
    const QString pidFile = folder->file("kregsvr.pid");
    const QString childPidFile = folder->file("child.pid");
    const QString own = folder->file("libzaved.so");
    // A program that leaves the registration's process group and session and ignores the request to end, and whose
    // own parent ends at once, leaving it to the system; it notes its process number when it has done so.
    const QByteArray child = childPidFile.toLocal8Bit();
    const QByteArray inItsOwnSession = "setsid -f sh -c \"trap '' TERM; echo \\$\\$ > '" + child + ".part'; mv '" +
                                       child + ".part' '" + child + "'; exec sleep 600\"\n";
    const struct {
        const char* what;
        QByteArray script;  // after the line that notes its process number
        bool ownRegistered;
        bool startsAProgram = false;  // it notes the process number of a program it starts in childPidFile
        bool hangs = true;            // it is still running when the wait gives up
    } cases[] = {
        {.what = "ends when asked, ours registered", .script = "exec sleep 600\n", .ownRegistered = true},
        {.what = "ignores the request to end, none registered",
         .script = "trap '' TERM\nexec sleep 600\n",
         .ownRegistered = false},
        // A program it started, which ignores the request to end, is ended too, after the registration program.
        {.what = "ends when asked, leaving a program it started, ours registered",
         .script = "(trap '' TERM; exec sleep 600) &\necho $! > '" + child + "'\nwait\n",
         .ownRegistered = true,
         .startsAProgram = true},
        // So is one that left its process group and session, whether or not the registration ended in time.
        {.what = "ends when asked, leaving a program in a session of its own, none registered",
         .script = inItsOwnSession + "exec sleep 600\n",
         .ownRegistered = false,
         .startsAProgram = true},
        {.what = "ends at once, leaving a program in a session of its own, ours registered",
         .script = inItsOwnSession + "while [ ! -e '" + child + "' ]; do sleep 0.01; done\nexit 0\n",
         .ownRegistered = true,
         .startsAProgram = true,
         .hangs = false},
    };
    const auto running = [&] {
        const QByteArray pid = testsupport::FileBytes(pidFile).trimmed();
        return !pid.isEmpty() && ::kill(pid.toInt(), 0) == 0;
    };
    const QByteArray realKregsvr = testsupport::FileBytes(kregsvr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownRegistered) {
            // Registered by the folder's real registration program, before the one that hangs takes its place.
            QFile::remove(kregsvr);
            ASSERT_TRUE(WriteAll(kregsvr, realKregsvr));
            ASSERT_EQ(::chmod(QFile::encodeName(kregsvr).constData(), 0755), 0);
            ASSERT_TRUE(folder->RegisterEngine());
        } else {
            com::registry::DeleteKey(com::HKEY_CLASSES_ROOT_,
                                     QString("CLSID\\%1\\InprocServer32").arg(zaved::kClsidEngine));
        }
        QFile::remove(kregsvr);
        QFile::remove(pidFile);
        ASSERT_TRUE(WriteAll(kregsvr, "#!/bin/sh\necho $$ > '" + pidFile.toLocal8Bit() + "'\n" + c.script));
        ASSERT_EQ(::chmod(QFile::encodeName(kregsvr).constData(), 0755), 0);
        // Every look at the clock finds two seconds gone by: the wait of 20 seconds ends after a few real slices, once
        // the program that the registration starts, if any, has noted its number.
        QFile::remove(childPidFile);
        const QDeadlineTimer patience(testsupport::kPatienceMs);
        rt::TheClock().milliseconds = [&] {
            if (!c.startsAProgram || QFile::exists(childPidFile) || patience.hasExpired())
                clockMs += 2000;
            return clockMs;
        };
        // The visible windows, while the registration program runs and the pointer is the busy one.
        QStringList seen;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const QCursor* pointer = QApplication::overrideCursor();
            if (!running() || !pointer || pointer->shape() != Qt::WaitCursor)
                return;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    seen << window->objectName();
        });
        look.start(10);
        if (c.ownRegistered) {
            ExpectStartOnOwnCollection();
        } else {
            boxes->ExpectPrefix("ERROR #429\r\n\r\nCannot create object: the class is not registered, and this program "
                                "folder's library \"" +
                                own +
                                "\" could not be registered (the registration program did not finish in time; it has "
                                "been ended)");
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        look.stop();
        rt::TheClock().milliseconds = [this] { return clockMs; };
        const QByteArray pid = testsupport::FileBytes(pidFile).trimmed();
        ASSERT_FALSE(pid.isEmpty()) << "the registration program did not run";
        errno = 0;
        EXPECT_EQ(::kill(pid.toInt(), 0), -1) << "the registration program " << pid.constData() << " still runs";
        EXPECT_EQ(errno, ESRCH);
        if (c.startsAProgram) {
            const QByteArray started = testsupport::FileBytes(childPidFile).trimmed();
            ASSERT_FALSE(started.isEmpty()) << "the registration program started nothing";
            const bool ended = testsupport::ProcessEnds(started.toInt());
            EXPECT_TRUE(ended) << "the program it started, " << started.constData() << ", still runs";
            if (!ended)
                ::kill(started.toInt(), SIGKILL);
            // Collected too: not left to this process as an ended child.
            EXPECT_EQ(::waitpid(started.toInt(), nullptr, WNOHANG), -1) << started.constData() << " was left";
            QFile::remove(childPidFile);
        }
        // Programs left behind are the system's again.
        int adopting = -1;
        ASSERT_EQ(::prctl(PR_GET_CHILD_SUBREAPER, &adopting), 0);
        EXPECT_EQ(adopting, 0);
        if (c.hangs) {
            EXPECT_TRUE(seen.contains("frmSplash")) << seen.join(", ").toStdString();
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->objectName() == "frmSplash" && window->isVisible());
        NextCase();
    }
}

// A registry or password setting that stands in the way is named as what it is, with its mode, in one message
// before any window shows; a registry that still names this folder's library, or a registry folder that can be
// made, stands in nobody's way.
TEST_F(Startup, ACauseInTheRegistryOrThePasswordSettingIsNamed)
{
    AddOwnerRow();
    const QString registry = folder->registryFile();
    const QString registryFolder = QFileInfo(registry).absolutePath();
    const QString locked = folder->file(".locked");
    const QString setting = folder->file("voravizu/zaved.ini");
    const QByteArray pristineSetting = testsupport::FileBytes(setting);
    const QString engineKey = QString("CLSID\\%1\\InprocServer32").arg(zaved::kClsidEngine);
    const auto chmod = [](const QString& path, unsigned mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const struct {
        const char* what;
        bool ownRegistered;  // the registry names this folder's library before the start
        std::function<void()> spoil;
        QString message;  // empty: it starts
    } cases[] = {
        {"the registry cannot be read", false, [&] { chmod(registry, 0); },
         "The registry file \"" + registry + "\" cannot be read by this user (its mode is 0000)."},
        {"the registry is read-only", false, [&] { chmod(registry, 0400); },
         "The registry file \"" + registry + "\" is read-only for this user (its mode is 0400)."},
        {"the registry is read-only and names this folder's library", true, [&] { chmod(registry, 0400); }, {}},
        {"the registry's folder is read-only", false, [&] { chmod(registryFolder, 0500); },
         "The registry's folder \"" + registryFolder + "\" cannot be written by this user (its mode is 0500)."},
        {"the registry's folder is missing", false, [&] { QDir(registryFolder).removeRecursively(); }, {}},
        {"the registry's folder is missing and cannot be made", false,
         [&] {
             QDir().mkpath(locked);
             chmod(locked, 0500);
             qputenv("KESTROVA_REGISTRY", (locked + "/registry/registry.ini").toLocal8Bit());
         },
         "The registry's folder \"" + locked + "/registry\" does not exist and cannot be made in \"" + locked +
             "\" by this user (its mode is 0500)."},
        {"the password setting is missing", true, [&] { QFile::remove(setting); },
         "The password setting " + setting + " is missing: the collection database " +
             folder->file("voravizu/zaved.ryx") + " does not open without it."},
        {"the password setting cannot be read", true, [&] { chmod(setting, 0); },
         "The password setting " + setting + " cannot be read by this user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownRegistered) {
            ASSERT_TRUE(folder->RegisterEngine());
        } else {
            com::registry::DeleteKey(com::HKEY_CLASSES_ROOT_, engineKey);
        }
        QFile::remove(folder->file("error.log"));
        c.spoil();
        {
            testsupport::ModesApply modes;
            if (c.message.isEmpty()) {
                ExpectBackupQuestion(Answer::No);
                EXPECT_EQ(Main(WireCommands), 0);
                EXPECT_EQ(strOwnerName, "Ann Lee");
            } else {
                boxes->ExpectPrefix(c.message);
                EXPECT_THROW(Main(WireCommands), ProgramEnded);
                EXPECT_EQ(ShutDownStatus(), 1);
                ASSERT_EQ(boxes->Shown().size(), 1u);
                EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
                EXPECT_EQ(theMainForm, nullptr);
                const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
                EXPECT_TRUE(log.contains(c.message.left(40))) << log.toStdString();
            }
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(com::RegisteredLibrary(zaved::kClsidEngine), folder->file("libzaved.so"));
        }
        // Everything as it was.
        qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
        QDir().mkpath(registryFolder);
        chmod(registryFolder, 0700);
        if (QFile::exists(registry))
            chmod(registry, 0600);
        if (QFileInfo::exists(locked))
            chmod(locked, 0700);
        QFile::remove(setting);
        ASSERT_TRUE(WriteAll(setting, pristineSetting));
        chmod(setting, 0600);
        NextCase();
    }
}

// A program folder made by a umask of 002, writable by its owner's own private group (no other member):
// the engine is trusted and the program starts.
TEST_F(Startup, AFolderWritableByTheOwnersPrivateGroupStarts)
{
    if (const QString shared = testsupport::PrimaryGroupShared(); !shared.isEmpty())
        GTEST_SKIP() << shared.toStdString();
    AddOwnerRow();
    for (const QString& path : {folder->path(), folder->file("libzaved.so")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0775), 0);
    ExpectBackupQuestion(Answer::No);
    EXPECT_EQ(Main(WireCommands), 0);
    ASSERT_NE(theMainForm, nullptr);
    EXPECT_EQ(strOwnerName, "Ann Lee");
    ::chmod(QFile::encodeName(folder->path()).constData(), 0700);
}

// "\DBackup" is the program folder's backup folder, even when the file system has a DBackup of its own at
// its root (here a temporary folder stands for the root).
TEST_F(Startup, ADBackupFolderAtTheRootChangesNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("DBackup"));
    ASSERT_TRUE(WriteAll(root.path() + "/DBackup/other.ryx", "someone else's"));
    rt::SetRootFolder(root.path());
    MakeBackup();
    rt::SetRootFolder({});
    EXPECT_EQ(StoredColumn(Connection(folder->path()), "PRAGMA integrity_check", folder->file("DBackup/zaved.ryx")),
              QStringList{"ok"});
    EXPECT_EQ(QDir(root.path() + "/DBackup").entryList(QDir::Files), QStringList{"other.ryx"});
}

// The database, its password setting, the backup, the error log and the registry are the owner's alone,
// whatever the umask; the database keeps its mode when the database library writes it.
TEST_F(Startup, OwnerOnlyFilesWhateverTheUmask)
{
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir made;
    QProcess mkdb;
    mkdb.start(KESTROVA_MKDB, {"--folder", made.path() + "/voravizu", "--password", "test-only"});
    ASSERT_TRUE(mkdb.waitForFinished(testsupport::kPatienceMs));
    ASSERT_EQ(mkdb.exitCode(), 0) << mkdb.readAllStandardError().toStdString();
    EXPECT_EQ(Mode(made.path() + "/voravizu"), 0700u);
    EXPECT_EQ(Mode(made.path() + "/voravizu/zaved.ryx"), 0600u);
    EXPECT_EQ(Mode(made.path() + "/voravizu/zaved.ini"), 0600u);

    // The build lays out the program folder with fixed modes.
    const QString built = testsupport::BuiltProgramFolder();
    for (const auto& [path, mode] : std::vector<std::pair<QString, unsigned>>{{built, 0755},
                                                                              {built + "/libzaved.so", 0755},
                                                                              {built + "/kregsvr", 0755},
                                                                              {built + "/Kestrova.ini", 0644},
                                                                              {built + "/text/About.rtf", 0644},
                                                                              {built + "/voravizu", 0700},
                                                                              {built + "/voravizu/zaved.ryx", 0600}})
        EXPECT_EQ(Mode(path), mode) << path.toStdString();

    const QString database = folder->file("voravizu/zaved.ryx");
    ASSERT_TRUE(
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    AddOwnerRow();
    ExpectBackupQuestion(Answer::Yes);
    ExpectBackupDone();
    EXPECT_EQ(Main(WireCommands), 0);
    EXPECT_EQ(Mode(database), 0600u);
    EXPECT_EQ(Mode(folder->file("DBackup")), 0700u);
    EXPECT_EQ(Mode(folder->file("DBackup/zaved.ryx")), 0600u);
    EXPECT_EQ(Mode(folder->registryFile()), 0600u);  // rewritten by the registration at start-up
    QStringList owner = {"Lee", "Ann", "3 Main St", "Springfield", "IL", "62701", "", "Ann Lee", ""};
    ASSERT_TRUE(NewEngine()->UpdateOwner(owner));
    EXPECT_EQ(Mode(database), 0600u);
    rt::AppendErrorLog(rt::AppPath(), "title", QStringList{"entry"});
    EXPECT_EQ(Mode(folder->file("error.log")), 0600u);
    ::umask(umaskBefore);
}

TEST_F(Startup, AFailingCopyKeepsTheOldBackupAndSaysSoAndLogsIt)
{
    MakeBackup();
    const QByteArray old = testsupport::FileBytes(folder->file("DBackup/zaved.ryx"));
    ASSERT_FALSE(old.isEmpty());
    // The source cannot be read (a folder where the file should be).
    ASSERT_TRUE(QFile::rename(folder->file("voravizu/zaved.ryx"), folder->file("voravizu/zaved.moved")));
    ASSERT_TRUE(QDir().mkpath(folder->file("voravizu/zaved.ryx")));
    ExpectBackupQuestion(Answer::Yes);
    const QString why = "The copy of " + folder->file("voravizu/zaved.ryx") + " could not be made: '" +
                        folder->file("voravizu/zaved.ryx") + "' is a folder, not a database file.";
    boxes->Expect({"The backup copy of your database could not be made in the " + folder->path() +
                       "/DBackup folder. \r\n\r\nAny earlier backup copy there has been kept. " + why,
                   "Kestrova", Icon::Critical, Buttons::OK, DefaultButton::First, Answer::OK});
    OfferBackup();
    EXPECT_EQ(testsupport::FileBytes(folder->file("DBackup/zaved.ryx")), old);
    const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
    EXPECT_TRUE(log.contains("Backup Copy Procedure\r\n---\r\n" + why + "\r\n")) << log.toStdString();
}

TEST_F(Startup, NoOwnerRowShowsTheFirstRunFormAndASaveGoesOn)
{
    ExpectBackupQuestion(Answer::No);
    boxes->Expect({"Profile Information Saved! ", "Record Saved Successfully", Icon::Exclamation, Buttons::OK,
                   DefaultButton::First, Answer::OK});
    QTimer::singleShot(0, [] {
        ASSERT_NE(theFirstRunForm, nullptr);
        EXPECT_TRUE(theFirstRunForm->isVisible());
        const char* values[7] = {"Lee", "Ann", "1 Main St", "Springfield", "il", "62701", "Ann@Example.ORG"};
        for (int i = 0; i < 7; ++i)
            QTest::keyClicks(theFirstRunForm->c.txtBox[i], values[i]);
        QTest::mouseClick(theFirstRunForm->c.cmdSave, Qt::LeftButton);
    });
    EXPECT_EQ(Main(WireCommands), 0);
    EXPECT_EQ(strOwnerName, "Ann Lee");
    ASSERT_NE(theFirstRunForm, nullptr);
    EXPECT_FALSE(theFirstRunForm->isVisible());  // hidden, still loaded
    ASSERT_NE(theMainForm, nullptr);
    EXPECT_TRUE(theMainForm->isVisible());
    auto rs = NewEngine()->LoadOwner();
    ASSERT_NE(rs, nullptr);
    ASSERT_FALSE(rs->AtEOF());
    EXPECT_EQ(rs->Fields("State").toString(), "IL");
    EXPECT_EQ(rs->Fields("Email").toString(), "ann@example.org");
    EXPECT_EQ(rs->Fields("OwnerID").toString(), "O-1");
}

TEST_F(Startup, FirstRunCloseQuestionNoKeepsTheFormYesEnds)
{
    const rt::MsgBoxScript::Expected question{"This form must be completed before Kestrova can continue! \r\n\r\nDo "
                                              "you want to close the Kestrova program now? ",
                                              "Continue or Exit",
                                              Icon::Question,
                                              Buttons::YesNo,
                                              DefaultButton::Second,
                                              Answer::No};
    frmAddOwner form;
    form.show();
    QTest::keyClicks(form.c.txtBox[0], "Lee");
    // Escape is no close: no question, the form stays.
    QTest::keyClick(form.c.txtBox[0], Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    boxes->Expect(question);
    QTest::mouseClick(form.c.cmdExit, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.c.txtBox[0]->text(), "Lee");
    auto yes = question;
    yes.answer = Answer::Yes;
    boxes->Expect(yes);
    EXPECT_THROW(form.close(), ProgramEnded);
    auto rs = NewEngine()->LoadOwner();
    ASSERT_NE(rs, nullptr);
    EXPECT_TRUE(rs->AtEOF());
}

TEST_F(Startup, AnErrorAfterTheEngineIsLoggedShownAndEnds)
{
    // The engine's class is not registered: creating it fails, even after waiting for the registration
    // program, whose library file is gone.
    ASSERT_TRUE(QFile::remove(folder->registryFile()));
    ASSERT_TRUE(QFile::rename(folder->file("libzaved.so"), folder->file("libzaved.gone")));
    boxes->ExpectPrefix("ERROR #429\r\n\r\n");
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    EXPECT_EQ(ShutDownStatus(), 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_TRUE(
        boxes->Shown()[0].prompt.endsWith("\r\nIn the: ModMain code module\r\nProcedure: SubMain Load Procedure"));
    EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
    EXPECT_EQ(strProcedure, "SubMain Load Procedure");
    const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
    const QStringList lines = log.split("\r\n");
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "%---------------------------------------------------%");
    EXPECT_EQ(lines[1], "           Kestrova - Error Log");
    EXPECT_EQ(lines[3], "%                                                   %");
    EXPECT_TRUE(lines[4].endsWith("Error: 429")) << lines[4].toStdString();
    EXPECT_EQ(lines[5], "SubMain Load Procedure");
    EXPECT_EQ(lines[6], "---");
    EXPECT_EQ(lines[8], "%---------------------------------------------------%");
}

// A library that other users may write could hold any code: the engine is not loaded from it,
// and the log says why.
TEST_F(Startup, AnEngineOthersCanChangeIsRefusedAndTheLogSaysWhy)
{
    const QString library = folder->file("libzaved.so");
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0777), 0);
    boxes->ExpectPrefix("ERROR #429\r\n\r\nCannot create object: this program folder's library \"" + library +
                        "\" is not loaded: the file \"" + library +
                        "\" can be changed by other users (it is writable by group or others)");
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    ::chmod(QFile::encodeName(library).constData(), 0755);
    const QStringList log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log"))).split("\r\n");
    ASSERT_GE(log.size(), 9);
    EXPECT_TRUE(log[4].endsWith("Error: 429"));
    EXPECT_TRUE(log[7].contains("can be changed by other users")) << log[7].toStdString();
}

// A second start on the same collection shows only the already-running message, whatever its environment: another
// runtime folder (a second login, su -), another display, or no runtime folder and a shared cache folder where the
// desktop's check cannot be made.
TEST_F(Startup, ASecondInstanceShowsOnlyItsMessage)
{
    // With an owner there is no first-run form to wait on: a start that is let through fails the test at once.
    AddOwnerRow();
    const auto watch = FailOnOwnerForm();
    QTemporaryDir otherRuntime, sharedCache;
    ASSERT_TRUE(QDir().mkpath(sharedCache.path() + "/kestrova"));
    ASSERT_EQ(::chmod(QFile::encodeName(sharedCache.path() + "/kestrova").constData(), 0777), 0);
    const struct {
        const char* what;
        std::function<void(testsupport::EnvironmentGuard&)> environment;
    } cases[] = {
        {"the same session", [](testsupport::EnvironmentGuard&) {}},
        {"another runtime folder",
         [&](testsupport::EnvironmentGuard& env) {
             env.Set("XDG_RUNTIME_DIR", QFile::encodeName(otherRuntime.path()));
         }},
        {"another display", [](testsupport::EnvironmentGuard& env) { env.Set("DISPLAY", ":kestrova-elsewhere"); }},
        {"no runtime folder, a shared cache folder",
         [&](testsupport::EnvironmentGuard& env) {
             env.Unset("XDG_RUNTIME_DIR");
             env.Set("XDG_CACHE_HOME", QFile::encodeName(sharedCache.path()));
         }},
    };
    testsupport::EnvironmentGuard session("DISPLAY", ":kestrova-session");
    SingleInstance first;
    ASSERT_FALSE(first.AnotherIsRunning());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::EnvironmentGuard env;
        c.environment(env);
        boxes->Expect({"Kestrova is already running on this computer! ", "Kestrova", Icon::Exclamation, Buttons::OK,
                       DefaultButton::First, Answer::OK});
        EXPECT_EQ(Main(WireCommands), 1);
        EXPECT_EQ(objEngine, nullptr);
        EXPECT_EQ(theMainForm, nullptr);
        EXPECT_FALSE(QFile::exists(folder->file("error.log")));
        NextCase();
    }
}

// Where the desktop's check cannot be made (no runtime folder, and a cache folder that is not the user's alone), the
// start says so and goes on: the collection's own lock still keeps a second copy off.
TEST_F(Startup, ADesktopCheckThatCannotBeMadeIsSaidAndTheStartGoesOn)
{
    AddOwnerRow();
    QTemporaryDir sharedCache;
    const QString lockFolder = sharedCache.path() + "/kestrova";
    ASSERT_TRUE(QDir().mkpath(lockFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(lockFolder).constData(), 0777), 0);
    testsupport::EnvironmentGuard env("XDG_CACHE_HOME", QFile::encodeName(sharedCache.path()));
    env.Unset("XDG_RUNTIME_DIR");
    boxes->ExpectPrefix("Kestrova cannot tell whether it already runs on this desktop: the lock that tells it could "
                        "not be made, as its folder " +
                        lockFolder + " is not yours alone");
    ExpectStartOnOwnCollection();
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[0].icon, Icon::Exclamation);
    EXPECT_EQ(QDir(lockFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    SingleInstance second;
    EXPECT_TRUE(second.AnotherIsRunning());
}

// A collection lock that cannot be made (a folder planted in its name) refuses the start with one message naming it:
// without it the start could not tell whether another copy works on the collection.
TEST_F(Startup, ACollectionLockThatCannotBeMadeRefusesTheStart)
{
    AddOwnerRow();
    const QString lock = folder->file("voravizu/zaved.lock");
    QFile::remove(lock);  // one that a run of the built program left there
    ASSERT_TRUE(QDir().mkdir(lock));
    const QByteArray database = testsupport::FileBytes(folder->file("voravizu/zaved.ryx"));
    boxes->ExpectPrefix("The lock file " + lock +
                        ", which keeps a second copy of Kestrova off this collection, cannot be made or opened: ");
    const auto watch = FailOnOwnerForm();
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    EXPECT_EQ(ShutDownStatus(), 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
    EXPECT_EQ(theMainForm, nullptr);
    EXPECT_EQ(testsupport::FileBytes(folder->file("voravizu/zaved.ryx")), database);
}

namespace {
// `path` as the refusals quote it in a command.
QString Quoted(const QString& path)
{
    return "'" + path + "'";
}
}  // namespace

// No file or folder of the collection that another user owns is ever opened or changed, nor one that a link stands
// for: each refuses the start with one message that names it (and the owner), and it is left as it was, open to
// others as they made it. The message says what mends it: the owner gives it back, or a copy of the user's own
// takes its place where the user can read it; a lock is only removed.
TEST_F(Startup, AFileOfTheCollectionThatAnotherUserOwnsIsNeverUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t kOther = 65534;
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString lock = folder->file("voravizu/zaved.lock");
    QTemporaryDir theirs;
    ASSERT_EQ(::chmod(QFile::encodeName(theirs.path()).constData(), 0755), 0);
    const QString theirFile = theirs.path() + "/zaved.ryx";
    enum class Link { None, ToTheirs, ToOwn };
    const struct {
        const char* what;
        QString path;            // given to the other user, open to all; for a link, the collection's name
        QString givenBack = {};  // what the owner is to give back; "" for a lock or a link
        bool folder = false;
        Link link = Link::None;  // the collection's name is a link the user made
        bool pipe = false;       // a named pipe, which holds whoever opens it until another end is opened
    } cases[] = {
        {.what = "the database", .path = database, .givenBack = folder->file("voravizu")},
        {.what = "the password setting",
         .path = folder->file("voravizu/zaved.ini"),
         .givenBack = folder->file("voravizu")},
        {.what = "a journal", .path = database + "-journal", .givenBack = folder->file("voravizu")},
        {.what = "a write-ahead log", .path = database + "-wal", .givenBack = folder->file("voravizu")},
        {.what = "a shared-memory index", .path = database + "-shm", .givenBack = folder->file("voravizu")},
        {.what = "the collection's lock", .path = lock},
        {.what = "the folder voravizu",
         .path = folder->file("voravizu"),
         .givenBack = folder->file("voravizu"),
         .folder = true},
        {.what = "the backup folder",
         .path = folder->file("DBackup"),
         .givenBack = folder->file("DBackup"),
         .folder = true},
        {.what = "the backup copy", .path = folder->file("DBackup/zaved.ryx"), .givenBack = folder->file("DBackup")},
        {.what = "the error log", .path = folder->file("error.log"), .givenBack = folder->file("error.log")},
        {.what = "the error log, a named pipe",
         .path = folder->file("error.log"),
         .givenBack = folder->file("error.log"),
         .pipe = true},
        {.what = "the database, a link to theirs", .path = database, .link = Link::ToTheirs},
        {.what = "the database, a link to the user's own file", .path = database, .link = Link::ToOwn},
        {.what = "the lock, a link to the database", .path = lock, .link = Link::ToOwn},
    };
    AddOwnerRow();
    MakeBackup();
    const QByteArray pristine = testsupport::FileBytes(database);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        // What the other user holds: the file itself, or the file a link leads to.
        QString held = c.path;
        if (c.link != Link::None) {
            held = c.link == Link::ToTheirs ? theirFile : database + ".elsewhere";
            QFile::remove(held);
            ASSERT_TRUE(QFile::copy(database, held));
            ASSERT_TRUE(QFile::rename(c.path, c.path + ".kept") || !QFile::exists(c.path));
            ASSERT_TRUE(QFile::link(held, c.path));
        }
        if (c.pipe) {
            QFile::rename(held, held + ".kept");
            ASSERT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0666), 0);
        }
        const bool made = !QFileInfo::exists(held);
        if (made) {
            ASSERT_TRUE(WriteAll(held, {}));
        }
        const QByteArray heldName = QFile::encodeName(held);
        if (c.link != Link::ToOwn) {
            ASSERT_EQ(::chown(heldName.constData(), kOther, kOther), 0);
            ASSERT_EQ(::chmod(heldName.constData(), c.folder ? 0777 : 0666), 0);
        }
        const unsigned mode = Mode(held);
        const QByteArray before = c.folder || c.pipe ? QByteArray() : testsupport::FileBytes(held);
        boxes->ExpectPrefix(c.link != Link::None ? "The collection's name " + c.path + " is a symbolic link.\r\n"
                                                 : "The collection's " + QString(c.folder ? "folder " : "file ") +
                                                       c.path + " belongs to another user (nobody).\r\n");
        const auto watch = FailOnOwnerForm();
        EXPECT_THROW(Main(WireCommands), ProgramEnded);
        EXPECT_EQ(ShutDownStatus(), 1);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
        const QString prompt = boxes->Shown()[0].prompt;
        EXPECT_TRUE(prompt.contains("It has been left as it is.")) << prompt.toStdString();
        // What to do: the owner gives back the folder that holds it, or the file itself; a copy of the user's own
        // takes the place of a file the user can read, or of a link; a lock is only removed.
        QStringList remedies;
        if (!c.givenBack.isEmpty())
            remedies << "    chown -R root: " + Quoted(c.givenBack) + "\r\n";
        if (c.path == lock)
            remedies << "    rm " + Quoted(lock) + "\r\n";
        else if (!c.folder && !c.pipe)
            remedies << "    cp " + Quoted(c.path) + " " + Quoted(c.path + ".own") + " && mv " +
                            Quoted(c.path + ".own") + " " + Quoted(c.path) + "\r\n";
        for (const QString& remedy : remedies)
            EXPECT_TRUE(prompt.contains(remedy)) << prompt.toStdString();
        EXPECT_EQ(prompt.contains("    cp "), !c.folder && !c.pipe && c.path != lock) << prompt.toStdString();
        EXPECT_EQ(theMainForm, nullptr);
        EXPECT_EQ(Mode(held), mode);
        if (!c.folder && !c.pipe) {
            EXPECT_EQ(testsupport::FileBytes(held), before);
        }
        if (c.link == Link::None || c.path != database) {
            EXPECT_EQ(testsupport::FileBytes(database), pristine);
        }
        // Put back as the user's own for the next row.
        if (c.pipe) {
            ASSERT_TRUE(QFile::remove(held));
            QFile::rename(held + ".kept", held);
        } else if (c.link != Link::None) {
            ASSERT_TRUE(QFile::remove(c.path));
            ASSERT_TRUE(QFile::remove(held));
            QFile::rename(c.path + ".kept", c.path);
        } else if (made) {
            ASSERT_TRUE(QFile::remove(held));
        } else {
            ASSERT_EQ(::chown(heldName.constData(), ::geteuid(), ::getegid()), 0);
            ASSERT_EQ(::chmod(heldName.constData(), c.folder ? 0700 : 0600), 0);
        }
    }
    // Once every file is the user's again, the collection starts as before.
    NextCase();
    ExpectStartOnOwnCollection();
}

namespace {
constexpr uid_t kOtherUser = 65534;  // nobody, with its group nogroup

// Runs each of `acts` in turn as the other user, in one process of its own, and returns what each returned (an errno,
// or 0 when it did what it tried); -1 for each when that process could not become that user. `acts` may only make
// system calls.
std::vector<int> AsTheOtherUser(const std::vector<std::function<int()>>& acts)
{
    std::vector<int> outcomes(acts.size(), -1);
    int results[2];
    if (::pipe(results) != 0)
        return outcomes;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(results[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(1);
        for (const auto& act : acts) {
            const int outcome = act();
            if (::write(results[1], &outcome, sizeof outcome) != sizeof outcome)
                ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(results[1]);
    std::vector<int> told;
    for (int outcome = 0; ::read(results[0], &outcome, sizeof outcome) == sizeof outcome;)
        told.push_back(outcome);
    ::close(results[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        told.size() == acts.size())
        outcomes = told;
    return outcomes;
}

// 0 when the system call's `result` says it succeeded, else its errno.
int Outcome(long result)
{
    return result == 0 ? 0 : errno;
}

ino_t Inode(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The commands a refusal gives, one per line after four blanks, as a user would type them (root needs no sudo).
QStringList CommandsOf(const QString& prompt)
{
    QStringList commands;
    for (const QString& line : prompt.split("\r\n"))
        if (line.startsWith("    "))
            commands << line.mid(4).remove(QRegularExpression("^sudo "));
    return commands;
}

// Runs a command of a refusal in a shell, in the folder `in`; true when it succeeded.
bool RunCommand(const QString& command, const QString& in)
{
    QProcess shell;
    shell.setWorkingDirectory(in);
    shell.start("/bin/sh", {"-c", command});
    return shell.waitForFinished(testsupport::kPatienceMs) && shell.exitStatus() == QProcess::NormalExit &&
           shell.exitCode() == 0;
}
}  // namespace

// However another user may write the collection's folders, once start-up has examined a folder they can change
// nothing in it: at every step that follows (each file examined in it, and the end of the checks) the other user
// tries to swap the database with a file of their own, take the password setting away, plant a journal, and swap the
// backup copy; each is refused, and the start goes on with the user's own files. A start that examined the files
// before it closed their folder would let the first swap through.
TEST_F(Startup, NoOtherUserCanChangeTheCollectionOnceItIsChecked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can play another user";
    AddOwnerRow();
    MakeBackup();
    // The other user may enter the program folder, not write it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
    const QString collection = folder->file("voravizu");
    const QString backupFolder = folder->file("DBackup");
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString setting = folder->file("voravizu/zaved.ini");
    const QString backup = folder->file("DBackup/zaved.ryx");
    QTemporaryDir theirs;
    const QString theirFile = theirs.path() + "/zaved.ryx";
    ASSERT_TRUE(QFile::copy(database, theirFile));
    for (const QString& path : {theirs.path(), theirFile})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    const QByteArray their = testsupport::FileBytes(theirFile);
    const QString noAcls = testsupport::AddAclEntries(theirs.path(), "u:%u:rwx");
    const struct {
        const char* what;
        QString acl;    // entries for the other user on both folders ("": none)
        unsigned mode;  // the folders' mode bits
    } cases[] = {
        {"a user's entry of the access control lists", "u:65534:rwx", 0700},
        {"a group's entry of the access control lists", "g:65534:rwx", 0700},
        {"the mode bits", "", 0777},
    };
    // What the other user tries, as system calls on names fixed beforehand.
    const QByteArray db = QFile::encodeName(database), ini = QFile::encodeName(setting);
    const QByteArray journal = QFile::encodeName(database + "-journal"), copy = QFile::encodeName(backup);
    const QByteArray mine = QFile::encodeName(theirFile), stolen = QFile::encodeName(theirs.path() + "/zaved.ini");
    const struct {
        const char* what;
        QString folder;  // tried once start-up has examined this folder
        std::function<int()> act;
    } attempts[] = {
        {"swap the database with theirs", collection,
         [&] { return Outcome(::renameat2(AT_FDCWD, db.constData(), AT_FDCWD, mine.constData(), RENAME_EXCHANGE)); }},
        {"take the password setting away", collection,
         [&] { return Outcome(::rename(ini.constData(), stolen.constData())); }},
        {"plant a journal", collection,
         [&] {
             const int fd = ::open(journal.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             return fd >= 0 ? 0 : errno;
         }},
        {"swap the backup copy with theirs", backupFolder,
         [&] { return Outcome(::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, mine.constData(), RENAME_EXCHANGE)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.acl.isEmpty() && !noAcls.isEmpty()) {
            std::cout << "not tried: " << c.what << ": " << noAcls.toStdString() << "\n";
            continue;
        }
        NextCase();
        for (const QString& path : {collection, backupFolder}) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
            if (!c.acl.isEmpty()) {
                ASSERT_EQ(testsupport::AddAclEntries(path, c.acl), "");
            }
        }
        // Before the start the other user may write the folders.
        ASSERT_EQ(AsTheOtherUser({[&] { return Outcome(::access(db.constData(), F_OK)); }}), std::vector<int>{0});
        const ino_t databaseInode = Inode(database), settingInode = Inode(setting), backupInode = Inode(backup);
        // At each step, from the moment a folder has been examined, through every file examined in it, to the end of
        // the checks, the other user tries what would change that folder.
        std::map<QString, std::vector<int>> outcomes;  // what each attempt met, at each step
        AfterCollectionEntryExamined = [&](const QString& examined) {
            std::vector<const char*> tried;
            std::vector<std::function<int()>> acts;
            for (const auto& attempt : attempts)
                if (examined == attempt.folder || examined.startsWith(attempt.folder + "/")) {
                    tried.push_back(attempt.what);
                    acts.push_back(attempt.act);
                }
            const std::vector<int> met = AsTheOtherUser(acts);
            for (size_t i = 0; i < tried.size(); ++i)
                outcomes[tried[i]].push_back(met[i]);
        };
        ExpectStartOnOwnCollection();
        AfterCollectionEntryExamined = nullptr;
        for (const auto& attempt : attempts) {
            ASSERT_FALSE(outcomes[attempt.what].empty()) << attempt.what;
            for (const int outcome : outcomes[attempt.what])
                EXPECT_EQ(outcome, EACCES) << attempt.what;
        }
        EXPECT_EQ(Inode(database), databaseInode);
        EXPECT_EQ(Inode(setting), settingInode);
        EXPECT_EQ(Inode(backup), backupInode);
        EXPECT_FALSE(QFile::exists(database + "-journal"));
        EXPECT_EQ(testsupport::FileBytes(theirFile), their);
        // The folders are the user's alone: the mode's group bits took every entry of the lists with them.
        EXPECT_EQ(Mode(collection), 0700u);
        EXPECT_EQ(Mode(backupFolder), 0700u);
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << "the access control lists were not tried: " << noAcls.toStdString();
}

// A folder on the way to the collection that another user may change (the program folder, or any folder above it)
// lets that user move the collection away after any check: the start is refused before anything of the collection
// is opened or changed, and the message names the folder with a command that mends it. A sticky folder above it (as
// /tmp is) lets nobody move what is not theirs, and passes.
TEST_F(Startup, AFolderOnTheWayThatOthersMayChangeRefusesTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    AddOwnerRow();
    const QString program = folder->path();
    const QString database = folder->file("voravizu/zaved.ryx");
    QTemporaryDir above;
    const QString moved = above.path() + "/program";
    const QString noAcls = testsupport::AddAclEntries(above.path(), "u:%u:rwx");
    const struct {
        const char* what;
        bool above;           // the folder changed is the one above the program folder
        unsigned mode;        // its mode bits
        QString acl = {};     // an entry of its access control list
        uid_t owner = 0;      // its owner
        bool starts = false;  // the start goes on
    } cases[] = {
        {.what = "the program folder, a user's entry", .above = false, .mode = 0755, .acl = "u:65534:rwx"},
        {.what = "the program folder, a group's entry", .above = false, .mode = 0755, .acl = "g:65534:rwx"},
        {.what = "the program folder, its mode bits", .above = false, .mode = 0757},
        {.what = "the program folder, another user's", .above = false, .mode = 0755, .owner = kOtherUser},
        {.what = "the folder above, a user's entry", .above = true, .mode = 0755, .acl = "u:65534:rwx"},
        {.what = "the folder above, its mode bits", .above = true, .mode = 0777},
        {.what = "the folder above, another user's", .above = true, .mode = 0755, .owner = kOtherUser},
        {.what = "the folder above, sticky", .above = true, .mode = 01777, .starts = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.acl.isEmpty() && !noAcls.isEmpty()) {
            std::cout << "not tried: " << c.what << ": " << noAcls.toStdString() << "\n";
            continue;
        }
        NextCase();
        QFile::remove(folder->file("error.log"));
        QFile::remove(folder->file("voravizu/zaved.lock"));
        ASSERT_EQ(::chmod(QFile::encodeName(folder->file("voravizu")).constData(), 0750), 0);
        // A row about the folder above moves the program folder into it for the while.
        std::optional<testsupport::EnvironmentGuard> registry;
        const QString at = c.above ? moved : program;
        if (c.above) {
            ASSERT_EQ(::rename(QFile::encodeName(program).constData(), QFile::encodeName(moved).constData()), 0);
            rt::SetAppPath(moved);
            QDir::setCurrent(moved);
            registry.emplace("KESTROVA_REGISTRY", QFile::encodeName(moved + "/.registry/registry.ini"));
        }
        const QString changed = c.above ? above.path() : program;
        const QByteArray name = QFile::encodeName(changed);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        if (!c.acl.isEmpty()) {
            ASSERT_EQ(testsupport::AddAclEntries(changed, c.acl), "");
        }
        ASSERT_EQ(::chown(name.constData(), c.owner, c.owner), 0);
        const QByteArray before = testsupport::FileBytes(at + "/voravizu/zaved.ryx");
        // A program folder moved elsewhere cannot start whole in this process, which has loaded the library of its
        // first place: there the collection's check stands for the start.
        const auto starts = [&] {
            if (c.above) {
                EXPECT_TRUE(CheckCollection());
                return;
            }
            NextCase();
            ExpectBackupQuestion(Answer::No);
            EXPECT_EQ(Main(WireCommands), 0);
            EXPECT_EQ(strOwnerName, "Ann Lee");
        };
        if (c.starts) {
            starts();
            EXPECT_TRUE(boxes->Shown().empty());
        } else {
            boxes->ExpectPrefix("The collection's place is not safe: the folder \"" + changed + "\" ");
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
            EXPECT_EQ(ShutDownStatus(), 1);
            ASSERT_EQ(boxes->Shown().size(), 1u);
            const QString prompt = boxes->Shown()[0].prompt;
            EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
            // Nothing of the collection was opened, made or changed, nor written where another user may reach.
            EXPECT_EQ(testsupport::FileBytes(at + "/voravizu/zaved.ryx"), before);
            EXPECT_FALSE(QFile::exists(at + "/voravizu/zaved.lock"));
            EXPECT_FALSE(QFile::exists(at + "/error.log"));
            EXPECT_EQ(Mode(at + "/voravizu"), 0750u);
            EXPECT_EQ(objEngine, nullptr);
            // The remedy works: the user's own folder made writable by its owner alone starts; another user's is
            // left to a copy of the program folder.
            const QStringList commands = CommandsOf(prompt);
            ASSERT_EQ(commands.size(), 1) << prompt.toStdString();
            if (c.owner == kOtherUser) {
                EXPECT_TRUE(prompt.contains("It belongs to nobody, who may change it whatever its mode."))
                    << prompt.toStdString();
                EXPECT_EQ(commands[0], "cp -a " + Quoted(at) + " ~/Kestrova");
            } else {
                EXPECT_EQ(commands[0], "chmod go-w " + Quoted(changed));
                EXPECT_TRUE(RunCommand(commands[0], at));
                starts();
            }
        }
        EndRun();
        // Back as it was for the next row.
        if (!c.acl.isEmpty()) {
            ASSERT_TRUE(RunCommand("setfacl -b " + Quoted(changed), at));
        }
        ASSERT_EQ(::chown(name.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(name.constData(), 0700), 0);
        if (c.above) {
            registry.reset();
            ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(program).constData()), 0);
            rt::SetAppPath(program);
            QDir::setCurrent(program);
        }
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << "the access control lists were not tried: " << noAcls.toStdString();
}

// Files of the collection that another user owns (as when root restored a collection from a backup copy, mode 0600)
// are all named in one message, with what mends them: the administrator gives them back with the command it names;
// where the user can read a file and write its folder, a copy of the user's own may take its place instead. Each
// command works as given, the copies made by the user alone.
TEST_F(Startup, EveryFileOfAnotherUserIsNamedInOneRefusalWhoseCommandsWork)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    AddOwnerRow();
    MakeBackup();
    rt::AppendErrorLog(folder->path(), "title", QStringList{"entry"});
    const QStringList files = {folder->file("voravizu/zaved.ryx"), folder->file("voravizu/zaved.ini"),
                               folder->file("DBackup/zaved.ryx"), folder->file("error.log")};
    const struct {
        const char* what;
        unsigned mode;         // the files' mode
        unsigned programMode;  // the program folder's
        QStringList copied;    // the files of which a copy is offered, and made here
    } cases[] = {
        {"restored by root, for root alone", 0600, 0700, {}},
        {"readable by all", 0644, 0700, files},
        {"readable by all, the log in a folder the user may not write", 0644, 0555, files.mid(0, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        for (const QString& file : files) {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), c.programMode), 0);
        boxes->ExpectPrefix("The collection's file " + files[0] + " belongs to another user (nobody).\r\n");
        {
            const testsupport::ModesApply asAnyUser;
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        ASSERT_EQ(boxes->Shown().size(), 1u);
        const QString prompt = boxes->Shown()[0].prompt;
        for (const QString& file : files)
            EXPECT_TRUE(prompt.contains("The collection's file " + file + " belongs to another user (nobody).\r\n"))
                << prompt.toStdString();
        EXPECT_TRUE(prompt.contains("They have been left as they are.")) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains("the administrator must give them back to you")) << prompt.toStdString();
        const QStringList commands = CommandsOf(prompt);
        const QString giveBack = "chown -R root: " + Quoted(folder->file("voravizu")) + " " +
                                 Quoted(folder->file("DBackup")) + " " + Quoted(folder->file("error.log"));
        QStringList expected = {giveBack};
        for (const QString& file : c.copied)
            expected << "cp " + Quoted(file) + " " + Quoted(file + ".own") + " && mv " + Quoted(file + ".own") + " " +
                            Quoted(file);
        EXPECT_EQ(commands, expected) << prompt.toStdString();
        EndRun();
        {
            // The copies, made by the user alone.
            const testsupport::ModesApply asAnyUser;
            for (const QString& command : commands.mid(1))
                EXPECT_TRUE(RunCommand(command, folder->path())) << command.toStdString();
        }
        // What no copy took the place of, the administrator gives back.
        if (c.copied != files) {
            EXPECT_TRUE(RunCommand(giveBack, folder->path()));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0700), 0);
        NextCase();
        ExpectStartOnOwnCollection();
    }
}

// A symbolic link in the place of a file or folder of the collection is followed by nothing of it, wherever it
// leads: the start is refused, and the command the refusal gives puts a copy of what the link leads to in its place.
TEST_F(Startup, ALinkInTheCollectionsPlaceGivesWayToACopyOfWhatItLeadsTo)
{
    AddOwnerRow();
    MakeBackup();
    QTemporaryDir elsewhere;
    const struct {
        const char* what;
        QString name;  // of the collection, replaced by a link to the same thing elsewhere
    } cases[] = {
        {"the database", folder->file("voravizu/zaved.ryx")},
        {"the folder voravizu", folder->file("voravizu")},
        {"the backup folder", folder->file("DBackup")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        const QString moved = elsewhere.path() + "/" + QFileInfo(c.name).fileName();
        ASSERT_EQ(::rename(QFile::encodeName(c.name).constData(), QFile::encodeName(moved).constData()), 0);
        ASSERT_TRUE(QFile::link(moved, c.name));
        boxes->ExpectPrefix("The collection's name " + c.name + " is a symbolic link.\r\n");
        {
            const testsupport::ModesApply asAnyUser;
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        ASSERT_EQ(boxes->Shown().size(), 1u);
        const QString prompt = boxes->Shown()[0].prompt;
        const QStringList commands = CommandsOf(prompt);
        ASSERT_EQ(commands.size(), 1) << prompt.toStdString();
        EndRun();
        {
            const testsupport::ModesApply asAnyUser;
            EXPECT_TRUE(RunCommand(commands[0], folder->path())) << commands[0].toStdString();
        }
        EXPECT_FALSE(QFileInfo(c.name).isSymLink());
        NextCase();
        ExpectStartOnOwnCollection();
    }
}

// On a file system mounted read-only (a read-only bind mount of the program folder) the refusal names it as such,
// not the modes, which chmod could not change there, whatever they are; mounted for writing again, the collection
// starts.
TEST_F(Startup, AReadOnlyFileSystemIsNamedAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can mount a file system";
    AddOwnerRow();
    const QByteArray path = QFile::encodeName(folder->path());
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount can be made here: " << std::strerror(errno);
    const std::unique_ptr<const QByteArray, void (*)(const QByteArray*)> unmount(&path, [](const QByteArray* mounted) {
        ::umount2(mounted->constData(), MNT_DETACH);
    });
    const QByteArray database = QFile::encodeName(folder->file("voravizu/zaved.ryx"));
    const QByteArray collection = QFile::encodeName(folder->file("voravizu"));
    const struct {
        const char* what;
        unsigned databaseMode, folderMode;
    } cases[] = {
        {"the user's alone", 0600, 0700},
        {"a database the user made read-only", 0400, 0700},
        {"a folder others may read", 0600, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        ASSERT_EQ(::chmod(database.constData(), c.databaseMode), 0);
        ASSERT_EQ(::chmod(collection.constData(), c.folderMode), 0);
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        boxes->ExpectPrefix("The collection database " + folder->file("voravizu/zaved.ryx") +
                            " lies on a file system that is mounted read-only.\r\n\r\n");
        {
            const testsupport::ModesApply asAnyUser;
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_FALSE(boxes->Shown()[0].prompt.contains("chmod")) << boxes->Shown()[0].prompt.toStdString();
        EXPECT_TRUE(boxes->Shown()[0].prompt.contains("mount that file system for writing again"));
        EndRun();
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr), 0);
        ASSERT_EQ(::chmod(database.constData(), 0600), 0);
    }
    NextCase();
    ExpectStartOnOwnCollection();
}
