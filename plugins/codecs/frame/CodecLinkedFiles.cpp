#include "CodecLinkedFiles.h"

#include "File.h"
#include "FileOps.h"

#include <filesystem>

namespace velmor::codecs {

namespace {

namespace fs = std::filesystem;

// The document's data bytes copied into a fresh file of the host's: for a data file longer than its data.
int32_t copyDataPrefix(CodecCall& call, const std::string& dataFile, int64_t bytes, const std::string& extension,
                       TEncoderInput& copy) {
    TWaveObjectInfoAndData none{};
    none.InMemory = true; // nothing to write: the reserved empty file only
    if (const int32_t made = copy.Make(call, none, extension); made != prOK) return made;
    platform::File from, to;
    if (!from.open(dataFile, platform::File::Mode::Read) || !to.open(copy.Path(), platform::File::Mode::ReadWrite) ||
        !platform::copyFileRange(from, 0, to, 0, bytes))
        return prSaveFailed;
    return prOK;
}

} // namespace

TTempLink::~TTempLink() {
    if (!FPath.empty()) {
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(FPath, ec))) fs::remove(FPath, ec);
    }
}

bool TTempLink::Make(const sdk::HostLink& host, const std::string& target, const std::string& extension) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(target, ec);
    if (ec || target.empty()) return false;
    const std::string name = host.tempFileName("FE_", 5, extension);
    if (name.empty()) return false;
    // The host reserved the name with an empty file of its own; only that may give way to the link.
    const fs::file_status status = fs::symlink_status(name, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status) || fs::file_size(name, ec) != 0 || ec || !fs::remove(name, ec)) return false;
    }
    fs::create_symlink(absolute, name, ec); // fails when anything took the name meanwhile
    if (ec) return false;
    FPath = name;
    return true;
}

int32_t TLinkedEncoderInput::Make(CodecCall& call, const TWaveObjectInfoAndData& wave, const std::string& extension) {
    if (wave.InMemory) {
        const int32_t made = FWritten.Make(call, wave, extension);
        FBytes = FWritten.Bytes();
        return made;
    }
    const std::string dataFile = wave.DataFileName.str();
    FBytes = wave.DataLength;
    const int64_t size = platform::FileSizeOf(dataFile);
    if (dataFile.empty() || FBytes < 0 || size < FBytes) return prSaveFailed;
    if (size > FBytes) return copyDataPrefix(call, dataFile, FBytes, extension, FWritten);
    return FLink.Make(call.Host, dataFile, extension) ? prOK : prSaveFailed;
}

const std::string& TLinkedEncoderInput::Path() const { return FLink.Path().empty() ? FWritten.Path() : FLink.Path(); }

} // namespace velmor::codecs
