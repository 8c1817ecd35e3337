/*
 * Shows the newest preview frame handed in from any thread: ShowFrame copies the pixels and queues
 * their hand-over to the widget's thread, where paintEvent draws them.
 */
#include "TAEVideoView.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>

namespace velmor::ostrane {

TAEVideoView::TAEVideoView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PanelVideo"));
    setMinimumSize(320, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAEVideoView::ShowFrame(const uint8_t* rgbx, int width, int height, int stride) {
    // The copy is needed because the caller unmaps its buffer as soon as the handler returns.
    QImage copy = QImage(rgbx, width, height, stride, QImage::Format_RGBX8888).copy();
    QPointer<TAEVideoView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, copy = std::move(copy)]() mutable {
            if (!self) return;
            self->frame_ = std::move(copy);
            ++self->framesShown_;
            self->update();
        },
        Qt::QueuedConnection);
}

void TAEVideoView::Clear() {
    frame_ = QImage();
    update();
}

void TAEVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull()) return;
    const QSize size = frame_.size().scaled(this->size(), Qt::KeepAspectRatio);
    // Example: a 640x360 frame in a 320x240 window scales to 320x180 and sits 30 pixels below the
    // top.
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

} // namespace velmor::ostrane
