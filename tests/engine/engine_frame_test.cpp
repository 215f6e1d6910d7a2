// The engine's life cycle, its call frames and its common failure path, through the component layer.
#include "engine_fixture.h"

#include "rt/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace enginetest;

namespace {

const QString kDash = QStringLiteral("%---------------------------------------------------%");
const QString kBlank = QStringLiteral("%                                                   %");

void RemoveDatabase(const testsupport::TempProgramFolder& folder)
{
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("voravizu/zaved.ryx"))));
}

void WritePassword(const testsupport::TempProgramFolder& folder, const QByteArray& password)
{
    QFile ini(folder.file(QStringLiteral("voravizu/zaved.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Database]\nPassword=" + password + "\n");
}

// The number and description that an engine message carries.
struct Reported {
    QString number;
    QString description;
};
Reported Parse(const QString& prompt)
{
    const qsizetype head = prompt.indexOf(QStringLiteral("\r\n\r\n"));
    const qsizetype tail = prompt.lastIndexOf(QStringLiteral("\r\nIn the Dynamic Link Library"));
    return {prompt.mid(8, head - 8), prompt.mid(head + 4, tail - head - 4)};
}

}  // namespace

TEST_F(EngineTest, CreationPreparesAConnectionWithoutOpeningIt)
{
    RemoveDatabase(folder);
    std::shared_ptr<_Engine> fresh = CreateEngine();  // no message box: the script would fail the test
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->conDataBase());
    EXPECT_EQ(fresh->conDataBase()->state(), ado::State::Closed);
    EXPECT_EQ(fresh->conDataBase()->cursorLocation, ado::CursorLocation::Client);
    EXPECT_EQ(fresh->strFunction(), QString());
    EXPECT_FALSE(LogExists());

    // The folder in the connection string is the folder of the loaded library file: the copy's.
    const QString password = ado::ReadPasswordSetting(folder.file(QStringLiteral("voravizu/zaved.ryx")));
    EXPECT_FALSE(password.isEmpty());
    const QString expected = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                             QDir::cleanPath(folder.path()) + QStringLiteral("\\voravizu\\zaved.ryx;") +
                             QStringLiteral("Jet OLEDB:Database Password=") + password +
                             QStringLiteral(";User ID=;Persist Security Info=False;");
    EXPECT_EQ(fresh->strConnect(), expected);
    EXPECT_EQ(fresh->conDataBase()->ConnectionString, expected);
}

TEST_F(EngineTest, CreationNeedsTheRegisteredClass)
{
    // Never registered: a registry without the class.
    QFile::remove(folder.registryFile());
    try {
        com::CreateObject<_Engine>(QString::fromLatin1(zaved::kClsidEngine));
        ADD_FAILURE() << "an engine was created without registration";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::errCannotCreateObject);
    }

    // Registered, then unregistered with the registration program.
    ASSERT_TRUE(folder.RegisterEngine());
    EXPECT_TRUE(CreateEngine());
    QProcess kregsvr;
    kregsvr.start(folder.file(QStringLiteral("kregsvr")),
                  {QStringLiteral("/s"), QStringLiteral("/u"), folder.file(QStringLiteral("libzaved.so"))});
    ASSERT_TRUE(kregsvr.waitForFinished(testsupport::kPatienceMs));
    EXPECT_EQ(kregsvr.exitCode(), 0);
    try {
        com::CreateObject<_Engine>(QString::fromLatin1(zaved::kClsidEngine));
        ADD_FAILURE() << "an engine was created after unregistration";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::errCannotCreateObject);
    }
}

