/*
 * Converts byte positions to the text of a view format (clock time, minutes with milliseconds,
 * sample frames or bytes) and reads such text back into a byte position. Time2Length reads each
 * field through fieldNumber, which cuts the text with GetField and then parses the field with
 * readNumber. The arithmetic runs in 64 or 128 bits, and the range check comes only at the end.
 * GetField walks whole UTF-8 characters, so separators made of several bytes match only as
 * complete characters.
 */
#include "Length2Time.h"

#include "Rounding.h"
#include "ShortStr.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace velmor {

namespace {

// Pads on the left with zeros and never cuts digits, so padded(7, 2) gives "07" and padded(123, 2)
// gives "123".
std::string padded(uint64_t value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

// Length of the UTF-8 character at text[i]; 1 for a byte that does not start a well-formed character.
size_t charLength(std::string_view text, size_t i) { return std::max<size_t>(shortstr::sequenceLength(text, i), 1); }

// A field as a decimal whole number: blanks around it and a leading "+" allowed; no sign "-", nothing else.
bool readNumber(std::string_view s, uint64_t& value) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // An empty field fails here, and so does a "-" or a second "+". For example, "  +12 " reads as
    // 12.
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    // Every character must be used and the value must fit, so "12a" fails and so does a number
    // above 2^64 - 1.
    return ec == std::errc() && p == s.data() + s.size();
}

// A field past the last separator comes back as "", which readNumber rejects, so a text with too
// few fields fails.
bool fieldNumber(const std::string& text, const char* separators, int32_t index, uint64_t& value) {
    std::string field;
    GetField(text, separators, index, field);
    return readNumber(field, value);
}

} // namespace

void Length2Time(uint64_t position, const TWaveFormatRecord& format, int32_t viewFormat, std::string& text) {
    const uint64_t a = format.AvgBytesPerSec;
    const uint64_t b = format.BlockAlign;
    switch (viewFormat) {
    case vfHHMMSS30: {
        if (a == 0) {
            text = "00:00:00:00";
            return;
        }
        // Worked example with a = 176400 and position = 176400 x 61 + 88200: s = 61 and r = 88200,
        // so frames = round(88200 x 30 / 176400) = 15, and the text is "0:01:01:15".
        const uint64_t s = position / a;
        const uint64_t r = position % a; // r < 2^32: r x 30 fits easily
        const auto frames =
            static_cast<uint64_t>(RoundHalfEvenDiv(static_cast<int64_t>(r * 30), static_cast<int64_t>(a)));
        text =
            std::to_string(s / 3600) + ":" + padded(s / 60 % 60, 2) + ":" + padded(s % 60, 2) + ":" + padded(frames, 2);
        return;
    }
    case vfMMSSKKK: {
        if (a == 0) {
            text = "00:00.000";
            return;
        }
        const uint64_t s = position / a;
        const uint64_t r = position % a;
        const auto ms =
            static_cast<uint64_t>(RoundHalfEvenDiv(static_cast<int64_t>(r * 1000), static_cast<int64_t>(a)));
        // Minutes are never carried into hours: 3725 seconds read "62:05.000".
        text = padded(s / 60, 2) + ":" + padded(s % 60, 2) + "." + padded(ms, 3);
        return;
    }
    case vfSample:
        // A BlockAlign of 0 falls back to bytes, which avoids dividing by zero.
        text = std::to_string(b == 0 ? position : position / b);
        return;
    default:
        text = std::to_string(position);
        return;
    }
}

// Each format builds its result in unsigned 128 bits. Only the final value is checked against the
// 32-bit range, so an oversized intermediate value cannot wrap into a valid-looking position.
bool Time2Length(const std::string& text, const TWaveFormatRecord& format, int32_t viewFormat, uint32_t& position) {
    using u128 = unsigned __int128;
    const u128 a = format.AvgBytesPerSec;
    const u128 b = format.BlockAlign;
    // Fields are limited to 2^40 so that no product below can leave 128 bits.
    constexpr uint64_t kFieldLimit = uint64_t(1) << 40;
    u128 result = 0;
    bool ok = false;
    switch (viewFormat) {
    case vfHHMMSS30: {
        uint64_t h, m, s, f;
        ok = fieldNumber(text, ":", 0, h) && fieldNumber(text, ":", 1, m) && fieldNumber(text, ":", 2, s) &&
             fieldNumber(text, ":", 3, f) && h < kFieldLimit && m < kFieldLimit && s < kFieldLimit && f < kFieldLimit;
        // This is the inverse of the example in Length2Time: with a = 176400, "0:01:01:15" gives
        // 176400 x 61 + 176400 x 15 / 30 = 10848600. The frame part is truncated.
        if (ok) result = a * (u128(h) * 3600 + u128(m) * 60 + s) + a * f / 30;
        break;
    }
    case vfMMSSKKK: {
        uint64_t m, s, k;
        // Minutes must end at ":", but seconds and milliseconds may end at either ":" or ".". So
        // "01:02.500" and "01:02:500" both read 62.5 seconds.
        ok = fieldNumber(text, ":", 0, m) && fieldNumber(text, ":.", 1, s) && fieldNumber(text, ":.", 2, k) &&
             m < kFieldLimit && s < kFieldLimit && k < kFieldLimit;
        if (ok) result = a * (u128(m) * 60 + s) + a * k / 1000;
        break;
    }
    case vfSample: {
        uint64_t n;
        ok = readNumber(text, n) && n < kFieldLimit;
        if (ok) result = b * n;
        break;
    }
    default: {
        uint64_t n;
        // No field limit is needed here, because an n of up to 2^64 - 1 fits in result and the
        // check below rejects it.
        ok = readNumber(text, n);
        if (ok) result = n;
        break;
    }
    }
    // Every failure leaves position at 0, so callers never see a partly computed value.
    if (!ok || result > UINT32_MAX) {
        position = 0;
        return false;
    }
    position = static_cast<uint32_t>(result);
    return true;
}

// Example: with separators "|", the text "a||b" gives "a" for index 0, "" for index 1, "b" for
// index 2 and "" for index 3 or more.
void GetField(const std::string& text, const std::string& separators, int32_t index, std::string& field) {
    std::vector<std::string_view> separatorChars;
    for (size_t i = 0; i < separators.size();) {
        const size_t n = charLength(separators, i);
        separatorChars.emplace_back(separators.data() + i, n);
        i += n;
    }
    std::string result;
    if (index >= 0) {
        // With no separator characters, the whole text is field 0 and every other index gives "".
        if (separatorChars.empty()) {
            if (index == 0) result = text;
        } else {
            int32_t current = 0;
            size_t start = 0;
            bool found = false;
            for (size_t i = 0; i < text.size();) {
                // The text is stepped one whole character at a time, so a byte inside a multi-byte
                // character is never taken as a separator.
                const size_t n = charLength(text, i);
                const std::string_view c(text.data() + i, n);
                bool isSeparator = false;
                for (std::string_view sep : separatorChars)
                    if (sep == c) isSeparator = true;
                if (isSeparator) {
                    if (current == index) {
                        result = text.substr(start, i - start);
                        found = true;
                        break;
                    }
                    ++current;
                    start = i + n;
                }
                i += n;
            }
            // The separator the original appended ends the last field.
            if (!found && current == index) result = text.substr(start);
        }
    }
    // The field is assigned only after the text has been fully read, so field may be the same
    // string as text.
    field = std::move(result);
}

} // namespace velmor
