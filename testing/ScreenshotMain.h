#pragma once
// The one main of every screenshot program (velmor_add_screenshot links it): it makes the application and the folder
// the pictures go to (the first argument, else the current folder; made when missing), then runs the program's
// takeScreenshots. Its result is the program's exit code: 0 when every picture was saved.

#include <QString>

class QWidget;

namespace velmor::test {

int takeScreenshots(const QString& out);

// Lets a window settle before a picture: turns of the event loop, each with a 60 ms wait for timers and paints.
void settle(int turns);
// The window's own picture (no caption strip) saved to file; the file's name, or the failure, is printed.
bool saveGrab(QWidget& window, const QString& file);

} // namespace velmor::test
