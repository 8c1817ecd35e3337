#pragma once
// The extraction dialog of video files ("Audio Extractor" / "通用音频解码器"): the decode dialog's shared part
// (range, preview with its timer and volume, Decode! with the host's progress) plus "Show Video" and the window the
// picture plays in.
//
// Rules:
// - PrepareAE readies a TAE on the file and answers false after its box when it cannot: no sound track this machine
//   decodes ("filter not found, maybe no audio."), a format that cannot be converted (its own box), GStreamer or the
//   dump sink missing (the reason). A file it cannot read at all gets no box of its own: the open's answer says it.
// - Without a picture "Show Video" is unchecked and disabled. "Play!" with "Show Video" shows the window with the
//   pictures; the window hides when the preview stops.
// - ExecuteAE runs the whole dialog; true when the range was extracted into the data file. The TAE is finished on
//   every path.

#include "CodecCall.h"
#include "TAE.h"
#include "TDlgDecodePreview.h"

class QCheckBox;

namespace velmor::ostrane {

class TAEVideoView;

struct TAEExtraction {
    TWaveFormatRecord Format{};
    int64_t RangeLength = 0; // seconds
    bool ToEnd = true;       // keep everything decoded
};

bool PrepareAE(TAE& ae, const std::string& programFolder, Prompts& prompts, const std::string& FileName,
               const std::string& DataFileName, TWaveFormatRecord& Format);

// cancelled: the user cancelled the dialog.
bool ExecuteAE(codecs::CodecCall& call, const std::string& FileName, const std::string& DataFileName,
               TAEExtraction& extraction, bool& cancelled);

class TDlgAE : public codecs::TDlgDecodePreview {
    Q_OBJECT
public:
    // ae has been prepared.
    TDlgAE(TAE& ae, sdk::PlugInProgress* progress, Prompts& prompts, QWidget* parent);
    ~TDlgAE() override;

    TAEVideoView* VideoWindow() const { return PanelVideo; }

protected:
    bool StartPreview(int64_t startSecond) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TAE& FAE;
    QCheckBox* CheckBoxShowVideo;
    TAEVideoView* PanelVideo;
};

} // namespace velmor::ostrane
