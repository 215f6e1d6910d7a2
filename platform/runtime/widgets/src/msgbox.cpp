// Message boxes, and the scripted stand-in that tests install.
#include "rt/msgbox.h"

#include "rt/app.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace rt {

namespace {
// The one hook that SetMsgBoxHook writes and MsgBox reads. It is returned by reference so that an
// assignment reaches the shared object, and it starts as an empty function, which means real
// boxes.
MsgBoxHook& Hook()
{
    static MsgBoxHook hook;
    return hook;
}

// Builds a QMessageBox from the request, blocks in exec until it is closed, and translates the
// clicked button back to an Answer through the list filled below.
Answer ShowOnScreen(const MsgBoxRequest& r)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.title.isEmpty() ? AppTitle() : r.title);
    box.setText(r.prompt);
    switch (r.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    // The order of adding matters: defaultButton indexes this list, and its last entry serves as
    // the escape button. The box owns the buttons, so the pointers hold only while `box` lives.
    std::vector<std::pair<QPushButton*, Answer>> buttons;
    auto add = [&](QMessageBox::StandardButton b, Answer a) { buttons.emplace_back(box.addButton(b), a); };
    switch (r.buttons) {
    case Buttons::OK: add(QMessageBox::Ok, Answer::OK); break;
    case Buttons::OKCancel:
        add(QMessageBox::Ok, Answer::OK);
        add(QMessageBox::Cancel, Answer::Cancel);
        break;
    case Buttons::YesNo:
        add(QMessageBox::Yes, Answer::Yes);
        add(QMessageBox::No, Answer::No);
        break;
    case Buttons::YesNoCancel:
        add(QMessageBox::Yes, Answer::Yes);
        add(QMessageBox::No, Answer::No);
        add(QMessageBox::Cancel, Answer::Cancel);
        break;
    }
    // A default beyond the buttons shown falls back to the first: Third (2) with Yes/No, a list of
    // two, becomes 0, so Yes is the default.
    size_t def = static_cast<size_t>(r.defaultButton);
    if (def >= buttons.size())
        def = 0;
    box.setDefaultButton(buttons[def].first);
    // Closing the box with Escape or the title bar gives the answer of a Cancel or No button, else OK.
    box.setEscapeButton(buttons.back().first);
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button)
            return answer;
    // Reached when the clicked button is none of those added; the answer is then the escape
    // button's.
    return buttons.back().second;
}
}  // namespace

void SetMsgBoxHook(MsgBoxHook hook)
{
    Hook() = std::move(hook);
}

Answer MsgBox(const QString& prompt, Buttons buttons, Icon icon, DefaultButton defaultButton, const QString& title)
{
    // The empty title is replaced before the hook is consulted, so a hook sees the application
    // title and a script has to expect that, not an empty string.
    MsgBoxRequest r{prompt, buttons, icon, defaultButton, title.isEmpty() ? AppTitle() : title};
    if (Hook())
        return Hook()(r);
    return ShowOnScreen(r);
}

// These names serve the failure texts of MsgBoxScript; a value outside the enum gives a null
// string.
QString ToString(Icon icon)
{
    switch (icon) {
    case Icon::None: return QStringLiteral("none");
    case Icon::Critical: return QStringLiteral("critical");
    case Icon::Question: return QStringLiteral("question");
    case Icon::Exclamation: return QStringLiteral("exclamation");
    case Icon::Information: return QStringLiteral("information");
    }
    return {};
}

QString ToString(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return QStringLiteral("OK");
    case Buttons::OKCancel: return QStringLiteral("OK/Cancel");
    case Buttons::YesNo: return QStringLiteral("Yes/No");
    case Buttons::YesNoCancel: return QStringLiteral("Yes/No/Cancel");
    }
    return {};
}

