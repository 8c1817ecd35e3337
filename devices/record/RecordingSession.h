#pragma once
// The recording engine: one recording from Ready to the closed file, without widgets. The recording dialog owns one
// session, hands it the request of its Ready command and drives it with Start, Pause, Stop and split requests; the
// session tells the dialog back through RecordHost.
//
// Threads. The capture thread takes the device's filled buffers in ring order (every filled one, however many the
// device finished at once), decides per 50 ms buffer whether it goes to the file, writes each half of the ring when
// its last buffer is in and only then gives the half back to the device, so that a fast device can never overwrite
// a buffer not yet written. The level thread reads the newest captured frame for the meter, the elapsed time and
// the noise measurement. Neither ever waits on the user-interface thread: what the dialog must show (per-buffer
// notices, levels, messages, the end) reaches it as posted calls carrying values. The flags below are atomics with
// one writer each; the next part's name passes under a lock.
//
// Failures. Every set-up failure of PrepareRecording shows its message and leaves nothing open. A device error
// during capture ends the loop ("Error Session: n,r"), a failed write ends it ("保存文件出错！"); in both cases what
// was kept is written as far as the disk allows, in whole frames, and the file is closed with a matching header. A
// named recording never outgrows the WAV size fields: it splits (when asked to) or stops with a message first; a
// temporary one stops before the largest document.

#include "Prompts.h"
#include "RecordFile.h"
#include "RecordRules.h"
#include "WaveBackend.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmor {
class TCueListManager;
}

namespace velmor::record {

// What the capture thread decided for buffer index (1..160): passed by value, the flag arrays are reused.
struct RecordBufferNotice {
    int32_t index = 0;
    bool sound = false;
    bool keep = false;
    uint64_t keptBytes = 0; // the recording's length after this buffer
};

struct RecordResult {
    bool ok = false;        // no write failed
    bool temporary = false; // bare PCM in a temporary file, for the document manager to adopt
    std::string recordedFileName;
    std::vector<std::string> parts; // every file written, the first one first
    uint64_t keptBytes = 0;         // bytes of audio in all files together
    TWaveFormatRecord format{};
};

// The dialog's side. Every method except post runs on the user-interface thread, called through post.
class RecordHost {
public:
    virtual ~RecordHost() = default;
    // Runs fn later on the user-interface thread. Called from the engine's threads; must neither block nor run fn
    // at once.
    virtual void post(std::function<void()> fn) = 0;
    virtual void bufferProcessed(const RecordBufferNotice&) {}
    virtual void showLevels(int /*left*/, int /*right*/) {}
    virtual void resetMeter() {}
    virtual void showElapsed(const std::string&) {}
    virtual void showNoise(const std::string&) {}
    // The capture thread has ended and the file is closed (after the cue question).
    virtual void recordingFinished(const RecordResult&) {}
};

struct RecordRequest {
    bool namedFile = false;
    std::string fileName;            // named recording: the file (blanks around it are trimmed)
    bool overwriteConfirmed = false; // the save dialog has just confirmed replacing this file
    std::string tempFolder;          // temporary recording: where the QZ_ file goes ("" = the default folder)
    std::string spaceFolder;         // whose file system's free space counts ("" = the recording's own folder)
    int deviceId = platform::wave::kWaveMapper;
    uint32_t channels = 2;
    uint32_t bitsPerSample = 16;
    std::string frequencyText = "44100"; // as typed: the session reads and checks it
    bool scheduleRunning = false;        // a bad file name is then refused silently
    int32_t viewFormat = 2;              // of the elapsed-time text
    bool instantMeter = false;           // meter method: the instant sample instead of the average
    bool splitAtLimit = false;           // a named recording reaching the WAV size limit goes on in a new part
};

class RecordingSession {
public:
    using FreeSpaceProbe = std::function<std::optional<uint64_t>(const std::string& folder)>;

    RecordingSession(RecordHost& host, Prompts& prompts, TCueListManager& cues,
                     platform::wave::WaveBackend& backend = platform::wave::CurrentWaveBackend());
    // Stops a recording still running and waits for its threads (no notice reaches the host afterwards).
    ~RecordingSession();
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // The Ready command: checks, file, device, ring, threads. False after a message (or silently, see request).
    bool PrepareRecording(const RecordRequest& request);
    void Start();
    void Pause();
    // Ends the capture loop; the rest (messages, file, the finished notice) follows through the host.
    void Stop();
    // Splits a named recording at the next half-ring write: the new part is nextFileName, or with "" the next
    // numbered name ("rec-1.wav", ...); a name already taken is skipped for the next free number.
    void RequestSplit(const std::string& nextFileName = {});

    void SetVoiceActivation(bool on, double thresholdDB, int32_t silenceReservedMs);
    // Starting a measurement starts its maximum at -96 dB.
    void SetNoiseMeasuring(bool on);
    // Refreshes the elapsed-time and noise texts (user-interface thread).
    void UpdateRecordDisplay();

