// The decode dialog's preview heard: Play! on a private PulseAudio's null sink, recorded from its monitor.
#include "CodecDialogTest.h"
#include "GstTesting.h"
#include "PulseTestDaemon.h"
#include "TDlgDecodeMP3.h"
#include "TMP3Decoder.h"
#include "TMP3SHAudio.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace velmor;
using namespace velmor::corvand;
using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Returns 0 while the file does not exist yet or cannot be read, so it can be polled before parec
// has created it.
int64_t sizeOf(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : int64_t(size);
}

TEST(MP3PreviewOnPulse, TheToneReachesTheSinkMonitor) {
    PrepareGstForTests();
    if (const auto missing = MissingGstElements({"mpg123audiodec", "pulsesink"}); !missing.empty())
        GTEST_SKIP() << missing.front() << " is missing (gstreamer1.0-plugins-good)";
    // The test is skipped, not failed, when no private PulseAudio can be started; why() gives the
    // reason.
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) GTEST_SKIP() << "no private PulseAudio: " << daemon.why();

    TestFolder folder{"mp3pulse"};
    AddKestrin(folder.path());
    // A 2 s tone at 44.1 kHz in stereo.
    ASSERT_TRUE(MakeMp3(folder / "tone.mp3", 44100, 2, 2.0));
    TMP3SHAudio audio;
    audio.OnError = nullptr;
    audio.SetFileName(folder.str("tone.mp3"));
    TMP3Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Init(folder.str(), audio, error)) << error;
    decoder.SetSourceFile(folder.str("tone.mp3"));
    decoder.SetPreviewSink("pulsesink");
    ScriptedPrompts prompts;
    TDlgDecodeMP3 dialog(decoder, audio, nullptr, prompts, nullptr);
    dialog.show();

    const fs::path recorded = folder / "monitor.raw";
    QProcess parec;
    parec.setStandardOutputFile(QString::fromStdString(recorded.string()));
    // parec records the null sink's monitor as 16-bit little-endian stereo at 44100 Hz, which is
    // 176400 bytes per second.
    parec.start(QStringLiteral("parec"), {QStringLiteral("--device=vsink.monitor"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=44100"), QStringLiteral("--channels=2")});
    ASSERT_TRUE(parec.waitForStarted()) << "parec (pulseaudio-utils) cannot start";
    // The monitor delivers silence as soon as the recording runs.
    ASSERT_TRUE(waitFor([&] { return sizeOf(recorded) > 0; }, 20000));

    auto* play = dialog.findChild<QPushButton*>(QStringLiteral("ButtonPlay"));
    const int64_t before = sizeOf(recorded);
    play->click();
    ASSERT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return play->isEnabled(); }, 30000)) << "the preview ends by itself";
    // Two seconds of the tone and some more have reached the monitor.
    ASSERT_TRUE(waitFor([&] { return sizeOf(recorded) > before + 3 * 176400; }, 30000));
    parec.terminate();
    parec.waitForFinished();

    const std::string pcm = readFile(recorded);
    int peak = 0;
    // Walks the recording two bytes at a time. memcpy reads each sample without alignment trouble,
    // and abs on an int avoids overflow at -32768.
    for (size_t at = 0; at + 2 <= pcm.size(); at += 2) {
        int16_t s;
        std::memcpy(&s, pcm.data() + at, 2);
        peak = std::max(peak, std::abs(int(s)));
    }
    // A peak above 8000 out of 32767 shows the tone itself reached the monitor and not just
    // silence.
    EXPECT_GT(peak, 8000) << "the tone was heard";
}

} // namespace
