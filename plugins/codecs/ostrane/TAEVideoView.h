#pragma once
// The window of the extraction dialog that shows the picture while the preview plays: the newest frame, scaled into
// the window with its aspect kept, black around it and before the first frame.
//
// Rules: ShowFrame may be called from any thread; the frame is copied and painted on the window's own thread. Frames
// that arrive after the window is gone are dropped.

#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdint>

namespace velmor::ostrane {

class TAEVideoView : public QWidget {
    Q_OBJECT
public:
    explicit TAEVideoView(QWidget* parent = nullptr);

    void ShowFrame(const uint8_t* rgbx, int width, int height, int stride);
    // Frames painted since the window was made.
    int FramesShown() const { return framesShown_; }
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    int framesShown_ = 0;
};

} // namespace velmor::ostrane
