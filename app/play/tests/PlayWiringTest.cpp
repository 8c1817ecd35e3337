// The main window's side of playback: the position thread's values reach the real level meter and time label, the
// meter's menu switches the level method of the running thread, and the end of playback resets the meter.

#include "PlayWiring.h"
#include "PlaybackTestSupport.h"
#include "TPowerMeter.h"

#include <QAction>
#include <QLabel>

using namespace velmor;

namespace {

TEST(PlayWiring, APlayingDocumentMovesTheMeterAndTheTimeAndTheEndResetsThem) {
    auto fake = std::make_shared<platform::wave::FakeWaveBackend>(1);
    platform::wave::SetWaveBackend(fake);
    {
        ScriptedPrompts prompts;
        PlaybackEngine engine(prompts);
        int32_t range = 90;
        bool keepPeak = true, keepValley = true, dynamic = false, instant = true;
        TPowerMeter meter;
        meter.SetMaxValue(32768);
        meter.BindOptions(range, keepPeak, keepValley, dynamic, instant);
        meter.resize(60, 200);
        auto* label = new QLabel;
        int64_t cursor = -2;
        WirePlayback(engine, &meter, label, [&](int64_t p) { cursor = p; });

        // 16-bit mono at 8000 Hz, every sample +16384: 12 dB below 65536.
        std::vector<uint8_t> bytes(16000);
        for (size_t i = 0; i < bytes.size(); i += 2) bytes[i + 1] = 0x40;
        playtest::PlayDocument d(prompts);
        ASSERT_TRUE(d.open(bytes, MakeWaveFormat(8000, 1, 16), true));
        d.select(2000, 0);
        ASSERT_TRUE(d.doc.Play(&engine, 0, true, vfByte, nullptr));
        auto written = [&] {
            std::lock_guard<std::recursive_mutex> lock(fake->control().lock);
            return fake->control().writes;
        };
        ASSERT_TRUE(playtest::RunUntil([&] { return written() == 1; }));
        fake->advance(500);
        ASSERT_TRUE(playtest::RunUntil([&] { return label->text() == "3000"; })) << label->text().toStdString();
        EXPECT_EQ(meter.LevelLeft(), 13) << "12 dB, one more after the redraw";
        EXPECT_EQ(meter.PeakLeft(), 12);
        EXPECT_EQ(cursor, 3000);

        meter.findChild<QAction*>("fPPMItemAverage")->trigger();
        EXPECT_FALSE(instant);
        ASSERT_TRUE(d.doc.Stop());
        ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 0));
        EXPECT_EQ(label->text(), "2000") << "the start of the range";
        EXPECT_EQ(cursor, -1);
        EXPECT_EQ(meter.LevelLeft(), 90) << "reset to the floor of 32768";
        EXPECT_EQ(meter.PeakLeft(), INT32_MAX);

        delete label; // a label gone before the next playback is skipped
        ASSERT_TRUE(d.doc.Play(&engine, 0, true, vfByte, nullptr));
        fake->advance(100);
        ASSERT_TRUE(d.doc.StopAndWait());
    }
    platform::wave::SetWaveBackend(nullptr);
}

} // namespace
