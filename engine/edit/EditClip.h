#pragma once
// What the editing commands need of a clip: its data and format, filling it from a document and writing or mixing
// it into one. Results of the paste and mix operations: 0 done, anything else failed (nothing may be assumed about
// the target bytes then, beyond what the clip's own contract says).

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmor {

class EditClip {
public:
    static constexpr int32_t kDone = 0;

    virtual ~EditClip() = default;
    virtual bool HasData() const = 0;
    virtual void GetFormat(TWaveFormatRecord& format) const = 0;
    virtual int64_t GetDataSize() const = 0;
    virtual bool CopyFromMemory(const TWaveFormatRecord& format, const void* data, int64_t offset, int64_t size) = 0;
    virtual bool CopyFromFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                              int64_t size) = 0;
    virtual int32_t PasteToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset) = 0;
    virtual int32_t PasteToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset) = 0;
    virtual int32_t MixToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset, int64_t size) = 0;
    virtual int32_t MixToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                              int64_t size) = 0;
};

// Any clip class with the clipboard's operations and a HasData field seen as an EditClip; it refers to the clip or,
// built from a unique_ptr, owns it (a temporary clip of copy-to-new).
template <typename Clip> class EditClipOf final : public EditClip {
public:
    explicit EditClipOf(Clip& clip) : clip_(clip) {}
    explicit EditClipOf(std::unique_ptr<Clip> owned) : owned_(std::move(owned)), clip_(*owned_) {}

    bool HasData() const override { return clip_.HasData; }
    void GetFormat(TWaveFormatRecord& format) const override { clip_.GetFormat(format); }
    int64_t GetDataSize() const override { return clip_.GetDataSize(); }
    bool CopyFromMemory(const TWaveFormatRecord& format, const void* data, int64_t offset, int64_t size) override {
        return clip_.CopyFromMemory(format, data, offset, size);
    }
    bool CopyFromFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                      int64_t size) override {
        return clip_.CopyFromFile(format, fileName, offset, size);
    }
    int32_t PasteToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset) override {
        return clip_.PasteToMemory(format, buffer, offset);
    }
    int32_t PasteToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset) override {
        return clip_.PasteToFile(format, fileName, offset);
    }
    int32_t MixToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset, int64_t size) override {
        return clip_.MixToMemory(format, buffer, offset, size);
    }
    int32_t MixToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                      int64_t size) override {
        return clip_.MixToFile(format, fileName, offset, size);
    }

private:
    std::unique_ptr<Clip> owned_;
    Clip& clip_;
};

} // namespace velmor
