/*
 * Reads and writes decimal numbers for dialog texts with from_chars and to_chars, which ignore the
 * locale. parseDecimal strips blanks and one sign itself, checks the first character, and lets
 * from_chars read the rest. fixedText formats with fixed decimals and pads on the left.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace velmor::filters {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<long double> parseDecimal(std::string_view text) {
    // Only spaces and tabs are skipped; a text of nothing else is not a number.
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    bool negative = false;
    // The sign is removed here and applied at the end, so from_chars only ever sees an unsigned
    // number.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars also reads "inf" and "nan", and a second sign: only a digit or a point may start the number.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) return std::nullopt;
    long double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole rest must be read: "1.5x" fails, as do an out-of-range value and a non-finite
    // result.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string fixedText(long double value, int decimals, int width) {
    char buffer[128];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // If formatting fails, the text falls back to 0 before padding.
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    // Blanks on the left only: 3.14159 with 2 decimals and width 5 gives " 3.14".
    if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

} // namespace velmor::filters
