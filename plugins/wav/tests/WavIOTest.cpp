// The WAV plug-in end to end: the built library through the program's loader, a host that answers its services,
// and WAV files made by sox at test time.
#include "WavTestHost.h"

#include "FileSizeLimit.h"
#include "Module.h"
#include "SoxMedia.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <random>

namespace platform = velmor::platform;

using namespace velmor::wavtest;
using namespace velmor::test;

namespace {

// Indices into the document's info lists, as the tests pass them to expectedTags and to
// host.doc.InfoLists(); the opens below expect IART in kArtist, IPRD in kProduct, ISBJ in
// kSubject, INAM in kName, ICRD in kDate and ICMT in kComment.
constexpr int kArtist = 0, kProduct = 1, kSubject = 2, kName = 4, kDate = 6, kComment = 8, kGenre = 10;
constexpr uint32_t kAlways = UINT32_MAX; // a memory threshold no test file reaches

// Little-endian encoders for the header fields, so le16(0x1234) is "\x34\x12" and le32 is the low
// half followed by the high half.
std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(uint16_t(v & 0xFFFF)) + le16(uint16_t(v >> 16)); }

// Builds id, 32-bit body size and body; the size never counts the pad byte, so chunk("junk",
// "odd") is 12 bytes with a size field of 3, and pad = false leaves an odd body unpadded to build
// broken files.
std::string chunk(std::string_view id, const std::string& body, bool pad = true) {
    std::string c = std::string(id) + le32(uint32_t(body.size())) + body;
    if (pad && (body.size() & 1)) c += '\0';
    return c;
}

// The default RIFF size counts "WAVE" and the chunks but not the 8 bytes in front of it; passing a
// size writes a wrong one on purpose.
std::string riff(const std::string& chunks, std::optional<uint32_t> size = {}) {
    return "RIFF" + le32(size.value_or(uint32_t(4 + chunks.size()))) + "WAVE" + chunks;
}

// Builds the 16-byte "fmt " body; fmt(2, 8000, 16) gives block align 4 and 32000 bytes a second,
// and an explicit align also feeds the bytes-a-second field, so an align of 0 gives a rate of 0
// bytes a second too.
std::string fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1, std::optional<uint16_t> align = {}) {
    const uint16_t a = align.value_or(uint16_t(channels * bits / 8));
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * a) + le16(a) + le16(bits);
}

// Each tag becomes an INFO sub-chunk with a NUL-terminated text, padded to an even size, all
// inside one LIST chunk.
std::string info(const std::vector<std::pair<std::string, std::string>>& tags) {
    std::string body = "INFO";
    for (const auto& [id, text] : tags) body += chunk(id, text + '\0');
    return chunk("LIST", body);
}

// A WAV file made by sox, with its parts taken apart so that tests can lay them out anew.
struct SoxWave {
    // Copied from the arguments of makeSox, not read back from the header.
    uint16_t channels, bits;
    uint32_t rate;
    fs::path file;
    std::string format; // body of the "fmt " chunk
    std::string data;   // body of the "data" chunk
    // The sample bytes that soxSamples gives back, which every open is compared with.
    std::string raw;    // what sox itself reads from the file

    // Only mono and stereo are made, so any channel count other than 1 reads as stereo.
    std::string describe() const { return std::to_string(bits) + "-bit " + (channels == 1 ? "mono" : "stereo"); }
};

// The file name holds bits, channels and frame count, so calls that differ in any of these write
// separate files in the host's folder.
SoxWave makeSox(const WavTestHost& host, uint16_t channels, uint16_t bits, uint32_t rate, int frames) {
    SoxWave w{channels,
              bits,
              rate,
              host.path("sox" + std::to_string(bits) + "x" + std::to_string(channels) + "-" + std::to_string(frames) +
                        ".wav"),
              {},
              {},
              {}};
    makeWave(w.file, {.rate = int(rate), .channels = channels, .bits = bits, .frames = frames});
    const std::string bytes = readFile(w.file);
    // sox writes the canonical 44-byte layout: "fmt " at 12, "data" at 36.
    EXPECT_EQ(bytes.substr(12, 8), "fmt " + le32(16));
    EXPECT_EQ(bytes.substr(36, 4), "data");
    w.format = bytes.substr(20, 16);
    // The data size is read little-endian from bytes 40 to 43, so only the declared samples are
    // kept even if sox writes bytes behind them.
    w.data = bytes.substr(44, uint32_t(uint8_t(bytes[40])) | uint32_t(uint8_t(bytes[41])) << 8 |
                                  uint32_t(uint8_t(bytes[42])) << 16 | uint32_t(uint8_t(bytes[43])) << 24);
    w.raw = soxSamples(w.file);
    // For example 8-bit mono with 101 frames must give 101 bytes, and 16-bit stereo with 100
    // frames must give 400.
    EXPECT_EQ(w.raw.size(), size_t(frames) * channels * bits / 8);
    return w;
}

