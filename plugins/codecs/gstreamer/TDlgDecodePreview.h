#pragma once
// The decode dialog's part that the plug-ins decoding through GStreamer share: a track bar over the source's whole
// seconds with "Set Begin" and "Set End", "Play!" and "Stop!" for a preview from the range's begin with a volume bar,
// a one-second timer that follows the preview, and "Decode!" with the host's progress window.
//
// Rules:
// - The range starts as the whole bar. "Set Begin" and "Set End" take the bar's position; an end at the bar's
//   maximum means to the end of the stream (every decoded byte is kept). While the begin lies after the end,
//   "Decode!" is disabled and the length shows "--".
// - "Play!" starts the preview (StartPreview) from the range's begin: a failure shows "播放失败！" and the dialog
//   stays as it was; success starts the timer, disables "Decode!" and "Play!", enables "Stop!" and the volume bar.
//   "Stop!" undoes that. The timer stops the preview like "Stop!" when the positions cannot be read, the preview
//   reached its end or an error, or the position equals the stop; otherwise the current time and the bar follow it.
// - The volume bar (0..10000, the engine's volume negated, 0 loudest) is disabled until a preview runs; a volume that
//   cannot be read gives it the range 0..0, one that cannot be set disables it.
// - "Decode!" stops the timer and the preview, shows the progress window ("正在解码"), decodes the range and closes:
//   with OK after a decode, also one the user cancelled in the progress window (the document then gets what was
//   decoded), else after "解码失败！" without. Progress is (position - begin) / (stop - begin) in percent, sent when
//   it changes; a stop at or before the begin counts as 0.
// - "Cancel" (and closing the window) sets the cancel flag. Texts are Chinese when UseChinese() says so.

#include "GstDecodeEngine.h"
#include "TDecodeRangeControls.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QVBoxLayout;

namespace velmor {
class Prompts;
}

namespace velmor::sdk {
class PlugInProgress;
}

namespace velmor::codecs {

struct TDecodePreviewTexts {
    QString Caption;
    QString ChineseCaption;
};

class TDlgDecodePreview : public QDialog {
    Q_OBJECT
public:
    // progress may be nullptr (no window, no cancel).
    TDlgDecodePreview(GstDecodeEngine& engine, sdk::PlugInProgress* progress, Prompts& prompts, QWidget* parent,
                      const TDecodePreviewTexts& texts);
    ~TDlgDecodePreview() override;

    // The bar's maximum in whole seconds (fractions cut); 0 while unknown.
    void SetDuration(int64_t seconds);
    // Reads the engine's volume into the bar.
    void ReadVolume();

    bool Decoded() const { return FOK; }
    bool Cancelled() const { return FCancel; }
    // The decoded range after Decode!: its length in seconds and whether it ran to the end of the stream.
    int64_t RangeLength() const { return FRangeLength; }
    bool ToEnd() const;
    int64_t BeginSecond() const;
    int64_t EndSecond() const;

    void ButtonSetBeginClick();
    void ButtonSetEndClick();
    void ButtonPlayClick();
    void ButtonStopClick();
    void ButtonDecodeClick();
    void ButtonCancelClick();
    void TimerTimer();
    // Cancel and the window's close: the cancel flag, the preview stopped.
    void reject() override;

protected:
    // The preview as the plug-in starts it (a video plug-in adds its picture); true when it runs.
    virtual bool StartPreview(int64_t startSecond);
    // Where a plug-in puts its own controls, above the buttons.
    QVBoxLayout* ExtrasLayout() const { return extras_; }

    GstDecodeEngine& FEngine;
    TDecodeRangeControls* FControls;
    TDecodeButtons FButtons{};
    QSlider* TrackBarVolume;
    QLabel* LabelVolume;
    QPushButton *ButtonPlay, *ButtonStop;
    QTimer* Timer;

private:
    void translate();
    void showSelection();
    void setPlaying(bool playing);
    bool progressUpdate(int64_t current, int64_t stop);

    sdk::PlugInProgress* FProgress;
    Prompts& FPrompts;
    QVBoxLayout* extras_;
    int64_t FRangeLength = 0;
    bool FOK = false, FCancel = false;
    int FLastPercent = -1;
};

} // namespace velmor::codecs
