#include "TDisabledImageList.h"

#include "EmbossDisabled.h"

namespace velmor {

TDisabledImageList::TDisabledImageList(QObject* owner, QSize size) : TImageList(owner, size) {}

void TDisabledImageList::setSourceImages(TImageList* list) {
    disconnect(changeLink_);
    disconnect(freeLink_);
    sourceImages_ = list;
    if (!list) return;
    changeLink_ = connect(list, &TImageList::changed, this, &TDisabledImageList::BuildDisabledImages);
    freeLink_ = connect(list, &QObject::destroyed, this, [this] { sourceImages_ = nullptr; });
    BuildDisabledImages();
}

void TDisabledImageList::BuildDisabledImages() {
    QVector<QImage> built;
    if (sourceImages_) {
        built.reserve(sourceImages_->count());
        for (int n = 0; n < sourceImages_->count(); ++n)
            built.append(embossDisabled(sourceImages_->image(n).scaled(imageSize())));
    }
    setImages(std::move(built));
}

} // namespace velmor
