// The start-up sequence: database check, backup offer, owner check, failures.
#include "StartupFixture.h"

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
