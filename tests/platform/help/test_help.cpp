// The help file reader and viewer.
#include "help/chmfile.h"
#include "help/helpwindow.h"
#include "help/oneviewer.h"

#include "rt/app.h"
#include "testsupport/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the help reader and viewer at three levels: ChmFile and its parsing helpers called
// directly, HelpWindow driven inside the test process, and the khelp program run as a child
// process. The tests at the end put two OneViewer objects on two threads to stand for two viewers
// of one file: the first claims it, the later one hands its page over or holds the file itself.
// The reader and window tests need the built program folder; the OneViewer tests make empty files
// in temporary folders.
QString HelpFilePath()
{
    return testsupport::BuiltProgramFolder() + QStringLiteral("/Help/Kestrova Help.chm");
}

std::shared_ptr<help::ChmFile> OpenHelp()
{
    auto chm = std::make_shared<help::ChmFile>();
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
    // open the caller still gets the object, and its own checks fail in turn.
    EXPECT_TRUE(chm->Open(HelpFilePath())) << chm->ErrorString().toStdString();
    return chm;
}

// Visits a topic before its children, depth first, so names are gathered in the order of the
// contents. The recursion ends at topics without children.
void ForEachTopic(const QList<help::Topic>& topics, const std::function<void(const help::Topic&)>& visit)
{
    for (const help::Topic& t : topics) {
        visit(t);
        ForEachTopic(t.children, visit);
    }
}

// The text of every page of the help file, by path.
QHash<QString, QString> Pages(const help::ChmFile& chm)
{
    QHash<QString, QString> pages;
    // A page that cannot be read goes in as empty text, so it still counts in size(). The text
    // keeps its tags, which the link test searches.
    for (const QString& file : chm.Files())
        if (file.endsWith(QLatin1String(".htm")))
            pages.insert(file, help::DecodeHtml(chm.Read(file).value_or(QByteArray())));
    return pages;
}

TEST(HelpFile, TheProgramFolderHoldsItWhereStartUpLooks)
{
    const QFileInfo file(HelpFilePath());
    // This must stop the test: canonicalFilePath() is empty for a missing file, so two missing
    // files would compare equal below.
    ASSERT_TRUE(file.isFile());
    rt::SetAppPath(testsupport::BuiltProgramFolder());
    // Start-up names it in lower case; the names must match without regard to case.
    EXPECT_EQ(QFileInfo(rt::ResolvePath(QStringLiteral("\\help\\kestrova help.chm"))).canonicalFilePath(),
              file.canonicalFilePath());
    // The program folder outlives the test, so it is cleared for the tests that follow. The check
    // above is an EXPECT, which does not return early, so this line is reached even when it fails.
    rt::SetAppPath({});
}

TEST(HelpFile, OpensWithTitleContentsAndPages)
{
    const auto chm = OpenHelp();
    EXPECT_EQ(chm->Title(), QStringLiteral("Kestrova Help"));
    EXPECT_EQ(chm->DefaultTopic(), QStringLiteral("/welcome.htm"));

    const QList<help::Topic> contents = chm->Contents();
    ASSERT_FALSE(contents.isEmpty());
    EXPECT_EQ(contents.first().name, QStringLiteral("Welcome to Kestrova"));
    QStringList names;
    // One walk both gathers the names for the list below and checks that each entry's page is in
    // the file.
    ForEachTopic(contents, [&](const help::Topic& t) {
        names << t.name;
        EXPECT_TRUE(chm->Contains(t.local))
            << "contents entry " << t.name.toStdString() << " -> " << t.local.toStdString();
    });
    for (const char* expected :
         {"File Menu", "Adding Track", "Update Menu", "Owner Information", "Utils Menu: Deleting Records",
          "Reports Menu", "Windows Menu", "Help Menu and the About Box", "Backing Up and Restoring Your Collection"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    // Nested entries: the add forms sit under the File menu.
    ForEachTopic(contents, [](const help::Topic& t) {
        // Without a File Menu entry this check would pass unseen; the list of expected names above
        // rules that out.
        if (t.name == QLatin1String("File Menu")) {
            EXPECT_GE(t.children.size(), 3);
        }
    });

    // Upper case, no leading slash and a fragment: the name must still find /welcome.htm. A failed
    // read becomes empty text, which then lacks the heading.
    const QString welcome = help::DecodeHtml(chm->Read(QStringLiteral("WELCOME.HTM#top")).value_or(QByteArray()));
    EXPECT_TRUE(welcome.contains(QStringLiteral("<h1>Welcome to Kestrova</h1>")));
    EXPECT_FALSE(chm->Read(QStringLiteral("/no-such-page.htm")).has_value());
}

TEST(HelpFile, EveryLinkAndPictureIsInsideTheFile)
{
    const auto chm = OpenHelp();
    // Captures the double-quoted value of href or src in any case: HREF = "x.htm" gives x.htm.
    static const QRegularExpression ref(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]+)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto pages = Pages(*chm);
    // With no pages the loop below would check nothing and pass.
    EXPECT_GE(pages.size(), 15);
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        auto it = ref.globalMatch(page.value());
        while (it.hasNext()) {
            const QString link = it.next().captured(1);
            // Links are relative to the page that holds them: c.htm in /a/b.htm means /a/c.htm. A
            // fragment stays on the target, so Contains has to accept one.
            const QString target = help::ResolveLink(page.key(), link);
            if (target.isEmpty())
                continue;  // a web address
            EXPECT_TRUE(chm->Contains(target)) << page.key().toStdString() << ": " << link.toStdString();
        }
    }
}

