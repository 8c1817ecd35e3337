// Pellinor's parser, argument vectors and Ogg checks without the plug-in around them (captured speexdec messages,
// files made by speexenc and decoded by speexdec), and both dialogs offscreen by object name in English and Chinese.
#include "CodecDialogTest.h"
#include "OggPages.h"
#include "SpeexTools.h"
#include "TDlgDecodeSpeex.h"
#include "TDlgEncodeSpeex.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "WaveFormatRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace velmor;
using velmor::test::child;
using namespace velmor::pellinor;

namespace {

using Args = std::vector<std::string>;

// Each case feeds speexdec's messages to the parser one Piece call at a time, then asks Format for
// the result. The rate is the number before "Hz" on the "Decoding" line. The channels come from a
// "(mono)" or "(stereo)" mark in any piece. Every usable case is 16 bits wide. Format returns
// false when either part is missing, and also for a rate of 0 or one too large. A rate that is not
// a number reads as 44100.
TEST(SpeexDecodeParser, TakesTheRateAndChannelsOfItsOwnRunOnly) {
    const struct {
        const char* what;
        std::vector<std::string> pieces;
        bool usable;
        // This format is compared only when usable is true; the unusable cases leave it empty.
        TWaveFormatRecord format;
    } cases[] = {
        {"speexdec on a wideband mono file",
         {"Decoding 16000 Hz audio using wideband (sub-band CELP) mode (mono)", "Encoded with Speex 1.2.1"},
         true,
         MakeWaveFormat(16000, 1, 16)},
        {"speexdec on an ultra-wideband stereo file",
         {"Decoding 44100 Hz audio using ultra-wideband (sub-band CELP) mode (stereo)", "Encoded with Speex 1.2.1"},
         true,
         MakeWaveFormat(44100, 2, 16)},
        {"both marks: stereo wins", {"Decoding 8000 Hz (mono)", "(stereo) (mono"}, true, MakeWaveFormat(8000, 2, 16)},
        {"a rate that is no number reads as 44100",
         {"Decoding fast Hz audio (mono)"},
         true,
         MakeWaveFormat(44100, 1, 16)},
        {"no channel mark", {"Decoding 16000 Hz audio using wideband mode"}, false, {}},
        {"no rate line", {"Encoded with Speex 1.2.1 (mono)"}, false, {}},
        {"not a Speex file", {"This doesn't look like a Speex file"}, false, {}},
        {"a rate beyond what a document holds", {"Decoding 99999999 Hz audio (mono)"}, false, {}},
        {"a rate of 0", {"Decoding 0 Hz audio (mono)"}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parser per case keeps a rate or mark from an earlier case from making a later one
        // usable.
        TSpeexDecodeParser parser;
        for (const std::string& p : c.pieces) parser.Piece(p);
        TWaveFormatRecord format{};
        // This is an assertion, so a wrong usable flag ends the whole test, later cases included.
        // The zeroed format is not compared when the parse fails.
        ASSERT_EQ(parser.Format(format), c.usable);
        if (c.usable) { EXPECT_EQ(format, c.format); }
    }
}

// The expected vectors show the order DecodeArguments keeps. "--rate N" comes first and is left
// out for Frequency 0. Then come "--enh" or "--no-enh", "--mono" or "--stereo" for Channels 1 or
// 2, and a "--force-" band option (Bandwidth 1 narrow, 3 ultra-wide). The source and destination
// come last.
TEST(SpeexArguments, DecoderOptionsFollowTheDialog) {
    TSpeexDecodeOptions o;
    EXPECT_EQ(DecodeArguments(o, "/s.spx", "/d"), (Args{"--enh", "/s.spx", "/d"})) << "frequency 0: no --rate";
    o.Frequency = 22050;
    o.PerceptualEnhancement = false;
    o.Channels = 1;
    o.Bandwidth = 3;
    EXPECT_EQ(DecodeArguments(o, "/s.spx", "/d"),
              (Args{"--rate", "22050", "--no-enh", "--mono", "--force-uwb", "/s.spx", "/d"}));
    // Back to the defaults, which give neither a channel option nor a band option.
    o = {};
    o.Channels = 2;
    o.Bandwidth = 1;
    // A source name starting with a dash is passed as it stands, in the same place as any other
    // source.
    EXPECT_EQ(DecodeArguments(o, "-s", "/d"), (Args{"--enh", "--stereo", "--force-nb", "-s", "/d"}));
}

// EncodeArguments always gives "--le", the format's rate and bit width, and the quality.
// "--stereo" appears only for two channels. A band option follows: -n, -w or -u for Band 0, 1 or
// 2, and none by default. The bitrate, ABR, VAD, DTX, complexity and frames options appear only
// when their switches are on, with kbps values multiplied by 1000. Tag texts never appear.
TEST(SpeexArguments, EncoderOptionsFollowTheFormatAndTheDialog) {
    const struct {
        const char* what;
        TWaveFormatRecord format;
        std::function<void(TSpeexEncodeOptions&)> set;
        Args expected;
    } cases[] = {
        {"defaults, stereo 44.1 kHz",
         MakeWaveFormat(44100, 2, 16),
         [](TSpeexEncodeOptions&) {},
         {"--le", "--rate", "44100", "--16bit", "--stereo", "--quality", "8", "/in", "/out"}},
        {"mono has no channel option; narrowband",
         MakeWaveFormat(8000, 1, 8),
         [](TSpeexEncodeOptions& o) { o.Band = 0; },
         {"--le", "--rate", "8000", "--8bit", "-n", "--quality", "8", "/in", "/out"}},
        {"50 kbps is 50000 bits per second",
         MakeWaveFormat(16000, 1, 16),
         [](TSpeexEncodeOptions& o) {
             // Clearing IgnoreBitrate alone brings in the default Bitrate, 50, as "--bitrate
             // 50000".
             o.IgnoreBitrate = false;
             o.Band = 1;
         },
         {"--le", "--rate", "16000", "--16bit", "-w", "--quality", "8", "--bitrate", "50000", "/in", "/out"}},
        {"ABR off, complexity on",
         MakeWaveFormat(32000, 1, 16),
         [](TSpeexEncodeOptions& o) {
             o.Band = 2;
             o.EnableComplexity = true;
             o.Complexity = 7;
             o.Quality = 3;
         },
         {"--le", "--rate", "32000", "--16bit", "-u", "--quality", "3", "--comp", "7", "/in", "/out"}},
        {"ABR on, both switches off",
         MakeWaveFormat(16000, 1, 16),
         [](TSpeexEncodeOptions& o) {
             // ABR with VBR gives "--vbr --abr 24000". Complexity 9 and Frames 4 stay out because
             // EnableComplexity and EnableFrames are off.
             o.VBR = o.ABR = true;
             o.ABRBitrate = 24;
             o.Complexity = 9;
             o.Frames = 4;
         },
         {"--le", "--rate", "16000", "--16bit", "--quality", "8", "--vbr", "--abr", "24000", "/in", "/out"}},
        {"everything",
         MakeWaveFormat(22050, 2, 16),
         [](TSpeexEncodeOptions& o) {
             // With every switch on, the default complexity 3 still appears, and Bitrate 256 and
             // ABRBitrate 12 become 256000 and 12000.
             o.IgnoreBitrate = false;
             o.Bitrate = 256;
             o.VBR = o.ABR = o.VAD = o.DTX = o.EnableComplexity = o.EnableFrames = true;
             o.ABRBitrate = 12;
             o.Frames = 10;
             o.Tag.Title = "never passed";
         },
         {"--le",  "--rate", "22050", "--16bit", "--stereo", "--quality", "8",         "--bitrate", "256000", "--vbr",
          "--abr", "12000",  "--vad", "--dtx",   "--comp",   "3",         "--nframes", "10",        "/in",    "/out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSpeexEncodeOptions o;
        c.set(o);
        EXPECT_EQ(EncodeArguments(o, c.format, "/in", "/out"), c.expected);
    }
}

// Only one or two channels at 8 or 16 bits pass. Three channels, 24 bits and a zeroed record are
// refused.
TEST(SpeexFormats, OnlyWhatSpeexencReads) {
    EXPECT_TRUE(CanSaveFormat(MakeWaveFormat(44100, 2, 16)));
    EXPECT_TRUE(CanSaveFormat(MakeWaveFormat(8000, 1, 8)));
    EXPECT_FALSE(CanSaveFormat(MakeWaveFormat(44100, 3, 16)));
    EXPECT_FALSE(CanSaveFormat(MakeWaveFormat(44100, 2, 24)));
    EXPECT_FALSE(CanSaveFormat(TWaveFormatRecord{}));
}

// A real stream from speexenc must count as complete. Each damaged or foreign byte string must
// not, and neither may a path that does not exist.
TEST(OggPages, OnlyAWholeStreamIsComplete) {
    test::TestFolder folder("ogg-pages");
    const std::string raw = folder.str("t.raw"), spx = folder.str("t.spx");
    // This is one second of 16 kHz, 16-bit mono audio: 16000 samples of two bytes each.
    std::string samples(16000 * 2, '\0');
    // The samples are little-endian, so only the odd (high) byte is set. Sample n = i / 2 takes
    // one value for n % 40 below 20 and the other value after that. The result is a square wave 40
    // samples long, which is 400 Hz at 16000 Hz.
    for (size_t i = 0; i < samples.size(); i += 2) samples[i + 1] = char((i / 2) % 40 < 20 ? 0x20 : 0xe0);
    test::writeFile(raw, samples);
    ASSERT_TRUE(test::run({"speexenc", "--le", "--rate", "16000", "--16bit", raw, spx}));
    const std::string whole = test::readFile(spx);
    EXPECT_TRUE(OggStreamComplete(spx));
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"the last byte missing", whole.substr(0, whole.size() - 1)},
        {"a byte behind the end", whole + "x"},
        {"a page overwritten", whole.substr(0, 200) + std::string(400, 'U') + whole.substr(600)},
        {"empty", ""},
        {"a WAV header", "RIFF\x24\0\0\0WAVEfmt "},
        {"a page header claiming more than the file", std::string("OggS\0\x04", 6) + std::string(20, '\0') + "\xff"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so nothing from an earlier case remains.
        test::writeFile(folder / "bad.spx", c.bytes);
        EXPECT_FALSE(OggStreamComplete(folder.str("bad.spx")));
    }
    EXPECT_FALSE(OggStreamComplete(folder.str("missing.spx")));
}

// What speexdec really writes, in every band it can be told to decode in, against the count the stream gives: never
// fewer frames, and no more than two frames beyond (it ends within a frame of the count, either side). Lengths that
// end inside a frame, rates speexenc takes as another mode's, and packets of several frames.
TEST(OggPages, TheStreamsCountHoldsForEveryBandSpeexdecDecodesIn) {
    constexpr int64_t kLargestFrame = 640; // ultra-wide band
    test::TestFolder folder("speex-length");
    const struct {
        int rate, frames;
        const char* perPacket;
    } streams[] = {
        {8000, 9876, "1"}, {11025, 33075, "1"}, {16000, 19752, "3"}, {44100, 39315, "10"}, {6000, 13210, "1"}};
    // Each stream is encoded once into the same three file names, then decoded four times.
    for (const auto& s : streams) {
        const std::string raw = folder.str("t.raw"), spx = folder.str("t.spx"), out = folder.str("o.raw");
        // s.frames is a count of samples, each two bytes, filled with the same square wave as
        // above.
        std::string samples(size_t(s.frames) * 2, '\0');
        for (size_t i = 0; i < samples.size(); i += 2) samples[i + 1] = char((i / 2) % 40 < 20 ? 0x20 : 0xe0);
        test::writeFile(raw, samples);
        // "--nframes" puts perPacket frames in each Ogg packet: 3 for the 16000 Hz stream and 10
        // for the 44100 Hz stream.
        ASSERT_TRUE(test::run(
            {"speexenc", "--le", "--rate", std::to_string(s.rate), "--16bit", "--nframes", s.perPacket, raw, spx}));
        for (int band = 0; band <= 3; ++band) {
            SCOPED_TRACE(std::to_string(s.rate) + " Hz, band " + std::to_string(band));
            Args args{"speexdec"};
            // Band 0 runs speexdec with no force option. Bands 1 to 3 pick "--force-nb",
            // "--force-wb" or "--force-uwb" by index band - 1.
            if (band > 0) args.push_back(std::array{"--force-nb", "--force-wb", "--force-uwb"}[size_t(band - 1)]);
            args.insert(args.end(), {spx, out});
            ASSERT_TRUE(test::run(args));
            // The count is asked for the same band the decode was forced into.
            const int64_t least = SpeexDecodedFramesAtLeast(spx, band);
            // The stream is mono and the output holds 16-bit raw samples, so the byte size divided
            // by 2 is the number of samples.
            const int64_t written = int64_t(std::filesystem::file_size(out) / 2);
            EXPECT_GE(written, least);
            // The bound is 2 × 640 = 1280 samples. With least 16000, anything from 16000 to 17280
            // passes.
            EXPECT_LE(written, least + 2 * kLargestFrame);
        }
    }
}

// SpeexDecodedFramesAtLeast returns -1 for an empty file, a WAV header, an Ogg page with no Speex
// header, and a missing file.
TEST(OggPages, OnlyASpeexStreamHasACount) {
    test::TestFolder folder("speex-foreign");
    const struct {
        const char* what;
        std::string bytes;
    } foreign[] = {
        {"empty", ""},
        {"a WAV header", "RIFF\x24\0\0\0WAVEfmt "},
        {"an Ogg page without a Speex header",
         std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01\x50" + std::string(80, 'V')},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.what);
        test::writeFile(folder / "bad.spx", c.bytes);
        EXPECT_EQ(SpeexDecodedFramesAtLeast(folder.str("bad.spx"), 0), -1);
    }
    EXPECT_EQ(SpeexDecodedFramesAtLeast(folder.str("missing.spx"), 0), -1);
}

// ---- dialogs

class SpeexDialogs : public test::CodecDialogTest {
protected:
    // Each test gets its own folder, which holds the PELLINOR.INI that Execute reads and writes.
    test::TestFolder folder{"speex-dialogs"};
};

// An object name and the text expected for it in each language.
struct Text {
    const char* name;
    const char* english;
    const char* chinese;
};

// SetControls({}) fills the controls from default options before any text is read. The rate list
// has ten entries. Index 0 stands for the source's own rate, and the other entries are numbers
// such as 22050 at index 5. The help button raises one prompt, captioned "提示" in both languages.
TEST_P(SpeexDialogs, TheDecodeDialogShowsItsTextsAndChoices) {
    TDlgDecodeSpeex dialog(prompts);
    dialog.SetControls({});
    EXPECT_EQ(dialog.windowTitle(), text("Decode Speex", "Speex 解码选项"));
    for (const Text& t : {Text{"ButtonDecode", "Decode!", "解码！"}, Text{"ButtonCancel", "Cancel", "取消"},
                          Text{"CheckBoxPerceptual", "Perceptual enhancement", "听觉增强"},
                          Text{"RadioGroupChannels1", "Force Mono", "强制单声道"},
                          Text{"RadioGroupBandwidth3", "Force ultra-wideband", "超宽带"}})
        EXPECT_EQ(child<QAbstractButton>(dialog, t.name)->text(), text(t.english, t.chinese)) << t.name;
    EXPECT_EQ(child<QPushButton>(dialog, "ButtonCancel")->toolTip(), text("Cancel decode operation", "取消打开操作"));
    EXPECT_EQ(child<QLabel>(dialog, "LBFrequency")->text(), text("Hz", "赫兹（Hz）"));
    EXPECT_EQ(child<QGroupBox>(dialog, "GroupBoxSampleRate")->title(), text("Sample rate", "采样频率："));
    EXPECT_EQ(child<QGroupBox>(dialog, "RadioGroupBandwidth")->title(), text("Bandwidth", "带宽"));
    auto* rates = child<QComboBox>(dialog, "ComboBoxFrequency");
    ASSERT_EQ(rates->count(), 10);
    EXPECT_EQ(rates->itemText(0), text("As it is", "按本来频率"));
    EXPECT_EQ(rates->itemText(4), "32000");
    EXPECT_EQ(rates->itemText(9), "6000");

    rates->setCurrentIndex(5); // 22050
    child<QRadioButton>(dialog, "RadioGroupChannels2")->setChecked(true);
    child<QRadioButton>(dialog, "RadioGroupBandwidth1")->setChecked(true);
    child<QCheckBox>(dialog, "CheckBoxPerceptual")->setChecked(false);
    TSpeexDecodeOptions o;
    dialog.ReadControls(o);
    EXPECT_EQ(o.Frequency, 22050);
    EXPECT_EQ(o.Channels, 2);
    EXPECT_EQ(o.Bandwidth, 1);
    EXPECT_FALSE(o.PerceptualEnhancement);
    // Index 0 reads back as Frequency 0, the value for which DecodeArguments leaves out "--rate".
    rates->setCurrentIndex(0);
    dialog.ReadControls(o);
    EXPECT_EQ(o.Frequency, 0);

    child<QPushButton>(dialog, "ButtonHelp")->click();
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("提示"));
}

// QTimer::singleShot(0) runs its lambda once Execute's event loop is running, after Execute has
// loaded the controls, so the clicks change what Execute returns. The first run cancels and still
// stores the four values. The second dialog shows them on opening and returns them on Decode. The
// INI's Decode section holds them as "16000|0|1|2": the rate, enhancement off, one channel and
// band 2.
TEST_P(SpeexDialogs, TheDecodeDialogKeepsItsFourValuesAndPresets) {
    const QString ini = QString::fromStdString(folder.str("PELLINOR.INI"));
    {
        TDlgDecodeSpeex dialog(prompts);
        TSpeexDecodeOptions o;
        // These are nonzero so the check after Execute shows that these three fields are cleared,
        // even on Cancel.
        o.BeginSecond = o.EndSecond = o.Seconds = 9;
        QTimer::singleShot(0, &dialog, [&] {
            child<QComboBox>(dialog, "ComboBoxFrequency")->setCurrentIndex(6); // 16000
            child<QCheckBox>(dialog, "CheckBoxPerceptual")->setChecked(false);
            child<QRadioButton>(dialog, "RadioGroupChannels1")->setChecked(true);
            child<QRadioButton>(dialog, "RadioGroupBandwidth2")->setChecked(true);
            child<QPushButton>(dialog, "ButtonCancel")->click();
        });
        EXPECT_FALSE(dialog.Execute(o, ini));
        EXPECT_EQ(o.Frequency, 16000) << "Cancel keeps the values as well";
        EXPECT_EQ(o.BeginSecond + o.EndSecond + o.Seconds, 0);
    }
    TDlgDecodeSpeex dialog(prompts);
    TSpeexDecodeOptions o;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(child<QComboBox>(dialog, "ComboBoxFrequency")->currentText(), "16000");
        EXPECT_FALSE(child<QCheckBox>(dialog, "CheckBoxPerceptual")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "RadioGroupChannels1")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "RadioGroupBandwidth2")->isChecked());
        child<QPushButton>(dialog, "ButtonDecode")->click();
    });
    EXPECT_TRUE(dialog.Execute(o, ini));
    EXPECT_EQ(o.Frequency, 16000);
    EXPECT_FALSE(o.PerceptualEnhancement);
    EXPECT_EQ(o.Channels, 1);
    EXPECT_EQ(o.Bandwidth, 2);
    const std::string stored = test::readFile(folder / "PELLINOR.INI");
    EXPECT_NE(stored.find("[Decode]"), std::string::npos) << stored;
    EXPECT_NE(stored.find("16000|0|1|2"), std::string::npos) << stored;
}

