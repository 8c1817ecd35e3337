/*
 * Holds one clip of audio bytes together with its wave format, either in a vector or, from the
 * size threshold on, in a temporary file inside the folder. Every copy goes through store, which
 * first clears the previous clip and its file, so a clip never has both a vector and a file. Every
 * paste and mix first passes check and then reads the whole clip back through bytes(). check
 * returns 2 when there is no data and 1 for another format. Code 3 means more was asked than is
 * held, or a read or write failed; 0 means success.
 */
#include "TestClip.h"

#include "File.h"
#include "MixSample.h"
#include "TempFileNameGen.h"

#include <cstring>

using velmor::MakeTempFileName;
using velmor::MixSample;
namespace platform = velmor::platform;

namespace velmor::edittest {

using platform::File;

void TestClip::clear() {
    // Removing the file here is what deletes the temporary file; the destructor and every new copy
    // rely on it.
    if (!fileName_.empty()) platform::RemoveFile(fileName_);
    fileName_.clear();
    memory_.clear();
    hasData_ = false;
    size_ = 0;
}

bool TestClip::store(const TWaveFormatRecord& format, const unsigned char* data, int64_t size) {
    clear();
    format_ = format;
    // With threshold 0 no size is below it, so every clip, including an empty one, goes to a file.
    if (size < threshold_) {
        memory_.assign(data, data + size);
    } else {
        File file;
        if (!MakeTempFileName(folder_, "QZ_", "TMP", 5, fileName_) || !file.open(fileName_, File::Mode::ReadWrite) ||
            !file.writeAt(0, data, size)) {
            // Clearing after a failed name, open or write removes any partly written file, and the
            // clip is left empty.
            clear();
            return false;
        }
    }
    size_ = size;
    hasData_ = true;
    return true;
}

bool TestClip::CopyFromMemory(const TWaveFormatRecord& format, const void* data, int64_t offset, int64_t size) {
    return store(format, static_cast<const unsigned char*>(data) + offset, size);
}

bool TestClip::CopyFromFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                            int64_t size) {
    // The whole range is read into memory before store runs, so a failed read also empties the
    // clip that was held before.
    std::vector<unsigned char> buffer(static_cast<size_t>(size));
    File file;
    if (!file.open(fileName, File::Mode::Read) || !file.readAt(offset, buffer.data(), size)) {
        clear();
        return false;
    }
    return store(format, buffer.data(), size);
}

std::vector<unsigned char> TestClip::bytes() const {
    if (fileName_.empty()) return memory_;
    std::vector<unsigned char> out(static_cast<size_t>(size_));
    File file;
    if (!file.open(fileName_, File::Mode::Read) || !file.readAt(0, out.data(), size_)) return {};
    return out;
}

int32_t TestClip::check(const TWaveFormatRecord& format, int64_t size) const {
    if (!hasData_) return 2;
    // The formats are compared byte by byte over the whole record, not field by field.
    if (std::memcmp(&format, &format_, sizeof format) != 0) return 1;
    return size > size_ ? 3 : 0;
}

int32_t TestClip::PasteToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset) {
    // With size 0, check can only fail for a missing clip or another format.
    if (const int32_t c = check(format, 0)) return c;
    const std::vector<unsigned char> data = bytes();
    // An unreadable backing file makes bytes() return an empty vector, which shows up here as a
    // size mismatch.
    if (int64_t(data.size()) != size_) return 3;
    if (size_ > 0) std::memcpy(static_cast<unsigned char*>(buffer) + offset, data.data(), size_t(size_));
    return 0;
}

int32_t TestClip::PasteToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset) {
    if (const int32_t c = check(format, 0)) return c;
    const std::vector<unsigned char> data = bytes();
    File file;
    if (int64_t(data.size()) != size_ || !file.open(fileName, File::Mode::ReadWrite) ||
        !file.writeAt(offset, data.data(), size_))
        return 3;
    return 0;
}

int32_t TestClip::MixToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset, int64_t size) {
    if (const int32_t c = check(format, size)) return c;
    const std::vector<unsigned char> data = bytes();
    if (int64_t(data.size()) != size_) return 3;
    MixSample(data.data(), static_cast<unsigned char*>(buffer) + offset, size, int32_t(format.BitsPerSample),
              divideMix_);
    return 0;
}

int32_t TestClip::MixToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                            int64_t size) {
    if (const int32_t c = check(format, size)) return c;
    const std::vector<unsigned char> data = bytes();
    // Mixing into a file reads the target range, mixes in memory and writes the same range back.
    std::vector<unsigned char> target(static_cast<size_t>(size));
    File file;
    if (int64_t(data.size()) != size_ || !file.open(fileName, File::Mode::ReadWrite) ||
        !file.readAt(offset, target.data(), size))
        return 3;
    MixSample(data.data(), target.data(), size, int32_t(format.BitsPerSample), divideMix_);
    return file.writeAt(offset, target.data(), size) ? 0 : 3;
}

} // namespace velmor::edittest
