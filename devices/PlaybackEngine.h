#pragma once
// The program's one document player (the PlayEngine documents and the preview call): a play thread and, when the
// document asks for it, a position thread per playback, on the current wave backend. Create it on the thread that
// owns the window (the UI thread): display values, the play-state notification and the error box arrive there as
// queued calls, and that thread never waits on a device.
//
// One playback at a time, owned here alone: Start is refused while an earlier playback's threads still run, even
// when a caller has already forced the shared state to plsFinished. The calls a playback posts for the window wait
// in the engine's own queue and never keep the playback; a display call whose playback has been replaced is
// dropped. StopAndWait ends the playback, waits for its threads and then delivers what they posted, so nothing of
// that playback is left queued when it returns and the caller may free what those calls use. The destructor ends
// the playback without a bound and drops what is still queued. It must outlive every document that played through it: a
// document asks it whether it still plays before its data goes (FreeData).

#include "PlayDisplay.h"
#include "TWaveObject.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmor {

class Prompts;
struct Playback;

class PlaybackEngine : public PlayEngine {
public:
    explicit PlaybackEngine(Prompts& prompts);
    ~PlaybackEngine() override;
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Where the position thread's values go. Set before a playback starts.
    void SetDisplay(PlayDisplay display) { display_ = std::move(display); }
    // The level meter's method flag (true: instant power), read at every poll; null reads as instant.
    void SetLevelMeterMethod(const std::atomic<bool>* instant) { instant_ = instant; }
    // Told, on the playback's threads and under PlayStateLock, every state a playback sets (tests, benchmarks).
    void SetStateObserver(std::function<void(int32_t)> observer) { observer_ = std::move(observer); }

    bool Start(const PlayRequest& request) override;
    bool PauseDevice() override;
    bool RestartDevice() override;
    bool SetViewFormat(int32_t viewFormat) override;
    bool Busy() const override;
    bool BusyWith(const std::atomic<bool>* playing) const override;
    bool StopAndWait(int timeoutMs) override;

private:
    // Joins the threads of a playback that has ended.
    void Reap();
    void Post(std::function<void()> call);
    // Runs the queued calls, oldest first, one at a time so that a call may post or deliver again.
    void Deliver();
    void ApplyDisplay(uint64_t serial);
    bool OnOwnThread() const;
    bool DeviceCall(bool pause);

    Prompts& prompts_;
    QObject context_; // queued calls run on its thread
    PlayDisplay display_;
    const std::atomic<bool>* instant_ = nullptr;
    std::function<void(int32_t)> observer_;
    std::unique_ptr<Playback> playback_;
    uint64_t serial_ = 0;
    std::thread playThread_, positionThread_;
    std::mutex queueLock_;
    std::deque<std::function<void()>> queue_;
    bool deliveryPosted_ = false;
    // Flags of a request that brought none (a caller other than a document).
    std::atomic<bool> playing_{false}, stopping_{false}, paused_{false};
};

} // namespace velmor