// Every write method, with the database missing: one message naming the method, one log entry with
// its place line, False, and the connection closed. The first entry creates the log with its banner,
// every later one is appended without one.
TEST_F(EngineTest, WriteMethodsReportAMissingDatabase)
{
    RemoveDatabase(folder);
    const std::vector<WriteMethod> methods = WriteMethods();
    std::vector<Reported> reported;
    for (const WriteMethod& m : methods) {
        SCOPED_TRACE(m.name.toStdString());
        Args args = m.args();
        bool result = true;
        const QString prompt = ExpectEngineError(m.name, [&] { result = m.call(*engine, args); });
        EXPECT_FALSE(result);
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        reported.push_back(Parse(prompt));
        EXPECT_TRUE(reported.back().number.startsWith(QLatin1Char('-'))) << prompt.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("voravizu/zaved.ryx"))));

    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 3 + 6 * qsizetype(methods.size()));
    EXPECT_EQ(lines.mid(0, 3), QStringList({kDash, QStringLiteral("              Kestrova - Error Log"), kDash}));
    for (size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE(methods[i].name.toStdString());
        const QStringList entry = lines.mid(3 + 6 * qsizetype(i), 6);
        EXPECT_EQ(entry[0], kBlank);
        // Date and time fill the first two print zones; the error text starts at column 28, with one
        // blank before it in the entry that follows a new banner.
        const QString errorText = (i == 0 ? QStringLiteral(" Error: ") : QStringLiteral("Error: ")) +
                                  reported[i].number;
        EXPECT_EQ(entry[1].mid(28), errorText) << entry[1].toStdString();
        EXPECT_EQ(entry[1].left(28).trimmed().count(QLatin1Char('/')), 2) << entry[1].toStdString();
        EXPECT_EQ(entry[2], methods[i].placeLine);
        EXPECT_EQ(entry[3], kDash);
        EXPECT_EQ(entry[4], reported[i].description);
        EXPECT_EQ(entry[5], kDash);
    }
}

TEST_F(EngineTest, ALogDeletedBetweenFailuresStartsAgainWithItsBanner)
{
    RemoveDatabase(folder);
    Args args = WriteMethodNamed("UpdateOwner").args();
    ExpectEngineError("UpdateOwner", [&] { EXPECT_FALSE(engine->UpdateOwner(args.text)); });
    // A log started by UpdateOwner has 13 blanks before its title.
    EXPECT_EQ(LogLines().value(1), QStringLiteral("             Kestrova - Error Log"));

    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("error.log"))));
    ExpectEngineError("AddSet", [&] {
        Args set = WriteMethodNamed("AddSet").args();
        EXPECT_FALSE(engine->AddSet(set.text, set.date, set.money));
    });
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], QStringLiteral("              Kestrova - Error Log"));
    EXPECT_TRUE(lines[4].mid(28).startsWith(QStringLiteral(" Error: ")));
    EXPECT_EQ(lines[5], QStringLiteral("AddSet - DLL Function"));
}

TEST_F(EngineTest, AWrongPasswordFailsWithoutShowingIt)
{
    const QString password = ado::ReadPasswordSetting(folder.file(QStringLiteral("voravizu/zaved.ryx")));
    WritePassword(folder, "not-the-password");
    engine = CreateEngine();
    ASSERT_TRUE(engine);

    Args args = WriteMethodNamed("AddLoco").args();
    const QString prompt = ExpectEngineError("AddLoco",
                                             [&] { EXPECT_FALSE(engine->AddLoco(args.text, args.date, args.money)); });
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    EXPECT_EQ(engine->LoadOwner(), nullptr);  // silent
    ExpectEngineError("GetNewItemID", [&] { EXPECT_EQ(engine->GetNewItemID(), nullptr); });

    const QByteArray log = LogBytes();
    EXPECT_EQ(QString::fromLocal8Bit(log).count(QStringLiteral("AddLoco - DLL Function")), 1);
    for (const QString& secret : {password, QStringLiteral("not-the-password")}) {
        EXPECT_FALSE(log.contains(secret.toLocal8Bit()));
        for (const rt::MsgBoxRequest& box : boxes.Shown())
            EXPECT_FALSE(box.prompt.contains(secret));
    }
}

