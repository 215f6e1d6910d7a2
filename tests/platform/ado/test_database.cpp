// The installed database: both tables with the collection's columns and no rows, unreadable without the
// password, the password setting beside it readable only by its owner, and the check of the whole file.
#include "ado_fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <sqlite3.h>

using namespace adotest;

namespace {

class AdoInstalledDatabase : public Database { };

TEST_F(AdoInstalledDatabase, HoldsBothTablesWithTheirColumnsAndNoRows)
{
    const QStringList mainColumns =
        QStringLiteral(
            "ID ItemID Manufacturer RailLine CarType CarNumber SetNumber Gauge Curve CarColor AccquiredFrom "
            "OriginalCost CurrentValue DateAccquired DateAdd DateMod FullSet Car Loco Track Accessory Condition Box "
            "Notes TrackType TrackLength TrackPieces AccessoryName")
            .split(QLatin1Char(' '));
    const QStringList ownerColumns = QStringLiteral(
                                         "OwnerID LName FName Address City State Zip Email FullName DateAdd DateMod")
                                         .split(QLatin1Char(' '));
    for (const auto& [table, columns] :
         {std::pair{QStringLiteral("tblMain"), mainColumns}, std::pair{QStringLiteral("tblOwner"), ownerColumns}}) {
        SCOPED_TRACE(S(table));
        ado::RecordsetPtr rs = Read(QStringLiteral("SELECT * FROM ") + table);
        EXPECT_EQ(rs->RecordCount(), 0);
        QStringList names;
        for (int i = 0; i < rs->FieldCount(); ++i)
            names << rs->FieldName(i);
        EXPECT_EQ(names, columns);
    }
}

TEST_F(AdoInstalledDatabase, CannotBeReadWithoutThePassword)
{
    const QByteArray path = QFile::encodeName(file);
    auto readWithKey = [&](const QByteArray* key) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (key)
            sqlite3_key(db, key->constData(), int(key->size()));
        const int rc = sqlite3_exec(db, "SELECT count(*) FROM tblMain", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    };
    const QByteArray key = password.toUtf8();
    EXPECT_EQ(readWithKey(nullptr), SQLITE_NOTADB);
    EXPECT_EQ(readWithKey(&key), SQLITE_OK);

    const QString cli = QStringLiteral(KESTROVA_SQLCIPHER_CLI);
    if (cli.isEmpty() || !QFileInfo(cli).isExecutable())
        GTEST_SKIP() << "no sqlcipher command-line program";
    QProcess plain;
    plain.start(cli, {file, QStringLiteral("SELECT count(*) FROM tblMain;")});
    ASSERT_TRUE(plain.waitForFinished(testsupport::kPatienceMs));
    EXPECT_NE(plain.exitCode(), 0);
    EXPECT_FALSE(plain.readAllStandardOutput().trimmed().endsWith("0"));

    QProcess keyed;
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    keyed.start(cli, {QStringLiteral("-cmd"), QStringLiteral("PRAGMA key='%1';").arg(quoted), file,
                      QStringLiteral("SELECT count(*) FROM tblMain;")});
    ASSERT_TRUE(keyed.waitForFinished(testsupport::kPatienceMs));
    EXPECT_EQ(keyed.exitCode(), 0) << keyed.readAllStandardError().toStdString();
    EXPECT_EQ(keyed.readAllStandardOutput().trimmed(), "0");
}

// Between calls the one file holds the whole database (no journal or log beside it), so a plain copy of
// it, as the start-up backup makes, has every committed row.
TEST_F(AdoInstalledDatabase, OneFileHoldsEverythingBetweenCalls)
{
    AddItem(QStringLiteral("Loco"), QStringLiteral("KSL-1"));
    for (const char* sidecar : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(sidecar))) << sidecar;
    const QString backup = dir.path() + QStringLiteral("/backup.ryx");
    ASSERT_TRUE(QFile::copy(file, backup));
    source = backup;
    EXPECT_EQ(Column(Read(QStringLiteral("SELECT ItemID FROM tblMain;")), QStringLiteral("ItemID")),
              QStringList{QStringLiteral("KSL-1")});
}

// The check of a whole file at start-up reads every page into the page cache of the handle it hands back, sized
// for the whole file: the first read of every row after it (a list's) reads none of them again.
TEST_F(AdoInstalledDatabase, TheFileCheckLeavesEveryPageItReadToTheNextRead)
{
    {
        auto con = Open();
        con->BeginTrans();
        for (int n = 1; n <= 6000; ++n)
            con->Execute(QStringLiteral("INSERT INTO tblMain (ItemID, Car, Notes) VALUES (?, 'YES', ?)"),
                         {QStringLiteral("KSR-%1").arg(n), QStringLiteral("note %1 ").arg(n).repeated(60)});
        con->CommitTrans();
        con->Close();
    }
    // Larger than the database library's own page cache (2,000 kB as it is built here).
    ASSERT_GT(QFileInfo(file).size(), qint64(4) << 20);

    ado::keycache::Clear();  // no idle handle: the check opens the file afresh
    const ado::DatabaseCheck check =
        ado::CheckDatabase(Connect(), {.file = {}, .thorough = false, .tables = {QStringLiteral("tblMain")}});
    ASSERT_EQ(check.trouble, ado::Trouble::None) << S(check.description);

    const qint64 before = ado::keycache::PagesRead();
    auto con = Open();  // with the handle the check handed back
    EXPECT_EQ(con->Execute(QStringLiteral("SELECT count(*) FROM tblMain WHERE length(Notes) > 0"))->Fields(0).toInt(),
              6000);
    con->Close();
    EXPECT_EQ(ado::keycache::PagesRead(), before);
}

TEST(AdoPasswordSetting, IsOwnerOnlyAndReadsItsForms)
{
    const QString built = testsupport::BuiltProgramFolder() + QStringLiteral("/voravizu/zaved.ini");
    EXPECT_EQ(QFileInfo(built).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(ado::ReadPasswordSetting(built).isEmpty());

    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/zaved.ryx");
    const struct {
        const char* ini;
        const char* password;
    } cases[] = {
        {"[Database]\nPassword=abc\n", "abc"},
        {"; comment\r\n[Other]\r\nPassword=no\r\n[ database ]\r\n  password = a=b;c \r\n", "a=b;c"},
        {"[Database]\nPassword=\" spaced \"\n", " spaced "},
        {"[Other]\nPassword=abc\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        QFile ini(dir.path() + QStringLiteral("/ZAVED.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        EXPECT_EQ(S(ado::ReadPasswordSetting(db)), c.password);
    }
    EXPECT_EQ(ado::ReadPasswordSetting(dir.path() + QStringLiteral("/elsewhere/zaved.ryx")), QString());
}

}  // namespace
