// The shortcut suspender on real actions: off while held, back when the last holder lets go, in any order.
#include "ShortcutSuspender.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

using velmor::ShortcutSuspender;

namespace {

// Renders the action's primary shortcut in portable text, so expectations read "Del" or "Home" on
// every platform.
QString keys(const QAction& a) { return a.shortcut().toString(QKeySequence::PortableText); }

TEST(ShortcutSuspender, TakesTheShortcutsOffAndPutsThemBackOnce) {
    QAction del, left;
    del.setShortcut(QKeySequence(Qt::Key_Delete));
    left.setShortcuts({QKeySequence(Qt::Key_Left), QKeySequence(Qt::SHIFT | Qt::Key_Left)});
    // Built over both actions; left carries two sequences so the test can check that a
    // multi-shortcut list comes back whole and in order.
    ShortcutSuspender s({&del, &left});
    s.restore(); // nothing held: nothing happens
    EXPECT_EQ(keys(del), "Del");
    s.suspend();
    s.suspend(); // twice: still one hold
    EXPECT_TRUE(s.isSuspended());
    EXPECT_TRUE(del.shortcuts().isEmpty());
    EXPECT_TRUE(left.shortcuts().isEmpty());
    s.restore();
    EXPECT_FALSE(s.isSuspended());
    EXPECT_EQ(keys(del), "Del");
    ASSERT_EQ(left.shortcuts().size(), 2) << "every shortcut of an action comes back";
    EXPECT_EQ(left.shortcuts()[1].toString(QKeySequence::PortableText), "Shift+Left");
}

TEST(ShortcutSuspender, OverlappingHoldersRestoreInAnyOrderAndADeletedActionIsSkipped) {
    QAction del, home;
    auto gone = std::make_unique<QAction>();
    del.setShortcut(QKeySequence(Qt::Key_Delete));
    home.setShortcut(QKeySequence(Qt::Key_Home));
    gone->setShortcut(QKeySequence(Qt::Key_End));
    ShortcutSuspender timeField({&del, &home, gone.get()});
    // Both holders share del, so del must stay empty until each of them has restored.
    ShortcutSuspender cueField({&del});
    timeField.suspend();
    cueField.suspend();
    // Destroyed while held: timeField's later restore must pass over this entry and still bring
    // home back.
    gone.reset();
    timeField.restore(); // the first holder lets go first
    EXPECT_TRUE(del.shortcuts().isEmpty()) << "still held by the cue field";
    EXPECT_EQ(keys(home), "Home");
    cueField.restore();
    EXPECT_EQ(keys(del), "Del") << "not the empty shortcut the second holder saw";
    {
        // An inner scope, so its closing brace runs the destructor that the last check relies on.
        ShortcutSuspender scoped({&home});
        scoped.suspend();
        EXPECT_TRUE(home.shortcuts().isEmpty());
    }
    EXPECT_EQ(keys(home), "Home") << "destroying a holder restores";
}

} // namespace
