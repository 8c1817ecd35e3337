#pragma once
// A buffered wave-output player: it pulls PCM from its owner through OnNeedData, keeps four 64 KiB buffers with the
// device and refills one per buffer that comes back. Everything but the device's done notice runs on the thread
// that owns the object; the notice arrives there as a posted WM_WAVEOUTDONE event.

#include "WaveBackend.h"

#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmor {

class EWaveOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int WM_WAVEOUTDONE = 34002;

class TWaveOut : public QObject {
public:
    // Fills buffer (capacity bytes) and returns the bytes filled; 0 = no more data.
    using TNeedDataEvent = std::function<int32_t(char* buffer, int32_t capacity)>;
    using TNotifyEvent = std::function<void(TWaveOut* sender)>;

    // Mono, 44100 Hz, 16 bits on the mapper; raises EWaveOut when that format is refused.
    explicit TWaveOut(QObject* parentControl = nullptr);
    ~TWaveOut() override;

    void InitBuffers();
    void SetFormat(bool stereo, int32_t samplesPerSec, int32_t bitsPerSample);
    void SetDeviceID(int32_t deviceID) { FDeviceID = deviceID; }
    void Open();
    void Play();
    void Pause();
    void Resume();
    void Close();

    TNeedDataEvent OnNeedData;   // required for Play
    TNotifyEvent OnBufferChange; // after a buffer was written or came back
    // Playing has ended and the last buffer came back. Nothing of the component is touched after it returns; an
    // owner that frees the component from here uses deleteLater.
    TNotifyEvent OnStopped;

    const platform::wave::PcmFormat& Format() const { return FFormat; }
    int32_t DeviceID() const { return FDeviceID; }
    bool Opened() const { return FOpened; }
    bool Playing() const { return FPlaying; }
    int32_t BufferCount() const { return FBufferCount; }
    int32_t BufferSize() const { return FBufferSize; }
    int32_t BuffersSent() const { return FBuffersSent; }
    int32_t BuffersQueued() const { return FBuffersQueued; }
    int32_t FreeBuffers() const { return FFreeBuffers; }
    // The text of a failure while refilling from a done notice, where no caller is there to catch it.
    const std::string& LastError() const { return FLastError; }

protected:
    bool event(QEvent* e) override;

private:
    struct TWaveBuffer {
        std::vector<char> Memory;
        int32_t Capacity = 0;
        platform::wave::WaveHeader Header;
    };

    bool QueueBuffer();
    void WMWaveOutDone(platform::wave::WaveHeader* header, uint64_t session);
    void ReturnBuffer(TWaveBuffer* b);
    [[noreturn]] void Raise(const std::string& text, int code);

    platform::wave::PcmFormat FFormat;
    int32_t FDeviceID = platform::wave::kWaveMapper;
    bool FOpened = false;
    bool FPlaying = false;
    std::unique_ptr<platform::wave::WaveOutStream> FHandle;
    int32_t FBufferCount = 0;
    int32_t FBufferSize = 0;
    std::vector<std::unique_ptr<TWaveBuffer>> FBuffers;
    std::deque<TWaveBuffer*> FFreeQueue;
    std::deque<TWaveBuffer*> FBusyQueue;
    int32_t FBuffersSent = 0;
    int32_t FBuffersQueued = 0;
    int32_t FFreeBuffers = 0;
    // Done notices of an earlier opening carry an older session and are dropped.
    uint64_t FSession = 0;
    std::string FLastError;
};

// The device's text for a result code, or "Unknown error - waveOutGetErrorText: %d".
std::string WaveOutErrorText(int code);

} // namespace velmor
