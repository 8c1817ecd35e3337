/*
 * Keeps an image list of embossed copies of a source list's images, rebuilt whenever the source
 * reports a change.
 */
#include "TDisabledImageList.h"

#include "EmbossDisabled.h"

namespace velmor {

TDisabledImageList::TDisabledImageList(QObject* owner, QSize size) : TImageList(owner, size) {}

void TDisabledImageList::setSourceImages(TImageList* list) {
    // Old links go first, so a previous source no longer triggers rebuilds here.
    disconnect(changeLink_);
    disconnect(freeLink_);
    sourceImages_ = list;
    if (!list) return;
    changeLink_ = connect(list, &TImageList::changed, this, &TDisabledImageList::BuildDisabledImages);
    freeLink_ = connect(list, &QObject::destroyed, this, [this] { sourceImages_ = nullptr; });
    // Embossed when first asked for, like the source's own pictures.
    fillLater([this] { return embossedSource(); });
    emit changed();
}

void TDisabledImageList::BuildDisabledImages() { setImages(embossedSource()); }

QVector<QImage> TDisabledImageList::embossedSource() const {
    QVector<QImage> built;
    if (sourceImages_) {
        built.reserve(sourceImages_->count());
        for (int n = 0; n < sourceImages_->count(); ++n)
            built.append(embossDisabled(sourceImages_->image(n).scaled(imageSize())));
    }
    return built;
}

} // namespace velmor
