/*
 * Runs wave devices on a virtual clock: FakeWaveBackend checks device numbers and formats, then
 * opens FakeWaveOut and FakeWaveIn streams that register themselves in the shared FakeWaveControl.
 * When the test calls advance, output headers are consumed in queue order into control.played and
 * input headers are filled from control.captureSource, each finished header going to the stream's
 * callback. Every call takes the control's recursive lock, so a callback that calls back into a
 * stream does not deadlock. One-shot failure codes are consumed by the next call of their kind,
 * while failOpen and failPosition hold until cleared.
 */
#include "FakeWaveBackend.h"

#include <algorithm>

namespace velmor::platform::wave {

namespace {

// Takes the one-shot failure code of a call, clearing it.
int Take(int& code) {
    // Reading and zeroing the code together makes a set failure hit exactly one call; the call
    // after it succeeds again.
    const int c = code;
    code = 0;
    return c;
}

// This is a plain load then store, not one atomic update, so it relies on the lock held by every
// caller.
void Finish(WaveHeader* h) { h->Flags.store((h->Flags.load() & ~uint32_t(kHeaderInQueue)) | kHeaderDone); }

} // namespace

FakeWaveBackend::FakeWaveBackend(int deviceCount) : control_(std::make_shared<FakeWaveControl>()) {
    for (int i = 0; i < deviceCount; ++i)
        control_->devices.push_back({"Fake device " + std::to_string(i), "fake" + std::to_string(i)});
}

void FakeWaveBackend::advance(uint64_t frames) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (control_->out) control_->out->advance(frames);
    if (control_->in) control_->in->advance(frames);
}

std::vector<WaveDeviceEntry> FakeWaveBackend::devices() { return control_->devices; }

// The mapper is accepted and reports device 0. With no devices, any numbered device gets
// kBadDeviceId from the range check, and only the mapper reaches kNoDriver.
int FakeWaveBackend::outCaps(int deviceId, WaveOutCaps& caps) {
    caps = {};
    if (deviceId < kWaveMapper || deviceId >= int(control_->devices.size())) return kBadDeviceId;
    if (control_->devices.empty() || control_->failOutCaps.count(deviceId)) return kNoDriver;
    const auto& d = control_->devices[size_t(std::max(deviceId, 0))];
    caps = {1, 1, 0x0102, d.Name, d.PcmName, 0xFFF, 2, kSupportSampleAccurate};
    return kNoError;
}

int FakeWaveBackend::inCaps(int deviceId, WaveInCaps& caps) {
    caps = {};
    if (deviceId < kWaveMapper || deviceId >= int(control_->devices.size())) return kBadDeviceId;
    if (control_->devices.empty() || control_->failInCaps.count(deviceId)) return kNoDriver;
    const auto& d = control_->devices[size_t(std::max(deviceId, 0))];
    caps = {1, 1, 0x0102, d.Name, d.PcmName, 0xFFF, 2};
    return kNoError;
}

// The checks run in a fixed order: a bad device number, then no devices, then failOpen, then the
// format. So with failOpen set, an out-of-range device still reports kBadDeviceId.
int FakeWaveBackend::check(int deviceId, const PcmFormat& format) {
    if (deviceId < kWaveMapper || deviceId >= int(control_->devices.size())) return kBadDeviceId;
    if (control_->devices.empty()) return kNoDriver;
    if (control_->failOpen) return control_->failOpen;
    if (!IsValidWaveFormat(format) || control_->refusedRates.count(int(format.SamplesPerSec))) return kBadFormat;
    return kNoError;
}

int FakeWaveBackend::queryOut(int deviceId, const PcmFormat& format) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    // A query is counted even when the check then fails.
    ++control_->queries;
    return check(deviceId, format);
}

int FakeWaveBackend::openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                             std::unique_ptr<WaveOutStream>& stream) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = check(deviceId, format); rc != kNoError) return rc;
    // Only successful opens are counted. lastOpenDevice keeps the number as asked, so the mapper
    // stays the mapper.
    ++control_->opens;
    control_->lastOpenDevice = deviceId;
    stream = std::make_unique<FakeWaveOut>(control_, format, std::move(callback));
    return kNoError;
}

