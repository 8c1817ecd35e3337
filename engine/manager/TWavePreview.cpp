#include "TWavePreview.h"

#include "CriticalSections.h"
#include "TInternalClipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace velmor {

namespace {

// A clip up to this size stays in memory while it plays.
constexpr int32_t kPlayerThresholdKB = 16384;

} // namespace

TWavePreview::TWavePreview(Prompts& prompts)
    : prompts_(prompts), player_(std::make_unique<TInternalClipboard>(prompts)) {
    player_->SetDevice(0);
    player_->SetThreshold(kPlayerThresholdKB);
}

TWavePreview::~TWavePreview() { Free(); }

void TWavePreview::SetTempDir(const std::string& folder) { player_->SetTempDir(folder); }

void TWavePreview::SetPlayerMaker(std::function<ClipPlayer*(QObject* parent)> maker) {
    player_->SetPlayerMaker(std::move(maker));
}

bool TWavePreview::Create() {
    if (wave_) return false;
    wave_ = std::make_unique<TWaveObject>(prompts_);
    wave_->Reset(0);
    return true;
}

bool TWavePreview::Playing() const { return player_->Previewing; }

void TWavePreview::Free() {
    if (!wave_) return;
    if (Playing()) {
        SetPlayState(plsPositionDone);
        Stop();
        // A player that never reports must not hold the plug-in forever.
        QElapsedTimer waited;
        waited.start();
        while (PlayState.load() != plsFinished && waited.elapsed() < kFinishWaitMs) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            else
                break;
        }
    }
    player_->Clear();
    wave_->FreeData();
    wave_.reset();
}

void TWavePreview::Control(int32_t Command, uint8_t& Done) {
    if (!wave_) return;
    switch (Command) {
    case pvPlay:
        Done = Play();
        break;
    case pvPause:
    case pvResume:
        Done = PauseResume();
        break;
    case pvStop:
        Done = Stop();
        break;
    default:
        break;
    }
}

void TWavePreview::PlayerChanged() {
    const bool playing = player_->Previewing;
    if (wave_) wave_->FPlaying = playing;
    SetPlayState(playing ? plsPlaying : plsFinished);
}

// The selection, or from the cursor to the end, as the document would play it.
bool TWavePreview::Play() {
    TWaveObject& w = *wave_;
    const int64_t start = w.FRegion.SelStart;
    const int64_t end = w.FRegion.SelLength > 0 ? int64_t(w.FRegion.SelEnd) : w.FDataLength;
    if (Playing() || start >= w.FDataLength || end <= start || end > w.FDataLength) return false;
    const bool copied = w.FInMemory ? player_->CopyFromMemory(w.FFormat, w.FData, start, end - start)
                                    : player_->CopyFromFile(w.FFormat, w.FDataFileName, start, end - start);
    if (!copied) return false;
    return player_->PlayPreview(nullptr, [this] { PlayerChanged(); });
}

bool TWavePreview::PauseResume() {
    if (!Playing()) return false;
    const bool paused = player_->PreviewPaused;
    if (player_->PausePreview() == paused) return false;
    SetPlayState(paused ? plsPlaying : plsPaused);
    if (wave_) wave_->FPaused = !paused;
    return true;
}

bool TWavePreview::Stop() {
    if (!Playing()) return false;
    return player_->StopPreview();
}

} // namespace velmor
