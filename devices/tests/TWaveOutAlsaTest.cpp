// The player on real ALSA: a clip played to a file PCM arrives there byte for byte.

#include "AlsaTestConfig.h"
#include "AudioWaveOut.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace wavetest = velmor::wavetest;

using namespace velmor::platform::wave;
using velmor::TWaveOut;

TEST(TWaveOutAlsa, ClipArrivesInTheFilePcmExactly) {
    const wavetest::AlsaTestConfig config = wavetest::InstallAlsaTestConfig();
    // With no fake installed, the player and CurrentWaveBackend() below use the platform's own
    // backend.
    SetWaveBackend(nullptr);
    std::vector<char> clip(150001);
    // 150001 bytes is not a whole number of buffers, and a pattern of period 253 means a buffer
    // that is lost, repeated or out of place changes the bytes compared at the end.
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = char(i % 253);
    size_t offset = 0;
    int stopped = 0;
    {
        TWaveOut player;
        player.OnNeedData = [&](char* buffer, int32_t capacity) {
            // Once offset reaches the end, take is 0, which tells the player there is no more
            // data.
            const size_t take = std::min(size_t(capacity), clip.size() - offset);
            std::copy_n(clip.data() + offset, take, buffer);
            offset += take;
            return int32_t(take);
        };
        player.OnStopped = [&](TWaveOut*) { ++stopped; };
        player.SetFormat(false, 22050, 8);
        player.SetDeviceID(FindWaveDevice(CurrentWaveBackend(), wavetest::AlsaTestConfig::kTapName));
        // Stops the test when the tap device is not found rather than playing elsewhere.
        ASSERT_GE(player.DeviceID(), 1);
        player.Open();
        player.Play();
        // The stop notice comes through the event loop, so events are pumped for at most 30
        // seconds while waiting for it.
        QDeadlineTimer deadline(30000);
        while (!stopped && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(stopped, 1);
        player.Close();
    }
    // The scope above has already closed and destroyed the player before the file is read.
    const auto played = velmor::test::readBytes<char>(config.tapFile);
    EXPECT_EQ(played, clip);
}
