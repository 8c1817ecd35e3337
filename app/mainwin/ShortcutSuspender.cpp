/*
 * Suspends and restores action shortcuts through a hold count stored as a property on each action
 * and shared by all suspenders: the first hold saves and clears the shortcuts, and the release of
 * the last hold puts the saved list back.
 */
#include "ShortcutSuspender.h"

#include <QAction>
#include <QKeySequence>
#include <QVariant>

namespace velmor {

namespace {

// The hold count and the saved shortcuts live on the action itself, so that every suspender sees the same ones.
constexpr const char* kHolds = "velmorShortcutHolds";
constexpr const char* kSaved = "velmorSavedShortcuts";

} // namespace

ShortcutSuspender::ShortcutSuspender(const QList<QAction*>& actions) { setActions(actions); }

ShortcutSuspender::~ShortcutSuspender() { restore(); }

void ShortcutSuspender::setActions(const QList<QAction*>& actions) {
    // Ignored while suspended, because restore must release the same actions that suspend took
    // hold of.
    if (suspended_) return;
    actions_.clear();
    for (QAction* action : actions)
        if (action) actions_.append(action);
}

void ShortcutSuspender::suspend() {
    if (suspended_) return;
    suspended_ = true;
    for (QAction* action : actions_) {
        if (!action) continue;
        const int holds = action->property(kHolds).toInt();
        // Only the first holder saves the shortcuts; a later holder would save the list that was
        // already cleared.
        if (holds == 0) {
            action->setProperty(kSaved, QVariant::fromValue(action->shortcuts()));
            action->setShortcuts(QList<QKeySequence>());
        }
        action->setProperty(kHolds, holds + 1);
    }
}

void ShortcutSuspender::restore() {
    if (!suspended_) return;
    suspended_ = false;
    for (QAction* action : actions_) {
        if (!action) continue;
        const int holds = action->property(kHolds).toInt();
        // An action with no holds is left alone, so its count never drops below zero.
        if (holds <= 0) continue;
        action->setProperty(kHolds, holds - 1);
        if (holds == 1) action->setShortcuts(action->property(kSaved).value<QList<QKeySequence>>());
    }
}

} // namespace velmor
