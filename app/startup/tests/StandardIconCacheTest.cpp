#include "StandardIconCache.h"

#include <QApplication>
#include <QImage>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

QImage picture(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); }

} // namespace

// Tool bars take their extension button's picture from the cache, once per direction, and it is the picture the
// style itself makes; other pictures are the style's own.
TEST(StandardIconCache, ExtensionButtonsLookAsTheStyleMakesThemPerDirection) {
    const QString key = QApplication::style()->name();
    cacheStandardIcons();
    auto* cache = qobject_cast<StandardIconCache*>(QApplication::style());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->baseStyle()->name(), key);

    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        QStyleOption option;
        option.direction = direction;
        const auto which = QStyle::SP_ToolBarHorizontalExtensionButton;
        const QIcon first = cache->standardIcon(which, &option);
        EXPECT_EQ(cache->standardIcon(which, &option).cacheKey(), first.cacheKey());
        EXPECT_EQ(picture(first), picture(cache->baseStyle()->standardIcon(which, &option)));
    }
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    EXPECT_NE(picture(cache->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)),
              picture(cache->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft)));
    EXPECT_EQ(picture(cache->standardIcon(QStyle::SP_DirIcon)),
              picture(cache->baseStyle()->standardIcon(QStyle::SP_DirIcon)));

    QToolBar bar;
    bar.addAction(QStringLiteral("甲"));
    EXPECT_EQ(bar.style(), cache);
}
