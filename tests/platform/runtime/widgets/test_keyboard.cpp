// Where the keyboard goes when a modal window of the program closes: on a real X server without a window manager
// (xvfb-run, KESTROVA_REAL_DISPLAY=1), where nothing else gives it back, and where the program knows it has the
// keyboard only when the server says so.
#include "rt/keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Shows `window` with the keyboard in it, as the X server says (a dialog counts as active as soon as its owner is).
bool ShownActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitFor(
        [&] { return window.windowHandle() && QGuiApplication::focusWindow() == window.windowHandle(); }, 5000);
}

// Whether `window` has the keyboard, once what its closing left to do has run.
bool TakesTheKeyboard(QWidget& window)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000);
}

}  // namespace

TEST(KeyboardReturn, AClosedModalWindowLeavesItToTheWindowBeneath)
{
    if (qEnvironmentVariableIsEmpty("KESTROVA_REAL_DISPLAY"))
        GTEST_SKIP() << "needs a real X server without a window manager (KESTROVA_REAL_DISPLAY=1 under xvfb-run)";
    rt::ReturnKeyboardAfterModalWindows();
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    ASSERT_TRUE(ShownActive(main));

    // One box over the main window.
    QDialog box(&main);
    box.setModal(true);
    ASSERT_TRUE(ShownActive(box));
    box.accept();
    EXPECT_TRUE(TakesTheKeyboard(main));

    // A dialog, and a box over it: the box's closing leaves the keyboard to the dialog, the dialog's to the main
    // window.
    QDialog dialog(&main);
    dialog.setModal(true);
    ASSERT_TRUE(ShownActive(dialog));
    QDialog over(&dialog);
    over.setModal(true);
    ASSERT_TRUE(ShownActive(over));
    over.reject();
    EXPECT_TRUE(TakesTheKeyboard(dialog));
    dialog.reject();
    EXPECT_TRUE(TakesTheKeyboard(main));

    // A box that another box follows at once: the one that follows keeps the keyboard.
    QDialog first(&main);
    first.setModal(true);
    ASSERT_TRUE(ShownActive(first));
    QDialog next(&main);
    next.setModal(true);
    first.accept();
    ASSERT_TRUE(ShownActive(next));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &next);
    next.accept();
    EXPECT_TRUE(TakesTheKeyboard(main));
}