int FakeWaveBackend::openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
                            std::unique_ptr<WaveInStream>& stream) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = check(deviceId, format); rc != kNoError) return rc;
    ++control_->opens;
    control_->lastOpenDevice = deviceId;
    stream = std::make_unique<FakeWaveIn>(control_, format, std::move(callback));
    return kNoError;
}

FakeWaveOut::FakeWaveOut(std::shared_ptr<FakeWaveControl> control, const PcmFormat& format, WaveCallback callback)
    : control_(std::move(control)), format_(format), callback_(std::move(callback)) {
    // A later open replaces this pointer, so control.out names the most recently opened stream.
    control_->out = this;
}

FakeWaveOut::~FakeWaveOut() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    // The pointer is cleared only if no newer stream has taken its place.
    if (control_->out == this) control_->out = nullptr;
}

void FakeWaveOut::advance(uint64_t frames) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    // For example, 100 frames at BlockAlign 4 give 400 bytes. A queued 300-byte header is played
    // whole and finished, and a following 200-byte header gets 100 bytes and stays at the front
    // with offset_ 100.
    uint64_t bytes = frames * format_.BlockAlign;
    while (!paused_ && !queue_.empty()) {
        WaveHeader* h = queue_.front();
        const uint64_t take = std::min<uint64_t>(bytes, h->BufferLength - offset_);
        control_->played.insert(control_->played.end(), h->Data + offset_, h->Data + offset_ + take);
        offset_ += uint32_t(take);
        position_ += take;
        bytes -= take;
        // A partly played header keeps its place and offset_ for the next advance. A zero-length
        // header finishes at once, even with no bytes left.
        if (offset_ < h->BufferLength) break;
        queue_.pop_front();
        offset_ = 0;
        Finish(h);
        // The callback runs under the lock, after the header has left the queue and been marked
        // done.
        if (callback_) callback_(h);
    }
}

int FakeWaveOut::prepare(WaveHeader* h) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failPrepare)) return rc;
    // After the injected failure, the base class does the actual preparing.
    return WaveOutStream::prepare(h);
}

int FakeWaveOut::write(WaveHeader* h) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (closed_) return kInvalidHandle;
    // The one-shot code is consumed before admit runs. A header refused by admit is returned with
    // admit's code and is neither counted nor logged.
    if (int rc = Take(control_->failWrite)) return rc;
    if (int rc = admit(h); rc != kNoError) return rc;
    ++control_->writes;
    control_->writeLengths.push_back(h->BufferLength);
    control_->calls.push_back("write");
    queue_.push_back(h);
    return kNoError;
}

int FakeWaveOut::pause() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failPause)) return rc;
    ++control_->pauses;
    control_->calls.push_back("pause");
    // While paused, advance plays nothing and the position stays put.
    paused_ = true;
    return kNoError;
}

int FakeWaveOut::restart() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failRestart)) return rc;
    ++control_->restarts;
    control_->calls.push_back("restart");
    paused_ = false;
    return kNoError;
}

int FakeWaveOut::reset() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failReset)) return rc;
    ++control_->resets;
    control_->calls.push_back("reset");
    std::deque<WaveHeader*> back;
    // Swapping first leaves queue_ empty while the callbacks run, so a header written from a
    // callback is not finished by this reset. paused_ is left as it was.
    back.swap(queue_);
    offset_ = 0;
    position_ = 0;
    for (WaveHeader* h : back) {
        Finish(h);
        if (callback_) callback_(h);
    }
    return kNoError;
}

int FakeWaveOut::close() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    // failClose is consumed even when the close then fails because headers are still queued.
    if (int rc = Take(control_->failClose)) return rc;
    if (!queue_.empty()) return kStillPlaying;
    ++control_->closes;
    control_->calls.push_back("close");
    // After this, write returns kInvalidHandle. A reset is needed before close while headers are
    // queued.
    closed_ = true;
    if (control_->out == this) control_->out = nullptr;
    return kNoError;
}

