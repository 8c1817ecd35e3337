/*
 * One thread does both jobs: fontconfig first, whose end waitForConfiguration() waits on, then the
 * font database only if applicationMade() sent true. join() sends false when nothing was sent yet,
 * so the thread never waits forever; the flag keeps the promise from being set twice.
 */
#include "FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace velmor {

FontWarmUp::FontWarmUp() {
    std::promise<void> configured;
    configured_ = configured.get_future();
    thread_ = std::jthread([configured = std::move(configured), application = application_.get_future()]() mutable {
        FcInit();
        configured.set_value();
        if (application.get()) QFontDatabase::families();
    });
}

void FontWarmUp::join() {
    if (!applicationTold_) {
        applicationTold_ = true;
        application_.set_value(false);
    }
    if (thread_.joinable()) thread_.join();
}

void FontWarmUp::applicationMade() {
    if (applicationTold_) return;
    applicationTold_ = true;
    application_.set_value(true);
}

void FontWarmUp::waitForConfiguration() { configured_.wait(); }

} // namespace velmor