// The header that recordings write: "fmt ", a "fact" chunk with the frame count, then the samples.
std::string recordedLayout(const SoxWave& w) {
    // Frames are the data size divided by the block align, e.g. 400 bytes of 16-bit stereo give
    // 100 frames for the "fact" body.
    const uint32_t frames = uint32_t(w.data.size() / (w.channels * w.bits / 8));
    const std::string file = riff(chunk("fmt ", w.format) + chunk("fact", le32(frames)) + chunk("data", w.data, false));
    // 56 is 12 bytes of RIFF header, 24 of "fmt " chunk, 12 of "fact" chunk and 8 of data chunk
    // header; the data is written unpadded, so an odd data size adds no byte.
    EXPECT_EQ(file.size(), 56 + w.data.size());
    return file;
}

// The text of ITRK appears in none of the expected tag lists below, and the comment keeps its CR
// LF line break through open and save.
const std::vector<std::pair<std::string, std::string>> kTagsBefore = {
    {"IART", "Artist 艺术家"}, {"ITRK", "7"}, {"INAM", "Name"}, {"ICMT", "line one\r\nline two"}};
// Placed behind the samples by taggedLayout, so reading it needs a walk past the data chunk.
const std::vector<std::pair<std::string, std::string>> kTagsAfter = {{"ICRD", "2024-05-01"}};

// Odd-sized chunks of other kinds around the samples, tags in front of and behind them.
std::string taggedLayout(const SoxWave& w) {
    // "junk" (3 bytes) and "cue " (5 bytes) both get pad bytes, so the walk must honour padding
    // both in front of and behind the samples.
    return riff(chunk("fmt ", w.format) + chunk("junk", "odd") + info(kTagsBefore) + chunk("data", w.data) +
                info(kTagsAfter) + chunk("cue ", std::string(5, '\x01')));
}

// Gives kFileInfoListCount lists, all empty except the ones named; two lines for the same list are
// kept in the order given.
std::vector<std::vector<std::string>> expectedTags(std::initializer_list<std::pair<int, std::string>> lines) {
    std::vector<std::vector<std::string>> tags(kFileInfoListCount);
    for (const auto& [list, text] : lines) tags[list].push_back(text);
    return tags;
}

// The names in the host's temporary folder, where data files of documents not held in memory are
// kept.
std::vector<std::string> tempFiles(const WavTestHost& host) { return folderNames(host.tempFolder()); }

class WavPlugIn : public ::testing::Test {
protected:
    // Every block the host hands out is tracked in liveBlocks; tests that call the entry directly
    // must erase and free the block themselves, or this check fails.
    void TearDown() override { EXPECT_TRUE(host.liveBlocks.empty()) << "host blocks left behind"; }

    // After any open the document has no selection, a view over all its data starting at the
    // data's first byte, and a vertical range of 127 for 8-bit samples and 32767 for 16-bit.
    void expectWholeView() {
        const auto& d = host.described;
        EXPECT_EQ(d.Region.SelStart, 0u);
        EXPECT_EQ(d.Region.SelEnd, 0u);
        EXPECT_EQ(d.Region.SelLength, 0u);
        EXPECT_EQ(d.View.ViewStart, 0u);
        EXPECT_EQ(d.View.ViewEnd, d.DataLength);
        EXPECT_EQ(d.View.ViewLength, d.DataLength);
        EXPECT_EQ(d.View.ViewData, d.Data);
        EXPECT_EQ(d.View.ViewWindowOffset, 0u);
        EXPECT_EQ(d.View.VerticalOffset, 0);
        EXPECT_EQ(d.View.VerticalRange, d.Format.BitsPerSample == 8 ? 127.0 : 32767.0);
    }

    WavTestHost host;
};

