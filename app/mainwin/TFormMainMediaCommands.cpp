// The Media menu of the main window (play, pause, stop, record, select to the play position, the play position as a
// cue), the clip preview buttons and the keys taken before the menus. Playback runs through the program's one play
// engine; its position thread drives the level meter, the play-position text and the wave's cursor.
#include "TFormMain.h"

#include "CdPlayer.h"
#include "HelpPages.h"
#include "Length2Time.h"
#include "PaintBox.h"
#include "PlayWiring.h"
#include "PlaybackEngine.h"
#include "Prompts.h"
#include "TClipThumbnail.h"
#include "TClipboardArrayManager.h"
#include "TCueListManager.h"
#include "TDlgRecord.h"
#include "TInternalClipboard.h"
#include "TOptions.h"
#include "TPowerMeter.h"
#include "TRecordExtras.h"
#include "TWaveObjectManager.h"
#include "TWavePreview.h"
#include "TabSheetCueList.h"
#include "TimeFieldEditor.h"
#include "ViewStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QThread>

namespace velmor {

void TFormMain::SetPlayEngine(PlaybackEngine* engine) {
    playEngine_ = engine;
    manager_->Preview().SetPlayEngine(engine);
    if (!engine) return;
    WirePlayback(*engine, PowerMeterPlay, findChild<QLabel*>("STTCurrentTime"), [this](int64_t position) {
        renderer_.SetPlayPosition(position);
        PaintBoxWaveShape->update();
    });
}

void TFormMain::stopPlayback() {
    if (manager_->ActiveView().IsPlaying()) MItemMediaStopClick();
}

// Waits, a millisecond and the pending events at a time, until the playback being stopped has let go of the
// document and the engine. True when it would not: the play state is then reset and nothing plays.
bool TFormMain::playWaitGivesUp() {
    auto busy = [this] { return manager_->ActiveView().IsPlaying() || (playEngine_ && playEngine_->Busy()); };
    playWaiting_ = true;
    for (int round = 0; round < kPlayWaitRounds && busy(); ++round) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
    playWaiting_ = false;
    if (!busy()) return false;
    manager_->ChangeView([](WaveObjectView& v) { return v.ResetPlayState(); });
    RefreshMediaStates();
    return true;
}

void TFormMain::MItemMediaPlayClick() {
    // Play pressed again while waiting for the last playback would nest the wait.
    if (playWaiting_ || manager_->NoActiveWave() || !playEngine_) return;
    MItemMediaStopClick();
    if (playWaitGivesUp() || manager_->NoActiveWave()) return;
    manager_->ChangeView([this](WaveObjectView& v) {
        return v.Play(playEngine_, options_.DeviceNumber, true, manager_->FViewFormat,
                      [this] { RefreshMediaStates(); });
    });
    RefreshMediaStates();
}

void TFormMain::MItemMediaPauseClick() {
    manager_->ChangeView([](WaveObjectView& v) { return v.Pause(); });
    RefreshMediaStates();
}

void TFormMain::MItemMediaStopClick() {
    if (!manager_->ActiveView().IsPlaying()) return;
    manager_->ChangeView([](WaveObjectView& v) { return v.Stop(); });
    QCoreApplication::processEvents();
    RefreshMediaStates();
}

TDlgRecord& TFormMain::RecordDialog() {
    if (!dlgRecord_) {
        recordExtras_ = std::make_unique<TRecordExtras>(options_, prompts_, CdPlayer::real());
        dlgRecord_ = std::make_unique<TDlgRecord>(options_, prompts_, this);
        dlgRecord_->setHelpHandler([this](int context) { showHelpContext(context, prompts_); });
        dlgRecord_->setExtension(recordExtras_.get());
    }
    return *dlgRecord_;
}

// A schedule file named to the program is loaded into the recording dialog, which then shows; it never starts by
// itself.
void TFormMain::RunScheduleFile(const QString& file) {
    RecordDialog();
    recordExtras_->ButtonSROpenClick(file);
    MItemMediaRecordClick();
}

// A recording comes back as a temporary one to adopt only when the dialog says so: a named file the user chose is
// opened, whatever its name.
void TFormMain::MItemMediaRecordClick() {
    stopPlayback();
    TCueListManager* cues = manager_->CueListManager();
    if (!cues) return;
    focusBeforeBlock_ = focusWidget();
    const TRecordExecuteResult recorded =
        RecordDialog().Execute(*cues, options_.DeviceNumber, options_.TempDir, options_.MixerPath);
    returnFocus();
    if (recorded.Result || recorded.FileName.empty()) return;
    if (recorded.Temporary)
        manager_->NewFromRecording(recorded.FileName, recorded.Format);
    else
        manager_->OpenFile(recorded.FileName, QString());
    RefreshAll();
    if (PowerMeterPlay) PowerMeterPlay->update();
}

// The play position shown in the time text ends the selection. A position before the selection's start makes it
// the start instead: the selection never runs backwards.
void TFormMain::MItemMediaSelectEndClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveFormatRecord format;
    TWaveRegionRecord region;
    active.GetFormat(format);
    active.GetRegion(region);
    uint32_t position = 0;
    if (!Time2Length(findChild<QLabel*>("STTCurrentTime")->text().toStdString(), format, manager_->FViewFormat,
                     position))
        return;
    const int64_t start = region.SelStart, end = position;
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetSelection(std::min(start, end), std::max(start, end)); });
    manager_->SetRedrawWave(true);
    view_->change(&WaveObjectView::ViewToEnd);
    Repaint(rpAll);
    RefreshTimeFields();
    RefreshCommandStates();
}

