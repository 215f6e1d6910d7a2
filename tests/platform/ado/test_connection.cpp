// Connections: the connection string forms, failures with their numbers, transactions, the encryption key
// (derived once per file and password, still refusing a wrong password), idle and resting handles, and the
// wait for a locked database.
#include "ado_fixture.h"
#include "rt/waits.h"

#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <optional>
#include <sqlite3.h>

using namespace adotest;

namespace {

class AdoConnection : public Database { };

TEST_F(AdoConnection, ConnectionStringFormsOpenTheSameFile)
{
    const QString folder = dir.path();
    struct Case {
        const char* name;
        QString text;
        QString currentFolder;
    } cases[] = {
        {"engine form", Connect(), {}},
        {"keys in any case, quoted password",
         QStringLiteral("provider=MICROSOFT.JET.OLEDB.4.0; DATA SOURCE = ") + folder +
             QStringLiteral("/voravizu/zaved.ryx ;jet oledb:database password=\"") + password +
             QStringLiteral("\";user id=;PERSIST SECURITY INFO=False"),
         {}},
        {"data-shaping form, data source relative to the current folder",
         QStringLiteral("PROVIDER=MSDataShape;DATA PROVIDER=MICROSOFT.JET.OLEDB.4.0;Data Source=VoraVizu\\zaved.ryx;"
                        "Persist Security Info=False;Jet OLEDB:Database Password=") +
             password + QStringLiteral(";"),
         folder},
        {"built in one place", ado::DatabaseConnectionString(source, password), {}},
        {"built in one place, data-shaping", ado::DatabaseConnectionString("VoraVizu\\zaved.ryx", password, true),
         folder},
    };
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.currentFolder.isEmpty())
            QDir::setCurrent(c.currentFolder);
        ado::Connection con;
        con.ConnectionString = c.text;
        EXPECT_EQ(S(con.DataSourcePath()), S(file));
        EXPECT_NO_THROW(con.Open());
        EXPECT_EQ(con.state(), ado::State::Open);
        QDir::setCurrent(before);
    }
}

// A folder whose name holds a separator, a quote or blanks at its ends is named whole.
TEST_F(AdoConnection, ABuiltConnectionStringKeepsTheDataSourceWhole)
{
    for (const QString& name : {QStringLiteral("a;b"), QStringLiteral(" blanks "), QStringLiteral("\"quoted\"")}) {
        SCOPED_TRACE(S(name));
        const QString copy = dir.path() + QLatin1Char('/') + name + QStringLiteral("/zaved.ryx");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        ASSERT_TRUE(QFile::copy(file, copy));
        ado::Connection con;
        con.ConnectionString = ado::DatabaseConnectionString(copy, password);
        EXPECT_EQ(S(con.DataSourcePath()), S(copy));
        EXPECT_NO_THROW(con.Open());
    }
}

