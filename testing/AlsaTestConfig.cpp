/*
 * Builds an ALSA setup for tests. Each InstallAlsaTestConfig call makes a private folder that
 * lives until the process exits and writes a configuration with a playback PCM that records into a
 * file and a capture PCM that reads from one. It then appends that configuration to the system one
 * through ALSA_CONFIG_PATH. NullCaptureProblem probes whether the null PCM under the capture PCM
 * opens.
 */
#include "AlsaTestConfig.h"

#include "TestFiles.h"
#include "TestFolder.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace velmor::wavetest {

namespace {

// ALSA reads the files for as long as the process lives: the folders go at its end.
std::vector<std::unique_ptr<velmor::test::TestFolder>>& Folders() {
    // A function-local static is built on first use and destroyed only at process exit.
    static std::vector<std::unique_ptr<velmor::test::TestFolder>> folders;
    return folders;
}

} // namespace

AlsaTestConfig InstallAlsaTestConfig() {
    // Each call adds a new folder; earlier ones stay in place.
    const auto& folder = Folders().emplace_back(std::make_unique<velmor::test::TestFolder>("alsa"));
    AlsaTestConfig c;
    c.folder = folder->str();
    c.tapFile = c.folder + "/tap.raw";
    c.captureFile = c.folder + "/in.raw";
    const std::string conf = c.folder + "/asound.conf";
    std::ostringstream text;
    text << "pcm." << AlsaTestConfig::kTapPcm << " {\n"
         << "  type file\n  slave.pcm \"null\"\n  file \"" << c.tapFile << "\"\n  format \"raw\"\n"
         << "  hint { show on description \"" << AlsaTestConfig::kTapName << "\" }\n}\n"
         << "pcm." << AlsaTestConfig::kCapturePcm << " {\n"
         << "  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << c.captureFile
         << "\"\n  format \"raw\"\n"
         << "  hint { show on description \"Velmor test source\" }\n}\n"
         // No sound card here: the mapper plays into the tap too.
         << "pcm.!default \"" << AlsaTestConfig::kTapPcm << "\"\n";
    velmor::test::writeFile(conf, text.str());
    const char* system = "/usr/share/alsa/alsa.conf";
    // The system file is listed first so ours is read after it; an existing value is overwritten.
    setenv("ALSA_CONFIG_PATH", (std::string(system) + ":" + conf).c_str(), 1);
    return c;
}

std::string NullCaptureProblem() {
    snd_pcm_t* pcm = nullptr;
    // A non-blocking open keeps the probe from waiting on the device.
    const int rc = snd_pcm_open(&pcm, "null", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (rc == 0) {
        snd_pcm_close(pcm);
        return {};
    }
    return std::string("ALSA's null PCM cannot capture here (") + snd_strerror(rc) + "; it reads /dev/full)";
}

} // namespace velmor::wavetest
