// The shared helpers: CloseRecordset, TrimControls, WaitSeconds, ShutDown, registry reads.
#include "AppFixture.h"
#include "com/com.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errors.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTextEdit>

using ModGlobal = AppFixture;

TEST_F(ModGlobal, CloseRecordsetReleasesAndClearsThePendingError)
{
    // A row and error 3021 are both in place before the call, so the null pointer and the zeroed
    // error can only come from CloseRecordset itself.
    rsMain = ado::Recordset::FromRows({"A"}, {{1}});
    rt::Err().Set(rt::RuntimeError(3021));
    CloseRecordset();
    EXPECT_EQ(rsMain, nullptr);
    EXPECT_EQ(rt::Err().Number, 0);
    EXPECT_TRUE(rt::Err().Description.isEmpty());

    // Empty, or twice in a row: nothing happens, still no error pending.
    rt::Err().Set(rt::RuntimeError(94));
    CloseRecordset();
    CloseRecordset();
    EXPECT_EQ(rt::Err().Number, 0);

    // A recordset already closed: the failing close is ignored.
    auto closed = ado::Recordset::FromRows({"A"}, {});
    // `closed` keeps its own reference to the object, so the null check further down is about the
    // global rsMain being cleared, not about the recordset being destroyed.
    closed->Close();
    rsMain = closed;
    CloseRecordset();
    EXPECT_EQ(rsMain, nullptr);
    EXPECT_EQ(rt::Err().Number, 0);
}

TEST_F(ModGlobal, TrimControlsTrimsTextAndRichTextBoxesOnly)
{
    QWidget form;
    auto* text = new QLineEdit("  Pat Lee  ", &form);
    auto* blanks = new QLineEdit("     ", &form);
    // Tabs at the ends have to survive: only blanks are cut, which a plain QString::trimmed would
    // not respect.
    auto* tabbed = new QLineEdit("\tkeep\t", &form);
    auto* rich = new QTextEdit(&form);
    rich->setPlainText("  notes  with  inner  ");
    auto* combo = new QComboBox(&form);
    // An editable combo box also holds text with blanks around it, and must come through
    // untouched.
    combo->setEditable(true);
    combo->setEditText("  Lionel  ");

    TrimControls(form);
    EXPECT_EQ(text->text(), "Pat Lee");
    EXPECT_EQ(blanks->text(), "");
    EXPECT_EQ(tabbed->text(), "\tkeep\t");
    EXPECT_EQ(rich->toPlainText(), "notes  with  inner");
    EXPECT_EQ(combo->currentText(), "  Lionel  ");
}

TEST_F(ModGlobal, WaitSecondsUsesTheWholeSecondClock)
{
    for (int16_t seconds : {0, 1}) {
        // The start lies 400 ms past a whole second. Counting whole seconds, a wait of 0 ends when
        // the clock reaches 5'001'000, 600 ms later, and a wait of 1 at 5'002'000, 1600 ms later;
        // both fall inside the bounds below.
        clockMs = 5'000'400;
        const qint64 start = clockMs;
        EXPECT_TRUE(WaitSeconds(seconds));
        // More than `seconds` and at most `seconds` + 1 seconds.
        EXPECT_GT(clockMs - start, seconds * 1000);
        EXPECT_LE(clockMs - start, (seconds + 1) * 1000);
    }
}