TEST(HelpFile, DescribesEveryMenuCommandAndTheRestore)
{
    const auto chm = OpenHelp();
    QString all;
    // Dropping the tags and folding white space lets a caption match even where the source marks
    // it up or wraps it. The line feed keeps a caption from matching across the end of one page
    // and the start of the next. QHash has no fixed order, so nothing here may depend on the order
    // of pages.
    for (const QString& text : Pages(*chm))
        all += QTextDocumentFragment::fromHtml(text).toPlainText().simplified() + QLatin1Char('\n');
    const char* const captions[] = {"Add New Locomotive",
                                    "Add New Rolling Stock",
                                    "Add New Train Set",
                                    "Add New Track",
                                    "Add New Accessory",
                                    "eXit",
                                    "Locomotive Records",
                                    "Rolling Stock Records",
                                    "Train Set Records",
                                    "Track Records",
                                    "Accessory Records",
                                    "Owner Information",
                                    "Delete Locomotive Records",
                                    "Delete Rolling Stock Records",
                                    "Delete Train Set Records",
                                    "Delete Track Records",
                                    "Delete Accessory Records",
                                    "Locomotive Report",
                                    "Locomotives Grouped By Rail Line",
                                    "Rolling Stock Report",
                                    "Rolling Stock Grouped By Rail Line",
                                    "Full Train Set Report",
                                    "Full Sets Grouped By Rail Line",
                                    "Track Report",
                                    "Accessory Report",
                                    "Cascade",
                                    "Tile Vertically",
                                    "Tile Horizontally",
                                    "Arrange Icons",
                                    "Kestrova Help",
                                    "About Kestrova",
                                    "Ctrl+H",
                                    "Ctrl+T",
                                    "Ctrl+X"};
    // The match is a substring with case, so eXit has to appear in just that spelling.
    for (const char* caption : captions)
        EXPECT_TRUE(all.contains(QString::fromLatin1(caption))) << caption;

    // The restore page is read by itself, so the words below must stand on that page and not
    // merely somewhere in the help.
    const QString restore = QTextDocumentFragment::fromHtml(
                                help::DecodeHtml(
                                    chm->Read(QStringLiteral("/backup_restore.htm")).value_or(QByteArray())))
                                .toPlainText();
    for (const char* word : {"DBackup", "zaved.ryx", "voravizu", "Close Kestrova"})
        EXPECT_TRUE(restore.contains(QString::fromLatin1(word))) << word;
}

