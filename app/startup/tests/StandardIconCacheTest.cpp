/*
 * Installs the icon cache as the application's style and compares it with the style it wraps.
 * Showing a tool bar must load no image-format plug-in. Each extension-button icon is kept per
 * layout direction and draws at every size as the wrapped style draws it.
 */
#include "StandardIconCache.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Renders the icon at size by size pixels, so icons are compared by their pixels rather than by
// cache key.
QImage picture(const QIcon& icon, int size = 16) { return icon.pixmap(QSize(size, size)).toImage(); }

// True once a Qt image-format plug-in is mapped into this process, found by its folder in the
// process's memory map; an unreadable map counts as none loaded.
bool imagePlugInLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("plugins/imageformats/");
}

} // namespace

// Tool bars take their extension button's picture from the cache, once per direction, and it is the picture the
// style itself makes; other pictures are the style's own.
TEST(StandardIconCache, ExtensionButtonsLookAsTheStyleMakesThemPerDirection) {
    const QString key = QApplication::style()->name();
    // Must hold before the install, or the check after showing the bar would prove nothing.
    ASSERT_FALSE(imagePlugInLoaded());
    cacheStandardIcons();
    {
        // Made from the style's files without asking the image plug-ins what they are.
        QToolBar bar;
        bar.addAction(QStringLiteral("甲"));
        bar.show();
        EXPECT_FALSE(imagePlugInLoaded());
    }
    auto* cache = qobject_cast<StandardIconCache*>(QApplication::style());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->baseStyle()->name(), key);

    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << which << " " << direction);
            QStyleOption option;
            option.direction = direction;
            const QIcon first = cache->standardIcon(which, &option);
            // An equal cache key on the second call shows the icon was kept, not made again.
            EXPECT_EQ(cache->standardIcon(which, &option).cacheKey(), first.cacheKey());
            for (const int size : {5, 8, 12, 16, 20, 24, 32, 48})
                EXPECT_EQ(picture(first, size), picture(cache->baseStyle()->standardIcon(which, &option), size))
                    << size;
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
