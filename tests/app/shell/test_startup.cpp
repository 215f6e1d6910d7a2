// The start-up sequence: database check, backup offer, owner check, failures.
#include "AppFixture.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "shell/frmOwner.h"
#include "shell/Backup.h"
#include "shell/modMain.h"
#include "wiring.h"
#include "com/com.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/errorlog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <dlfcn.h>
#include <random>
#include <sys/stat.h>

using rt::Answer;
using rt::Buttons;
using rt::DefaultButton;
using rt::Icon;

namespace {
const QString kBackupQuestion = "Do you want to make a backup copy of your current data before you begin?";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

// The first column of every row of `sql`, in order.
QStringList Column(const QString& connection, const QString& sql, const QString& file = {})
{
    ado::Connection c;
    c.ConnectionString = file.isEmpty() ? connection : connection + "Data Source=" + file + ";";
    c.Open();
    QStringList values;
    for (auto rs = c.Execute(sql); !rs->AtEOF(); rs->MoveNext())
        values << rs->Fields(0).toString();
    c.Close();
    return values;
}
}  // namespace

class Startup : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Each test has an instance lock of its own.
        runtime.reset(new QTemporaryDir);
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    }
    void TearDown() override
    {
        delete theMainForm;
        theMainForm = nullptr;
        delete theFirstRunForm;
        theFirstRunForm = nullptr;
        theInstance.reset();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        AppFixture::TearDown();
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
    QByteArray oldRuntime;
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
    EXPECT_EQ(Column(db, "PRAGMA integrity_check", copy), QStringList{"ok"});
    EXPECT_EQ(Column(db, "SELECT Address FROM tblOwner", copy), QStringList{"1 Main St"});

    // The database changes; a second backup replaces the copy, and only one copy is kept.
    auto engine = NewEngine();
    QStringList owner = {"Lee", "Ann", "2 Main St", "Springfield", "IL", "62701", "", "Ann Lee", ""};
    ASSERT_TRUE(engine->UpdateOwner(owner));
    MakeBackup();
    EXPECT_EQ(Column(db, "SELECT Address FROM tblOwner", copy), QStringList{"2 Main St"});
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
    EXPECT_EQ(Column(db, "PRAGMA integrity_check", copy), QStringList{"ok"});
    EXPECT_EQ(Column(db, committed, copy), QStringList{"60 60"});
    EXPECT_EQ(Column(db, "SELECT FullName FROM tblOwner", copy), QStringList{"Ann Lee"});
    EXPECT_EQ(Column(db, committed), QStringList{"60 60"});
    EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files), QStringList{"zaved.ryx"});
}

// A damaged database is never copied: start-up checks it before the backup question, keeps every
// backup as it is, names the last good one in a critical message, logs it and ends.
TEST_F(Startup, ADamagedDatabaseNeverReplacesAGoodBackup)
{
    AddOwnerRow();
    MakeBackup();
    const QString backup = folder->file("DBackup/zaved.ryx");
    const QByteArray good = ReadAll(backup);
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
        EXPECT_EQ(ReadAll(backup), good);
        EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files), QStringList{"zaved.ryx"});
        EXPECT_EQ(theFirstRunForm, nullptr);
        EXPECT_EQ(theMainForm, nullptr);
        const QString log = QString::fromLocal8Bit(ReadAll(folder->file("error.log")));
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
    const QByteArray pristine = ReadAll(database);
    const QByteArray pristineSetting = ReadAll(setting);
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
        {"no password setting", [&] { QFile::remove(setting); }, password, {}},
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
        const QStringList log = QString::fromLocal8Bit(ReadAll(folder->file("error.log"))).split("\r\n");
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
        delete theMainForm;
        theMainForm = nullptr;
        theInstance.reset();
        boxes.reset();
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
    }

    // A backup folder the user made read-only keeps its mode and its copy.
    MakeBackup();
    const QString backupFolder = folder->file("DBackup");
    const QByteArray old = ReadAll(folder->file("DBackup/zaved.ryx"));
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
    EXPECT_EQ(ReadAll(folder->file("DBackup/zaved.ryx")), old);
    ::chmod(QFile::encodeName(backupFolder).constData(), 0700);
}

