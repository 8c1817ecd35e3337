#pragma once
// The mixer of the sound server, through libpulse (also served by PipeWire's pulse server), for when ALSA's control
// of the device is the server's, which only offers Master and Capture.
// Speakers: the default sink is the destination and the other sinks are its source lines, each with a volume.
// Wave input: every source of the server (monitors included) is a source line with a volume, and the single-choice
// selection control chooses the default source. Item texts are the sources' descriptions, with the source name added
// where two descriptions are the same. The lines are those found at opening; sinks and sources added later are not
// shown. Volumes are the average of the channels, 0..65535 for 0..100 %, and are written to every channel.
// Notices come from the server's change events, through one poll descriptor. The server is found the way every
// client finds it (PULSE_SERVER, the user's runtime folder); opening fails (kMixerError) when it does not answer
// or libpulse is not installed (PulseLibrary.h).

#include "Mixer.h"

namespace velmor::platform::mixer {

int OpenPulseMixer(std::unique_ptr<MixerDevice>& mixer);

} // namespace velmor::platform::mixer
