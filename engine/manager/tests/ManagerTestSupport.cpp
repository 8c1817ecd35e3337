/*
 * Test helpers that run external programs, read and write whole files as bytes, and build WAV
 * files with sox. makeWave has sox synthesize a sine per channel through run, then may append a
 * LIST/INFO chunk of tags and patch the RIFF size. soxSamples turns a WAV into headerless samples
 * for comparison.
 */
#include "ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace managertest {

namespace {

// Little-endian bytes: for example, 0x12345678 gives 78 56 34 12.
std::string le32(uint32_t v) {
    return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
}

// The stored size counts the body before padding. A 5-byte body records 5 but writes 6 bytes.
std::string chunk(const std::string& id, std::string body) {
    const uint32_t size = uint32_t(body.size());
    if (body.size() % 2) body += '\0';
    return id + le32(size) + body;
}

} // namespace

// The program in argv[0] is looked up on PATH. A spawn or wait failure, a signal or a nonzero exit
// all give false.
bool run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A missing or unreadable file yields an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void makeWave(const fs::path& file, int channels, int bits, int frames, const Tags& tags) {
    std::vector<std::string> argv = {"sox",
                                     "-V1",
                                     "-r",
                                     "8000",
                                     "-c",
                                     std::to_string(channels),
                                     "-n",
                                     "-b",
                                     std::to_string(bits),
                                     "-e",
                                     bits == 8 ? "unsigned-integer" : "signed-integer",
                                     file.string(),
                                     "synth",
                                     std::to_string(frames) + "s",
                                     "sine",
                                     "440"};
    // The second channel gets its own 660 Hz sine.
    if (channels == 2) argv.insert(argv.end(), {"sine", "660"});
    ASSERT_TRUE(run(argv)) << file;
    if (tags.empty()) return;
    std::string body = "INFO";
    // Each text is NUL-terminated before chunk pads it.
    for (const auto& [id, text] : tags) body += chunk(id, text + '\0');
    std::string bytes = readFile(file);
    // Pads so the LIST chunk starts at an even offset.
    if (bytes.size() % 2) bytes += '\0';
    bytes += chunk("LIST", body);
    // The RIFF size at offset 4 counts every byte after the first 8.
    bytes.replace(4, 4, le32(uint32_t(bytes.size() - 8)));
    writeFile(file, bytes);
}

// The scratch file is removed after reading, so the next call can reuse the path.
std::string soxSamples(const fs::path& wav, const fs::path& scratch) {
    EXPECT_TRUE(run({"sox", wav.string(), "-t", "raw", scratch.string()})) << wav;
    std::string bytes = readFile(scratch);
    fs::remove(scratch);
    return bytes;
}

} // namespace managertest
