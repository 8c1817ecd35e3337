#pragma once
// The one preview document plug-ins may make through the host services: an empty document of its own, never one of
// the numbered documents, played on wave-output device 0 through the program's play engine, like any document but
// without time, meter or cursor. The engine plays one thing at a time: a preview is refused while a document plays.
// Freeing a playing preview stops it and waits, handling events, until the play thread has let go of it; a play
// thread that never lets go within the wait keeps the document, which is then never freed under it.

#include "TWaveObject.h"

#include <cstdint>
#include <memory>

namespace velmor {

class Prompts;

class TWavePreview {
public:
    // How long freeing a playing preview waits for the playback to end.
    static constexpr int kFinishWaitMs = 3000;

    explicit TWavePreview(Prompts& prompts);
    ~TWavePreview();
    TWavePreview(const TWavePreview&) = delete;
    TWavePreview& operator=(const TWavePreview&) = delete;

    // False when a preview document exists already (it is kept); otherwise a new, empty one is made.
    bool Create();
    // Stops a playing preview, waits until its playback has finished (bounded), then frees it.
    void Free();
    bool Exists() const { return wave_ != nullptr; }
    TWaveObject* Wave() const { return wave_.get(); }
    // From the start of the playback until its play thread has ended.
    bool Playing() const;

    // A preview command (pvPlay, pvPause, pvResume, pvStop); Done is the result of the call, unchanged for other
    // commands. Nothing without a preview document.
    void Control(int32_t Command, uint8_t& Done);

    // The engine the preview plays through; the program sets it once at start-up. Without one nothing plays.
    void SetPlayEngine(PlayEngine* engine) { engine_ = engine; }

private:
    Prompts& prompts_;
    PlayEngine* engine_ = nullptr;
    std::unique_ptr<TWaveObject> wave_;
};

} // namespace velmor
