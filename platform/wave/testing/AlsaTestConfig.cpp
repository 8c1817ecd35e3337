/*
 * Sets up a private ALSA configuration for tests: a temporary folder holds a config defining a
 * playback PCM that writes raw frames to tapFile and a capture PCM that reads them from
 * captureFile, both over the null PCM, and makes "default" the playback one.
 */
#include "AlsaTestConfig.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace wavetest {

AlsaTestConfig InstallAlsaTestConfig() {
    char tmpl[] = "/tmp/velmor-alsa-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    AlsaTestConfig c;
    c.folder = tmpl;
    c.tapFile = c.folder + "/tap.raw";
    c.captureFile = c.folder + "/in.raw";
    const std::string conf = c.folder + "/asound.conf";
    std::ofstream(conf) << "pcm." << AlsaTestConfig::kTapPcm << " {\n"
                        << "  type file\n  slave.pcm \"null\"\n  file \"" << c.tapFile << "\"\n  format \"raw\"\n"
                        << "  hint { show on description \"" << AlsaTestConfig::kTapName << "\" }\n}\n"
                        << "pcm." << AlsaTestConfig::kCapturePcm << " {\n"
                        << "  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << c.captureFile
                        << "\"\n  format \"raw\"\n"
                        << "  hint { show on description \"Velmor test source\" }\n}\n"
                        // No sound card here: the mapper plays into the tap too.
                        << "pcm.!default \"" << AlsaTestConfig::kTapPcm << "\"\n";
    const char* system = "/usr/share/alsa/alsa.conf";
    // The system config stays first in the path so the standard PCMs remain defined; the test file
    // follows and overrides default.
    setenv("ALSA_CONFIG_PATH", (std::string(system) + ":" + conf).c_str(), 1);
    return c;
}

} // namespace wavetest
