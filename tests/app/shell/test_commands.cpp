// The main window's commands: record checks, the owner profile and help.
#include "AppFixture.h"
#include "shell/MainCommands.h"
#include "com/com.h"
#include "shell/frmAboutKestrova.h"
#include "shell/frmMain.h"
#include "wiring.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <sys/stat.h>

using rt::Answer;
using rt::Buttons;
using rt::DefaultButton;
using rt::Icon;

using Commands = AppFixture;

TEST_F(Commands, AboutBoxShowsTitleVersionAndTheRichText)
{
    // Names under the program folder match without regard to case.
    ASSERT_TRUE(QDir().rename(folder->file("text"), folder->file("TEXT")));
    ASSERT_TRUE(QFile::rename(folder->file("TEXT/About.rtf"), folder->file("TEXT/about.RTF")));
    frmAboutKestrova about;
    about.Form_Load();
    EXPECT_EQ(about.windowTitle(), "Kestrova");
    EXPECT_EQ(about.lblHeader->text(), "Kestrova");
    EXPECT_EQ(about.lblVersion->text(), "5.1.1");
    EXPECT_EQ(about.lblVisit->text(), "Click here to visit our web site at");
    EXPECT_EQ(about.cmdDunmarrow->text(), "Dunmarrow");
    const QTextDocument* doc = about.rtbox->document();
    EXPECT_TRUE(doc->toPlainText().contains("Kestrova"));
    bool bold = false, coloured = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            bold = bold || f.fontWeight() >= QFont::Bold;
            coloured = coloured || (f.foreground().style() != Qt::NoBrush && f.foreground().color() != Qt::black);
        }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(coloured);

    // The box opens on OK; Tab goes to the web-site button and back, never into the text.
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, testsupport::kPatienceMs));
    about.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(about.cmdOK->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(about.cmdDunmarrow->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(about.cmdOK->hasFocus());
}

TEST_F(Commands, WebSiteButtonRunsTheRegistryCommandWithTheAddressAsOneArgument)
{
    std::vector<std::pair<QString, QStringList>> started;
    auto oldStart = frmAboutKestrova::Start;
    frmAboutKestrova::Start = [&](const QString& program, const QStringList& args) {
        started.emplace_back(program, args);
        return true;
    };
    frmAboutKestrova about;
    const QString page = frmAboutKestrova::ProductPage();
    EXPECT_TRUE(page.startsWith("https://www.example.org/")) << page.toStdString();

    struct Case {
        QString command;
        QString program;
        QStringList arguments;
    };
    const Case cases[] = {
        {"xdg-open", "xdg-open", {page}},
        {"\"/opt/My Browser/browser\" --new-window \"%1\"", "/opt/My Browser/browser", {"--new-window", "%1", page}},
        // Shell metacharacters are only characters of the arguments: no second command runs.
        {"xdg-open; touch /tmp/kestrova-pwned && rm -rf x | cat",
         "xdg-open;",
         {"touch", "/tmp/kestrova-pwned", "&&", "rm", "-rf", "x", "|", "cat", page}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            com::registry::WriteString(com::HKEY_CLASSES_ROOT_, "htmlfile\\shell\\open\\command", "", c.command));
        started.clear();
        QTest::mouseClick(about.cmdDunmarrow, Qt::LeftButton);
        QTest::mouseClick(about.cmdDunmarrow, Qt::LeftButton);  // every press starts it again
        ASSERT_EQ(started.size(), 2u) << c.command.toStdString();
        EXPECT_EQ(started[0].first, c.program);
        EXPECT_EQ(started[0].second, c.arguments);
    }
    EXPECT_FALSE(QFile::exists("/tmp/kestrova-pwned"));
    frmAboutKestrova::Start = oldStart;
}

TEST_F(Commands, AboutWithoutItsIconShowsNothing)
{
    ASSERT_TRUE(QFile::remove(folder->file("images/dunmarrow.ico")));
    frmMain window;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmAboutKestrova" && w->isVisible()) {
                shown = true;
                w->close();
            }
    });
    mnuHelpAbout_Click(window);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(Commands, HelpStartsTheViewerWithTheHelpFile)
{
    QString program;
    QStringList args;
    auto old = StartHelpViewer;
    StartHelpViewer = [&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return QString();  // a viewer that cannot start: no message
    };
    frmMain window;
    mnuHelpShowHelp_Click(window);
    EXPECT_EQ(program, folder->file("khelp"));
    EXPECT_EQ(args, QStringList{folder->file("Help/Kestrova Help.chm")});
    StartHelpViewer = old;
}

// Help runs the folder's help viewer only where no other user can change it, by the mode bits or through an entry of
// the access control list of the viewer or of the program folder; otherwise one message names the viewer and why,
// and nothing runs. The viewer that runs gets the help file.
struct HelpViewerCase {
    const char* name;
    unsigned mode = 0755;
    const char* viewerAcl = nullptr;  // entries added to the viewer's access control list (testsupport::AddAclEntries)
    const char* folderAcl = nullptr;  // and to the program folder's
    const char* refusal =
        nullptr;  // after "is not run: ", "%f" the viewer's path and "%d" the folder's; nullptr: it runs
};

