#pragma once
// A plain drawing surface of the main window: its owner paints it and takes its mouse events through handlers
// given once. Without a handler an event is ignored.

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <functional>

namespace velmor {

class PaintBox : public QWidget {
public:
    using MouseHandler = std::function<void(QMouseEvent*)>;

    explicit PaintBox(const QString& name, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(name);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

    std::function<void(QPainter&)> OnPaint;
    MouseHandler OnMouseDown, OnMouseMove, OnMouseUp, OnDblClick;
    std::function<void(QWheelEvent*)> OnWheel; // without one the event goes on to the parent

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (OnPaint) OnPaint(painter);
    }
    void mousePressEvent(QMouseEvent* e) override { call(OnMouseDown, e); }
    void mouseMoveEvent(QMouseEvent* e) override { call(OnMouseMove, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { call(OnMouseUp, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { call(OnDblClick, e); }
    void wheelEvent(QWheelEvent* e) override {
        if (OnWheel)
            OnWheel(e);
        else
            e->ignore();
    }

private:
    static void call(const MouseHandler& handler, QMouseEvent* e) {
        if (handler) handler(e);
    }
};

} // namespace velmor
