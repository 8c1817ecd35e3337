#include "VersionText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace velmor {

namespace {

struct DottedVersion {
    std::string_view word;
    std::vector<unsigned long long> numbers;
};

// "word 1.2.3": the text up to the first digit, then numbers separated by single dots, nothing after.
std::optional<DottedVersion> parse(std::string_view text) {
    size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos) return std::nullopt;
    DottedVersion v{text.substr(0, first), {}};
    const char* p = text.data() + first;
    const char* end = text.data() + text.size();
    for (;;) {
        unsigned long long n = 0;
        auto [next, ec] = std::from_chars(p, end, n);
        if (ec != std::errc() || next == p) return std::nullopt;
        v.numbers.push_back(n);
        p = next;
        if (p == end) return v;
        if (*p != '.') return std::nullopt;
        ++p;
    }
}

int sign(int x) { return (x > 0) - (x < 0); }

} // namespace

int compareVersionTexts(std::string_view a, std::string_view b) {
    auto va = parse(a);
    auto vb = parse(b);
    if (!va || !vb || va->word != vb->word) return sign(a.compare(b));
    size_t count = std::max(va->numbers.size(), vb->numbers.size());
    for (size_t i = 0; i < count; ++i) {
        unsigned long long x = i < va->numbers.size() ? va->numbers[i] : 0;
        unsigned long long y = i < vb->numbers.size() ? vb->numbers[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace velmor
