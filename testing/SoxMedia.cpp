/*
 * Makes WAV test files by running sox with a synth command, appends RIFF INFO tags by rewriting
 * the file's bytes, and reads samples back as sox's raw output. appendInfoTags works on a file
 * that makeWave already wrote.
 */
#include "SoxMedia.h"

#include "TestFiles.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

namespace velmor::test {

namespace {

// Little-endian bytes of v, as RIFF stores sizes: 0x12345678 gives 78 56 34 12.
std::string le32(uint32_t v) {
    return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
}

// The size field keeps the unpadded length, while the body gets a zero byte so that the next chunk
// starts on an even offset.
std::string chunk(const std::string& id, std::string body) {
    const uint32_t size = uint32_t(body.size());
    if (body.size() % 2) body += '\0';
    return id + le32(size) + body;
}

} // namespace

void makeWave(const std::filesystem::path& file, const WaveSpec& spec) {
    std::vector<std::string> argv = {"sox",
                                     "-V1",
                                     "-r",
                                     std::to_string(spec.rate),
                                     "-c",
                                     std::to_string(spec.channels),
                                     "-n",
                                     "-b",
                                     std::to_string(spec.bits),
                                     "-e",
                                     spec.bits == 8 ? "unsigned-integer" : "signed-integer",
                                     file.string(),
                                     "synth",
                                     std::to_string(spec.frames) + "s"};
    // One signal per channel, each 220 Hz above the last: stereo gets 440 and 660 Hz.
    for (int i = 0; i < spec.channels; ++i) argv.insert(argv.end(), {spec.signal, std::to_string(440 + 220 * i)});
    EXPECT_TRUE(run(argv)) << file;
}

void appendInfoTags(const std::filesystem::path& file, const InfoTags& tags) {
    if (tags.empty()) return;
    std::string body = "INFO";
    for (const auto& [id, text] : tags) body += chunk(id, text + '\0');
    std::string bytes = readFile(file);
    if (bytes.size() < 12) {
        ADD_FAILURE() << "no WAV file to tag: " << file;
        return;
    }
    if (bytes.size() % 2) bytes += '\0';
    bytes += chunk("LIST", body);
    // The RIFF size at offset 4 counts everything after the first 8 bytes: one tag INAM=ab makes a
    // 24-byte LIST chunk, so a 44-byte file grows to 68 bytes with size 60.
    bytes.replace(4, 4, le32(uint32_t(bytes.size() - 8)));
    writeFile(file, bytes);
}

std::string soxSamples(const std::filesystem::path& wav) {
    const ProcessResult r = runProcess({"sox", wav.string(), "-t", "raw", "-"});
    EXPECT_TRUE(r.ok()) << "sox cannot read " << wav << ": " << r.errors.toStdString();
    return r.output.toStdString();
}

} // namespace velmor::test