TEST(HelpFile, MissingOrForeignFileGivesAClearError)
{
    help::ChmFile chm;
    EXPECT_FALSE(chm.Open(QStringLiteral("/nowhere/Missing Help.chm")));
    EXPECT_FALSE(chm.IsOpen());
    EXPECT_TRUE(chm.ErrorString().contains(QStringLiteral("was not found"))) << chm.ErrorString().toStdString();
    EXPECT_TRUE(chm.ErrorString().contains(QStringLiteral("/nowhere/Missing Help.chm")));

    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.chm")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a help file at all");
    // Closing writes out the buffered bytes before the reader opens the file.
    junk.close();
    // The same object is used again: the second failure must replace the first one's message.
    EXPECT_FALSE(chm.Open(junk.fileName()));
    EXPECT_TRUE(chm.ErrorString().contains(QStringLiteral("not a compiled help file")))
        << chm.ErrorString().toStdString();
    // Reading after a failed open must give no value.
    EXPECT_FALSE(chm.Read(QStringLiteral("/welcome.htm")).has_value());

    // The viewer itself ends with the message instead of a window.
    QProcess viewer;
    // The child keeps the rest of the environment and gets two settings on top; the offscreen
    // platform lets it run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KESTROVA_SCREENSHOT"), dir.filePath(QStringLiteral("never.png")));
    viewer.setProcessEnvironment(env);
    viewer.start(testsupport::BuiltProgramFolder() + QStringLiteral("/khelp"), {QStringLiteral("/nowhere/x.chm")});
    // This is false when the program cannot start as well as when it runs too long. Stopping here
    // keeps the checks below from reading the exit code of a viewer that never finished.
    ASSERT_TRUE(viewer.waitForFinished(testsupport::kPatienceMs));
    EXPECT_EQ(viewer.exitCode(), 1);
    EXPECT_TRUE(viewer.readAllStandardError().contains("was not found"));
    // No picture means that the viewer ended before it had a window to draw.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.png"))));
}

TEST(HelpFile, TheViewerOpensItAsTheProgramNamesIt)
{
    // The program names the file under its own folder, with backslashes and in any case.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("viewer.png"));
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KESTROVA_SCREENSHOT"), picture);
    viewer.setProcessEnvironment(env);
    // No shell lies between, so the backslashes and the space reach khelp unchanged. The second
    // argument names the page to show.
    viewer.start(testsupport::BuiltProgramFolder() + QStringLiteral("/khelp"),
                 {QStringLiteral("\\help\\KESTROVA HELP.chm"), QStringLiteral("backup_restore.htm")});
    // Nobody closes this viewer: with a picture to write it has to end by itself within the time.
    ASSERT_TRUE(viewer.waitForFinished(testsupport::kPatienceMs));
    EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().toStdString();
    // The size is 0 for a missing file, so this one check covers both a picture that was not
    // written and one with next to nothing in it.
    EXPECT_GT(QFileInfo(picture).size(), 10000);
}

