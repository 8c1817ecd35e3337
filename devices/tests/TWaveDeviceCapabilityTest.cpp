/*
 * Checks the capability table filled from a fake backend: the device count is held at sixteen, a
 * failed query for one device zeroes only that device's entry, and a failed query for the wave
 * mapper leaves the count at zero. Each case sets its failures on a fresh backend before the table
 * is built from it, and every check is made after construction.
 */
#include "FakeWaveBackend.h"
#include "UnitTWaveDevCap.h"

#include <gtest/gtest.h>

using namespace velmor::platform::wave;
using velmor::TWaveDeviceCapability;

TEST(TWaveDeviceCapability, CountIsCappedAtSixteen) {
    FakeWaveBackend backend(20);
    TWaveDeviceCapability caps(backend);
    EXPECT_EQ(caps.DeviceCount, 16);
    // The last kept slot still has its name, so the cap drops devices 16 to 19 and nothing before
    // them.
    EXPECT_EQ(caps.OutCaps[15].Name, "Fake device 15");
    EXPECT_EQ(caps.MapperOutCaps.Mid, 1);
}

TEST(TWaveDeviceCapability, FailedQueries) {
    struct Case {
        const char* what;
        int failOut, failIn; // device whose query fails, -2 none
        int32_t count;
    } cases[] = {
        {"input of device 3", -2, 3, 5},
        {"output of device 0", 0, -2, 5},
        {"mapper input", -2, -1, 0},
        {"mapper output", -1, -2, 0},
    };
    for (const Case& c : cases) {
        FakeWaveBackend backend(5);
        // The mapper cases put -1 in a fail set, which no device index in the loop below can
        // match.
        if (c.failOut != -2) backend.control().failOutCaps.insert(c.failOut);
        if (c.failIn != -2) backend.control().failInCaps.insert(c.failIn);
        TWaveDeviceCapability caps(backend);
        EXPECT_EQ(caps.DeviceCount, c.count) << c.what;
        for (int i = 0; i < caps.DeviceCount; ++i) {
            EXPECT_EQ(caps.OutCaps[size_t(i)].Mid, i == c.failOut ? 0 : 1) << c.what << " out " << i;
            EXPECT_EQ(caps.InCaps[size_t(i)].Mid, i == c.failIn ? 0 : 1) << c.what << " in " << i;
        }
        // Slots past the count stay zeroed; after a mapper failure that means all sixteen.
        for (size_t i = size_t(caps.DeviceCount); i < 16; ++i) EXPECT_EQ(caps.OutCaps[i].Mid, 0) << c.what;
    }
}

TEST(TWaveDeviceCapability, NoDevices) {
    FakeWaveBackend backend(0);
    TWaveDeviceCapability caps(backend);
    EXPECT_EQ(caps.DeviceCount, 0);
    EXPECT_EQ(caps.MapperOutCaps.Mid, 0);
}
