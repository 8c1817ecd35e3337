/*
 * Execute checks the document in a fixed order, then walks the selection under EffectRun, calling
 * the subclass's processFrame on each frame in place.
 */
#include "TNoDialogPublicFilter.h"

#include "EffectRun.h"
#include "PlugInCaptions.h"
#include "QtPrompts.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace velmor::filters {

int32_t TNoDialogPublicFilter::Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                                       THostServiceProc HostCallback, const std::string&) {
    // Order matters: a missing document gives prFailed, no data gives prCancelled before the
    // selection is touched, an unsound description gives prFailed, and only then is a mono
    // document refused.
    if (!Document) return prFailed;
    if (Document->DataLength == 0) return prCancelled;
    selectAllWhenEmpty(*Document);
    if (!isSoundDescription(*Document)) return prFailed;
    if (Document->Format.Channels == 1) {
        QtPrompts prompts;
        prompts.message(sdk::kErrorCaption, QStringLiteral("本功能只对双声道数据有效！"), PromptIcon::Error);
        return prCancelled;
    }
    EffectLink link(*Document, ProgressCallback, HostCallback, Context);
    EffectRun run(link, {caption_, caption_});
    run.setBusy = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // Bytes per sample: 16 bits gives 2, so a frame is 4 bytes, with the left sample at bytes 0
    // and 1 and the right at bytes 2 and 3.
    const uint32_t sampleBytes = Document->Format.BitsPerSample / 8;
    return run.run(
        [&] { return walkSelection(link, [&](uint8_t* frame, uint32_t) { processFrame(frame, sampleBytes); }); });
}

void TDlgStereoLRExchange::processFrame(uint8_t* frame, uint32_t sampleBytes) const {
    // Exchanges the left sample's bytes with the right sample's bytes.
    std::swap_ranges(frame, frame + sampleBytes, frame + sampleBytes);
}

void TDlgStereoLOverlayR::processFrame(uint8_t* frame, uint32_t sampleBytes) const {
    // Copies the left sample's bytes over the right sample.
    std::memcpy(frame + sampleBytes, frame, sampleBytes);
}

void TDlgStereoROverlayL::processFrame(uint8_t* frame, uint32_t sampleBytes) const {
    // Copies the right sample's bytes over the left sample.
    std::memcpy(frame, frame + sampleBytes, sampleBytes);
}

} // namespace velmor::filters
