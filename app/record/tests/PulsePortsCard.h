#pragma once
// A mixer card as the PulseAudio layer presents one, its recording choice named by the sources' long descriptions,
// for the recording dialog's layout test and screenshots. Header only.

#include "FakeMixer.h"

#include <string>
#include <vector>

namespace velmor::recorddialogtest {

inline mixertest::CardLayout pulsePortsCard() {
    mixertest::CardLayout l;
    auto& c = *l.card;
    const int output = c.addDestination(mixertest::kComponentSpeakers, "Master");
    l.master = c.addVolume(c.destinationLine(output), 0, 65536, 40000);
    const int input = c.addDestination(mixertest::kComponentWaveIn, "Capture");
    const std::vector<std::string> ports = {"Built-in Audio Analog Stereo", "Monitor of Null Output"};
    l.selection = c.addSelection(c.destinationLine(input), mixertest::kControlMux, ports, {0, 1});
    for (const std::string& port : ports) l.sourceVolumes.push_back(c.addVolume(c.addSource(input, port), 0, 65536, 0));
    return l;
}

} // namespace velmor::recorddialogtest
