// A database that another program holds locked: every command that reads it waits once, then names the lock
// in one message, logs it, and changes nothing; none calls the collection empty.
#include "ItemFixture.h"
#include "shell/frmOwner.h"
#include "shell/modMain.h"
#include "update/frmEditTrack.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <ostream>

using rt::Icon;

namespace {

// What one kind of command does against the locked database, and what it must say.
struct BusyCase {
    const char* name;
    std::function<void(frmMain&)> run;
    const char* what;      // the read named by the message; "" for start-up's and the engine's own message
    const char* prompt;    // for those two: the message's beginning after the database's path ("" for the engine)
    const char* logPlace;  // the place line of its log entry
    Icon icon;
    const char* title;
};

void PrintTo(const BusyCase& c, std::ostream* os)
{
    *os << c.name;
}

const BusyCase kBusyCases[] = {
    {.name = "UpdateList",
     .run = [](frmMain& w) { w.action("mnuEditLoco")->trigger(); },
     .what = "the Locomotive records",
     .prompt = "",
     .logPlace = "Read of the Locomotive records",
     .icon = Icon::Exclamation,
     .title = "Kestrova"},
    {.name = "DeleteList",
     .run = [](frmMain& w) { w.action("mnuUtilDeleteCar")->trigger(); },
     .what = "the Rolling Stock records",
     .prompt = "",
     .logPlace = "Read of the Rolling Stock records",
     .icon = Icon::Exclamation,
     .title = "Kestrova"},
    {.name = "Report",
     .run = [](frmMain& w) { w.action("mnuReportTrack")->trigger(); },
     .what = "the Track records",
     .prompt = "",
     .logPlace = "Read of the Track records",
     .icon = Icon::Exclamation,
     .title = "Kestrova"},
    {.name = "OwnerProfile",
     .run = [](frmMain& w) { w.action("mnuEditProfile")->trigger(); },
     .what = "the owner profile",
     .prompt = "",
     .logPlace = "Read of the owner profile",
     .icon = Icon::Exclamation,
     .title = "Kestrova"},
    // The owner form's own read, as when another program took the database after the command's check.
    {.name = "OwnerProfileForm",
     .run = [](frmMain& w) { w.ShowChild("frmEditOwner", [] { return new frmEditOwner; }); },
     .what = "the owner profile",
     .prompt = "",
     .logPlace = "Read of the owner profile",
     .icon = Icon::Exclamation,
     .title = "Kestrova"},
    // An update form's full read of its list: the engine's own message names the lock.
    {.name = "UpdateFormList",
     .run = [](frmMain& w) { w.ShowChild("frmEditTrack", [] { return new frmEditTrack; }); },
     .what = "",
     .prompt = "",
     .logPlace = "LoadEditTrack - DLL Function",
     .icon = Icon::Critical,
     .title = "Zaved"},
    // Start-up's owner check: a locked owner table is no missing owner; the program ends.
    {.name = "StartupOwnerCheck",
     .run = [](frmMain&) { EXPECT_THROW(CheckOwner(), ProgramEnded); },
     .what = "",
     .prompt = " is in use by another program.\r\n\r\nClose the other program, or wait until it has finished, then "
               "start Kestrova again.",
     .logPlace = "SubMain Load Procedure",
     .icon = Icon::Critical,
     .title = "Kestrova"},
};

class Busy : public ItemFixture, public ::testing::WithParamInterface<BusyCase> {
protected:
    void Prepare(frmMain&) override { objEngine = NewEngine(); }
    void TearDown() override
    {
        delete theFirstRunForm;
        theFirstRunForm = nullptr;
        ItemFixture::TearDown();
    }
};
}  // namespace

TEST_P(Busy, ALockedDatabaseIsNamedBusyOnceLoggedAndLeftAsItWas)
{
    const BusyCase& c = GetParam();
    // A collection with an owner and items of every kind the commands read.
    QStringList owner = {"Lee", "Ann", "1 Main St", "Springfield", "IL", "62701", "", "Ann Lee", "O-1", ""};
    ASSERT_TRUE(objEngine->AddOwner(owner));
    StoreItem(Kind::Loco, "KSL-1", "Atlas", "Erie", 10.0);
    StoreItem(Kind::Car, "KSR-2", "Kato", "Erie", 12.0);
    StoreTrack("KST-3", "Atlas", 9, 3.0);
    const QString database = folder->file("voravizu/zaved.ryx");
    const QByteArray stored = testsupport::FileBytes(database);

    // Another program holds the database locked for the whole command.
    ado::Connection other;
    other.ConnectionString = NewEngine()->strConnect();
    other.Open();
    other.Execute("BEGIN EXCLUSIVE");

    Expected box{QString(), c.title, c.icon, rt::Buttons::OK, rt::DefaultButton::First, rt::Answer::OK};
    box.promptPrefixOnly = true;
    if (*c.what)
        box.prompt = "The collection database " + database + " is in use by another program, so " + c.what +
                     " could not be read.\r\n\r\nClose the other program, or wait until it has finished, then try "
                     "again.";
    else if (*c.prompt)
        box.prompt = "The collection database " + database + c.prompt;
    else
        box.prompt = "ERROR # -2147467259\r\n\r\nThe database file is in use and locked by another user or program. "
                     "Close the other program, or wait until it has finished, then try again.\r\n";
    boxes->Expect(box);
    c.run(*main);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    other.Execute("ROLLBACK");
    other.Close();

    // One message (the script fails any other, "No ... records were found" among them), and no window.
    EXPECT_TRUE(boxes->Verify());
    EXPECT_EQ(boxes->Shown().size(), 1u);
    int open = 0;
    for (QMdiSubWindow* w : main->mdiArea()->subWindowList())
        open += w->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 0);
    EXPECT_EQ(theFirstRunForm, nullptr);
    EXPECT_EQ(rsMain, nullptr);
    // One entry in the log, naming the lock.
    const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
    EXPECT_EQ(log.count(QString::fromLatin1(c.logPlace) + "\r\n"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("in use")) << log.toStdString();
    // Nothing stored changed.
    EXPECT_EQ(testsupport::FileBytes(database), stored);
}

INSTANTIATE_TEST_SUITE_P(EachCommandKind, Busy, ::testing::ValuesIn(kBusyCases),
                         [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });
