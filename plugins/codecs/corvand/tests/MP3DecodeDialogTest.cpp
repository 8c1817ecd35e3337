// The MP3 decode dialog offscreen, by object name, in English and Chinese, on real GStreamer previews (a fakesink
// that keeps time): the file's lines, Play!/Stop! and the volume bar, the timer stopping at the end of the stream, a
// sink that cannot start, a range that begins after its end, Decode! and Cancel.
#include "CodecDialogTest.h"
#include "GstTesting.h"
#include "TDlgDecodeMP3.h"
#include "TMP3Decoder.h"
#include "TMP3SHAudio.h"
#include "TestFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::corvand;
using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Fixture for the decode dialog, run once in English and once in Chinese. Each test gets a fresh
// folder holding a 1.5 s, 44.1 kHz stereo tone with an ID3v1 tag, a decoder initialised on that
// tone, and a dialog already shown. The text(), child(), prompts and waitFor() helpers come from
// CodecDialogTest.
class MP3DecodeDialog : public CodecDialogTest {
protected:
    // Runs once for the whole suite, before any SetUp, so every test's GStreamer calls find it
    // already prepared.
    static void SetUpTestSuite() { PrepareGstForTests(); }

    void SetUp() override {
        // The check comes before the base SetUp. When GTEST_SKIP fires inside SetUp, the test body
        // is skipped and nothing below is built.
        if (const auto missing = MissingGstElements({"mpg123audiodec", "mpegaudioparse"}); !missing.empty())
            GTEST_SKIP() << missing.front() << " is missing (gstreamer1.0-plugins-good)";
        CodecDialogTest::SetUp();
        AddKestrin(folder.path());
        // These tag values are what the file-info list must show: title and artist "Title" and
        // "Artist", track 3 and genre Jazz. The 1.5 s length gives a duration bar whose maximum is
        // 1 whole second.
        ASSERT_TRUE(MakeMp3(folder / "tone.mp3", 44100, 2, 1.5,
                            {"--id3v1-only", "--tt", "Title", "--ta", "Artist", "--tn", "3", "--tg", "Jazz"}));
        audio.OnError = nullptr;
        audio.SetFileName(folder.str("tone.mp3"));
        std::string error;
        // Init has to succeed before the source and dump files are set. If it fails, the decoder's
        // error text is printed with the failed assertion.
        ASSERT_TRUE(decoder.Init(folder.str(), audio, error)) << error;
        decoder.SetSourceFile(folder.str("tone.mp3"));
        decoder.SetDumpFile(folder.str("dump.raw"));
        // The dialog is built only after the decoder is configured, and the first test reads the
        // file-info list right after construction.
        dialog = std::make_unique<TDlgDecodeMP3>(decoder, audio, nullptr, prompts, nullptr);
        dialog->show();
    }
    void TearDown() override {
        // The dialog is destroyed before the base TearDown runs, and before the decoder and audio
        // it was built on.
        dialog.reset();
        CodecDialogTest::TearDown();
    }

    QPushButton* button(const char* name) { return child<QPushButton>(*dialog, name); }

    // Members are destroyed in reverse order, so the folder outlives the decoder and audio that
    // use files inside it.
    TestFolder folder{"mp3decodedialog"};
    TMP3SHAudio audio;
    TMP3Decoder decoder;
    std::unique_ptr<TDlgDecodeMP3> dialog;
};

TEST_P(MP3DecodeDialog, ShowsTheFileAndItsTexts) {
    EXPECT_EQ(dialog->windowTitle(), text("Decode MP3", "MP3解码"));
    EXPECT_EQ(button("ButtonPlay")->text(), text("Play!", "播放"));
    EXPECT_EQ(button("ButtonStop")->text(), text("Stop!", "停止"));
    EXPECT_EQ(button("ButtonDecode")->text(), text("Decode!", "解码！"));
    EXPECT_EQ(button("ButtonSetBegin")->toolTip(),
              text("Click to set begin position for decoding", "按此按钮设置解码开始位置"));
    EXPECT_EQ(child<QLabel>(*dialog, "LabelVolume")->text(), text("Volume:", "音量"));
    auto* list = child<QListWidget>(*dialog, "ListBoxFileInfo");
    ASSERT_EQ(list->count(), 11);
    // The Chinese lines mostly use a full-width colon with no space, but the channels line keeps
    // an ASCII colon and a space. The English class line has two spaces after its colon.
    const QStringList expected = GetParam() ? QStringList{"类别： MPEG 1.0 LAYER III",
                                                          "比特率：128",
                                                          "采样频率：44100",
                                                          "声道: Joint-Stereo",
                                                          "标题：Title",
                                                          "艺术家：Artist",
                                                          "专辑：",
                                                          "年份：",
                                                          "注释：",
                                                          "类型：Jazz",
                                                          "编号：3"}
                                            : QStringList{"Class:  MPEG 1.0 LAYER III",
                                                          "Bitrate: 128",
                                                          "Sample Rate: 44100",
                                                          "Channels: Joint-Stereo",
                                                          "Title: Title",
                                                          "Artist: Artist",
                                                          "Album: ",
                                                          "Year: ",
                                                          "Comment: ",
                                                          "Genre: Jazz",
                                                          "Track NO: 3"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(list->item(i)->text(), expected[i]);
    // Whole seconds are used here: the 1.5 s tone gives a bar maximum of 1 and an end time of
    // 00:00:01.
    EXPECT_EQ(child<QSlider>(*dialog, "TrackBarDuration")->maximum(), 1);
    EXPECT_EQ(child<QLabel>(*dialog, "LabelEndTime")->text(), QStringLiteral("00:00:01"));

    // Without a tag the dialog shows the placeholders.
    TMP3SHAudio untagged;
    untagged.OnError = nullptr;
    ASSERT_TRUE(MakeMp3(folder / "plain.mp3", 44100, 1, 0.5));
    untagged.SetFileName(folder.str("plain.mp3"));
    // The false argument asks for the English lines, whatever the suite's language parameter is.
    const QStringList plain = TDlgDecodeMP3::InfoLines(untagged, false);
    EXPECT_EQ(plain[4], QStringLiteral("Title: Unknown Title"));
    EXPECT_EQ(plain[5], QStringLiteral("Artist: Unknown Artist"));
    // The plain file was made with one channel, hence Single-Channel.
    EXPECT_EQ(plain[3], QStringLiteral("Channels: Single-Channel"));
}

TEST_P(MP3DecodeDialog, PlayStopAndTheVolumeBarFollowThePreviewToItsEnd) {
    auto* volume = child<QSlider>(*dialog, "TrackBarVolume");
    EXPECT_FALSE(volume->isEnabled()) << "no preview yet";
    // The volume bar spans 0 to 10000 and starts at 0. It stays disabled until a preview is
    // playing.
    EXPECT_EQ(volume->maximum(), 10000);
    EXPECT_EQ(volume->value(), 0);
    EXPECT_FALSE(button("ButtonStop")->isEnabled());

    button("ButtonPlay")->click();
    ASSERT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(button("ButtonStop")->isEnabled());
    EXPECT_FALSE(button("ButtonPlay")->isEnabled());
    EXPECT_FALSE(button("ButtonDecode")->isEnabled());
    EXPECT_TRUE(volume->isEnabled());
    volume->setValue(2000);
    int32_t v = 0;
    EXPECT_TRUE(decoder.GetVolume(v));
    // The bar value reaches the decoder negated: 2000 on the bar becomes -2000.
    EXPECT_EQ(v, -2000);

    button("ButtonStop")->click();
    EXPECT_TRUE(button("ButtonPlay")->isEnabled());
    EXPECT_TRUE(button("ButtonDecode")->isEnabled());
    EXPECT_FALSE(volume->isEnabled());
    EXPECT_FALSE(decoder.IsPlaying());

    // Played to the end, the one-second timer stops the preview by itself.
    button("ButtonPlay")->click();
    // The tone lasts 1.5 s; 30 s is only the upper bound for the dialog's one-second timer to
    // notice the end of the stream and re-enable Play.
    EXPECT_TRUE(waitFor([&] { return button("ButtonPlay")->isEnabled(); }, 30000));
    EXPECT_FALSE(decoder.IsPlaying());
    EXPECT_FALSE(button("ButtonStop")->isEnabled());
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_P(MP3DecodeDialog, ASinkThatCannotStartLeavesTheDialogUsable) {
    // A pulsesink pointed at a socket path that does not exist fails to start. The dialog must
    // reset itself to the stopped state.
    decoder.SetPreviewSink("pulsesink server=unix:" + folder.str("no-sound-server"));
    button("ButtonPlay")->click();
    // The failure text is the Chinese one in both languages of the suite.
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("播放失败！")});
    EXPECT_TRUE(button("ButtonPlay")->isEnabled());
    EXPECT_FALSE(button("ButtonStop")->isEnabled());
    EXPECT_FALSE(child<QSlider>(*dialog, "TrackBarVolume")->isEnabled());
    EXPECT_TRUE(button("ButtonDecode")->isEnabled());

    // Switching back to a working sink shows that one failed start leaves the preview usable. Stop
    // is clicked so no preview is still playing at teardown.
    decoder.SetPreviewSink("fakesink sync=true");
    button("ButtonPlay")->click();
    EXPECT_TRUE(button("ButtonStop")->isEnabled());
    button("ButtonStop")->click();
}