// Every failure carries a provider-like number and a description without the password, lands in the
// connection's list of errors, and leaves the database file exactly as it was.
TEST_F(AdoConnection, FailuresCarryNumberAndDescriptionAndChangeNothing)
{
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-1"));
    const QByteArray before = Bytes();
    const QString wrong = QStringLiteral("not") + password;
    struct Case {
        const char* name;
        QString connect;
        QString sql;
        QVariantList parameters;
        int32_t number;
    } cases[] = {
        {"missing file",
         Connect().replace(QStringLiteral("ZAVED.ryx"), QStringLiteral("absent.ryx")),
         {},
         {},
         ado::errGeneric},
        {"missing folder",
         Connect().replace(QStringLiteral("VoraVizu"), QStringLiteral("nowhere")),
         {},
         {},
         ado::errGeneric},
        {"wrong password", Connect(wrong), {}, {}, ado::errBadPassword},
        {"no password", Connect(QString()), {}, {}, ado::errBadPassword},
        {"unknown provider",
         Connect().replace(QStringLiteral("Microsoft.Jet.OLEDB.4.0"), QStringLiteral("SQLOLEDB")),
         {},
         {},
         ado::errProviderNotFound},
        {"syntax error", Connect(), QStringLiteral("SELEC * FROM tblMain"), {}, ado::errRejected},
        {"unknown table", Connect(), QStringLiteral("SELECT * FROM tblNothing;"), {}, ado::errUnknownTable},
        {"second statement refused", Connect(), QStringLiteral("SELECT 1; DELETE FROM tblMain"), {}, ado::errRejected},
        {"too few values",
         Connect(),
         QStringLiteral("DELETE FROM tblMain WHERE ItemID = ?"),
         {},
         ado::errMissingParameter},
        {"too many values", Connect(), QStringLiteral("DELETE FROM tblMain"), {1}, ado::errMissingParameter},
        {"password inside a rejected statement",
         Connect(),
         QStringLiteral("SELECT ") + password + QStringLiteral(" FROM tblMain"),
         {},
         ado::errRejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ado::Connection con;
        con.ConnectionString = c.connect;
        try {
            con.Open();
            con.BeginTrans();
            con.Execute(c.sql, c.parameters);
            ADD_FAILURE() << "no error raised";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << S(e.description());
            EXPECT_FALSE(e.description().isEmpty());
            EXPECT_FALSE(e.description().contains(password)) << S(e.description());
            EXPECT_FALSE(e.description().contains(wrong)) << S(e.description());
            ASSERT_EQ(con.Errors().size(), 1u);
            EXPECT_EQ(con.Errors().front().Number, c.number);
            EXPECT_EQ(con.Errors().front().Description, e.description());
        }
        if (con.state() == ado::State::Open)
            con.Close();  // rolls back
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/voravizu/absent.ryx")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/nowhere")));
    EXPECT_EQ(Column(Read(QStringLiteral("SELECT ItemID FROM tblMain;")), QStringLiteral("ItemID")),
              QStringList{QStringLiteral("KSR-1")});
}

