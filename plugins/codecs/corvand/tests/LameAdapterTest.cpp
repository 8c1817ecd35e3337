// The configuration record Corvand fills, and the encoder interface on Debian's libmp3lame: what comes out is read
// back by Corvand's own stream reader and walked frame by frame.
#include "MP3Encoder.h"
#include "TMP3SHAudio.h"
#include "TMP3Settings.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "UnitLAMEInterface.h"
#include "WaveFormatRules.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace velmor;
using namespace velmor::corvand;
using velmor::test::readFile;
using velmor::test::TestFolder;

namespace {

namespace fs = std::filesystem;

TEST(LameConfig, FollowsTheSettingsAndTheDocument) {
    // Starts from default settings, applies one change and builds the record for a 16-bit document
    // of the given rate and channel count.
    const auto config = [](auto change, int rate = 44100, int channels = 2) {
        TMP3Settings s;
        change(s);
        return MakeLameConfig(s, MakeWaveFormat(rate, channels, 16));
    };
    const auto none = [](TMP3Settings&) {};
    const BE_CONFIG plain = config(none);
    EXPECT_EQ(plain.dwConfig, 256u);
    EXPECT_EQ(plain.dwStructVersion, 1u);
    EXPECT_EQ(plain.dwStructSize, 331u);
    EXPECT_EQ(plain.dwSampleRate, 44100u);
    // Mode 1 is joint stereo and preset 2 the quality-2 preset of the interface.
    EXPECT_EQ(plain.nMode, 1);
    EXPECT_EQ(plain.dwBitrate, 128u);
    EXPECT_EQ(plain.dwMaxBitrate, 320u);
    EXPECT_EQ(plain.nPreset, 2);
    EXPECT_EQ(plain.dwMpegVersion, 1u);
    EXPECT_EQ(plain.bWriteVBRHeader, 1) << "also without VBR";
    // The quality word holds q in its low byte and the complement in its high byte: q 5 gives 0x05
    // and 0xFF - 0x05 = 0xFA.
    EXPECT_EQ(plain.nQuality, 0xFA05);
    // All 237 reserved bytes must be zero.
    const uint8_t zeros[237] = {};
    EXPECT_EQ(std::memcmp(plain.btReserved, zeros, sizeof zeros), 0);

    const struct {
        const char* what;
        BE_CONFIG c;
        // A pointer to member lets one loop check a different field in each row.
        uint32_t BE_CONFIG::*field;
        uint32_t expected;
    } unsignedRows[] = {
        {"96000 Hz", config(none, 96000), &BE_CONFIG::dwReSampleRate, 48000},
        {"6000 Hz", config(none, 6000), &BE_CONFIG::dwReSampleRate, 8000},
        {"44100 Hz", config(none, 44100), &BE_CONFIG::dwReSampleRate, 0},
        {"48000 Hz", config(none, 48000), &BE_CONFIG::dwReSampleRate, 0},
        {"ABR in bit/s", config([](TMP3Settings& s) { s.VBR = s.ABR = true, s.ABRBitrate = 160; }),
         &BE_CONFIG::dwVbrAbr_bps, 160000},
        {"no ABR", config([](TMP3Settings& s) { s.VBR = true, s.ABRBitrate = 160; }), &BE_CONFIG::dwVbrAbr_bps, 0},
    };
    // Rates above 48 kHz are resampled down to 48000 and rates below 8 kHz up to 8000, while
    // supported rates keep 0 for no resampling; the ABR rate is given in bit/s only when ABR is
    // chosen.
    for (const auto& r : unsignedRows) EXPECT_EQ(r.c.*r.field, r.expected) << r.what;

    const struct {
        const char* what;
        BE_CONFIG c;
        int32_t BE_CONFIG::*field;
        int32_t expected;
    } signedRows[] = {
        {"VBR off keeps quality 0", config([](TMP3Settings& s) { s.VBRQuality = 4; }), &BE_CONFIG::nVBRQuality, 0},
        {"VBR on", config([](TMP3Settings& s) { s.VBR = true, s.VBRQuality = 4; }), &BE_CONFIG::nVBRQuality, 4},
        {"VBR flag", config([](TMP3Settings& s) { s.VBR = true; }), &BE_CONFIG::bEnableVBR, -1},
        {"tag disabled", config([](TMP3Settings& s) { s.DisableVBRTag = true; }), &BE_CONFIG::bWriteVBRHeader, 0},
        {"mono document", config(none, 44100, 1), &BE_CONFIG::nMode, 3},
        {"mono chosen for stereo", config([](TMP3Settings& s) { s.Mode = 3; }), &BE_CONFIG::nMode, 1},
        {"forced M/S", config([](TMP3Settings& s) { s.Mode = 2; }), &BE_CONFIG::nMode, 2},
        {"optimization none", config([](TMP3Settings& s) { s.Optimization = 0; }), &BE_CONFIG::nPreset, 0},
        {"voice", config([](TMP3Settings& s) { s.Optimization = 3; }), &BE_CONFIG::nPreset, 3},
        {"original", config([](TMP3Settings& s) { s.HeaderFlags = kFlagOriginal; }), &BE_CONFIG::bOriginal, -1},
        {"copyright", config([](TMP3Settings& s) { s.HeaderFlags = kFlagCopyright; }), &BE_CONFIG::bCopyright, -1},
        {"private", config([](TMP3Settings& s) { s.HeaderFlags = kFlagPrivate; }), &BE_CONFIG::bPrivate, -1},
        {"no original", config(none), &BE_CONFIG::bOriginal, 0},
        {"CRC", config([](TMP3Settings& s) { s.CRC = true; }), &BE_CONFIG::bCRC, -1},
        {"no reservoir", config([](TMP3Settings& s) { s.NoBitReservoir = true; }), &BE_CONFIG::bNoRes, -1},
        {"strict ISO", config([](TMP3Settings& s) { s.StrictISO = true; }), &BE_CONFIG::bStrictIso, -1},
    };
    // True flags are stored as -1; a stereo document asked for mono stays joint stereo, while a
    // mono document gets mode 3 whatever the settings.
    for (const auto& r : signedRows) EXPECT_EQ(r.c.*r.field, r.expected) << r.what;

    // Quality 2 gives the word 0xFD02, since 0xFF - 0x02 = 0xFD.
    EXPECT_EQ(config([](TMP3Settings& s) { s.Quality = TMP3Settings::MakeQualityWord(2); }).nQuality, 0xFD02);
}

TEST(LameConfig, SettingsGoThroughTheirThirtyEightPositions) {
    TMP3Settings s;
    s.Bitrate = 192, s.Mode = 2, s.Optimization = 3, s.CRC = true, s.HeaderFlags = kFlagCopyright | kFlagPrivate;
    s.VBR = true, s.VBRQuality = 7, s.VBRMaxBitrate = 256, s.DisableVBRTag = true, s.VBRStrictMinimum = true;
    s.ABR = true, s.ABRBitrate = 96, s.ATH = 1, s.BlockTypesDiffer = s.DisableFiltering = s.NoBitReservoir = true;
    s.NoShortBlocks = s.StrictISO = true, s.Resample = 6, s.HighPass = true, s.HighPassFrequency = 0.5;
    s.HighPassWidthEnabled = true, s.HighPassWidth = 0.075, s.LowPass = true, s.LowPassFrequency = 19.5;
    s.LowPassWidthEnabled = true, s.LowPassWidth = 2.25, s.UseID3V1Tag = false;
    s.ID3V1Tag = {"标题", "Artist|with bar", "Album", "2026", "7a", "comment", 88};
    s.Quality = TMP3Settings::MakeQualityWord(0);
    QStringList values;
    WriteSettings(s, {[&](const QString& v) { values << v; }});
    // The settings are written as one string per position, kSettingsCount of them.
    ASSERT_EQ(values.size(), kSettingsCount);
    EXPECT_EQ(values[37], QStringLiteral("0")) << "the quality level, not the word";

    TMP3Settings back;
    // The reader asks for positions counted from 1, hence i - 1 into the written list.
    ReadSettings(back, {[&](int i) { return values.value(i - 1); }});
    EXPECT_EQ(back, s);

    // Nothing stored: the defaults; the "unchanged" values stay as they were.
    TMP3Settings kept;
    kept.HighPassFrequency = 3.5;
    kept.ID3V1Tag.GenreIndex = 12;
    kept.Bitrate = 64;
    // Empty values restore defaults for some settings, while others, such as the high-pass
    // frequency and the genre, keep the value they had.
    ReadSettings(kept, {[](int) { return QString(); }});
    EXPECT_EQ(kept.Bitrate, 128);
    EXPECT_EQ(kept.ABRBitrate, 128);
    EXPECT_EQ(kept.HighPassFrequency, 3.5);
    EXPECT_EQ(kept.ID3V1Tag.GenreIndex, 12);
    EXPECT_EQ(kept.QualityLevel(), 5);
    EXPECT_TRUE(kept.UseID3V1Tag);
}

// A sine of a second per rate, interleaved for the channels.
std::vector<int16_t> sine(int rate, int channels, int seconds) {
    std::vector<int16_t> pcm(size_t(rate) * channels * seconds);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const size_t frame = i / channels, channel = i % channels;
        // Channel c sounds at 440 + 220·c Hz at about 37 percent of full scale, so the channels of
        // a stereo signal differ.
        pcm[i] = int16_t(12000 * std::sin(2 * M_PI * (440.0 + 220 * channel) * double(frame) / rate));
    }
    return pcm;
}

