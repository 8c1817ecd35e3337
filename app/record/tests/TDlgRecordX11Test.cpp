// The recording dialog on a real X server (a private Xvfb with trayer as its tray): the icon docks and brings the
// dialog back, Ctrl+F2 pressed by xdotool reaches the dialog while another window has the focus, and a key another
// client holds gives the hot-key message. Every test skips, with the reason, where Xvfb, trayer or xdotool is
// missing.

#include "RecordDialogFixture.h"
#include "TRecordTrayIcon.h"
#include "X11HotKeys.h"
#include "XvfbSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace velmor;
using namespace recorddialogtest;
using State = TDlgRecord::State;

namespace {

XvfbSession* session = nullptr;
QString skipReason;
bool trayUp = false;

bool xdotool(const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable("xdotool");
    if (program.isEmpty()) return false;
    QProcess p;
    p.start(program, arguments);
    // The dialog must keep taking events while xdotool runs.
    return until([&] { return p.state() == QProcess::NotRunning; }, 10000) && p.exitCode() == 0;
}

// Where the docked icon's window is on the screen: Qt tells its place inside the tray only.
bool iconCentre(QPoint& at, WId* window = nullptr) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    for (QWidget* w : QApplication::allWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0) continue;
        xcb_connection_t* c = x11->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(w->winId()), root, 0, 0), nullptr);
        if (!r) return false;
        at = QPoint(r->dst_x + w->width() / 2, r->dst_y + w->height() / 2);
        if (window) *window = w->winId();
        std::free(r);
        // Not docked yet while the window still sits at the screen's corner.
        return at.x() > w->width();
    }
    return false;
}

// Whether a window is mapped with all its ancestors: only then does it take the click sent to it.
bool viewable(WId window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window)), nullptr);
    if (!r) return false;
    const bool mapped = r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return mapped;
}

class X11Dialog : public DialogFixture {
protected:
    void SetUp() override {
        if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "xdotool is not installed (package xdotool)";
    }
};

TEST_F(X11Dialog, TrayIconDocksAndRestoresTheDialog) {
    if (!trayUp) GTEST_SKIP() << session->why().toStdString();
    d().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d()));
    d().ButtonMinimizeClick();
    TRecordTrayIcon& tray = d().TrayIcon();
    ASSERT_TRUE(tray.active()) << "a tray is there: the icon shows";
    EXPECT_FALSE(d().isVisible()) << "minimised to the tray hides the dialog";
    QPoint at;
    WId icon = 0;
    ASSERT_TRUE(until([&] { return iconCentre(at, &icon) && viewable(icon); }, 30000)) << "the icon did not dock";
    // Sent to the icon's window: trayer's socket window lies over it for the pointer. A busy tray may still be
    // embedding the icon when the first click comes (xdotool then fails, or the click is lost): click again until
    // the dialog shows.
    int clicks = 0;
    EXPECT_TRUE(until(
        [&] {
            if (d().isVisible()) return true;
            if (tray.active() && viewable(icon)) {
                ++clicks;
                xdotool({"click", "--window", QString::number(icon), "1"});
            }
            return until([&] { return d().isVisible(); }, 2000);
        },
        60000))
        << "a click on the icon restores (" << clicks << " clicks)";
    EXPECT_FALSE(tray.active());
}

TEST_F(X11Dialog, GlobalCtrlF2RunsReadyWithTheFocusElsewhere) {
    d().show();
    QWidget elsewhere;
    elsewhere.setWindowTitle("elsewhere");
    elsewhere.resize(200, 100);
    elsewhere.move(600, 400);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    elsewhere.activateWindow();
    d().CheckBoxRegisterGlobalHotKey->click();
    ASSERT_TRUE(d().CheckBoxRegisterGlobalHotKey->isChecked()) << prompts.texts().join('\n').toStdString();
    ASSERT_TRUE(prompts.texts().isEmpty());
    d().EditFrequency->setText("8000");
    ASSERT_TRUE(xdotool({"key", "ctrl+F2"}));
    EXPECT_TRUE(until([&] { return d().state() == State::Ready; }, 5000));
    ASSERT_TRUE(xdotool({"key", "ctrl+F5"}));
    EXPECT_TRUE(until([&] { return d().state() == State::Idle; }, 5000));
    d().close();
}

TEST_F(X11Dialog, KeyHeldByAnotherClientGivesTheMessage) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    platform::X11HotKeys theirs(other);
    ASSERT_TRUE(theirs.grab(1, platform::kKeysymF4));
    d().show();
    d().CheckBoxRegisterGlobalHotKey->click();
    EXPECT_EQ(prompts.texts(), QStringList{"注册全局快捷键失败！可能有其他软件已经使用这些快捷键！"});
    EXPECT_FALSE(d().CheckBoxRegisterGlobalHotKey->isChecked());
    EXPECT_FALSE(d().CheckBoxRegisterGlobalHotKey->isEnabled());
    // Everything was released: Ctrl+F2 is nobody's now, so the dialog (without the focus) stays idle.
    QWidget elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    elsewhere.activateWindow();
    ASSERT_TRUE(xdotool({"key", "ctrl+F2"}));
    QTest::qWait(300);
    EXPECT_EQ(d().state(), State::Idle);
    theirs.releaseAll();
    xcb_disconnect(other);
    d().close();
}

} // namespace

int main(int argc, char** argv) {
    XvfbSession x;
    session = &x;
    if (!x.start())
        skipReason = x.why();
    else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        trayUp = x.startTray();
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
