/*
 * Runs the echo in two calls that share the open files and buffers. prepare opens the copy the
 * host reserved and, for a file-backed document, the data file, then fills the copy with the dry
 * selection. echoes then repeats two steps for each echo: it scales the copy once more, then mixes
 * it into the data k delays after the selection start. Every piece passes through transfer_, and
 * second_ holds the data side when mixing into the file. The destructor frees second_, closes both
 * files and removes the copy by name.
 */
#include "EchoRun.h"

#include "EchoKernel.h"
#include "MixSample.h"

#include <algorithm>

namespace velmor::filters {

// Returns the message for each failure; None, or a value the switch does not list, gives an empty
// string.
const char* echoFailureText(EchoFailure failure) {
    switch (failure) {
    case EchoFailure::CreateCopy:
        return "无法创建临时文件!";
    case EchoFailure::OpenSource:
        return "打开源文件出错";
    case EchoFailure::CopyIo:
        return "操作临时文件出错!";
    case EchoFailure::EchoIo:
        return "回音临时文件操作出错";
    case EchoFailure::Memory:
        return "内存不足!";
    case EchoFailure::None:
        break;
    }
    return "";
}

EchoRun::EchoRun(EffectLink& link, HostBlocks& blocks, std::string copyName, uint8_t* transfer, uint32_t bufferSize,
                 const EchoSettings& settings)
    : link_(link), blocks_(blocks), copyName_(std::move(copyName)), transfer_(transfer), bufferSize_(bufferSize),
      settings_(settings) {}

// Runs after a prepare that stopped part-way too: second_ is freed only if it was taken, and the
// copy is removed by name even if it never opened.
EchoRun::~EchoRun() {
    if (second_) blocks_.freeMem(second_, bufferSize_);
    copy_.close();
    data_.close();
    if (!copyName_.empty()) platform::RemoveFile(copyName_);
}

// Records which text to show and answers false, so callers can end with return fail(...).
bool EchoRun::fail(EchoFailure failure) {
    failure_ = failure;
    return false;
}

// Nothing here writes the document's data, so a failure at any step leaves only the copy to
// remove.
bool EchoRun::prepare() {
    const TWaveObjectInfoAndData& d = link_.document();
    if (copyName_.empty() || !copy_.open(copyName_, platform::File::Mode::ReadWrite))
        return fail(EchoFailure::CreateCopy);
    if (!d.InMemory && !data_.open(d.DataFileName.str(), platform::File::Mode::ReadWrite))
        return fail(EchoFailure::OpenSource);
    if (!copySelection()) return false;
    // In memory the mix writes straight into d.Data, so the second buffer is needed only for a
    // file-backed document.
    if (!d.InMemory && !(second_ = blocks_.getMem(bufferSize_))) return fail(EchoFailure::Memory);
    return true;
}

bool EchoRun::copySelection() {
    const TWaveObjectInfoAndData& d = link_.document();
    const int64_t start = d.Region.SelStart, length = d.Region.SelLength;
    // Truncating first makes the copy hold exactly the selection, whatever the reserved file held
    // before.
    if (!copy_.resize(0)) return fail(EchoFailure::CopyIo);
    if (d.InMemory) {
        if (!copy_.writeAt(0, static_cast<const uint8_t*>(d.Data) + start, length)) return fail(EchoFailure::CopyIo);
        return true;
    }
    // Example: bufferSize 352800 and length 800000 give pieces of 352800, 352800 and 94400 bytes,
    // each read at start + done and written at done, so copy offset 0 is the selection start.
    for (int64_t done = 0; done < length; done += bufferSize_) {
        const int64_t n = std::min<int64_t>(bufferSize_, length - done);
        if (!data_.readAt(start + done, transfer_, n) || !copy_.writeAt(done, transfer_, n))
            return fail(EchoFailure::CopyIo);
    }
    return true;
}

// Each call scales the whole copy in place once more, so echo k mixes a copy that has been scaled
// k times.
bool EchoRun::attenuateCopy() {
    const int64_t length = link_.document().Region.SelLength;
    const uint32_t bits = link_.document().Format.BitsPerSample;
    for (int64_t done = 0; done < length; done += bufferSize_) {
        const int64_t n = std::min<int64_t>(bufferSize_, length - done);
        if (!copy_.readAt(done, transfer_, n)) return fail(EchoFailure::EchoIo);
        echoAttenuate(transfer_, n, bits, settings_.gain);
        if (!copy_.writeAt(done, transfer_, n)) return fail(EchoFailure::EchoIo);
    }
    return true;
}

// MixSample takes the copy's bytes first and the data's bytes second, and the result is left in
// the second buffer; the file path therefore writes second back to the same offset.
bool EchoRun::mixEcho(int64_t position, int64_t length) {
    const TWaveObjectInfoAndData& d = link_.document();
    const int32_t bits = int32_t(d.Format.BitsPerSample);
    auto* second = static_cast<uint8_t*>(second_);
    for (int64_t done = 0; done < length; done += bufferSize_) {
        const int64_t n = std::min<int64_t>(bufferSize_, length - done);
        if (!copy_.readAt(done, transfer_, n)) return fail(EchoFailure::EchoIo);
        // Set after the copy's read succeeds and before any data read or write, so a later failure
        // still reports that the data may have changed.
        mixingBegan_ = true;
        if (d.InMemory) {
            MixSample(transfer_, static_cast<uint8_t*>(d.Data) + position + done, n, bits, settings_.divide);
            continue;
        }
        if (!data_.readAt(position + done, second, n)) return fail(EchoFailure::EchoIo);
        MixSample(transfer_, second, n, bits, settings_.divide);
        if (!data_.writeAt(position + done, second, n)) return fail(EchoFailure::EchoIo);
    }
    return true;
}

WalkOutcome EchoRun::echoes() {
    const TWaveObjectInfoAndData& d = link_.document();
    // end is the whole data length, not the selection end, so echoes can reach past the selection
    // into the rest of the data.
    const int64_t start = d.Region.SelStart, length = d.Region.SelLength, end = d.DataLength;
    const int64_t frame = d.Format.BlockAlign;
    WalkOutcome outcome = WalkOutcome::Done;
    for (int64_t k = 1; k <= settings_.echoes; ++k) {
        link_.progress().setText("正在衰减回音");
        if (!attenuateCopy()) {
            outcome = WalkOutcome::Failed;
            break;
        }
        link_.progress().setText("正在混入");
        // The stop poll comes only between scaling and mixing, so a stopped run never leaves an
        // echo half mixed.
        if (link_.progress().ProgressUpdate(echoProgress(2 * k, settings_.echoes))) {
            outcome = WalkOutcome::Stopped;
            break;
        }
        // Example: start 0, delayBytes 44100, k 3 gives position 132300.
        const int64_t position = start + k * settings_.delayBytes;
        if (position >= end) break;
        int64_t n = length;
        // Example: end 1000, position 700, length 500, frame 8: 300 - 300 % 8 = 296 bytes are
        // mixed.
        if (position + n > end) n = (end - position) - (end - position) % frame;
        if (!mixEcho(position, n)) {
            outcome = WalkOutcome::Failed;
            break;
        }
        link_.progress().setPosition(echoProgress(2 * k + 1, settings_.echoes));
    }
    // Written behind the host's window: the window it holds is read again.
    if (!d.InMemory && !link_.ReadBlock(uint32_t(start / d.BufferSize * d.BufferSize)) && outcome == WalkOutcome::Done)
        outcome = WalkOutcome::Failed;
    return outcome;
}

} // namespace velmor::filters