// Encodes pcm through the interface into file; the header is written when asked.
void encode(const BE_CONFIG& config, const std::vector<int16_t>& pcm, const fs::path& file, bool header) {
    uint32_t samples = 0, size = 0;
    HBE_STREAM stream = nullptr;
    // samples counts 16-bit values across all channels per chunk, and size is the most one call
    // writes, so one buffer serves every call.
    ASSERT_EQ(beInitStream(&config, &samples, &size, &stream), BE_ERR_SUCCESSFUL);
    std::string out;
    std::vector<uint8_t> buffer(size);
    for (size_t at = 0; at < pcm.size(); at += samples) {
        // The last chunk may be shorter than the others.
        const uint32_t n = uint32_t(std::min<size_t>(samples, pcm.size() - at));
        uint32_t written = 0;
        ASSERT_EQ(beEncodeChunk(stream, n, pcm.data() + at, buffer.data(), &written), BE_ERR_SUCCESSFUL);
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    }
    uint32_t written = 0;
    // Flushing writes the encoder's remaining frames into the same buffer.
    ASSERT_EQ(beDeinitStream(stream, buffer.data(), &written), BE_ERR_SUCCESSFUL);
    out.append(reinterpret_cast<const char*>(buffer.data()), written);
    ASSERT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);
    velmor::test::writeFile(file, out);
    // The header is written into the file after it is on disk, through the stream the interface
    // kept at close.
    if (header) { ASSERT_EQ(beWriteVBRHeader(file.c_str()), BE_ERR_SUCCESSFUL); }
}

