#pragma once
// The base of the effects that work at once, without a dialog: the channel swap and the two channel copies. It
// checks the document, records undo, shows the host's progress window with a busy cursor while the frames are
// processed in place, and records redo.
//
// Rules: a document without data gives prCancelled and shows nothing; a mono document shows
// "本功能只对双声道数据有效！" (caption "错误") and gives prCancelled; an unsound description gives prFailed.
// Otherwise the results of EffectRun: a stop after changes with an undo item is prAborted, so the host takes it back.

#include "EffectLink.h"

#include <cstdint>
#include <string>

namespace velmor::filters {

class TNoDialogPublicFilter {
public:
    virtual ~TNoDialogPublicFilter() = default;

    int32_t Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                    THostServiceProc HostCallback, const std::string& ProgramPath);

protected:
    explicit TNoDialogPublicFilter(std::string caption) : caption_(std::move(caption)) {}
    // The work on one stereo frame of two samples of sampleBytes each.
    virtual void processFrame(uint8_t* frame, uint32_t sampleBytes) const = 0;

private:
    std::string caption_;
};

// Left and right exchanged.
class TDlgStereoLRExchange : public TNoDialogPublicFilter {
public:
    TDlgStereoLRExchange() : TNoDialogPublicFilter("左右交换") {}

protected:
    void processFrame(uint8_t* frame, uint32_t sampleBytes) const override;
};

// The left channel copied over the right.
class TDlgStereoLOverlayR : public TNoDialogPublicFilter {
public:
    TDlgStereoLOverlayR() : TNoDialogPublicFilter("左替换右") {}

protected:
    void processFrame(uint8_t* frame, uint32_t sampleBytes) const override;
};

// The right channel copied over the left.
class TDlgStereoROverlayL : public TNoDialogPublicFilter {
public:
    TDlgStereoROverlayL() : TNoDialogPublicFilter("右替换左") {}

protected:
    void processFrame(uint8_t* frame, uint32_t sampleBytes) const override;
};

} // namespace velmor::filters
