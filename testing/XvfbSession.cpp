#include "XvfbSession.h"

#include "EndWithParent.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace velmor::recorddialogtest {

namespace {

// Whether the display has a system tray: the owner of the selection _NET_SYSTEM_TRAY_S0.
bool trayOwned(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    bool owned = false;
    if (atom) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

void endWithThisProcess(QProcess& p) {
    p.setChildProcessModifier([parent = getpid()] { test::endWithParent(parent); });
}

bool answers(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return ok;
}

} // namespace

XvfbSession::~XvfbSession() {
    if (!display_.isEmpty() && xvfb_.state() == QProcess::NotRunning)
        std::fprintf(stderr, "the X server of %s had ended by itself (%s, code %d)\n", qPrintable(display_),
                     xvfb_.exitStatus() == QProcess::CrashExit ? "signal" : "exit", xvfb_.exitCode());
    stop();
}

void XvfbSession::stop() {
    for (QProcess* p : {&tray_, &xvfb_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) p->kill();
        p->waitForFinished(3000);
    }
    display_.clear();
}

bool XvfbSession::start(const QString& screen, const QString& logFile) {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty()) {
        why_ = "Xvfb is not installed (package xvfb)";
        return false;
    }
    xvfb_.setProgram(program);
    // Its warnings (xkbcomp's, many) would fill an unread pipe and stall the server.
    xvfb_.setStandardErrorFile(logFile.isEmpty() ? QProcess::nullDevice() : logFile);
    endWithThisProcess(xvfb_);
    // -displayfd 1: the server picks a free display and writes its number to its standard output.
    xvfb_.setArguments({"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    xvfb_.start();
    if (!xvfb_.waitForStarted(5000)) {
        why_ = "Xvfb did not start";
        return false;
    }
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains('\n') && t.elapsed() < 10000) {
        xvfb_.waitForReadyRead(200);
        out += xvfb_.readAllStandardOutput();
    }
    if (!out.contains('\n')) {
        why_ = "Xvfb did not tell its display";
        return false;
    }
    display_ = ":" + QString::fromLatin1(out.trimmed());
    qputenv("DISPLAY", display_.toLocal8Bit());
    // Once, under a loaded sanitized run, the first client found the display it had just announced unanswered: the
    // session is ready when a client gets in. One that never does still fails in the test, with its own message.
    waitFor([this] { return answers(display_); }, 10000);
    return true;
}

bool XvfbSession::startTray() {
    const QString program = QStandardPaths::findExecutable("trayer");
    if (program.isEmpty()) {
        why_ = "trayer is not installed (package trayer)";
        return false;
    }
    // Its output is not read: left in a pipe it could stall it.
    tray_.setStandardOutputFile(QProcess::nullDevice());
    tray_.setStandardErrorFile(QProcess::nullDevice());
    // GTK would otherwise look for the accessibility bus first, which on a machine without D-Bus can take long.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NO_AT_BRIDGE", "1");
    tray_.setProcessEnvironment(environment);
    tray_.setProgram(program);
    endWithThisProcess(tray_);
    tray_.setArguments({"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "32",
                        "--SetDockType", "true"});
    // A trayer started right after the server now and then never takes the tray; a new one does.
    for (int attempt = 0; attempt < 5; ++attempt) {
        tray_.start();
        if (!tray_.waitForStarted(5000)) {
            why_ = "trayer did not start";
            return false;
        }
        if (waitFor([this] { return trayOwned(display_); }, 4000)) return true;
        tray_.kill();
        tray_.waitForFinished(3000);
    }
    why_ = "trayer did not take the system tray";
    return false;
}

bool XvfbSession::shoot(const QString& pngFile) const {
    const QImage shot = grab();
    return !shot.isNull() && shot.save(pngFile, "PNG");
}

QImage XvfbSession::grab() const {
    xcb_connection_t* c = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {};
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                                          screen->height_in_pixels, ~0u),
                            nullptr);
    QImage shot;
    // A 24-bit screen comes as 32 bits a pixel, blue first: Qt's RGB32 on a little-endian machine.
    if (image && image->depth == 24) {
        const int width = screen->width_in_pixels, height = screen->height_in_pixels;
        shot = QImage(xcb_get_image_data(image), width, height, xcb_get_image_data_length(image) / height,
                      QImage::Format_RGB32)
                   .copy();
    }
    std::free(image);
    xcb_disconnect(c);
    return shot;
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

QString xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStandardPaths::findExecutable("xdotool"), arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace velmor::recorddialogtest
