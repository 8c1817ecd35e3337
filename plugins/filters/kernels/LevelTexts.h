#pragma once
// The unit conversions and value texts of the level dialogs (volume, fades) and of the emphasis dialog, so that the
// dialogs only read their controls and call these. A level in percent and a level in decibels convert through
// 10^(dB/20); decibels are measured against full scale of the document's sample size (32767 for 16-bit, 127 for
// 8-bit), so 0 % has the floor of that scale (-90.31 dB or -42.08 dB) instead of minus infinity. Texts use "%5.2f"
// (emphasis "%5.4f") without the locale. A text that is not a number gives no result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::filters {

long double percentFromDb(long double db);
long double dbFromPercent(long double percent, uint32_t bits);

// The text for the percent box when the user moves from the dB box to the percent box, and the reverse.
std::optional<std::string> percentTextFromDbText(std::string_view dbText);
std::optional<std::string> dbTextFromPercentText(std::string_view percentText, uint32_t bits);

// position / maximum with four decimals (5000 of 10000 gives "0.5000"). maximum must not be 0.
std::string emphasisLevelText(int position, int maximum = 10000);

} // namespace velmor::filters