TEST_F(WavPlugIn, DescribesItselfAsAnIoPlugIn) {
    const TPluginInfoRecord& info = host.info();
    // The instance must be the resource table of the module the host loaded, not just any handle.
    EXPECT_EQ(info.Instance, platform::resourceTable(host.slot().Module));
    EXPECT_EQ(info.InfoVersion, 1);
    EXPECT_EQ(info.Flags, pfOpen | pfSave);
    EXPECT_EQ(info.FileTypeDescription.str(), "WAV音频(*.wav)");
    EXPECT_EQ(info.ExtensionMasks.str(), "*.wav");
    EXPECT_EQ(info.MenuGroup.str(), "About I/O Plugins");
    EXPECT_EQ(info.AboutCaption.str(), "I/O PlugIn WAV(*.wav)");
    EXPECT_TRUE(info.MenuCaption.empty() && info.MenuHint.empty() && info.ToolButtonHint.empty() &&
                info.GlyphName.empty());

    // The executable name travels in the about data while the record's own HostExeName is cleared,
    // so the plug-in must take it from the about data.
    THostProcAboutData about{};
    about.HostExeName = (host.root() / "velmor").string();
    THostPluginInterfaceRecord rec = host.record(poProcess, nullptr);
    rec.DataKind = pkAboutData;
    rec.Data = &about;
    rec.DataSize = kAboutDataSize;
    rec.HostExeName = VStr();
    // Set to 7 first so that the check shows pmAbout wrote 0 rather than leaving the value alone.
    int32_t result = 7;
    host.entry()(pmAbout, &rec, kInterfaceRecordSize, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(host.aboutShown.size(), 1u);
    EXPECT_EQ(host.aboutShown[0][0], "PlugIn of file type WAV (*.wav) for Velmor");
    EXPECT_EQ(host.aboutShown[0][1], "Version: 1.0.0.0");
    EXPECT_FALSE(host.aboutShown[0][2].empty());
    EXPECT_FALSE(host.aboutShown[0][3].empty());
    // The plug-in leaves the size of the about data as it was given.
    EXPECT_EQ(rec.DataSize, kAboutDataSize);

    // An about record that is not one is left alone, with Result 0.
    rec.DataKind = pkWaveObject;
    // Set to 9 so that the check proves the plug-in writes 0 into Result for a record of the wrong
    // kind without showing anything.
    rec.Result = 9;
    host.entry()(pmAbout, &rec, kInterfaceRecordSize, &result);
    EXPECT_EQ(rec.Result, 0);
    EXPECT_EQ(host.aboutShown.size(), 1u);
}

TEST_F(WavPlugIn, AnswersTheContractLikeEveryIoPlugIn) {
    const SoxWave w = makeSox(host, 1, 16, 8000, 10);
    struct Case {
        const char* what;
        int32_t version, operation, dataKind;
        // With another interface version the record's Result keeps 77, so the plug-in does not
        // touch it; every other failing case writes its own code and gives entry result 1.
        int32_t entryResult, recordResult; // the record's Result starts at 77
    } cases[] = {
        {"another interface version", 2, poOpen, pkWaveObject, 1, 77},
        {"processing", 1, poProcess, pkWaveObject, 1, 1},
        {"an unknown operation", 1, 9, pkWaveObject, 1, 1},
        {"open of an about record", 1, poOpen, pkAboutData, 1, prUnsupportedKind},
        {"save of an about record", 1, poSave, pkAboutData, 1, prUnsupportedKind},
        {"open", 1, poOpen, pkWaveObject, 0, prOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh wave record for each case, so no case sees what an earlier open left in it.
        TWaveObjectInfoAndData wave{};
        wave.WaveIndex = 1;
        wave.FileName = w.file.string();
        wave.MemoryThreshold = kAlways;
        wave.FileInfoLists = host.doc.InfoLists();
        THostPluginInterfaceRecord rec = host.record(c.operation, &wave);
        rec.Version = c.version;
        rec.DataKind = c.dataKind;
        rec.Result = 77;
        int32_t result = 1;
        // The record size argument is 0 here, and the open case still expects prOK.
        host.entry()(pmExecute, &rec, 0, &result);
        EXPECT_EQ(result, c.entryResult);
        EXPECT_EQ(rec.Result, c.recordResult);
        // Only a successful open leaves a block in wave.Data; since host.open is bypassed, the
        // test frees it and removes it from liveBlocks so that TearDown passes.
        if (rec.Result == prOK) {
            void* block = wave.Data;
            host.liveBlocks.erase(block);
            std::free(block);
        }
    }
    int32_t result = 5;
    // A null record is given with the unknown message 99 and with pmInitialize; only pmInitialize
    // writes the result.
    host.entry()(99, nullptr, 0, &result);
    EXPECT_EQ(result, 5) << "an unknown message leaves the result alone";
    host.entry()(pmInitialize, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
}

TEST_F(WavPlugIn, OpensSoxFilesOfEveryFormatAndLayout) {
    // The odd frame count of 101 gives an odd 8-bit mono data size, so the padded and unpadded
    // layouts both get tested.
    const std::vector<SoxWave> waves = {makeSox(host, 1, 8, 8000, 101), makeSox(host, 2, 8, 11025, 100),
                                        makeSox(host, 1, 16, 22050, 99), makeSox(host, 2, 16, 44100, 100)};
    struct Layout {
        const char* name;
        std::string (*build)(const SoxWave&);
        bool tagged;
    } layouts[] = {
        {"as sox wrote it", [](const SoxWave&) { return std::string(); }, false},
        {"tags and odd chunks", taggedLayout, true},
        {"recorded header", recordedLayout, false},
    };
    for (const SoxWave& w : waves) {
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(w.describe() + ", " + layout.name);
            fs::path file = w.file;
            if (const std::string bytes = layout.build(w); !bytes.empty()) {
                file = host.path("layout.wav");
                writeFile(file, bytes);
                // sox must read the rebuilt file as the same samples, so a failing open below
                // points at the plug-in and not at the layout.
                ASSERT_EQ(soxSamples(file), w.raw) << "sox reads the laid-out file differently";
            }
            // Cleared for each case, so exactly one line is expected from each open.
            host.extraInformation.clear();
            ASSERT_EQ(host.open(file, kAlways), prOK);
            EXPECT_EQ(host.entryResult, 0);
            // kAlways is above every data size here, so each of these opens keeps its samples in
            // memory.
            EXPECT_TRUE(host.described.InMemory);
            EXPECT_EQ(host.samples(), w.raw);
            EXPECT_EQ(host.described.BufferSize, w.raw.size());
            const TWaveFormatRecord& f = host.described.Format;
            const uint32_t align = w.channels * w.bits / 8;
            EXPECT_EQ(f.SamplesPerSec, w.rate);
            EXPECT_EQ(f.Channels, w.channels);
            EXPECT_EQ(f.BitsPerSample, w.bits);
            EXPECT_EQ(f.BlockAlign, align);
            EXPECT_EQ(f.AvgBytesPerSec, w.rate * align);
            expectWholeView();
            EXPECT_EQ(host.extraInformation,
                      std::vector<std::string>{std::to_string(f.SamplesPerSec) + "Hz," + std::to_string(w.channels) +
                                               " Channels," + std::to_string(w.bits) + " Bits"});
            const auto tags = layout.tagged ? expectedTags({{kArtist, "Artist 艺术家"},
                                                            {kName, "Name"},
                                                            {kComment, "line one\r\nline two"},
                                                            {kDate, "2024-05-01"}})
                                            : expectedTags({});
            EXPECT_EQ(host.tags(), tags);
            EXPECT_TRUE(tempFiles(host).empty()) << "a document in memory keeps no data file";
        }
    }
    // Only the last case's line is left, and the last wave made is 16-bit stereo at 44100 Hz.
    EXPECT_EQ(host.extraInformation.front(), "44100Hz,2 Channels,16 Bits");
}

TEST_F(WavPlugIn, MemoryThresholdOnlyDecidesWhereTheSamplesLive) {
    // More than two windows of 8-bit mono, with an odd sample count.
    const SoxWave big = makeSox(host, 1, 8, 8000, (1 << 20) + 77);
    const SoxWave small = makeSox(host, 2, 16, 8000, 1000);
    struct Case {
        const SoxWave* wave;
        int64_t threshold; // relative to the data size when not negative
        bool inMemory;
    } cases[] = {
        {&small, 1, true}, {&small, 0, false}, {&small, -1, false}, {&big, 1, true}, {&big, 0, false},
    };
    for (const Case& c : cases) {
        const SoxWave& w = *c.wave;
        // The small wave holds 4000 bytes, so thresholds 4001 and 4000 fall on either side of it:
        // data the size of the threshold already goes to a data file, and a negative offset means
        // a threshold of 0.
        const uint32_t threshold = c.threshold < 0 ? 0 : uint32_t(w.raw.size() + c.threshold);
        SCOPED_TRACE(w.describe() + " of " + std::to_string(w.raw.size()) + " bytes, threshold " +
                     std::to_string(threshold));
        host.progressPositions.clear();
        ASSERT_EQ(host.open(w.file, threshold), prOK);
        EXPECT_EQ(bool(host.described.InMemory), c.inMemory);
        EXPECT_EQ(host.described.DataLength, w.raw.size());
        EXPECT_EQ(host.samples(), w.raw);
        expectWholeView();
        if (c.inMemory) {
            EXPECT_EQ(host.described.BufferSize, w.raw.size());
            EXPECT_FALSE(fs::exists(host.reservedDataFile));
        } else {
            // A window is 2^19 frames, so 512 KiB for 8-bit mono; the big wave's 1048653 bytes
            // fill two windows and 77 bytes of a third, while the small wave's 4000 bytes fit in
            // its 2 MiB window.
            const uint32_t window = uint32_t(w.channels * w.bits / 8) << 19;
            EXPECT_EQ(host.described.BufferSize, window);
            ASSERT_NE(host.described.Data, nullptr);
            // The view's window at offset 0 holds the first samples, then silence.
            std::string expected = w.raw.substr(0, window);
            // Silence is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones, so the part of the
            // window past the data must hold that byte.
            expected.resize(window, w.bits == 8 ? '\x80' : '\0');
            EXPECT_EQ(std::string(static_cast<const char*>(host.described.Data), window), expected);
            // A data-file document leaves exactly one file in the temporary folder: the one the
            // host reserved.
            EXPECT_EQ(tempFiles(host), std::vector<std::string>{fs::path(host.reservedDataFile).filename().string()});
        }
        EXPECT_EQ(host.progressPositions.back(), 100);
        // Three windows of copying give at least four progress positions.
        if (&w == &big) { EXPECT_GE(host.progressPositions.size(), 4u); }
    }
}

// The data file is not cut to 0 before the samples are copied in (that makes ext4 write it all out on close), so a
// file of that name that still holds more bytes must be cut to the samples afterwards.
TEST_F(WavPlugIn, ADataFileThatHoldsMoreIsCutToTheSamples) {
    const SoxWave w = makeSox(host, 2, 16, 8000, 3000);
    // An empty file, a shorter one, one 5 bytes longer and one of 3 MiB, so both growing and
    // cutting are checked.
    for (const size_t stale : {size_t(0), w.raw.size() / 2, w.raw.size() + 5, size_t(3) << 20}) {
        SCOPED_TRACE(stale);
        const fs::path data = host.tempFolder() / "QZ_STALE.TMP";
        writeFile(data, std::string(stale, '\x5A'));
        TWaveObjectInfoAndData wave{};
        wave.WaveIndex = 1;
        wave.FileName = w.file.string();
        wave.DataFileName = data.string();
        // A threshold of 0 sends the samples to the data file named in DataFileName.
        wave.MemoryThreshold = 0;
        THostPluginInterfaceRecord rec = host.record(poOpen, &wave);
        int32_t result = 1;
        host.entry()(pmExecute, &rec, kInterfaceRecordSize, &result);
        ASSERT_EQ(rec.Result, prOK);
        EXPECT_EQ(wave.DataLength, w.raw.size());
        // Exactly the samples and no 0x5A byte of the old contents.
        EXPECT_EQ(readFile(data), w.raw);
        host.liveBlocks.erase(wave.Data);
        std::free(wave.Data);
        fs::remove(data);
    }
}

TEST_F(WavPlugIn, SavedFilesReopenWithTheSameSamplesAndTags) {
    // 1200001 frames of 8-bit mono give an odd size that spans more than two windows; both waves
    // are saved from memory and from a data file.
    const std::vector<SoxWave> waves = {makeSox(host, 1, 8, 8000, 1200001), makeSox(host, 2, 16, 22050, 70000)};
    const auto tags = expectedTags(
        {{kArtist, "Artist 艺术家"}, {kName, "Name"}, {kComment, "line one\r\nline two"}, {kDate, "2024-05-01"}});
    for (const SoxWave& w : waves) {
        writeFile(host.path("tagged.wav"), taggedLayout(w));
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(w.describe() + (inMemory ? " in memory" : " in a data file"));
            ASSERT_EQ(host.open(host.path("tagged.wav"), inMemory ? kAlways : 0), prOK);
            ASSERT_EQ(bool(host.described.InMemory), inMemory);
            const fs::path saved = host.path("saved.wav");
            // An existing file at the target must be replaced as a whole.
            writeFile(saved, "an older file of that name");
            ASSERT_EQ(host.save(saved), prOK);
            EXPECT_EQ(host.entryResult, 0);

            const std::string bytes = readFile(saved);
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            // The RIFF size is the file size less the 8 bytes of "RIFF" and the size field.
            EXPECT_EQ(bytes.substr(4, 4), le32(uint32_t(bytes.size() - 8)));
            EXPECT_EQ(soxSamples(saved), w.raw) << "sox reads the saved file";

            // Reopened the other way round, so a file saved from memory is read into a data file
            // and the other way too.
            ASSERT_EQ(host.open(saved, inMemory ? 0 : kAlways), prOK);
            EXPECT_EQ(host.samples(), w.raw);
            EXPECT_EQ(host.tags(), tags);
            // No temporary file with ".velmor-save" in its name may stay behind in the folder
            // after a save.
            for (const auto& e : fs::directory_iterator(host.root()))
                EXPECT_EQ(e.path().filename().string().find(".velmor-save"), std::string::npos) << e.path();
        }
    }
}

TEST_F(WavPlugIn, SaveWritesTheFirstLineOfEachListAsItsTag) {
    const SoxWave w = makeSox(host, 1, 16, 8000, 50);
    // Tags as other programs write them: GB18030 and Latin-1 bytes arrive as UTF-8.
    writeFile(host.path("legacy.wav"),
              riff(chunk("fmt ", w.format) + info({{"IPRD", "\xB2\xFA\xC6\xB7"}, {"ISBJ", "Caf\xE9"}}) +
                   chunk("data", w.data)));
    ASSERT_EQ(host.open(host.path("legacy.wav"), kAlways), prOK);
    // The open hands these tags to the document as UTF-8 text in their lists.
    EXPECT_EQ(host.tags(), expectedTags({{kProduct, "产品"}, {kSubject, "Café"}}));

    VTextList** lists = host.doc.InfoLists();
    lists[kProduct]->clear();
    lists[kProduct]->add("first line");
    lists[kProduct]->add("second line");
    // The expected result shows the "FLAC - Artist:" part removed and the spaces trimmed, giving
    // "Queen".
    lists[kArtist]->add("FLAC - Artist:  Queen ");
    // After the prefix nothing is left, and the expected tags have nothing for kName, so an empty
    // value writes no tag.
    lists[kName]->add("MP3 - Title: ");
    // Only known prefixes are taken off: this text, trailing space included, comes back unchanged.
    lists[kComment]->add("Comment - not a prefix: kept whole ");
    // The genre list's first line is empty, so no genre tag is written even though a second line
    // follows.
    lists[kGenre]->add("");
    lists[kGenre]->add("a second line alone is not saved");
    // List 22 has no named constant here and is still written and read back.
    lists[22]->add("清晰");
    ASSERT_EQ(host.save(host.path("out.wav")), prOK);
    ASSERT_EQ(host.open(host.path("out.wav"), kAlways), prOK);
    EXPECT_EQ(host.tags(), expectedTags({{kArtist, "Queen"},
                                         {kProduct, "first line"},
                                         {kSubject, "Café"},
                                         {kComment, "Comment - not a prefix: kept whole "},
                                         {22, "清晰"}}));

    // Without tags the file has no LIST chunk: the canonical 44-byte header.
    for (int i = 0; i < kFileInfoListCount; ++i) lists[i]->clear();
    ASSERT_EQ(host.save(host.path("plain.wav")), prOK);
    // Byte for byte the canonical file: RIFF header, 16-byte format chunk and data chunk, with no
    // LIST chunk.
    EXPECT_EQ(readFile(host.path("plain.wav")), riff(chunk("fmt ", w.format) + chunk("data", w.data)));
}

TEST_F(WavPlugIn, ProgressReportsAndCancels) {
    // 3 * 0x80000 frames of 8-bit mono are exactly three windows, which is where the positions 33,
    // 67 and 100 come from before the closing 100.
    const SoxWave w = makeSox(host, 1, 8, 8000, 3 * 0x80000);
    ASSERT_EQ(host.open(w.file, kAlways), prOK);
    EXPECT_EQ(host.progressCaptions, std::vector<std::string>{"正在读取文件 0..100"});
    EXPECT_EQ(host.progressPositions, (std::vector<int32_t>{33, 67, 100, 100}));
    EXPECT_EQ(host.progressCommands.front(), pcShow);
    EXPECT_EQ(host.progressCommands[1], pcReset);
    EXPECT_EQ(host.progressCommands.back(), pcHide);
    // One message pump for each window copied.
    EXPECT_EQ(host.processMessages, 3);

    struct Case {
        const char* what;
        std::vector<int32_t> states;
        bool inMemory;
        int32_t openCode, saveCode;
    } cases[] = {
        {"cancel at once", {psCancelled}, true, prOpenCancelled, prSaveCancelled},
        {"cancel at once, data file", {psCancelled}, false, prOpenCancelled, prSaveCancelled},
        {"cancel later", {psRunning, psCancelled}, false, prOpenCancelled, prSaveCancelled},
        {"pause, then cancel", {psPaused, psPaused, psCancelled}, true, prOpenCancelled, prSaveCancelled},
        {"pause, then resume", {psPaused, psPaused, psResumed}, false, prOK, prOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host answers each progress check with the next state from this queue, and the queue
        // must be empty after each open.
        host.states.assign(c.states.begin(), c.states.end());
        host.progressCommands.clear();
        EXPECT_EQ(host.open(w.file, c.inMemory ? kAlways : 0), c.openCode);
        EXPECT_EQ(host.entryResult, c.openCode == prOK ? 0 : 1);
        EXPECT_EQ(host.progressCommands.back(), pcHide);
        if (c.openCode != prOK) {
            EXPECT_TRUE(tempFiles(host).empty()) << "a cancelled open leaves no data file";
            EXPECT_EQ(host.described.Data, nullptr);
            // Reopened with the queue empty, so that the save below has a document to write.
            ASSERT_EQ(host.open(w.file, c.inMemory ? kAlways : 0), prOK);
        }
        EXPECT_TRUE(host.states.empty());

        const fs::path target = host.path("target.wav");
        writeFile(target, "keep me");
        host.states.assign(c.states.begin(), c.states.end());
        host.progressCommands.clear();
        EXPECT_EQ(host.save(target), c.saveCode);
        EXPECT_EQ(host.progressCommands.back(), pcHide);
        // A cancelled save must leave the older target as it was.
        if (c.saveCode != prOK)
            EXPECT_EQ(readFile(target), "keep me");
        else
            EXPECT_EQ(soxSamples(target), w.raw);
        // Nothing else is left in the root, so neither an open nor a save keeps a temporary file
        // there.
        EXPECT_EQ(std::distance(fs::directory_iterator(host.root()), fs::directory_iterator()), 4)
            << "PlugIn, tmp, the sox file and the target only";
    }
}

TEST_F(WavPlugIn, RefusesFilesItCannotOpen) {
    const SoxWave w = makeSox(host, 2, 16, 8000, 100);
    fs::create_directory(host.path("folder.wav"));
    ASSERT_EQ(mkfifo(host.path("pipe.wav").c_str(), 0600), 0);
    // Samples beyond what the contract's 32-bit fields carry: a sparse file with 3 GB of them.
    const uint32_t huge = 0xC0000000u;
    writeFile(host.path("huge.wav"), riff(chunk("fmt ", w.format) + "data" + le32(huge), 36 + huge));
    fs::resize_file(host.path("huge.wav"), 44 + int64_t(huge));
    struct Case {
        const char* what;
        fs::path file;
        bool refuseMemory;
        uint32_t threshold;
        int32_t code;
    } cases[] = {
        {"a missing file", host.path("missing.wav"), false, kAlways, prFileNotFound},
        {"a file in a missing folder", host.path("missing/x.wav"), false, kAlways, prFileNotFound},
        {"a folder", host.path("folder.wav"), false, kAlways, prCannotOpenFile},
        {"a pipe", host.path("pipe.wav"), false, kAlways, prCannotOpenFile},
        {"no memory for the samples", w.file, true, kAlways, prOutOfMemory},
        {"no memory for the window", w.file, true, 0, prOutOfMemory},
        {"more samples than a document holds", host.path("huge.wav"), false, 0, prOutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.refuseMemory = c.refuseMemory;
        EXPECT_EQ(host.open(c.file, c.threshold), c.code);
        EXPECT_EQ(host.entryResult, 1);
        EXPECT_TRUE(tempFiles(host).empty()) << "a failed open leaves no data file";
        // A failed open leaves all the document's tag lists empty.
        EXPECT_TRUE(host.tags() == expectedTags({}));
    }
}

// Headers as broken files have them. Every one gives a result code; none reads outside the file.
TEST_F(WavPlugIn, MalformedHeadersGiveResultCodes) {
    // 8 frames of 16-bit stereo give 32 data bytes, so s is 32 bytes long.
    const SoxWave w = makeSox(host, 2, 16, 8000, 8);
    const std::string f = chunk("fmt ", w.format);
    const std::string d = chunk("data", w.data);
    // Size 22, 16 valid bits and channel mask 3, then a 16-byte subformat whose first two bytes
    // are le16(1); the replace on byte 8 below turns that 1 into 3.
    const std::string extensibleTail = le16(22) + le16(16) + le32(3) + le16(1) +
                                       std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    const std::string s = w.data;
    // Behind an odd chunk without its pad byte the walk reads "ata" and a size made of the data's first bytes.
    const std::string dataAt40 = chunk("data", "\x40" + s.substr(1));
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
        std::string samples = {}; // of the files that open
        uint32_t declared = 0;    // of the files cut short: the size their data chunk claims
    } cases[] = {
        {"an empty file", "", prHeaderReadError},
        {"eleven bytes", riff("").substr(0, 11), prHeaderReadError},
        {"RIFF without a chunk", riff(""), prInvalidFile},
        {"big-endian RIFX", "RIFX" + riff(f + d).substr(4), prInvalidFile},
        {"not WAVE", riff(f + d).replace(8, 4, "AVI "), prInvalidFile},
        {"a cut chunk header", riff(f + d).substr(0, 18), prHeaderReadError},
        {"a cut format chunk", riff(f + d).substr(0, 30), prHeaderReadError},
        {"no data chunk", riff(f + chunk("junk", "x")), prInvalidFile},
        {"no format chunk", riff(chunk("junk", "x") + d), prInvalidFile},
        {"a short format chunk", riff(chunk("fmt ", w.format.substr(0, 14)) + d), prInvalidFile},
        {"floating point", riff(chunk("fmt ", fmt(2, 8000, 32, 3)) + d), prInvalidFile},
        {"A-law", riff(chunk("fmt ", fmt(1, 8000, 8, 6)) + d), prInvalidFile},
        {"24 bits", riff(chunk("fmt ", fmt(2, 8000, 24)) + d), prInvalidFile},
        {"three channels", riff(chunk("fmt ", fmt(3, 8000, 16)) + d), prInvalidFile},
        {"no channels", riff(chunk("fmt ", fmt(0, 8000, 16)) + d), prInvalidFile},
        {"zero block align", riff(chunk("fmt ", fmt(2, 8000, 16, 1, 0)) + d), prInvalidFile},
        {"wrong block align", riff(chunk("fmt ", fmt(2, 8000, 16, 1, 2)) + d), prInvalidFile},
        {"rate 0", riff(chunk("fmt ", fmt(2, 0, 16)) + d), prInvalidFile},
        {"rate above the host's limit", riff(chunk("fmt ", fmt(2, 1000001, 16)) + d), prInvalidFile},
        {"extensible PCM", riff(chunk("fmt ", fmt(2, 8000, 16, 0xFFFE) + extensibleTail) + d), prOK, s},
        {"extensible, not PCM",
         riff(chunk("fmt ", fmt(2, 8000, 16, 0xFFFE) + std::string(extensibleTail).replace(8, 1, "\x03")) + d),
         prInvalidFile},
        {"extensible without its tail", riff(chunk("fmt ", fmt(2, 8000, 16, 0xFFFE)) + d), prInvalidFile},
        {"data size past the end", riff(f + "data" + le32(33) + w.data), prOK, s, 33},
        {"data size of 4 GB", riff(f + "data" + le32(0xFFFFFFFFu) + w.data), prOK, s, 0xFFFFFFFFu},
        {"cut inside a frame", riff(f + "data" + le32(32)).append(s.substr(0, 29)), prOK, s.substr(0, 28), 32},
        {"cut before the first sample", riff(f + "data" + le32(32)), prOK, "", 32},
        {"samples cut short in front of the format", riff("data" + le32(200) + w.data + f), prHeaderReadError},
        {"a huge chunk in front of the data", riff(f + "junk" + le32(0xFFFFFFF0u) + d), prHeaderReadError},
        {"a huge tag list", riff(f + "LIST" + le32(0x7FFFFFF0u) + "INFO" + d), prHeaderReadError},
        {"an odd chunk without its pad byte", riff(f + chunk("junk", "odd", false) + dataAt40), prHeaderReadError},
        {"data outside the RIFF chunk", riff(f + d, 4 + uint32_t(f.size()) + 8), prHeaderReadError},
        {"RIFF size past the end", riff(f + d, 0xFFFFFFFFu), prOK, s},
        {"data in front of the format", riff(d + f), prOK, s},
        {"an odd format chunk with its pad byte", riff(chunk("fmt ", w.format + "x") + d), prOK, s},
        {"junk behind the samples", riff(f + d) + "xyz", prOK, s},
        {"a cut tag list behind the samples", riff(f + d + info({{"IART", "cut"}})).substr(0, 44 + 32 + 12), prOK, s},
        {"a partial last frame", riff(f + chunk("data", w.data.substr(0, 7))), prOK, s.substr(0, 4)},
        {"no samples", riff(f + chunk("data", "")), prOK, ""},
        {"tiny samples, one byte", riff(chunk("fmt ", fmt(1, 8000, 8)) + chunk("data", "\x90")), prOK, "\x90"},
    };
    for (const bool inMemory : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (inMemory ? "" : ", data file"));
            writeFile(host.path("broken.wav"), c.bytes);
            host.messages.clear();
            EXPECT_EQ(host.open(host.path("broken.wav"), inMemory ? kAlways : 0), c.code);
            EXPECT_EQ(host.entryResult, c.code == prOK ? 0 : 1);
            if (c.declared) {
                // Every case with a declared size has the 44-byte canonical header, so the bytes
                // present are the file size less 44.
                const size_t there = c.bytes.size() - 44;
                EXPECT_EQ(host.messages,
                          std::vector<std::string>{"警告|文件不完整（可能是录音时中断）：\n" +
                                                   host.path("broken.wav").string() + "\n文件头记载 " +
                                                   std::to_string(c.declared) + " 字节音频数据，文件中只有 " +
                                                   std::to_string(there) + " 字节，已打开其中完整的部分。"});
            } else {
                EXPECT_TRUE(host.messages.empty());
            }
            if (c.code == prOK) {
                EXPECT_EQ(host.described.DataLength, c.samples.size());
                EXPECT_EQ(host.samples(), c.samples);
            } else {
                EXPECT_TRUE(tempFiles(host).empty()) << "a failed open leaves no data file";
            }
        }
    }
}