TEST_P(MP3DecodeDialog, ARangeThatBeginsAfterItsEndCannotBeDecoded) {
    auto* bar = child<QSlider>(*dialog, "TrackBarDuration");
    // Begin is set at second 1 and end at second 0, so the range runs backwards: Decode is greyed
    // and the length reads "--".
    bar->setValue(1);
    button("ButtonSetBegin")->click();
    bar->setValue(0);
    button("ButtonSetEnd")->click();
    EXPECT_FALSE(button("ButtonDecode")->isEnabled());
    EXPECT_EQ(child<QLabel>(*dialog, "LabelSelectedLength")->text(), QStringLiteral("--"));
    // Moving begin to 0 gives an empty range, 0 to 0. That range is accepted, with Decode enabled
    // and a length of 00:00:00.
    button("ButtonSetBegin")->click();
    EXPECT_TRUE(button("ButtonDecode")->isEnabled());
    EXPECT_EQ(child<QLabel>(*dialog, "LabelSelectedLength")->text(), QStringLiteral("00:00:00"));
}

TEST_P(MP3DecodeDialog, DecodeClosesWithTheRangeAndCancelSetsTheCancelFlag) {
    button("ButtonDecode")->click();
    EXPECT_TRUE(dialog->Decoded());
    EXPECT_FALSE(dialog->Cancelled());
    EXPECT_TRUE(dialog->ToEnd());
    EXPECT_EQ(dialog->RangeLength(), 1);
    // The decode has finished when the click returns. The whole 1.5 s is written: 1.5 × 44100 =
    // 66150 frames × 4 bytes (two 16-bit channels) = 264600 bytes.
    EXPECT_EQ(fs::file_size(folder / "dump.raw"), size_t(1.5 * 44100) * 4);

    // A second dialog on the same decoder and audio checks that Cancel alone reports Cancelled and
    // not Decoded.
    TDlgDecodeMP3 again(decoder, audio, nullptr, prompts, nullptr);
    again.show();
    child<QPushButton>(again, "ButtonCancel")->click();
    EXPECT_FALSE(again.Decoded());
    EXPECT_TRUE(again.Cancelled());
}

// Parameter false runs the English suite and true the Chinese one; the lambda names each run after
// its language.
INSTANTIATE_TEST_SUITE_P(Languages, MP3DecodeDialog, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

} // namespace
