/*
 * Holds a whole INI file in memory as preamble lines and an ordered list of sections, each keeping
 * its lines in file order, so comments and unknown lines survive a save. Lookups fold names to
 * ASCII lower case and go through two indexes: a section index, rebuilt whenever sections are
 * removed, and a per-section key index, built on first use and dropped when lines are removed.
 * Writes edit the lines in place and keep both indexes in step; updateFile serialises through
 * toText.
 */
#include "IniFile.h"

#include "FileOps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace velmor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Lowercases ASCII letters only, with no locale; bytes of multibyte UTF-8 characters are all 0x80
// or above and pass through, so non-ASCII names compare exactly.
std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line's text without the blanks around it and without byte-order marks before it. A mark is dropped at the start
// of every line, not only of the file: a line kept with one would lose it when written first, and change meaning.
std::string_view lineText(std::string_view s) {
    // Trim, strip one mark, trim again, so blanks and marks in any mix before the text all go.
    for (s = trim(s); s.starts_with(kByteOrderMark); s = trim(s)) s.remove_prefix(kByteOrderMark.size());
    return s;
}

bool hasBreakOrNul(std::string_view s) {
    // The explicit length of three puts the NUL into the set; the plain literal would end before
    // it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool validSection(std::string_view s) { return !hasBreakOrNul(s); }

// Each refused key would read back differently: "=" would split it, "[" would start a header, ";"
// a comment, and a leading mark would be stripped.
bool validKey(std::string_view k) {
    return !k.empty() && !hasBreakOrNul(k) && k.find('=') == std::string_view::npos && k.front() != '[' &&
           k.front() != ';' && !k.starts_with(kByteOrderMark);
}

// Parses the whole text as an integer of type T: decimal with an optional sign, or hexadecimal after "0x" or "$"
// taken as the two's complement bits of T (so "$FFFFFFFF" is -1 for 32 bits).
template <typename T> bool parseInteger(std::string_view s, T& out) {
    s = trim(s);
    if (s.empty()) return false;
    bool hex = false;
    // More than two characters are needed, so a bare "0x" is not hex and then fails as decimal
    // because "x" is left over.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '$') {
        hex = true;
        s.remove_prefix(1);
    }
    if (hex) {
        using U = std::make_unsigned_t<T>;
        U u{};
        // Unsigned from_chars takes no sign and no prefix, and the digits must fit U: for 32 bits
        // "$1FFFFFFFF" is out of range and fails.
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u, 16);
        if (ec != std::errc() || p != s.data() + s.size()) return false;
        out = static_cast<T>(u);
        return true;
    }
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    // Parse the magnitude wider than T so that the most negative value is accepted.
    unsigned long long magnitude = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, 10);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    const auto maxPos = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    if (negative) {
        if (magnitude > maxPos + 1) return false;
        // The most negative value is set directly because its magnitude does not fit in T: for 32
        // bits "-2147483648" gives 2147483648, which is maxPos + 1.
        out = magnitude == maxPos + 1 ? std::numeric_limits<T>::min() : -static_cast<T>(magnitude);
    } else {
        if (magnitude > maxPos) return false;
        out = static_cast<T>(magnitude);
    }
    return true;
}

bool parseFloat(std::string_view s, double& out) {
    s = trim(s);
    // from_chars refuses a leading "+", so one is dropped here; a second sign after it would
    // otherwise be read as the number's own sign.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) return false;
    }
    if (s.empty()) return false;
    // Only digits, one point, an exponent: from_chars alone would also take "inf", "nan" and hex forms.
    std::string text(s);
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    // A comma is the point only when there is no "."; "1,5" reads 1.5, while "1.5,0" keeps its
    // comma and fails at from_chars.
    if (text.find('.') == std::string::npos) {
        const auto comma = text.find(',');
        if (comma != std::string::npos) text[comma] = '.';
    }
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

} // namespace

bool parseIniInteger(std::string_view text, int32_t& value) { return parseInteger(text, value); }

bool parseIniFloat(std::string_view text, double& value) { return parseFloat(text, value); }

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string text;
    // Only a successful read is parsed; Missing and Unreadable both start empty, and loadState_
    // later tells updateFile whether overwriting is allowed.
    switch (platform::readFile(fileName_, text, kMaxFileSize)) {
    case platform::ReadResult::Ok:
        loadState_ = LoadState::Loaded;
        parse(text);
        break;
    case platform::ReadResult::Missing:
        loadState_ = LoadState::Missing;
        break;
    case platform::ReadResult::Failed:
        loadState_ = LoadState::Unreadable;
        break;
    }
}

