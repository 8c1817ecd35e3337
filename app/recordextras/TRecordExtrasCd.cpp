/*
 * Runs the CD group of the control band. It builds the group's buttons and labels, keeps them in
 * step with the drive, and, when sync is checked, passes its commands to the dialog as recording
 * hot keys. Two timers share the work: the poll timer compares disc presence with lastMode_ and
 * calls UpdateCDStatus only when it changes, and the player timer refreshes the track position
 * once a second during play. Every button goes through CDPlayerClick by object name, which runs
 * the drive command and then syncCommand. currentTrack_ counts from 1 and is kept between plays.
 */
#include "TRecordExtras.h"

#include "CdPlayer.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TRecordHotKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace velmor {

using platform::CdMode;

namespace {

// Audio CD frames run at 75 per second. For example, 13500 frames is 180 seconds, which is shown
// as 3:00 with the seconds padded to two digits.
QString minutesSeconds(int frames) {
    int seconds = frames / 75;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

} // namespace

void TRecordExtras::buildCdGroup() {
    QGroupBox* group = dialog_->GroupBoxCDPlayer;
    group->setTitle("CD 播放器(&R):");
    auto* layout = new QGridLayout(group);
    auto* buttons = new QHBoxLayout;
    // Each button passes its object name to CDPlayerClick, which dispatches on that string, so the
    // names here and the comparisons there must match.
    auto button = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(text, group);
        b->setObjectName(name);
        b->setMaximumWidth(48);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, name] { CDPlayerClick(name); });
    };
    button(ButtonCDPlay, "ButtonCDPlay", "▶");
    button(ButtonCDPause, "ButtonCDPause", "❚❚");
    button(ButtonCDStop, "ButtonCDStop", "■");
    button(ButtonCDPrevious, "ButtonCDPrevious", "◀◀");
    button(ButtonCDNext, "ButtonCDNext", "▶▶");
    button(ButtonCDEject, "ButtonCDEject", "⏏");
    layout->addLayout(buttons, 0, 0, 1, 4);
    auto label = [&](QLabel*& l, const char* name, const char* text, int row, int column) {
        l = new QLabel(text, group);
        l->setObjectName(name);
        layout->addWidget(l, row, column);
    };
    label(LabelTotalTracks, "LabelTotalTracks", "共  首", 1, 0);
    label(LabelTotalTime, "LabelTotalTime", "00:00", 1, 1);
    label(LabelCurrentTrack, "LabelCurrentTrack", "第  首", 1, 2);
    label(LabelCurrentTrackTime, "LabelCurrentTrackTime", "00:00", 1, 3);
    label(LabelCurrentPlayTime, "LabelCurrentPlayTime", "00:00", 2, 3);
    CheckBoxSync = new QCheckBox("CD 同步(&A)", group);
    CheckBoxSync->setObjectName("CheckBoxSync");
    CheckBoxSync->setToolTip("按下播放按钮时自动开始录音");
    layout->addWidget(CheckBoxSync, 2, 0, 1, 2);
    // The band was sized for an empty group: it grows by what the player adds.
    int grown = group->sizeHint().height() - group->minimumHeight();
    // grown is computed before the minimum is raised. For example, a minimum of 20 and a hint of
    // 95 make the band grow by 75.
    group->setMinimumHeight(group->sizeHint().height());
    if (grown > 0) dialog_->BandControl->setExpandedHeight(dialog_->BandControl->expandedHeight() + grown);
    connect(dialog_->TimerPollForCDInsert, &QTimer::timeout, this, [this] { TimerPollForCDInsertTimer(); });
    connect(dialog_->TimerCDPlayer, &QTimer::timeout, this, [this] { TimerCDPlayerTimer(); });
    // This first drawing is the disabled state, because CDOpened stays false until formShow opens
    // the drive.
    UpdateCDStatus();
}

// Open means the tray is out; both Open and NotReady count as no disc.
bool TRecordExtras::discPresent(CdMode mode) const { return mode != CdMode::NotReady && mode != CdMode::Open; }

