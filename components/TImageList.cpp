/*
 * Keeps equally sized premultiplied ARGB images by index, filled either directly or from a
 * deferred source. Every reader and mutator first calls settle(). It runs a pending source once
 * and fits the source's images, so a fillLater source is used only when the list is first touched.
 * add, replace, remove and clear emit changed() only when the images actually change; fillLater
 * emits nothing.
 */
#include "TImageList.h"

#include <QPainter>
#include <QPixmap>

namespace velmor {

TImageList::TImageList(QObject* owner, QSize size) : QObject(owner), size_(size) {}

void TImageList::fillLater(std::function<QVector<QImage>()> source) {
    images_.clear();
    pending_ = std::move(source);
}

void TImageList::settle() const {
    if (!pending_) return;
    // The source is moved out and the member nulled before it runs, so a source that reads this
    // list does not run itself again. A moved-from std::function is not guaranteed to be empty.
    const auto source = std::move(pending_);
    pending_ = nullptr;
    for (const QImage& image : source()) images_.append(fitted(image));
}

int TImageList::count() const {
    settle();
    return images_.size();
}

QImage TImageList::image(int index) const {
    settle();
    return index >= 0 && index < images_.size() ? images_[index] : QImage();
}

QImage TImageList::fitted(const QImage& image) const {
    QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (argb.size() == size_) return argb;
    // The aspect ratio is not kept: a 32x16 image in a 16x16 list is squeezed to half its width.
    return argb.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int TImageList::add(const QImage& image) {
    settle();
    images_.append(fitted(image));
    emit changed();
    return images_.size() - 1;
}

int TImageList::addMasked(const QImage& image, const QColor& maskColour) {
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so only a pixel's RGB is compared with the key; each
    // match becomes fully transparent black.
    const QRgb key = maskColour.rgb() & 0xFFFFFFu;
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
    }
    return add(argb);
}

void TImageList::replace(int index, const QImage& image) {
    settle();
    if (index < 0 || index >= images_.size()) return;
    images_[index] = fitted(image);
    emit changed();
}

void TImageList::remove(int index) {
    settle();
    if (index < 0 || index >= images_.size()) return;
    images_.removeAt(index);
    emit changed();
}

void TImageList::clear() {
    settle();
    if (images_.isEmpty()) return;
    images_.clear();
    emit changed();
}

void TImageList::setImages(QVector<QImage> images) {
    // Drops any pending source, so a later read cannot replace these images.
    pending_ = nullptr;
    images_ = std::move(images);
    emit changed();
}

QIcon TImageList::icon(int index) const {
    const QImage img = image(index);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

void TImageList::draw(QPainter& painter, int x, int y, int index, bool enabled) const {
    const QImage img = image(index);
    if (img.isNull()) return;
    if (enabled) {
        painter.drawImage(x, y, img);
    } else {
        // Goes through the virtual icon() so that a subclass's disabled pixmap is used; the base
        // icon leaves QIcon to derive its own disabled look.
        const QIcon i = icon(index);
        painter.drawPixmap(x, y, i.pixmap(size_, QIcon::Disabled));
    }
}

} // namespace velmor
