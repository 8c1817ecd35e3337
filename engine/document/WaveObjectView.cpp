/*
 * Keeps a document's view and selection inside its data and on whole frames, and lets the editor
 * read and change view, selection, format, info lists and playback through a WaveObjectView bound
 * to one TWaveObject. Reads return a default when no document is bound, and changes then return
 * false. A change stores its values, then normalise() clamps both ranges and recomputes the view's
 * data pointer from the clamped start, and redraw() records which parts must be repainted. Play,
 * pause and stop pass straight to the document.
 */
#include "WaveObjectView.h"

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

// The record fields are the original's signed 32-bit positions: a value a caller computed below 0 reads as
// negative, never as a huge position.
int64_t pos(uint32_t field) { return static_cast<int32_t>(field); }

// A byte range with start at most end; its length is end minus start.
struct Range {
    int64_t start;
    int64_t end;
};

// dataLength is at most the largest document, so every clamped value fits the 32-bit fields.
Range normaliseRange(int64_t start, int64_t end, int64_t dataLength, uint32_t blockAlign) {
    // Clamping comes before rounding: with 1000 bytes and align 4, a start of 1003 becomes 1000
    // and a start of 7 becomes 4.
    start = RoundDownToFrame(std::clamp<int64_t>(start, 0, dataLength), blockAlign);
    end = RoundDownToFrame(std::clamp<int64_t>(end, 0, dataLength), blockAlign);
    // A reversed range is not swapped: start drops to 0, so 800..200 becomes 0..200.
    if (end < start) start = 0;
    return {start, end};
}

void storeView(TWaveViewRecord& view, Range r) {
    view.ViewStart = static_cast<uint32_t>(r.start);
    view.ViewEnd = static_cast<uint32_t>(r.end);
    view.ViewLength = static_cast<uint32_t>(r.end - r.start);
}

void storeSelection(TWaveRegionRecord& region, Range r) {
    region.SelStart = static_cast<uint32_t>(r.start);
    region.SelEnd = static_cast<uint32_t>(r.end);
    region.SelLength = static_cast<uint32_t>(r.end - r.start);
}

// A negative length counts as 0 and a larger one as the largest document, which keeps the uint32
// casts in storeView and storeSelection exact.
int64_t dataLimit(const TWaveObject& wave) { return std::clamp<int64_t>(wave.FDataLength, 0, kMaxDocumentBytes); }

// The largest positive sample: 16 bits give 32767 and 8 bits give 127; a bit depth outside 1 to 32
// gives 0.
double fullVerticalRange(uint32_t bitsPerSample) {
    return bitsPerSample >= 1 && bitsPerSample <= 32 ? std::ldexp(1.0, int(bitsPerSample) - 1) - 1 : 0;
}

} // namespace

// Re-clamps the stored view and selection, for instance after the data or the frame size changed.
void NormalizeRanges(TWaveObject& wave) {
    const int64_t a = dataLimit(wave);
    const uint32_t b = wave.FFormat.BlockAlign;
    storeView(wave.FView, normaliseRange(pos(wave.FView.ViewStart), pos(wave.FView.ViewEnd), a, b));
    storeSelection(wave.FRegion, normaliseRange(pos(wave.FRegion.SelStart), pos(wave.FRegion.SelEnd), a, b));
}

// In memory, ViewData points at ViewStart inside the block. On disk it points at the window
// buffer, and ViewWindowOffset is ViewStart rounded down to a multiple of the buffer size: buffer
// 524288 and ViewStart 1000000 give 524288.
void UpdateViewData(TWaveObject& wave) {
    if (wave.FInMemory) {
        wave.FView.ViewData = wave.FData ? wave.FData + wave.FView.ViewStart : nullptr;
        return;
    }
    wave.FView.ViewData = wave.FData;
    wave.FView.ViewWindowOffset =
        wave.FBufferSize > 0 ? static_cast<uint32_t>(wave.FView.ViewStart / wave.FBufferSize * wave.FBufferSize) : 0;
}

// Parts are ORed in, so several changes before the next repaint add up.
void WaveObjectView::redraw(uint32_t parts) {
    change_.RedrawWave = true;
    change_.Repaint |= parts;
}

// Ranges come first because ViewData is derived from the clamped ViewStart.
void WaveObjectView::normalise() {
    NormalizeRanges(*wave_);
    UpdateViewData(*wave_);
}

void WaveObjectView::setViewRange(int64_t start, int64_t end) {
    // Clamping the 64-bit arguments before storing keeps values beyond 32 bits from being cut
    // short by the casts.
    storeView(wave_->FView, normaliseRange(start, end, dataLimit(*wave_), wave_->FFormat.BlockAlign));
    normalise();
}

