// The start-up sequence: database check, backup offer, owner check, failures.
#include "AppFixture.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "shell/frmOwner.h"
#include "shell/modMain.h"
#include "rt/app.h"
#include "rt/errors.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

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
    // Stores an owner row directly, as an earlier run would have.
    void AddOwnerRow()
    {
        auto engine = NewEngine();
        QStringList owner = {"Lee",     "Ann", "1 Main St", "Springfield", "IL", "62701", "ann@example.org",
                             "Ann Lee", "O-1", ""};
        ASSERT_TRUE(engine->AddOwner(owner));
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
    EXPECT_THROW(Main(), ProgramEnded);
    EXPECT_EQ(theMainForm, nullptr);
    EXPECT_FALSE(QDir(folder->file("DBackup")).exists());
    EXPECT_EQ(QDir(rt::CurDir()).canonicalPath(), QDir(folder->path()).canonicalPath());
}

TEST_F(Startup, WithAnOwnerGoesToTheMainWindowAndBackupNoTouchesNothing)
{
    AddOwnerRow();
    ExpectBackupQuestion(Answer::No);
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(Main(), 0);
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
    ExpectBackupQuestion(Answer::Yes);
    ExpectBackupDone();
    OfferBackup();
    const QString copy = folder->file("DBackup/zaved.ryx");
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(ReadAll(copy), ReadAll(folder->file("voravizu/zaved.ryx")));

    // The database changes; a second backup replaces the copy, and only one copy is kept.
    auto engine = NewEngine();
    QStringList owner = {"Lee", "Ann", "2 Main St", "Springfield", "IL", "62701", "", "Ann Lee", ""};
    ASSERT_TRUE(engine->UpdateOwner(owner));
    ExpectBackupQuestion(Answer::Yes);
    ExpectBackupDone();
    OfferBackup();
    EXPECT_EQ(ReadAll(copy), ReadAll(folder->file("voravizu/zaved.ryx")));
    EXPECT_EQ(QDir(folder->file("DBackup")).entryList(QDir::Files).size(), 1);
}

TEST_F(Startup, AFailingCopyKeepsTheOldBackupAndSaysSo)
{
    ExpectBackupQuestion(Answer::Yes);
    ExpectBackupDone();
    OfferBackup();
    const QByteArray old = ReadAll(folder->file("DBackup/zaved.ryx"));
    ASSERT_FALSE(old.isEmpty());
    // The source cannot be read (a folder where the file should be).
    ASSERT_TRUE(QFile::rename(folder->file("voravizu/zaved.ryx"), folder->file("voravizu/zaved.moved")));
    ASSERT_TRUE(QDir().mkpath(folder->file("voravizu/zaved.ryx")));
    ExpectBackupQuestion(Answer::Yes);
    boxes->Expect({"The backup copy of your database could not be made in the " + folder->path() +
                       "/DBackup folder. \r\n\r\nAny earlier backup copy there has been kept. ",
                   "Kestrova", Icon::Critical, Buttons::OK, DefaultButton::First, Answer::OK});
    OfferBackup();
    EXPECT_EQ(ReadAll(folder->file("DBackup/zaved.ryx")), old);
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
    EXPECT_EQ(Main(), 0);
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
    EXPECT_THROW(Main(), ProgramEnded);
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

TEST_F(Startup, ASecondInstanceShowsOnlyItsMessage)
{
    SingleInstance first;
    ASSERT_FALSE(first.AnotherIsRunning());
    boxes->Expect({"Kestrova is already running on this computer! ", "Kestrova", Icon::Exclamation, Buttons::OK,
                   DefaultButton::First, Answer::OK});
    EXPECT_EQ(Main(), 1);
    EXPECT_EQ(objEngine, nullptr);
    EXPECT_EQ(theMainForm, nullptr);
    EXPECT_FALSE(QFile::exists(folder->file("error.log")));
}
