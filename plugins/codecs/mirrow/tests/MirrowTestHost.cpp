/*
 * Builds what surrounds the FLAC plug-in in its tests: a progress window that records positions
 * and can report a cancel, a timer-driven script that answers each new modal widget with the next
 * queued step or rejects it, and a host that lays out the program folder, links the tools into
 * BACKEND and starts the document manager. Tests queue steps before the call that opens a dialog,
 * then read the active document back through the host.
 */
#include "MirrowTestHost.h"

#include "TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace mirrowtest {

// A cancel is reported only after the first SetPosition, so any operation starts before it is
// stopped.
int32_t RecordingProgress::GetState() { return cancelOnPosition && !positions.empty() ? psCancelled : psRunning; }

ModalScript::ModalScript() {
    // Polls every 5 ms; the timer still fires while a dialog's exec blocks the test in its own
    // event loop.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void ModalScript::press(const char* button) {
    then([name = QString::fromLatin1(button)](QWidget* modal) {
        auto* b = modal->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << "no button " << name.toStdString() << " on " << modal->objectName().toStdString();
        b->click();
    });
}

void ModalScript::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // last_ is a QPointer, so a destroyed modal reads as null; a modal already handled is skipped
    // and appears once in seen.
    if (!modal || !modal->isVisible() || modal == last_.data()) return;
    last_ = modal;
    seen.push_back(modal->objectName());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) boxTexts.push_back(box->text());
    // With no step left a QDialog is rejected, and other modal widgets are left open.
    if (steps_.empty()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
}

MirrowHost::MirrowHost(const std::vector<std::string>& tools) {
    plugIns.addLibrary(VELMOR_MIRROW_PLUGIN, "Mirrow.so");
    plugIns.addLibrary(VELMOR_WAVIO_PLUGIN, "WavIO.so");
    fs::create_directory(root_ / "tmp");
    fs::create_directory(backend());
    // Links, not copies, run the system tools; fakeTool removes a link before writing its script
    // there.
    for (const std::string& tool : tools) fs::create_symlink("/usr/bin/" + tool, backend() / tool);
    manager.FTempDir = (root_ / "tmp").string();
    manager.FHostExeName = (root_ / "velmor").string();
    manager.FBackupFile = false;
    velmor::SetProgressWindow(&progress);
    EXPECT_TRUE(manager.Initialize(plugIns.plugIn().string()));
}

MirrowHost::~MirrowHost() {
    manager.Finalize();
    velmor::SetProgressWindow(nullptr);
}

void MirrowHost::fakeTool(const std::string& name, const std::string& script) const {
    const fs::path file = backend() / name;
    fs::remove(file);
    velmor::test::writeFile(file, "#!/bin/sh\n" + script + "\n");
    fs::permissions(file, fs::perms(0755));
}

std::string MirrowHost::samples() {
    const velmor::TWaveObject& w = *manager.ActiveWave();
    // An in-memory document without data gives an empty string; a data file is cut to FDataLength.
    if (w.FInMemory) return w.FData ? std::string(reinterpret_cast<const char*>(w.FData), w.FDataLength) : "";
    return velmor::test::readFile(w.FDataFileName).substr(0, w.FDataLength);
}

std::vector<std::string> MirrowHost::lines(int list) {
    std::vector<std::string> out;
    const VTextList* l = manager.ActiveWave()->InfoLists()[list];
    for (int32_t k = 0; k < l->Count; ++k) out.emplace_back(l->get(k));
    return out;
}

} // namespace mirrowtest