// The answer for a box that no expectation covers. Each row is indexed by the DefaultButton value
// and padded to three entries, so that all three values stay in bounds: Yes/No/Cancel with Second
// (1) gives No.
static Answer DefaultAnswer(const MsgBoxRequest& r)
{
    static const Answer ok[] = {Answer::OK, Answer::OK, Answer::OK};
    static const Answer okCancel[] = {Answer::OK, Answer::Cancel, Answer::Cancel};
    static const Answer yesNo[] = {Answer::Yes, Answer::No, Answer::No};
    static const Answer yesNoCancel[] = {Answer::Yes, Answer::No, Answer::Cancel};
    const Answer* row = ok;
    switch (r.buttons) {
    case Buttons::OK: row = ok; break;
    case Buttons::OKCancel: row = okCancel; break;
    case Buttons::YesNo: row = yesNo; break;
    case Buttons::YesNoCancel: row = yesNoCancel; break;
    }
    return row[static_cast<int>(r.defaultButton)];
}

MsgBoxScript::MsgBoxScript(std::function<void(const QString&)> onFailure) : onFailure_(std::move(onFailure))
{
    // The hook captures `this`, so the script must stay at its address while installed. It
    // replaces whatever hook was there before.
    SetMsgBoxHook([this](const MsgBoxRequest& r) { return Handle(r); });
}

MsgBoxScript::~MsgBoxScript()
{
    // Clears the hook, which would otherwise call into a destroyed object. This brings back the
    // real boxes, not an earlier hook, and does not call Verify.
    SetMsgBoxHook({});
}

MsgBoxScript& MsgBoxScript::Expect(const Expected& box)
{
    queue_.push_back(box);
    return *this;
}

MsgBoxScript& MsgBoxScript::ExpectPrefix(const QString& promptPrefix, Answer answer)
{
    Expected e;
    e.prompt = promptPrefix;
    e.promptPrefixOnly = true;
    e.checkTitle = false;
    e.answer = answer;
    queue_.push_back(e);  // icon, buttons and default are not checked for a prefix expectation
    return *this;
}

// The default button is printed counting from 1, so First appears as 1.
static QString Describe(const MsgBoxRequest& r)
{
    return QStringLiteral("box \"%1\" (title \"%2\", icon %3, buttons %4, default %5)")
        .arg(r.prompt, r.title, ToString(r.icon), ToString(r.buttons))
        .arg(static_cast<int>(r.defaultButton) + 1);
}

// Takes the place of the real box: each request is recorded, then compared with the oldest
// expectation.
Answer MsgBoxScript::Handle(const MsgBoxRequest& r)
{
    shown_.push_back(r);
    if (queue_.empty()) {
        onFailure_(QStringLiteral("unexpected message ") + Describe(r));
        return DefaultAnswer(r);
    }
    // Copied because pop_front destroys the element. It is used up even when the box does not
    // match, so the next box meets the next expectation.
    Expected e = queue_.front();
    queue_.pop_front();
    QStringList wrong;
    if (e.promptPrefixOnly ? !r.prompt.startsWith(e.prompt) : r.prompt != e.prompt)
        wrong << QStringLiteral("prompt \"%1\"").arg(e.prompt);
    if (!e.promptPrefixOnly) {
        if (e.checkTitle && r.title != e.title)
            wrong << QStringLiteral("title \"%1\"").arg(e.title);
        if (r.icon != e.icon)
            wrong << QStringLiteral("icon %1").arg(ToString(e.icon));
        if (r.buttons != e.buttons)
            wrong << QStringLiteral("buttons %1").arg(ToString(e.buttons));
        if (r.defaultButton != e.defaultButton)
            wrong << QStringLiteral("default %1").arg(static_cast<int>(e.defaultButton) + 1);
    }
    // All differences go into one report. A mismatched box still gets the scripted answer; only an
    // empty queue leads to DefaultAnswer.
    if (!wrong.isEmpty())
        onFailure_(QStringLiteral("message ") + Describe(r) + QStringLiteral(" does not match the expected ") +
                   wrong.join(QStringLiteral(", ")));
    return e.answer;
}

bool MsgBoxScript::Verify()
{
    // Noted before the loop empties the queue; a second call therefore returns true unless more
    // was queued. Earlier mismatches do not affect the result, as they went to onFailure_ when
    // they happened.
    bool clean = queue_.empty();
    while (!queue_.empty()) {
        onFailure_(QStringLiteral("expected message never shown: \"%1\"").arg(queue_.front().prompt));
        queue_.pop_front();
    }
    return clean;
}

}  // namespace rt