    bool RecordingActive() const { return recordingActive_.load(); }
    bool ReadyOnly() const { return readyOnly_.load(); }
    bool KeepData() const { return keepData_.load(); }
    uint64_t KeptBytes() const { return keptBytes_.load(); }
    // Kept bytes the capture thread has not written yet (it writes a half of the ring at a time): with the size on
    // disk, the size the part being written has reached.
    uint64_t UnwrittenBytes() const {
        const uint64_t kept = keptBytes_.load(), written = written_.load();
        return kept > written ? kept - written : 0;
    }
    double NoiseLevelDB() const { return noiseLevelDB_.load(); }
    // Free space of the recording folder found at Ready: the space gauge's start.
    uint64_t FreeSpaceAtStart() const { return freeSpaceAtStart_; }
    const TWaveFormatRecord& RecordFormat() const { return format_; }
    CaptureSizes Sizes() const { return sizes_; }
    // The recording's first file (the named file, or the temporary one), set by PrepareRecording.
    const std::string& RecordedFileName() const { return recordedFileName_; }
    // Buffers the capture thread has taken so far.
    uint64_t ProcessedBuffers() const { return processed_.load(); }
    // A split asked for and not yet made by the capture thread.
    bool SplitPending() const;
    // The file being written now: the recording's first, or its newest part.
    std::string CurrentPart() const;

    // Tests: the free space of a folder, instead of the file system's.
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { freeSpace_ = std::move(probe); }
    // Tests, right after PrepareRecording: the recording counts as this many bytes long already (the file gets a
    // hole there), to reach the size limits quickly.
    void StartCountersAtForTest(uint64_t bytes);

private:
    struct LoopState {
        int index = 1;
        int error = 0;      // 1 releasing, 2 preparing again, 3 giving back a buffer failed
        int deviceCode = 0; // the device's result with it
        bool flushFailed = false;
    };

    bool checkFileName() const;
    bool checkFreeSpace();
    bool readFormat();
    bool openFile();
    bool openDevice();
    void releaseDevice();
    void closeFileAfterFailure();

    static void recordCallback(RecordingSession* self, platform::wave::WaveHeader* h);
    void captureMain();
    bool waitForBuffer(int index);
    bool processBuffer(LoopState& s);
    void keepDecision(int index, uint32_t bytes);
    int requeueHalf(int half, int& deviceCode);
    int flushHalfBuffer(int half);
    bool writeKept(int index);
    bool splitPart(std::string nextName);
    bool finishRecordingFile();
    void onCaptureEnded(bool ok);
    void saveCuesOfPart(const std::string& file, uint64_t start, uint64_t end) const;
    void postMessage(const std::string& caption, const std::string& text);

    void levelMain();
    void publishLevels(int left, int right);
    bool frameBehind(int& left, int& right);
    void stopLevelThread();

    RecordHost& host_;
    Prompts& prompts_;
    TCueListManager& cues_;
    platform::wave::WaveBackend& backend_;
    FreeSpaceProbe freeSpace_;

    RecordRequest request_;
    TWaveFormatRecord format_{};
    CaptureSizes sizes_;
    uint64_t freeSpaceAtStart_ = 0;

    std::unique_ptr<platform::wave::WaveInStream> in_;
    char* ring_ = nullptr;
    std::array<platform::wave::WaveHeader, kCaptureHeaders + 1> headers_; // 1..160
    std::array<uint8_t, kCaptureHeaders + 1> soundFlags_{}, keepFlags_{};
    std::array<uint32_t, kCaptureHeaders + 1> keptSizes_{};

    // Capture thread's, once running; read by others only after it ended.
    RecordFile file_;
    std::string recordedFileName_;
    std::vector<std::string> parts_;
    std::atomic<uint64_t> written_{0}; // bytes of audio in all parts; read by UnwrittenBytes
    uint64_t partStart_ = 0;           // where the current part begins in the recording
    int32_t silenceMs_ = 0;
    bool limitReached_ = false;

    mutable std::mutex splitLock_; // guards the four below
    bool splitPending_ = false;
    std::string currentPart_;
    std::string nextFileName_;
    int splitCounter_ = 1;

    std::atomic<bool> recordingActive_{false}, readyOnly_{false}, keepData_{false};
    std::atomic<bool> stopRequested_{false}, recordBufferDone_{false};
    std::atomic<bool> voiceActivation_{false}, noiseMeasuring_{false};
    std::atomic<double> voiceThresholdDB_{-40}, noiseLevelDB_{-96};
    std::atomic<int32_t> silenceReservedMs_{100};
    std::atomic<uint64_t> keptBytes_{0}, processed_{0};
    std::atomic<int> currentHalf_{1};

    std::mutex wakeLock_;
    std::condition_variable wake_;

    // The newest buffer taken and still held by the engine (0: none) and the one the device fills after it: the
    // level thread reads the frame 25 ms behind the newest captured one from these two.
    std::mutex ringLock_;
    int newest_ = 0;
    int filling_ = 0;

    std::atomic<bool> levelQuit_{false}, displayPending_{false};
    std::atomic<int> levelLeft_{0}, levelRight_{0};
    std::shared_ptr<std::atomic<bool>> alive_; // cleared when the session goes: posted calls then do nothing
    std::thread capture_, level_;
};

} // namespace velmor::record
