/*
 * Implements the run-by-run ordering. runAt cuts the next maximal digit or non-digit run from each
 * text, and compareNumbers orders digit runs by length after dropping leading zeros. The loop
 * stops at the first pair of runs that differ.
 */
#include "VersionText.h"

namespace velmor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The run that starts at text[at]: digits or non-digits, as long as it goes.
std::string_view runAt(std::string_view text, size_t at) {
    const bool digits = isDigit(text[at]);
    size_t end = at;
    while (end < text.size() && isDigit(text[end]) == digits) ++end;
    return text.substr(at, end - at);
}

int sign(int x) { return (x > 0) - (x < 0); }

int compareNumbers(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
    while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

} // namespace

int compareVersionTexts(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::string_view x = runAt(a, i), y = runAt(b, j);
        const bool xDigits = isDigit(x[0]), yDigits = isDigit(y[0]);
        int order = 0;
        if (xDigits != yDigits)
            order = xDigits ? -1 : 1;
        else
            order = xDigits ? compareNumbers(x, y) : sign(x.compare(y));
        if (order != 0) return order;
        i += x.size();
        j += y.size();
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

} // namespace velmor
