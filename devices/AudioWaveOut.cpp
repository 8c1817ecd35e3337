/*
 * Plays PCM by pulling it from the owner: QueueBuffer takes a buffer from FFreeQueue, fills it
 * through OnNeedData, writes it to the device and moves it to FBusyQueue. When the device
 * finishes, its callback posts a TWaveOutDoneEvent, and WMWaveOutDone handles it on the object's
 * thread by recycling the buffer and refilling it. Open must come before Play. Close resets the
 * device, takes every busy buffer back and bumps FSession, so later notices from that opening are
 * ignored. Device failures become EWaveOut through Raise.
 */
#include "AudioWaveOut.h"

#include <QCoreApplication>
#include <QString>

namespace velmor {

using namespace platform::wave;

namespace {

// Four buffers of 65536 bytes each, allocated once by InitBuffers and reused by every play.
constexpr int32_t kBufferCount = 4;
constexpr int32_t kBufferSize = 0x10000;
constexpr size_t kErrorTextCapacity = 2048;

class TWaveOutDoneEvent : public QEvent {
public:
    TWaveOutDoneEvent(WaveHeader* header, uint64_t session)
        : QEvent(QEvent::Type(WM_WAVEOUTDONE)), Header(header), Session(session) {}
    WaveHeader* Header;
    uint64_t Session;
};

} // namespace

std::string WaveOutErrorText(int code) {
    std::string text;
    if (const int rc = WaveErrorText(code, text); rc != kNoError)
        return "Unknown error - waveOutGetErrorText: " + std::to_string(rc);
    // Longer texts are cut to kErrorTextCapacity - 1 characters, that is 2047.
    if (text.size() >= kErrorTextCapacity) text.resize(kErrorTextCapacity - 1);
    return text;
}

TWaveOut::TWaveOut(QObject* parentControl) : QObject(parentControl) {
    InitBuffers();
    FFormat = MakeWaveFormat(0, 2, 0); // differs from the first SetFormat, so that it queries the device
    // The query runs against FDeviceID's initializer, which is already kWaveMapper, so a refused
    // format throws EWaveOut out of the constructor.
    SetFormat(false, 44100, 16);
    SetDeviceID(kWaveMapper);
}

TWaveOut::~TWaveOut() {
    try {
        Close();
    } catch (const EWaveOut&) {
        // The stream is freed below all the same; its thread ends with it.
    }
    // If Close threw at the device close, it never reached its own reset of FHandle, so the stream
    // is released here.
    FHandle.reset();
}

void TWaveOut::InitBuffers() {
    FBuffersSent = 0;
    FBuffersQueued = 0;
    FFreeBuffers = 0;
    FBufferCount = kBufferCount;
    FBufferSize = kBufferSize;
    FFreeQueue.clear();
    FBusyQueue.clear();
    FBuffers.clear();
    for (int32_t i = 0; i < FBufferCount; ++i) {
        auto b = std::make_unique<TWaveBuffer>();
        b->Memory.resize(size_t(FBufferSize));
        b->Capacity = FBufferSize;
        FFreeQueue.push_back(b.get());
        FBuffers.push_back(std::move(b));
    }
}

void TWaveOut::Raise(const std::string& text, int code) { throw EWaveOut(text + WaveOutErrorText(code)); }

void TWaveOut::SetFormat(bool stereo, int32_t samplesPerSec, int32_t bitsPerSample) {
    const uint16_t channels = stereo ? 2 : 1;
    if (channels == FFormat.Channels && uint32_t(samplesPerSec) == FFormat.SamplesPerSec &&
        uint32_t(bitsPerSample) == FFormat.BitsPerSample)
        return;
    bool reopen = false;
    // An open device is closed and reopened with the new format, but only while idle; a change
    // during play throws instead.
    if (FOpened) {
        if (FPlaying) throw EWaveOut("Cannot change waveOut device parameters while playing");
        Close();
        reopen = true;
    }
    const PcmFormat format = MakeWaveFormat(uint32_t(samplesPerSec), channels, uint32_t(bitsPerSample));
    if (const int rc = CurrentWaveBackend().queryOut(FDeviceID, format); rc != kNoError) {
        // Worked example: a stereo, 44100 Hz, 16-bit format with AvgBytesPerSec of 176400 prints
        // as "Stereo; 44.1 KHz; 16 bits (1411 kb/s)".
        const QString head = QStringLiteral("Wave format not supported (%1; %2 KHz; %3 bits (%4 kb/s) - waveOutOpen: ")
                                 .arg(stereo ? "Stereo" : "Mono")
                                 .arg(QString::number(samplesPerSec / 1000.0, 'f', 1))
                                 .arg(bitsPerSample)
                                 .arg(int64_t(format.AvgBytesPerSec) * 8 / 1000);
        Raise(head.toStdString(), rc);
    }
    FFormat = format;
    if (reopen) Open();
}

void TWaveOut::Open() {
    if (FOpened) throw EWaveOut("WaveOut device already opened");
    // Each opening gets a new session, and the callback carries it, so notices from a closed
    // opening show up as stale in WMWaveOutDone.
    const uint64_t session = ++FSession;
    // The backend may call this from its own thread, so the header is handed to this object's
    // thread as a posted event rather than handled here.
    auto callback = [this, session](WaveHeader* h) {
        QCoreApplication::postEvent(this, new TWaveOutDoneEvent(h, session));
    };
    std::unique_ptr<WaveOutStream> stream;
    if (const int rc = CurrentWaveBackend().openOut(FDeviceID, FFormat, callback, stream); rc != kNoError) {
        FOpened = false;
        Raise("Unable to open wave device - waveOutOpen: ", rc);
    }
    FHandle = std::move(stream);
    FOpened = true;
}

void TWaveOut::Play() {
    // Counters restart for each play. The loop primes every free buffer and stops early once the
    // handler reports no data, because QueueBuffer then clears FPlaying.
    if (FPlaying || !OnNeedData) return;
    FBuffersSent = 0;
    FBuffersQueued = 0;
    FFreeBuffers = int32_t(FFreeQueue.size());
    FPlaying = true;
    while (!FFreeQueue.empty() && FPlaying) QueueBuffer();
}

bool TWaveOut::QueueBuffer() {
    if (FFreeQueue.empty()) return false;
    TWaveBuffer* b = FFreeQueue.front();
    FFreeQueue.pop_front();
    int32_t filled = OnNeedData(b->Memory.data(), b->Capacity);
    // Zero or less means the end of the data: the buffer goes back to the front of the free queue
    // unwritten and feeding stops. The buffers still busy then lead to OnStopped.
    if (filled <= 0) {
        FFreeQueue.push_front(b);
        FPlaying = false;
        return false;
    }
    // A handler that claims more than it was offered would have the device read past the buffer.
    if (filled > b->Capacity) filled = b->Capacity;
    b->Header.clear();
    b->Header.Data = b->Memory.data();
    b->Header.BufferLength = uint32_t(filled);
    // Without a stream, for example Play before Open, this reports kInvalidHandle and raises.
    const int prepared = FHandle ? FHandle->prepare(&b->Header) : kInvalidHandle;
    if (prepared != kNoError) {
        FFreeQueue.push_front(b);
        Raise("Cannot send wave buffer - waveOutPrepareHeader: ", prepared);
    }
    if (const int rc = FHandle->write(&b->Header); rc != kNoError) {
        FHandle->unprepare(&b->Header);
        FFreeQueue.push_front(b);
        Raise("Cannot send wave buffer - waveOutWrite: ", rc);
    }
    FBusyQueue.push_back(b);
    ++FBuffersSent;
    ++FBuffersQueued;
    FFreeBuffers = int32_t(FFreeQueue.size());
    if (OnBufferChange) OnBufferChange(this);
    return true;
}

bool TWaveOut::event(QEvent* e) {
    if (e->type() != QEvent::Type(WM_WAVEOUTDONE)) return QObject::event(e);
    auto* done = static_cast<TWaveOutDoneEvent*>(e);
    WMWaveOutDone(done->Header, done->Session);
    return true; // the owner may have scheduled this object's end in OnStopped
}

void TWaveOut::WMWaveOutDone(WaveHeader* header, uint64_t session) {
    // The notice is dropped if it comes from an older session, if the stream is gone, or if
    // nothing is outstanding.
    if (session != FSession || !FHandle || FBusyQueue.empty()) return;
    FHandle->unprepare(header);
    --FBuffersQueued;
    // The device finishes buffers in the order they were written.
    TWaveBuffer* b = FBusyQueue.front();
    FBusyQueue.pop_front();
    FFreeQueue.push_back(b);
    FFreeBuffers = int32_t(FFreeQueue.size());
    if (OnBufferChange) OnBufferChange(this);
    // Example: four buffers written, and the data ends at the first refill. That buffer returns to
    // the free queue, three stay busy, and OnStopped fires only when the third of them comes back.
    if (FPlaying) {
        try {
            QueueBuffer();
        } catch (const EWaveOut& error) {
            // Nobody is there to catch it: stop feeding, so that the preview still ends when the rest comes back.
            FLastError = error.what();
            FPlaying = false;
        }
        if (FPlaying || !FBusyQueue.empty()) return;
    } else if (!FBusyQueue.empty()) {
        return;
    }
    if (OnStopped) OnStopped(this);
}

void TWaveOut::Pause() {
    // Both Pause and Resume act only while FPlaying is set, so once the data has run out they do
    // nothing, even while buffers still play.
    if (!FPlaying) return;
    if (const int rc = FHandle->pause(); rc != kNoError) Raise("Unable to pause wave device - waveOutPause: ", rc);
}

void TWaveOut::Resume() {
    if (!FPlaying) return;
    if (const int rc = FHandle->restart(); rc != kNoError)
        Raise("Unable to unpause wave device - WaveOutRestart: ", rc);
}

void TWaveOut::Close() {
    if (!FOpened) return;
    FPlaying = false;
    FHandle->reset();
    if (const int rc = FHandle->close(); rc != kNoError) Raise("Cannot close waveOut - waveOutClose: ", rc);
    // The buffers the reset gave back are taken home now; their notices, still on the way, are dropped.
    ++FSession;
    // These buffers are unprepared here because their done notices now carry a stale session and
    // will never reach WMWaveOutDone.
    for (TWaveBuffer* b : FBusyQueue) {
        FHandle->unprepare(&b->Header);
        FFreeQueue.push_back(b);
    }
    FBusyQueue.clear();
    FBuffersQueued = 0;
    FFreeBuffers = int32_t(FFreeQueue.size());
    FHandle.reset();
    FOpened = false;
}

} // namespace velmor
