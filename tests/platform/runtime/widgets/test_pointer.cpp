// Mouse pointers, and the busy pointer that a blocking wait of the core shows.
#include "rt/events.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>

using namespace rt;

TEST(MousePointer, ScreenAndFormPointers)
{
    SetScreenPointer(Pointer::Hourglass);
    EXPECT_EQ(ScreenPointer(), Pointer::Hourglass);
    SetScreenPointer(Pointer::Default);
    EXPECT_EQ(ScreenPointer(), Pointer::Default);
    QWidget form;
    SetFormPointer(&form, Pointer::Hourglass);
    EXPECT_EQ(FormPointer(&form), Pointer::Hourglass);
    SetFormPointer(&form, Pointer::Default);
    EXPECT_EQ(FormPointer(&form), Pointer::Default);
}

TEST(MousePointer, ABlockingWaitShowsTheBusyPointerUntilEventsRun)
{
    SetScreenPointer(Pointer::Default);
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // As the data layer calls it while it waits on a locked database: the core's hook, which this part set as
    // it loaded.
    ShowBusyUntilIdle();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
