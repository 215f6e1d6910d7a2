#pragma once
// A fixture for tests of the program's forms: a temporary program folder with the engine registered and
// established as start-up establishes it, scripted message boxes, a clock the test drives (waits end at once),
// ShutDown caught as ProgramEnded, and the shared state emptied before and after.
#include "forms/modGlobal.h"
#include "rt/events.h"
#include "shell/EngineStartup.h"
#include "testsupport/fixtures.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::make_unique<testsupport::TempProgramFolder>();
        ASSERT_TRUE(folder->RegisterEngine());
        boxes = std::make_unique<testsupport::ScriptedBoxes>();
        ResetState();
        EstablishEngine();
        EndProgram = [] { throw ProgramEnded{}; };
        // Every pause and sleep moves the clock on by its own length: whole-second waits, and waits for a
        // database another program holds locked, end at once. The clock stands still while start-up waits for a
        // registration program, so that one is waited for as long as it runs.
        clockMs = 1'000'000'000'000LL;
        rt::TheClock().seconds = [this] { return clockMs / 1000; };
        rt::TheClock().pause = [this](int ms) {
            clockMs += ms;
            ++pauses;
        };
        rt::TheClock().milliseconds = [this] { return clockMs; };
        rt::TheClock().sleep = [this](int ms) { clockMs += ms; };
    }

    void TearDown() override
    {
        // Close whatever the test left open before its folder goes away.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->deleteLater();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetState();
        rt::ResetClock();
        boxes.reset();
        folder.reset();
    }

    static void ResetState()
    {
        objEngine.reset();
        rsMain.reset();
        itmList = nullptr;
        strOwnerName.clear();
        strProcedure.clear();
        conPrint.reset();
        KeepEngineClassObject({}, nullptr);
    }

    std::unique_ptr<testsupport::TempProgramFolder> folder;
    std::unique_ptr<testsupport::ScriptedBoxes> boxes;
    qint64 clockMs = 0;
    int pauses = 0;
};
