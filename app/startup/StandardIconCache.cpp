#include "StandardIconCache.h"

#include <QApplication>
#include <QStyleOption>

namespace velmor {

StandardIconCache::StandardIconCache(const QString& key) : QProxyStyle(key) {}

QIcon StandardIconCache::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    // Only the extension buttons' pictures: the style draws them from the direction alone, and every tool bar and
    // menu bar asks for one.
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    const QPair<int, int> key(which, option ? option->direction : QGuiApplication::layoutDirection());
    if (const auto found = icons_.constFind(key); found != icons_.constEnd()) return *found;
    return *icons_.insert(key, QProxyStyle::standardIcon(which, option, widget));
}

void cacheStandardIcons() { QApplication::setStyle(new StandardIconCache(QApplication::style()->name())); }

} // namespace velmor
