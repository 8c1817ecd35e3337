#include "LockedFakeWaveBackend.h"

namespace platform::wave {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

class LockedWaveIn : public WaveInStream {
public:
    LockedWaveIn(std::shared_ptr<std::recursive_mutex> lock, std::unique_ptr<WaveInStream> inner,
                 std::shared_ptr<LockedFakeWaveBackend::PrepareFault> fault)
        : lock_(std::move(lock)), inner_(std::move(inner)), fault_(std::move(fault)) {}
    ~LockedWaveIn() override {
        Guard g(*lock_);
        inner_.reset();
    }
    int prepare(WaveHeader* h) override {
        Guard g(*lock_);
        if (fault_->countdown >= 0 && fault_->countdown-- == 0) return fault_->code;
        return inner_->prepare(h);
    }
    int addBuffer(WaveHeader* h) override {
        Guard g(*lock_);
        return inner_->addBuffer(h);
    }
    int start() override {
        Guard g(*lock_);
        return inner_->start();
    }
    int stop() override {
        Guard g(*lock_);
        return inner_->stop();
    }
    int reset() override {
        Guard g(*lock_);
        return inner_->reset();
    }
    int close() override {
        Guard g(*lock_);
        return inner_->close();
    }
    int positionBytes(uint64_t& bytes) override {
        Guard g(*lock_);
        return inner_->positionBytes(bytes);
    }

private:
    std::shared_ptr<std::recursive_mutex> lock_;
    std::unique_ptr<WaveInStream> inner_;
    std::shared_ptr<LockedFakeWaveBackend::PrepareFault> fault_;
};

class LockedWaveOut : public WaveOutStream {
public:
    LockedWaveOut(std::shared_ptr<std::recursive_mutex> lock, std::unique_ptr<WaveOutStream> inner)
        : lock_(std::move(lock)), inner_(std::move(inner)) {}
    ~LockedWaveOut() override {
        Guard g(*lock_);
        inner_.reset();
    }
    int prepare(WaveHeader* h) override {
        Guard g(*lock_);
        return inner_->prepare(h);
    }
    int write(WaveHeader* h) override {
        Guard g(*lock_);
        return inner_->write(h);
    }
    int pause() override {
        Guard g(*lock_);
        return inner_->pause();
    }
    int restart() override {
        Guard g(*lock_);
        return inner_->restart();
    }
    int reset() override {
        Guard g(*lock_);
        return inner_->reset();
    }
    int close() override {
        Guard g(*lock_);
        return inner_->close();
    }
    int positionBytes(uint64_t& bytes) override {
        Guard g(*lock_);
        return inner_->positionBytes(bytes);
    }

private:
    std::shared_ptr<std::recursive_mutex> lock_;
    std::unique_ptr<WaveOutStream> inner_;
};

} // namespace

LockedFakeWaveBackend::LockedFakeWaveBackend(int deviceCount)
    : lock_(std::make_shared<std::recursive_mutex>()), prepareFault_(std::make_shared<PrepareFault>()),
      fake_(deviceCount) {}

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
    stream = inner ? std::make_unique<LockedWaveOut>(lock_, std::move(inner)) : nullptr;
    return rc;
}

int LockedFakeWaveBackend::openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
                                  std::unique_ptr<WaveInStream>& stream) {
    Guard g(*lock_);
    std::unique_ptr<WaveInStream> inner;
    const int rc = fake_.openIn(deviceId, format, std::move(callback), inner);
    stream = inner ? std::make_unique<LockedWaveIn>(lock_, std::move(inner), prepareFault_) : nullptr;
    return rc;
}

} // namespace platform::wave
