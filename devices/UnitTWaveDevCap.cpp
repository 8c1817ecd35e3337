/*
 * Reads what the wave mapper and each device report into fixed arrays, clearing everything first
 * so that a refresh leaves nothing from an earlier read; the one shared instance is built on its
 * first call.
 */
#include "UnitTWaveDevCap.h"

namespace velmor {

using namespace platform::wave;

TWaveDeviceCapability::TWaveDeviceCapability() { Refresh(CurrentWaveBackend()); }

TWaveDeviceCapability::TWaveDeviceCapability(WaveBackend& backend) { Refresh(backend); }

void TWaveDeviceCapability::Refresh(WaveBackend& backend) {
    DeviceCount = 0;
    MapperOutCaps = {};
    MapperInCaps = {};
    OutCaps.fill({});
    InCaps.fill({});
    const int32_t count = backend.deviceCount();
    if (count == 0) return;
    // Devices past kMaxDevices are left out: with 20 devices, only entries 0 to 15 are read.
    DeviceCount = count > kMaxDevices ? kMaxDevices : count;
    const int outRc = backend.outCaps(kWaveMapper, MapperOutCaps);
    const int inRc = backend.inCaps(kWaveMapper, MapperInCaps);
    // Either mapper query failing sets the count to zero, so the loop below reads no device entry.
    if (outRc != kNoError || inRc != kNoError) DeviceCount = 0;
    const auto list = backend.devices();
    for (int32_t i = 0; i < DeviceCount; ++i) {
        // A device that cannot say what it does still has its name in the list.
        if (backend.outCaps(i, OutCaps[size_t(i)]) != kNoError) {
            // Cleared first so that no field a failed query may have written remains beside the
            // name.
            OutCaps[size_t(i)] = {};
            OutCaps[size_t(i)].Name = list[size_t(i)].Name;
        }
        if (backend.inCaps(i, InCaps[size_t(i)]) != kNoError) {
            InCaps[size_t(i)] = {};
            InCaps[size_t(i)].Name = list[size_t(i)].Name;
        }
    }
}

TWaveDeviceCapability& WaveDeviceCapability() {
    static TWaveDeviceCapability instance;
    return instance;
}

} // namespace velmor
