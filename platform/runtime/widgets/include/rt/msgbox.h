#pragma once
// Message boxes. Every box of the system goes through MsgBox; tests install a script instead.
#include <QString>
#include <deque>
#include <functional>

class QWidget;

namespace rt {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { OK, Cancel, Yes, No };
// Which button is the default: the first, second or third of `Buttons`.
enum class DefaultButton { First, Second, Third };

struct MsgBoxRequest {
    QString prompt;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    DefaultButton defaultButton = DefaultButton::First;
    QString title;
};

// Shows the box (modal, on the active window) and returns the answer.
Answer MsgBox(const QString& prompt, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              DefaultButton defaultButton = DefaultButton::First, const QString& title = {});

// Replaces the real boxes: every MsgBox call goes to `hook` instead. An empty function restores them.
using MsgBoxHook = std::function<Answer(const MsgBoxRequest&)>;
void SetMsgBoxHook(MsgBoxHook hook);

// A scripted stand-in for tests: a queue of the boxes expected, each with the answer to give.
// A box that does not match the head of the queue, or comes when the queue is empty, is reported
// through `onFailure` (and answered with the box's default button); `Verify` reports boxes left.
class MsgBoxScript {
public:
    struct Expected {
        QString prompt;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::OK;
        DefaultButton defaultButton = DefaultButton::First;
        Answer answer = Answer::OK;
        bool checkTitle = true;         // false: any title matches
        bool promptPrefixOnly = false;  // true: the box's prompt must only begin with `prompt`
    };
    explicit MsgBoxScript(std::function<void(const QString&)> onFailure);
    ~MsgBoxScript();  // uninstalls itself
    MsgBoxScript(const MsgBoxScript&) = delete;
    MsgBoxScript& operator=(const MsgBoxScript&) = delete;

    MsgBoxScript& Expect(const Expected& box);
    // A box whose prompt begins with `promptPrefix`, any title, icon and buttons, answered `answer`.
    MsgBoxScript& ExpectPrefix(const QString& promptPrefix, Answer answer = Answer::OK);
    // Reports every box still queued; returns true when none is left.
    bool Verify();
    const std::deque<MsgBoxRequest>& Shown() const { return shown_; }
    size_t Pending() const { return queue_.size(); }

private:
    Answer Handle(const MsgBoxRequest& request);
    std::deque<Expected> queue_;
    std::deque<MsgBoxRequest> shown_;
    std::function<void(const QString&)> onFailure_;
};

QString ToString(Icon icon);
QString ToString(Buttons buttons);

}  // namespace rt
