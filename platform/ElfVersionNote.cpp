/*
 * Finds the version note of a 64-bit little-endian ELF file. The header leads to the section
 * table, the section-name table gives each section's name, and the notes of the section named
 * kVlmVersionNoteSection are searched for one with the expected type, name and sizes. Every read
 * goes through FileReader's size check. The name table and the note section are capped (1 MiB, 64
 * KiB) before anything is allocated for them. Any failure gives nothing.
 */
#include "ElfVersionNote.h"

#include "PluginExports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace velmor::platform {

namespace {

// Bounded reads: every range is checked against the file size before it is read.
class FileReader {
public:
    // The size is measured once at open; a file that cannot be opened keeps size 0, so every read
    // on it fails.
    explicit FileReader(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            size_ = static_cast<uint64_t>(in_.tellg());
        }
    }
    bool ok() const { return static_cast<bool>(in_); }
    bool read(uint64_t offset, void* out, uint64_t length) {
        // Comparing length with size_ - offset avoids the wraparound that offset + length could
        // hit.
        if (offset > size_ || length > size_ - offset) return false;
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
        return static_cast<bool>(in_);
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

constexpr uint64_t kMaxNoteSection = 64 * 1024;
constexpr uint64_t kMaxSectionNames = 1024 * 1024;

// Rounds up to a multiple of 4, the padding of note names and descriptions: 7 gives 8, and 8 stays
// 8.
uint64_t align4(uint64_t v) { return (v + 3) & ~uint64_t(3); }

std::optional<FileVersion> parseNotes(const std::vector<unsigned char>& notes) {
    uint64_t at = 0;
    // Each note is three 32-bit words (name size, description size, type) followed by the padded
    // name and description. A note running past the section ends the search with nothing, and
    // fewer than 12 trailing bytes are ignored. The sizes are widened to 64 bits before they are
    // added, so the sums cannot wrap.
    while (at + 12 <= notes.size()) {
        uint32_t nameSize, descSize, type;
        std::memcpy(&nameSize, &notes[at], 4);
        std::memcpy(&descSize, &notes[at + 4], 4);
        std::memcpy(&type, &notes[at + 8], 4);
        const uint64_t nameAt = at + 12;
        const uint64_t descAt = nameAt + align4(nameSize);
        const uint64_t end = descAt + align4(descSize);
        if (end > notes.size()) return std::nullopt;
        // Name and description are only looked at once their sizes are the note's: an empty last note has no byte at
        // nameAt, and indexing there would reach past the section.
        if (type == kVlmVersionNoteType && nameSize == kVlmVersionNoteNameSize && descSize == kVlmVersionNoteDescSize &&
            std::memcmp(notes.data() + nameAt, "Velmor\0", kVlmVersionNoteNameSize) == 0) {
            FileVersion v;
            static_assert(sizeof(v) == kVlmVersionNoteDescSize);
            std::memcpy(v.data(), notes.data() + descAt, sizeof(v));
            return v;
        }
        at = end;
    }
    return std::nullopt;
}

} // namespace

std::optional<FileVersion> readElfVersionNote(const std::string& path) {
    FileReader file(path);
    if (!file.ok()) return std::nullopt;

    Elf64_Ehdr eh;
    if (!file.read(0, &eh, sizeof eh)) return std::nullopt;
    // Reads only 64-bit little-endian files with standard-size section headers, at least one
    // section and a name-table index inside the table.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 ||
        eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;

    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!file.read(eh.e_shoff, sections.data(), uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr))) return std::nullopt;

    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_size == 0 || names.sh_size > kMaxSectionNames) return std::nullopt;
    std::vector<char> nameTable(names.sh_size);
    if (!file.read(names.sh_offset, nameTable.data(), names.sh_size)) return std::nullopt;
    // Forces a terminating zero, so strcmp at any in-range sh_name stops inside the table.
    nameTable.back() = '\0';

    // The first section with the wanted name decides; a NOBITS section has no bytes in the file.
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= nameTable.size() || std::strcmp(&nameTable[s.sh_name], kVlmVersionNoteSection) != 0) continue;
        if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxNoteSection) return std::nullopt;
        std::vector<unsigned char> notes(s.sh_size);
        if (!file.read(s.sh_offset, notes.data(), s.sh_size)) return std::nullopt;
        return parseNotes(notes);
    }
    return std::nullopt;
}

} // namespace velmor::platform
