// The capture thread of RecordingSession: takes the filled buffers in ring order, keeps or drops each, writes the
// halves, splits parts and closes the file.

#include "RecordingSession.h"

#include "EngineCaptions.h"
#include "WaveFormat.h"

namespace velmor::record {

namespace wave = platform::wave;

namespace {

constexpr const char* kSaveFailed = "保存文件出错！";
constexpr const char* kLimitReached = "录音文件已达到最大长度，录音已停止。";

} // namespace

bool RecordingSession::waitForBuffer(int index) {
    wave::WaveHeader& h = headers_[size_t(index)];
    std::unique_lock<std::mutex> lock(wakeLock_);
    // The flag of the header itself decides, so that buffers finished together are all taken, one by one.
    wake_.wait(lock, [&] { return stopRequested_.load() || h.done(); });
    recordBufferDone_ = false;
    return !stopRequested_.load();
}

void RecordingSession::keepDecision(int i, uint32_t bytes) {
    const auto at = size_t(i);
    if (!keepData_) {
        keepFlags_[at] = soundFlags_[at] = 0;
        silenceMs_ = 0;
        return;
    }
    if (!voiceActivation_) {
        keepFlags_[at] = soundFlags_[at] = 1;
        silenceMs_ = 0;
        keptBytes_ += bytes;
        return;
    }
    float left = -96, right = -96;
    const bool measured = bytes > 0 && BufferRMS(headers_[at].Data, bytes, format_, left, right);
    const double threshold = voiceThresholdDB_.load();
    const bool sound = measured && (left >= threshold || right >= threshold);
    soundFlags_[at] = sound;
    if (sound) {
        keepFlags_[at] = 1;
        silenceMs_ = 0;
        keptBytes_ += bytes;
        return;
    }
    // Compared before adding: after sound, (reserved div 50) + 1 silent buffers are still kept.
    if (silenceMs_ > silenceReservedMs_.load()) {
        keepFlags_[at] = 0;
    } else {
        keepFlags_[at] = 1;
        keptBytes_ += bytes;
    }
    silenceMs_ += kBufferMs;
}

bool RecordingSession::processBuffer(LoopState& s) {
    const int i = s.index;
    wave::WaveHeader& h = headers_[size_t(i)];
    const uint32_t recorded = h.BytesRecorded.load();
    const uint32_t bytes = format_.BlockAlign ? recorded - recorded % format_.BlockAlign : recorded;
    if (const int rc = in_->unprepare(&h); rc != wave::kNoError) {
        s.error = 1;
        s.deviceCode = rc;
        return false;
    }
    keptSizes_[size_t(i)] = bytes;
    keepDecision(i, bytes);
    const int half = i > kHalfHeaders ? 2 : 1;
    currentHalf_ = half;
    {
        std::lock_guard<std::mutex> lock(ringLock_);
        newest_ = bytes >= format_.BlockAlign ? i : 0;
        filling_ = i % kCaptureHeaders + 1;
    }
    ++processed_;
    const RecordBufferNotice notice{i, soundFlags_[size_t(i)] != 0, keepFlags_[size_t(i)] != 0, keptBytes_.load()};
    auto alive = alive_;
    host_.post([this, alive, notice] {
        if (*alive) host_.bufferProcessed(notice);
    });
    s.index = i % kCaptureHeaders + 1;
    if (i != kHalfHeaders && i != kCaptureHeaders) return true;
    if (flushHalfBuffer(half) != 0) {
        s.flushFailed = true;
        return false;
    }
    if (stopRequested_) return true;
    // Only a written half goes back to the device: a fast device would otherwise refill it before the write.
    if (const int error = requeueHalf(half, s.deviceCode); error != 0) {
        s.error = error;
        return false;
    }
    return true;
}

int RecordingSession::requeueHalf(int half, int& deviceCode) {
    std::lock_guard<std::mutex> lock(ringLock_);
    newest_ = 0; // the level thread must not read what the device is about to overwrite
    const int first = half == 1 ? 1 : kHalfHeaders + 1;
    for (int i = first; i < first + kHalfHeaders; ++i) {
        wave::WaveHeader& h = headers_[size_t(i)];
        h.BytesRecorded = 0;
        h.Flags = 0;
        if (const int rc = in_->prepare(&h); rc != wave::kNoError) {
            deviceCode = rc;
            return 2;
        }
        if (const int rc = in_->addBuffer(&h); rc != wave::kNoError) {
            deviceCode = rc;
            return 3;
        }
    }
    return 0;
}

bool RecordingSession::writeKept(int i) {
    const uint32_t size = keptSizes_[size_t(i)];
    const char* data = headers_[size_t(i)].Data;
    const uint64_t limit = request_.namedFile ? kMaxWavFileBytes - kWavHeaderBytes : uint64_t(kMaxDocumentBytes);
    if (file_.dataBytes() + size > limit) {
        if (request_.namedFile && request_.splitAtLimit && file_.dataBytes() > 0) {
            if (!splitPart({})) return false;
        } else {
            // Nothing more fits: the rest of the recording is dropped and the loop told to stop.
            if (!limitReached_) postMessage(kRemindCaption, kLimitReached);
            limitReached_ = true;
            keptBytes_ -= size;
            Stop();
            return true;
        }
    }
    if (!file_.append(data, size)) return false;
    written_ += size;
    return true;
}

int RecordingSession::flushHalfBuffer(int half) {
    for (int j = half == 1 ? 1 : kHalfHeaders + 1, end = j + kHalfHeaders; j < end; ++j) {
        if (!keepFlags_[size_t(j)]) continue;
        keepFlags_[size_t(j)] = 0;
        if (!writeKept(j)) return 1;
    }
    if (stopRequested_) return 0;
    std::string next;
    {
        std::lock_guard<std::mutex> lock(splitLock_);
        if (!splitPending_) return 0;
        next = std::move(nextFileName_);
        nextFileName_.clear();
    }
    const bool split = splitPart(std::move(next));
    // Pending until the new part is the current one: the dialog's timer would otherwise see the full old part with
    // no split pending and ask for a second one.
    std::lock_guard<std::mutex> lock(splitLock_);
    splitPending_ = false;
    return split ? 0 : 1;
}

bool RecordingSession::splitPart(std::string next) {
    const std::string finished = file_.path();
    if (!file_.close(format_)) return false;
    const uint64_t start = partStart_, end = written_;
    auto alive = alive_;
    host_.post([this, alive, finished, start, end] {
        if (*alive) saveCuesOfPart(finished, start, end);
    });
    for (int attempt = 0; attempt < 10000; ++attempt) {
        if (next.empty()) {
            std::lock_guard<std::mutex> lock(splitLock_);
            next = SplitPartName(recordedFileName_, splitCounter_++);
        }
        const auto rc = file_.createPart(next);
        if (rc == platform::CreateResult::Created) {
            parts_.push_back(next);
            std::lock_guard<std::mutex> lock(splitLock_);
            currentPart_ = next;
            partStart_ = written_;
            return true;
        }
        if (rc == platform::CreateResult::Failed) return false;
        next.clear(); // taken: never overwritten, the next number is tried
    }
    return false;
}

void RecordingSession::captureMain() {
    LoopState s;
    while (!stopRequested_) {
        if (!waitForBuffer(s.index)) break;
        if (!processBuffer(s)) break;
    }
    in_->stop();
    // Buffers the device filled before the stop still belong to the recording; the one it was filling does not.
    for (int n = 0; n < kCaptureHeaders && s.error == 0 && !s.flushFailed; ++n) {
        const wave::WaveHeader& h = headers_[size_t(s.index)];
        if (!h.done() || h.BytesRecorded.load() != h.BufferLength || !(h.Flags.load() & wave::kHeaderPrepared)) break;
        if (!processBuffer(s)) break;
    }
    if (s.error != 0)
        postMessage("Error", "Error Session: " + std::to_string(s.error) + "," + std::to_string(s.deviceCode));
    stopLevelThread();
    recordingActive_ = false;
    releaseDevice();
    if (s.flushFailed) {
        postMessage(kErrorCaption, kSaveFailed);
    } else {
        const int last = currentHalf_.load();
        const bool first = flushHalfBuffer(last) == 0;
        if (!first || flushHalfBuffer(3 - last) != 0) postMessage(kErrorCaption, kSaveFailed);
    }
    const bool ok = finishRecordingFile();
    readyOnly_ = false;
    keepData_ = false;
    auto alive = alive_;
    host_.post([this, alive, ok] {
        if (*alive) onCaptureEnded(ok);
    });
}

} // namespace velmor::record
