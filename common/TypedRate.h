#pragma once
// Sample rates as the user meets them in edit boxes: the rates the rate lists offer (new file, file information,
// recording, format conversion, settings), fastest first, and how a typed rate is read.
//
// Rules: a typed rate is a whole decimal number with an optional sign, blanks (spaces, tabs, line ends) around it
// allowed; anything else, or a number beyond 32 bits, is no rate. Whether the rate makes a format is the caller's
// check (the contract's IsValidWaveFormat).

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor {

inline constexpr int32_t kRateChoices[] = {48000, 44100, 32075, 32000, 22050, 16000, 11025, 8000, 6000};

std::optional<int32_t> parseTypedRate(std::string_view text);

} // namespace velmor
