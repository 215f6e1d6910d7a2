// The shared error log writer and the library's entries in it.
#include "engine.h"

#include "rt/errorlog.h"
#include "rt/format.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both lines are spelled out here instead of being taken from rt, so the comparisons below check
// the actual characters written to the log.
const QString kDash = QStringLiteral("%---------------------------------------------------%");
const QString kBlank = QStringLiteral("%                                                   %");
// An hour after noon reads differently on the two clocks: 6:05:46 PM takes 10 characters, 18:05:46
// only 8, so the padding after the time has to vary.
const QDateTime kWhen(QDate(2026, 12, 14), QTime(18, 5, 46));

}  // namespace

TEST(ErrorLog, TheDateLineSetsItsValuesInPrintZonesOf14)
{
    EXPECT_EQ(rt::ErrorLogDashLine(), kDash);
    EXPECT_EQ(rt::ErrorLogBlankLine(), kBlank);
    // Date and time are each padded to 14 characters, so the text starts at column 28: 10
    // characters and 4 blanks, twice.
    EXPECT_EQ(rt::ErrorLogDateLine(kWhen, QStringLiteral("Error: 5")),
              QStringLiteral("12/14/2026    6:05:46 PM    Error: 5"));
    // Here the date takes 8 characters plus 6 blanks and the time 11 plus 3. The fourth blank
    // before "Error" belongs to the text passed in.
    EXPECT_EQ(rt::ErrorLogDateLine(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)), QStringLiteral(" Error: -7")),
              QStringLiteral("1/2/2026      12:00:00 AM    Error: -7"));
    // Under another locale the zones stay where they are.
    rt::SetLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(rt::ErrorLogDateLine(kWhen, QStringLiteral("Error: 5")),
              QStringLiteral("14.12.2026    18:05:46      Error: 5"));
    // The locale set above outlasts the call, and the entry tests below expect month/day dates.
    // The checks before this line are EXPECT, not ASSERT, so a failure still reaches the reset.
    rt::ResetLocale();
}

TEST(ErrorLog, TheFirstEntryCreatesTheFileWithItsBannerLaterOnesAppend)
{
    QTemporaryDir dir;
    std::vector<bool> created;
    // The writer tells the callback whether it is starting a new file, which lets an entry differ
    // after a fresh banner. The second element holds a CR LF of its own and so fills two lines of
    // the file.
    auto entry = [&](bool c) {
        created.push_back(c);
        return QStringList{QStringLiteral("first line"), QStringLiteral("two\r\nlines")};
    };
    EXPECT_TRUE(rt::AppendErrorLog(dir.path(), QStringLiteral("  Title"), entry));
    EXPECT_TRUE(rt::AppendErrorLog(dir.path(), QStringLiteral("  Other title"), entry));
    EXPECT_EQ(created, std::vector<bool>({true, false}));
    // The second title must not appear: an append to an existing log ignores it and adds only the
    // entry.
    EXPECT_EQ(testsupport::FileBytes(dir.filePath(QStringLiteral("error.log"))),
              (kDash + "\r\n  Title\r\n" + kDash + "\r\nfirst line\r\ntwo\r\nlines\r\nfirst line\r\ntwo\r\nlines\r\n")
                  .toLocal8Bit());

    // An existing log in another spelling is the same file.
    QTemporaryDir other;
    // Where file names are case-sensitive, a writer that looked only for "error.log" would start a
    // second file and leave this one at "old". Since the log exists, no banner is added either.
    QFile upper(other.filePath(QStringLiteral("ERROR.LOG")));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.write("old\r\n");
    upper.close();
    EXPECT_TRUE(rt::AppendErrorLog(other.path(), QStringLiteral("T"), QStringList{QStringLiteral("new")}));
    EXPECT_EQ(testsupport::FileBytes(upper.fileName()), QByteArray("old\r\nnew\r\n"));
}

TEST(ErrorLog, ALogThatCannotBeWrittenIsSkipped)
{
    QTemporaryDir dir;
    // A folder in the log's place cannot be opened as a file, whatever permissions the test runs
    // with.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("error.log")));
    EXPECT_FALSE(rt::AppendErrorLog(dir.path(), QStringLiteral("T"), QStringList{QStringLiteral("x")}));
    EXPECT_FALSE(rt::AppendErrorLog(dir.filePath(QStringLiteral("no such folder")), QStringLiteral("T"),
                                    QStringList{QStringLiteral("x")}));
}

// The library's entries: a method's entry after a new banner and appended, and the constructor's,
// which carries the information line when appended and ends with the short dash line.
TEST(EngineLog, EntryLinesOfTheMethodsAndOfTheConstructor)
{
    // Exactly 28 characters, so whatever is added starts in the third print zone.
    const QString date = QStringLiteral("12/14/2026    6:05:46 PM    ");
    EXPECT_EQ(zaved::LogEntryLines(true, false, kWhen, -2147467259, QStringLiteral("AddCar - DLL Function"),
                                   QStringLiteral("Could not find file.")),
              QStringList({kBlank, date + QStringLiteral(" Error: -2147467259"),
                           QStringLiteral("AddCar - DLL Function"), kDash, QStringLiteral("Could not find file."),
                           kDash}));
    EXPECT_EQ(zaved::LogEntryLines(false, false, kWhen, 9, QStringLiteral("UpdateOwner - DLL Function"),
                                   QStringLiteral("Subscript out of range")),
              QStringList({kBlank, date + QStringLiteral("Error: 9"), QStringLiteral("UpdateOwner - DLL Function"),
                           kDash, QStringLiteral("Subscript out of range"), kDash}));

    const QString shortDash = QStringLiteral("%---------------------------------%");
    EXPECT_EQ(zaved::LogEntryLines(true, true, kWhen, 7, QStringLiteral("Initialize Database Connection"),
                                   QStringLiteral("Out of memory")),
              QStringList({kBlank, date + QStringLiteral(" Error: 7"), QStringLiteral("Initialize Database Connection"),
                           kDash, QStringLiteral("Out of memory"), shortDash}));
    // Appended, the constructor's entry has seven lines instead of six, because the information
    // line comes between the blank line and the date line.
    EXPECT_EQ(zaved::LogEntryLines(false, true, kWhen, 7, QStringLiteral("Initialize Database Connection"),
                                   QStringLiteral("Out of memory")),
              QStringList({kBlank, QStringLiteral("% Error Information %"), date + QStringLiteral("Error: 7"),
                           QStringLiteral("Initialize Database Connection"), kDash, QStringLiteral("Out of memory"),
                           shortDash}));

    // The argument is the number of blanks before the title; a log started by UpdateOwner has 13,
    // one started by AddSet 14.
    EXPECT_EQ(zaved::LogTitleLine(14), QStringLiteral("              Kestrova - Error Log"));
    EXPECT_EQ(zaved::LogTitleLine(13), QStringLiteral("             Kestrova - Error Log"));
}
