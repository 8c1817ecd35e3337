// The Tools menu of the main window: the configure command opens its dialog and the user's tools come back into the
// menu after it, behind the built-in items.
#include "FormMainFixture.h"
#include "ModalAnswer.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

TEST(FormMainTools, ConfigureOpensTheDialogAndTheToolsFollowTheBuiltInItems) {
    FormMainFixture f;
    QMenu* tools = f.window->findChild<QMenu*>(QStringLiteral("MenuTools"));
    ASSERT_TRUE(tools);
    const int builtIn = tools->actions().size();
    EXPECT_EQ(tools->actions().last()->objectName(), QStringLiteral("MItemToolsLine"));
    QAction* configure = f.command(QStringLiteral("MItemToolsConfigure"));
    ASSERT_TRUE(configure);
    EXPECT_TRUE(configure->isEnabled());

    f.options->Tools = {{QStringLiteral("编辑器"), QStringLiteral("/bin/true"), QString(), QString()},
                        {QStringLiteral("Two"), QStringLiteral("/bin/false"), QString(), QString()}};
    QString title;
    whenModal([&](QWidget* d) {
        title = d->windowTitle();
        d->findChild<QPushButton*>(QStringLiteral("ButtonClose"))->click();
    });
    configure->trigger();
    EXPECT_EQ(title, QStringLiteral("配置工具菜单内容"));
    const QList<QAction*> items = tools->actions();
    ASSERT_EQ(items.size(), builtIn + 2);
    EXPECT_EQ(items[builtIn]->text(), QStringLiteral("编辑器"));
    EXPECT_EQ(items[builtIn]->property("Tag").toInt(), 1);
    EXPECT_EQ(items[builtIn + 1]->property("Tag").toInt(), 2);
}
