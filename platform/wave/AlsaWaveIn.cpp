/*
 * Captures from an ALSA PCM into caller headers through AlsaDeviceThread. addBuffer queues headers
 * under lockAhead and wakes the thread, while start, stop, reset and close go through command to
 * execute. Each step does at most one read, into the front header, finishing it once less than a
 * frame of room remains; with no header queued the frames go into scratch_ and are only counted.
 */
#include "AlsaWaveIn.h"

#include "AlsaPcm.h"

#include <algorithm>

namespace velmor::platform::wave {

AlsaWaveIn::AlsaWaveIn(snd_pcm_t* pcm, const PcmFormat& format, snd_pcm_uframes_t periodFrames, WaveCallback callback)
    : AlsaDeviceThread(pcm, format, std::move(callback)), periodFrames_(std::max<snd_pcm_uframes_t>(periodFrames, 1)),
      scratch_(periodFrames_ * format.BlockAlign) {
    // The thread starts only after every member is set, since step reads them.
    startThread();
}

AlsaWaveIn::~AlsaWaveIn() {
    if (!closed_) stopThread();
}

int AlsaWaveIn::addBuffer(WaveHeader* h) {
    {
        std::unique_lock<std::mutex> lock = lockAhead();
        if (closed_ || quit_) return kInvalidHandle;
        // After a failed recovery every new buffer is refused with the stored ALSA code.
        if (brokenCode_) return brokenCode_;
        if (int rc = admit(h); rc != kNoError) return rc;
        queue_.push_back(h);
    }
    wake_.notify_all();
    return kNoError;
}

int AlsaWaveIn::start() { return command(Start); }
int AlsaWaveIn::stop() { return command(Stop); }
int AlsaWaveIn::reset() { return command(Reset); }

int AlsaWaveIn::close() {
    const int rc = command(Close);
    if (rc == kNoError) joinThread();
    return rc;
}

int AlsaWaveIn::positionBytes(uint64_t& bytes) {
    bytes = framesRead_.load() * format_.BlockAlign;
    return kNoError;
}

int AlsaWaveIn::execute(int c, std::vector<WaveHeader*>& done) {
    switch (c) {
    case Start:
        if (running_) return kNoError;
        running_ = true;
        return AlsaCode(snd_pcm_start(pcm_));
    case Stop:
        running_ = false;
        snd_pcm_drop(pcm_);
        // The buffer being filled comes back with what it holds; empty ones stay queued.
        if (!queue_.empty() && queue_.front()->BytesRecorded.load() > 0) {
            finish(queue_.front(), done);
            queue_.pop_front();
        }
        // drop leaves the PCM stopped; prepare makes it ready for the next Start.
        return AlsaCode(snd_pcm_prepare(pcm_));
    case Reset:
        running_ = false;
        snd_pcm_drop(pcm_);
        for (WaveHeader* h : queue_) finish(h, done);
        queue_.clear();
        framesRead_ = 0;
        return AlsaCode(snd_pcm_prepare(pcm_));
    case Close:
        // Refused while headers are queued; reset returns them all so close can succeed.
        if (!queue_.empty()) return kStillPlaying;
        snd_pcm_drop(pcm_);
        quit_ = true;
        return kNoError;
    }
    return kInvalidParam;
}

bool AlsaWaveIn::step(std::vector<WaveHeader*>& done) {
    if (!running_) return false;
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail == 0 || avail == -EAGAIN) return false;
    if (avail < 0) {
        // If recovery or the restart fails the stream is broken: every queued header comes back
        // and addBuffer reports the code from then on.
        if (snd_pcm_recover(pcm_, int(avail), 1) < 0 || snd_pcm_start(pcm_) < 0) {
            brokenCode_ = AlsaCode(int(avail));
            running_ = false;
            for (WaveHeader* h : queue_) finish(h, done);
            queue_.clear();
        }
        return true;
    }
    const uint32_t blockAlign = format_.BlockAlign;
    WaveHeader* h = queue_.empty() ? nullptr : queue_.front();
    uint64_t room = periodFrames_;
    char* target = scratch_.data();
    if (h) {
        // Room is counted in whole frames: 2 bytes left with 4-byte frames gives 0, so the header
        // finishes though not full.
        room = (h->BufferLength - h->BytesRecorded.load()) / blockAlign;
        target = h->Data + h->BytesRecorded.load();
        if (room == 0) {
            finish(h, done);
            queue_.pop_front();
            return true;
        }
    }
    const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, target, std::min<uint64_t>({room, uint64_t(avail), periodFrames_}));
    if (n == -EAGAIN) return false;
    if (n < 0) {
        snd_pcm_recover(pcm_, int(n), 1);
        snd_pcm_start(pcm_);
        return true;
    }
    // Counted before the header check, so the position also grows while data is dropped.
    framesRead_ += uint64_t(n);
    if (!h) return false; // dropped; nothing waits for it
    h->BytesRecorded += uint32_t(n) * blockAlign;
    if ((h->BufferLength - h->BytesRecorded.load()) / blockAlign == 0) {
        finish(h, done);
        queue_.pop_front();
    }
    return true;
}

} // namespace velmor::platform::wave