TEST_F(AdoConnection, TransactionsAndStates)
{
    auto count = [this] { return Read(QStringLiteral("SELECT ItemID FROM tblMain;"))->RecordCount(); };
    auto raisesNumber = [](auto&& step) {
        try {
            step();
        } catch (const rt::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    {
        auto con = Open();
        EXPECT_EQ(raisesNumber([&] { con->Open(); }), ado::errObjectOpen);
        EXPECT_EQ(raisesNumber([&] { con->CommitTrans(); }), ado::errNoTransaction);
        EXPECT_EQ(raisesNumber([&] { con->RollbackTrans(); }), ado::errNoTransaction);
        con->BeginTrans();
        EXPECT_EQ(raisesNumber([&] { con->BeginTrans(); }), ado::errTransactionOpen);
        con->Execute(QStringLiteral("INSERT INTO tblOwner (OwnerID) VALUES (?)"), {QStringLiteral("O-1")});
        con->RollbackTrans();
        con->BeginTrans();
        con->Execute(QStringLiteral("INSERT INTO tblMain (ItemID) VALUES (?)"), {QStringLiteral("KSL-1")});
        con->CommitTrans();
        con->BeginTrans();
        con->Execute(QStringLiteral("INSERT INTO tblMain (ItemID) VALUES (?)"), {QStringLiteral("KSL-2")});
        con->Close();  // an open transaction is rolled back
        EXPECT_EQ(con->state(), ado::State::Closed);
        EXPECT_EQ(raisesNumber([&] { con->Close(); }), ado::errObjectClosed);
        EXPECT_EQ(raisesNumber([&] { con->Execute(QStringLiteral("SELECT 1")); }), ado::errConnectionClosed);
        con->Open();  // the same connection opens again
        con->Close();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(Read(QStringLiteral("SELECT OwnerID FROM tblOwner;"))->RecordCount(), 0);
    {
        auto con = Open();
        con->BeginTrans();
        con->Execute(QStringLiteral("DELETE FROM tblMain"));
    }  // destroyed with the transaction open: rolled back, nothing raised
    EXPECT_EQ(count(), 1);
}

// A file keyed with the password through the database library itself opens with the key the layer
// derives; the derivation runs once per file and password; a wrong password still fails afterwards.
TEST_F(AdoConnection, DerivedKeyOpensPassphraseFileOnceAndStillRefusesWrongPassword)
{
    const QString own = dir.path() + QStringLiteral("/own.ryx");
    const QByteArray ownPassword = "it's; \"odd\" päss";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(own).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        sqlite3_key(db, ownPassword.constData(), int(ownPassword.size()));
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('one');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto connect = [&](const QString& pw) {
        QString quoted = pw;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + own +
               QStringLiteral(";Jet OLEDB:Database Password=\"") + quoted + QStringLiteral("\";");
    };
    auto readA = [&](const QString& pw) {
        ado::Connection con;
        con.ConnectionString = connect(pw);
        con.Open();
        ado::RecordsetPtr rs = con.Execute(QStringLiteral("SELECT a FROM t"));
        return rs->Fields(QStringLiteral("a")).toString();
    };

    ado::keycache::Clear();
    const int start = ado::keycache::Derivations();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(S(readA(QString::fromUtf8(ownPassword))), "one");
    EXPECT_EQ(ado::keycache::Derivations() - start, 1);
    try {
        readA(QStringLiteral("wrong"));
        ADD_FAILURE() << "a wrong password opened the file";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::errBadPassword);
    }

    // Without the cache every open hands the password to the library, with the same result.
    ado::keycache::SetEnabled(false);
    EXPECT_EQ(S(readA(QString::fromUtf8(ownPassword))), "one");
    EXPECT_THROW(readA(QStringLiteral("wrong")), rt::RuntimeError);
    ado::keycache::SetEnabled(true);
}

// A closed connection's handle is used again only for the very same, unchanged file: a file copied over
// in place or put in place by renaming, with its own salt and so its own key, is opened afresh, and a
// file that has gone is reported missing.
TEST_F(AdoConnection, IdleHandleServesOnlyTheUnchangedFile)
{
    auto makeOther = [&](const QString& path) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const QByteArray key = password.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE tblMain (ItemID TEXT); INSERT INTO tblMain VALUES ('other');", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    };
    const QString itemIds = QStringLiteral("SELECT ItemID FROM tblMain;");
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-1"));
    EXPECT_EQ(Column(Read(itemIds), QStringLiteral("ItemID")), QStringList{QStringLiteral("KSR-1")});

    // Overwritten in place (same inode).
    const QString other = dir.path() + QStringLiteral("/other.ryx");
    makeOther(other);
    {
        QFile from(other), target(file);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write(from.readAll());
    }
    EXPECT_EQ(Column(Read(itemIds), QStringLiteral("ItemID")), QStringList{QStringLiteral("other")});

    // Replaced by renaming a fresh copy of the installed file over it.
    const QString fresh = dir.path() + QStringLiteral("/fresh.ryx");
    ASSERT_TRUE(QFile::copy(testsupport::BuiltProgramFolder() + QStringLiteral("/voravizu/zaved.ryx"), fresh));
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(Read(itemIds)->RecordCount(), 0);

    ASSERT_TRUE(QFile::remove(file));
    try {
        Read(itemIds);
        ADD_FAILURE() << "a removed file opened";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::errGeneric);
        EXPECT_TRUE(e.description().contains(QStringLiteral("Could not find file")));
    }
}

// A resting connection stays open while its handle, with the pages it has read, serves the next open of the
// file: that connection reads none of them again. The resting one takes a handle again for its next statement,
// and sees what was written meanwhile; in a transaction it keeps its handle, and it closes as any other.
TEST_F(AdoConnection, ARestingConnectionStaysOpenAndLendsItsHandleWithItsPages)
{
    for (int n = 1; n <= 60; ++n)
        AddItem(QStringLiteral("Car"), QStringLiteral("KSR-%1").arg(n));
    const QString all = QStringLiteral("SELECT * FROM tblMain");
    ado::keycache::Clear();  // no idle handle: the first read opens the file
    // Named relative to the current folder, as the reports name it.
    const QString home = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    auto resting = std::make_unique<ado::Connection>();
    resting->ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=VoraVizu\\zaved.ryx;"
                                               "Jet OLEDB:Database Password=") +
                                password + QStringLiteral(";");
    resting->Open();
    qint64 before = ado::keycache::PagesRead();
    EXPECT_EQ(resting->Execute(all)->RecordCount(), 60);
    resting->Rest();
    EXPECT_EQ(resting->state(), ado::State::Open);
    EXPECT_GT(ado::keycache::PagesRead(), before);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));  // the file it was opened on is the one it reads

    before = ado::keycache::PagesRead();
    EXPECT_EQ(Read(all)->RecordCount(), 60);  // another connection, with the resting one's handle
    EXPECT_EQ(ado::keycache::PagesRead(), before);

    Write(QStringLiteral("DELETE FROM tblMain WHERE ItemID = 'KSR-60'"));
    EXPECT_EQ(resting->Execute(all)->RecordCount(), 59);
    resting->Rest();
    resting->Rest();  // resting again changes nothing
    EXPECT_EQ(resting->Execute(all)->RecordCount(), 59);

    resting->BeginTrans();
    resting->Execute(QStringLiteral("DELETE FROM tblMain WHERE ItemID = 'KSR-59'"));
    resting->Rest();  // kept: the transaction holds it
    resting->CommitTrans();
    EXPECT_EQ(Read(all)->RecordCount(), 58);

    resting->Rest();
    try {
        resting->Open();
        ADD_FAILURE() << "a resting connection opened again";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::errObjectOpen);
    }
    resting->Close();
    EXPECT_EQ(resting->state(), ado::State::Closed);
    EXPECT_THROW(resting->Execute(all), rt::RuntimeError);
    EXPECT_THROW(resting->Close(), rt::RuntimeError);
    resting->Rest();  // closed: nothing to let go of
    EXPECT_EQ(resting->state(), ado::State::Closed);
    QDir::setCurrent(home);
}

