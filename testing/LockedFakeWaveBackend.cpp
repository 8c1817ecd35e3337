/*
 * Wraps a FakeWaveBackend so that every backend call, every stream call and each stream's
 * destruction run under one recursive mutex shared with the test's advance, withControl and
 * inputRunning. Open streams come back wrapped in Locked subclasses holding the same lock.
 * LockedWaveIn also consults a PrepareFault shared by every input stream from this backend, which
 * failInputPrepareAfter arms. Because the callbacks run inside advance, they too run under this
 * lock.
 */
#include "LockedFakeWaveBackend.h"

#include <utility>

namespace velmor::platform::wave {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// A stream of the fake whose every call, and its closing, runs under the backend's lock.
template <class Stream> class Locked : public Stream {
public:
    Locked(std::shared_ptr<std::recursive_mutex> lock, std::unique_ptr<Stream> inner)
        : lock_(std::move(lock)), inner_(std::move(inner)) {}
    ~Locked() override {
        Guard g(*lock_);
        // The inner stream is destroyed under the lock, so its unregistering from the control
        // cannot overlap an advance on another thread.
        inner_.reset();
    }
    int reset() override { return call(&Stream::reset); }
    int close() override { return call(&Stream::close); }
    int positionBytes(uint64_t& bytes) override { return call(&Stream::positionBytes, bytes); }

protected:
    template <class Member, class... Args> int call(Member member, Args&&... args) {
        Guard g(*lock_);
        // The call goes through the base-class member pointer, so it dispatches virtually to the
        // fake's override.
        return (inner_.get()->*member)(std::forward<Args>(args)...);
    }
    Guard guard() const { return Guard(*lock_); }
    Stream& inner() const { return *inner_; }

private:
    std::shared_ptr<std::recursive_mutex> lock_;
    std::unique_ptr<Stream> inner_;
};

class LockedWaveIn : public Locked<WaveInStream> {
public:
    LockedWaveIn(std::shared_ptr<std::recursive_mutex> lock, std::unique_ptr<WaveInStream> inner,
                 std::shared_ptr<LockedFakeWaveBackend::PrepareFault> fault)
        : Locked(std::move(lock), std::move(inner)), fault_(std::move(fault)) {}
    int prepare(WaveHeader* h) override {
        Guard g = guard();
        // The countdown counts the calls that still succeed. failInputPrepareAfter(2, code) lets
        // two prepares pass (2→1, 1→0), fails the third (0→-1), and lets all later ones pass while
        // the countdown stays negative.
        if (fault_->countdown >= 0 && fault_->countdown-- == 0) return fault_->code;
        return inner().prepare(h);
    }
    int addBuffer(WaveHeader* h) override { return call(&WaveInStream::addBuffer, h); }
    int start() override { return call(&WaveInStream::start); }
    int stop() override { return call(&WaveInStream::stop); }

private:
    std::shared_ptr<LockedFakeWaveBackend::PrepareFault> fault_;
};

class LockedWaveOut : public Locked<WaveOutStream> {
public:
    using Locked::Locked;
    int prepare(WaveHeader* h) override { return call(&WaveOutStream::prepare, h); }
    int write(WaveHeader* h) override { return call(&WaveOutStream::write, h); }
    int pause() override { return call(&WaveOutStream::pause); }
    int restart() override { return call(&WaveOutStream::restart); }
};

} // namespace

LockedFakeWaveBackend::LockedFakeWaveBackend(int deviceCount)
    : lock_(std::make_shared<std::recursive_mutex>()), prepareFault_(std::make_shared<PrepareFault>()),
      fake_(deviceCount) {}

// The countdown is shared by all input streams, open or opened later, so the calls counted span
// streams.
void LockedFakeWaveBackend::failInputPrepareAfter(int calls, int code) {
    Guard g(*lock_);
    prepareFault_->countdown = calls;
    prepareFault_->code = code;
}

void LockedFakeWaveBackend::advance(uint64_t frames) {
    Guard g(*lock_);
    fake_.advance(frames);
}

void LockedFakeWaveBackend::withControl(const std::function<void(FakeWaveControl&)>& f) {
    Guard g(*lock_);
    f(fake_.control());
}

bool LockedFakeWaveBackend::inputRunning() {
    Guard g(*lock_);
    // This reads only the most recently opened input stream that is still open. With none open, it
    // gives false.
    return fake_.control().in && fake_.control().in->running();
}

std::vector<WaveDeviceEntry> LockedFakeWaveBackend::devices() {
    Guard g(*lock_);
    return fake_.devices();
}

int LockedFakeWaveBackend::outCaps(int deviceId, WaveOutCaps& caps) {
    Guard g(*lock_);
    return fake_.outCaps(deviceId, caps);
}

int LockedFakeWaveBackend::inCaps(int deviceId, WaveInCaps& caps) {
    Guard g(*lock_);
    return fake_.inCaps(deviceId, caps);
}

int LockedFakeWaveBackend::queryOut(int deviceId, const PcmFormat& format) {
    Guard g(*lock_);
    return fake_.queryOut(deviceId, format);
}

int LockedFakeWaveBackend::openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                                   std::unique_ptr<WaveOutStream>& stream) {
    Guard g(*lock_);
    std::unique_ptr<WaveOutStream> inner;
    const int rc = fake_.openOut(deviceId, format, std::move(callback), inner);
    // The fake's code is passed through, and a failed open leaves stream empty rather than
    // wrapping nothing.
    stream = inner ? std::make_unique<LockedWaveOut>(lock_, std::move(inner)) : nullptr;
    return rc;
}

int LockedFakeWaveBackend::openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
                                  std::unique_ptr<WaveInStream>& stream) {
    Guard g(*lock_);
    std::unique_ptr<WaveInStream> inner;
    const int rc = fake_.openIn(deviceId, format, std::move(callback), inner);
    // The input wrapper also gets the shared fault, so failInputPrepareAfter takes effect even on
    // streams already open.
    stream = inner ? std::make_unique<LockedWaveIn>(lock_, std::move(inner), prepareFault_) : nullptr;
    return rc;
}

} // namespace velmor::platform::wave
