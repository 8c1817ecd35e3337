#pragma once
// Takes the keyboard shortcuts off a fixed list of actions while a text field needs the keys they use (Delete,
// arrows, Home, End ...) and puts them back afterwards. Several suspenders may hold the same action at once (a time
// field and a cue field): an action gets its shortcuts back when the last suspender holding it lets go, so the order
// of restoring does not matter. Suspending twice, or restoring without a suspend, does nothing. Destroying a
// suspender restores what it holds. An action deleted meanwhile is skipped.

#include <QList>
#include <QPointer>

class QAction;

namespace velmor {

class ShortcutSuspender {
public:
    ShortcutSuspender() = default;
    explicit ShortcutSuspender(const QList<QAction*>& actions);
    ~ShortcutSuspender();
    ShortcutSuspender(const ShortcutSuspender&) = delete;
    ShortcutSuspender& operator=(const ShortcutSuspender&) = delete;

    // The actions to hold; only while not suspended.
    void setActions(const QList<QAction*>& actions);
    void suspend();
    void restore();
    bool isSuspended() const { return suspended_; }

private:
    QList<QPointer<QAction>> actions_;
    bool suspended_ = false;
};

} // namespace velmor