void WaveObjectView::setSelectionRange(int64_t start, int64_t end) {
    // Every new selection made here clears both reserved fields, while SetRegion keeps what its
    // caller gave.
    wave_->FRegion.Reserved0 = 0;
    wave_->FRegion.Reserved1 = 0;
    storeSelection(wave_->FRegion, normaliseRange(start, end, dataLimit(*wave_), wave_->FFormat.BlockAlign));
    normalise();
}

// Without a document each getter returns an empty or default value; GetDescription and
// GetInfoLists leave their output as it was.
void WaveObjectView::GetRegion(TWaveRegionRecord& region) const {
    region = wave_ ? wave_->FRegion : TWaveRegionRecord{};
}

void WaveObjectView::GetView(TWaveViewRecord& view) const { view = wave_ ? wave_->FView : TWaveViewRecord{}; }

void WaveObjectView::GetFormat(TWaveFormatRecord& format) const {
    format = wave_ ? wave_->FFormat : TWaveFormatRecord{0, 1, 0, 0, 0};
}

int64_t WaveObjectView::GetDataLength() const { return wave_ ? wave_->FDataLength : 0; }
bool WaveObjectView::IsSaved() const { return wave_ ? wave_->FSaved : true; }
bool WaveObjectView::IsUntitled() const { return wave_ ? wave_->FUntitled : false; }
bool WaveObjectView::IsPlaying() const { return wave_ && wave_->FPlaying; }
bool WaveObjectView::IsPaused() const { return wave_ && wave_->FPaused; }
bool WaveObjectView::IsStopping() const { return wave_ && wave_->FStopping; }

void WaveObjectView::GetFileName(std::string& fileName) const { fileName = wave_ ? wave_->FFileName : std::string(); }

void WaveObjectView::GetDescription(std::string& text) const {
    if (wave_) text = wave_->FDescription;
}

void WaveObjectView::GetInfoLists(InfoListRefs& lists) const {
    // Hands out the document's own list pointers, so the caller sees the document's lists rather
    // than copies.
    if (wave_) std::copy_n(wave_->InfoLists(), kFileInfoListCount, lists.begin());
}

void WaveObjectView::GetCaption(const std::string& title, std::string& caption) const {
    caption = title;
    if (!wave_) return;
    caption += " - " + wave_->FFileName;
    if (!wave_->FSaved) caption += " [未保存]";
}

bool WaveObjectView::SetRegion(const TWaveRegionRecord& region) {
    if (!wave_) return false;
    // Stored as given, reserved fields included; normalise() then clamps it.
    wave_->FRegion = region;
    normalise();
    redraw(rpNone);
    return true;
}

bool WaveObjectView::SetView(const TWaveViewRecord& view) {
    if (!wave_) return false;
    // The data pointer and window offset of a given view are never trusted: normalise() recomputes them.
    wave_->FView = view;
    normalise();
    redraw(rpNone);
    return true;
}

bool WaveObjectView::SetFormat(const TWaveFormatRecord& format) {
    if (!wave_) return false;
    // Block align and byte rate are derived, never taken as given; a format without whole bytes per sample is refused.
    const TWaveFormatRecord made = MakeWaveFormat(format.SamplesPerSec, format.Channels, format.BitsPerSample);
    if (!IsValidWaveFormat(made)) return false;
    wave_->FFormat = made;
    wave_->FSaved = false;
    // A new frame size may leave selection and view between frames, where an edit would split samples.
    normalise();
    redraw(rpAll);
    return true;
}

bool WaveObjectView::SetSaved(bool value) {
    if (!wave_) return false;
    wave_->FSaved = value;
    return true;
}

bool WaveObjectView::SetInfoLists(const InfoListRefs& lists) {
    if (!wave_) return false;
    VTextList** own = wave_->InfoLists();
    for (int i = 0; i < kFileInfoListCount; ++i) {
        // A list that is already the document's own is skipped: clearing it first would erase the
        // items about to be copied.
        if (!lists[i] || lists[i] == own[i]) continue;
        own[i]->clear();
        for (int32_t j = 0; j < lists[i]->Count; ++j) own[i]->add(lists[i]->get(j));
    }
    // Marked unsaved even when every entry was skipped.
    wave_->FSaved = false;
    return true;
}

bool WaveObjectView::SetViewFormat(int32_t viewFormat) {
    if (!wave_) return false;
    // The document's result is not passed on; this returns true whenever a document is bound.
    wave_->SetViewFormat(viewFormat);
    redraw(rpHRuler | rpPosition);
    return true;
}

bool WaveObjectView::SelectAll() {
    if (!wave_) return false;
    setSelectionRange(0, dataLimit(*wave_));
    redraw(rpWave);
    return true;
}

bool WaveObjectView::SetSelection(int64_t selStart, int64_t selEnd) {
    if (!wave_) return false;
    setSelectionRange(selStart, selEnd);
    redraw(rpWave);
    return true;
}