TEST(HelpLinks, ResolveInsideTheFile)
{
    // `from` is the page that holds the link and `path` the expected result, empty for a link that
    // leads out of the help file. For ../c.htm#part in /a/b.htm, the page's folder is /a, one step
    // up is the root, and the fragment stays: /c.htm#part. A query is dropped and %20 becomes a
    // space. Steps above the root stop there, so ../../../etc/passwd turns into a name within the
    // help file, not a path on the disk. For the ms-its and mk forms, what follows the double
    // colon counts.
    struct Case {
        const char* from;
        const char* link;
        const char* path;
    } const cases[] = {
        {"/a/b.htm", "c.htm", "/a/c.htm"},
        {"/a/b.htm", "../c.htm#part", "/c.htm#part"},
        {"/a/b.htm", "/top.htm", "/top.htm"},
        {"/a.htm", "#here", "/a.htm#here"},
        {"/a.htm", "sub\\p.htm", "/sub/p.htm"},
        {"/a.htm", "my%20page.htm?x=1", "/my page.htm"},
        {"/a.htm", "ms-its:Kestrova Help.chm::/x/y.htm", "/x/y.htm"},
        {"/a.htm", "mk:@MSITStore:C:\\Help\\Kestrova Help.chm::/y.htm#z", "/y.htm#z"},
        {"/a.htm", "chm:/z.htm", "/z.htm"},
        {"/a.htm", "../../../etc/passwd", "/etc/passwd"},
        {"/a.htm", "https://example.com/", ""},
        {"/a.htm", "mailto:someone@example.com", ""},
        {"/a.htm", "file:///etc/passwd", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help::ResolveLink(QString::fromLatin1(c.from), QString::fromLatin1(c.link)),
                  QString::fromLatin1(c.path))
            << c.from << " + " << c.link;
}

TEST(HelpLinks, SitemapNestingAndEntities)
{
    // The sample mixes upper and lower case, double, single and missing quotes, and list items
    // without an end tag. A list that follows an item holds that item's children.
    const QString hhc = QStringLiteral(
        "<HTML><BODY><OBJECT type=\"text/site properties\"><param name=\"X\" value=\"y\"></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Tom &amp; Jerry\">"
        "<param name=\"Local\" value=\"dir\\one.htm\"></OBJECT>"
        "<UL><LI><object TYPE='text/sitemap'><PARAM NAME=name VALUE=\"Child\"><param name=\"Local\" "
        "value=\"two.htm#a\"></object>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Grandchild\"></OBJECT></UL></UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Second\"><param name=\"Local\" "
        "value=\"three.htm\"></OBJECT>"
        "</UL></BODY></HTML>");
    const QList<help::Topic> topics = help::ParseSitemap(hhc);
    // Two, because the site properties object before the list is no topic and nested entries count
    // under their parents. ASSERT, since the lines below index into the list.
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(topics[0].name, QStringLiteral("Tom & Jerry"));
    // A backslash becomes a slash and a leading one is added, so the path has the form that
    // ResolveLink gives.
    EXPECT_EQ(topics[0].local, QStringLiteral("/dir/one.htm"));
    ASSERT_EQ(topics[0].children.size(), 1);
    EXPECT_EQ(topics[0].children[0].name, QStringLiteral("Child"));
    EXPECT_EQ(topics[0].children[0].local, QStringLiteral("/two.htm#a"));
    ASSERT_EQ(topics[0].children[0].children.size(), 1);
    // An entry without a Local stays in the tree as a heading with an empty path.
    EXPECT_TRUE(topics[0].children[0].children[0].local.isEmpty());
    // Two list ends after Grandchild lead back to the top level, so Second is a sibling of the
    // first entry and not its child.
    EXPECT_EQ(topics[1].name, QStringLiteral("Second"));
}

TEST(HelpViewer, ShowsContentsAndFollowsLinksInsideTheFile)
{
    const auto chm = OpenHelp();
    help::HelpWindow window(chm);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrova Help"));
    QTreeWidget* tree = window.contentsTree();
    // Also makes sure that topLevelItem(0) below is not null.
    ASSERT_GT(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Welcome to Kestrova"));

    help::HelpBrowser* page = window.browser();
    EXPECT_TRUE(page->document()->toPlainText().startsWith(QStringLiteral("Welcome to Kestrova")));
    // The contents must follow the page from the start, not just after a click.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // The page's style sheet and picture come from the help file.
    EXPECT_TRUE(page->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("kestrova.css")))
                    .toString()
                    .contains(QStringLiteral("h1")));
    EXPECT_FALSE(page->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/logo.png")))
                     .toByteArray()
                     .isEmpty());
    // Nothing is read from outside the help file.
    EXPECT_FALSE(
        page->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());

    // A relative link, resolved against the welcome page now shown. Following it must change the
    // page and move the selection in the contents too.
    page->Follow(QUrl(QStringLiteral("backup_restore.htm")));
    EXPECT_TRUE(page->document()->toPlainText().startsWith(QStringLiteral("Backing Up and Restoring Your Collection")));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Backing Up and Restoring Your Collection"));
    // Going back needs the history entry that Follow left, so this has to come after it.
    page->backward();
    EXPECT_TRUE(page->document()->toPlainText().startsWith(QStringLiteral("Welcome to Kestrova")));

    // Choosing a contents entry shows its page.
    QTreeWidgetItem* reports =
        tree->findItems(QStringLiteral("Reports Menu"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    // value(0) gives null when nothing was found. The search is recursive because the entry may be
    // nested.
    ASSERT_NE(reports, nullptr);
    // The other direction: the selection drives the page. No events are processed before the next
    // check, so the page must have changed by the time this call returns.
    tree->setCurrentItem(reports);
    EXPECT_EQ(help::PathOfUrl(page->source()), QStringLiteral("/reports_menu.htm"));
    EXPECT_TRUE(page->document()->toPlainText().startsWith(QStringLiteral("Reports Menu")));
}

TEST(HelpViewer, CtrlWAndEscCloseItWhereverTheKeyboardIs)
{
    const auto chm = OpenHelp();
    const struct {
        const char* key;
        QKeyCombination combination;
    } keys[] = {{.key = "Ctrl+W", .combination = Qt::CTRL | Qt::Key_W},
                {.key = "Esc", .combination = QKeyCombination(Qt::Key_Escape)}};
    for (const auto& key : keys) {
        // Each pass needs a new window because the key closes it: two keys in two places make four
        // windows.
        for (const bool inTree : {true, false}) {
            SCOPED_TRACE(std::string(key.key) + (inTree ? " in the contents" : " in the page"));
            help::HelpWindow window(chm);
            window.show();
            window.activateWindow();
            // Keyboard focus and shortcuts work in the active window, so a key sent earlier could
            // be lost.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // The cast gives both branches one type; the tree and the browser are different
            // classes with QWidget as a common base.
            QWidget* where = inTree ? static_cast<QWidget*>(window.contentsTree()) : window.browser();
            where->setFocus();
            QTest::keyClick(where, key.combination.key(), key.combination.keyboardModifiers());
            EXPECT_FALSE(window.isVisible());
        }
    }
    // Other keys leave it open.
    help::HelpWindow window(chm);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // W without Ctrl must not close the window, and Down is an ordinary key for moving through the
    // contents.
    QTest::keyClick(window.browser(), Qt::Key_W);
    QTest::keyClick(window.contentsTree(), Qt::Key_Down);
    EXPECT_TRUE(window.isVisible());
}

}  // namespace

TEST(OneHelpViewer, ALaterViewerOfTheSameFileHandsItsPageOverAndEnds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("Kestrova Help.chm");
    const QString other = folder.filePath("Other.chm");
    for (const QString& name : {file, other}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A viewer started later, on a thread of its own as in a process of its own.
    auto later = [&](const QString& named, const QString& page) {
        // The thread gets copies of the name and the page, which are references here, and the
        // folder's path instead of the QTemporaryDir, which cannot be copied. Nothing it uses can
        // go away before it ends.
        return std::async(std::launch::async, [=, dir = folder.path()] {
            // Made, used and destroyed on this thread. A viewer that claims the file therefore
            // lets go of it as the function returns.
            help::OneViewer viewer(named, dir);
            if (viewer.Claim())
                return QStringLiteral("holds");
            return viewer.HandOver(page, testsupport::kPatienceMs) ? QStringLiteral("handed over")
                                                                   : QStringLiteral("no answer");
        });
    };

    // Held by pointer so that the test can end this viewer halfway through.
    auto first = std::make_unique<help::OneViewer>(file, folder.path());
    ASSERT_TRUE(first->Claim());
    // The spy must listen before the later viewer starts, or the request could pass unseen.
    QSignalSpy shown(first.get(), &help::OneViewer::showRequested);
    // The same file, named another way: handed over, with its page.
    auto second = later(folder.path() + "/./Kestrova Help.chm", "keyboard.htm");
    // Waiting here runs the event loop, which lets the first viewer answer. Calling second.get()
    // first would block this thread, and the later viewer would run out of time with "no answer".
    ASSERT_TRUE(shown.wait(testsupport::kPatienceMs));
    EXPECT_EQ(second.get(), "handed over");
    EXPECT_EQ(shown.takeFirst().value(0).toString(), "keyboard.htm");
    // Another file has a viewer of its own.
    EXPECT_EQ(later(other, "").get(), "holds");
    // Once the first viewer has ended, the next one holds the file.
    first.reset();
    // The same call as for the second viewer but for the spelling of the name; the result differs
    // because reset() has let go of the file.
    EXPECT_EQ(later(file, "").get(), "holds");
}

namespace {
// While it lives: no runtime folder, a home and a temporary folder of its own, and an empty help file in a folder of
// its own.
class ViewerWithoutRuntimeFolder : public testsupport::NoRuntimeFolder {
public:
    // The base class and files_ are ready before this body runs, so file() already has its folder.
    // The temporary QFile closes at the end of the statement and leaves an empty file.
    ViewerWithoutRuntimeFolder() { QFile(file()).open(QIODevice::WriteOnly); }
    QString file() const { return files_.filePath("Kestrova Help.chm"); }

    // What a second viewer of the file does while a first one holds it: "holds", "handed over" or "no answer".
    // `whileHeld` runs before the first one lets go.
    QString SecondViewer(const std::function<void()>& whileHeld = {}) const
    {
        // No folder is given, unlike in the test above, so OneViewer has to find the place for its
        // lock and socket itself.
        help::OneViewer first(file());
        // The returned text equals none of the expected results, so the calling test fails and
        // shows it.
        if (!first.Claim())
            return QStringLiteral("the first does not hold the file");
        QSignalSpy shown(&first, &help::OneViewer::showRequested);
        auto later = std::async(std::launch::async, [file = file()] {
            help::OneViewer viewer(file);
            if (viewer.Claim())
                return QStringLiteral("holds");
            return viewer.HandOver("keyboard.htm", testsupport::kPatienceMs) ? QStringLiteral("handed over")
                                                                             : QStringLiteral("no answer");
        });
        // Takes turns: up to 10 ms looking for the second viewer's result, then up to 10 ms
        // running events so that the first can answer it. The loop ends because HandOver has a
        // time limit of its own.
        while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            shown.wait(10);
        // The second viewer has finished and `first` is still in scope, so the callback sees the
        // folders while the lock is held.
        if (whileHeld)
            whileHeld();
        return later.get();
    }

private:
    // Initialised after the base class, which home() needs, and destroyed before it, so this
    // folder is removed first. QTemporaryDir replaces the XXXXXX to make the name unique.
    QTemporaryDir files_{home() + "/help-XXXXXX"};  // not in the temporary folder, which must stay empty
};

QStringList EntriesOf(const QString& folder)
{
    // Sockets are listed with System and dot files with Hidden; without these flags a leftover of
    // either kind would go unnoticed. A folder that does not exist gives an empty list too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

// Without a runtime folder the viewers' lock and socket live in the user's own cache folder (~/.cache/kestrova,
// 0700), never in the shared temporary folder, where another user could have made them first and taken every
// hand-over.
TEST(OneHelpViewer, WithoutARuntimeFolderTheLockLivesInTheUsersOwnCacheFolder)
{
    ViewerWithoutRuntimeFolder env;
    const QString own = env.home() + "/.cache/kestrova";
    EXPECT_EQ(env.SecondViewer([&] {
        // Two viewers of one file must meet at one lock, so one file is expected and not two.
        EXPECT_EQ(QDir(own).entryList({"khelp-*.lock"}).size(), 1);
        // Qt keeps permissions as hexadecimal digits, with group and others in the last two. Mode
        // 0700 gives 0x7700, which leaves 0 under the mask; 0750 would leave 0x50.
        EXPECT_EQ(QFileInfo(own).permissions() & 0x0077, 0);
        EXPECT_EQ(EntriesOf(env.tmp()), QStringList());
    }),
              "handed over");
}

// A folder that another user made where an earlier version kept the lock ($TMPDIR/kestrova-<uid>) changes nothing.
TEST(OneHelpViewer, AFolderAnotherUserMadeInTheTemporaryFolderChangesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    ViewerWithoutRuntimeFolder env;
    const QString taken = env.tmp() + "/kestrova-" + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(taken));
    // Any id but 0 will do, since the test runs as root here: the folder then belongs to somebody
    // else.
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    // Set outright because the umask narrows what mkpath makes. With the folder open to all, it
    // cannot stay empty merely because writing was refused.
    ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
    EXPECT_EQ(env.SecondViewer(), "handed over");
    EXPECT_EQ(EntriesOf(taken), QStringList());
}

// Where the home folder is too long for a local socket's address, every viewer shows its file itself, at once.
TEST(OneHelpViewer, UnderAHomeTooLongForASocketEveryViewerShowsItsFileItself)
{
    ViewerWithoutRuntimeFolder env;
    // A socket address on Linux has room for 108 bytes, so these 110 letters are too long even
    // before the cache folder is added. They still fit in a single folder name, which may have
    // 255.
    const QString longHome = env.home() + "/" + QString(110, QLatin1Char('h'));
    ASSERT_TRUE(QDir().mkpath(longHome));
    // Must come before SecondViewer, whose viewers look for their folder under the home. The help
    // file stays where it was made.
    env.SetHome(longHome);
    // The second viewer claims the file although the first still has it: with no way to hand a
    // page over, both go on alone.
    EXPECT_EQ(env.SecondViewer(), "holds");
}

// Where the cache folder is another user's, nothing is made there and every viewer shows its file itself, at once.
TEST(OneHelpViewer, InACacheFolderOfAnotherUsersEveryViewerShowsItsFileItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    ViewerWithoutRuntimeFolder env;
    const QString own = env.home() + "/.cache/kestrova";
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    // Root could write here in spite of the mode, so the empty folder checked below shows that the
    // viewers heed the owner and do not just fail to write.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    EXPECT_EQ(env.SecondViewer(), "holds");
    EXPECT_EQ(EntriesOf(own), QStringList());
}