// The test also checks defaults that SetControls({}) sets. These are four band entries, a bitrate
// label at the default 50 kbps, 126 genres ending in "Dance Hall", and a track number edit of at
// most three characters.
TEST_P(SpeexDialogs, TheOptionsDialogShowsItsTextsAndTheGenres) {
    TDlgEncodeSpeex dialog(prompts);
    dialog.SetControls({});
    EXPECT_EQ(dialog.windowTitle(), text("Speex Encoding Options", "Speex 编码选项"));
    for (const Text& t : {Text{"ButtonOK", "OK", "确定"}, Text{"CheckBoxGeneralIgnoreBitrate", "Auto", "自动选择"},
                          Text{"CheckBoxGeneralVBR", "Use VBR", "动态比特率(VBR)"},
                          Text{"CheckBoxGeneralABR", "Use ABR at bitrate:", "平均比特率(ABR)"},
                          Text{"CheckBoxExpertVAD", "Enable Voice Activity Detection (VAD)", "使用语音活动检测(VAD)"},
                          Text{"CheckBoxExpertDTX", "Enable file-based discontinuous transmission (DTX)",
                               "使用基于文件的不连续转换(DTX)"},
                          Text{"CheckBoxExpertEC", "Set encoding complexity", "设置编码复杂程度："},
                          Text{"CheckBoxExpertFrames", "Number of frames per Ogg packet", "每Ogg包内含的帧数："},
                          Text{"CheckBoxTagUseTag", "Use Tag", "使用标记"}})
        EXPECT_EQ(child<QAbstractButton>(dialog, t.name)->text(), text(t.english, t.chinese)) << t.name;
    for (const Text& t :
         {Text{"LabelGeneralBandwidth", "&Band Width:", "带宽："}, Text{"LabelGeneralQualityWorse", "Worse", "质量差"},
          Text{"LabelGeneralBigger", "Bigger file", "较大文件"}, Text{"LabelTagTrackNo", "Track No.", "编号："}})
        EXPECT_EQ(child<QLabel>(dialog, t.name)->text(), text(t.english, t.chinese)) << t.name;
    auto* pages = child<QTabWidget>(dialog, "PageControl");
    EXPECT_EQ(pages->tabText(1), text("Expert Settings", "高级设置"));
    auto* bands = child<QComboBox>(dialog, "ComboBoxGeneralBandWidth");
    ASSERT_EQ(bands->count(), 4);
    EXPECT_EQ(bands->itemText(2), text("Encode as \"Ultra-wideband\" (32 kHz)", "超宽带编码(32 kHz)"));
    EXPECT_EQ(bands->currentIndex(), 3) << "as the source by default";
    for (const char* bar : {"TrackBarGeneralBitrate", "TrackBarGeneralQuality", "TrackBarGeneralABRBitrate",
                            "TrackBarExpertEC", "TrackBarExpertFrames"})
        EXPECT_TRUE(child<QSlider>(dialog, bar)->toolTip().startsWith("Choose encode level here.")) << bar;
    EXPECT_EQ(child<QLabel>(dialog, "StaticTextGeneralBitrate")->text(), "50 kbps");
    auto* genres = child<QComboBox>(dialog, "ComboBoxTagGenre");
    EXPECT_EQ(genres->count(), 126);
    EXPECT_EQ(genres->itemText(125), "Dance Hall");
    EXPECT_EQ(child<QLineEdit>(dialog, "EditTagTrackNo")->maxLength(), 3);
}

