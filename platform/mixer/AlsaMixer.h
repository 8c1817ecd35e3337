#pragma once
// The mixer over ALSA's simple-mixer interface on one control device (hw:CARD=x, default, pulse...).
// Speakers: "Master", or else the first element with a playback volume, is the destination; the other playback
// elements are its source lines, with a volume control when they have a playback volume.
// Wave input: an enumerated capture element ("Capture Source", "Input Source") is a single choice whose items are its
// names, each source's volume being the capture element of the same name or else "Capture"; without one, the
// elements with a capture switch are the items, a single choice when one of them switches exclusively.
// Volumes are read from the first channel and written to all. Notices come from the control's poll descriptors;
// a write of this process is also announced at once, as not every control reports it back.
// Opening fails (kMixerError) when the control cannot be opened or has no element.

#include "Mixer.h"

namespace velmor::platform::mixer {

int OpenAlsaMixer(const std::string& controlName, std::unique_ptr<MixerDevice>& mixer);

// Whether the ALSA control is PulseAudio's plug-in (which only offers Master and Capture).
bool IsPulseControl(const std::string& controlName);

} // namespace velmor::platform::mixer