TEST_F(EngineTest, AnUnwritableLogIsSkipped)
{
    RemoveDatabase(folder);
    // A read-only program folder; where permissions do not bind (the super-user), a folder standing
    // where the log file would be makes the log just as unwritable.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder.file(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("error.log")));
    }

    Args args = WriteMethodNamed("DeleteTrack").args();
    ExpectEngineError("DeleteTrack", [&] { EXPECT_FALSE(engine->DeleteTrack(args.id)); });
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    EXPECT_FALSE(QFileInfo(folder.file(QStringLiteral("error.log"))).isFile());
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Reads with the database missing: GetNewItemID, LoadEdit and LoadDelete show the message and log it;
// LoadOwner and the Refresh methods say nothing and log nothing, and leave the failure for their caller to
// name. None returns a recordset.
TEST_F(EngineTest, ReadMethodsReportOrIgnoreAMissingDatabase)
{
    RemoveDatabase(folder);
    using Read = ado::RecordsetPtr (_Engine::*)();
    const std::vector<std::pair<QString, Read>> reported = {
        {"GetNewItemID", &_Engine::GetNewItemID},       {"LoadEditCar", &_Engine::LoadEditCar},
        {"LoadEditLoco", &_Engine::LoadEditLoco},       {"LoadEditSet", &_Engine::LoadEditSet},
        {"LoadEditTrack", &_Engine::LoadEditTrack},     {"LoadEditAccessory", &_Engine::LoadEditAccessory},
        {"LoadDeleteLoco", &_Engine::LoadDeleteLoco},   {"LoadDeleteCar", &_Engine::LoadDeleteCar},
        {"LoadDeleteTrack", &_Engine::LoadDeleteTrack}, {"LoadDeleteAccessory", &_Engine::LoadDeleteAccessory},
        {"LoadDeleteSet", &_Engine::LoadDeleteSet},
    };
    for (const auto& entry : reported) {
        const QString& name = entry.first;
        const Read read = entry.second;  // a plain variable: lambdas may capture it with every compiler
        SCOPED_TRACE(name.toStdString());
        ado::RecordsetPtr rs;
        ExpectEngineError(name, [&] { rs = ((*engine).*read)(); });
        EXPECT_EQ(rs, nullptr);
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        EXPECT_TRUE(engine->ReadFailure().Description.startsWith(QStringLiteral("Could not find file")));
        EXPECT_EQ(LogLines().filter(name + QStringLiteral(" - DLL Function")).size(), 1);
        if (read == &_Engine::GetNewItemID)
            continue;
        // The same read row by row fails alike.
        int rows = 0;
        ExpectEngineError(name, [&] {
            EXPECT_FALSE(engine->LoadEach(read, {"ItemID"}, [&](const ado::Row&) { return ++rows > 0; }));
        });
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        EXPECT_TRUE(engine->ReadFailure().Description.startsWith(QStringLiteral("Could not find file")));
        EXPECT_EQ(LogLines().filter(name + QStringLiteral(" - DLL Function")).size(), 2);
    }
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("error.log"))));
    const std::vector<Read> silent = {&_Engine::LoadOwner,     &_Engine::RefreshOwner,    &_Engine::RefreshTrains,
                                      &_Engine::RefreshCars,   &_Engine::RefreshLocos,    &_Engine::RefreshSets,
                                      &_Engine::RefreshTracks, &_Engine::RefreshAccessory};
    const auto failedOnTheMissingFile = [this] {
        const ado::Error failure = engine->ReadFailure();
        return failure.Number == ado::errGeneric &&
               failure.Description.startsWith(QStringLiteral("Could not find file")) && !ado::IsLock(failure);
    };
    for (Read read : silent) {
        EXPECT_EQ(((*engine).*read)(), nullptr);
        EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
        EXPECT_TRUE(failedOnTheMissingFile());
        if (read != &_Engine::LoadOwner) {
            EXPECT_EQ(engine->RefreshFirst(read), nullptr);
            EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
            EXPECT_TRUE(failedOnTheMissingFile());
        }
    }
    EXPECT_EQ(engine->RefreshItem("KSR-1"), nullptr);
    EXPECT_TRUE(failedOnTheMissingFile());
    EXPECT_EQ(engine->strFunction(), QStringLiteral("LoadDeleteSet"));
    EXPECT_FALSE(LogExists());
}

