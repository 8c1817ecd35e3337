/*
 * Converts between a spin-edit value and its text for the five value types, and tints the edit's
 * colour. Numbers are written with to_chars. Time values are first turned into whole units
 * (milliseconds or 1/30 s) and then formatted by Length2Time with a view format. Reading trims the
 * text, checks the sign and parses with from_chars. Time texts are split into fields from the
 * right, and each field is read as a whole number.
 */
#include "TrackBarSpinValues.h"

#include "Length2Time.h"
#include "Rounding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace velmor {
namespace {

// Only spaces and tabs are stripped.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A single leading '+' is accepted because from_chars does not take one, while "+-5" is refused.
// The whole text must be consumed, so "12a" and out-of-range numbers fail.
bool readInteger(std::string_view s, long long& value) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && p == s.data() + s.size();
}

// Commas become points, so "1,5" reads as 1.5, while "1,000.5" becomes "1.000.5" and fails on its
// trailing part.
bool readNumber(std::string_view text, long double& value) {
    std::string s(trimmed(text));
    for (char& c : s)
        if (c == ',') c = '.';
    std::string_view v(s);
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (!v.empty() && v.front() == '-') return false;
    }
    const size_t first = (!v.empty() && v.front() == '-') ? 1 : 0;
    // from_chars also takes "inf" and "nan": only digits or a point may start the number.
    if (v.size() <= first || !(std::isdigit(static_cast<unsigned char>(v[first])) || v[first] == '.')) return false;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::general);
    return ec == std::errc() && p == v.data() + v.size() && std::isfinite(value);
}

// Fields of text separated by any of separators, the rightmost first.
std::vector<std::string_view> fieldsFromRight(std::string_view text, std::string_view separators) {
    // For example "1:02:03" with ":" gives {"03","02","1"}, "1::2" gives {"2","","1"}, and an
    // empty text gives a single empty field.
    std::vector<std::string_view> fields;
    size_t end = text.size();
    for (;;) {
        // The end == 0 check stops end − 1 from wrapping around when the last separator was the
        // first character.
        const size_t at = end == 0 ? std::string_view::npos : text.find_last_of(separators, end - 1);
        if (at == std::string_view::npos) {
            fields.push_back(text.substr(0, end));
            return fields;
        }
        fields.push_back(text.substr(at + 1, end - at - 1));
        end = at;
    }
}

// Reads the first count fields (from the right) as whole numbers.
bool readFields(const std::vector<std::string_view>& fields, size_t count, long long* out) {
    // Fields beyond count, further to the left, are never looked at.
    if (fields.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!readInteger(fields[i], out[i])) return false;
    return true;
}

std::string toChars(long double v, std::chars_format format, int decimals) {
    char buffer[128];
    const auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, format, decimals);
    // If to_chars fails, for example because the buffer is too small, the result is "0".
    return ec == std::errc() ? std::string(buffer, p) : std::string("0");
}

// "1.50000E+020" style of to_chars made Delphi-like: "1.5E+20".
std::string scientific(long double v, int precision) {
    // For example, 1.5e20 at precision 5 gives "1.5000e+20" → mantissa "1.5", exponent "20" →
    // "1.5E+20". An exponent of "e+05" becomes "E+5".
    std::string s = toChars(v, std::chars_format::scientific, precision - 1);
    const size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    const std::string_view exponent = std::string_view(s).substr(e + 2);
    // The min keeps one digit, so "e+00" gives "E+0" rather than an empty exponent.
    const size_t firstDigit = std::min(exponent.find_first_not_of('0'), exponent.size() - 1);
    return mantissa + "E" + s[e + 1] + std::string(exponent.substr(firstDigit));
}

std::string floatText(long double v, int precision, int digits) {
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    const long double whole = std::fabs(std::trunc(v));
    // At precision 3, 1234.5 has a whole part 1234 ≥ 10³, so it is written as "1.23E+3". Below
    // that it is written as fixed with digits decimals.
    if (whole >= std::pow(10.0L, precision)) return scientific(v, precision);
    return toChars(v, std::chars_format::fixed, digits);
}

