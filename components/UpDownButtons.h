#pragma once
// A stand-alone up-down arrow pair (Qt has none outside QSpinBox): the upper half steps up, the lower half down,
// repeating while held. It keeps no value of its own; its owner listens to stepped().

#include <QTimer>
#include <QWidget>

namespace velmor {

class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButtons(QWidget* parent = nullptr);

signals:
    void stepped(int direction); // +1 up, -1 down

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pressed_ = 0; // the half held down: +1, -1 or 0
    QTimer repeat_;
};

} // namespace velmor
