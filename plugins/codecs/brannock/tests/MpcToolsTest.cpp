// Brannock's argument vectors, parsers, APEv2 reader and stored options without the plug-in around them, on output
// captured from Debian's mpcdec and mpcenc.
#include "MpcTools.h"
#include "ApeTag.h"
#include "MpcOptions.h"
#include "MpcStream.h"
#include "TLineAssembler.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "WaveFormatRules.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>

using namespace velmor;
using namespace velmor::brannock;

namespace {

using Args = std::vector<std::string>;

// Drops the first `from` arguments and the last `dropLast`. Example: with from 3, "--overwrite",
// "--verbose" and the profile switch go; with the default 2, the input and output files go,
// leaving only the option groups.
Args tail(const Args& args, size_t from, size_t dropLast = 2) {
    return Args(args.begin() + std::ptrdiff_t(from), args.end() - std::ptrdiff_t(dropLast));
}

TEST(MpcArguments, EachGroupComesOnlyBehindItsSwitch) {
    TMPCEncodeOptions all;
    all.UseTag = false;
    // With every group off, only the three fixed switches and the two files remain; "--standard"
    // comes from the default profile 3.
    EXPECT_EQ(EncodeArguments(all, "/t/FE_ABCDE.raw", "/t/FE_FGHIJ.mpc"),
              (Args{"--overwrite", "--verbose", "--standard", "/t/FE_ABCDE.raw", "/t/FE_FGHIJ.mpc"}));

    const struct {
        const char* what;
        void (*set)(TMPCEncodeOptions&);
        Args expected; // after the profile, before the two files
    } cases[] = {
        {"masking",
         [](TMPCEncodeOptions& o) { o.EnableMaskingThresholds = true; },
         {"--quality", "5", "--nmt", "6.5", "--tmn", "18", "--pns", "0"}},
        {"ATH/bandwidth",
         [](TMPCEncodeOptions& o) {
             o.EnableATHBandwidth = true;
             // The --ltq value is LTQType × 100 + LTQRollOff: default type 5 with roll-off 0 gives
             // 500.
             o.LTQRollOff = 0;
         },
         {"--bw", "22000", "--minSMR", "1", "--ltq", "500", "--ltq_gain", "0", "--ltq_max", "76", "--ltq_var", "1",
          "--tmpMask", "1"}},
        {"ATH type 5 with roll-off 7",
         [](TMPCEncodeOptions& o) {
             o.EnableATHBandwidth = true;
             // Type 5 with roll-off 7 gives 5 × 100 + 7 = 507.
             o.LTQRollOff = 7;
             // MinSMR 2.25 is written as "2.25", while the default 1 is written as "1", with no
             // trailing zeros.
             o.MinSMR = 2.25;
         },
         {"--bw", "22000", "--minSMR", "2.25", "--ltq", "507", "--ltq_gain", "0", "--ltq_max", "76", "--ltq_var", "1",
          "--tmpMask", "1"}},
        {"other settings with xlevel",
         [](TMPCEncodeOptions& o) {
             o.EnableStuff = true;
             o.XLevel = true;
         },
         {"--ms", "11", "--ans", "6", "--cvd", "2", "--shortthr", "5", "--transdet", "100", "--minval", "1",
          "--xlevel"}},
        {"tags, any text one argument each",
         [](TMPCEncodeOptions& o) {
             o.UseTag = true;
             // Quotes, a shell-like $(x) and a newline pass through unchanged. Each tag is one
             // vector element, so no quoting is needed.
             o.Tag.Title = "中文 \"q\" $(x)\nnext";
             // A value starting with a dash stays inside the KEY=value argument after "--tag", so
             // it cannot be read as a switch.
             o.Tag.Artist = "-dash";
             o.Tag.Track = "07";
         },
         {"--tag", "TITLE=中文 \"q\" $(x)\nnext", "--tag", "ARTIST=-dash", "--tag", "ALBUM=", "--tag", "YEAR=", "--tag",
          "GENRE=", "--tag", "TRACK=07", "--tag", "COMMENT="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMPCEncodeOptions o;
        o.UseTag = false;
        c.set(o);
        const Args args = EncodeArguments(o, "/i.raw", "/o.mpc");
        EXPECT_EQ(tail(args, 3), c.expected);
        // The input and output files are always the last two arguments, in that order.
        EXPECT_EQ(Args(args.end() - 2, args.end()), (Args{"/i.raw", "/o.mpc"}));
    }
}

TEST(MpcArguments, ProfilesAndNumbersHaveOneSpelling) {
    const char* names[] = {"telephone", "thumb", "radio", "standard", "xtreme", "insane", "braindead"};
    for (int p = 0; p < 7; ++p) EXPECT_EQ(ProfileName(p), names[p]);
    // Any number outside 0..6 falls back to "standard".
    EXPECT_EQ(ProfileName(7), "standard");
    EXPECT_EQ(ProfileName(-1), "standard");

    // A German locale writes decimal commas (C's printf, C++ streams); the tool reads points.
    struct Comma : std::numpunct<char> {
        // Makes C++ streams under this locale write a comma as the decimal separator.
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the previous global locale, kept here to be restored afterwards.
    const std::locale streams = std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Copies the current C locale name now, since setlocale's returned pointer may change with the
    // next call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(NumberText(6.5), "6.5");
    // Whole values lose their fraction: 18.0 becomes "18".
    EXPECT_EQ(NumberText(18.0), "18");
    EXPECT_EQ(NumberText(0.1), "0.1");
    TMPCEncodeOptions o;
    o.EnableMaskingThresholds = true;
    // Index 6 is NMT's value: "--overwrite", "--verbose", "--standard", "--quality", "5", "--nmt",
    // then "6.5".
    EXPECT_EQ(EncodeArguments(o, "/i.raw", "/o.mpc")[6], "6.5");
    std::setlocale(LC_ALL, before.c_str());
    // Restores both locales so later tests format numbers as before.
    std::locale::global(streams);
    if (!german) std::printf("de_DE.UTF-8 is not installed: C's own locale stayed C, C++'s had decimal commas\n");

    // A path with a space stays one argument.
    EXPECT_EQ(InfoArguments("/a b.mpc"), (Args{"-i", "/a b.mpc"}));
    EXPECT_EQ(DecodeArguments("/s.mpc", "/d"), (Args{"-r", "/s.mpc", "/d"}));
}

// `mpcdec -i` on a file mpcenc made, as it prints it on standard error.
const char* const kDetails = "mpcdec - Musepack (MPC) decoder v1.0.0 (C) 2006-2009 MDT\n"
                             "Built Nov 20 2019 19:14:42\n"
                             "file: a.mpc\n"
                             "stream version 8\n"
                             "encoder: --Stable-- 1.30.1\n"
                             "profile: 'Standard' (q=5.00)\n"
                             "PNS: off\n"
                             "mid/side stereo: on\n"
                             "gapless: on\n"
                             "average bitrate:   42.9 kbps\n"
                             "samplerate: 44100 Hz\n"
                             "channels: 2\n"
                             "length: 0:03 (132300 samples)\n"
                             "file size: 16070 Bytes\n"
                             "track peak: 0.00 dB\n";

bool parseDetails(const std::string& output, TMPCDecodeOptions& o) {
    TMpcInfoParser parser(o);
    // The assembler cuts the byte stream into lines and hands each complete line to the parser.
    codecs::TLineAssembler lines([&](std::string_view l) { parser.Line(l); });
    // In two chunks that split a line.
    lines.Add(output.data(), output.size() / 2);
    lines.Add(output.data() + output.size() / 2, output.size() - output.size() / 2);
    // Finish hands over any last line still held without its newline.
    lines.Finish();
    return parser.Usable();
}

TEST(MpcDetails, ReadsRateChannelsAndLengthFromTheDecoder) {
    TMPCDecodeOptions o;
    o.Tag.Title = "of the file before";
    ASSERT_TRUE(parseDetails(kDetails, o));
    EXPECT_EQ(o.Format, MakeWaveFormat(44100, 2, 16));
    // 2 channels × 16 bits is 4 bytes per frame, and 44100 × 4 = 176400 bytes per second.
    EXPECT_EQ(o.Format.BlockAlign, 4);
    EXPECT_EQ(o.Format.AvgBytesPerSec, 176400u);
    EXPECT_EQ(o.Samples, 132300);
    // 132300 samples / 44100 Hz = 3 seconds; EndSecond is set to the whole length too.
    EXPECT_EQ(o.Seconds, 3);
    EXPECT_EQ(o.EndSecond, 3);
    // Parsing starts by clearing the tag, so a title left in o by an earlier file does not stay.
    EXPECT_EQ(o.Tag.Title, "") << "tags of an earlier file do not stay";

    std::string mono = kDetails;
    mono.replace(mono.find("channels: 2"), 11, "channels: 1");
    // 132299 / 44100 is just under 3, and Seconds gives 2, so the length is rounded down.
    mono.replace(mono.find("132300"), 6, "132299");
    ASSERT_TRUE(parseDetails(mono, o));
    EXPECT_EQ(o.Format, MakeWaveFormat(44100, 1, 16));
    EXPECT_EQ(o.Seconds, 2);
}

TEST(MpcDetails, WithoutAFormatLineOrWithOneTheHostCannotHoldTheFileIsUnusable) {
    TMPCDecodeOptions o;
    // o now holds a usable format, so each case below must still report unusable on its own
    // output.
    ASSERT_TRUE(parseDetails(kDetails, o)); // an earlier call's format must not carry over
    const struct {
        const char* line;
        const char* replacement;
    } cases[] = {
        {"samplerate: 44100 Hz", ""},
        {"channels: 2", ""},
        {"length: 0:03 (132300 samples)", ""},
        {"channels: 2", "channels: 6"},
        {"channels: 2", "channels: 0"},
        {"samplerate: 44100 Hz", "samplerate: x"},
        {"length: 0:03 (132300 samples)", "length: 0:00 (0 samples)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " -> " + c.replacement);
        std::string output = kDetails;
        output.replace(output.find(c.line), std::strlen(c.line), c.replacement);
        // Each case either drops a line or replaces it with a value the parser rejects: 6 or 0
        // channels, an unreadable rate, or no samples.
        EXPECT_FALSE(parseDetails(output, o));
    }
    // Empty output has no lines at all and is unusable too.
    EXPECT_FALSE(parseDetails("", o));
}

TEST(MpcProgress, TheDecoderCompletesOnItsLastLineAndTheEncoderOnAHundred) {
    TMpcDecodeParser decode;
    // An error line does not mark the decode complete; only the "samples decoded" summary does.
    decode.Piece("An error occured while decoding");
    EXPECT_FALSE(decode.Completed);
    decode.Piece("132300 samples decoded in 2 ms (1345.29x)");
    EXPECT_TRUE(decode.Completed);

    // mpcenc's progress on standard error, with its escape sequences and carriage returns.
    const std::string encoder =
        "\r\x1b[1m\rMPC Encoder 1.30.1 --stable-- (C) 1999-2009 Buschmann/Klemm/Piecha/MDT\n"
        "\x1b[0m\r     \r\n encoding file 'a.raw'\n       to file 'a.mpc'\n\n SV 8, Profile 'Standard'\n"
        "    %|avg.bitrate| speed|play time (proc/tot)| CPU time (proc/tot)| ETA\n"
        "  -.-    -.- kbps  -.--x     -:--.-    -:--.-     -:--.-    -:--.-     -:--.-\r\r"
        "  0.0  369.2 kbps 44.65x     0:00.0    4:00:00.0     0:00.0   32:14.8\r"
        " 45.3  200.1 kbps 90.00x     0:01.3    0:03.0     0:00.0    0:00.0\r"
        "100.0   42.6 kbps 112.85x     0:03.0    0:03.0     0:00.0    0:00.0           \r\n";
    std::vector<int> percents;
    TMpcEncodeParser encode;
    codecs::TLineAssembler lines([&](std::string_view piece) {
        // Piece returns true when the piece gave it a percent, which is then recorded.
        if (encode.Piece(piece)) percents.push_back(encode.Percent);
        // Halfway through the run, the encoder must not be complete yet.
        if (piece.find("45.3") != std::string_view::npos) { EXPECT_FALSE(encode.Completed); }
    });
    lines.Add(encoder.data(), encoder.size());
    lines.Finish();
    EXPECT_EQ(percents, std::vector<int>{100}) << "only whole numbers in the first three characters count";
    EXPECT_TRUE(encode.Completed);

    // Fragments of a progress row with no leading percent field leave Percent at 0.
    TMpcEncodeParser cut;
    cut.Piece(" 99 kbps");
    EXPECT_EQ(cut.Percent, 0);
    cut.Piece("12 ");
    EXPECT_EQ(cut.Percent, 0);
}

TEST(MpcFormat, OnlyCdAudioCanBeSaved) {
    // Only 44100 Hz, stereo, 16-bit passes; changing any one of the three fails.
    EXPECT_TRUE(CanSaveFormat(MakeWaveFormat(44100, 2, 16)));
    EXPECT_FALSE(CanSaveFormat(MakeWaveFormat(48000, 2, 16)));
    EXPECT_FALSE(CanSaveFormat(MakeWaveFormat(44100, 1, 16)));
    EXPECT_FALSE(CanSaveFormat(MakeWaveFormat(44100, 2, 8)));
}

// ---- APEv2

std::string le32(uint32_t v) {
    // Little-endian: 2000 becomes the bytes 0xD0 0x07 0x00 0x00.
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::string item(const std::string& key, const std::string& value, uint32_t flags = 0, int64_t claimed = -1) {
    // An APEv2 item: value length, flags, key, NUL, value. A non-negative `claimed` replaces the
    // true length so a test can make an item lie about its size.
    return le32(claimed < 0 ? uint32_t(value.size()) : uint32_t(claimed)) + le32(flags) + key + '\0' + value;
}

std::string footer(uint32_t size, uint32_t count) {
    // The 32-byte footer: "APETAGEX" (8), version 2000, tag size, item count, flags 0 (4 each),
    // then 8 zero bytes.
    return "APETAGEX" + le32(2000) + le32(size) + le32(count) + le32(0) + std::string(8, '\0');
}

std::string tagOf(const std::string& items, uint32_t count, int64_t sizeDelta = 0) {
    // The tag size counts the items plus the 32-byte footer; sizeDelta makes it lie.
    return items + footer(uint32_t(int64_t(items.size()) + 32 + sizeDelta), count);
}

TEST(ApeTag, ReadsTextItemsWithoutTrustingCountsOrSizes) {
    const std::string audio(100, 'a');
    // Keys differ in case ("Title", "ARTIST"). "cover" has flags 2, which marks a binary item, and
    // no TTag field is expected to take its bytes.
    const std::string items = item("Title", "中文 \"x\"") + item("ARTIST", "-dash") + item("cover", "bin", 2) +
                              item("Year", "2026\0second", 0) + item("Genre", "Rock");
    const struct {
        const char* what;
        std::string file;
        bool usable;
        codecs::TTag expected;
    } cases[] = {
        {"a whole tag", audio + tagOf(items, 5), true, {"中文 \"x\"", "-dash", "", "2026", "Rock", "", ""}},
        {"before an ID3v1 tag",
         audio + tagOf(items, 5) + "TAG" + std::string(125, ' '),
         true,
         {"中文 \"x\"", "-dash", "", "2026", "Rock", "", ""}},
        {"a count beyond the items",
         audio + tagOf(items, 1000),
         true,
         {"中文 \"x\"", "-dash", "", "2026", "Rock", "", ""}},
        {"a count of one", audio + tagOf(items, 1), true, {"中文 \"x\"", "", "", "", "", "", ""}},
        {"an item claiming more than the file",
         audio + tagOf(item("Title", "ok") + item("Album", "x", 0, 1 << 30), 2),
         true,
         {"ok", "", "", "", "", "", ""}},
        {"a tag claiming more than the file", audio + tagOf(items, 5, 1000), false, {}},
        {"a tag claiming 4 GiB", audio + tagOf(items, 5, 0xFFFFFFF0ll - int64_t(items.size())), false, {}},
        {"a key without its end", audio + tagOf(le32(3) + le32(0) + "Title", 1), true, {}},
        {"no tag", audio, false, {}},
        {"only a footer's first bytes", "APETAGEX", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        codecs::TTag tag;
        // The file ends in an ID3v1 block in one case and carries too large counts or sizes in
        // others; items before the first bad one are still read.
        EXPECT_EQ(ParseApeTag(c.file, tag), c.usable);
        EXPECT_EQ(tag.Title, c.expected.Title);
        EXPECT_EQ(tag.Artist, c.expected.Artist);
        EXPECT_EQ(tag.Year, c.expected.Year);
        EXPECT_EQ(tag.Genre, c.expected.Genre);
        // No case yields an album: only one item ever carries that key, and it claims more than
        // the file.
        EXPECT_EQ(tag.Album, "");
    }

    test::TestFolder folder("apetag");
    test::writeFile(folder.path() / "t.mpc", audio + tagOf(items, 5));
    codecs::TTag tag;
    // A stale comment must be cleared by the read, not left behind.
    tag.Comment = "stale";
    EXPECT_TRUE(ReadApeTag(folder.str("t.mpc"), tag));
    EXPECT_EQ(tag.Artist, "-dash");
    EXPECT_EQ(tag.Comment, "");
    // A missing file returns false.
    EXPECT_FALSE(ReadApeTag(folder.str("missing.mpc"), tag));
}

// ---- stored options

TEST(MpcOptions, ThirtyOnePositionsComeBackAndUnreadableOnesTakeTheirDefaults) {
    TMPCEncodeOptions o;
    o.Profile = 6;
    o.Quality = 9;
    o.NMT = 7.25;
    o.TMN = 19;
    o.PNS = 1.5;
    o.EnableMaskingThresholds = true;
    o.Bandwidth = 15000;
    o.MinSMR = 2;
    o.LTQType = 2;
    o.LTQRollOff = 3;
    o.LTQGain = 4;
    o.LTQMax = 70;
    o.LTQVar = 0;
    o.TmpMask = 0;
    o.EnableATHBandwidth = true;
    o.MS = 15;
    o.ANS = 3;
    o.CVD = 1;
    o.ShortThr = 6.5;
    o.TransDet = 200;
    o.MinVal = 3;
    o.XLevel = true;
    o.EnableStuff = true;
    o.UseTag = false;
    o.Tag = {"t", "a", "al", "y", "g", "tr", "c"};
    QStringList stored;
    WriteOptions(o, [&](const QString& v) { stored.append(v); });
    // The 31 stored positions: 24 settings followed by 7 tag texts.
    ASSERT_EQ(stored.size(), kEncodePositions);
    // Position 3, after Profile and Quality, is NMT, written as 7.25 without extra digits.
    EXPECT_EQ(stored[2], "7.25");
    // Stored tag order is Title, Artist, Album, Year, Track, Comment, Genre, so Genre comes last
    // even though it is fifth in the struct.
    EXPECT_EQ(stored.mid(24), (QStringList{"t", "a", "al", "y", "tr", "c", "g"}));
    TMPCEncodeOptions back;
    // ReadOptions asks for 1-based positions; value(p - 1) returns an empty string past the end.
    ReadOptions(back, [&](int p) { return stored.value(p - 1); });
    QStringList again;
    WriteOptions(back, [&](const QString& v) { again.append(v); });
    EXPECT_EQ(again, stored);

    ReadOptions(back, [](int p) {
        // Position 3 (NMT) gets a decimal comma and trailing junk, and position 6 (the masking
        // switch) gets "yes". Every other position is empty.
        return p == 3 ? QStringLiteral("6,5x") : p == 6 ? QStringLiteral("yes") : QString();
    });
    QStringList defaults;
    WriteOptions(TMPCEncodeOptions{}, [&](const QString& v) { defaults.append(v); });
    again.clear();
    WriteOptions(back, [&](const QString& v) { again.append(v); });
    // Every position, readable or not, falls back to its default, replacing all values back held
    // from the earlier read.
    EXPECT_EQ(again, defaults);
}

} // namespace

namespace {

// ---- whole files

TEST(MpcStream, OnlyAStreamThatReachesItsEndWithNothingOrATagBehindIsWhole) {
    test::TestFolder folder("mpcstream");
    const std::string raw = folder.str("in.raw"), plain = folder.str("plain.mpc"), tagged = folder.str("tagged.mpc");
    // One second of 16-bit stereo at 44100 Hz: 44100 × 4 bytes.
    test::writeFile(raw, std::string(44100 * 4, '\x11'));
    // Runs the real mpcenc, once without and once with an APEv2 tag.
    ASSERT_TRUE(test::run({"mpcenc", "--silent", "--overwrite", raw, plain}));
    ASSERT_TRUE(test::run({"mpcenc", "--silent", "--overwrite", "--tag", "TITLE=x", raw, tagged}));
    for (const std::string& whole : {plain, tagged}) {
        SCOPED_TRACE(whole);
        EXPECT_TRUE(IsCompleteMpcFile(whole));
        const std::string bytes = test::readFile(whole);
        // Cuts from a few bytes in through half the file to one byte short; none of them may count
        // as complete.
        for (const size_t cut : {size_t(3), size_t(4), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
            test::writeFile(folder.path() / "cut.mpc", bytes.substr(0, cut));
            EXPECT_FALSE(IsCompleteMpcFile(folder.str("cut.mpc"))) << "cut at " << cut;
        }
        // Bytes after the stream that are not a tag make the file incomplete.
        test::writeFile(folder.path() / "more.mpc", bytes + "junk");
        EXPECT_FALSE(IsCompleteMpcFile(folder.str("more.mpc")));
    }
    // The raw input is not an MPC stream, and a missing file also reads as not complete.
    EXPECT_FALSE(IsCompleteMpcFile(raw));
    EXPECT_FALSE(IsCompleteMpcFile(folder.str("missing.mpc")));
}

} // namespace
