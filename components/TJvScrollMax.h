#pragma once
// The collapsible band box: a vertical scroll area of bands, each a caption button over a content area. Clicking a
// caption collapses its band to the button or expands it to its full height; collapseAll/expandAll do it for every
// band. Bands keep the order they are given (setBandOrder moves one), and a hidden band takes no room. The box owns
// its bands; removing one deletes it. Nothing here fails: an order outside 0..count-1 is clamped, an unknown band is
// ignored.

#include <QScrollArea>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace velmor {

class TJvScrollMaxBand : public QWidget {
    Q_OBJECT
public:
    explicit TJvScrollMaxBand(const QString& caption = {}, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // The band's height when expanded, caption included.
    int expandedHeight() const { return expandedHeight_; }
    void setExpandedHeight(int height);

    QWidget* content() const { return content_; }
    QToolButton* captionButton() const { return button_; }

signals:
    void expandedChanged(bool expanded);

private:
    void applyHeight();

    QToolButton* button_;
    QWidget* content_;
    bool expanded_ = true;
    int expandedHeight_ = 63;
};

class TJvScrollMax : public QScrollArea {
    Q_OBJECT
public:
    explicit TJvScrollMax(QWidget* parent = nullptr);

    // Adds the band at the end; the box takes it over.
    void addBand(TJvScrollMaxBand* band);
    void removeBand(TJvScrollMaxBand* band);
    void clearBands();
    int bandCount() const;
    TJvScrollMaxBand* band(int order) const; // in the order shown
    void setBandOrder(TJvScrollMaxBand* band, int order);
    int bandOrder(TJvScrollMaxBand* band) const;

    void collapseAll();
    void expandAll();
    void scrollToTop();
    void setScrollBarWidth(int width);

private:
    QWidget* inner_;
    QVBoxLayout* bands_;
};

} // namespace velmor
