#pragma once
// For the screenshot programs run under Xvfb: there is no window manager and so no title bar, so the window's
// caption is drawn as a strip above it on the grabbed screen.

#include <QPixmap>

class QWidget;

namespace velmor::test {

QPixmap withCaption(QPixmap screen, const QWidget* window);
// The whole screen with window's caption strip, saved to file; the file's name is printed once it is saved.
bool saveScreenWithCaption(const QWidget* window, const QString& file);

} // namespace velmor::test
