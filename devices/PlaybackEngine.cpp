/*
 * Runs one playback at a time. Start builds a Playback, wires its posting and display callbacks
 * back to this engine, and launches its threads, which reach the Playback by reference. Calls
 * posted by those threads wait in queue_, and Deliver runs them on context_'s thread with at most
 * one queued delivery outstanding. ApplyDisplay compares Serial so that values from a replaced
 * playback are dropped. StopAndWait and the destructor set Terminated, wake the threads and join
 * them in Reap before flushing or dropping the queue.
 */
#include "PlaybackEngine.h"

#include "CriticalSections.h"
#include "EngineCaptions.h"
#include "Playback.h"
#include "Prompts.h"
#include "Rounding.h"
#include "TMediaPlayPositionThread.h"
#include "TMediaPlayThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>

namespace velmor {

int32_t PlayCursorColumn(const TWaveViewRecord& view, int64_t position, int32_t width) {
    if (width <= 0 || view.ViewLength == 0) return -1;
    if (!(int64_t(view.ViewStart) < position && position < int64_t(view.ViewEnd))) return -1;
    // Worked example: ViewStart 1000 and ViewLength 4000 in a box 400 wide gives 10 bytes per
    // column. Position 1025 gives 2.5, which rounds half-even to column 2. Position 1000 lies
    // outside the strict bounds and gives -1.
    const long double perColumn = (long double)view.ViewLength / width;
    return int32_t(RoundHalfEven((long double)(position - int64_t(view.ViewStart)) / perColumn));
}

PlaybackEngine::PlaybackEngine(Prompts& prompts) : prompts_(prompts) {}

PlaybackEngine::~PlaybackEngine() {
    if (playback_) {
        playback_->Terminated = true;
        playback_->WakeAll();
    }
    // Waits without a time bound for both threads once Terminated has woken them.
    Reap();
    // The window these calls were meant for may already be gone.
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.clear();
}

void PlaybackEngine::Reap() {
    if (playThread_.joinable()) playThread_.join();
    if (positionThread_.joinable()) positionThread_.join();
}

bool PlaybackEngine::OnOwnThread() const {
    return QCoreApplication::instance() && QThread::currentThread() == context_.thread();
}

void PlaybackEngine::Post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back(std::move(call));
    // Only one Deliver is queued at a time. Later posts just append, and the pending Deliver picks
    // them up.
    if (deliveryPosted_) return;
    deliveryPosted_ = true;
    // Bound to context_, so a delivery still pending when the engine goes is dropped with it.
    QMetaObject::invokeMethod(
        &context_, [this] { Deliver(); }, Qt::QueuedConnection);
}

void PlaybackEngine::Deliver() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(queueLock_);
            if (queue_.empty()) {
                // The flag is cleared under the same lock that saw the queue empty, so a Post
                // racing with this one queues a fresh delivery rather than being missed.
                deliveryPosted_ = false;
                return;
            }
            call = std::move(queue_.front());
            queue_.pop_front();
        }
        // The call runs outside the lock so that it may Post again without deadlocking on
        // queueLock_.
        call();
    }
}