// A time as whole units of 1/perSecond s: the seconds truncated, the fraction rounded, so a full unit carries.
uint64_t timeUnits(long double position, uint64_t perSecond) {
    // Written this way so that NaN and values ≤ 0 both give 0 units.
    if (!(position > 0)) return 0;
    position = std::min(position, 1e15L); // beyond any recording; keeps the units inside 64 bits
    const long double seconds = std::trunc(position);
    // For 1.9996 s at 1000 per second: 1 × 1000 + RoundHalfEven(999.6) = 2000 units, so the
    // fraction carries into the seconds.
    return static_cast<uint64_t>(TruncTowardZero(seconds)) * perSecond +
           static_cast<uint64_t>(RoundHalfEven((position - seconds) * perSecond));
}

std::string timeText(uint64_t units, uint64_t perSecond, int32_t viewFormat) {
    // Only the format's average rate is filled in, with perSecond; the other fields stay zero.
    TWaveFormatRecord format{};
    format.AvgBytesPerSec = static_cast<uint32_t>(perSecond);
    std::string text;
    Length2Time(units, format, viewFormat, text);
    // The view format leaves hours unpadded; here every field has at least two digits.
    if (viewFormat == vfHHMMSS30 && text.find(':') == 1) text = "0" + text;
    return text;
}

} // namespace

std::string ValueToText(long double& position, TValueType type, int precision, int digits) {
    switch (type) {
    case vtInt:
        // Adding +0.0 turns a rounded −0 into +0, so the text is never "-0".
        position = RoundHalfEvenL(position) + 0.0L; // no "-0"
        return toChars(position, std::chars_format::fixed, 0);
    case vtFloat:
        return floatText(position, precision, digits);
    case vtMMSSkkk:
        return timeText(timeUnits(position, 1000), 1000, vfMMSSKKK);
    case vtHHMMSS30:
        return timeText(timeUnits(position, 30), 30, vfHHMMSS30);
    case vtHHMMSS: {
        // The value is truncated to whole seconds and written with zero frames; the frame field
        // and its separator are the last three characters, which are cut off.
        const std::string text = timeText(timeUnits(std::trunc(position), 1) * 30, 30, vfHHMMSS30);
        return text.substr(0, text.size() - 3); // without the frames
    }
    }
    return {};
}

bool TextToValue(std::string_view text, TValueType type, long double& value) {
    long long f[4] = {};
    bool ok = false;
    switch (type) {
    case vtInt:
    case vtFloat:
        ok = readNumber(text, value);
        break;
    case vtMMSSkkk: {
        // The last point separates the milliseconds. For "1:02.500": f0 = 500, then "1:02" split
        // on ":." gives f1 = 2, f2 = 1, so the value is 62.5.
        const size_t point = text.rfind('.');
        ok = point != std::string_view::npos && readInteger(text.substr(point + 1), f[0]) &&
             readFields(fieldsFromRight(text.substr(0, point), ":."), 2, f + 1);
        if (ok) value = f[2] * 60.0L + f[1] + f[0] / 1000.0L;
        break;
    }
    case vtHHMMSS30:
        ok = readFields(fieldsFromRight(text, ":"), 4, f);
        // For "01:02:03:15": 3600 + 120 + 3 + 15/30 = 3723.5.
        if (ok) value = f[3] * 3600.0L + f[2] * 60.0L + f[1] + f[0] / 30.0L;
        break;
    case vtHHMMSS:
        ok = readFields(fieldsFromRight(text, ":"), 3, f);
        if (ok) value = f[2] * 3600.0L + f[1] * 60.0L + f[0];
        break;
    }
    // A partly parsed value is also reset to 0.
    if (!ok) value = 0;
    return ok;
}

// On a white window, Default gives (170,170,255) and Invalid gives (255,170,170).
QColor spinEditColor(const QColor& window, SpinEditState state) {
    const int r = window.red(), g = window.green(), b = window.blue();
    switch (state) {
    case SpinEditState::Invalid:
        return QColor(255, g * 2 / 3, b * 2 / 3);
    case SpinEditState::OutOfRange:
        return QColor((r + 255) / 2, g * 2 / 3, b * 2 / 3);
    case SpinEditState::Default:
        return QColor(r * 2 / 3, g * 2 / 3, (b + 255) / 2);
    case SpinEditState::Normal:
        break;
    }
    return window;
}

} // namespace velmor
