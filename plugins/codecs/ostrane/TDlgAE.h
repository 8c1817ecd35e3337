#pragma once
// The extraction dialog of video files ("Audio Extractor"): the file's sound track over a track bar of whole
// seconds, "Set Begin" and "Set End", a preview with or without the picture ("Show Video") and its volume, and
// "Decode!", which extracts the range into the document's data file under the host's progress window.
//
// Rules:
// - Execute prepares a TAE on the file; a file without a sound track this machine decodes shows "filter not found,
//   maybe no audio.", a format that cannot be converted its own box; every failure there ends with false. Without a
//   picture "Show Video" is unchecked and disabled. The TAE is finished on every path.
// - "Play!" previews from the selection's start; a failure shows "播放失败！" and the dialog stays usable. The one-
//   second timer follows the position and stops the preview at its end. "Stop!" stops it and hides the picture.
// - "Decode!" extracts from the selection's start to its end, or to the file's end when the selection ends at the
//   bar's maximum (then every decoded byte is kept). A cancel in the progress window keeps what was extracted and
//   counts as success; a failure shows "解码失败！" and the dialog closes without OK.
// - "Cancel" and the window's close set the cancel flag. While the begin lies after the end "Decode!" is disabled.

#include "CodecCall.h"
#include "TAE.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace velmor::ostrane {

class TAEVideoView;

struct TAEExtraction {
    TWaveFormatRecord Format{};
    int64_t RangeLength = 0; // seconds
    bool ToEnd = true;       // keep everything decoded
};

class TDlgAE : public QDialog {
    Q_OBJECT
public:
    TDlgAE(codecs::CodecCall& call, QWidget* parent = nullptr);
    ~TDlgAE() override;

    // The dialog shown modally on FileName; true when the range was extracted into DataFileName.
    bool Execute(const std::string& FileName, const std::string& DataFileName, TAEExtraction& extraction);
    bool Cancelled() const { return FCancelled; }

    // Before Execute: the preview's sink (tests use fakesink).
    void SetPreviewSink(const std::string& description) { FPreviewSink = description; }

    void ButtonPlayClick();
    void ButtonStopClick();
    void ButtonDecodeClick();
    void TimerPlayTimer();
    TAE& AE() { return *FAE; }

private:
    bool prepare(const std::string& FileName, const std::string& DataFileName);
    void translate();
    void showSelection();
    void setPlaying(bool playing);
    bool progressUpdate(int64_t current, int64_t stop);

    codecs::CodecCall& FCall;
    std::unique_ptr<TAE> FAE;
    QSlider *TrackBarDuration, *TrackBarVolume;
    QLabel *LabelBeginTime, *LabelBeginPos, *LabelEndTime, *LabelEndPos, *LabelCurrentTime, *LabelSelectedLength,
        *LabelLength, *LabelVolume;
    QPushButton *ButtonSetBegin, *ButtonSetEnd, *ButtonPlay, *ButtonStop, *ButtonDecode, *ButtonCancel, *ButtonHelp;
    QCheckBox* CheckBoxShowVideo;
    TAEVideoView* PanelVideo;
    QTimer* TimerPlay;
    std::string FPreviewSink;
    int64_t FSeconds = 0, FBegin = 0, FEnd = 0, FRangeStart = 0;
    int32_t FLastPercent = -1;
    bool FOK = false, FCancelled = false;
    TWaveFormatRecord FFormat{};
};

} // namespace velmor::ostrane
