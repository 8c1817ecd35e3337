#pragma once
// Numbers in the effect dialogs' texts, read and written the same way in every locale (the program's C locale
// follows the user's, so strtod and printf would read and write "100,00" in some sessions).
// A number text is optional blanks, then a decimal number: an optional sign, digits with an optional "." and an
// optional exponent, nothing after it. "inf", "nan", hexadecimal, "," and values out of range are not numbers.

#include <optional>
#include <string>
#include <string_view>

namespace velmor::filters {

std::optional<long double> parseDecimal(std::string_view text);

// printf's "%W.Df": D decimals (the nearest, a tie to the even neighbour), right-aligned in at least W characters;
// a longer text is not cut.
std::string fixedText(long double value, int decimals, int width);

} // namespace velmor::filters
