// The version note reader on small ELF files made here, one note section each: the notes a library may carry before
// or instead of ours, and notes cut short or sized past the section. The sanitizer build checks every index, so a
// read past the section stops it there.

#include "ElfVersionNote.h"
#include "PluginExports.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace platform = velmor::platform;

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// The n > 0 guard keeps memcpy from getting the pointer of an empty string or vector, which need
// not be valid; memcpy with an invalid pointer is undefined even for zero bytes.
void append(Bytes& out, const void* p, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    if (n > 0) std::memcpy(out.data() + at, p, n);
}

// Builds one note as ELF lays it out: a three-word header (name size, description size, type),
// then the name and the description, each padded to 4 bytes. The sizes in the header are the
// unpadded ones. ours() is 12 + 7 → 20 + 8 = 28 bytes.
Bytes note(uint32_t type, const std::string& name, const Bytes& desc) {
    Bytes out;
    const uint32_t head[3] = {uint32_t(name.size()), uint32_t(desc.size()), type};
    append(out, head, sizeof head);
    append(out, name.data(), name.size());
    // (size + 3) & ~3 rounds up to a multiple of four: 19 → 20.
    out.resize((out.size() + 3) & ~size_t(3));
    append(out, desc.data(), desc.size());
    out.resize((out.size() + 3) & ~size_t(3));
    return out;
}

// A note header only, with sizes that need not fit what follows.
Bytes header(uint32_t nameSize, uint32_t descSize, uint32_t type) {
    Bytes out;
    const uint32_t head[3] = {nameSize, descSize, type};
    append(out, head, sizeof head);
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kVersion = {2, 0, 7, 0, 0, 1, 65, 0}; // 2.7.256.65
// The name's size counts its NUL (7), which the "without its NUL" case below leaves out.
Bytes ours() { return note(kVlmVersionNoteType, std::string("Velmor\0", 7), kVersion); }

// withoutLast(ours(), 4) gives 24 bytes, so the header still claims an 8-byte description but only
// 4 of its bytes are there.
Bytes withoutLast(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

// ELF header, then the note section, the section names and the section table.
Bytes elfWithNotes(const Bytes& notes) {
    // The string table starts with an empty name at 0, ".shstrtab" at 1 and the note section's
    // name at 11. These are the sh_name values below.
    const std::string names = std::string("\0.shstrtab\0", 11) + kVlmVersionNoteSection + '\0';
    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_DYN;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof eh;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    // Section 0 stays the all-zero null section ELF requires; 1 is the string table (e_shstrndx)
    // and 2 the notes.
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    const uint64_t notesAt = sizeof eh, namesAt = notesAt + notes.size();
    // The section table is placed at the next multiple of 8 after the names; the bytes in between
    // are zeros from the resize below.
    eh.e_shoff = (namesAt + names.size() + 7) & ~uint64_t(7);
    Elf64_Shdr sections[3]{};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = names.size();
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_NOTE;
    sections[2].sh_offset = notesAt;
    sections[2].sh_size = notes.size();
    Bytes out;
    append(out, &eh, sizeof eh);
    append(out, notes.data(), notes.size());
    append(out, names.data(), names.size());
    out.resize(eh.e_shoff);
    append(out, sections, sizeof sections);
    return out;
}

struct NoteCase {
    const char* name;
    Bytes notes;
    bool found;
};

TEST(ElfVersionNote, FindsOurNoteAmongOthersAndRefusesNotesThatDoNotFit) {
    // Cases with a size past the section put ours() after the bad note: the reader must stop at
    // the bad note rather than step past it and find ours.
    const NoteCase cases[] = {
        {"ours alone", ours(), true},
        {"an empty note last", header(0, 0, 0), false},
        {"an empty note, then ours", header(0, 0, 0) + ours(), true},
        {"ours, then an empty note", ours() + header(0, 0, 0), true},
        {"another note first", note(3, std::string("GNU\0", 4), Bytes(20, 0xAB)) + ours(), true},
        {"another note with an empty name last", note(3, "", Bytes(4, 1)), false},
        {"our name with another type", note(2, std::string("Velmor\0", 7), kVersion), false},
        {"our name without its NUL", note(kVlmVersionNoteType, "Velmor", kVersion), false},
        {"a description too short", note(kVlmVersionNoteType, std::string("Velmor\0", 7), Bytes(4, 1)), false},
        {"ours cut short", withoutLast(ours(), 4), false},
        {"a name sized past the section", header(0xFFFFFFFF, 0, 1) + ours(), false},
        {"a description sized past the section", header(7, 0xFFFFFFF0, 1) + ours(), false},
        {"half a header", Bytes(11, 0), false},
        {"no notes at all", Bytes(), false},
    };
    // A single path is rewritten for each case; SCOPED_TRACE names the case when an ASSERT stops
    // the loop.
    const velmor::test::TestFolder dir("elfnote");
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = elfWithNotes(c.notes);
        const fs::path path = dir / "lib.so";
        velmor::test::writeBytes(path, file);
        const auto version = platform::readElfVersionNote(path.string());
        ASSERT_EQ(version.has_value(), c.found);
        if (c.found) { EXPECT_EQ(*version, (platform::FileVersion{2, 7, 256, 65})); }
    }
}

} // namespace