// A silent read tells its caller what it failed on: another program's lock is told as a lock, with nothing
// shown or logged; the next read that succeeds leaves no failure, an empty result among them.
TEST_F(EngineTest, ASilentReadKeepsWhatItFailedOn)
{
    ado::Connection other;
    other.ConnectionString = engine->strConnect();
    other.Open();
    other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        const ado::NoLockWait once;  // the lock is the point here, not the wait for it
        EXPECT_EQ(engine->RefreshFirst(&_Engine::RefreshLocos), nullptr);
        EXPECT_TRUE(ado::IsLock(engine->ReadFailure()));
        EXPECT_EQ(engine->ReadFailure().Number, ado::errGeneric);
        EXPECT_EQ(engine->LoadOwner(), nullptr);
        EXPECT_TRUE(ado::IsLock(engine->ReadFailure()));
    }
    other.Execute(QStringLiteral("ROLLBACK"));
    other.Close();
    const ado::RecordsetPtr none = engine->RefreshFirst(&_Engine::RefreshLocos);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->AtEOF());
    EXPECT_EQ(engine->ReadFailure().Number, 0);
    EXPECT_EQ(engine->RefreshFirst(&_Engine::LoadEditCar), nullptr);  // no Refresh method
    EXPECT_EQ(engine->ReadFailure().Number, 5);
    // A read by a method with no Load statement keeps its own failure, not the one of the read before.
    ASSERT_NE(engine->RefreshFirst(&_Engine::RefreshLocos), nullptr);
    EXPECT_FALSE(engine->LoadEach(&_Engine::RefreshCars, {"ItemID"}, [](const ado::Row&) { return true; }));
    EXPECT_EQ(engine->ReadFailure().Number, 5);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(LogExists());
}

TEST_F(EngineTest, AddCarClosesAConnectionLeftOpenTheOtherAddsFailOnIt)
{
    engine->conDataBase()->Open();
    Args car = WriteMethodNamed("AddCar").args();
    EXPECT_TRUE(engine->AddCar(car.text, car.date, car.money));
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    EXPECT_FALSE(ItemRow("KSR-1").isEmpty());

    engine->conDataBase()->Open();
    Args loco = WriteMethodNamed("AddLoco").args();
    const QString prompt = ExpectEngineError("AddLoco",
                                             [&] { EXPECT_FALSE(engine->AddLoco(loco.text, loco.date, loco.money)); });
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("ERROR # 3705\r\n\r\n"))) << prompt.toStdString();
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    EXPECT_TRUE(ItemRow("KSL-1").isEmpty());
}

TEST_F(EngineTest, AnEngineWithoutAConnectionFailsEveryCallThroughItsPaths)
{
    engine->setConDataBase(nullptr);
    Args args = WriteMethodNamed("AddAccessory").args();
    const QString prompt = ExpectEngineError("AddAccessory", [&] {
        EXPECT_FALSE(engine->AddAccessory(args.text, args.date, args.money));
    });
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("ERROR # 91\r\n\r\n"))) << prompt.toStdString();
    EXPECT_EQ(engine->RefreshTrains(), nullptr);
    EXPECT_EQ(LogLines().value(5), QStringLiteral("AddAccessory - DLL Function"));
    // Its connection string was built all the same.
    EXPECT_TRUE(engine->strConnect().startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;")));
}

TEST_F(EngineTest, ARecordsetOutlivesItsEngine)
{
    Args loco = WriteMethodNamed("AddLoco").args();
    ASSERT_TRUE(engine->AddLoco(loco.text, loco.date, loco.money));
    ado::RecordsetPtr rs = engine->LoadEditLoco();
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->Detached());
    EXPECT_EQ(engine->conDataBase()->state(), ado::State::Closed);
    engine.reset();
    ASSERT_FALSE(rs->AtEOF());
    EXPECT_EQ(rs->Fields(QStringLiteral("ItemID")).toString(), QStringLiteral("KSL-1"));
    EXPECT_EQ(rs->Fields(QStringLiteral("Manufacturer")).toString(), QStringLiteral("L Maker"));
}