// A database without an owner and without items (the installed one, copied over the collection by a
// reinstall) never replaces a backup that holds either, or one that cannot be read: the backup is kept, the
// message says why and names it, and the log has it. Any other backup replaces the copy; temporary copies
// that a crash left in the backup folder are removed.
TEST_F(Startup, AnEmptyDatabaseNeverReplacesABackupThatHoldsSomething)
{
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString backup = folder->file("DBackup/zaved.ryx");
    const QByteArray installed = ReadAll(testsupport::BuiltProgramFolder() + "/voravizu/zaved.ryx");
    ASSERT_FALSE(installed.isEmpty());
    const auto addItems = [&](int count) {
        ado::Connection c;
        c.ConnectionString = Connection(folder->path());
        c.Open();
        for (int i = 1; i <= count; ++i)
            c.Execute("INSERT INTO tblMain (ItemID, Loco) VALUES (?, 'YES')", {QString("KSL-%1").arg(i)});
        c.Close();
    };
    const struct {
        const char* what;
        std::function<void()> collection;  // before the first backup
        std::function<void()> then;        // before the second
        bool kept;
        QString holds;  // how the message describes the kept backup
    } cases[] = {
        {"installed database over a collection of 300 items and an owner",
         [&] {
             AddOwnerRow();
             addItems(300);
         },
         [&] { WriteAll(database, installed); }, true, "holds 300 item(s) and an owner profile"},
        {"installed database over a collection of an owner only", [&] { AddOwnerRow(); },
         [&] { WriteAll(database, installed); }, true, "holds 0 item(s) and an owner profile"},
        {"installed database over a backup that cannot be read", [] {},
         [&] {
             WriteAll(backup, QByteArray(8192, 'x'));
             WriteAll(database, installed);
         },
         true, "cannot be read with the password setting of the collection"},
        {"installed database over an empty backup", [] {}, [&] { WriteAll(database, installed); }, false, {}},
        {"a collection over a collection", [&] { AddOwnerRow(); }, [&] { addItems(2); }, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(database, installed));
        QDir(folder->file("DBackup")).removeRecursively();
        QFile::remove(folder->file("error.log"));
        c.collection();
        MakeBackup();
        c.then();
        ASSERT_TRUE(WriteAll(folder->file("DBackup/zaved.ryx.Ab12Cd"), "left by a crash"));
        ASSERT_TRUE(WriteAll(folder->file("DBackup/zaved.ryx.Ab12Cd-journal"), "left by a crash"));
        const QByteArray before = ReadAll(backup);
        boxes.reset();  // the first backup's
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
        ExpectBackupQuestion(Answer::Yes);
        if (c.kept) {
            boxes->ExpectPrefix("The collection database " + database + " holds no owner profile and no items, " +
                                "while the backup copy " + backup + " " + c.holds);
        } else {
            ExpectBackupDone();
        }
        OfferBackup();
        EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files), QStringList{"zaved.ryx"});
        if (c.kept) {
            EXPECT_EQ(ReadAll(backup), before);
            ASSERT_EQ(boxes->Shown().size(), 2u);
            EXPECT_TRUE(boxes->Shown()[1].prompt.contains("The empty database has not been copied over it"));
            EXPECT_TRUE(boxes->Shown()[1].prompt.contains("copy " + backup + " over " + database));
            const QString log = QString::fromLocal8Bit(ReadAll(folder->file("error.log")));
            EXPECT_TRUE(log.contains("Backup Copy Procedure\r\n---\r\nThe collection database " + database +
                                     " holds no owner profile and no items"))
                << log.toStdString();
        } else {
            EXPECT_NE(ReadAll(backup), before);
            EXPECT_EQ(Column(Connection(folder->path()), "PRAGMA integrity_check", backup), QStringList{"ok"});
            EXPECT_FALSE(QFile::exists(folder->file("error.log")));
        }
        boxes.reset();
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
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
    ASSERT_TRUE(NewEngine()->AddOwner(owner));  // the other folder's library, registered last

    rt::SetAppPath(folder->path());
    QDir::setCurrent(folder->path());
    ExpectBackupQuestion(Answer::No);
    EXPECT_EQ(Main(WireCommands), 0);
    EXPECT_EQ(strOwnerName, "Ann Lee");
    ASSERT_NE(objEngine, nullptr);
    EXPECT_TRUE(objEngine->strConnect().contains(folder->path() + "\\voravizu"))
        << objEngine->strConnect().toStdString();
}

