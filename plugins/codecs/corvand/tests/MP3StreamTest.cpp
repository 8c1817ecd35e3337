// The stream reader on MPEG audio frames made here (silent frames of every version, layer and mode), Xing headers,
// damaged and missing files, and the ID3v1 tag it reads, writes and removes.
#include "CodecLanguage.h"
#include "GbkText.h"
#include "ScriptedPrompts.h"
#include "TMP3SHAudio.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmor;
using namespace velmor::corvand;
using velmor::test::readFile;
using velmor::test::TestFolder;
using velmor::test::writeFile;

namespace {

namespace fs = std::filesystem;

// Field values are MPEG header indexes. Index 9 is 128 kbit/s for MPEG 1 layer III, and rate index
// 0 is the highest rate of each version (44100, 22050 or 11025 Hz), as the rows below expect.
struct FrameSpec {
    int version; // 1, 2, 3 (2.5)
    int layer;   // 1..3
    int mode;    // 0..3
    int bitrateIndex = 9;
    int rateIndex = 0;
};

// The version bits are 11, 10 or 00, and the layer is stored as 4-layer. Bit 0 of byte 1 marks no
// CRC, which is why Protection reads 1. The value 4 in byte 3 is the original bit. For example,
// {1,3,1} gives FF FB 90 44.
std::string header(const FrameSpec& f, bool padding = false) {
    const int versionBits = f.version == 1 ? 3 : f.version == 2 ? 2 : 0;
    std::string h(4, '\0');
    h[0] = char(0xFF);
    h[1] = char(0xE0 | versionBits << 3 | (4 - f.layer) << 1 | 1);
    h[2] = char(f.bitrateIndex << 4 | f.rateIndex << 2 | (padding ? 2 : 0));
    h[3] = char(f.mode << 6 | 4); // original
    return h;
}

// A frame: the header, then zeros to the length.
std::string frame(const FrameSpec& f, int64_t length) { return header(f) + std::string(size_t(length - 4), '\0'); }

// Each frame's length counts its 4-byte header.
std::string frames(const FrameSpec& f, int64_t length, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += frame(f, length);
    return s;
}

// A reader that reports failures as -1 instead of asking.
TMP3SHAudio analysed(const fs::path& file) {
    TMP3SHAudio audio;
    audio.OnError = nullptr;
    // The fields are read straight after this, so setting the name analyses the file while
    // AutoAnalyze keeps its default. The test that calls Analyze itself turns it off first.
    audio.SetFileName(file.string());
    return audio;
}

// Every test sends the reader's prompts to scripted answers and removes them afterwards, so a test
// cannot leave them installed for the next one.
class MP3Stream : public ::testing::Test {
protected:
    void SetUp() override { codecs::SetCodecPrompts(&prompts); }
    void TearDown() override { codecs::SetCodecPrompts(nullptr); }
    TestFolder folder{"mp3stream"};
    ScriptedPrompts prompts;
};

TEST_F(MP3Stream, EveryVersionLayerAndModeIsReadBehindGarbageAndAFalseSync) {
    const struct {
        int version, layer;
        int rate, bitrate;
        int64_t frameLength;
    } rows[] = {
        {1, 1, 44100, 288, 312}, {1, 2, 44100, 160, 522}, {1, 3, 44100, 128, 417},
        {2, 1, 22050, 144, 312}, {2, 2, 22050, 80, 522},  {2, 3, 22050, 80, 261},
        {3, 1, 11025, 144, 624}, {3, 2, 11025, 80, 1044}, {3, 3, 11025, 80, 522},
    };
    for (const auto& r : rows)
        for (const int mode : {0, 1, 2, 3}) {
            SCOPED_TRACE("MPEG " + std::to_string(r.version) + " layer " + std::to_string(r.layer) + " mode " +
                         std::to_string(mode));
            const FrameSpec spec{r.version, r.layer, mode};
            // Garbage, then a header whose next frame position lies inside the real stream's first frame.
            const std::string garbage = std::string(97, 'x') + header({1, 3, 1}) + std::string(200, '\0');
            const fs::path file = folder / "stream.mp3";
            writeFile(file, garbage + frames(spec, r.frameLength, 6));
            const TMP3SHAudio a = analysed(file);
            EXPECT_EQ(a.HeaderPosition, int64_t(garbage.size()));
            EXPECT_EQ(a.Version, r.version);
            EXPECT_EQ(a.Layer, r.layer);
            EXPECT_EQ(a.SampleRate, r.rate);
            EXPECT_EQ(a.BitRate, r.bitrate);
            EXPECT_EQ(a.Mode, mode);
            EXPECT_EQ(a.FrameLength, r.frameLength);
            // In a stream without Xing the duration is estimated from the file length at the
            // constant bit rate, in whole seconds.
            EXPECT_EQ(a.Duration, a.FileLength * 8 / (r.bitrate * 1000));
            EXPECT_TRUE(a.Original);
            EXPECT_EQ(a.Protection, 1);
            EXPECT_FALSE(a.VBR);
        }
}

// 0xFFFB9064 is MPEG 1 layer III at 128 kbit/s and 44100 Hz, joint stereo. FileAge must be
// non-zero for any word to decode.
TEST_F(MP3Stream, KnownHeaderWordsAndHelpers) {
    TMP3Fields f;
    f.FileLength = 1000000;
    f.FileAge = 1;
    ASSERT_TRUE(DecodeHeader(0xFFFB9064u, f));
    EXPECT_EQ(f.Version, 1);
    EXPECT_EQ(f.Layer, 3);
    EXPECT_EQ(f.SampleRate, 44100);
    EXPECT_EQ(f.BitRate, 128);
    EXPECT_EQ(f.Mode, 1);
    EXPECT_EQ(f.Padding, 0);
    EXPECT_EQ(f.FrameLength, 417);
    EXPECT_EQ(std::string(VersionText(f.Version)) + LayerText(f.Layer) + ModeText(f.Mode), "1.0IIIJoint-Stereo");

    // Each word changes one field of the good one: version bits 01, layer bits 00, bit-rate index
    // 15, rate index 3, and a cleared top sync bit.
    EXPECT_FALSE(DecodeHeader(0xFFEB9064u, f)) << "reserved version";
    EXPECT_FALSE(DecodeHeader(0xFFF99064u, f)) << "reserved layer";
    EXPECT_FALSE(DecodeHeader(0xFFFBF064u, f)) << "forbidden bit rate";
    EXPECT_FALSE(DecodeHeader(0xFFFB9C64u, f)) << "reserved rate";
    EXPECT_FALSE(DecodeHeader(0x7FFB9064u, f)) << "no sync";
    f.FileAge = 0;
    EXPECT_FALSE(DecodeHeader(0xFFFB9064u, f)) << "a file without a date is no file";

    EXPECT_EQ(GetFrameLength(1, 1, 44100, 32, 1), 4 * (8 + 1));
    EXPECT_EQ(GetFrameLength(1, 3, 0, 128, 0), 0);
    const unsigned char group[] = {0xAA, 0x01, 0x02, 0x03};
    // The first byte is skipped and the next three are read big-endian.
    EXPECT_EQ(GetInt24BE(group), 0x010203u);
    // 90061 s = 25*3600 + 60 + 1, and hours are not wrapped at 24.
    EXPECT_EQ(SecondsToTime(90061), (TTimeOfDay{25, 1, 1}));
    // Sizes past 32 bits stay whole.
    f.FileAge = 1;
    f.FileLength = int64_t(6) << 30;
    ASSERT_TRUE(DecodeHeader(0xFFFB9064u, f));
    // 6 GiB is 6442450944 bytes, and *8/128000 gives 402653 s, beyond 32 bits in the product.
    EXPECT_EQ(f.Duration, (int64_t(6) << 30) * 8 / 128000);
}

TEST_F(MP3Stream, AnID3v2TagIsSkippedWithThePictureInside) {
    const FrameSpec spec{1, 3, 1};
    // The "picture" holds two frames in a row, which would be taken for the stream without the skip.
    const std::string picture = std::string(33, 'p') + frames(spec, 417, 2) + std::string(20, 'q');
    const size_t size = picture.size();
    std::string tag = "ID3\x03";
    tag += std::string(2, '\0');
    // The ID3v2 size is four 7-bit bytes. The picture has 33 + 834 + 20 = 887 bytes, stored as 0,
    // 0, 6, 0x77, so the stream starts at 10 + 887 = 897.
    for (const int shift : {21, 14, 7, 0}) tag += char((size >> shift) & 0x7F);
    const fs::path file = folder / "tagged.mp3";
    writeFile(file, tag + picture + frames({2, 3, 3}, 261, 4));
    const TMP3SHAudio a = analysed(file);
    EXPECT_EQ(a.HeaderPosition, int64_t(tag.size() + picture.size()));
    EXPECT_EQ(a.Version, 2);
    EXPECT_EQ(a.Mode, 3);
}

// The offsets are 4 plus the side information: 32 bytes for MPEG 1 stereo, 17 for MPEG 1 mono and
// MPEG 2 stereo, 9 for MPEG 2 mono. 1000 frames of 1152 samples at 44100 Hz, or of 576 samples at
// 22050 Hz, give 26 s.
TEST_F(MP3Stream, XingHeadersGiveDurationAndAverageOnlyWithACount) {
    const struct {
        const char* what;
        FrameSpec spec;
        int64_t frameLength;
        int xingOffset;
        bool flag;
        uint32_t count;
        int64_t duration; // -1: the estimate from the bit rate
    } rows[] = {
        {"MPEG 1 stereo with 1000 frames", {1, 3, 1}, 417, 36, true, 1000, 26},
        {"MPEG 1 mono with 1000 frames", {1, 3, 3}, 417, 21, true, 1000, 26},
        {"MPEG 2 mono with 1000 frames", {2, 3, 3}, 261, 13, true, 1000, 26},
        {"MPEG 2 stereo with 1000 frames", {2, 3, 0}, 261, 21, true, 1000, 26},
        {"without the count flag", {1, 3, 1}, 417, 36, false, 1000, -1},
        {"with a count of 0", {1, 3, 1}, 417, 36, true, 0, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::string first = frame(r.spec, r.frameLength);
        std::string xing = "Xing";
        // Flag bit 1 says a frame count follows, as a big-endian 32-bit value.
        xing += std::string("\0\0\0", 3) + char(r.flag ? 1 : 0);
        for (const int shift : {24, 16, 8, 0}) xing += char((r.count >> shift) & 0xFF);
        first.replace(size_t(r.xingOffset), xing.size(), xing);
        const fs::path file = folder / "vbr.mp3";
        writeFile(file, first + frames(r.spec, r.frameLength, 9));
        const TMP3SHAudio a = analysed(file);
        // The Xing mark alone sets VBR, even when the count is absent or 0.
        EXPECT_TRUE(a.VBR);
        if (r.duration < 0) {
            EXPECT_EQ(a.Duration, a.FileLength * 8 / (a.BitRate * 1000));
            EXPECT_EQ(a.FrameLength, r.frameLength);
        } else {
            EXPECT_EQ(a.Duration, r.duration);
            EXPECT_EQ(a.FrameLength, a.FileLength / r.count);
        }
    }
}

TEST_F(MP3Stream, ShortDamagedAndMissingFilesFailAndAsk) {
    const fs::path four = folder / "four.mp3";
    writeFile(four, "\xFF\xFB\x90\x64");
    EXPECT_EQ(analysed(four).Analyze(), -1);

    const fs::path lone = folder / "lone.mp3";
    writeFile(lone, frame({1, 3, 1}, 417) + std::string(500, 'z'));
    const TMP3SHAudio a = analysed(lone);
    // Nothing follows the single frame at 417, so no stream is found and the position is one past
    // the file's end.
    EXPECT_EQ(a.HeaderPosition, a.FileLength + 1) << "a header without a next one does not count";
    EXPECT_EQ(a.Version, 0);
    EXPECT_EQ(a.Title, "lone.mp3") << "no tag: the file's name";
    // The getters put a placeholder in place of the file-name title.
    EXPECT_EQ(a.GetTitle(), "Unknown Title");
    EXPECT_EQ(a.GetArtist(), "Unknown Artist");

    const TMP3SHAudio missing = analysed(folder / "nowhere.mp3");
    EXPECT_EQ(missing.Title, "[not found: nowhere.mp3]");

    // The default handler asks through the prompts: Retry analyses again, Ignore ends with its answer.
    prompts.answer(PromptAnswer::Retry);
    prompts.answer(PromptAnswer::Ignore);
    TMP3SHAudio asking;
    asking.AutoAnalyze = false;
    asking.SetFileName(four.string());
    EXPECT_EQ(asking.Analyze(), int(PromptAnswer::Ignore));
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.asked()[0].request.text, QStringLiteral("Error openning file: ") + QString::fromStdString(four));
    EXPECT_EQ(prompts.asked()[0].request.buttons, PromptButtons::AbortRetryIgnore);
}

TEST_F(MP3Stream, ATagIsWrittenOnceReadBackAndRemoved) {
    const fs::path file = folder / "song.mp3";
    const std::string stream = frames({1, 3, 1}, 417, 5);
    writeFile(file, stream);
    TMP3SHAudio a = analysed(file);
    // Adding 六 would make 32 bytes, over the 30-byte field, so the whole two-byte character is
    // dropped.
    const std::string title = "一二三四五六七八九十一二三四五"; // fifteen characters, thirty GBK bytes
    a.SetTitle(title + "六");
    EXPECT_EQ(a.Title, title) << "cut at thirty bytes on a character boundary";
    a.SetArtist("Artist ü");
    a.SetAlbum("Album");
    // The year field holds 4 bytes.
    a.SetYear("19999");
    a.SetComment("A comment of thirty characters");
    // Genre 200 has no name, so it reads back as "Unknown".
    a.SetGenre(200);
    a.SetTrack(0);
    ASSERT_EQ(a.WriteTag(), 0);
    ASSERT_EQ(a.WriteTag(), 0);
    EXPECT_EQ(fs::file_size(file), stream.size() + 128) << "a second tag replaces the first";
    EXPECT_TRUE(a.HasTag());
    EXPECT_EQ(a.Title, title);
    EXPECT_EQ(a.Artist, "Artist ü");
    EXPECT_EQ(a.Year, "1999");
    EXPECT_EQ(a.Comment, "A comment of thirty characters");
    EXPECT_EQ(a.Track, 0);
    EXPECT_EQ(a.GetGenreText(), "Unknown");
    EXPECT_EQ(a.HeaderPosition, 0) << "the stream is still found";

    a.SetTrack(7);
    a.SetGenre(17);
    ASSERT_EQ(a.WriteTag(), 0);
    // With a track number, the comment field gives up its last two bytes, a zero and the track, as
    // in ID3v1.1.
    EXPECT_EQ(a.Comment, "A comment of thirty characte") << "a track leaves 28 bytes to the comment";
    EXPECT_EQ(a.Track, 7);
    EXPECT_EQ(a.GetGenreText(), "Rock");

    ASSERT_EQ(a.RemoveTag(), 0);
    // Removing the tag leaves exactly the stream bytes written before.
    EXPECT_EQ(readFile(file), stream);
    EXPECT_FALSE(a.HasTag());

    TMP3SHAudio gone;
    gone.AutoAnalyze = false;
    gone.OnError = nullptr;
    gone.SetFileName((folder / "gone.mp3").string());
    // With failures answered as -1, a missing file fails both writing and removing.
    EXPECT_EQ(gone.WriteTag(), -1);
    EXPECT_EQ(gone.RemoveTag(), -1);
}

TEST_F(MP3Stream, TagTextsAreGbkWhereValidElseLatin1) {
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    // The title field starts at 3, the artist at 33, the album at 63, and the genre byte is the
    // last.
    tag.replace(3, 6, "\xC4\xE3\xBA\xC3  "); // 你好 and blanks
    tag.replace(33, 5, "\xE9t\xE9 \x01");    // Latin-1: é is no GBK lead before 't'
    tag.replace(63, 4, "Al\0b", 4);          // cut at the NUL
    tag[127] = char(8);
    const fs::path file = folder / "read.mp3";
    writeFile(file, frames({1, 3, 1}, 417, 3) + tag);
    const TMP3SHAudio a = analysed(file);
    EXPECT_EQ(a.Title, "你好");
    // The artist's bytes are read as Latin-1, and the blank and control byte at the end are
    // dropped.
    EXPECT_EQ(a.Artist, "été");
    EXPECT_EQ(a.Album, "Al");
    EXPECT_EQ(a.GetGenreText(), "Jazz");

    EXPECT_EQ(Utf8ToGbkField("a\xFF"
                             "b",
                             30),
              "a?b")
        << "a byte that is no UTF-8";
    // A byte that is not UTF-8 and a character GBK cannot hold both become "?".
    EXPECT_EQ(Utf8ToGbkField("a😀b", 30), "a?b") << "outside GBK";
    // A width that ends inside a two-byte character drops that character.
    EXPECT_EQ(CutToGbkWidth("ab你好", 3), "ab");
}

} // namespace
