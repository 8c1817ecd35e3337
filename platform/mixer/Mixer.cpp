/*
 * Chooses and opens the mixer backend for a device name, with a hook that lets a test-installed
 * opener replace both backends. OpenMixer asks that opener first, under the same mutex
 * SetMixerOpener takes. Otherwise it maps the PCM name to its control name and tries the sound
 * server before ALSA, as the backend setting allows.
 */
#include "Mixer.h"

#include "AlsaMixer.h"
#include "PulseMixer.h"

#include <mutex>

namespace velmor::platform::mixer {

namespace {

std::mutex openerMutex;
MixerOpener& opener() {
    static MixerOpener o;
    return o;
}

} // namespace

std::string ControlNameOfDevice(const std::string& device) {
    // "plughw:CARD=x,DEV=0", "hw:1,0", "plughw:x": the card's control is hw:<card>.
    for (const std::string prefix : {"plughw:", "hw:"}) {
        // rfind at position 0 only tests for the prefix: "hw:1,0" gives "hw:1" and "plughw:x"
        // gives "hw:x".
        if (device.rfind(prefix, 0) != 0) continue;
        std::string card = device.substr(prefix.size());
        const size_t comma = card.find(',');
        if (comma != std::string::npos) card.resize(comma);
        return "hw:" + card;
    }
    return device.empty() ? "default" : device;
}

void SetMixerOpener(MixerOpener o) {
    std::lock_guard<std::mutex> guard(openerMutex);
    opener() = std::move(o);
}

int OpenMixer(const std::string& device, MixerBackend backend, std::unique_ptr<MixerDevice>& mixer) {
    mixer.reset();
    {
        std::lock_guard<std::mutex> guard(openerMutex);
        if (opener()) return opener()(device, mixer);
    }
    const std::string control = ControlNameOfDevice(device);
    // With Automatic, a failed sound-server open falls through to ALSA; only an explicit Pulse
    // choice returns that failure to the caller.
    if (backend == MixerBackend::Pulse || (backend == MixerBackend::Automatic && IsPulseControl(control))) {
        const int rc = OpenPulseMixer(mixer);
        if (rc == kMixerNoError || backend == MixerBackend::Pulse) return rc;
    }
    return OpenAlsaMixer(control, mixer);
}

} // namespace velmor::platform::mixer
