/*
 * Owns the ten clips, hands each setting to every clip, and keeps the globals ClipboardArray and
 * CurrentClipboard pointing at the program's one instance and its current clip.
 * CreateClipboardArray replaces any earlier instance held in the file's unique_ptr and then points
 * both globals at the new one. The destructor clears every clip and nulls the globals only when
 * they point at itself, so a manager made apart from CreateClipboardArray leaves them alone.
 */
#include "TClipboardArrayManager.h"

namespace velmor {

TClipboardArrayManager* ClipboardArray = nullptr;
TInternalClipboard* CurrentClipboard = nullptr;

namespace {
// Also frees the instance when the program ends without doing so itself, so that no clip file is left behind.
std::unique_ptr<TClipboardArrayManager> instance;
} // namespace

TClipboardArrayManager::TClipboardArrayManager(Prompts& prompts, const ClipOutlets& outlets) {
    for (auto& clip : clips_) clip = std::make_unique<TInternalClipboard>(prompts, outlets);
}

TClipboardArrayManager::~TClipboardArrayManager() {
    for (auto& clip : clips_) clip->Clear();
    if (ClipboardArray == this) {
        ClipboardArray = nullptr;
        CurrentClipboard = nullptr;
    }
}

void TClipboardArrayManager::SetCurrentIndex(int32_t index) {
    // An index outside 1..10 leaves the current clip as it was.
    if (index < 1 || index > kCount) return;
    current_ = index;
    // Only the global instance moves CurrentClipboard.
    if (ClipboardArray == this) CurrentClipboard = &Current();
}

void TClipboardArrayManager::SetDivideMix(bool value) {
    for (auto& clip : clips_) clip->SetDivideMix(value);
}

void TClipboardArrayManager::SetTempDir(const std::string& folder) {
    for (auto& clip : clips_) clip->SetTempDir(folder);
}

void TClipboardArrayManager::SetThreshold(int32_t kb) {
    for (auto& clip : clips_) clip->SetThreshold(kb);
}

void TClipboardArrayManager::SetDevice(int32_t deviceNumber) {
    for (auto& clip : clips_) clip->SetDevice(deviceNumber);
}

void TClipboardArrayManager::SetMaxSamplesPerColumn(int32_t value) {
    for (auto& clip : clips_) clip->SetMaxSamplesPerColumn(value);
}

void TClipboardArrayManager::SetThumbnailSize(int32_t height, int32_t width) {
    for (auto& clip : clips_) clip->SetThumbnailSize(height, width);
}

void CreateClipboardArray(Prompts& prompts, const ClipOutlets& outlets) {
    instance = std::make_unique<TClipboardArrayManager>(prompts, outlets);
    ClipboardArray = instance.get();
    CurrentClipboard = &ClipboardArray->Current();
}

// Resetting runs the destructor, which clears the clips and nulls both globals.
void FreeClipboardArray() { instance.reset(); }

} // namespace velmor
