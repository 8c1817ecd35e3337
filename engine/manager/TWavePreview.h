#pragma once
// The one preview document plug-ins may make through the host services: an empty document of its own, never one of
// the numbered documents, played on wave-output device 0 through the buffered player of a clip of its own.

#include "TWaveObject.h"

class QObject;

#include <cstdint>
#include <functional>
#include <memory>

namespace velmor {

class Prompts;
class TInternalClipboard;
class ClipPlayer;

class TWavePreview {
public:
    // How long freeing a playing preview waits for the player to report that it finished.
    static constexpr int kFinishWaitMs = 3000;

    explicit TWavePreview(Prompts& prompts);
    ~TWavePreview();
    TWavePreview(const TWavePreview&) = delete;
    TWavePreview& operator=(const TWavePreview&) = delete;

    // False when a preview document exists already (it is kept); otherwise a new, empty one is made.
    bool Create();
    // Stops a playing preview, waits until the player has finished (pumping events, bounded), then frees it.
    void Free();
    bool Exists() const { return wave_ != nullptr; }
    TWaveObject* Wave() const { return wave_.get(); }
    bool Playing() const;

    // A preview command (pvPlay, pvPause, pvResume, pvStop); Done is the result of the call, unchanged for other
    // commands. Nothing without a preview document.
    void Control(int32_t Command, uint8_t& Done);

    // Where the player keeps a clip too large for memory.
    void SetTempDir(const std::string& folder);
    // The wave-output player the preview plays through; the program sets it once at start-up.
    void SetPlayerMaker(std::function<ClipPlayer*(QObject* parent)> maker);

private:
    bool Play();
    bool PauseResume();
    bool Stop();
    void PlayerChanged();

    Prompts& prompts_;
    std::unique_ptr<TWaveObject> wave_;
    std::unique_ptr<TInternalClipboard> player_;
};

} // namespace velmor