// Named by its case in the test's name.
void PrintTo(const HelpViewerCase& c, std::ostream* out)
{
    *out << c.name;
}

class HelpViewerTrust : public AppFixture, public ::testing::WithParamInterface<HelpViewerCase> { };

TEST_P(HelpViewerTrust, HelpRunsOnlyAViewerNoOtherUserCanChange)
{
    const HelpViewerCase& c = GetParam();
    const QString viewer = folder->file("khelp");
    // A viewer that writes down how it was started.
    ASSERT_TRUE(QFile::remove(viewer));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_MARKER_PROGRAM), viewer));
    ASSERT_EQ(::chmod(QFile::encodeName(viewer).constData(), c.mode), 0);
    for (const auto& [path, entries] : {std::pair{viewer, c.viewerAcl}, std::pair{folder->path(), c.folderAcl}}) {
        if (!entries)
            continue;
        const QString unset = testsupport::AddAclEntries(path, QString::fromLatin1(entries));
        if (!unset.isEmpty())
            GTEST_SKIP() << unset.toStdString();
    }
    const QString marker = folder->file("viewer.ran");
    const testsupport::EnvironmentGuard markerVariable("KCOM_MARKER", QFile::encodeName(marker));
    if (c.refusal) {
        const QString why = QString::fromLatin1(c.refusal).replace("%f", viewer).replace("%d", folder->path());
        boxes->Expect({"The help viewer \"" + viewer + "\" is not run: " + why + ".", "Kestrova", Icon::Critical,
                       Buttons::OK, DefaultButton::First, Answer::OK});
    }
    frmMain window;
    mnuHelpShowHelp_Click(window);
    if (!c.refusal) {
        EXPECT_EQ(QString::fromLocal8Bit(testsupport::WaitForFile(marker)),
                  viewer + "\n" + viewer + "\n" + folder->file("Help/Kestrova Help.chm") + "\n");
    } else {
        EXPECT_FALSE(QFile::exists(marker));
    }
}

const HelpViewerCase kHelpViewerCases[] = {
    {.name = "TheFoldersOwn"},
    {.name = "WritableByOthers",
     .mode = 0757,
     .refusal = "the file \"%f\" can be changed by other users (it is writable by group or others)"},
    {.name = "WritableByAnotherUserThroughItsAcl",
     .viewerAcl = "u:nobody:rwx",
     .refusal = "the file \"%f\" can be changed by other users (another user can write it through its access control "
                "list)"},
    {.name = "InAFolderAnotherUserMayWriteThroughItsAcl",
     .folderAcl = "u:nobody:rwx",
     .refusal = "its folder \"%d\" can be changed by other users (another user can write it through its access "
                "control list)"},
};

INSTANTIATE_TEST_SUITE_P(Commands, HelpViewerTrust, ::testing::ValuesIn(kHelpViewerCases),
                         [](const ::testing::TestParamInfo<HelpViewerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Commands, OwnerInformationChecksForTheProfileFirst)
{
    frmMain window;
    WireCommands(window);
    window.MDIForm_Load();
    boxes->Expect({"No Owner Profile was found to update! ", "Kestrova", Icon::Exclamation, Buttons::OK,
                   DefaultButton::First, Answer::OK});
    window.action("mnuEditProfile")->trigger();
    EXPECT_EQ(window.FindChildForm("frmEditOwner"), nullptr);
    EXPECT_EQ(rsMain, nullptr);

    QStringList owner = {"Lee", "Ann", "1 Main St", "Springfield", "IL", "62701", "", "Ann Lee", "O-1", ""};
    ASSERT_TRUE(objEngine->AddOwner(owner));
    window.action("mnuEditProfile")->trigger();
    QWidget* form = window.FindChildForm("frmEditOwner");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(rsMain, nullptr);
    window.action("mnuEditProfile")->trigger();  // brought forward, not opened twice
    EXPECT_EQ(window.FindChildForm("frmEditOwner"), form);

    // An engine that cannot answer is no missing profile: the failure is named, and nothing opens.
    rt::UnloadForm(form);
    QApplication::processEvents();
    const QString database = folder->file("voravizu/zaved.ryx");
    QFile::remove(database);
    boxes->Expect({"The owner profile could not be read from the collection database " + database +
                       ": Could not find file '" + database + "'.",
                   "Kestrova", Icon::Critical, Buttons::OK, DefaultButton::First, Answer::OK, true, true});
    window.action("mnuEditProfile")->trigger();
    EXPECT_EQ(window.FindChildForm("frmEditOwner"), nullptr);
    EXPECT_EQ(rsMain, nullptr);
}
