/*
 * Runs the loop of the thread that owns one ALSA PCM. Callers post a command code under lock_ and
 * wait on a separate answer lock while the thread executes it. Between commands the thread moves
 * data in steps and hands finished headers to the callback with lock_ released. Stopping goes
 * through quit_ and joinThread, which closes the PCM and clears pcm_, so the destructor does not
 * close it again.
 */
#include "AlsaDeviceThread.h"

#include <chrono>

namespace velmor::platform::wave {

namespace {
// How long the thread sleeps when it cannot move data; also the latency of a done flag after play-out.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
} // namespace

AlsaDeviceThread::AlsaDeviceThread(snd_pcm_t* pcm, const PcmFormat& format, WaveCallback callback)
    : pcm_(pcm), format_(format), callback_(std::move(callback)) {}

AlsaDeviceThread::~AlsaDeviceThread() {
    if (pcm_) snd_pcm_close(pcm_);
}

void AlsaDeviceThread::startThread() {
    thread_ = std::thread([this] { run(); });
    // Recorded so that command can refuse calls made from the device thread itself.
    threadId_ = thread_.get_id();
}

void AlsaDeviceThread::stopThread() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    joinThread();
}

void AlsaDeviceThread::joinThread() {
    if (thread_.joinable()) thread_.join();
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    closed_ = true;
}

int AlsaDeviceThread::command(int c) {
    if (std::this_thread::get_id() == threadId_) return kError;
    std::lock_guard<std::mutex> serial(commandLock_);
    {
        std::unique_lock<std::mutex> lock = lockAhead();
        // After a close the loop no longer takes commands, so a caller would wait for ever; it
        // gets kInvalidHandle instead.
        if (closed_ || quit_) return kInvalidHandle;
        pending_ = c;
        std::lock_guard<std::mutex> answer(answerLock_);
        // Cleared while lock_ is still held: the thread needs lock_ to see pending_, so it cannot
        // answer this command before the flag is reset.
        answeredFlag_ = false;
    }
    wake_.notify_all();
    // The answer comes under its own lock: a busy device thread keeps lock_ most of the time.
    std::unique_lock<std::mutex> answer(answerLock_);
    answered_.wait(answer, [this] { return answeredFlag_; });
    return result_;
}

std::unique_lock<std::mutex> AlsaDeviceThread::lockAhead() {
    // contenders_ counts threads waiting here; after moving data, run gives up lock_ until the
    // count is back to zero.
    ++contenders_;
    std::unique_lock<std::mutex> lock(lock_);
    --contenders_;
    return lock;
}

void AlsaDeviceThread::finish(WaveHeader* h, std::vector<WaveHeader*>& done) {
    // Clears the in-queue bit and sets the done bit in a single store.
    h->Flags.store((h->Flags.load() & ~uint32_t(kHeaderInQueue)) | kHeaderDone);
    done.push_back(h);
}

void AlsaDeviceThread::run() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        std::vector<WaveHeader*> done;
        if (pending_) {
            const int result = execute(pending_, done);
            pending_ = 0;
            {
                std::lock_guard<std::mutex> answer(answerLock_);
                result_ = result;
                answeredFlag_ = true;
            }
            answered_.notify_all();
        }
        const bool moved = !quit_ && step(done);
        if (!done.empty()) {
            // Callbacks run without lock_, so other threads can take it in the meantime; done was
            // filled while it was held.
            lock.unlock();
            for (WaveHeader* h : done)
                if (callback_) callback_(h);
            lock.lock();
        }
        if (quit_) break;
        // Without this pause the device thread would take lock_ again at once, and a caller in
        // lockAhead could wait for as long as data keeps moving.
        if (moved && contenders_.load() > 0) {
            lock.unlock();
            while (contenders_.load() > 0) std::this_thread::yield();
            lock.lock();
        }
        // Sleeps only when nothing moved and nothing finished; a command or quit wakes it early,
        // otherwise it wakes after kPollInterval.
        if (!moved && done.empty()) wake_.wait_for(lock, kPollInterval, [this] { return pending_ != 0 || quit_; });
    }
}

} // namespace velmor::platform::wave
