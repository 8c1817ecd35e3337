#pragma once
// The shapes the wave-device layer shares with its callers: the PCM format, the buffer header with its flags, the
// device capability records and the result codes. Shaped like the Windows wave interface the callers were written
// against, so that their error paths and texts stay as they are.

#include "WaveFormatRules.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace velmor::platform::wave {

// Result codes: 0 is success; the numbers of the Windows wave interface where one exists. Errors of ALSA itself are
// kAlsaErrorBase + errno, so that their text can still be looked up from the code alone.
enum : int {
    kNoError = 0,
    kError = 1,
    kBadDeviceId = 2,
    kAllocated = 4,
    kInvalidHandle = 5,
    kNoDriver = 6,
    kNoMemory = 7,
    kBadErrorNumber = 9,
    kInvalidFlag = 10,
    kInvalidParam = 11,
    kBadFormat = 32,
    kStillPlaying = 33,
    kUnprepared = 34,
    kAlsaErrorBase = 1000,
    kAlsaErrorEnd = 2000,
};

inline constexpr int kWaveMapper = -1;

// The contract's format record: a stream takes the formats documents have, made by MakeWaveFormat and refused
// (kBadFormat) unless IsValidWaveFormat holds.
using PcmFormat = TWaveFormatRecord;

// Header flags.
enum : uint32_t {
    kHeaderDone = 0x1, // played out (output) or filled / returned (input)
    kHeaderPrepared = 0x2,
    kHeaderInQueue = 0x10,
};

// One buffer handed to a device. The caller owns it and its memory; the device owns it from write/addBuffer until
// its done flag is set. Flags may be polled from any thread.
struct WaveHeader {
    char* Data = nullptr;
    uint32_t BufferLength = 0;
    std::atomic<uint32_t> BytesRecorded{0};
    std::atomic<uint32_t> Flags{0};
    uintptr_t User = 0;

    void clear() {
        Data = nullptr;
        BufferLength = 0;
        BytesRecorded = 0;
        Flags = 0;
        User = 0;
    }
    bool done() const { return Flags.load() & kHeaderDone; }
};

// Called once per finished header, on the stream's device thread (or, for the fake backend, the thread that advances
// its clock). It may only set flags, flip buffers or post a message: never call back into the same stream.
using WaveCallback = std::function<void(WaveHeader*)>;

// Format flags of the capability records: 11.025, 22.05 and 44.1 kHz, mono/stereo, 8/16 bits.
enum : uint32_t {
    kFormat1M08 = 0x1,
    kFormat1S08 = 0x2,
    kFormat1M16 = 0x4,
    kFormat1S16 = 0x8,
    kFormat2M08 = 0x10,
    kFormat2S08 = 0x20,
    kFormat2M16 = 0x40,
    kFormat2S16 = 0x80,
    kFormat4M08 = 0x100,
    kFormat4S08 = 0x200,
    kFormat4M16 = 0x400,
    kFormat4S16 = 0x800,
};
// Support flags of the output record.
enum : uint32_t {
    kSupportPitch = 0x1,
    kSupportPlaybackRate = 0x2,
    kSupportVolume = 0x4,
    kSupportLRVolume = 0x8,
    kSupportSync = 0x10,
    kSupportSampleAccurate = 0x20,
};

struct WaveOutCaps {
    uint16_t Mid = 0; // 0: the query failed
    uint16_t Pid = 0;
    uint32_t DriverVersion = 0; // major in bits 8..15, minor in 0..7
    std::string Name;           // friendly name
    std::string PcmName;        // what the backend opens
    uint32_t Formats = 0;
    uint16_t Channels = 0;
    uint32_t Support = 0;
};

struct WaveInCaps {
    uint16_t Mid = 0;
    uint16_t Pid = 0;
    uint32_t DriverVersion = 0;
    std::string Name;
    std::string PcmName;
    uint32_t Formats = 0;
    uint16_t Channels = 0;
};

// One entry of the device list: number i of the list is device i.
struct WaveDeviceEntry {
    std::string Name;    // friendly name, unique in the list
    std::string PcmName; // backend's own name
};

} // namespace velmor::platform::wave
