#pragma once
// Orders release texts such as "Velmor 2.0.0.5" as people read them: each text is a row of runs, each run either
// digits or anything else, and the rows compare run by run. Digit runs compare by their value, of any length ("9"
// equals "09", "10" is above "9"); other runs compare byte by byte; a digit run comes before any other run; a row
// that is the start of a longer one comes first. So "Velmor 10.0" and "Velmor 2.0.0.10 beta" are newer than
// "Velmor 2.0.0.5", a suffix after the same numbers makes a text newer, and the order is total: any two texts are
// equal, older or newer, and never against their order with a third.

#include <string_view>

namespace velmor {

// Negative when a is older than b, 0 when equal, positive when newer.
int compareVersionTexts(std::string_view a, std::string_view b);

} // namespace velmor
