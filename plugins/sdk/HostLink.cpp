/*
 * Wraps each host service as a small typed call on one stored callback and context. Every wrapper
 * builds its record, sends it through call() and reads 0 as success. The memory wrappers check the
 * size range before anything is sent. They update the caller's block only when the host answered
 * success with a usable address, so a failure leaves the block nil or unchanged.
 */
#include "HostLink.h"

namespace velmor::sdk {

int32_t HostLink::call(int32_t service, void*& data, int32_t size) const {
    // Result 1 stands for failure, so a link without a callback fails every service and calls
    // nothing.
    if (!hostProc_) return 1;
    int32_t result = 0;
    hostProc_(context_, service, &data, &size, &result);
    return result;
}

bool HostLink::AllocateHostMemory(void*& block, int64_t size) const {
    block = nullptr;
    // block is already nil, so a size outside the contract's 32-bit range fails with nil and never
    // reaches the host.
    if (size < 0 || size > INT32_MAX) return false;
    void* data = nullptr;
    // A success that left no address for a positive size counts as a refusal.
    if (call(hsGetMem, data, static_cast<int32_t>(size)) != 0 || (size > 0 && !data)) return false;
    block = data;
    return true;
}

bool HostLink::reallocateHostMemory(void*& block, int64_t size) const {
    if (size < 0 || size > INT32_MAX) return false;
    // The host finds the old block in data and writes the new address over it; block keeps the old
    // one on failure.
    void* data = block;
    if (call(hsReallocMem, data, static_cast<int32_t>(size)) != 0 || (size > 0 && !data)) return false;
    block = data;
    return true;
}

void HostLink::freeHostMemory(void*& block) const {
    if (block) call(hsFreeMem, block, 0);
    block = nullptr;
}

bool HostLink::ReadBlock(int32_t waveIndex, uint32_t position, void* buffer) const {
    TWaveBlockRecord rec{waveIndex, position, buffer};
    return call(hsReadBlock, rec) == 0;
}

bool HostLink::WriteBlock(int32_t waveIndex, uint32_t position, void* buffer) const {
    TWaveBlockRecord rec{waveIndex, position, buffer};
    return call(hsWriteBlock, rec) == 0;
}

std::string HostLink::tempFileName(const std::string& prefix, int32_t count, const std::string& extension) const {
    TGetTempFileNameRecord rec{};
    rec.Prefix = prefix;
    rec.Count = count;
    rec.Extension = extension;
    return call(hsGetTempFileName, rec) == 0 ? rec.FileName.str() : std::string();
}

void HostLink::notifyFileExtraInformation(int32_t waveIndex, const std::string& text) const {
    TNotifyFileExtraInformationRecord rec{};
    rec.WaveIndex = waveIndex;
    rec.Text = text;
    call(hsNotifyFileExtraInformation, rec);
}

void HostLink::showMessage(int32_t kind, const std::string& caption, const std::string& text) const {
    TPlugInMessageRecord rec{};
    rec.Kind = kind;
    rec.Caption = caption;
    rec.Text = text;
    call(hsShowMessage, rec);
}

void HostLink::processMessages() const {
    void* none = nullptr;
    call(hsProcessMessages, none, 0);
}

int32_t HostLink::playState() const {
    int32_t state = 0;
    return call(hsGetPlayState, state) == 0 ? state : 0;
}

} // namespace velmor::sdk