bool PlaybackEngine::Start(const PlayRequest& request) {
    // Start is refused while any thread of the last playback still runs; threads that have
    // finished are joined here.
    if (Busy()) return false;
    Reap();
    if (!request.Info.InMemory && !request.ReadBlock) return false;
    // What the last playback posted comes first, and its display call still finds it.
    if (OnOwnThread()) Deliver();
    auto pb = std::make_unique<Playback>();
    pb->Request = request;
    pb->Serial = ++serial_;
    // Missing flags fall back to the engine's own, so the threads never see a null Playing,
    // Stopping or Paused.
    if (!pb->Request.Playing) pb->Request.Playing = &playing_;
    if (!pb->Request.Stopping) pb->Request.Stopping = &stopping_;
    if (!pb->Request.Paused) pb->Request.Paused = &paused_;
    pb->ViewFormat = request.ViewFormat;
    pb->Instant = instant_;
    pb->StateObserver = observer_;
    pb->Post = [this](std::function<void()> call) { Post(std::move(call)); };
    pb->ReportError = [this] {
        prompts_.message(kErrorCaption, QString::fromUtf8(TMediaPlayThread::kPlayErrorText), PromptIcon::Error);
    };
    pb->ApplyDisplay = [this, serial = pb->Serial] { ApplyDisplay(serial); };
    pb->FinishDisplay = [this](const std::string& time) {
        if (display_.ShowTime) display_.ShowTime(time);
        if (display_.ShowCursor) display_.ShowCursor(-1);
    };
    pb->ResetDisplay = [this] {
        if (display_.ResetLevels) display_.ResetLevels();
    };
    pb->SetState(plsStarting);
    pb->LiveThreads = request.WithPositionThread ? 2 : 1;
    // playback_ owns the Playback before the threads start, and p stays valid for them until Reap
    // has joined them and a later Start replaces it.
    playback_ = std::move(pb);
    Playback& p = *playback_;
    if (request.WithPositionThread)
        positionThread_ = std::thread([&p] {
            TMediaPlayPositionThread thread(p);
            thread.Execute();
        });
    playThread_ = std::thread([&p] {
        TMediaPlayThread thread(p);
        thread.Execute();
    });
    return true;
}

void PlaybackEngine::ApplyDisplay(uint64_t serial) {
    if (!playback_ || playback_->Serial != serial) return;
    Playback& pb = *playback_;
    Playback::DisplayValues v;
    {
        std::lock_guard<std::mutex> lock(pb.DisplayLock);
        v = pb.Pending;
        // Cleared under the lock so that the position thread's next Show queues a new call.
        pb.DisplayPosted = false;
    }
    // A late value of a playback that has ended must not bring its levels or cursor back.
    if (pb.LoopEnded.load() && pb.PositionDone.load()) return;
    if (display_.ShowLevels) display_.ShowLevels(v.Left, v.Right);
    if (display_.ShowTime) display_.ShowTime(v.Time);
    if (display_.ShowCursor) display_.ShowCursor(v.Position);
}

bool PlaybackEngine::DeviceCall(bool pause) {
    if (!playback_) return false;
    // DeviceLock keeps the play thread from closing the stream during the call; a null stream,
    // before the open or after the close, returns false.
    std::lock_guard<std::mutex> lock(playback_->DeviceLock);
    if (!playback_->Stream) return false;
    return (pause ? playback_->Stream->pause() : playback_->Stream->restart()) == platform::wave::kNoError;
}

bool PlaybackEngine::PauseDevice() { return DeviceCall(true); }

bool PlaybackEngine::RestartDevice() { return DeviceCall(false); }

bool PlaybackEngine::SetViewFormat(int32_t viewFormat) {
    if (!Busy() || !playback_->Request.WithPositionThread) return false;
    playback_->ViewFormat = viewFormat;
    return true;
}

bool PlaybackEngine::Busy() const { return playback_ && playback_->LiveThreads.load() > 0; }

bool PlaybackEngine::BusyWith(const std::atomic<bool>* playing) const {
    return Busy() && playback_->Request.Playing == playing;
}

bool PlaybackEngine::StopAndWait(int timeoutMs) {
    if (Busy()) {
        PlayStopRequested = true;
        playback_->Terminated = true;
        playback_->WakeAll();
        QElapsedTimer waited;
        waited.start();
        // Only the playback's own calls run here, once its threads are gone; other events wait for the event loop,
        // so a caller on its way out (a window being destroyed) is not re-entered by them.
        while (Busy() && waited.elapsed() < timeoutMs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // On timeout nothing is joined or delivered; the threads keep running and the caller gets
        // false.
        if (Busy()) return false;
    }
    Reap();
    // Once the threads are joined nothing more can be posted, so this Deliver empties everything
    // the playback left queued.
    if (OnOwnThread()) Deliver();
    return true;
}

} // namespace velmor
