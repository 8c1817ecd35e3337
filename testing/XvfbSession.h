#pragma once
// A private X server for the tests that need a real one (tray, global hot keys): Xvfb on a free display, found
// with -displayfd, and optionally trayer as the system tray. start() sets DISPLAY for this process; the servers
// stop with the object. Without Xvfb start() returns false and why() tells the reason, for GTEST_SKIP. grab()
// gives what the screen shows, shoot() keeps it as a PNG file. The servers end with the test process, also when it
// crashes or is killed.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmor::recorddialogtest {

class XvfbSession {
public:
    // Tells on standard error when the X server had ended before the session stopped it.
    ~XvfbSession();
    // The server's own messages go to logFile, where given, for a look after a failure.
    bool start(const QString& screen = QStringLiteral("1024x768x24"), const QString& logFile = {});
    // trayer docked as the tray of the running display; false when it is missing or does not take the selection.
    bool startTray();
    // Ends the servers now, as when a desktop session goes away.
    void stop();
    bool shoot(const QString& pngFile) const;
    // What the screen shows now; null when it cannot be read.
    QImage grab() const;
    const QString& why() const { return why_; }
    const QString& display() const { return display_; }

private:
    QProcess xvfb_, tray_;
    QString display_, why_;
};

// What xdotool (on the running display) prints, trimmed; empty when it fails or takes longer than 20 s.
QString xdotool(const QStringList& arguments);

// Waits for what the session shows (a window, a file), checking every 50 ms; false when ms passed first.
bool waitFor(const std::function<bool()>& condition, int ms = 60000);

} // namespace velmor::recorddialogtest
