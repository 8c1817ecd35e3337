#pragma once
// The host side of the contract in memory, for the effects' base without the program: one document whose data is a
// byte vector, reached whole (memory mode) or through window buffers of a chosen size (file mode); memory handed out by
// hsGetMem (refusable, counted until freed); every service call and progress command logged; the undo question, window
// failures and the user's pause and cancel scripted.

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace velmor::filters::test {

class ContractHost {
public:
    struct Service {
        int32_t service;
        int32_t size;        // the record size handed over
        int32_t dataSize;    // DataSize of undo records, else 0
        int32_t mode = 0;    // of hsBeginUndo / hsBeginRedo
        uint32_t length = 0; // bytes appended or copied
    };

    ContractHost(std::vector<uint8_t> data, uint32_t channels, uint32_t bits, uint32_t window = 0)
        : data_(std::move(data)) {
        doc.WaveIndex = 1;
        doc.InMemory = window == 0;
        doc.DataLength = uint32_t(data_.size());
        doc.Format = {44100, channels, bits, 44100 * channels * bits / 8, channels * bits / 8};
        doc.BufferSize = window ? window : uint32_t(data_.size());
        buffer_ = static_cast<uint8_t*>(std::malloc(doc.BufferSize ? doc.BufferSize : 1));
        if (window == 0 && !data_.empty()) std::memcpy(buffer_, data_.data(), data_.size());
        doc.Data = buffer_;
    }
    ~ContractHost() { std::free(buffer_); }
    ContractHost(const ContractHost&) = delete;
    ContractHost& operator=(const ContractHost&) = delete;

    void select(uint32_t start, uint32_t length) {
        doc.Region.SelStart = start;
        doc.Region.SelLength = length;
        doc.Region.SelEnd = start + length;
    }
    // The document's bytes as they stand (memory: the block; file: the vector behind the windows).
    std::vector<uint8_t> data() const {
        if (doc.InMemory) return std::vector<uint8_t>(buffer_, buffer_ + doc.DataLength);
        return data_;
    }

    TWaveObjectInfoAndData doc{};
    std::vector<Service> services;
    std::vector<std::string> progress; // "show <caption>", "hide", "reset", "pos <n>", "text <t>", "poll <state>"
    bool skipUndo = false;
    int failReadAt = 0;  // the n-th window read fails (0: none)
    int failService = 0; // this undo service answers 1
    std::optional<int> cancelAt;
    std::vector<int> script; // states answered by the next polls, before the usual rule
    int pumps = 0;
    std::vector<uint8_t> undoBytes, redoBytes;
    bool refuseMemory = false; // hsGetMem answers 1
    int memoryHeld = 0;        // blocks given by hsGetMem and not yet freed

    static void hostProc(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
        static_cast<ContractHost*>(context)->serve(service, data, data ? *data : nullptr, *size, *result);
    }
    static void progressProc(int32_t command, void* data, int32_t, int32_t* result) {
        current->onProgress(command, data, *result);
    }
    static inline ContractHost* current = nullptr;

private:
    void serve(int32_t service, void** slot, void* rec, int32_t size, int32_t& result) {
        result = 0;
        Service logged{service, size, 0};
        switch (service) {
        case hsReadBlock:
        case hsWriteBlock: {
            auto* block = static_cast<TWaveBlockRecord*>(rec);
            logged.length = block->Position;
            if (service == hsReadBlock && ++reads_ == failReadAt) {
                result = 1;
                break;
            }
            auto* buffer = static_cast<uint8_t*>(block->Buffer);
            for (uint32_t i = 0; i < doc.BufferSize; ++i) {
                const size_t at = size_t(block->Position) + i;
                if (service == hsReadBlock)
                    buffer[i] = at < data_.size() ? data_[at] : uint8_t(doc.Format.BitsPerSample == 8 ? 128 : 0);
                else if (at < data_.size())
                    data_[at] = buffer[i];
            }
            break;
        }
        case hsGetMem: {
            void** block = slot;
            *block = nullptr;
            if (refuseMemory) {
                result = 1;
            } else {
                *block = std::malloc(size_t(size));
                ++memoryHeld;
            }
            logged.length = uint32_t(size);
            break;
        }
        case hsFreeMem:
            std::free(rec);
            --memoryHeld;
            break;
        case hsQueryUndoSize: {
            auto* query = static_cast<TUndoSizeQueryRecord*>(rec);
            logged.dataSize = int32_t(query->UndoSize);
            query->SkipUndo = skipUndo;
            break;
        }
        case hsBeginUndo:
        case hsBeginRedo: {
            auto* info = static_cast<TUndoRedoInfoRecord*>(rec);
            logged.dataSize = info->DataSize;
            logged.mode = info->Mode;
            side_ = service == hsBeginUndo ? &undoBytes : &redoBytes;
            side_->clear();
            append(info->Header, info->HeaderSize);
            logged.length = uint32_t(info->HeaderSize);
            break;
        }
        case hsWriteUndoData:
        case hsWriteRedoData: {
            auto* block = static_cast<TUndoRedoBlockRecord*>(rec);
            logged.dataSize = block->DataSize;
            logged.length = uint32_t(block->Length);
            append(block->Buffer, block->Length);
            break;
        }
        case hsCopyWaveToUndo:
        case hsCopyWaveToRedo: {
            auto* range = static_cast<TUndoRedoWaveRangeRecord*>(rec);
            logged.dataSize = range->DataSize;
            logged.length = range->Length;
            const std::vector<uint8_t> bytes = data();
            append(bytes.data() + range->Start, int32_t(range->Length));
            break;
        }
        case hsProcessMessages:
            ++pumps;
            return; // not logged: the pump is counted
        default:
            break;
        }
        if (service == failService) result = 1;
        services.push_back(logged);
    }

    void append(const void* bytes, int32_t count) {
        if (!side_ || !bytes || count <= 0) return;
        const auto* p = static_cast<const uint8_t*>(bytes);
        side_->insert(side_->end(), p, p + count);
    }

    void onProgress(int32_t command, void* data, int32_t& result) {
        switch (command) {
        case pcShow:
            progress.push_back("show " + static_cast<TProgressDlgShowRecord*>(data)->Caption.str());
            state_ = psRunning;
            break;
        case pcHide:
            progress.push_back("hide");
            break;
        case pcReset:
            progress.push_back("reset");
            state_ = psRunning;
            break;
        case pcSetPosition:
            position_ = *static_cast<int32_t*>(data);
            progress.push_back("pos " + std::to_string(position_));
            break;
        case pcSetText:
            progress.push_back("text " + static_cast<VStr*>(data)->str());
            break;
        case pcGetState:
            if (!script.empty()) {
                state_ = script.front();
                script.erase(script.begin());
            } else if (cancelAt && position_ >= *cancelAt) {
                state_ = psCancelled;
            }
            result = state_;
            progress.push_back("poll " + std::to_string(state_));
            break;
        default:
            break;
        }
    }

    std::vector<uint8_t> data_;
    uint8_t* buffer_ = nullptr;
    std::vector<uint8_t>* side_ = nullptr;
    int reads_ = 0;
    int state_ = psRunning;
    int position_ = 0;
};

} // namespace velmor::filters::test
