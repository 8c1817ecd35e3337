// Mirrow's parsers, argument vectors and dialogs without the plug-in around them: captured tool output, and the
// dialogs offscreen by object name in English and Chinese.
#include "CodecDialogTest.h"
#include "FlacTools.h"
#include "TDlgDecodeFLAC.h"
#include "TDlgEncodeFLAC.h"
#include "TestFolder.h"
#include "WaveFormatRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmor;
using velmor::test::child;
using namespace velmor::mirrow;
using velmor::codecs::TDlgDecodeFLAC;

namespace {

// Title is preset so the parser can be shown to clear tags left from an earlier file. The options
// come back by value and usability through the reference.
TFlacDecodeOptions parse(const std::vector<std::string>& lines, bool& usable) {
    TFlacDecodeOptions options;
    options.Tag.Title = "from the file before";
    TFlacInfoParser parser(options);
    for (const std::string& l : lines) parser.Line(l);
    usable = parser.Usable();
    return options;
}

// 44100 × 10 + 99 total samples at 44100 Hz gives 10 seconds; the 99 leftover samples are dropped
// by the division.
TEST(FlacInfo, ReadsTheFormatDurationAndComments) {
    bool usable = false;
    const TFlacDecodeOptions o =
        parse({"44100", "2", "16", std::to_string(44100 * 10 + 99), "title=lower case", "ARTIST=first", "Artist=second",
               "TRACKNUMBER=07", "DATE=1999", "GENRE=Rock", "COMMENT=a=b", "ALBUM= spaced ", "OTHER=ignored"},
              usable);
    ASSERT_TRUE(usable);
    EXPECT_EQ(o.Format, MakeWaveFormat(44100, 2, 16));
    EXPECT_EQ(o.Seconds, 10);
    EXPECT_EQ(o.EndSecond, 10);
    EXPECT_EQ(o.Tag.Title, "lower case");
    EXPECT_EQ(o.Tag.Artist, "second");
    EXPECT_EQ(o.Tag.Track, "07");
    EXPECT_EQ(o.Tag.Year, "1999");
    EXPECT_EQ(o.Tag.Genre, "Rock");
    EXPECT_EQ(o.Tag.Comment, "a=b");
    EXPECT_EQ(o.Tag.Album, " spaced") << "the line is trimmed, not the value";

    // A total of 0 samples still gives a usable file.
    const TFlacDecodeOptions none = parse({"8000", "1", "8", "0"}, usable);
    EXPECT_TRUE(usable) << "an unknown length still opens";
    EXPECT_EQ(none.Tag.Title, "") << "tags of an earlier file do not stay";
}

TEST(FlacInfo, RefusesWhatTheHostCannotHold) {
    // In order: only three number lines, empty bits, zero rate, zero channels, a non-number rate,
    // three channels, 24 bits, and 12 bits.
    const std::vector<std::vector<std::string>> cases = {
        {"44100", "2", "16"},  {"44100", "2", "", "100"}, {"0", "2", "16", "100"},   {"44100", "0", "16", "100"},
        {"x", "2", "16", "1"}, {"44100", "3", "16", "1"}, {"44100", "2", "24", "1"}, {"44100", "1", "12", "1"},
    };
    for (const auto& lines : cases) {
        // usable starts true, so each case has to turn it false.
        bool usable = true;
        parse(lines, usable);
        EXPECT_FALSE(usable) << ::testing::PrintToString(lines);
    }
}

TEST(FlacProgress, FollowsPercentagesAndTheCompletionOfEachKind) {
    using Kind = TFlacProgressParser::Kind;
    const struct {
        Kind kind;
        std::vector<std::string> pieces;
        int percent;
        bool completed;
    } cases[] = {
        {Kind::Decode, {"z.flac: 18% complete", "39% complete", "done          "}, 100, true},
        {Kind::Decode, {"x: done.flac: 66% complete"}, 66, false},
        {Kind::Decode, {"a%b.flac: 5% complete"}, 5, false},
        {Kind::Decode, {"z.flac: ERROR while decoding data"}, 0, false},
        {Kind::Encode, {"in.raw: 86% complete, ratio=0.187", "wrote 3952646 bytes, ratio=0.187"}, 100, true},
        {Kind::Encode, {"in.raw: Verify OK, wrote 3952646 bytes, ratio=0.187"}, 100, true},
        {Kind::Encode, {"in.raw: 40% complete", "in.raw: ERROR: wrote nothing"}, 40, false},
        {Kind::Encode, {"in.raw: 400% complete"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pieces));
        TFlacProgressParser parser(c.kind);
        for (const std::string& p : c.pieces) parser.Piece(p);
        EXPECT_EQ(parser.Percent, c.percent);
        EXPECT_EQ(parser.Completed, c.completed);
    }
}

TEST(FlacArguments, EncoderOptionsBecomeOneArgumentEach) {
    TFLACEncodeOptions o;
    o.Level = 8;
    o.VerifyOutput = true;
    o.ManualPrecision = true;
    o.LPCPrecision = 8;
    // The expected order is: -f, -o target, the raw-format flags, the level, -V for verify, -q
    // with the precision when manual, --until with the frame count, and the input last.
    EXPECT_EQ(EncodeArguments(o, MakeWaveFormat(11025, 1, 16), "/t/out.flac", "/t/in.raw", 1234),
              (std::vector<std::string>{"-f", "-o", "/t/out.flac", "--force-raw-format", "--sign=signed",
                                        "--endian=little", "--channels=1", "--bps=16", "--sample-rate=11025", "-8",
                                        "-V", "-q", "8", "--until=1234", "/t/in.raw"}));
    o = {};
    o.QuantizationSearch = o.DecideByEncoder = o.Lax = true;
    const auto args = EncodeArguments(o, MakeWaveFormat(44100, 2, 16), "/o", "/i", 0);
    // The first nine arguments (-f through --sample-rate) are fixed. Quantization search gives -p
    // and lax gives --lax. No -q appears because manual is off, and no --until because frames is
    // 0.
    EXPECT_EQ(std::vector<std::string>(args.begin() + 9, args.end()),
              (std::vector<std::string>{"-5", "--lax", "-p", "/i"}));

    TTag tag;
    tag.Title = "\"$(x)\" -y";
    // Quotes and "$(" reach metaflac unchanged, inside one --set-tag argument.
    EXPECT_EQ(TagArguments(tag, "/o")[1], "--set-tag=TITLE=\"$(x)\" -y");
    // 8-bit samples are unsigned, so --sign=unsigned appears at index 3.
    EXPECT_EQ(DecodeArguments(MakeWaveFormat(8000, 1, 8), "/d", "/s")[3], "--sign=unsigned");
}

// ---- dialogs

class FlacDialogs : public test::CodecDialogTest {
protected:
    test::TestFolder folder{"flac-dialogs"};
};

TEST_P(FlacDialogs, TheDecodeDialogChoosesARangeAndRefusesABeginAfterTheEnd) {
    // 3725 s is 1 h 2 min 5 s, which shows as "01:02:05". Slider position 100 shows as "00:01:40".
    TDlgDecodeFLAC dialog(3725);
    EXPECT_EQ(dialog.windowTitle(), text("Decode FLAC", "FLAC 解码选项"));
    EXPECT_EQ(child<QPushButton>(dialog, "ButtonDecode")->text(), text("Decode!", "解码！"));
    EXPECT_EQ(child<QPushButton>(dialog, "ButtonSetBegin")->toolTip(),
              text("Click to set begin position for decoding", "按此按钮设置解码开始位置"));
    EXPECT_EQ(child<QLabel>(dialog, "LabelLength")->text(), text("Length:", "长度:"));
    EXPECT_EQ(child<QLabel>(dialog, "LabelEndTime")->text(), "01:02:05");
    EXPECT_EQ(child<QLabel>(dialog, "LabelSelectedLength")->text(), "01:02:05");
    EXPECT_EQ(child<QLabel>(dialog, "LabelBeginTime")->text(), "00:00:00");

    auto* bar = child<QSlider>(dialog, "TrackBarDuration");
    EXPECT_EQ(bar->maximum(), 3725);
    bar->setValue(100);
    EXPECT_EQ(child<QLabel>(dialog, "LabelCurrentTime")->text(), "00:01:40");
    child<QPushButton>(dialog, "ButtonSetEnd")->click();
    bar->setValue(200);
    // With the end set at 100, a begin of 200 disables Decode. Moving the begin to 50 enables it
    // again and selects 50 s.
    child<QPushButton>(dialog, "ButtonSetBegin")->click();
    EXPECT_FALSE(child<QPushButton>(dialog, "ButtonDecode")->isEnabled());
    bar->setValue(50);
    child<QPushButton>(dialog, "ButtonSetBegin")->click();
    EXPECT_TRUE(child<QPushButton>(dialog, "ButtonDecode")->isEnabled());
    EXPECT_EQ(child<QLabel>(dialog, "LabelSelectedLength")->text(), "00:00:50");
    const codecs::TDecodeRange range = dialog.Range();
    EXPECT_EQ(range.BeginSecond, 50);
    EXPECT_EQ(range.EndSecond, 100);
    EXPECT_FALSE(range.ToEndOfFile);

    child<QPushButton>(dialog, "ButtonHelp")->click();
    ASSERT_EQ(prompts.asked().size(), 1u);
    // The help caption is "提示" in both languages.
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.asked()[0].request.text,
              text("Move the mouse pointer to the controls and stay a while,\r\nand you'll see the tips.",
                   "请将鼠标停留在各种选项上面便可见到相关解释。"));
}

