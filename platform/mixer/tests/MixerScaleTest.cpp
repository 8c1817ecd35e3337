// The scaling between a device's volume range and 0..65535, over the ranges real devices have: an HDA codec's
// 0..87, PulseAudio's 0..65536 and a dB range of -102.39..0 in hundredths.
#include "MixerScale.h"
#include "Mixer.h"

#include <gtest/gtest.h>

using namespace velmor::platform::mixer;

namespace {

struct Range {
    int64_t min, max;
};

class MixerScaleTest : public ::testing::TestWithParam<Range> {};

TEST_P(MixerScaleTest, EndsMapToEndsAndAValueReadBackSurvivesAnotherWrite) {
    const auto [min, max] = GetParam();
    EXPECT_EQ(ScaleToMixer(min, min, max), 0u);
    EXPECT_EQ(ScaleToMixer(max, min, max), kVolumeMax);
    EXPECT_EQ(ScaleFromMixer(0, min, max), min);
    EXPECT_EQ(ScaleFromMixer(kVolumeMax, min, max), max);
    for (uint32_t v = 0; v <= kVolumeMax; ++v) {
        // What the bar shows after a write is what the device kept; writing that again changes nothing.
        const uint32_t shown = ScaleToMixer(ScaleFromMixer(v, min, max), min, max);
        ASSERT_EQ(ScaleToMixer(ScaleFromMixer(shown, min, max), min, max), shown) << v;
        // A range at least as fine as the bar keeps every bar value.
        if (max - min >= int64_t(kVolumeMax)) { ASSERT_EQ(shown, v); }
    }
    // A range coarser than the bar keeps every device value.
    if (max - min <= int64_t(kVolumeMax)) {
        for (int64_t raw = min; raw <= max; ++raw) {
            ASSERT_EQ(ScaleFromMixer(ScaleToMixer(raw, min, max), min, max), raw);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RealRanges, MixerScaleTest,
                         ::testing::Values(Range{0, 87}, Range{0, 65536}, Range{-10239, 0}, Range{0, 65535}));

TEST(MixerScale, ValuesOutsideTheRangeAreClampedAndAnEmptyRangeReadsZero) {
    EXPECT_EQ(ScaleToMixer(100, 0, 87), kVolumeMax);
    EXPECT_EQ(ScaleToMixer(-5, 0, 87), 0u);
    EXPECT_EQ(ScaleFromMixer(70000, 0, 87), 87);
    EXPECT_EQ(ScaleToMixer(3, 3, 3), 0u);
    EXPECT_EQ(ScaleFromMixer(500, 3, 3), 3);
}

TEST(MixerScale, HalfwayIsTheMiddleOfTheRange) {
    EXPECT_EQ(ScaleToMixer(32768, 0, 65536), 32768u);  // 32767.5 rounds up
    EXPECT_EQ(ScaleToMixer(-5120, -10239, 0), 32764u); // nearest to 5119/10239 of 65535
}

TEST(MixerControlName, APcmNameGivesItsCardsControl) {
    const std::pair<const char*, const char*> cases[] = {{"plughw:CARD=PCH,DEV=0", "hw:CARD=PCH"},
                                                         {"hw:1,0", "hw:1"},
                                                         {"plughw:0", "hw:0"},
                                                         {"pulse", "pulse"},
                                                         {"default", "default"},
                                                         {"", "default"}};
    for (const auto& [device, control] : cases) EXPECT_EQ(ControlNameOfDevice(device), control) << device;
}

TEST(MixerOpen, AControlThatDoesNotExistGivesNoMixer) {
    std::unique_ptr<MixerDevice> mixer;
    EXPECT_EQ(OpenMixer("hw:CARD=NoSuchVelmorCard", MixerBackend::Alsa, mixer), kMixerError);
    EXPECT_EQ(mixer, nullptr);
}

} // namespace
