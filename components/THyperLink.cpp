/*
 * A label that recolours itself as a link. On first show it fixes the colour to return to. On
 * enter and leave it switches between that colour and the link colour until it is clicked. A
 * left-button release inside it emits clicked, opens any Url and locks in the followed colour.
 */
#include "THyperLink.h"

#include "ShellOpen.h"

#include <QMouseEvent>

namespace velmor {

THyperLink::THyperLink(QWidget* parent) : THyperLink(QString(), parent) {}

THyperLink::THyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Taken before any property is applied; loaded() replaces it once the owner has set the
    // properties.
    normalColor_ = fontColor();
    setAutoFillBackground(false);
    // A widget cursor rather than an application-wide one: nothing to restore if a leave event goes missing.
    setCursor(Qt::PointingHandCursor);
}

QColor THyperLink::fontColor() const { return palette().color(QPalette::WindowText); }

void THyperLink::setFontColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
    update();
}

// Clearing the flag puts back the normal colour at once; setting it leaves the colour alone until
// the next click.
void THyperLink::setIsClicked(bool clicked) {
    if (clicked == isClicked_) return;
    isClicked_ = clicked;
    if (!clicked) setFontColor(normalColor_);
}

void THyperLink::loaded() {
    loaded_ = true;
    if (mouseSensitive_) {
        normalColor_ = fontColor();
    } else {
        normalColor_ = linkColor_;
        setFontColor(linkColor_);
    }
}

void THyperLink::showEvent(QShowEvent* event) {
    if (!loaded_) loaded();
    QLabel::showEvent(event);
}

void THyperLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (mouseSensitive_ && !isClicked_) {
        // Saved on each entry, so leave restores whatever colour the label had just before the
        // mouse came in.
        normalColor_ = fontColor();
        setFontColor(linkColor_);
    }
}

void THyperLink::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (mouseSensitive_ && !isClicked_) setFontColor(normalColor_);
}

void THyperLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only a left release still inside the label counts, so pressing and then dragging off cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void THyperLink::click() {
    emit clicked();
    if (!url_.isEmpty()) openLink(url_);
    isClicked_ = true;
    setFontColor(followedColor_);
}

bool THyperLink::openLink(const QString& address) { return platform::shellOpenWebLink(address); }

} // namespace velmor