TEST_P(FlacDialogs, TheOptionsDialogShowsItsTextsAndTheGenres) {
    TDlgEncodeFLAC dialog(prompts);
    // The empty record fills the number labels and the tag page before texts are compared.
    dialog.SetControls({});
    EXPECT_EQ(dialog.windowTitle(), text("FLAC Options", "FLAC 编码选项"));
    const struct {
        const char* name;
        const char* english;
        const char* chineseText;
    } texts[] = {
        {"ButtonOK", "OK", "确定"},
        {"CheckBoxVerifyOutput", "Verify Output", "校验输出"},
        {"CheckBoxUseTag", "Use Tag", "使用标记"},
        {"RadioGroupLPCP2", "Manualy Specify", "自行选择"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(child<QAbstractButton>(dialog, t.name)->text(), text(t.english, t.chineseText)) << t.name;
    EXPECT_EQ(child<QLabel>(dialog, "LabelTrackNo")->text(), text("Track No.", "编号："));
    EXPECT_EQ(child<QTabWidget>(dialog, "PageControl")->tabText(0), text("General", "质量设置"));
    auto* genres = child<QComboBox>(dialog, "ComboBoxGenre");
    // The genre count and the text at index 92 are compared exactly as the list holds them.
    EXPECT_EQ(genres->count(), 126);
    EXPECT_EQ(genres->itemText(92), "Progessive Rock");
    EXPECT_EQ(child<QLineEdit>(dialog, "EditTrackNo")->maxLength(), 3);
}

// Each row gives the three flags and the radio that SetControls must check. The priority comes
// from SetControls: search first, then encoder, and manual only alone.
TEST_P(FlacDialogs, PrecisionItemsAndFlagsCorrespond) {
    TDlgEncodeFLAC dialog(prompts);
    const struct {
        bool search, encoder, manual;
        int item;
    } cases[] = {
        {true, false, false, 0},  {false, true, false, 1}, {false, false, true, 2},
        {false, false, false, 1}, {true, false, true, 0},  {false, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.search << c.encoder << c.manual);
        TFLACEncodeOptions o;
        o.QuantizationSearch = c.search;
        o.DecideByEncoder = c.encoder;
        o.ManualPrecision = c.manual;
        dialog.SetControls(o);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(child<QRadioButton>(dialog, ("RadioGroupLPCP" + std::to_string(i)).c_str())->isChecked(),
                      i == c.item);
        EXPECT_EQ(child<QSlider>(dialog, "TrackBarLPCP")->isEnabled(), c.item == 2);
        TFLACEncodeOptions back;
        dialog.ReadControls(back);
        // Whatever the input mix, reading the controls back gives exactly one flag.
        EXPECT_EQ(int(back.QuantizationSearch) + int(back.DecideByEncoder) + int(back.ManualPrecision), 1);
        EXPECT_EQ(back.QuantizationSearch, c.item == 0);
        EXPECT_EQ(back.ManualPrecision, c.item == 2);
    }
}

TEST_P(FlacDialogs, TagTextsStayWhenUseTagIsOff) {
    TDlgEncodeFLAC dialog(prompts);
    TFLACEncodeOptions o;
    o.Tag.Title = "typed earlier";
    dialog.SetControls(o);
    child<QLineEdit>(dialog, "EditTitle")->setText("typed now");
    // Unchecking Use Tag disables the edits and labels. ReadControls then keeps the earlier title
    // and ignores "typed now" until the box is checked again.
    child<QCheckBox>(dialog, "CheckBoxUseTag")->setChecked(false);
    EXPECT_FALSE(child<QLineEdit>(dialog, "EditTitle")->isEnabled());
    EXPECT_FALSE(child<QLabel>(dialog, "LabelTitle")->isEnabled());
    dialog.ReadControls(o);
    EXPECT_FALSE(o.UseTag);
    EXPECT_EQ(o.Tag.Title, "typed earlier");
    child<QCheckBox>(dialog, "CheckBoxUseTag")->setChecked(true);
    dialog.ReadControls(o);
    EXPECT_EQ(o.Tag.Title, "typed now");
}

// Runs Execute with the dialog answered by act once it shows.
bool execute(TDlgEncodeFLAC& dialog, TFLACEncodeOptions& o, const std::array<bool, 7>& taken, const QString& ini,
             const std::function<void()>& act) {
    // A zero-delay single shot runs act only once the event loop is turning, that is, while
    // Execute's dialog is showing.
    QTimer::singleShot(0, &dialog, act);
    return dialog.Execute(o, taken, ini);
}

TEST_P(FlacDialogs, LastUsedValuesAndPresetsComeBackFromTheOptionsFile) {
    const QString ini = QString::fromStdString(folder.str("MIRROW.INI"));
    {
        TDlgEncodeFLAC dialog(prompts);
        TFLACEncodeOptions o;
        const bool ok = execute(dialog, o, {}, ini, [&] {
            child<QSlider>(dialog, "TrackBarLevel")->setValue(8);
            child<QRadioButton>(dialog, "RadioGroupLPCP2")->setChecked(true);
            child<QSlider>(dialog, "TrackBarLPCP")->setValue(9);
            child<QLineEdit>(dialog, "EditArtist")->setText("Last artist");
            child<QLineEdit>(dialog, "EditTitle")->setText("Last title");
            child<QPushButton>(dialog, "ButtonCancel")->click();
        });
        EXPECT_FALSE(ok);
        // Cancel still stores the controls as last-used values, so the second dialog below sees
        // level 8, manual precision 9 and the artist.
        EXPECT_EQ(o.Level, 8) << "Cancel keeps the values as well";
    }
    TDlgEncodeFLAC dialog(prompts);
    TFLACEncodeOptions o;
    o.Tag.Title = "From the document";
    std::array<bool, 7> taken{};
    // Only the title is marked as taken, so it shows the document's text while the artist comes
    // from the last-used values.
    taken[2] = true; // the title (kTagLists order: Artist, Album, Title, ...)
    const bool ok = execute(dialog, o, taken, ini, [&] {
        EXPECT_EQ(child<QSlider>(dialog, "TrackBarLevel")->value(), 8);
        EXPECT_TRUE(child<QRadioButton>(dialog, "RadioGroupLPCP2")->isChecked());
        EXPECT_EQ(child<QSlider>(dialog, "TrackBarLPCP")->value(), 9);
        EXPECT_EQ(child<QLineEdit>(dialog, "EditArtist")->text(), "Last artist");
        EXPECT_EQ(child<QLineEdit>(dialog, "EditTitle")->text(), "From the document");
        child<QPushButton>(dialog, "ButtonOK")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(o.ManualPrecision);
    EXPECT_EQ(o.LPCPrecision, 9);
}

// Every FlacDialogs case runs twice, with the parameter false for English and true for Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, FlacDialogs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

} // namespace
