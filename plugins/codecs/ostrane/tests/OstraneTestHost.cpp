/*
 * Provides the host for Ostrane's end-to-end tests and a script that answers modal widgets.
 * ModalScript polls every 5 ms for the active modal widget and handles each new one once. It
 * accepts message boxes and records their texts, gives queued steps to dialogs in order, and
 * rejects a dialog when no step is left. OstraneHost sets up GStreamer, the plug-in folder,
 * Kestrin, a tmp folder and the manager, and installs the recording progress window. Its open
 * queues the dialog's answer before OpenFile, because the dialog appears inside that call.
 */
#include "OstraneTestHost.h"

#include "GstTesting.h"
#include "TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace ostranetest {

ModalScript::ModalScript() {
    timer_.setInterval(5);
    // The script runs from a timer, so it can act while a modal dialog's own event loop is
    // running.
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void ModalScript::press(const char* button) {
    then([name = QString::fromLatin1(button)](QWidget* modal) {
        auto* b = modal->findChild<QAbstractButton*>(name);
        // A missing button fails the test, naming the button and the modal.
        ASSERT_NE(b, nullptr) << "no button " << name.toStdString() << " on " << modal->objectName().toStdString();
        b->click();
    });
}

void ModalScript::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // last_ keeps the same modal from being answered twice on later ticks.
    if (!modal || !modal->isVisible() || modal == last_.data()) return;
    last_ = modal;
    seen.push_back(modal->objectName());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxTexts.push_back(box->text());
        // Boxes are recorded and accepted whether or not steps are queued.
        box->accept();
        return;
    }
    if (steps_.empty()) {
        // With no step left, a dialog is rejected, which cancels it.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
    }
    // Queued, so that boxes the step brings up meet this timer free to answer them.
    QMetaObject::invokeMethod(
        &timer_,
        [step = std::move(steps_.front()), target = QPointer<QWidget>(modal)] {
            // The modal may have closed before the queued step runs, and then the step is skipped.
            if (target) step(target);
        },
        Qt::QueuedConnection);
    steps_.pop_front();
}

OstraneHost::OstraneHost() {
    velmor::test::PrepareGstForTests();
    plugIns.addLibrary(VELMOR_OSTRANE_PLUGIN, "Ostrane.so");
    velmor::test::AddKestrin(root_);
    fs::create_directory(root_ / "tmp");
    manager.FTempDir = (root_ / "tmp").string();
    manager.FHostExeName = (root_ / "velmor").string();
    manager.FBackupFile = false;
    velmor::SetProgressWindow(&progress);
    // Initialize scans the plug-in folder holding Ostrane.so.
    EXPECT_TRUE(manager.Initialize(plugIns.plugIn().string()));
}

OstraneHost::~OstraneHost() {
    manager.Finalize();
    // The progress window is cleared only after Finalize.
    velmor::SetProgressWindow(nullptr);
}

bool OstraneHost::open(const fs::path& file, ModalScript::Step step) {
    if (step)
        modals.then(std::move(step));
    else
        modals.press("ButtonDecode");
    return manager.OpenFile(file.string(), QString());
}

std::string OstraneHost::samples() {
    const velmor::TWaveObject& w = *manager.ActiveWave();
    // An in-memory document with no data gives an empty string.
    if (w.FInMemory) return w.FData ? std::string(reinterpret_cast<const char*>(w.FData), w.FDataLength) : "";
    // The data file is cut to FDataLength bytes.
    return velmor::test::readFile(w.FDataFileName).substr(0, w.FDataLength);
}

} // namespace ostranetest
