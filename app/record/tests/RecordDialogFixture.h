#pragma once
// What the recording dialog's tests put around it: options in a private folder, scripted prompts, the fake mixer
// card and a wave backend (the locked fake with its virtual clock unless a test brings another), plus the waits
// that let the dialog's event loop take the engine's posted notices.

#include "FakeMixer.h"
#include "LockedFakeWaveBackend.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompts.h"
#include "TDlgRecord.h"
#include "TOptions.h"
#include "TestFolder.h"
#include "TestOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmor::recorddialogtest {

// Prompts that run a hook before answering, as a box's own event loop would let timers run meanwhile.
class HookedPrompts : public velmor::ScriptedPrompts {
public:
    velmor::PromptAnswer ask(const velmor::PromptRequest& request) override {
        if (onAsk) onAsk(request);
        return ScriptedPrompts::ask(request);
    }
    std::function<void(const velmor::PromptRequest&)> onAsk;
};

// Runs the event loop until pred holds; false after bound milliseconds. The bound only keeps a broken test from
// hanging: a loaded machine under valgrind needs minutes where a quiet one needs milliseconds.
inline bool until(const std::function<bool()>& pred, int bound = 120000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > bound) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

using velmor::test::optionsIn;

class DialogFixture : public ::testing::Test {
protected:
    explicit DialogFixture(velmor::platform::wave::WaveBackend* backend = nullptr) {
        // Temporary recordings made without Execute go to the default folder: the test's own.
        environment.set("XDG_CACHE_HOME", folder.str("cache"));
        options.Load();
        dialog = std::make_unique<velmor::TDlgRecord>(options, prompts, nullptr, backend ? *backend : *fake);
        dialog->SetFreeSpaceProbe([this](const std::string&) { return std::optional<uint64_t>(freeSpace); });
    }
    ~DialogFixture() override {
        if (dialog && dialog->state() != velmor::TDlgRecord::State::Idle) {
            dialog->ButtonStopClick();
            until([&] { return dialog->state() == velmor::TDlgRecord::State::Idle; });
        }
        dialog.reset();
    }

    velmor::TDlgRecord& d() { return *dialog; }
    uint32_t bufferFrames() const {
        return dialog->Session().Sizes().bufferSize / dialog->Session().RecordFormat().BlockAlign;
    }

    // Moves the fake's clock by frames (at most one second at a time) and waits until the engine took every buffer
    // filled by then and its notices have run.
    void advanceFrames(uint64_t frames) {
        while (frames > 0) {
            const uint64_t step = std::min<uint64_t>(frames, dialog->Session().RecordFormat().SamplesPerSec);
            fake->advance(step);
            advanced_ += step;
            frames -= step;
            const uint64_t filled = advanced_ / bufferFrames();
            ASSERT_TRUE(until([&] { return dialog->Session().ProcessedBuffers() >= filled; }))
                << "the engine took " << dialog->Session().ProcessedBuffers() << " of " << filled << " buffers";
            QCoreApplication::processEvents();
        }
    }
    void advanceSeconds(double seconds) {
        advanceFrames(uint64_t(seconds * dialog->Session().RecordFormat().SamplesPerSec));
    }
    void waitIdle() {
        ASSERT_TRUE(until([&] { return dialog->state() == velmor::TDlgRecord::State::Idle; }));
    }
    void resetClock() { advanced_ = 0; }

    velmor::test::TestFolder folder{"record-dialog"};
    velmor::test::ScopedEnvironment environment;
    TOptions options{optionsIn(folder)};
    HookedPrompts prompts;
    velmor::mixertest::CardLayout card = velmor::mixertest::HdaCard();
    velmor::mixertest::FakeMixerInstall mixer{card.card};
    std::shared_ptr<velmor::platform::wave::LockedFakeWaveBackend> fake =
        std::make_shared<velmor::platform::wave::LockedFakeWaveBackend>(1);
    uint64_t freeSpace = uint64_t(1) << 40;
    std::unique_ptr<velmor::TDlgRecord> dialog;

private:
    uint64_t advanced_ = 0;
};

} // namespace velmor::recorddialogtest
