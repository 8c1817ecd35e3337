#pragma once
// The codecs of the machine as the codec dialog lists them: GStreamer's plug-ins that hold audio codec, converter or
// filter elements, with their elements' classes and the media types of their pads. GStreamer is loaded here, on
// first use, and never linked into the program; without it the registry says why. Reading may take seconds on a
// first run (GStreamer scans its plug-ins): call it off the UI thread. Safe to call again; GStreamer stays loaded.

#include <string>
#include <vector>

namespace velmor {

struct CodecPad {
    std::string MediaType; // "audio/x-flac"
    bool Sink = false;
};

struct CodecElement {
    std::string Name, LongName, Klass;
    std::vector<CodecPad> Pads;
};

struct CodecDriver {
    std::string Name, Description, Version, License, Origin, Package;
    std::vector<CodecElement> Elements;
};

struct CodecRegistry {
    bool Loaded = false;
    std::string Error; // why not, for the user
    unsigned Major = 0, Minor = 0, Micro = 0, Nano = 0;
    std::vector<CodecDriver> Drivers;
};

CodecRegistry readCodecRegistry();

// The media types of a caps text, in order, features and fields dropped ("ANY" and "EMPTY" give none).
std::vector<std::string> capsMediaTypes(const std::string& caps);

} // namespace velmor
