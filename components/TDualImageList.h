#pragma once
// An image list whose disabled look is embossed from the same index of another list (DisabledImages). Without that
// list, disabled images are drawn the ordinary way.

#include "TImageList.h"

#include <QPointer>

namespace velmor {

class TDualImageList : public TImageList {
    Q_OBJECT
    Q_PROPERTY(velmor::TImageList* DisabledImages READ disabledImages WRITE setDisabledImages)
public:
    explicit TDualImageList(QObject* owner = nullptr, QSize size = QSize(16, 16));

    TImageList* disabledImages() const { return disabledImages_; }
    void setDisabledImages(TImageList* list);

    // The normal image, with the embossed image of DisabledImages as the disabled pixmap.
    QIcon icon(int index) const override;
    void draw(QPainter& painter, int x, int y, int index, bool enabled = true) const override;

private:
    QPointer<TImageList> disabledImages_;
    QMetaObject::Connection changeLink_;
    QMetaObject::Connection freeLink_;
};

} // namespace velmor
