#pragma once
// The machine's audio mixer, shaped like the Windows mixer interface the controls were written against: destination
// lines (speakers, wave input) with their source lines, controls found on a line by type, item texts of a selection
// control, and values read and written as one channel. A volume reads 0..65535 whatever the device's own range
// (MixerScale.h); a selection control reads one value per item, 1 for a chosen item.
// Every call answers a result code: kMixerNoError, kMixerInvalidLine/kMixerInvalidControl (1025, "no such control",
// which callers treat as an answer, not a failure) or kMixerError when the device failed. Changes, also those made by
// this process, come back as notices: from dispatch() when the poll descriptors are ready, or at once from the call
// that made the change. A notice may come twice; callers re-read, so that costs nothing. Nothing blocks waiting for
// a notice.
// One thread at a time; a backend's own threads never call back into the caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmor::platform::mixer {

constexpr int kMixerNoError = 0;
constexpr int kMixerError = 1;          // the device failed or went away
constexpr int kMixerInvalidLine = 1024; // no such line
constexpr int kMixerInvalidControl = 1025;

// Destination component types the controls look for.
constexpr uint32_t kComponentSpeakers = 4;
constexpr uint32_t kComponentWaveIn = 7;

// Control types.
constexpr uint32_t kControlVolume = 0x50030001;
constexpr uint32_t kControlMux = 0x70010001;   // a single choice of sources
constexpr uint32_t kControlMixer = 0x71010001; // any set of sources

constexpr uint32_t kVolumeMax = 65535;

struct MixerLine {
    uint32_t lineId = 0;
    uint32_t componentType = 0; // destinations only
    uint32_t channels = 1;
    uint32_t sourceCount = 0; // destinations only
    uint32_t controlCount = 0;
    std::string name;
};

struct MixerControl {
    uint32_t controlId = 0;
    uint32_t controlType = 0;
    uint32_t steps = 0;     // distinct values of a volume
    uint32_t itemCount = 0; // items of a selection control
    std::string name;
};

struct MixerNotice {
    enum Kind { LineChange, ControlChange } kind = ControlChange;
    uint32_t id = 0; // the line or control identifier
};

using MixerNoticeCallback = std::function<void(const MixerNotice&)>;

class MixerDevice {
public:
    virtual ~MixerDevice() = default;

    virtual std::string name() const = 0;
    virtual int destinationCount() = 0;
    virtual int destination(int index, MixerLine& line) = 0;
    virtual int source(int destinationIndex, int sourceIndex, MixerLine& line) = 0;
    virtual int controlByType(uint32_t lineId, uint32_t controlType, MixerControl& control) = 0;
    virtual int itemTexts(uint32_t controlId, std::vector<std::string>& texts) = 0;
    // A volume gives one value, a selection control one per item.
    virtual int values(uint32_t controlId, std::vector<uint32_t>& values) = 0;
    virtual int setValues(uint32_t controlId, const std::vector<uint32_t>& values) = 0;

    void setNoticeCallback(MixerNoticeCallback callback) { callback_ = std::move(callback); }
    // Descriptors to watch for reading; when one is ready, call dispatch(). Empty for backends that notify at once.
    virtual std::vector<int> pollDescriptors() { return {}; }
    virtual void dispatch() {}

protected:
    void notify(MixerNotice::Kind kind, uint32_t id) {
        if (callback_) callback_({kind, id});
    }

private:
    MixerNoticeCallback callback_;
};

enum class MixerBackend {
    Automatic, // the sound server through libpulse when the device's control is PulseAudio's, else ALSA
    Alsa,
    Pulse
};

// The mixer of an ALSA device name as the program stores it ("default", "hw:CARD=x", "plughw:CARD=x,0", "pulse").
// kMixerError with no device when there is none (a machine without a sound card or server).
int OpenMixer(const std::string& device, MixerBackend backend, std::unique_ptr<MixerDevice>& mixer);

// Tests put a fake in place of the real backends; an empty function restores them.
using MixerOpener = std::function<int(const std::string& device, std::unique_ptr<MixerDevice>& mixer)>;
void SetMixerOpener(MixerOpener opener);

// The ALSA control name that goes with a PCM name: "hw:CARD=x" for "plughw:CARD=x,0", the name itself otherwise.
std::string ControlNameOfDevice(const std::string& device);

} // namespace velmor::platform::mixer