// Random damage to the first bytes of a tagged file: whatever comes out, it is a result code and nothing leaks.
TEST_F(WavPlugIn, DamagedHeadersNeverCrash) {
    const SoxWave w = makeSox(host, 2, 8, 8000, 64);
    const std::string good = taggedLayout(w);
    // A fixed seed gives the same 400 damaged files on each run.
    std::mt19937 random(20240501);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        const int damage = 1 + int(random() % 6);
        // Damage goes into the first 120 bytes, which hold the headers and the tag list in front
        // of the samples.
        for (int k = 0; k < damage; ++k) bytes[random() % 120] = char(random());
        // A third of the files are also cut at a random length.
        if (random() % 3 == 0) bytes.resize(random() % bytes.size());
        writeFile(host.path("damaged.wav"), bytes);
        // The rounds alternate between holding the samples in memory and in a data file.
        const int32_t code = host.open(host.path("damaged.wav"), round % 2 ? kAlways : 0);
        EXPECT_TRUE(code == prOK || code == prHeaderReadError || code == prInvalidFile || code == prOutOfMemory)
            << "round " << round << ": " << code;
        if (code == prOK) {
            // However the header lies, no open gives more samples than the file has bytes.
            EXPECT_LE(host.described.DataLength, bytes.size());
            EXPECT_EQ(host.samples().size(), host.described.DataLength);
        } else {
            EXPECT_TRUE(tempFiles(host).empty());
        }
    }
}

