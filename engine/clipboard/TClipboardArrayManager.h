#pragma once
// The ten clips of the program's clipboard and which one is current. The settings come in as values (the main
// window passes them from the options at start-up and whenever they change).

#include "TInternalClipboard.h"

#include <array>
#include <memory>

namespace velmor {

class TClipboardArrayManager {
public:
    static constexpr int32_t kCount = 10;

    // Ten clips, slot 1 current, each with its own player and thumbnail from the outlets.
    explicit TClipboardArrayManager(Prompts& prompts, const ClipOutlets& outlets = {});
    // Clears the ten clips: their temporary files go with them.
    ~TClipboardArrayManager();

    int32_t GetCount() const { return kCount; }
    int32_t GetCurrentIndex() const { return current_; }
    void SetCurrentIndex(int32_t index); // 1..10; other numbers are ignored
    TInternalClipboard& Clip(int32_t index) { return *clips_[size_t(index - 1)]; }
    TInternalClipboard& Current() { return Clip(current_); }

    void SetDivideMix(bool value);
    void SetTempDir(const std::string& folder);
    void SetThreshold(int32_t kb);
    void SetDevice(int32_t deviceNumber);
    void SetMaxSamplesPerColumn(int32_t value);
    void SetThumbnailSize(int32_t height, int32_t width);

private:
    std::array<std::unique_ptr<TInternalClipboard>, kCount> clips_;
    int32_t current_ = 1;
};

// The program's one instance, and the current clip the editing operations use; both null until created.
extern TClipboardArrayManager* ClipboardArray;
extern TInternalClipboard* CurrentClipboard;
void CreateClipboardArray(Prompts& prompts, const ClipOutlets& outlets = {});
// Frees the instance; the clips' temporary files are deleted.
void FreeClipboardArray();

} // namespace velmor