// Every engine is the program folder's own library. The registry naming another folder's (registered
// last, or while the program runs) or none is answered by registering ours again; when ours cannot be
// registered, creation fails with one description naming both libraries and why ours is refused, and the
// other folder's library is never loaded.
TEST_F(Startup, EveryEngineIsTheProgramFoldersOwn)
{
    AddOwnerRow();
    const QString registry = folder->registryFile();
    const QString own = folder->file("libzaved.so");
    const QString engineKey = QString("CLSID\\%1\\InprocServer32").arg(zaved::kClsidEngine);
    const auto registered = [&] { return com::RegisteredLibrary(zaved::kClsidEngine); };
    const auto registerOther = [&](const QString& library) {
        QProcess kregsvr;
        kregsvr.start(QFileInfo(library).absolutePath() + "/kregsvr", {"/s", library});
        ASSERT_TRUE(kregsvr.waitForFinished(testsupport::kPatienceMs));
        ASSERT_EQ(kregsvr.exitCode(), 0);
    };
    const struct {
        const char* what;
        bool otherRegistered;  // else the class is registered nowhere
        bool ownRefused;       // our library is a file others may write
    } cases[] = {
        {"another folder's registered last", true, false},
        {"none registered", false, false},
        {"another folder's registered, ours refused", true, true},
        {"none registered, ours refused", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder other;
        const QString otherLibrary = other.file("libzaved.so");
        qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
        rt::SetAppPath(folder->path());
        QDir::setCurrent(folder->path());
        ASSERT_TRUE(com::registry::DeleteKey(com::HKEY_CLASSES_ROOT_, engineKey));
        if (c.otherRegistered)
            registerOther(otherLibrary);
        if (c.ownRefused) {
            ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0646), 0);
        }
        if (!c.ownRefused) {
            const auto engine = NewEngine();
            ASSERT_NE(engine, nullptr);
            EXPECT_TRUE(engine->strConnect().contains(folder->path() + "\\voravizu"))
                << engine->strConnect().toStdString();
            EXPECT_EQ(registered(), own);
            EXPECT_NE(engine->LoadOwner(), nullptr);
        } else {
            try {
                NewEngine();
                ADD_FAILURE() << "an engine was created";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), 429);
                const QString why = "\"" + own + "\" is not loaded: the file \"" + own +
                                    "\" can be changed by other users";
                EXPECT_TRUE(e.description().contains(why)) << e.description().toStdString();
                if (c.otherRegistered)
                    EXPECT_TRUE(e.description().startsWith(
                        "Cannot create object: the registry names the library \"" + otherLibrary +
                        "\" for the class, not this program folder's \"" + own + "\"."))
                        << e.description().toStdString();
                else
                    EXPECT_TRUE(e.description().startsWith("Cannot create object: the class is not registered, and "
                                                           "this program folder's library \"" +
                                                           own + "\" is not loaded"))
                        << e.description().toStdString();
            }
            ::chmod(QFile::encodeName(own).constData(), 0755);
        }
        EXPECT_EQ(dlopen(QFile::encodeName(otherLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
    qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
    rt::SetAppPath(folder->path());
    QDir::setCurrent(folder->path());
    ASSERT_TRUE(folder->RegisterEngine());

    // While the program runs, another folder's registration changes nothing for the next form's engine.
    ExpectBackupQuestion(Answer::No);
    EXPECT_EQ(Main(WireCommands), 0);
    testsupport::TempProgramFolder other;
    qputenv("KESTROVA_REGISTRY", registry.toLocal8Bit());
    rt::SetAppPath(folder->path());
    QDir::setCurrent(folder->path());
    registerOther(other.file("libzaved.so"));
    ASSERT_EQ(registered(), other.file("libzaved.so"));
    auto rs = NewEngine()->LoadOwner();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields("FullName").toString(), "Ann Lee");
    EXPECT_EQ(registered(), own);
}

// A program folder made by a umask of 002, writable by its owner's own private group (no other member):
// the engine is trusted and the program starts. (Root's group on the machines the tests run on as root.)
TEST_F(Startup, AFolderWritableByTheOwnersPrivateGroupStarts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user's primary group may be shared";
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
    EXPECT_EQ(Column(Connection(folder->path()), "PRAGMA integrity_check", folder->file("DBackup/zaved.ryx")),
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
    const QByteArray old = ReadAll(folder->file("DBackup/zaved.ryx"));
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
    EXPECT_EQ(ReadAll(folder->file("DBackup/zaved.ryx")), old);
    const QString log = QString::fromLocal8Bit(ReadAll(folder->file("error.log")));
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
    const QString log = QString::fromLocal8Bit(ReadAll(folder->file("error.log")));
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

// A program folder that other users may write could hold any library: the engine is not loaded from it,
// and the log says why.
TEST_F(Startup, AnEngineOthersCanChangeIsRefusedAndTheLogSaysWhy)
{
    ASSERT_TRUE(QFile::setPermissions(folder->path(), QFileDevice::Permissions(0x7777)));
    boxes->ExpectPrefix("ERROR #429\r\n\r\nCannot create object: the library \"" + folder->file("libzaved.so") +
                        "\" is not loaded: its folder \"" + folder->path() +
                        "\" can be changed by other users (it is writable by group or others)");
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    QFile::setPermissions(folder->path(), QFileDevice::Permissions(0x7700));
    const QStringList log = QString::fromLocal8Bit(ReadAll(folder->file("error.log"))).split("\r\n");
    ASSERT_GE(log.size(), 9);
    EXPECT_TRUE(log[4].endsWith("Error: 429"));
    EXPECT_TRUE(log[7].contains("can be changed by other users")) << log[7].toStdString();
}

TEST_F(Startup, ASecondInstanceShowsOnlyItsMessage)
{
    SingleInstance first;
    ASSERT_FALSE(first.AnotherIsRunning());
    boxes->Expect({"Kestrova is already running on this computer! ", "Kestrova", Icon::Exclamation, Buttons::OK,
                   DefaultButton::First, Answer::OK});
    EXPECT_EQ(Main(WireCommands), 1);
    EXPECT_EQ(objEngine, nullptr);
    EXPECT_EQ(theMainForm, nullptr);
    EXPECT_FALSE(QFile::exists(folder->file("error.log")));
}
