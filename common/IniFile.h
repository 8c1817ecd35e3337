#pragma once
// The INI files of the program and the plug-ins (settings, presets, cue lists, workspaces, schedules, favorites),
// with the Windows profile semantics the program relies on. UTF-8 texts, no Qt, no locale.
//
// Use it the way the original opened its settings files: construct (reads the whole file), read and write, then
// updateFile() to save; the destructor never writes. Nothing is shared between objects or threads.
//
// File format and rules:
//  - A line "[name]" starts a section (name = the text up to the last "]", trimmed); "key=value" lines belong to the
//    section above them. Key and value are trimmed of blanks (spaces, tabs); the value is everything after the first
//    "=", so it may contain "=" and inner blanks. Quotes are kept as they stand.
//  - Sections and keys compare case-insensitively (ASCII letters); the first matching section, and in it the first
//    matching key, wins. New keys go to the end of their section, new sections to the end of the file.
//  - Comments (";" lines), lines without "=", unterminated section headers and lines before the first section are
//    kept in place and written back unchanged; blank lines are dropped and one blank line separates sections. CR LF,
//    LF and CR line ends are accepted; files are written with LF and without a byte-order mark. A UTF-8 byte-order
//    mark at the start of any line (not only the first) is dropped like a blank, so a save never changes meaning.
//  - Values never contain CR, LF or NUL: writeString refuses them (returns false, stores nothing). Keys may not be
//    empty, contain "=", CR, LF or NUL, or start with "[", ";" or a byte-order mark; section names may not contain
//    CR, LF or NUL.
//    Keys, section names and values are stored trimmed, so what is read back after a save equals what was stored.
//  - A file that exists but cannot be read (no permission, not a regular file, larger than kMaxFileSize) reads as
//    empty, and updateFile() then refuses to overwrite it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmor {

class IniFile {
public:
    static constexpr uint64_t kMaxFileSize = 64ull << 20;

    enum class LoadState {
        Loaded,    // the file was read
        Missing,   // no such file: starts empty, updateFile() creates it
        Unreadable // exists but could not be read: starts empty, updateFile() refuses
    };

    explicit IniFile(std::string fileName);

    const std::string& fileName() const { return fileName_; }
    LoadState loadState() const { return loadState_; }

    // Missing key -> defaultValue. A key that is present with an empty value reads as "".
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$" (as the class library's reader);
    // anything else, an empty value or a number out of range gives defaultValue.
    int32_t readInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    int64_t readInt64(std::string_view section, std::string_view key, int64_t defaultValue) const;
    // An integer as readInteger; any non-zero number is true. "true"/"false" are not numbers: defaultValue.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A finite decimal number with "." or "," as the decimal point and an optional exponent; else defaultValue.
    double readFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // Each returns false, and stores nothing, when the section name, key or value is refused (see above).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, int32_t value);
    bool writeInt64(std::string_view section, std::string_view key, int64_t value);
    bool writeBool(std::string_view section, std::string_view key, bool value);    // "1" or "0"
    bool writeFloat(std::string_view section, std::string_view key, double value); // shortest exact text, "." point

    // As the class library: a section "exists" when it holds at least one key.
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // Section names in file order (a repeated name once, at its first place).
    std::vector<std::string> readSections() const;
    // Key names of the section in file order.
    std::vector<std::string> readSection(std::string_view section) const;
    // Key and value pairs of the section in file order (the value of a repeated key is that of its first line).
    std::vector<std::pair<std::string, std::string>> readSectionValues(std::string_view section) const;

    // Removes every section of that name, with its keys and comments.
    void eraseSection(std::string_view section);
    // Removes the key (all of its lines) from the section.
    void deleteKey(std::string_view section, std::string_view key);

    // Saves atomically (temporary file in the same folder, fsync, rename). False, with error (when given) describing
    // why, when the file could not be read at construction or the save failed; the old file is then untouched.
    bool updateFile(std::string* error = nullptr);

    // The text updateFile() writes.
    std::string toText() const;

private:
    struct Line {
        bool isKey;
        std::string key;   // for key lines: as written
        std::string value; // for key lines: the value; for other lines: the line itself
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        // Folded key -> index of its first line; built on first use, dropped when lines are removed.
        mutable std::unordered_map<std::string, size_t> keyIndex;
        mutable bool indexed = false;
    };

    void parse(std::string_view text);
    void rebuildSectionIndex();
    const Section* findSection(std::string_view section) const;
    Section* findSection(std::string_view section);
    static const Line* findKey(const Section& s, std::string_view key);
    static void indexKeys(const Section& s);
    const std::string* find(std::string_view section, std::string_view key) const;

    std::string fileName_;
    LoadState loadState_ = LoadState::Missing;
    std::vector<std::string> preamble_; // lines before the first section
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_; // folded name -> first section of that name
};

// The number readers of readInteger and readFloat, for numbers kept inside a value (presets): true when text is such
// a number, and value then holds it.
bool parseIniInteger(std::string_view text, int32_t& value);
bool parseIniFloat(std::string_view text, double& value);

// The list convention of the INI files: keys "0", "1", ... read until the first missing or empty value.
std::vector<std::string> readIniList(const IniFile& ini, std::string_view section);
// Erases the section, then writes value i under key i. Stops with false at the first value that is refused.
bool writeIniList(IniFile& ini, std::string_view section, const std::vector<std::string>& values);

// The recent-file exception: keys max-1 down to 0, missing and empty ones skipped; the values in that reading order
// (the value of key "0" comes last). Nothing when max < 1.
std::vector<std::string> readRecentIniList(const IniFile& ini, std::string_view section, int32_t max);
// Overwrites key i with value i from 0, without erasing the section (keys beyond the list stay as they are).
// False at the first value that is refused.
bool writeRecentIniList(IniFile& ini, std::string_view section, const std::vector<std::string>& values);

} // namespace velmor
