/*
 * Builds "Version: a.b.c.d" from the four numbers of the file's ELF version note, or gives
 * "Unknown Release" when no note is read.
 */
#include "MakeFileVersionString.h"

#include "ElfVersionNote.h"

namespace velmor {

void MakeFileVersionString(const std::string& fileName, std::string& text) {
    const auto v = platform::readElfVersionNote(fileName);
    if (!v) {
        text = "Unknown Release";
        return;
    }
    text = "Version: " + std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." + std::to_string((*v)[2]) + "." +
           std::to_string((*v)[3]);
}

} // namespace velmor
