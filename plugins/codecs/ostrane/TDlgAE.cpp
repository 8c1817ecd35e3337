/*
 * Builds the extraction dialog on a prepared TAE and runs it. PrepareAE readies the TAE in a fixed
 * order (start GStreamer, probe the source, set the dump file, check the format) and stops at the
 * first failure. ExecuteAE keeps the TAE on its own stack for the dialog's whole life, then reads
 * the dialog's outcome and range once it has closed. The dialog adds the picture window, fed from
 * GStreamer's thread through the frame handler, and hides it whenever the shared part turns
 * "Stop!" off.
 */
#include "TDlgAE.h"

#include "CodecLanguage.h"
#include "ProgramPaths.h"
#include "TAEVideoView.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor::ostrane {

namespace {

const QString kNotice = QStringLiteral("提示");

// The hourglass for as long as the file is looked at.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool PrepareAE(TAE& ae, const std::string& programFolder, Prompts& prompts, const std::string& FileName,
               const std::string& DataFileName, TWaveFormatRecord& Format) {
    // The override cursor is restored by the destructor on every return below.
    WaitCursor wait;
    if (ae.Init(programFolder) != kAEOk) {
        prompts.message(kNotice, QString::fromStdString(ae.Error()), PromptIcon::Error);
        return false;
    }
    const int32_t source = ae.SetSourceFile(FileName);
    if (source == kAENoAudio) {
        prompts.message(kNotice, QStringLiteral("filter not found, maybe no audio."), PromptIcon::Error);
        return false;
    }
    // Any other source result, such as an unreadable file, fails without a box here.
    if (source != kAEOk && source != kAENoVideo) return false;
    if (ae.SetDumpFile(DataFileName) != kAEOk) return false;
    std::string refusal;
    if (ae.GetFormat(Format, &refusal) != kAEOk) {
        if (!refusal.empty()) prompts.message(kNotice, QString::fromStdString(refusal), PromptIcon::Error);
        return false;
    }
    return true;
}

bool ExecuteAE(codecs::CodecCall& call, const std::string& FileName, const std::string& DataFileName,
               TAEExtraction& extraction, bool& cancelled) {
    cancelled = false;
    TAE ae;
    Prompts& prompts = codecs::CodecPrompts(call.Resource.ParentWindow);
    const std::string programFolder = ProgramPaths::ofHostProgram(call.Resource.HostExeName).programFolder();
    if (!PrepareAE(ae, programFolder, prompts, FileName, DataFileName, extraction.Format)) return false;
    TDlgAE dialog(ae, &call.Progress, prompts, call.DialogParent());
    dialog.exec();
    // Done runs before the results are read, so no pipeline outlives the dialog even on cancel.
    ae.Done();
    cancelled = dialog.Cancelled();
    extraction.RangeLength = dialog.RangeLength();
    extraction.ToEnd = dialog.ToEnd();
    return dialog.Decoded();
}

TDlgAE::TDlgAE(TAE& ae, sdk::PlugInProgress* progress, Prompts& prompts, QWidget* parent)
    : TDlgDecodePreview(ae.Engine(), progress, prompts, parent,
                        {QStringLiteral("Audio Extractor"), QStringLiteral("通用音频解码器")}),
      FAE(ae) {
    setObjectName(QStringLiteral("DlgAE"));
    CheckBoxShowVideo = new QCheckBox(QStringLiteral("Show Video"), this);
    CheckBoxShowVideo->setObjectName(QStringLiteral("CheckBoxShowVideo"));
    CheckBoxShowVideo->setChecked(!ae.NoVideo());
    CheckBoxShowVideo->setEnabled(!ae.NoVideo());
    PanelVideo = new TAEVideoView(this);
    PanelVideo->hide();
    ExtrasLayout()->addWidget(CheckBoxShowVideo);
    ExtrasLayout()->addWidget(PanelVideo, 0, Qt::AlignHCenter);
    if (codecs::UseChinese()) {
        codecs::ApplyChineseFont(this);
        CheckBoxShowVideo->setText(QStringLiteral("显示视频"));
    }
    // The handler holds the raw window pointer; the destructor clears it so no later frame reaches
    // a destroyed window.
    FAE.SetFrameHandler([view = PanelVideo](const uint8_t* rgbx, int width, int height, int stride) {
        view->ShowFrame(rgbx, width, height, stride);
    });
    // The shared part stops previews in several places; "Stop!" turning off tells them all.
    ButtonStop->installEventFilter(this);
    double seconds = 0;
    // The duration is cut to whole seconds: 90.9 becomes 90.
    if (FAE.GetDuration(seconds) == kAEOk) SetDuration(int64_t(seconds));
    ReadVolume();
}

TDlgAE::~TDlgAE() {
    // No picture may reach the window once it is gone.
    FAE.Stop();
    FAE.SetFrameHandler({});
}

bool TDlgAE::StartPreview(int64_t startSecond) {
    const bool showVideo = CheckBoxShowVideo->isChecked();
    if (FAE.Preview(showVideo, startSecond) != kAEOk) return false;
    // The window shows only after the preview actually started, and stays hidden when the box was
    // unchecked.
    PanelVideo->setVisible(showVideo);
    return true;
}

bool TDlgAE::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ButtonStop && event->type() == QEvent::EnabledChange && !ButtonStop->isEnabled()) {
        PanelVideo->hide();
        PanelVideo->Clear();
        adjustSize();
    }
    return TDlgDecodePreview::eventFilter(watched, event);
}

} // namespace velmor::ostrane
