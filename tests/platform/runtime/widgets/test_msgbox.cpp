// Message boxes and their scripted stand-in.
#include "rt/msgbox.h"
#include <QStringList>
#include <QList>

#include <gtest/gtest.h>

using namespace rt;

namespace {
// Runs message boxes against a script and checks both the answers the caller gets and the failure
// texts the script reports. The recorder collects those texts through a callback holding its own
// address, so it is declared before the script and outlives it. Failures accumulate over a whole
// test, which is why the second test counts one, two, then three.
struct Recorder {
    QStringList failures;
    std::function<void(const QString&)> sink()
    {
        return [this](const QString& f) { failures << f; };
    }
};
}  // namespace

TEST(MsgBoxScript, AnswersInOrderAndChecksEveryPart)
{
    Recorder rec;
    MsgBoxScript script(rec.sink());
    script.Expect(
        {"Is everything correct? ", "Kestrova", Icon::Question, Buttons::YesNo, DefaultButton::First, Answer::No});
    script.Expect({"Saved", "Done", Icon::Information, Buttons::OK, DefaultButton::First, Answer::OK});

    // No default button or title is passed here, yet the box must match an expectation of the
    // first button and the title "Kestrova".
    EXPECT_EQ(MsgBox("Is everything correct? ", Buttons::YesNo, Icon::Question), Answer::No);
    EXPECT_EQ(MsgBox("Saved", Buttons::OK, Icon::Information, DefaultButton::First, "Done"), Answer::OK);
    EXPECT_TRUE(script.Verify());
    EXPECT_TRUE(rec.failures.isEmpty()) << rec.failures.join("\n").toStdString();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].title, "Kestrova");  // the program's title unless one is given
}

TEST(MsgBoxScript, ReportsUnexpectedMismatchedAndUnansweredBoxes)
{
    Recorder rec;
    {
        MsgBoxScript script(rec.sink());
        // Unexpected: answered with the default button.
        EXPECT_EQ(MsgBox("Delete?", Buttons::YesNo, Icon::Question, DefaultButton::Second, "** WARNING **"),
                  Answer::No);
        ASSERT_EQ(rec.failures.size(), 1);
        EXPECT_TRUE(rec.failures[0].contains("unexpected message box \"Delete?\""));

        // Differs in icon and default button: reported, scripted answer still given.
        script.Expect({"Delete?", "** WARNING **", Icon::Critical, Buttons::YesNo, DefaultButton::First, Answer::Yes});
        EXPECT_EQ(MsgBox("Delete?", Buttons::YesNo, Icon::Question, DefaultButton::Second, "** WARNING **"),
                  Answer::Yes);
        ASSERT_EQ(rec.failures.size(), 2);
        // The report names what the script expected, not what was shown: the box had a question
        // icon and its second button as default, the script wanted critical and the first, hence
        // "icon critical" and "default 1".
        EXPECT_TRUE(rec.failures[1].contains("icon critical"));
        EXPECT_TRUE(rec.failures[1].contains("default 1"));

        // Left unanswered.
        script.ExpectPrefix("ERROR # ");
        EXPECT_FALSE(script.Verify());
        ASSERT_EQ(rec.failures.size(), 3);
        EXPECT_TRUE(rec.failures[2].contains("never shown: \"ERROR # \""));
    }
    // The script uninstalls itself: a prefix expectation matches any box that begins with it.
    MsgBoxScript again(rec.sink());
    again.ExpectPrefix("ERROR # ", Answer::OK);
    EXPECT_EQ(MsgBox("ERROR # -1\r\n\r\nboom", Buttons::OK, Icon::Critical, DefaultButton::First, "Zaved"), Answer::OK);
    EXPECT_TRUE(again.Verify());
    // Still three: neither the end of the first script nor the prefix match added a failure.
    EXPECT_EQ(rec.failures.size(), 3);
}
