#pragma once
// An image list that always holds the embossed look of every image of SourceImages, rebuilt on each change of it.

#include "TImageList.h"

#include <QPointer>

namespace velmor {

class TDisabledImageList : public TImageList {
    Q_OBJECT
    Q_PROPERTY(velmor::TImageList* SourceImages READ sourceImages WRITE setSourceImages)
public:
    explicit TDisabledImageList(QObject* owner = nullptr, QSize size = QSize(16, 16));

    TImageList* sourceImages() const { return sourceImages_; }
    void setSourceImages(TImageList* list);

    void BuildDisabledImages();

private:
    QVector<QImage> embossedSource() const;
    QPointer<TImageList> sourceImages_;
    QMetaObject::Connection changeLink_;
    QMetaObject::Connection freeLink_;
};

} // namespace velmor
