/*
 * Plays caller headers on an ALSA PCM from the AlsaDeviceThread thread. write puts headers in
 * toWrite_; feed copies the front one into the ring as far as it fits, and once all of it is in
 * moves it to written_ with the frame count at which it ends. collectPlayed compares those end
 * frames with frames written minus the device delay and finishes headers in order. recover and
 * finishAll keep both queues and counters consistent after underruns, device loss or reset.
 */
#include "AlsaWaveOut.h"

#include "AlsaPcm.h"

#include <algorithm>

namespace velmor::platform::wave {

AlsaWaveOut::AlsaWaveOut(snd_pcm_t* pcm, const PcmFormat& format, WaveCallback callback)
    : AlsaDeviceThread(pcm, format, std::move(callback)) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    // If the current parameters cannot be read, canPause_ stays false and pause just lets the ring
    // run dry.
    if (snd_pcm_hw_params_current(pcm_, hw) == 0) canPause_ = snd_pcm_hw_params_can_pause(hw);
    startThread();
}

AlsaWaveOut::~AlsaWaveOut() {
    if (!closed_) stopThread();
}

int AlsaWaveOut::write(WaveHeader* h) {
    {
        std::unique_lock<std::mutex> lock = lockAhead();
        if (closed_ || quit_) return kInvalidHandle;
        if (brokenCode_) return brokenCode_;
        if (int rc = admit(h); rc != kNoError) return rc;
        toWrite_.push_back(h);
    }
    wake_.notify_all();
    return kNoError;
}

int AlsaWaveOut::pause() { return command(Pause); }
int AlsaWaveOut::restart() { return command(Restart); }
int AlsaWaveOut::reset() { return command(Reset); }

int AlsaWaveOut::close() {
    const int rc = command(Close);
    if (rc == kNoError) joinThread();
    return rc;
}

int AlsaWaveOut::positionBytes(uint64_t& bytes) {
    bytes = framesPlayed_.load() * format_.BlockAlign;
    return kNoError;
}

int AlsaWaveOut::execute(int c, std::vector<WaveHeader*>& done) {
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    switch (c) {
    case Pause:
        paused_ = true;
        // Without pause support the ring runs out and stays empty until restart.
        if (state == SND_PCM_STATE_RUNNING && canPause_) return AlsaCode(snd_pcm_pause(pcm_, 1));
        return kNoError;
    case Restart:
        paused_ = false;
        // Only a hardware pause is undone here; otherwise clearing paused_ lets feed run again.
        if (state == SND_PCM_STATE_PAUSED) return AlsaCode(snd_pcm_pause(pcm_, 0));
        return kNoError;
    case Reset:
        snd_pcm_drop(pcm_);
        finishAll(done);
        framesWritten_ = 0;
        framesPlayed_ = 0;
        return AlsaCode(snd_pcm_prepare(pcm_));
    case Close:
        // Refused while any header is queued or still in the ring.
        if (!toWrite_.empty() || !written_.empty()) return kStillPlaying;
        snd_pcm_drop(pcm_);
        quit_ = true;
        return kNoError;
    }
    return kInvalidParam;
}

bool AlsaWaveOut::step(std::vector<WaveHeader*>& done) {
    // Played headers are still collected while paused, so a ring draining without hardware pause
    // returns its headers.
    const bool moved = !paused_ && feed(done);
    collectPlayed(done);
    return moved;
}

bool AlsaWaveOut::feed(std::vector<WaveHeader*>& done) {
    if (toWrite_.empty()) {
        // A short last buffer may not reach the start threshold: start what is in the ring.
        if (!written_.empty() && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
        return false;
    }
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
        recover(int(avail), done);
        return true;
    }
    WaveHeader* h = toWrite_.front();
    const uint32_t blockAlign = format_.BlockAlign;
    const uint64_t left = (h->BufferLength - writeOffset_) / blockAlign;
    // Checked before avail, so a fully copied header, or one of zero length, moves on even with a
    // full ring.
    if (left == 0) {
        written_.push_back({h, framesWritten_});
        toWrite_.pop_front();
        writeOffset_ = 0;
        return true;
    }
    if (avail == 0) return false;
    // 8000 bytes of 4-byte frames is 2000 frames; with 512 free, 512 are written and writeOffset_
    // becomes 2048.
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, h->Data + writeOffset_, std::min<uint64_t>(left, uint64_t(avail)));
    if (n == -EAGAIN) return false;
    if (n < 0) {
        recover(int(n), done);
        return true;
    }
    framesWritten_ += uint64_t(n);
    writeOffset_ += uint32_t(n) * blockAlign;
    return n > 0;
}

void AlsaWaveOut::collectPlayed(std::vector<WaveHeader*>& done) {
    // The position follows the device also while a long buffer is still being written into its ring.
    if (framesWritten_ == 0) return;
    snd_pcm_sframes_t delay = 0;
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_XRUN) {
        recover(-EPIPE, done);
        return;
    }
    if (int err = snd_pcm_delay(pcm_, &delay); err < 0) {
        if (err == -EPIPE) recover(err, done);
        return;
    }
    // Clamped so played never exceeds what was written. With 3000 written and delay 1000, played
    // is 2000: a header ending at 2000 finishes, one ending at 3000 waits.
    delay = std::clamp<snd_pcm_sframes_t>(delay, 0, snd_pcm_sframes_t(framesWritten_));
    const uint64_t played = framesWritten_ - uint64_t(delay);
    framesPlayed_ = played;
    while (!written_.empty() && written_.front().endFrame <= played) {
        finish(written_.front().header, done);
        written_.pop_front();
    }
}

void AlsaWaveOut::recover(int err, std::vector<WaveHeader*>& done) {
    if (err == -EPIPE) {
        framesPlayed_ = framesWritten_;
        for (const Written& w : written_) finish(w.header, done);
        written_.clear();
    }
    // toWrite_ is kept, so a partly copied header goes on from writeOffset_ once the PCM works
    // again.
    if (snd_pcm_recover(pcm_, err, 1) < 0) {
        // The device is gone (sound server ended, card removed): give every buffer back rather than hold it.
        brokenCode_ = AlsaCode(err);
        finishAll(done);
    }
}

void AlsaWaveOut::finishAll(std::vector<WaveHeader*>& done) {
    // written_ first, since its headers were queued before any still in toWrite_; writeOffset_
    // returns to 0 for the next header.
    for (const Written& w : written_) finish(w.header, done);
    for (WaveHeader* h : toWrite_) finish(h, done);
    written_.clear();
    toWrite_.clear();
    writeOffset_ = 0;
}

} // namespace velmor::platform::wave