void TRecordExtras::UpdateCDStatus() {
    QGroupBox* group = dialog_->GroupBoxCDPlayer;
    group->setEnabled(CDOpened);
    CdMode mode = CDOpened ? cd_->Mode() : CdMode::NotReady;
    // With no open drive or no disc, sync is unchecked and disabled, the labels are reset and the
    // transport buttons are disabled. Eject stays enabled whenever the drive is open, so the tray
    // can still be closed.
    if (!CDOpened || !discPresent(mode)) {
        CheckBoxSync->setChecked(false);
        CheckBoxSync->setEnabled(false);
        LabelTotalTracks->setText("共 0首");
        LabelTotalTime->setText("00:00");
        LabelCurrentTrack->setText("No.0");
        LabelCurrentTrackTime->setText("00:00");
        LabelCurrentPlayTime->setText("00:00");
        for (QPushButton* b : {ButtonCDPlay, ButtonCDPause, ButtonCDStop, ButtonCDNext, ButtonCDPrevious})
            b->setEnabled(false);
        ButtonCDEject->setEnabled(CDOpened);
        return;
    }
    // While locked, sync cannot be turned on, but a box that is already checked stays enabled so
    // it can be turned off.
    CheckBoxSync->setEnabled(!locked_ || CheckBoxSync->isChecked());
    auto tracks = cd_->Tracks();
    int total = 0;
    // The total time is the sum of the frames of all tracks.
    for (const auto& t : tracks) total += t.frames;
    LabelTotalTracks->setText(QString("共%1首").arg(tracks.size()));
    LabelTotalTime->setText(minutesSeconds(total));
    for (QPushButton* b : {ButtonCDPlay, ButtonCDPause, ButtonCDStop, ButtonCDNext, ButtonCDPrevious, ButtonCDEject})
        b->setEnabled(true);
    showTrackPosition();
    dialog_->TimerCDPlayer->start(1000);
}

void TRecordExtras::showTrackPosition() {
    auto tracks = cd_->Tracks();
    int track = currentTrack_, frame = 0;
    // The position is asked for only while playing or paused. Otherwise the frame stays 0 and the
    // last known track is shown.
    if (cd_->Mode() == CdMode::Playing || cd_->Mode() == CdMode::Paused) cd_->Position(track, frame);
    // A reported track below 1 leaves currentTrack_ unchanged.
    if (track >= 1) currentTrack_ = track;
    LabelCurrentTrack->setText(QString("No.%1").arg(currentTrack_));
    LabelCurrentTrackTime->setText(
        currentTrack_ <= int(tracks.size()) ? minutesSeconds(tracks[size_t(currentTrack_ - 1)].frames) : "00:00");
    LabelCurrentPlayTime->setText(minutesSeconds(frame));
}

void TRecordExtras::TimerPollForCDInsertTimer() {
    if (!CDOpened) return;
    CdMode mode = cd_->Mode();
    // Only a change in disc presence causes a redraw; other mode changes, such as play to pause,
    // do not.
    if (discPresent(mode) != discPresent(lastMode_)) UpdateCDStatus();
    lastMode_ = mode;
}

void TRecordExtras::TimerCDPlayerTimer() {
    if (CDOpened && cd_->Mode() == CdMode::Playing) showTrackPosition();
}

void TRecordExtras::CDPlayerClick(const QString& button) {
    if (!CDOpened) return;
    CdMode mode = cd_->Mode();
    // Eject works even without a disc, which is how a tray that is out gets closed.
    if (button == "ButtonCDEject") {
        // Eject opens the tray, or closes it when it is open.
        if (mode == CdMode::Open)
            cd_->CloseTray();
        else
            cd_->Eject();
        syncCommand(button);
        UpdateCDStatus();
        // Updating lastMode_ here keeps the next poll from redrawing again for this same change.
        lastMode_ = cd_->Mode();
        return;
    }
    if (!discPresent(mode)) return;
    int tracks = int(cd_->Tracks().size());
    if (button == "ButtonCDPlay") {
        cd_->Play(currentTrack_);
        UpdateCDStatus();
    } else if (button == "ButtonCDPause") {
        cd_->Pause();
    } else if (button == "ButtonCDStop") {
        cd_->Stop();
        // Stopping the player timer freezes the position that is shown.
        dialog_->TimerCDPlayer->stop();
    } else if (button == "ButtonCDNext" || button == "ButtonCDPrevious") {
        // The track is clamped to 1..track count, with at least 1. For example, Next on track 12
        // of 12 stays on 12. Only a disc that is playing jumps at once; otherwise the new track is
        // used by the next Play.
        currentTrack_ = std::clamp(currentTrack_ + (button == "ButtonCDNext" ? 1 : -1), 1, std::max(tracks, 1));
        if (mode == CdMode::Playing) cd_->Play(currentTrack_);
        showTrackPosition();
    }
    syncCommand(button);
}

// With synchronisation on the CD's buttons drive the recording as the dialog's own buttons would.
void TRecordExtras::syncCommand(const QString& button) {
    if (!CheckBoxSync->isChecked()) return;
    TDlgRecord& d = *dialog_;
    if (button == "ButtonCDPlay") {
        d.HotKey(TRecordHotKeys::kReady);
        // Start only once Ready has succeeded (or to go on after a pause).
        if (d.state() == TDlgRecord::State::Ready || d.state() == TDlgRecord::State::Paused)
            d.HotKey(TRecordHotKeys::kStart);
    } else if (button == "ButtonCDPause") {
        d.HotKey(TRecordHotKeys::kPause);
    } else if (button == "ButtonCDStop" || button == "ButtonCDEject") {
        // Eject stops the recording too, as Stop does.
        d.HotKey(TRecordHotKeys::kStop);
    }
}

} // namespace velmor