void IniFile::parse(std::string_view text) {
    Section* current = nullptr;
    while (!text.empty()) {
        // CR LF, LF and a lone CR all end a line (the empty line between CR and LF is dropped below).
        const auto eol = text.find_first_of("\r\n");
        const std::string_view raw = text.substr(0, eol);
        // One break character is consumed per line, and text left empty after the last break ends
        // the loop, so a final line end adds no line.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const std::string_view line = lineText(raw);
        if (line.empty()) continue;

        if (line.front() == '[') {
            // The last "]" closes the name and text after it is dropped: "[Main] ; x" becomes the
            // section "Main" and is written back as "[Main]".
            const auto close = line.rfind(']');
            if (close != std::string_view::npos) {
                sections_.push_back(Section{std::string(trim(line.substr(1, close - 1))), {}, {}, false});
                // current is taken again after each push_back, because growing sections_ may move
                // the sections already in it.
                current = &sections_.back();
                continue;
            }
        } else if (line.front() != ';') {
            const auto eq = line.find('=');
            if (eq != std::string_view::npos) {
                const std::string_view key = trim(line.substr(0, eq));
                // An empty key as in "=x", or a key line before any section, is kept as plain text
                // below instead.
                if (!key.empty() && current) {
                    current->lines.push_back(Line{true, std::string(key), std::string(trim(line.substr(eq + 1)))});
                    continue;
                }
            }
        }
        // Comment, text without "=", unterminated header or a line before any section: kept as it stands.
        if (current)
            current->lines.push_back(Line{false, {}, std::string(line)});
        else
            preamble_.emplace_back(line);
    }
    rebuildSectionIndex();
}

void IniFile::rebuildSectionIndex() {
    sectionIndex_.clear();
    // try_emplace keeps the first position of a folded name, so the first of several same-named
    // sections wins.
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.try_emplace(fold(sections_[i].name), i);
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
    const auto it = sectionIndex_.find(fold(trim(section)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::findSection(std::string_view section) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(section));
}

void IniFile::indexKeys(const Section& s) {
    // Runs through mutable members so const readers can build the index; try_emplace keeps the
    // first line of a repeated key.
    if (s.indexed) return;
    s.keyIndex.clear();
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].isKey) s.keyIndex.try_emplace(fold(s.lines[i].key), i);
    s.indexed = true;
}

const IniFile::Line* IniFile::findKey(const Section& s, std::string_view key) {
    indexKeys(s);
    const auto it = s.keyIndex.find(fold(trim(key)));
    return it == s.keyIndex.end() ? nullptr : &s.lines[it->second];
}

const std::string* IniFile::find(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    const Line* line = findKey(*s, key);
    return line ? &line->value : nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const std::string* v = find(section, key);
    return v ? *v : std::string(defaultValue);
}

int32_t IniFile::readInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const std::string* v = find(section, key);
    int32_t out = 0;
    return v && parseInteger(*v, out) ? out : defaultValue;
}

int64_t IniFile::readInt64(std::string_view section, std::string_view key, int64_t defaultValue) const {
    const std::string* v = find(section, key);
    int64_t out = 0;
    return v && parseInteger(*v, out) ? out : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default travels as 1 or 0, so a missing or unparsable value gives it back, while "2" or
    // "-1" read true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double defaultValue) const {
    const std::string* v = find(section, key);
    double out = 0;
    return v && parseFloat(*v, out) ? out : defaultValue;
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    // All checks come before anything is created, so a refused call adds no empty section.
    if (!validSection(section) || !validKey(key) || hasBreakOrNul(value)) return false;
    // Trimmed as parse would trim it, so " a " is stored and read back as "a".
    value = trim(value);

    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}, {}, false});
        s = &sections_.back();
        sectionIndex_.try_emplace(fold(section), sections_.size() - 1);
    }
    // The key index may be missing after parse or deleteKey, so it is built before the lookup.
    indexKeys(*s);
    const std::string folded = fold(key);
    if (const auto it = s->keyIndex.find(folded); it != s->keyIndex.end()) {
        // Only the first line of a repeated key changes; later duplicates stay in the file but are
        // never read.
        s->lines[it->second].value.assign(value);
        return true;
    }
    s->lines.push_back(Line{true, std::string(key), std::string(value)});
    s->keyIndex.emplace(folded, s->lines.size() - 1);
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, int32_t value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeInt64(std::string_view section, std::string_view key, int64_t value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
    if (!std::isfinite(value)) return false;
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back exactly, such as "0.1" or
    // "1e+21", both of which parseFloat accepts.
    const auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    return writeString(section, key, std::string_view(buffer, static_cast<size_t>(p - buffer)));
}

