/*
 * Builds the collapsible band box. Each band stacks its caption tool button over a content widget
 * and recomputes its fixed height whenever the expanded flag or the expanded height changes. The
 * box keeps the bands in a vertical layout inside the scroll area's resizable inner widget. A
 * stretch stays the last layout item, so the bands pack to the top. Every index lookup treats all
 * layout items before that stretch as bands.
 */
#include "TJvScrollMax.h"

#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor {

TJvScrollMaxBand::TJvScrollMaxBand(const QString& caption, QWidget* parent)
    : QWidget(parent), button_(new QToolButton(this)), content_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    button_->setObjectName("CaptionButton");
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setAutoRaise(true);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button_->setText(caption);
    layout->addWidget(button_);
    layout->addWidget(content_);
    connect(button_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Run once here so a new band already has its arrow and fixed height before it is shown.
    applyHeight();
}

QString TJvScrollMaxBand::caption() const { return button_->text(); }
void TJvScrollMaxBand::setCaption(const QString& caption) { button_->setText(caption); }

void TJvScrollMaxBand::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    applyHeight();
    emit expandedChanged(expanded);
}

void TJvScrollMaxBand::setExpandedHeight(int height) {
    // Negative heights are taken as 0.
    expandedHeight_ = std::max(height, 0);
    applyHeight();
}

void TJvScrollMaxBand::applyHeight() {
    button_->setArrowType(expanded_ ? Qt::DownArrow : Qt::RightArrow);
    const int captionHeight = button_->sizeHint().height();
    content_->setVisible(expanded_);
    // Example: an expanded height of 63 and a caption of 22 give content 41 and a band of 63;
    // collapsed, the band is 22 with the content hidden. An expanded height below the caption's
    // gives content 0 and a band of caption height.
    content_->setFixedHeight(std::max(expandedHeight_ - captionHeight, 0));
    setFixedHeight(expanded_ ? std::max(expandedHeight_, captionHeight) : captionHeight);
}

TJvScrollMax::TJvScrollMax(QWidget* parent)
    : QScrollArea(parent), inner_(new QWidget), bands_(new QVBoxLayout(inner_)) {
    bands_->setContentsMargins(0, 0, 0, 0);
    bands_->setSpacing(0);
    bands_->addStretch(1);
    setWidget(inner_);
    // The resizable inner widget follows the viewport width; with the horizontal bar off, the
    // bands never scroll sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Inserted at bandCount(), which is just before the stretch.
void TJvScrollMax::addBand(TJvScrollMaxBand* band) { bands_->insertWidget(bandCount(), band); }

void TJvScrollMax::removeBand(TJvScrollMaxBand* band) {
    if (bandOrder(band) < 0) return;
    // Taken out of the layout first, then deleted.
    bands_->removeWidget(band);
    delete band;
}

// Always takes the first band, since each removal shifts the rest down.
void TJvScrollMax::clearBands() {
    while (bandCount() > 0) removeBand(band(0));
}

int TJvScrollMax::bandCount() const { return bands_->count() - 1; } // the stretch comes last

TJvScrollMaxBand* TJvScrollMax::band(int order) const {
    if (order < 0 || order >= bandCount()) return nullptr;
    // The static_cast holds because addBand and setBandOrder are the only places that insert
    // before the stretch.
    return static_cast<TJvScrollMaxBand*>(bands_->itemAt(order)->widget());
}

int TJvScrollMax::bandOrder(TJvScrollMaxBand* band) const {
    for (int i = 0; i < bandCount(); ++i)
        if (this->band(i) == band) return i;
    return -1;
}

void TJvScrollMax::setBandOrder(TJvScrollMaxBand* band, int order) {
    if (bandOrder(band) < 0) return;
    bands_->removeWidget(band);
    // Clamped after the removal, when bandCount() is one less. With three bands, order 10 becomes
    // 2, the last place before the stretch.
    bands_->insertWidget(std::clamp(order, 0, bandCount()), band);
}

void TJvScrollMax::collapseAll() {
    for (int i = 0; i < bandCount(); ++i) band(i)->setExpanded(false);
}

void TJvScrollMax::expandAll() {
    for (int i = 0; i < bandCount(); ++i) band(i)->setExpanded(true);
}

void TJvScrollMax::scrollToTop() { verticalScrollBar()->setValue(0); }

void TJvScrollMax::setScrollBarWidth(int width) { verticalScrollBar()->setFixedWidth(width); }

} // namespace velmor
