#pragma once
// What the wave mapper and each wave device can do, read once for the device-information dialog.

#include "WaveBackend.h"

#include <array>
#include <cstdint>

namespace velmor {

class TWaveDeviceCapability {
public:
    static constexpr int32_t kMaxDevices = 16;

    // Reads the current backend's devices.
    TWaveDeviceCapability();
    explicit TWaveDeviceCapability(platform::wave::WaveBackend& backend);

    void Refresh(platform::wave::WaveBackend& backend);

    int32_t DeviceCount = 0;
    platform::wave::WaveOutCaps MapperOutCaps;
    platform::wave::WaveInCaps MapperInCaps;
    // Entry i of both arrays describes device i; Mid 0 marks a query that failed (the name is then still there).
    std::array<platform::wave::WaveOutCaps, kMaxDevices> OutCaps;
    std::array<platform::wave::WaveInCaps, kMaxDevices> InCaps;
};

// The one instance of the program, filled on first use (probing every device takes a while, so not at start-up
// unless someone asks then).
TWaveDeviceCapability& WaveDeviceCapability();

} // namespace velmor