bool IniFile::sectionExists(std::string_view section) const {
    const Section* s = findSection(section);
    if (!s) return false;
    for (const Line& line : s->lines)
        if (line.isKey) return true;
    return false;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return find(section, key) != nullptr;
}

std::vector<std::string> IniFile::readSections() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const auto it = sectionIndex_.find(fold(sections_[i].name));
        if (it != sectionIndex_.end() && it->second == i) names.push_back(sections_[i].name);
    }
    return names;
}

std::vector<std::string> IniFile::readSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isKey) keys.push_back(line.key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isKey) pairs.emplace_back(line.key, findKey(*s, line.key)->value);
    return pairs;
}

void IniFile::eraseSection(std::string_view section) {
    const std::string folded = fold(trim(section));
    // Every section with that folded name goes, and the positions of later sections shift, so the
    // index is rebuilt from scratch.
    std::erase_if(sections_, [&](const Section& s) { return fold(s.name) == folded; });
    rebuildSectionIndex();
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    Section* s = findSection(section);
    if (!s) return;
    const std::string folded = fold(trim(key));
    const auto removed = std::erase_if(s->lines, [&](const Line& l) { return l.isKey && fold(l.key) == folded; });
    // Removal shifts the positions of later lines, so the key index is dropped and rebuilt on the
    // next lookup.
    if (removed > 0) {
        s->indexed = false;
        s->keyIndex.clear();
    }
}

std::string IniFile::toText() const {
    std::string out;
    for (const std::string& line : preamble_) {
        out += line;
        out += '\n';
    }
    for (size_t i = 0; i < sections_.size(); ++i) {
        // A blank line goes before every section except a first one with no preamble, so the text
        // never starts blank.
        if (i > 0 || !preamble_.empty()) out += '\n';
        out += '[';
        out += sections_[i].name;
        out += "]\n";
        for (const Line& line : sections_[i].lines) {
            if (line.isKey) {
                out += line.key;
                out += '=';
            }
            out += line.value;
            out += '\n';
        }
    }
    return out;
}

bool IniFile::updateFile(std::string* error) {
    if (loadState_ == LoadState::Unreadable) {
        if (error) *error = "the file could not be read, so it is not overwritten";
        return false;
    }
    if (!platform::writeFileAtomic(fileName_, toText(), error)) return false;
    loadState_ = LoadState::Loaded;
    return true;
}

std::vector<std::string> readIniList(const IniFile& ini, std::string_view section) {
    std::vector<std::string> values;
    for (int32_t i = 0;; ++i) {
        std::string v = ini.readString(section, std::to_string(i), "");
        // A missing key and an empty value both end the list because the default is "": with key
        // "3" absent, "4" onward are not read.
        if (v.empty()) break;
        values.push_back(std::move(v));
    }
    return values;
}

bool writeIniList(IniFile& ini, std::string_view section, const std::vector<std::string>& values) {
    ini.eraseSection(section);
    for (size_t i = 0; i < values.size(); ++i)
        if (!ini.writeString(section, std::to_string(i), values[i])) return false;
    return true;
}

std::vector<std::string> readRecentIniList(const IniFile& ini, std::string_view section, int32_t max) {
    // Only keys that are there can be read: take the decimal keys below max, highest first, rather than asking for
    // every number below a possibly huge max.
    std::vector<int32_t> numbers;
    for (const std::string& key : ini.readSection(section)) {
        int32_t n = -1;
        const auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), n, 10);
        // Comparing with to_string(n) drops keys that parse but name a different number, such as
        // "07" or "-0"; n < max gives nothing when max < 1.
        if (ec == std::errc() && p == key.data() + key.size() && n >= 0 && n < max && std::to_string(n) == key)
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    // readSection lists a key once per line, so a repeated key would otherwise be read twice.
    // Example: keys "0", "2", "5" with max 4 give the values of "2", then "0".
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::string> values;
    for (int32_t n : numbers) {
        std::string v = ini.readString(section, std::to_string(n), "");
        if (!v.empty()) values.push_back(std::move(v));
    }
    return values;
}

bool writeRecentIniList(IniFile& ini, std::string_view section, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (!ini.writeString(section, std::to_string(i), values[i])) return false;
    return true;
}

} // namespace velmor
