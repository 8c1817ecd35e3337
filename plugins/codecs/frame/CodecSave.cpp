#include "CodecSave.h"

#include "File.h"

#include <algorithm>

namespace velmor::codecs {

namespace {

constexpr int64_t kInputPiece = 0x80000;

} // namespace

TEncoderInput::~TEncoderInput() {
    if (FTemporary && !FPath.empty()) platform::RemoveFile(FPath);
}

int32_t TEncoderInput::Make(CodecCall& call, const TWaveObjectInfoAndData& wave, const std::string& extension) {
    if (!wave.InMemory) {
        FPath = wave.DataFileName.str();
        FBytes = wave.DataLength;
        const int64_t size = platform::FileSizeOf(FPath);
        return (FPath.empty() || size < FBytes) ? prSaveFailed : prOK;
    }
    // The frame takes the buffer size as the count of bytes at Data; the host gives a document in memory a buffer
    // of exactly its data.
    FBytes = std::min<int64_t>(wave.BufferSize, wave.DataLength);
    if (FBytes > 0 && !wave.Data) return prSaveFailed;
    FPath = call.Host.tempFileName("FE_", 5, extension);
    if (FPath.empty()) return prSaveFailed;
    // The host made the file in its private folder when it chose the name.
    FTemporary = true;
    if (platform::createFileExclusive(FPath) == platform::CreateResult::Failed) return prSaveFailed;
    platform::File file;
    if (!file.open(FPath, platform::File::Mode::ReadWrite) || !file.resize(0)) return prSaveFailed;
    call.Progress.ProgressBegin(0, 100, "正在生成临时文件");
    const auto* data = static_cast<const unsigned char*>(wave.Data);
    for (int64_t done = 0; done < FBytes;) {
        const int64_t n = std::min(kInputPiece, FBytes - done);
        if (!file.writeAt(done, data + done, n)) return prSaveFailed;
        done += n;
        if (call.ProgressUpdate(sdk::percentOf(done, FBytes)) != 0) return prSaveCancelled;
    }
    call.Progress.ProgressEnd();
    return prOK;
}

} // namespace velmor::codecs
