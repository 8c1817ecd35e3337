#pragma once
// The echo's work on the document: the dry selection copied into a temporary file the host reserved, then per echo
// the copy scaled once more and mixed into the data one delay further on, in memory or straight into the document's
// data file, through buffers of two seconds of audio.
//
// Rules:
// - prepare() opens the reserved copy (never creating a file by that name), copies the selection into it and, for
//   a temporary-file document, opens the data file and takes the second buffer; nothing of the document changes, so
//   a failure here needs no undo. echoes() then mixes; it changes the data.
// - Progress of echo k: the text "正在衰减回音", the scaling, the text "正在混入", a poll with the position after
//   scaling (pause and cancel: Stopped), the mixing, the position after mixing; positions never pass 100.
// - An echo starting at or past the data end ends the echoes (Done); the last one that fits is cut to the data end,
//   less a part of a frame. Mixing is MixSample's, averaged with divide.
// - A read or write that fails gives Failed and failure() tells which text to show; mixingBegan() tells whether the
//   data may have changed. After echoes into the data file the host's window buffer is read again from the file.
// - The copy's file is removed when the run goes, on every path.

#include "File.h"
#include "HostBlocks.h"
#include "SelectionWalker.h"

#include <cstdint>
#include <string>

namespace velmor::filters {

struct EchoSettings {
    double gain = 0.7;
    int64_t delayBytes = 0;
    int64_t echoes = 1;
    bool divide = false;
};

enum class EchoFailure { None, CreateCopy, OpenSource, CopyIo, EchoIo, Memory };

// The message of a failure, as the user sees it.
const char* echoFailureText(EchoFailure failure);

class EchoRun {
public:
    // transfer: a buffer of bufferSize bytes (two seconds of audio, whole frames).
    EchoRun(EffectLink& link, HostBlocks& blocks, std::string copyName, uint8_t* transfer, uint32_t bufferSize,
            const EchoSettings& settings);
    ~EchoRun();
    EchoRun(const EchoRun&) = delete;
    EchoRun& operator=(const EchoRun&) = delete;

    bool prepare();
    WalkOutcome echoes();

    EchoFailure failure() const { return failure_; }
    bool mixingBegan() const { return mixingBegan_; }

private:
    bool copySelection();
    bool attenuateCopy();
    bool mixEcho(int64_t position, int64_t length);
    bool fail(EchoFailure failure);

    EffectLink& link_;
    HostBlocks& blocks_;
    std::string copyName_;
    platform::File copy_;
    platform::File data_;
    uint8_t* transfer_;
    uint32_t bufferSize_;
    void* second_ = nullptr;
    EchoSettings settings_;
    EchoFailure failure_ = EchoFailure::None;
    bool mixingBegan_ = false;
};

} // namespace velmor::filters
