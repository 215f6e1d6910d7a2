// The main window: menus, shortcuts, backdrop, child windows and closing.
#include "AppFixture.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "rt/app.h"
#include "testsupport/fixtures.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QLabel>
#include <QTest>

using MainWindow = AppFixture;

TEST_F(MainWindow, BackdropByDayOfTheWeek)
{
    // 2026-12-13 is a Sunday.
    const char* expected[7] = {"tmp-01", "tmp-09", "tmp-10", "tmp-04", "tmp-03", "tmp-06", "tmp-07"};
    for (int day = 0; day < 7; ++day) {
        const QDate date(2026, 12, 13 + day);
        EXPECT_EQ(frmMain::BackdropFor(date), QString("\\images\\%1.wmf").arg(expected[day]))
            << date.toString().toStdString();
    }
}

TEST_F(MainWindow, LoadSetsCaptionIconBackdropAndANewEngine)
{
    frmMain::Today = [] { return QDate(2026, 12, 16); };  // a Wednesday
    frmMain window;
    window.MDIForm_Load();
    EXPECT_EQ(window.windowTitle(), "Kestrova  -  5.1.1  Main Screen Menu");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.Picture().isNull());
    EXPECT_NE(objEngine, nullptr);
    frmMain::Today = [] { return QDate::currentDate(); };
}

TEST_F(MainWindow, MissingBackdropStillLeavesCaptionIconAndEngine)
{
    frmMain::Today = [] { return QDate(2026, 12, 16); };
    ASSERT_TRUE(QFile::remove(folder->file("images/tmp-04.wmf")));
    frmMain window;
    window.MDIForm_Load();
    EXPECT_EQ(window.windowTitle(), "Kestrova  -  5.1.1  Main Screen Menu");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_TRUE(window.Picture().isNull());
    EXPECT_NE(objEngine, nullptr);
    frmMain::Today = [] { return QDate::currentDate(); };
}

TEST_F(MainWindow, MenuBarStructure)
{
    frmMain window;
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<std::pair<const char*, const char*>> items;
    };
    const std::vector<Menu> expected = {
        {"mnuAdd",
         "&File",
         {{"mnuAddNewLoco", "Add New Locomotive"},
          {"mnuAddNewCar", "Add New Rolling Stock"},
          {"mnuAddNewSet", "Add New Train Set"},
          {"mnuAddNewTrack", "Add New Track"},
          {"mnuAddNewAccessory", "Add New Accessory"},
          {"mnuAddExit", "eXit"}}},
        {"mnuEdit",
         "&Update",
         {{"mnuEditLoco", "Locomotive Records"},
          {"mnuEditCar", "Rolling Stock Records"},
          {"mnuEditTrainSet", "Train Set Records"},
          {"mnuEditTrack", "Track Records"},
          {"mnuEditAccessory", "Accessory Records"},
          {"mnuEditProfile", "Owner Information"}}},
        {"mnuUtils",
         "&Utils",
         {{"mnuUtilDeleteLoco", "Delete Locomotive Records"},
          {"mnuUtilDeleteCar", "Delete Rolling Stock Records"},
          {"mnuUtilDeleteSet", "Delete Train Set Records"},
          {"mnuUtilDeleteTrack", "Delete Track Records"},
          {"mnuUtilDeleteAccessory", "Delete Accessory Records"}}},
        {"mnuReports",
         "&Reports",
         {{"mnuReportLoco", "Locomotive Report"},
          {"mnuReportLocosByLine", "Locomotives Grouped By Rail Line"},
          {"mnuReportCar", "Rolling Stock Report"},
          {"mnuReportCarsByLine", "Rolling Stock Grouped By Rail Line"},
          {"mnuReportSet", "Full Train Set Report"},
          {"mnuReportSetsByLine", "Full Sets Grouped By Rail Line"},
          {"mnuReportTrack", "Track Report"},
          {"mnuReportAccessory", "Accessory Report"}}},
        {"mnuWindows",
         "&Windows",
         {{"mnuWindowCascade", "Cascade"},
          {"mnuWindowV", "Tile Vertically"},
          {"mnuWindowH", "Tile Horizontally"},
          {"mnuWindowArrangeIcons", "Arrange Icons"}}},
        {"mnuHelp", "&Help", {{"mnuHelpShowHelp", "Kestrova Help"}, {"mnuHelpAbout", "About Kestrova"}}},
    };
    const QList<QAction*> top = window.menuBar()->actions();
    ASSERT_EQ(top.size(), static_cast<qsizetype>(expected.size()));
    for (size_t m = 0; m < expected.size(); ++m) {
        QMenu* menu = top[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), expected[m].name);
        EXPECT_EQ(menu->title(), expected[m].caption);
        // Items with a separator between every two neighbours.
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected[m].items.size() * 2 - 1)) << expected[m].name;
        for (size_t i = 0; i < expected[m].items.size(); ++i) {
            QAction* item = actions[static_cast<qsizetype>(i * 2)];
            EXPECT_EQ(item->objectName(), expected[m].items[i].first);
            EXPECT_EQ(item->text(), expected[m].items[i].second);
            if (i > 0) {
                EXPECT_TRUE(actions[static_cast<qsizetype>(i * 2 - 1)]->isSeparator());
            }
        }
    }
    EXPECT_EQ(window.action("mnuAddExit")->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(window.action("mnuHelpShowHelp")->shortcut(), QKeySequence("Ctrl+H"));
    EXPECT_EQ(window.action("mnuHelpAbout")->shortcut(), QKeySequence("Ctrl+T"));
    int withShortcut = 0;
    for (QAction* a : window.findChildren<QAction*>())
        withShortcut += a->shortcut().isEmpty() ? 0 : 1;
    EXPECT_EQ(withShortcut, 3);
}

