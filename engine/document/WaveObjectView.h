#pragma once
// State, selection and view operations on the active document. The document manager picks the active document and
// delegates here; a null document stands for "no active document" and gives the neutral values the main window
// expects. Positions are worked out in 64-bit and normalised before they go back into the 32-bit records, so no
// zoom or scroll can wrap.

#include "TWaveObject.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmor {

// The paint boxes an operation wants repainted.
enum RepaintPart : uint32_t {
    rpNone = 0,
    rpWave = 1,
    rpHRuler = 2,
    rpVRuler = 4,
    rpPosition = 8,
    rpAll = rpWave | rpHRuler | rpVRuler | rpPosition,
};

// What an operation changed on screen; the manager turns it into its redraw flag and repaints.
struct ViewChange {
    bool RedrawWave = false; // the cached drawing of the wave is stale
    uint32_t Repaint = rpNone;
};

using InfoListRefs = std::array<VTextList*, kFileInfoListCount>;

// Clamps view and selection into the data and onto whole frames; a reversed range starts at 0.
void NormalizeRanges(TWaveObject& wave);
// Points the view at the data block (memory) or at the window buffer and the window holding ViewStart (file).
void UpdateViewData(TWaveObject& wave);

class WaveObjectView {
public:
    explicit WaveObjectView(TWaveObject* wave) : wave_(wave) {}

    const ViewChange& Change() const { return change_; }

    bool NoActiveWave() const { return wave_ == nullptr; }
    void GetRegion(TWaveRegionRecord& region) const;
    void GetView(TWaveViewRecord& view) const;
    void GetFormat(TWaveFormatRecord& format) const;
    int64_t GetDataLength() const;
    bool IsSaved() const;
    bool IsUntitled() const;
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsStopping() const;
    void GetFileName(std::string& fileName) const;
    void GetDescription(std::string& text) const;
    void GetInfoLists(InfoListRefs& lists) const;
    void GetCaption(const std::string& title, std::string& caption) const;

    bool SetRegion(const TWaveRegionRecord& region);
    bool SetView(const TWaveViewRecord& view);
    // Block align and byte rate follow from the other fields; false, and nothing changed, for a format the one
    // validity check (IsValidWaveFormat) refuses.
    bool SetFormat(const TWaveFormatRecord& format);
    bool SetSaved(bool value);
    bool SetInfoLists(const InfoListRefs& lists);
    // The manager keeps the view format itself; here a running playback is told.
    bool SetViewFormat(int32_t viewFormat);
    bool SelectAll();
    bool SetSelection(int64_t selStart, int64_t selEnd);
    bool InvertSelection();
    bool ZoomIn();
    bool ZoomOut();
    bool DisplayAll();
    bool FitScreen();
    bool VerticalZoomIn();
    bool VerticalZoomOut();
    bool ViewToBegin();
    bool ViewToEnd();

    bool Play(PlayEngine* engine, int32_t deviceNumber, bool withPositionThread, int32_t viewFormat,
              std::function<void()> onPlayStateChange);
    bool Stop();
    bool Pause();
    bool ResetPlayState();

private:
    // Stores a view range worked out in 64-bit, then normalises it.
    void setViewRange(int64_t start, int64_t end);
    void setSelectionRange(int64_t start, int64_t end);
    void normalise();
    void redraw(uint32_t parts);

    TWaveObject* wave_;
    ViewChange change_;
};

} // namespace velmor