TEST_F(ModGlobal, ReadRegStringAndGetRegHive)
{
    using namespace com;
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT_, "test\\shell\\open\\command", "", "  opener \"%1\"  "));
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER_, "Software\\Kestrova", "Folder", "C:\\Trains\\"));
    // 254 and 255 characters sit on either side of the limit: the first comes back whole, the
    // second as an empty string rather than cut short.
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER_, "Software\\Kestrova", "Long", QString(254, 'x')));
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER_, "Software\\Kestrova", "TooLong", QString(255, 'x')));

    struct Case {
        const char* key;
        const char* value;
        bool cr;
        bool cu;
        bool backslash;
        QString expected;
    };
    // A value that is missing stays empty even when a backslash is asked for. The last row sets
    // both roots while the key exists only under the current user, so its empty result shows which
    // root was searched.
    const Case cases[] = {
        {"test\\shell\\open\\command", "", true, false, false, "opener \"%1\""},   // default value, blanks trimmed
        {"test\\shell\\open\\command", "", true, false, true, "opener \"%1\"\\"},  // backslash added
        {"Software\\Kestrova", "Folder", false, true, true, "C:\\Trains\\"},       // already ends with one
        {"Software\\Kestrova", "Long", false, true, false, QString(254, 'x')},
        {"Software\\Kestrova", "TooLong", false, true, false, ""},  // does not fit the buffer
        {"Software\\Missing", "", false, true, false, ""},
        {"Software\\Kestrova", "Missing", false, true, true, ""},
        {"Software\\Kestrova", "Folder", false, false, false, ""},  // no root key
        {"Software\\Kestrova", "Folder", true, true, false, ""},    // classes root wins
    };
    // The seven flags after the names choose the root in the order GetRegHive takes them: `cr` is
    // the first, `cu` the third, and the other five stay false.
    for (const Case& c : cases)
        EXPECT_EQ(ReadRegString(c.key, c.value, c.cr, false, c.cu, false, false, false, false, c.backslash), c.expected)
            << c.key << " " << c.value;

    // No flag gives 0. From the call with every flag set onwards, each call clears the flag that
    // won before it and mostly sets a later one too, which pins the precedence to the order of the
    // arguments.
    EXPECT_EQ(GetRegHive(false, false, false, false, false, false, false), 0);
    EXPECT_EQ(GetRegHive(true, true, true, true, true, true, true), HKEY_CLASSES_ROOT_);
    EXPECT_EQ(GetRegHive(false, true, true, false, false, false, false), HKEY_CURRENT_CONFIG_);
    EXPECT_EQ(GetRegHive(false, false, true, true, false, false, false), HKEY_CURRENT_USER_);
    EXPECT_EQ(GetRegHive(false, false, false, true, true, false, false), HKEY_DYN_DATA_);
    EXPECT_EQ(GetRegHive(false, false, false, false, true, true, false), HKEY_LOCAL_MACHINE_);
    EXPECT_EQ(GetRegHive(false, false, false, false, false, true, true), HKEY_PERFORMANCE_DATA_);
    EXPECT_EQ(GetRegHive(false, false, false, false, false, false, true), HKEY_USERS_);
}

TEST_F(ModGlobal, ShutDownReleasesEverythingAndEndsInTheProgramFolder)
{
    objEngine = NewEngine();
    conPrint = std::make_shared<ado::Connection>();
    bool released = false;
    ReleaseDataReport = [&] { released = true; };
    // Moved away first, so the check of the current folder cannot pass merely because the test
    // started there.
    QDir::setCurrent(QDir::tempPath());
    rt::SetScreenPointer(rt::Pointer::Hourglass);
    // ShutDown leaves by an exception here, so the test carries on and can look at the globals it
    // released.
    EXPECT_THROW(ShutDown(), ProgramEnded);
    EXPECT_TRUE(released);
    EXPECT_EQ(objEngine, nullptr);
    EXPECT_EQ(conPrint, nullptr);
    // Canonical paths on both sides, since a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(rt::CurDir()).canonicalPath(), QDir(folder->path()).canonicalPath());
    EXPECT_EQ(rt::ScreenPointer(), rt::Pointer::Default);
    // The callback refers to the local `released`, which dies with this test. Clearing it also
    // makes the second ShutDown run without a callback.
    ReleaseDataReport = nullptr;

    // With nothing to release it still ends in the program folder.
    QDir::setCurrent(QDir::tempPath());
    EXPECT_THROW(ShutDown(), ProgramEnded);
    EXPECT_EQ(QDir(rt::CurDir()).canonicalPath(), QDir(folder->path()).canonicalPath());
}