// The program's clock driven by the test: a sleep moves it on by its own length and takes no time. The busy
// signal counts the waits begun. Both are put back as the object goes.
struct DrivenLockWaits {
    qint64 ms = 1'000'000;
    int sleeps = 0;
    int begun = 0;
    std::function<void()> signalBefore;
    DrivenLockWaits()
    {
        rt::TheClock().milliseconds = [this] { return ms; };
        rt::TheClock().sleep = [this](int step) {
            EXPECT_GT(step, 0) << "a wait that does not sleep spins";
            ms += step;
            ++sleeps;
        };
        signalBefore = rt::SetBusyIndicator([this] { ++begun; });
    }
    ~DrivenLockWaits()
    {
        rt::SetBusyIndicator(signalBefore);
        rt::ResetClock();
    }
};

// A statement that finds the database locked by another program waits for it once, five seconds on the
// program's clock, with the busy signal given as the wait begins, then fails and stores nothing; under a
// NoLockWait it fails at once, without a wait or a signal.
TEST_F(AdoConnection, ALockedDatabaseIsWaitedForOnceThenTheStatementFails)
{
    const struct {
        const char* what;
        bool noLockWait;
        int waitsBegun;
        qint64 waitedMs;
    } cases[] = {
        {"waited for", false, 1, 5000},
        {"under a NoLockWait", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto con = Open();
        auto other = Open();
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        DrivenLockWaits clock;
        const qint64 start = clock.ms;
        std::optional<ado::NoLockWait> once;
        if (c.noLockWait)
            once.emplace();
        EXPECT_THROW(con->Execute(QStringLiteral("INSERT INTO tblMain (ItemID) VALUES ('KSL-1')")), rt::RuntimeError);
        EXPECT_EQ(clock.begun, c.waitsBegun);
        EXPECT_EQ(clock.ms - start, c.waitedMs);
        EXPECT_EQ(clock.sleeps > 0, c.waitsBegun > 0);
        once.reset();
        other->Execute(QStringLiteral("ROLLBACK"));
        other->Close();
        con->Close();
        EXPECT_EQ(Read(QStringLiteral("SELECT ItemID FROM tblMain;"))->RecordCount(), 0);
    }
}

}  // namespace
