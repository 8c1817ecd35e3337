/*
 * Builds the menu, its named actions and three drawn icons at construction. The QSystemTrayIcon
 * itself is created on the first successful activate and kept afterwards, only shown and hidden.
 * Hint, animation flag and frame live in members, so they can be set without a tray and are
 * applied whenever the icon exists.
 */
#include "TRecordTrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace velmor {

namespace {

// The frames are drawn rather than shipped: a grey dot when idle, a red one and a darker red one while recording.
QIcon dot(QColor fill) {
    // The circle spans 3.5 to 18.5, so it is centred at 11 in the 22-pixel square; the half-pixel
    // offset keeps the 1-pixel pen on whole pixels.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3.5, 3.5, 15, 15));
    return QIcon(pixmap);
}

QAction* item(QMenu* menu, const char* name, const QString& text, const QString& shortcut = {}) {
    auto* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
    // The shortcut is shown only; the dialog's own key handling runs the commands.
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
}

} // namespace

TRecordTrayIcon::TRecordTrayIcon(QObject* parent)
    : QObject(parent), PopupMenuTrayIcon(new QMenu),
      idle_(dot(QColor(160, 160, 160))), frames_{dot(QColor(220, 0, 0)), dot(QColor(110, 0, 0))} {
    setObjectName("JvTrayIcon");
    PopupMenuTrayIcon->setObjectName("PopupMenuTrayIcon");
    MItemReady = item(PopupMenuTrayIcon, "MItemReady", "准备", "Ctrl+F2");
    MItemStart = item(PopupMenuTrayIcon, "MItemStart", "开始", "Ctrl+F3");
    MItemPause = item(PopupMenuTrayIcon, "MItemPause", "暂停", "Ctrl+F4");
    MItemStop = item(PopupMenuTrayIcon, "MItemStop", "停止", "Ctrl+F5");
    PopupMenuTrayIcon->addSeparator();
    MItemVoiceActivation = item(PopupMenuTrayIcon, "MItemVoiceActivation", "声控录音");
    PopupMenuTrayIcon->addSeparator();
    MItemAutoCueByAction = item(PopupMenuTrayIcon, "MItemAutoCueByAction", "开始/暂停时自动添加记录");
    MItemVoiceCue = item(PopupMenuTrayIcon, "MItemVoiceCue", "声控添加记录");
    PopupMenuTrayIcon->addSeparator();
    MItemRestore = item(PopupMenuTrayIcon, "MItemRestore", "还原");
    // Only the three option items hold a checked state; the commands and 还原 do not.
    for (QAction* a : {MItemVoiceActivation, MItemAutoCueByAction, MItemVoiceCue}) a->setCheckable(true);
    connect(MItemRestore, &QAction::triggered, this, [this] { restore(); });
    blinkTimer_.setInterval(kBlinkIntervalMs);
    connect(&blinkTimer_, &QTimer::timeout, this, [this] { nextFrame(); });
}

// The menu was created without a parent, so it must be deleted here. The icon goes first, as it
// still refers to the menu as its context menu.
TRecordTrayIcon::~TRecordTrayIcon() {
    delete icon_;
    delete PopupMenuTrayIcon;
}

bool TRecordTrayIcon::activate() {
    // Without a tray, active_ keeps its old value and no icon is created.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setObjectName("TrayIcon");
        icon_->setContextMenu(PopupMenuTrayIcon);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger) restore();
        });
    }
    // Applies the frame and hint that may have been set while no icon existed.
    applyIcon();
    icon_->setToolTip(hint_);
    icon_->show();
    active_ = true;
    return true;
}

void TRecordTrayIcon::deactivate() {
    if (icon_) icon_->hide();
    active_ = false;
}

void TRecordTrayIcon::restore() {
    // The icon is hidden before the owner's handler runs.
    deactivate();
    if (onRestore_) onRestore_();
}

void TRecordTrayIcon::setHint(const QString& hint) {
    hint_ = hint;
    if (icon_) icon_->setToolTip(hint);
}

void TRecordTrayIcon::setBlinking(bool on) {
    // An early return keeps a repeated call from restarting the timer; turning blinking off puts
    // frame_ back to 0 and redraws.
    if (on == blinking()) return;
    if (on) {
        blinkTimer_.start();
    } else {
        blinkTimer_.stop();
        frame_ = 0;
        applyIcon();
    }
}

void TRecordTrayIcon::setAnimated(bool on) {
    animated_ = on;
    // Turning animation off resets to the first frame, so the next animation starts from frame 0.
    if (!on) frame_ = 0;
    applyIcon();
}

void TRecordTrayIcon::nextFrame() {
    // Toggles between 0 and 1; at 50 ms per tick, one full red–dark-red cycle takes 100 ms.
    frame_ = 1 - frame_;
    applyIcon();
}

void TRecordTrayIcon::applyIcon() {
    // Without an icon nothing is drawn, and the state is applied at the next activate.
    if (icon_) icon_->setIcon(animated_ ? frames_[frame_] : idle_);
}

void TRecordTrayIcon::showBalloon(const QString& title, const QString& text) {
    // The owner's hook runs even when no balloon can show; the balloon needs both an icon and the
    // active state.
    if (beforeBalloon_) beforeBalloon_();
    if (icon_ && active_) icon_->showMessage(title, text);
}

} // namespace velmor