// The clicks run in sequence, each starting from the state the one before left. After the first
// two VBR clicks, VBR is on and ABR is off, so the two ABR clicks that follow turn ABR on and then
// off again.
TEST_P(SpeexDialogs, AbrAndVbrGoTogetherAndSwitchesEnableTheirBars) {
    TDlgEncodeSpeex dialog(prompts);
    dialog.SetControls({});
    auto* vbr = child<QCheckBox>(dialog, "CheckBoxGeneralVBR");
    auto* abr = child<QCheckBox>(dialog, "CheckBoxGeneralABR");
    auto* abrBar = child<QSlider>(dialog, "TrackBarGeneralABRBitrate");
    EXPECT_FALSE(abrBar->isEnabled());
    abr->click();
    EXPECT_TRUE(vbr->isChecked()) << "checking ABR checks VBR";
    EXPECT_TRUE(abrBar->isEnabled());
    vbr->click();
    EXPECT_FALSE(abr->isChecked()) << "unchecking VBR unchecks ABR";
    EXPECT_FALSE(abrBar->isEnabled());
    vbr->click();
    EXPECT_FALSE(abr->isChecked()) << "checking VBR leaves ABR";
    abr->click();
    abr->click();
    EXPECT_FALSE(vbr->isChecked()) << "unchecking ABR unchecks VBR";

    auto* bitrateBar = child<QSlider>(dialog, "TrackBarGeneralBitrate");
    auto* automatic = child<QCheckBox>(dialog, "CheckBoxGeneralIgnoreBitrate");
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(bitrateBar->isEnabled());
    EXPECT_FALSE(child<QLabel>(dialog, "StaticTextGeneralBitrate")->isEnabled());
    // Unchecking Auto enables the bar. The value 96 then shows in the label and comes back as
    // Bitrate, with IgnoreBitrate false.
    automatic->click();
    EXPECT_TRUE(bitrateBar->isEnabled());
    bitrateBar->setValue(96);
    EXPECT_EQ(child<QLabel>(dialog, "StaticTextGeneralBitrate")->text(), "96 kbps");

    for (const auto& [box, bar] : {std::pair{"CheckBoxExpertEC", "TrackBarExpertEC"},
                                   std::pair{"CheckBoxExpertFrames", "TrackBarExpertFrames"}}) {
        EXPECT_FALSE(child<QSlider>(dialog, bar)->isEnabled()) << bar;
        child<QCheckBox>(dialog, box)->click();
        EXPECT_TRUE(child<QSlider>(dialog, bar)->isEnabled()) << bar;
    }

    child<QLineEdit>(dialog, "EditTagTitle")->setText("typed");
    // This click clears Use Tag, which disables the title edit and its label, so the typed text
    // must not reach the options.
    child<QCheckBox>(dialog, "CheckBoxTagUseTag")->click();
    EXPECT_FALSE(child<QLineEdit>(dialog, "EditTagTitle")->isEnabled());
    EXPECT_FALSE(child<QLabel>(dialog, "LabelTagTitle")->isEnabled());
    TSpeexEncodeOptions o;
    o.Tag.Title = "kept";
    dialog.ReadControls(o);
    EXPECT_FALSE(o.IgnoreBitrate);
    EXPECT_EQ(o.Bitrate, 96);
    EXPECT_TRUE(o.EnableComplexity && o.EnableFrames);
    EXPECT_EQ(o.Tag.Title, "kept") << "tag texts are read back only with Use Tag";
}

