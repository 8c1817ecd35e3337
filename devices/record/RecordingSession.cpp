/*
 * Runs a recording session from the host's side: PrepareRecording checks the name, free space and
 * format, opens the output file, allocates the ring and queues every header on the input device,
 * then starts the capture and level threads. Start and Pause only switch whether captured buffers
 * are kept, while Stop and RequestSplit set flags that the capture thread acts on. Host work is
 * posted with a copy of alive_, so callbacks still queued after destruction do nothing. The
 * capture thread's end posts onCaptureEnded, which joins it and hands the result to the host.
 */
#include "RecordingSession.h"

#include "EngineCaptions.h"
#include "File.h"
#include "FileStatus.h"
#include "Length2Time.h"
#include "NewFile.h"
#include "SystemInfo.h"
#include "TCueListManager.h"
#include "TempFileNameGen.h"
#include "TypedRate.h"
#include "WaveFormat.h"

#include <cstdlib>

namespace velmor::record {

namespace wave = platform::wave;

namespace {

constexpr uint64_t kMinFreeBytes = 1024 * 1024;

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Example: "rec.wav" gives ".", "/rec.wav" gives "/", and "/a/b/rec.wav" gives "/a/b".
std::string folderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

RecordingSession::RecordingSession(RecordHost& host, Prompts& prompts, TCueListManager& cues,
                                   wave::WaveBackend& backend)
    : host_(host), prompts_(prompts), cues_(cues), backend_(backend),
      freeSpace_([](const std::string& folder) { return platform::freeDiskSpace(folder); }),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

// alive_ goes false before anything else so that posted callbacks skip this object; the ring is
// freed only after both threads are joined, as they read it.
RecordingSession::~RecordingSession() {
    alive_->store(false);
    Stop();
    if (capture_.joinable()) capture_.join();
    stopLevelThread();
    std::free(ring_);
}

// Callable from the capture thread: the prompt itself runs on the host through post.
void RecordingSession::postMessage(const std::string& caption, const std::string& text) {
    auto alive = alive_;
    host_.post([this, alive, caption, text] {
        if (*alive) prompts_.message(QString::fromStdString(caption), QString::fromStdString(text), PromptIcon::Error);
    });
}

// Rejects a blank name, a name ending in a slash, and a name whose folder is not an existing
// folder.
bool RecordingSession::checkFileName() const {
    const std::string name = trimmed(request_.fileName);
    return !name.empty() && name.back() != '/' &&
           platform::fileStatus(folderOf(name)).kind == platform::FileKind::Folder;
}

bool RecordingSession::checkFreeSpace() {
    std::string folder = request_.spaceFolder;
    if (folder.empty())
        folder = request_.namedFile            ? folderOf(trimmed(request_.fileName))
                 : request_.tempFolder.empty() ? DefaultTempFolder()
                                               : request_.tempFolder;
    const auto space = freeSpace_(folder);
    // A file system that cannot be asked does not stop the recording; the write fails cleanly if it is full.
    freeSpaceAtStart_ = space.value_or(0);
    if (space && *space < kMinFreeBytes) {
        prompts_.message(kErrorCaption, "已经没有可用的磁盘空间了！", PromptIcon::Error);
        return false;
    }
    return true;
}

bool RecordingSession::readFormat() {
    const std::optional<int32_t> rate = parseTypedRate(request_.frequencyText);
    const uint32_t channels = request_.channels;
    const uint32_t bits = request_.bitsPerSample;
    // The rate must parse to a positive number no larger than kMaxWaveSamplesPerSec; only then is
    // the format built and the ring sized.
    bool valid = rate && *rate > 0 && uint32_t(*rate) <= kMaxWaveSamplesPerSec;
    if (valid) {
        format_ = MakeWaveFormat(uint32_t(*rate), channels, bits);
        sizes_ = CaptureSizesOf(format_);
        // A rate so low that 50 ms hold no frame would give empty buffers and divide by zero downstream.
        valid = IsValidWaveFormat(format_) && sizes_.valid();
    }
    if (!valid) {
        prompts_.message(kErrorCaption, "无效数值", PromptIcon::Error);
        return false;
    }
    if (*rate > 48000 &&
        prompts_.ask({kWarningCaption, "你设定了大于48000赫兹的录音频率，有可能录音的结果不正确，是否继续？",
                      PromptIcon::Warning, PromptButtons::YesNo, std::nullopt, std::nullopt}) != PromptAnswer::Yes)
        return false;
    return true;
}

bool RecordingSession::openFile() {
    if (request_.namedFile) {
        const std::string name = trimmed(request_.fileName);
        auto rc = file_.createPart(name);
        if (rc == platform::CreateResult::Exists) {
            // The name is replaced, never written through: whatever has it (a link too) goes, then a new file.
            const bool replace =
                request_.overwriteConfirmed ||
                prompts_.question(kWarningCaption, QString::fromStdString("文件“" + name + "”已经存在，是否覆盖？")) ==
                    PromptAnswer::Yes;
            if (!replace) return false;
            platform::RemoveFile(name);
            // If something takes the name again in between, this second attempt is not Created and
            // the error below is shown.
            rc = file_.createPart(name);
        }
        if (rc != platform::CreateResult::Created) {
            prompts_.message(kFatalErrorCaption, "无法创建指定的目标文件，请检查文件名是否有误。", PromptIcon::Error);
            return false;
        }
    } else {
        std::string name;
        // MakeTempFileName reserves the name before it is opened; on any failure, a reserved name
        // is removed.
        if (!MakeTempFileName(request_.tempFolder, "QZ_", "TMP", 5, name) || !file_.openTemporary(name)) {
            if (!name.empty()) platform::RemoveFile(name);
            prompts_.message(kFatalErrorCaption, "无法创建暂时文件，请检查临时目录设定。", PromptIcon::Error);
            return false;
        }
    }
    recordedFileName_ = file_.path();
    parts_ = {recordedFileName_};
    // currentPart_ is read by CurrentPart from other threads, hence the lock.
    std::lock_guard<std::mutex> lock(splitLock_);
    currentPart_ = recordedFileName_;
    return true;
}

void RecordingSession::closeFileAfterFailure() {
    file_.close(format_);
    // A temporary file nobody will adopt would stay behind for ever.
    if (!request_.namedFile) platform::RemoveFile(recordedFileName_);
}

// Runs on the device's side for every finished header; notifying under wakeLock_ means a capture
// thread that has just checked its predicate cannot miss the wakeup.
void RecordingSession::recordCallback(RecordingSession* self, wave::WaveHeader*) {
    self->recordBufferDone_ = true;
    std::lock_guard<std::mutex> lock(self->wakeLock_);
    self->wake_.notify_all();
}

bool RecordingSession::openDevice() {
    const int rc = backend_.openIn(
        request_.deviceId, format_, [this](wave::WaveHeader* h) { recordCallback(this, h); }, in_);
    if (rc != wave::kNoError || !in_) {
        in_.reset();
        prompts_.message(kErrorCaption, "无法打开输入设备，请检查设定。", PromptIcon::Error);
        return false;
    }
    for (int i = 1; i <= kCaptureHeaders; ++i) {
        wave::WaveHeader& h = headers_[size_t(i)];
        h.clear();
        // Header i points into its half at (i - 1) mod 80 buffers: header 1 at ring_, header 2 at
        // ring_ + bufferSize, header 81 at ring_ + halfSize; index 0 is unused.
        h.Data = ring_ + (i <= kHalfHeaders ? 0 : sizes_.halfSize) + size_t((i - 1) % kHalfHeaders) * sizes_.bufferSize;
        h.BufferLength = sizes_.bufferSize;
        if (in_->prepare(&h) != wave::kNoError) {
            prompts_.message(kErrorCaption, "第一录音缓冲区准备出错。", PromptIcon::Error);
            return false;
        }
    }
    // The device receives all 160 buffers, both halves, before it is started.
    for (int i = 1; i <= kCaptureHeaders; ++i)
        if (in_->addBuffer(&headers_[size_t(i)]) != wave::kNoError) {
            prompts_.message(kErrorCaption, "添加第一缓冲区出错。", PromptIcon::Error);
            return false;
        }
    return true;
}

void RecordingSession::releaseDevice() {
    if (!in_) return;
    // reset hands back queued buffers before they are unprepared; with no device open, the method
    // returns at once, so every failure path may call it.
    in_->reset();
    for (int i = 1; i <= kCaptureHeaders; ++i) in_->unprepare(&headers_[size_t(i)]);
    in_->reset();
    in_->close();
    in_.reset();
}

bool RecordingSession::PrepareRecording(const RecordRequest& request) {
    // A capture thread not yet joined by onCaptureEnded, or an active recording, refuses a new
    // one.
    if (capture_.joinable() || recordingActive_) return false;
    request_ = request;
    if (request_.namedFile && !checkFileName()) {
        if (!request_.scheduleRunning) prompts_.message(kErrorCaption, "录音文件名无效，请修正！", PromptIcon::Error);
        return false;
    }
    if (!checkFreeSpace()) return false;
    cues_.RecordClear();
    recordingActive_ = false;
    readyOnly_ = false;
    if (!readFormat() || !openFile()) return false;

    {
        std::lock_guard<std::mutex> lock(splitLock_);
        splitCounter_ = 1;
        splitPending_ = false;
        nextFileName_.clear();
    }
    written_ = partStart_ = 0;
    silenceMs_ = 0;
    limitReached_ = false;
    currentHalf_ = 1;
    keptBytes_ = 0;
    processed_ = 0;
    recordBufferDone_ = false;
    stopRequested_ = false;
    // newest_ 0 tells the level thread that no buffer has been taken yet; the device fills header
    // 1 first.
    newest_ = 0;
    filling_ = 1;
    soundFlags_.fill(0);
    keepFlags_.fill(0);
    host_.showElapsed("00:00:00");

    std::free(ring_);
    // One zeroed block of two halves; freeing the previous ring first also covers a session that
    // is prepared again.
    ring_ = static_cast<char*>(std::calloc(2, sizes_.halfSize));
    if (!ring_) {
        prompts_.message(kErrorCaption, "内存不足，分配第一缓冲区失败。", PromptIcon::Error);
        closeFileAfterFailure();
        return false;
    }
    if (!openDevice()) {
        releaseDevice();
        closeFileAfterFailure();
        return false;
    }
    // From here the device runs, but buffers are dropped until Start sets keepData_.
    recordingActive_ = true;
    readyOnly_ = true;
    keepData_ = false;
    UpdateRecordDisplay();
    if (in_->start() != wave::kNoError) {
        prompts_.message(kErrorCaption, "未能开始录音。", PromptIcon::Error);
        recordingActive_ = false;
        releaseDevice();
        closeFileAfterFailure();
        return false;
    }
    levelQuit_ = false;
    capture_ = std::thread([this] { captureMain(); });
    level_ = std::thread([this] { levelMain(); });
    return true;
}

void RecordingSession::Start() {
    if (!recordingActive_) return;
    keepData_ = true;
    readyOnly_ = false;
}

void RecordingSession::Pause() {
    if (!recordingActive_) return;
    keepData_ = false;
    readyOnly_ = true;
}

// Also called by the capture thread when the size limit is reached; the flags are set before the
// notify so that a woken wait sees them.
void RecordingSession::Stop() {
    stopRequested_ = true;
    levelQuit_ = true;
    std::lock_guard<std::mutex> lock(wakeLock_);
    wake_.notify_all();
}

void RecordingSession::RequestSplit(const std::string& nextFileName) {
    // Temporary recordings are never split. An empty name lets splitPart pick the next numbered
    // part; the capture thread acts on the request when it next writes a half.
    if (!request_.namedFile) return;
    std::lock_guard<std::mutex> lock(splitLock_);
    splitPending_ = true;
    nextFileName_ = nextFileName;
}

bool RecordingSession::SplitPending() const {
    std::lock_guard<std::mutex> lock(splitLock_);
    return splitPending_;
}

std::string RecordingSession::CurrentPart() const {
    std::lock_guard<std::mutex> lock(splitLock_);
    return currentPart_;
}

void RecordingSession::SetVoiceActivation(bool on, double thresholdDB, int32_t silenceReservedMs) {
    voiceThresholdDB_ = thresholdDB;
    silenceReservedMs_ = silenceReservedMs;
    voiceActivation_ = on;
}

void RecordingSession::SetNoiseMeasuring(bool on) {
    // Starting at -96 lets the level thread's running maximum begin from the floor.
    if (on) noiseLevelDB_ = -96;
    noiseMeasuring_ = on;
}

void RecordingSession::StartCountersAtForTest(uint64_t bytes) {
    // The file offset, written_, partStart_ and keptBytes_ move together so that writeKept's size
    // limit sees a recording this long.
    file_.startDataAt(bytes);
    written_ = partStart_ = bytes;
    keptBytes_ = bytes;
}

void RecordingSession::UpdateRecordDisplay() {
    // The elapsed time is not refreshed while paused (readyOnly_ without keepData_).
    if (!readyOnly_ || keepData_) {
        std::string text;
        Length2Time(keptBytes_.load(), format_, request_.viewFormat, text);
        host_.showElapsed(text);
    }
    if (noiseMeasuring_) host_.showNoise(QString::number(noiseLevelDB_.load(), 'f', 3).toStdString());
}

bool RecordingSession::finishRecordingFile() {
    const bool ok = file_.close(format_);
    std::free(ring_);
    ring_ = nullptr;
    return ok;
}

void RecordingSession::saveCuesOfPart(const std::string& file, uint64_t start, uint64_t end) const {
    TCueList all;
    cues_.RecordGetList(all);
    TCueListManager part(prompts_);
    int32_t index = 0;
    for (TCueItem cue : all) {
        // Cues are picked by their start within the part's byte range [start, end), a negative
        // start counting as 0, and shifted to the part's origin. Example: with start 1000, cue
        // 1500..1700 becomes 500..700; an end before the part's start is raised to the new start.
        const auto at = uint64_t(std::max<int32_t>(cue.StartPos, 0));
        if (at < start || at >= end) continue;
        cue.StartPos = int32_t(at - start);
        cue.EndPos = int32_t(std::max<int64_t>(int64_t(cue.EndPos) - int64_t(start), cue.StartPos));
        part.RecordAdd(cue, index);
    }
    if (part.RecordGetCount() > 0) part.RecordSaveToFile(CueFileNameOf(file));
}

void RecordingSession::onCaptureEnded(bool ok) {
    // Runs on the host after captureMain's last step posted it, so the join waits only for that
    // thread to return.
    if (capture_.joinable()) capture_.join();
    RecordResult result;
    result.ok = ok;
    result.temporary = !request_.namedFile;
    result.recordedFileName = parts_.empty() ? std::string() : parts_.front();
    result.parts = parts_;
    result.keptBytes = written_;
    result.format = format_;
    // The last part's cues: only its own, counted from its start.
    if (request_.namedFile && !parts_.empty()) {
        TCueList all;
        cues_.RecordGetList(all);
        bool any = false;
        // Only cues starting in the last part count, and the user decides whether they are saved.
        for (const TCueItem& cue : all) any = any || uint64_t(std::max<int32_t>(cue.StartPos, 0)) >= partStart_;
        if (any && prompts_.question(kRemindCaption, "录音过程中产生了时间标记，是否保存？") == PromptAnswer::Yes)
            saveCuesOfPart(parts_.back(), partStart_, UINT64_MAX);
    }
    host_.recordingFinished(result);
}

} // namespace velmor::record
