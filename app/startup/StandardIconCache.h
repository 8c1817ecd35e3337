#pragma once
// The application style with the tool-bar extension buttons' icons made once: Qt's style builds each standard icon
// anew from its image files, and every tool bar and menu bar asks for one, so a start with many tool bars decoded the
// same pictures over and over. Draws exactly as the style it stands for.
#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace velmor {

class StandardIconCache : public QProxyStyle {
    Q_OBJECT
public:
    // Stands for the style named key (QStyleFactory's names).
    explicit StandardIconCache(const QString& key);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QHash<QPair<int, int>, QIcon> icons_;
};

// Puts the cache over the application's current style.
void cacheStandardIcons();

} // namespace velmor