int FakeWaveOut::positionBytes(uint64_t& bytes) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    // Unlike the one-shot codes, failPosition is not cleared, so every read fails until the test
    // resets it.
    if (control_->failPosition) return control_->failPosition;
    bytes = position_;
    return kNoError;
}

FakeWaveIn::FakeWaveIn(std::shared_ptr<FakeWaveControl> control, const PcmFormat& format, WaveCallback callback)
    : control_(std::move(control)), format_(format), callback_(std::move(callback)) {
    control_->in = this;
}

FakeWaveIn::~FakeWaveIn() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (control_->in == this) control_->in = nullptr;
}

void FakeWaveIn::giveBack(WaveHeader* h) {
    Finish(h);
    if (callback_) callback_(h);
}

void FakeWaveIn::advance(uint64_t frames) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    // A stream that is not started neither advances its position nor consumes the capture source.
    if (!running_) return;
    uint64_t bytes = frames * format_.BlockAlign;
    // The position counts all captured time, including bytes dropped for lack of a buffer.
    position_ += bytes;
    auto& src = control_->captureSource;
    while (bytes > 0 && !queue_.empty()) {
        WaveHeader* h = queue_.front();
        const uint32_t have = h->BytesRecorded.load();
        const uint64_t take = std::min<uint64_t>(bytes, h->BufferLength - have);
        for (uint64_t i = 0; i < take; ++i) {
            // captureOffset lives in the shared control, so a later input stream continues in the
            // source where the last one stopped. Past the end of the source, zero bytes are
            // recorded.
            const size_t at = control_->captureOffset++;
            h->Data[have + i] = char(at < src.size() ? src[at] : 0);
        }
        h->BytesRecorded = have + uint32_t(take);
        bytes -= take;
        if (h->BytesRecorded.load() < h->BufferLength) break;
        queue_.pop_front();
        giveBack(h);
    }
    // For example, 10 frames at BlockAlign 2 are 20 bytes. A 16-byte header is filled and given
    // back, and the remaining 4 bytes only move captureOffset, keeping the source aligned with the
    // clock.
    control_->captureOffset += bytes; // captured with no buffer queued: dropped
}

int FakeWaveIn::prepare(WaveHeader* h) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failPrepare)) return rc;
    return WaveInStream::prepare(h);
}

int FakeWaveIn::addBuffer(WaveHeader* h) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (closed_) return kInvalidHandle;
    if (int rc = Take(control_->failAddBuffer)) return rc;
    if (int rc = admit(h); rc != kNoError) return rc;
    queue_.push_back(h);
    return kNoError;
}

int FakeWaveIn::start() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failStart)) return rc;
    running_ = true;
    return kNoError;
}

int FakeWaveIn::stop() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    running_ = false;
    // Only the front header, and only if it holds data, is given back. Empty headers stay queued
    // for the next start. stop has no injected failure and is not counted.
    if (!queue_.empty() && queue_.front()->BytesRecorded.load() > 0) {
        WaveHeader* h = queue_.front();
        queue_.pop_front();
        giveBack(h);
    }
    return kNoError;
}

int FakeWaveIn::reset() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failReset)) return rc;
    ++control_->resets;
    running_ = false;
    position_ = 0;
    std::deque<WaveHeader*> back;
    back.swap(queue_);
    // Every queued header is given back with whatever it recorded, possibly nothing.
    for (WaveHeader* h : back) giveBack(h);
    return kNoError;
}

int FakeWaveIn::close() {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    if (int rc = Take(control_->failClose)) return rc;
    // As with output, close refuses while headers are queued, and a reset returns them first.
    if (!queue_.empty()) return kStillPlaying;
    ++control_->closes;
    closed_ = true;
    if (control_->in == this) control_->in = nullptr;
    return kNoError;
}

int FakeWaveIn::positionBytes(uint64_t& bytes) {
    std::lock_guard<std::recursive_mutex> guard(control_->lock);
    bytes = position_;
    return kNoError;
}

} // namespace velmor::platform::wave
