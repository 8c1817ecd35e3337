// A clip previewed on real ALSA arrives in the file PCM byte for byte and the preview ends by itself.

#include "AlsaTestConfig.h"
#include "ScriptedPrompts.h"
#include "TInternalClipboard.h"
#include "TWaveOutClipPlayer.h"
#include "TestFiles.h"
#include "WaveBackend.h"
#include "WaveFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace velmor;

TEST(ClipPreviewAlsa, PreviewPlaysTheClipIntoTheFilePcm) {
    const wavetest::AlsaTestConfig config = wavetest::InstallAlsaTestConfig();
    // The backend is reset before the device lookup below, so FindWaveDevice searches the backend
    // that CurrentWaveBackend then reports.
    platform::wave::SetWaveBackend(nullptr);
    ScriptedPrompts prompts;
    TInternalClipboard clip(prompts, {MakeWaveOutClipPlayer, nullptr});
    clip.SetTempDir(config.folder);
    // 64 KB is 65536 bytes, and the tone is 2 × 30000 samples × 2 bytes = 120000 bytes, so the
    // clip goes to a clip file, as the assert below checks.
    clip.SetThreshold(64);
    clip.SetDevice(
        platform::wave::FindWaveDevice(platform::wave::CurrentWaveBackend(), wavetest::AlsaTestConfig::kTapName));
    ASSERT_GE(clip.DeviceNumber, 1);
    std::vector<int16_t> tone(2 * 30000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((i * 997) % 20000 - 10000);
    ASSERT_TRUE(clip.CopyFromMemory(MakeWaveFormat(44100, 2, 16), tone.data(), 0, int64_t(tone.size() * 2)));
    ASSERT_FALSE(clip.InMemory) << "previewed from its clip file";

    int changes = 0;
    ASSERT_TRUE(clip.PlayPreview(nullptr, [&] { ++changes; }));
    QDeadlineTimer deadline(30000);
    while (clip.Previewing && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(clip.Previewing);
    // One call when the preview starts and one when it stops.
    EXPECT_EQ(changes, 2);
    const auto played = velmor::test::readBytes<char>(config.tapFile);
    // Exactly the 120000 clip bytes reach the tap file, with nothing added or lost.
    ASSERT_EQ(played.size(), tone.size() * 2);
    EXPECT_EQ(std::memcmp(played.data(), tone.data(), played.size()), 0);
}
