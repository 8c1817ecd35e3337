#pragma once
// One open audio document: its PCM format, its data in memory or in a temporary file seen through a window,
// selection and view, file-information lists, saved state and the playback that runs on it.

#include "CriticalSections.h"
#include "EngineCaptions.h"
#include "FileOps.h"
#include "VelmorPlugInCommon.h"
#include "WaveFormat.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace velmor {

class Prompts;

// What a document hands the playback engine; the engine runs the play and position threads.
struct PlayRequest {
    int32_t DeviceNumber = -1;
    bool WithPositionThread = false; // a time label and a power meter were given
    int32_t ViewFormat = 0;
    TWaveObjectInfoAndData Info{};
    std::atomic<bool>* Playing = nullptr;
    std::atomic<bool>* Stopping = nullptr;
    std::atomic<bool>* Paused = nullptr;
    std::function<bool(int64_t offset, void* buffer)> ReadBlock; // fills one window of a temporary-file document
    const TWaveRegionRecord* Region = nullptr;
    const TWaveViewRecord* View = nullptr;
    const TWaveFormatRecord* Format = nullptr;
    std::function<void()> OnPlayStateChange; // called on the thread that started the playback
};

// One playback at a time. Start is refused while the threads of an earlier playback still run (Busy), whatever the
// shared play state says; StopAndWait asks the running playback to stop and waits for its threads, handling the
// events of the calling thread meanwhile, for at most timeoutMs.
class PlayEngine {
public:
    virtual ~PlayEngine() = default;
    virtual bool Start(const PlayRequest& request) = 0;
    virtual bool PauseDevice() = 0;
    virtual bool RestartDevice() = 0;
    virtual bool SetViewFormat(int32_t viewFormat) = 0; // false when no position thread runs
    virtual bool Busy() const { return false; }
    // Whether the running playback is the one whose request carried this playing flag (the document's).
    virtual bool BusyWith(const std::atomic<bool>* playing) const {
        (void)playing;
        return Busy();
    }
    // True when no playback is left running.
    virtual bool StopAndWait(int timeoutMs) {
        (void)timeoutMs;
        return !Busy();
    }
};

// Data handed to a document. In memory: Data holds the whole Length bytes (BufferSize at least Length). On disk: Data
// is one window of BufferSize bytes (whole frames) over DataFileName, a regular file holding at least Length bytes.
struct WaveData {
    bool InMemory = true;
    int64_t Length = 0;
    void* Data = nullptr; // malloc block
    int64_t BufferSize = 0;
    std::string DataFileName; // on disk only
};

// Whether the data must be whole frames of the format now, or a format that follows (in its own takeData call, with
// the data as it is then) decides that: a plug-in reports new data before the format that goes with it.
enum class FrameCheck { Now, WhenTheFormatFollows };

class TWaveObject {
public:
    explicit TWaveObject(Prompts& prompts);
    ~TWaveObject();
    TWaveObject(const TWaveObject&) = delete;
    TWaveObject& operator=(const TWaveObject&) = delete;

    void Reset(int32_t waveIndex);
    void CreateInfoLists();
    void FreeInfoLists();

    bool LoadRawFile(const std::string& fileName, const std::string& tempDir);
    bool SaveRawFile(const std::string& fileName);
    // The memory-or-disk setting in bytes: whole kilobytes, 0 to INT32_MAX / 1024 of them.
    static int64_t thresholdBytes(int64_t thresholdKB);
    bool OpenRaw(int64_t thresholdKB, const std::string& tempDir, const std::string& fileName);
    bool SaveRaw(const std::string& fileName);
    bool LoadFromTempFile(int64_t thresholdKB);

    bool LoadWindow(int64_t offset);
    bool StoreWindow(int64_t offset);
    bool ReadBlock(int64_t offset, void* buffer);
    bool WriteBlock(int64_t offset, const void* buffer);
    bool FreeData();

    // Moves bytes inside the data file, opened by the caller (overlap allowed), two seconds of audio at a time. Shows
    // nothing: the caller reports a failure in its own words.
    bool MoveFileData(platform::File& file, int64_t from, int64_t to, int64_t length);

    bool Play(PlayEngine* engine, int32_t deviceNumber, bool withPositionThread, int32_t viewFormat,
              std::function<void()> onPlayStateChange);
    bool SetViewFormat(int32_t viewFormat);
    bool PauseResume();
    bool Stop();
    // Before anything changes the document's data: stops its playback and waits until the play thread no longer
    // reads it (events are handled meanwhile). False when it still runs after the wait.
    static constexpr int kStopWaitMs = 3000;
    bool StopAndWait(int timeoutMs = kStopWaitMs);

    // The one way a document takes new data or a new format: checks that format and data are a document it can live
    // with (a valid format, the memory or disk rule of WaveData, sizes within the contract's 32-bit fields, whole
    // frames) and only then assigns them. False changes nothing. The block and file the document had before are the
    // caller's to free or keep; a window buffer it keeps keeps its window offset.
    bool takeData(const TWaveFormatRecord& format, const WaveData& data, FrameCheck frames = FrameCheck::Now);
    // The document's data as takeData takes it, for a change of the format alone.
    WaveData currentData() const;

    // The description a plug-in sees; false when the document does not fit the contract's 32-bit fields.
    bool Describe(TWaveObjectInfoAndData& out) const;
    void UpdateViewToWholeData();
    VTextList** InfoLists() { return FInfoListPointers.data(); }

    int32_t FWaveIndex = 0;
    TWaveFormatRecord FFormat{};
    std::string FDescription;
    std::string FFileName;
    bool FInMemory = true;
    int64_t FDataLength = 0;
    uint8_t* FData = nullptr; // malloc block: it may cross to and be freed by a plug-in
    int64_t FBufferSize = 0;
    std::string FDataFileName;
    int64_t FDataFileSize = 0;
    int64_t FWindowOffset = -1;
    bool FUntitled = true;
    bool FSaved = true;
    // Counts changes of the data for the drawing's summaries: raised by takeData and by whoever writes into the
    // data in place (the editing commands, undo and redo, a plug-in run).
    uint64_t FDataVersion = 0;
    TWaveRegionRecord FRegion{};
    TWaveViewRecord FView{};
    std::atomic<bool> FPlaying{false};
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FPaused{false};
    int64_t FMemoryThreshold = 0;
    std::function<void()> FOnPlayStateChange;

private:
    void error(const char* text, const char* caption = kErrorCaption);
    bool loadIntoMemory(platform::File& file, int64_t size);
    bool copyIntoNewDataFile(platform::File& source, int64_t size, const std::string& tempDir);
    bool transferWindow(int64_t offset, void* buffer, bool write);

    Prompts& prompts_;
    std::array<VTextList, kFileInfoListCount> FInfoLists{};
    std::array<VTextList*, kFileInfoListCount> FInfoListPointers{};
    PlayEngine* playEngine_ = nullptr;
    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace velmor
