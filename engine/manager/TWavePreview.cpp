/*
 * Owns one preview document: Create makes it once, Control hands play, pause, resume and stop to
 * it, and Free stops any playback and waits before releasing it, so the play engine never reads a
 * freed document.
 */
#include "TWavePreview.h"

#include "CriticalSections.h"

namespace velmor {

TWavePreview::TWavePreview(Prompts& prompts) : prompts_(prompts) {}

TWavePreview::~TWavePreview() { Free(); }

bool TWavePreview::Create() {
    if (wave_) return false;
    wave_ = std::make_unique<TWaveObject>(prompts_);
    wave_->Reset(0);
    return true;
}

bool TWavePreview::Playing() const {
    // Still true after FPlaying has dropped while the engine is busy with this document's flag,
    // which is the time Free has to wait out.
    return wave_ && (wave_->FPlaying || (engine_ && engine_->BusyWith(&wave_->FPlaying)));
}

void TWavePreview::Free() {
    if (!wave_) return;
    if (Playing()) {
        wave_->Stop();
        SetPlayState(plsPositionDone);
        if (!wave_->StopAndWait(kFinishWaitMs)) {
            // Its play thread still reads it: a document lost is better than one freed under a running thread.
            (void)wave_.release();
            return;
        }
    }
    wave_->FreeData();
    wave_.reset();
}

void TWavePreview::Control(int32_t Command, uint8_t& Done) {
    if (!wave_) return;
    switch (Command) {
    case pvPlay:
        Done = engine_ && wave_->Play(engine_, 0, false, 0, nullptr);
        break;
    case pvPause:
    case pvResume:
        Done = wave_->PauseResume();
        break;
    case pvStop:
        Done = wave_->Stop();
        break;
    default:
        break;
    }
}

} // namespace velmor
