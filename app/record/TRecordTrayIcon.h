#pragma once
// The recording dialog's tray icon and its menu. The icon shows only while the application is minimised to it; the
// animation swaps its frames on a 50 ms timer while blinking is on, and the hint tells the recording state. Where
// there is no system tray (offscreen, a desktop without one) activate() reports false and nothing shows: the owner
// then minimises instead of hiding. The menu's items are public so that the dialog enables them with its tool
// buttons; the state (active, hint, blinking, frame) can be read without a tray, for tests.

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace velmor {

class TRecordTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlinkIntervalMs = 50;

    explicit TRecordTrayIcon(QObject* parent = nullptr);
    ~TRecordTrayIcon() override;

    // Shows the icon; false, showing nothing, when no system tray is there.
    bool activate();
    void deactivate();
    bool active() const { return active_; }

    void setHint(const QString& hint);
    QString hint() const { return hint_; }
    // Blinking swaps the frames every 50 ms; off shows the first frame again.
    void setBlinking(bool on);
    bool blinking() const { return blinkTimer_.isActive(); }
    // Animation on shows the recording frames, off the idle one.
    void setAnimated(bool on);
    bool animated() const { return animated_; }
    int frame() const { return frame_; }

    // Before a balloon shows, the owner refreshes the hint.
    void setBeforeBalloon(std::function<void()> handler) { beforeBalloon_ = std::move(handler); }
    void showBalloon(const QString& title, const QString& text);
    // A left click on the icon or the menu's 还原: the owner restores the application.
    void setOnRestore(std::function<void()> handler) { onRestore_ = std::move(handler); }

    QMenu* menu() const { return PopupMenuTrayIcon; }
    QSystemTrayIcon* icon() const { return icon_; }

    QAction* MItemReady = nullptr;
    QAction* MItemStart = nullptr;
    QAction* MItemPause = nullptr;
    QAction* MItemStop = nullptr;
    QAction* MItemVoiceActivation = nullptr;
    QAction* MItemAutoCueByAction = nullptr;
    QAction* MItemVoiceCue = nullptr;
    QAction* MItemRestore = nullptr;

private:
    void nextFrame();
    void applyIcon();
    void restore();

    QMenu* PopupMenuTrayIcon;
    QSystemTrayIcon* icon_ = nullptr;
    QTimer blinkTimer_;
    QIcon idle_, frames_[2];
    QString hint_;
    bool active_ = false;
    bool animated_ = false;
    int frame_ = 0;
    std::function<void()> beforeBalloon_, onRestore_;
};

} // namespace velmor
