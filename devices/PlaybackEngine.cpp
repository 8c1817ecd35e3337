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
    const long double perColumn = (long double)view.ViewLength / width;
    return int32_t(RoundHalfEven((long double)(position - int64_t(view.ViewStart)) / perColumn));
}

PlaybackEngine::PlaybackEngine(Prompts& prompts) : prompts_(prompts) {}

PlaybackEngine::~PlaybackEngine() {
    if (playback_) {
        playback_->Terminated = true;
        playback_->WakeAll();
    }
    Reap();
}

void PlaybackEngine::Reap() {
    if (playThread_.joinable()) playThread_.join();
    if (positionThread_.joinable()) positionThread_.join();
}

bool PlaybackEngine::Start(const PlayRequest& request) {
    if (Busy()) return false;
    Reap();
    if (!request.Info.InMemory && !request.ReadBlock) return false;
    auto pb = std::make_shared<Playback>();
    pb->Request = request;
    if (!pb->Request.Playing) pb->Request.Playing = &playing_;
    if (!pb->Request.Stopping) pb->Request.Stopping = &stopping_;
    if (!pb->Request.Paused) pb->Request.Paused = &paused_;
    pb->ViewFormat = request.ViewFormat;
    pb->Instant = instant_;
    pb->StateObserver = observer_;
    QObject* context = &context_;
    std::weak_ptr<Playback> weak = pb;
    // Each queued call keeps its playback alive until it has run.
    pb->Post = [context, weak](std::function<void()> call) {
        QMetaObject::invokeMethod(
            context, [call = std::move(call), keep = weak.lock()] { call(); }, Qt::QueuedConnection);
    };
    Playback* p = pb.get();
    pb->ReportError = [this] {
        prompts_.message(kErrorCaption, QString::fromUtf8(TMediaPlayThread::kPlayErrorText), PromptIcon::Error);
    };
    pb->ApplyDisplay = [this, p] { ApplyDisplay(*p); };
    pb->FinishDisplay = [this](const std::string& time) {
        if (display_.ShowTime) display_.ShowTime(time);
        if (display_.ShowCursor) display_.ShowCursor(-1);
    };
    pb->ResetDisplay = [this] {
        if (display_.ResetLevels) display_.ResetLevels();
    };
    pb->SetState(plsStarting);
    pb->LiveThreads = request.WithPositionThread ? 2 : 1;
    playback_ = pb;
    if (request.WithPositionThread)
        positionThread_ = std::thread([pb] {
            TMediaPlayPositionThread thread(pb);
            thread.Execute();
        });
    playThread_ = std::thread([pb] {
        TMediaPlayThread thread(pb);
        thread.Execute();
    });
    return true;
}

void PlaybackEngine::ApplyDisplay(Playback& pb) {
    Playback::DisplayValues v;
    {
        std::lock_guard<std::mutex> lock(pb.DisplayLock);
        v = pb.Pending;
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
        const bool pump = QCoreApplication::instance() && QThread::currentThread() == context_.thread();
        while (Busy() && waited.elapsed() < timeoutMs) {
            if (pump) QCoreApplication::processEvents(QEventLoop::AllEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (Busy()) return false;
    }
    Reap();
    return true;
}

} // namespace velmor