struct Frame {
    int64_t at;
    uint32_t bits;
};

// Every frame from the first, by the frame lengths of the headers.
std::vector<Frame> walk(const std::string& bytes, int64_t from) {
    std::vector<Frame> frames;
    for (int64_t at = from; at + 4 <= int64_t(bytes.size());) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const uint32_t bits = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        TMP3Fields f;
        f.FileLength = int64_t(bytes.size());
        f.FileAge = 1;
        if (!DecodeHeader(bits, f)) break;
        frames.push_back({at, bits});
        at += f.FrameLength;
    }
    return frames;
}

TEST(LameAdapter, CbrIsReadBackAsMpeg1LayerIIIJointStereo) {
    TestFolder folder("lame");
    const fs::path file = folder / "cbr.mp3";
    encode(MakeLameConfig(TMP3Settings{}, MakeWaveFormat(44100, 2, 16)), sine(44100, 2, 2), file, false);
    TMP3SHAudio a;
    a.OnError = nullptr;
    a.SetFileName(file.string());
    EXPECT_EQ(a.HeaderPosition, 0);
    EXPECT_EQ(a.Version, 1);
    EXPECT_EQ(a.Layer, 3);
    EXPECT_EQ(a.BitRate, 128);
    EXPECT_EQ(a.SampleRate, 44100);
    EXPECT_EQ(a.Mode, 1);
    EXPECT_FALSE(a.VBR);
    const std::string bytes = readFile(file);
    const std::vector<Frame> frames = walk(bytes, 0);
    // Two seconds need at least 88200 / 1152 = 76 frames.
    EXPECT_GE(frames.size(), size_t(2 * 44100 / 1152));
    // A 128 kbit/s frame at 44.1 kHz is at most 418 bytes with padding, so the last walked frame
    // must be the final one in the file.
    EXPECT_LE(int64_t(bytes.size()) - frames.back().at, 418) << "the frames reach the end";
}

TEST(LameAdapter, VbrWithTheHeaderCarriesXingWithTheTrueFrameCount) {
    TestFolder folder("lame");
    TMP3Settings s;
    s.VBR = true;
    const fs::path file = folder / "vbr.mp3";
    encode(MakeLameConfig(s, MakeWaveFormat(44100, 2, 16)), sine(44100, 2, 3), file, true);
    const std::string bytes = readFile(file);
    ASSERT_EQ(bytes.substr(36, 4), "Xing");
    // In the Xing frame the four flag bytes follow the name at byte 40, and the big-endian frame
    // count follows at byte 44.
    const auto* count = reinterpret_cast<const unsigned char*>(bytes.data() + 44);
    const uint32_t frames = uint32_t(count[0]) << 24 | uint32_t(count[1]) << 16 | uint32_t(count[2]) << 8 | count[3];
    const std::vector<Frame> walked = walk(bytes, 0);
    // The walk also counts the tag frame itself, which the count leaves out.
    EXPECT_EQ(frames, walked.size() - 1) << "the audio frames behind the tag frame";
    TMP3SHAudio a;
    a.OnError = nullptr;
    a.SetFileName(file.string());
    EXPECT_TRUE(a.VBR);
    EXPECT_EQ(a.Duration, 3);
    EXPECT_EQ(a.FrameLength, a.FileLength / frames);
    // A second call finds no kept stream, since the first header write released it.
    EXPECT_EQ(beWriteVBRHeader(file.c_str()), BE_ERR_INVALID_HANDLE) << "the stream went with the header";
}

