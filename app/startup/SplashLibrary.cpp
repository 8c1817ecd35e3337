/*
 * Loads the splash library through the module layer and talks to it by ordinals. The create call
 * hands back a label and a progress bar that this side then drives; the close call lets the
 * library take them down before the module is freed. trustedSplashFile gates every load, so
 * neither show nor showAbout loads a file that fails the trust check. showAbout loads a module of
 * its own for its one call and frees it again, apart from the splash's.
 */
#include "SplashLibrary.h"

#include "FileTrust.h"
#include "Module.h"
#include "VelmorSplash.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

namespace velmor {

namespace {

// Only the Trusted verdict counts; every other verdict of the check means untrusted.
bool trusted(const std::string& path) {
    const platform::Trust t = platform::checkTrust(path);
    return t == platform::Trust::Trusted;
}

// A missing entry counts as failure, and so does any result other than 1, including the 0 left
// when the entry does not write it.
bool call(platform::Module* module, int32_t ordinal, void* data, int32_t size) {
    const TPluginEntryProc entry = platform::getProcByOrdinal(module, ordinal);
    if (!entry) return false;
    int32_t result = 0;
    entry(ordinal, data, size, &result);
    return result == 1;
}

} // namespace

QString trustedSplashFile(const QString& programFolder) {
    const QString file = programFolder + QLatin1Char('/') + QLatin1String(SplashLibrary::kFileName);
    if (!QFileInfo::exists(file)) return {};
    if (!trusted(programFolder.toStdString()) || !trusted(file.toStdString())) return {};
    return file;
}

SplashLibrary::~SplashLibrary() { close(); }

bool SplashLibrary::show(const QString& programFolder) {
    // A second call loads nothing more; it only reports whether the first one left the splash
    // shown.
    if (module_) return shown();
    const QString file = trustedSplashFile(programFolder);
    if (file.isEmpty()) return false;
    module_ = platform::loadLibrary(file.toStdString());
    if (!module_) return false;
    TSplashCreateRecord record{};
    // A failed create, or one that leaves either pointer null, releases the module at once, so the
    // splash is either fully there or not at all.
    if (!call(module_, kSplashCreateOrdinal, &record, sizeof(record)) || !record.Label || !record.ProgressBar) {
        close();
        return false;
    }
    // Held as QPointer, so widgets the library deletes turn null and the setters below then do
    // nothing.
    label_ = static_cast<QLabel*>(record.Label);
    progress_ = static_cast<QProgressBar*>(record.ProgressBar);
    label_->setText(QStringLiteral("加载..."));
    label_->setAttribute(Qt::WA_TranslucentBackground);
    label_->setAutoFillBackground(false);
    progress_->setValue(0);
    // Lets the splash paint before the start goes on with work that may not return to the event
    // loop.
    QApplication::processEvents();
    return true;
}

void SplashLibrary::close() {
    if (!module_) return;
    // The close entry is called only while the label still exists; once it is gone the module is
    // just freed.
    if (label_) call(module_, kSplashCloseOrdinal, nullptr, 0);
    label_ = nullptr;
    progress_ = nullptr;
    platform::freeLibrary(module_);
    module_ = nullptr;
}

SplashLibrary::AboutAnswer SplashLibrary::showAbout(const QString& programFolder, QWidget* parent) {
    const QString file = trustedSplashFile(programFolder);
    if (file.isEmpty()) return AboutAnswer::NotShown;
    platform::Module* module = platform::loadLibrary(file.toStdString());
    if (!module) return AboutAnswer::NotShown;
    AboutAnswer answer = AboutAnswer::NotShown;
    if (const TPluginEntryProc entry = platform::getProcByOrdinal(module, kSplashAboutOrdinal)) {
        int32_t result = 0;
        entry(kSplashAboutOrdinal, parent, sizeof(void*), &result);
        // Result 2 asks for an update check and 1 means closed; any other value, like a missing
        // entry, stays NotShown.
        answer = result == 2 ? AboutAnswer::CheckUpdate : result == 1 ? AboutAnswer::Closed : AboutAnswer::NotShown;
    }
    platform::freeLibrary(module);
    return answer;
}

void SplashLibrary::setMaximum(int maximum) {
    if (progress_) progress_->setMaximum(maximum);
}

void SplashLibrary::setPosition(int position) {
    if (progress_) progress_->setValue(position);
}

void SplashLibrary::setText(const QString& text) {
    if (!label_) return;
    label_->setText(text);
    // Repaints the new text at once, since loading between two texts may not return to the event
    // loop.
    QApplication::processEvents();
}

} // namespace velmor
