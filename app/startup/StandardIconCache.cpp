#include "StandardIconCache.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

namespace velmor {

namespace {

// The style's own picture files for the button, read as the PNGs they are. The style adds them by name alone, and
// Qt's icon engine then has every image plug-in guess their format: the first tool bar loaded the GIF, ICO and JPEG
// plug-ins and libjpeg. A null icon when a file is missing, so that the style makes the picture after all.
QIcon extensionPicture(QStyle::StandardPixmap which, Qt::LayoutDirection direction) {
    static constexpr int kHorizontalSizes[] = {8, 16, 32};
    static constexpr int kVerticalSizes[] = {5, 10, 20};
    const bool horizontal = which == QStyle::SP_ToolBarHorizontalExtensionButton;
    const QString prefix = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-") +
                           (!horizontal                    ? QStringLiteral("v-")
                            : direction == Qt::RightToLeft ? QStringLiteral("h-rtl-")
                                                           : QStringLiteral("h-"));
    QIcon icon;
    for (const int size : horizontal ? kHorizontalSizes : kVerticalSizes) {
        QImageReader reader(prefix + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (picture.isNull()) return {};
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace

StandardIconCache::StandardIconCache(const QString& key) : QProxyStyle(key) {}

QIcon StandardIconCache::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    // Only the extension buttons' pictures: the style draws them from the direction alone, and every tool bar and
    // menu bar asks for one.
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    const QPair<int, int> key(which, direction);
    if (const auto found = icons_.constFind(key); found != icons_.constEnd()) return *found;
    QIcon icon = extensionPicture(which, direction);
    if (icon.isNull()) icon = QProxyStyle::standardIcon(which, option, widget);
    return *icons_.insert(key, icon);
}

void cacheStandardIcons() { QApplication::setStyle(new StandardIconCache(QApplication::style()->name())); }

} // namespace velmor
