#pragma once
// Byte positions to and from the time texts of the view formats, and the field
// picker for "|"-separated texts. All position arithmetic is done in 64 bits (or wider) so nothing wraps.

#include "WaveObjectRecords.h"

#include <cstdint>
#include <string>

namespace velmor {

// The view formats (the program's ViewFormat setting).
inline constexpr int32_t vfByte = 1;     // positions in bytes
inline constexpr int32_t vfHHMMSS30 = 2; // hours:minutes:seconds:thirtieths
inline constexpr int32_t vfMMSSKKK = 3;  // minutes:seconds.milliseconds
inline constexpr int32_t vfSample = 4;   // sample frames

// With A = Format.AvgBytesPerSec and B = Format.BlockAlign:
//  vfHHMMSS30: "H:MM:SS:FF", hours unpadded, FF = round(remainder x 30 / A) (ties to even, may read 30);
//              "00:00:00:00" when A = 0.
//  vfMMSSKKK:  "MM:SS.KKK", minutes at least two digits (may exceed 59), KKK = round(remainder x 1000 / A) with at
//              least three digits (may read 1000); "00:00.000" when A = 0.
//  vfSample:   Position div B (Position when B = 0).  vfByte and anything else: Position.
void Length2Time(uint64_t position, const TWaveFormatRecord& format, int32_t viewFormat, std::string& text);

// Reads a typed time text back into a byte position (not aligned to whole frames; callers align it):
//  vfHHMMSS30: fields 0..3 at ":" = h, m, s, f: A x (h x 3600 + m x 60 + s) + trunc(A x f / 30).
//  vfMMSSKKK:  field 0 at ":" = minutes, fields 1 and 2 at ":" or "." = seconds and milliseconds:
//              A x (minutes x 60 + seconds) + trunc(A x ms / 1000).
//  vfSample:   B x the number.  Anything else: the number (bytes).
// Each field is a decimal whole number (blanks around it and a "+" allowed). An empty field, anything else, a
// negative number, or a result beyond the 32-bit position range sets Position to 0 and returns false.
bool Time2Length(const std::string& text, const TWaveFormatRecord& format, int32_t viewFormat, uint32_t& position);

// Field number Index (from 0) of Text, where every character of Separators separates fields. Adjacent separators
// give empty fields; an Index past the last field (or below 0) gives "". Characters are whole UTF-8 characters.
void GetField(const std::string& text, const std::string& separators, int32_t index, std::string& field);

} // namespace velmor
