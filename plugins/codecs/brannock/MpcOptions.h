#pragma once
// The encoder options as the presets and the last-used values keep them: positions 1..31 of section "Encode" of
// BRANNOCK.INI, in the fixed order profile, the masking group (quality, NMT, TMN, PNS, switch), the ATH/bandwidth
// group (bandwidth, minimum SMR, LTQ type and roll-off, gain, maximum, variable, postmasking, switch), the other
// group (MS, ANS, CVD, short threshold, transient slew rate, MinVal, XLevel, switch), use tag, then title, artist,
// album, year, track, comment and genre.
//
// Rules: integers in decimal, numbers without locale ("6.5"), flags "1"/"0". A value that does not read back (or is
// missing) takes the field's default.

#include "MpcTools.h"

#include <QString>

#include <functional>

namespace velmor::brannock {

inline constexpr int kEncodePositions = 31;

void WriteOptions(const TMPCEncodeOptions& options, const std::function<void(const QString&)>& add);
// value(position): the stored text, empty beyond the stored positions.
void ReadOptions(TMPCEncodeOptions& options, const std::function<QString(int position)>& value);

} // namespace velmor::brannock