TEST(LameAdapter, ForcedMidSideAndMonoShowInTheFrames) {
    TestFolder folder("lame");
    TMP3Settings s;
    s.Mode = 2;
    encode(MakeLameConfig(s, MakeWaveFormat(44100, 2, 16)), sine(44100, 2, 2), folder / "ms.mp3", false);
    const std::vector<Frame> ms = walk(readFile(folder / "ms.mp3"), 0);
    ASSERT_GT(ms.size(), 10u);
    // Frame 0 is skipped; it is the room the encoder leaves for the tag frame.
    for (size_t i = 1; i < ms.size(); ++i) {
        // Bits 7..6 of the fourth header byte are the channel mode (1 is joint stereo) and bit 5
        // the mid/side switch of the mode extension.
        EXPECT_EQ((ms[i].bits >> 6) & 3, 1u) << "joint stereo, frame " << i;
        EXPECT_EQ((ms[i].bits >> 5) & 1, 1u) << "mid/side on, frame " << i;
    }

    // The same forced mid/side setting on a mono document must give mode 3, and 22050 Hz is an
    // MPEG-2 rate, hence version 2.
    encode(MakeLameConfig(s, MakeWaveFormat(22050, 1, 16)), sine(22050, 1, 2), folder / "mono.mp3", false);
    TMP3SHAudio a;
    a.OnError = nullptr;
    a.SetFileName((folder / "mono.mp3").string());
    EXPECT_EQ(a.Mode, 3);
    EXPECT_EQ(a.Version, 2);
    EXPECT_EQ(a.SampleRate, 22050);
}

TEST(LameAdapter, RefusesWhatItCannotEncodeAndFreesAKeptStream) {
    BE_CONFIG bad = MakeLameConfig(TMP3Settings{}, MakeWaveFormat(44100, 2, 16));
    uint32_t samples = 0, size = 0;
    HBE_STREAM stream = nullptr;
    // 1 is not BE_CONFIG_LAME (256), and mode 7 lies outside 0..3; both must be refused.
    bad.dwConfig = 1;
    EXPECT_NE(beInitStream(&bad, &samples, &size, &stream), BE_ERR_SUCCESSFUL);
    bad = MakeLameConfig(TMP3Settings{}, MakeWaveFormat(44100, 2, 16));
    bad.nMode = 7;
    EXPECT_NE(beInitStream(&bad, &samples, &size, &stream), BE_ERR_SUCCESSFUL);

    // A stream kept for a header nobody writes goes with the next init (valgrind reruns this test).
    const BE_CONFIG good = MakeLameConfig(TMP3Settings{}, MakeWaveFormat(44100, 2, 16));
    ASSERT_EQ(beInitStream(&good, &samples, &size, &stream), BE_ERR_SUCCESSFUL);
    // 2304 samples are 1152 frames of two channels; the output bound is 1.25 · 1152 + 7200 = 8640
    // bytes.
    EXPECT_EQ(samples, 2304u);
    EXPECT_EQ(size, uint32_t(1.25 * 1152) + 7200);
    // Closing without a header keeps the stream, and the next beInitStream must free it.
    EXPECT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);
    ASSERT_EQ(beInitStream(&good, &samples, &size, &stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);

    // The encoding loop ends at once on a refused stream and leaves its target alone.
    TestFolder folder("lame");
    const fs::path target = folder / "target.mp3";
    velmor::test::writeFile(target, "old");
    // A zeroed host record with only the interface version set is enough for the encoding loop.
    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    codecs::CodecCall call(rec);
    std::vector<int16_t> pcm = sine(44100, 2, 1);
    TWaveObjectInfoAndData wave{};
    wave.InMemory = 1;
    wave.Data = pcm.data();
    wave.DataLength = wave.BufferSize = uint32_t(pcm.size() * 2);
    wave.Format = MakeWaveFormat(44100, 2, 16);
    bool cancelled = true;
    bad.dwConfig = 1;
    // A refused record returns -1, does not report a cancel, and leaves the target's old contents.
    EXPECT_EQ(EncodeDocument(call, wave, bad, target.string(), cancelled), -1);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(EncodeDocument(call, wave, good, target.string(), cancelled), 0);
    // One second at 128 kbit/s is about 16000 bytes, so a real encode passes 10000.
    EXPECT_GT(fs::file_size(target), 10000u);

    BE_VERSION version{};
    beVersion(&version);
    // Version 3.100 is the encoder library's version as beVersion reports it.
    EXPECT_EQ(version.byDLLMajorVersion, 3);
    EXPECT_EQ(version.byDLLMinorVersion, 100);
}

} // namespace