TEST_F(MainWindow, ChildFormsExistOnceAndWindowsMenuArrangesThem)
{
    frmMain window;
    window.resize(900, 700);
    window.show();
    int made = 0;
    auto make = [&] {
        ++made;
        auto* w = new QWidget;
        w->resize(200, 150);
        return w;
    };
    // Arranging with no child window does nothing.
    window.mnuWindowCascade_Click();
    window.mnuWindowV_Click();
    window.mnuWindowH_Click();
    window.mnuWindowArrangeIcons_Click();

    QWidget* a = window.ShowChild("frmA", make);
    QWidget* b = window.ShowChild("frmB", make);
    EXPECT_EQ(window.ShowChild("frmA", make), a);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->widget(), a);
    window.mnuWindowV_Click();
    const QRect ra = a->parentWidget()->geometry(), rb = b->parentWidget()->geometry();
    EXPECT_EQ(ra.top(), rb.top());
    EXPECT_NE(ra.left(), rb.left());
    window.mnuWindowH_Click();
    EXPECT_EQ(a->parentWidget()->geometry().left(), b->parentWidget()->geometry().left());
    EXPECT_NE(a->parentWidget()->geometry().top(), b->parentWidget()->geometry().top());
    rt::UnloadForm(a);
    QApplication::processEvents();
    EXPECT_EQ(window.FindChildForm("frmA"), nullptr);
}

TEST_F(MainWindow, ExitEndsTheProgramThroughShutDown)
{
    frmMain window;
    window.MDIForm_Load();
    EXPECT_NE(objEngine, nullptr);
    EXPECT_THROW(window.mnuAddExit_Click(), ProgramEnded);
    EXPECT_EQ(objEngine, nullptr);
}

TEST_F(MainWindow, SplashShowsNameVersionAndFillsTheBarInEightWaits)
{
    strOwnerName = "Ann Lee";
    frmSplash splash;
    std::vector<int> values;
    std::vector<int> pausesAt;
    splash.onProgress = [&](int v) {
        values.push_back(v);
        pausesAt.push_back(pauses);
    };
    const qint64 start = clockMs;
    splash.Form_Load();
    EXPECT_EQ(values, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(splash.proBar->value(), 16);
    EXPECT_EQ(splash.proBar->maximum(), 16);
    // A wait after each of the first eight values, none after 16: eight changes of second.
    EXPECT_EQ((clockMs / 1000) - (start / 1000), 8);
    EXPECT_EQ(pausesAt.back(), pauses);
    EXPECT_EQ(splash.lblOwnerName->text(), "Ann Lee");
    EXPECT_EQ(splash.lblVersion->text(), "5.1.1");
    EXPECT_EQ(splash.lblProductName->text(), "Kestrova");
    EXPECT_NE(splash.imgBox->pixmap().toImage().isNull(), true);
    EXPECT_TRUE(splash.isVisible());
}

TEST_F(MainWindow, SplashWithoutPictureOrNameStillRuns)
{
    ASSERT_TRUE(QFile::remove(folder->file("images/tmp-01.wmf")));
    frmSplash splash;
    splash.Form_Load();
    EXPECT_EQ(splash.lblOwnerName->text(), "");
    EXPECT_TRUE(splash.imgBox->pixmap().isNull());
    EXPECT_EQ(splash.proBar->value(), 16);
}

// Pictures of the main window and the splash for people to look at (under a real X server).
TEST_F(MainWindow, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("KESTROVA_REAL_DISPLAY"))
        GTEST_SKIP() << "needs a real display";
    frmMain::Today = [] { return QDate(2026, 12, 16); };
    frmMain window;
    window.MDIForm_Load();
    window.resize(1024, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
    QTest::qWait(300);
    EXPECT_TRUE(window.grab().save(testsupport::ArtefactFolder() + "/main-window.png"));
    strOwnerName = "Ann Lee";
    frmSplash splash;
    splash.onProgress = [&](int v) {
        if (v == 8) {
            QTest::qWait(200);
            splash.grab().save(testsupport::ArtefactFolder() + "/splash.png");
        }
    };
    splash.Form_Load();
    frmMain::Today = [] { return QDate::currentDate(); };
}
