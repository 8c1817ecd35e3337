#pragma once
// Orders release texts such as "Velmor 2.0.0.5". Texts that are the same word followed by dotted numbers compare
// number by number (a missing number counts as 0), so "Velmor 10.0" is newer than "Velmor 2.0.0.5"; any other pair
// compares byte by byte, as the update check always did.

#include <string_view>

namespace velmor {

// Negative when a is older than b, 0 when equal, positive when newer.
int compareVersionTexts(std::string_view a, std::string_view b);

} // namespace velmor
