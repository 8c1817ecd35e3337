// Loading libpulse on first use: a library that cannot be found and one without libpulse's functions both leave the
// sound-server mixer unavailable, said once on stderr, and the answer stays the same on later calls.
#include "PulseLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmor::platform::mixer;

namespace {

class PulseLibraryUnavailable : public ::testing::TestWithParam<const char*> {};

TEST_P(PulseLibraryUnavailable, IsNotAvailableSaidOnceAndStaysSo) {
    const std::string soname = GetParam();
    ::testing::internal::CaptureStderr();
    const PulseLibrary* first = LoadPulseLibrary(soname);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, nullptr);
    EXPECT_NE(said.find(soname), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadPulseLibrary(soname), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Libraries, PulseLibraryUnavailable,
                         ::testing::Values("libvelmor-no-such-pulse.so.0", // nothing of that name
                                           "libc.so.6"));                  // loads, but has no pa_ functions

TEST(PulseLibrary, TheInstalledLibpulseHasEveryFunctionTheMixerCallsAndIsLoadedOnce) {
    const PulseLibrary* pa = LoadPulseLibrary();
    ASSERT_NE(pa, nullptr) << "libpulse0 is missing: scripts/setup-debian installs it";
    EXPECT_EQ(LoadPulseLibrary("libpulse.so.0"), pa);
}

} // namespace
