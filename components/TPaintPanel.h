#pragma once
// A panel that leaves its background to its painter: it draws its bevels and border, and fills the rest with its
// colour only when EraseBackground is set. Its users paint the whole inside themselves (OnPaint or a subclass), so
// not erasing saves a fill per repaint and the flicker that comes with it.

#include <QColor>
#include <QWidget>

#include <functional>

namespace velmor {

class TPaintPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EraseBackground READ eraseBackground WRITE setEraseBackground)
public:
    enum class Bevel { None, Lowered, Raised };
    Q_ENUM(Bevel)
    using PaintHandler = std::function<void(QPainter& painter, const QRect& inside)>;

    explicit TPaintPanel(QWidget* parent = nullptr);

    bool eraseBackground() const { return eraseBackground_; }
    void setEraseBackground(bool erase);

    Bevel bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(Bevel b);
    Bevel bevelInner() const { return bevelInner_; }
    void setBevelInner(Bevel b);
    int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int w);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);
    QColor color() const;
    void setColor(const QColor& c);

    // The rectangle left inside the bevels and the border.
    QRect insideRect() const;
    // Called after the frames are drawn, with the rectangle inside them.
    void setOnPaint(PaintHandler handler) { onPaint_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the inside; the default calls OnPaint.
    virtual void paintInside(QPainter& painter, const QRect& inside);

private:
    void drawBevel(QPainter& painter, QRect& rect, Bevel bevel) const;

    bool eraseBackground_ = false;
    Bevel bevelOuter_ = Bevel::Raised;
    Bevel bevelInner_ = Bevel::None;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    PaintHandler onPaint_;
};

} // namespace velmor
