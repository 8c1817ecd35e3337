/*
 * Reads a typed rate: trims blanks at both ends, drops one leading "+", and accepts only an int32
 * whose digits fill the rest of the text.
 */
#include "TypedRate.h"

#include <charconv>

namespace velmor {

std::optional<int32_t> parseTypedRate(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    // The view is cut to its non-blank span; " +44100\n" becomes "+44100", then "44100" below.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // from_chars takes a minus but not a plus.
    if (text.front() == '+') {
        text.remove_prefix(1);
        // After the "+" a digit must follow, so "+" alone and "+-5" are refused although
        // from_chars would take "-5".
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace velmor