TEST_F(WavPlugIn, SaveFailuresGiveTheirCodes) {
    const SoxWave w = makeSox(host, 2, 16, 8000, 1000);
    writeFile(host.path("tagged.wav"), taggedLayout(w));
    ASSERT_EQ(host.open(host.path("tagged.wav"), kAlways), prOK);
    EXPECT_EQ(host.save(host.path("missing/out.wav")), prCannotCreateFile);
    EXPECT_EQ(host.entryResult, 1);

    const TWaveFormatRecord kept = host.doc.FFormat;
    // Three channels cannot be saved, so this save fails before any file is left at the target.
    host.doc.FFormat.Channels = 3;
    host.doc.FFormat.BlockAlign = 6;
    EXPECT_EQ(host.save(host.path("out.wav")), prSaveFailed);
    host.doc.FFormat = kept;
    EXPECT_FALSE(fs::exists(host.path("out.wav")));

    // Writes that fail at the header, the tag chunk and the samples: the file size limit cuts them.
    const size_t header = 36, tags = info(kTagsBefore).size() + info(kTagsAfter).size();
    struct Case {
        const char* what;
        rlim_t limit;
        int32_t code;
    } cases[] = {
        {"header", header - 1, prHeaderWriteError},
        {"tag chunk", header + 10, prChunkWriteError},
        {"samples", header + tags + 8 + 100, prDataWriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t code = 0;
        {
            // The limit is lifted when this scope ends, so the checks below run without it.
            velmor::test::FileSizeLimit limit(c.limit);
            code = host.save(host.path("out.wav"));
        }
        EXPECT_EQ(code, c.code);
        // A save cut short leaves no partial file at the target.
        EXPECT_FALSE(fs::exists(host.path("out.wav")));
    }

    // A data file that has gone away cannot be read back through the host.
    ASSERT_EQ(host.open(host.path("tagged.wav"), 0), prOK);
    // The samples of a data-file document are read back from this file during the save, so without
    // it the save fails.
    fs::remove(host.reservedDataFile);
    EXPECT_EQ(host.save(host.path("out.wav")), prSaveFailed);
    EXPECT_FALSE(fs::exists(host.path("out.wav")));
}

} // namespace