void TFormMain::MItemMediaAddPositionToCueClick() {
    WaveObjectView active = manager_->ActiveView();
    TCueListManager* cues = manager_->CueListManager();
    if (!active.IsPlaying() || !cues) return;
    TWaveFormatRecord format;
    active.GetFormat(format);
    uint32_t position = 0;
    if (!Time2Length(findChild<QLabel*>("STTCurrentTime")->text().toStdString(), format, manager_->FViewFormat,
                     position))
        return;
    TCueItem cue;
    cue.StartPos = cue.EndPos = int32_t(std::min<uint32_t>(position, INT32_MAX));
    cue.Kind = TabSheetCueList::DefaultCueType().toStdString();
    int32_t index = 0;
    if (!cues->Add(cue, index)) prompts_.message(kErrorCaption, QStringLiteral("添加出错！"), PromptIcon::Error);
    RefreshCueView();
}

// ---- clip preview

void TFormMain::ClipboardMediaPlayClick() {
    if (!clipHasData() || CurrentClipboard->Previewing) return;
    CurrentClipboard->PlayPreview(this, [this] { RefreshClipPreview(); });
    RefreshClipPreview();
}

void TFormMain::ClipboardMediaPauseClick() {
    if (!CurrentClipboard || !CurrentClipboard->Previewing) return;
    const bool paused = CurrentClipboard->PausePreview();
    findChild<QAction*>("ToolButtonClipboardMediaPause")->setChecked(paused);
}

void TFormMain::ClipboardMediaStopClick() {
    if (!CurrentClipboard || !CurrentClipboard->Previewing) return;
    CurrentClipboard->StopPreview();
    RefreshClipPreview();
}

void TFormMain::paintClipThumbnail(int slot, QPainter& painter, QWidget* box) {
    painter.fillRect(box->rect(), wavecolors::kSilver);
    if (!ClipboardArray || slot != ClipboardArray->GetCurrentIndex()) return;
    if (auto* thumbnail = dynamic_cast<TClipThumbnail*>(CurrentClipboard->Thumbnail())) thumbnail->Paint(painter);
}

// ---- keys before the menus

bool TFormMain::FormShortCut(const QKeyCombination& key) {
    if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_N)) {
        MItemFileNewClick(false);
        return true;
    }
    if (key == QKeyCombination(Qt::Key_Escape)) {
        // Escape in a time field gives up the typing there.
        if (timeFields_->editing())
            timeFields_->TimeEditClose(true);
        else
            MItemMediaStopClick();
        return true;
    }
    if (key == QKeyCombination(Qt::Key_Space)) {
        WaveObjectView active = manager_->ActiveView();
        if (active.NoActiveWave() || timeFields_->editing()) return false;
        if (active.IsPlaying())
            MItemMediaPauseClick();
        else
            MItemMediaPlayClick();
        actions_.value("MItemMediaPause")->setChecked(manager_->ActiveView().IsPaused());
        return true;
    }
    return false;
}

} // namespace velmor