// Every option is set away from its default, such as Bitrate 77 instead of 50 and Complexity 6
// instead of 3. The title is Chinese and the artist holds quotes, so a field that is not stored or
// is stored wrongly shows up. The first dialog adds a preset and accepts. The second selects that
// preset and cancels. The third is accepted untouched and must return the last-used values.
TEST_P(SpeexDialogs, AllTwentyOnePositionsComeBackAsLastUsedAndAsAPreset) {
    const QString ini = QString::fromStdString(folder.str("PELLINOR.INI"));
    TSpeexEncodeOptions chosen;
    chosen.Band = 1;
    chosen.Quality = 4;
    chosen.IgnoreBitrate = false;
    chosen.Bitrate = 77;
    chosen.VBR = chosen.ABR = true;
    chosen.ABRBitrate = 33;
    chosen.VAD = chosen.DTX = chosen.EnableComplexity = chosen.EnableFrames = true;
    chosen.Complexity = 6;
    chosen.Frames = 5;
    chosen.UseTag = true;
    chosen.Tag.Title = "标题";
    chosen.Tag.Artist = "Artist \"x\"";
    chosen.Tag.Album = "Album";
    chosen.Tag.Year = "1999";
    chosen.Tag.Track = "7";
    chosen.Tag.Genre = "Dance Hall";
    chosen.Tag.Comment = "a comment";
    // Compares all 21 fields: 14 options and seven tag texts.
    const auto same = [](const TSpeexEncodeOptions& a, const TSpeexEncodeOptions& b) {
        return a.Band == b.Band && a.Quality == b.Quality && a.IgnoreBitrate == b.IgnoreBitrate &&
               a.Bitrate == b.Bitrate && a.VBR == b.VBR && a.ABR == b.ABR && a.ABRBitrate == b.ABRBitrate &&
               a.VAD == b.VAD && a.DTX == b.DTX && a.EnableComplexity == b.EnableComplexity &&
               a.Complexity == b.Complexity && a.EnableFrames == b.EnableFrames && a.Frames == b.Frames &&
               a.UseTag == b.UseTag && a.Tag.Title == b.Tag.Title && a.Tag.Artist == b.Tag.Artist &&
               a.Tag.Album == b.Tag.Album && a.Tag.Year == b.Tag.Year && a.Tag.Track == b.Tag.Track &&
               a.Tag.Genre == b.Tag.Genre && a.Tag.Comment == b.Tag.Comment;
    };
    {
        TDlgEncodeSpeex dialog(prompts);
        TSpeexEncodeOptions o = chosen;
        QTimer::singleShot(0, &dialog, [&] {
            // This is the answer set up for the prompt that the Add button raises, named "mine".
            prompts.answerText(QStringLiteral("mine"));
            child<QPushButton>(dialog, "BtnAdd")->click();
            child<QPushButton>(dialog, "ButtonOK")->click();
        });
        EXPECT_TRUE(dialog.Execute(o, ini));
    }
    TDlgEncodeSpeex dialog(prompts);
    TSpeexEncodeOptions o;
    TSpeexEncodeOptions fromPreset;
    QTimer::singleShot(0, &dialog, [&] {
        auto* list = dialog.findChild<QListWidget*>("LstBoxItems");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        // Selecting the row loads the preset into the controls; ReadControls copies them before
        // Cancel closes the dialog.
        list->setCurrentRow(0);
        dialog.ReadControls(fromPreset);
        child<QPushButton>(dialog, "ButtonCancel")->click();
    });
    EXPECT_FALSE(dialog.Execute(o, ini));
    EXPECT_TRUE(same(fromPreset, chosen)) << "the preset";
    TSpeexEncodeOptions lastUsed;
    TDlgEncodeSpeex again(prompts);
    // Execute's return value is not checked here; only the values that end up in lastUsed are
    // compared.
    QTimer::singleShot(0, &again, [&] { child<QPushButton>(again, "ButtonOK")->click(); });
    again.Execute(lastUsed, ini);
    EXPECT_TRUE(same(lastUsed, chosen)) << "the last-used values";
}

// Each SpeexDialogs test runs twice: with parameter false, named English, and with true, named
// Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, SpeexDialogs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

// Run once with the system's language as the environment gives it (ctest runs it also under zh_CN.UTF-8).
TEST(SpeexDialogsSystemLanguage, FollowTheLocaleWithoutAnOverride) {
    // A LANG starting with "zh" counts as a Chinese locale, and an unset LANG counts as not
    // Chinese. No language override is set, so both dialog titles must follow the same choice as
    // codecs::UseChinese.
    const char* lang = std::getenv("LANG");
    const bool chineseLocale = lang && std::string(lang).rfind("zh", 0) == 0;
    EXPECT_EQ(codecs::UseChinese(), chineseLocale);
    ScriptedPrompts prompts;
    TDlgEncodeSpeex encode(prompts);
    EXPECT_EQ(encode.windowTitle(),
              chineseLocale ? QStringLiteral("Speex 编码选项") : QStringLiteral("Speex Encoding Options"));
    TDlgDecodeSpeex decode(prompts);
    EXPECT_EQ(decode.windowTitle(), chineseLocale ? QStringLiteral("Speex 解码选项") : QStringLiteral("Decode Speex"));
}

} // namespace