bool WaveObjectView::InvertSelection() {
    if (!wave_) return false;
    // Only one side is taken: a selection starting after 0 becomes the part before it, otherwise
    // the part after its end. With 1000 bytes, 200..400 becomes 0..200 and 0..400 becomes
    // 400..1000.
    const int64_t start = pos(wave_->FRegion.SelStart);
    if (start > 0)
        setSelectionRange(0, start);
    else
        setSelectionRange(pos(wave_->FRegion.SelEnd), dataLimit(*wave_));
    redraw(rpWave);
    return true;
}

bool WaveObjectView::ZoomIn() {
    if (!wave_) return false;
    const uint32_t b = wave_->FFormat.BlockAlign;
    // Halves the view around its centre, never below one frame: 0..4000 with align 4 becomes
    // 1000..3000.
    const int64_t length = std::max<int64_t>(pos(wave_->FView.ViewLength) / 2, b);
    const int64_t start = pos(wave_->FView.ViewStart) + length / 2;
    setViewRange(RoundDownToFrame(start, b), RoundDownToFrame(start + length, b));
    redraw(rpAll);
    return true;
}

bool WaveObjectView::ZoomOut() {
    if (!wave_) return false;
    const uint32_t b = wave_->FFormat.BlockAlign;
    // At least one frame, as ZoomIn: half of a one-frame view is 0 bytes (8-bit mono) or vanishes when clamped at
    // the start, and the view could never grow again.
    const int64_t half = std::max<int64_t>(pos(wave_->FView.ViewLength) / 2, b);
    // Doubles the view around its centre, so 1000..3000 becomes 0..4000; setViewRange clamps the
    // result at the data's ends.
    const int64_t start = pos(wave_->FView.ViewStart) - half;
    setViewRange(RoundDownToFrame(start, b), RoundDownToFrame(start + 4 * half, b));
    redraw(rpAll);
    return true;
}

bool WaveObjectView::DisplayAll() {
    if (!wave_) return false;
    TWaveViewRecord& view = wave_->FView;
    // The view starts at 0, so ViewData and the window offset are set directly to what
    // UpdateViewData would compute, and the vertical range returns to the full sample range.
    storeView(view, {0, dataLimit(*wave_)});
    view.ViewWindowOffset = 0;
    view.ViewData = wave_->FData;
    view.VerticalRange = fullVerticalRange(wave_->FFormat.BitsPerSample);
    view.VerticalOffset = 0;
    NormalizeRanges(*wave_);
    redraw(rpAll);
    return true;
}

bool WaveObjectView::FitScreen() {
    // With no selection there is nothing to fit, and the view stays as it was.
    if (!wave_ || wave_->FRegion.SelLength == 0) return false;
    setViewRange(pos(wave_->FRegion.SelStart), pos(wave_->FRegion.SelEnd));
    redraw(rpAll);
    return true;
}

bool WaveObjectView::VerticalZoomIn() {
    if (!wave_) return false;
    // The factors are not inverse: one zoom in followed by one zoom out leaves 0.9775 of the
    // range.
    wave_->FView.VerticalRange = static_cast<double>(static_cast<long double>(wave_->FView.VerticalRange) * 0.85L);
    redraw(rpVRuler | rpWave);
    return true;
}

bool WaveObjectView::VerticalZoomOut() {
    if (!wave_) return false;
    wave_->FView.VerticalRange = static_cast<double>(static_cast<long double>(wave_->FView.VerticalRange) * 1.15L);
    redraw(rpVRuler | rpWave);
    return true;
}

bool WaveObjectView::ViewToBegin() {
    if (!wave_) return false;
    setViewRange(0, pos(wave_->FView.ViewLength));
    redraw(rpNone);
    return true;
}

bool WaveObjectView::ViewToEnd() {
    if (!wave_) return false;
    const uint32_t b = wave_->FFormat.BlockAlign;
    const int64_t end = RoundDownToFrame(dataLimit(*wave_), b);
    const int64_t length = RoundDownToFrame(pos(wave_->FView.ViewLength), b);
    // A view longer than the data gives a negative start, which setViewRange clamps to 0.
    setViewRange(end - length, end);
    redraw(rpNone);
    return true;
}

bool WaveObjectView::Play(PlayEngine* engine, int32_t deviceNumber, bool withPositionThread, int32_t viewFormat,
                          std::function<void()> onPlayStateChange) {
    return wave_ && wave_->Play(engine, deviceNumber, withPositionThread, viewFormat, std::move(onPlayStateChange));
}

bool WaveObjectView::Stop() { return wave_ && wave_->Stop(); }

bool WaveObjectView::Pause() { return wave_ && wave_->PauseResume(); }

bool WaveObjectView::ResetPlayState() {
    if (!wave_) return false;
    // Whatever Stop returns, the play state is set to finished.
    wave_->Stop();
    SetPlayState(plsFinished);
    return true;
}

} // namespace velmor
