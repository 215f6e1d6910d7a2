#pragma once
// Shared test fixtures of the windowed tests: scripted message boxes, and the folders of testsupport/folders.h.
#include "rt/msgbox.h"
#include "testsupport/folders.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Message boxes answered from a script; an unexpected box, a box that differs from the script, or a
// box still expected when the object goes away fails the current test with the box's text.
class ScriptedBoxes : public rt::MsgBoxScript {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
};

}  // namespace testsupport
