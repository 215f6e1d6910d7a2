// Test fixtures of the windowed tests: message boxes answered from a script.
#include "testsupport/fixtures.h"

namespace testsupport {

ScriptedBoxes::ScriptedBoxes()
    : rt::MsgBoxScript([](const QString& failure) { ADD_FAILURE() << failure.toStdString(); })
{
}

ScriptedBoxes::~ScriptedBoxes()
{
    Verify();
}

}  // namespace testsupport
