#pragma once
// For the screenshot programs run under Xvfb: there is no window manager and so no title bar, so the window's
// caption is drawn as a strip above it on the grabbed screen.

#include <QPixmap>

class QWidget;

namespace velmor::test {

QPixmap withCaption(QPixmap screen, const QWidget* window);

} // namespace velmor::test
