#pragma once
// A plain clip for the editing tests and the benchmark: the bytes in memory, or from a threshold on in a file of
// its folder, copied and pasted with whole reads and writes and mixed with MixSample.

#include "EditClip.h"

#include <string>
#include <vector>

namespace velmor::edittest {

class TestClip : public velmor::EditClip {
public:
    // thresholdBytes: clips of this size or more go to a file in folder (0: always a file).
    TestClip(std::string folder, int64_t thresholdBytes, bool divideMix = false)
        : folder_(std::move(folder)), threshold_(thresholdBytes), divideMix_(divideMix) {}
    ~TestClip() override { clear(); }

    bool HasData() const override { return hasData_; }
    void GetFormat(TWaveFormatRecord& format) const override { format = format_; }
    int64_t GetDataSize() const override { return size_; }
    bool CopyFromMemory(const TWaveFormatRecord& format, const void* data, int64_t offset, int64_t size) override;
    bool CopyFromFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                      int64_t size) override;
    int32_t PasteToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset) override;
    int32_t PasteToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset) override;
    int32_t MixToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset, int64_t size) override;
    int32_t MixToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                      int64_t size) override;

    void clear();
    bool inFile() const { return !fileName_.empty(); }
    const std::string& fileName() const { return fileName_; }
    // The clip's bytes as they are now (read from its file when it has one).
    std::vector<unsigned char> bytes() const;

private:
    bool store(const TWaveFormatRecord& format, const unsigned char* data, int64_t size);
    int32_t check(const TWaveFormatRecord& format, int64_t size) const;

    std::string folder_;
    int64_t threshold_;
    bool divideMix_;
    bool hasData_ = false;
    TWaveFormatRecord format_{};
    int64_t size_ = 0;
    std::vector<unsigned char> memory_;
    std::string fileName_;
};

} // namespace velmor::edittest
