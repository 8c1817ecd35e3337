/*
 * An image list whose disabled look comes from a second list: its icons carry an embossed disabled
 * pixmap, and disabled drawing embosses the second list's image at the same index.
 */
#include "TDualImageList.h"

#include "EmbossDisabled.h"

#include <QPainter>
#include <QPixmap>

namespace velmor {

TDualImageList::TDualImageList(QObject* owner, QSize size) : TImageList(owner, size) {}

void TDualImageList::setDisabledImages(TImageList* list) {
    disconnect(changeLink_);
    disconnect(freeLink_);
    disabledImages_ = list;
    if (list) {
        // The second list's changes are passed on as this list's own, since its disabled look
        // depends on them.
        changeLink_ = connect(list, &TImageList::changed, this, &TImageList::changed);
        freeLink_ = connect(list, &QObject::destroyed, this, [this] { disabledImages_ = nullptr; });
    }
}

QIcon TDualImageList::icon(int index) const {
    QIcon result = TImageList::icon(index);
    if (result.isNull() || !disabledImages_) return result;
    const QImage source = disabledImages_->image(index);
    if (!source.isNull())
        result.addPixmap(QPixmap::fromImage(embossDisabled(source.scaled(imageSize()))), QIcon::Disabled);
    return result;
}

void TDualImageList::draw(QPainter& painter, int x, int y, int index, bool enabled) const {
    // Without a second list, disabled drawing falls back to the base list.
    if (enabled || !disabledImages_) {
        TImageList::draw(painter, x, y, index, enabled);
        return;
    }
    const QImage source = disabledImages_->image(index);
    if (!source.isNull()) painter.drawImage(x, y, embossDisabled(source.scaled(imageSize())));
}

} // namespace velmor
