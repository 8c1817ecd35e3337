#include "AlsaTestConfig.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace wavetest {

namespace {

std::vector<std::string>& Folders() {
    static std::vector<std::string> folders;
    return folders;
}

void RemoveFolders() {
    std::error_code ignored;
    for (const auto& f : Folders()) std::filesystem::remove_all(f, ignored);
}

} // namespace

AlsaTestConfig InstallAlsaTestConfig() {
    char tmpl[] = "/tmp/velmor-alsa-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    AlsaTestConfig c;
    c.folder = tmpl;
    if (Folders().empty()) std::atexit(RemoveFolders);
    Folders().push_back(c.folder);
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
    setenv("ALSA_CONFIG_PATH", (std::string(system) + ":" + conf).c_str(), 1);
    return c;
}

std::string NullCaptureProblem() {
    snd_pcm_t* pcm = nullptr;
    const int rc = snd_pcm_open(&pcm, "null", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (rc == 0) {
        snd_pcm_close(pcm);
        return {};
    }
    return std::string("ALSA's null PCM cannot capture here (") + snd_strerror(rc) + "; it reads /dev/full)";
}

} // namespace wavetest
