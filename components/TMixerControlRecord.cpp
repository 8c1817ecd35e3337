/*
 * Builds the recording control: a list of the wave-in destination's selection items and a vertical
 * volume slider for the chosen source. Open finds the destination and its mux or mixer control and
 * fills the list. It then runs the selection sync at once and remembers the selection it read;
 * Close writes that selection back before dropping the connection. SyncRecordPort turns the
 * device's selection values into check marks and picks the source whose volume the slider shows,
 * matching item text to source line names. Clicks and slider moves write to the device under
 * updating_, which also blocks the notices and slider signals that these writes and setBar
 * produce.
 */
#include "TMixerControlRecord.h"

#include "MixerConnection.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace velmor {

using namespace platform::mixer;

namespace {
constexpr int kVolumeWidth = 53;
}

TMixerControlRecord::TMixerControlRecord(QWidget* parent)
    : QWidget(parent), groupRecordPort_(new QGroupBox("&Record Port", this)),
      checkList_(new QListWidget(groupRecordPort_)), buttonCallMixer_(new QPushButton("&Call Mixer", groupRecordPort_)),
      groupVolume_(new QGroupBox("&Volume", this)), trackBar_(new QSlider(Qt::Vertical, groupVolume_)) {
    groupRecordPort_->setObjectName("GroupBoxRecordPort");
    checkList_->setObjectName("CheckListBoxRecordPort");
    buttonCallMixer_->setObjectName("ButtonCallMixer");
    groupVolume_->setObjectName("GroupBoxVolume");
    trackBar_->setObjectName("TrackBarVolume");
    trackBar_->setRange(0, int(kVolumeMax));
    trackBar_->setPageStep(512);
    trackBar_->setInvertedAppearance(true); // position 0 at the top, as the value Max - position wants it
    trackBar_->setTickPosition(QSlider::TicksBothSides);
    trackBar_->setTickInterval(int(kVolumeMax));
    // itemClicked rather than a current-row signal, so moving the current row by keyboard writes
    // nothing.
    connect(checkList_, &QListWidget::itemClicked, this, [this] { CheckListBoxRecordPortClick(); });
    connect(trackBar_, &QSlider::valueChanged, this, [this] { TrackBarVolumeChange(); });
    connect(buttonCallMixer_, &QPushButton::clicked, this, &TMixerControlRecord::ButtonCallMixerClick);
}

TMixerControlRecord::~TMixerControlRecord() { Close(); }

QString TMixerControlRecord::CaptionRecordPort() const { return groupRecordPort_->title(); }
void TMixerControlRecord::setCaptionRecordPort(const QString& caption) { groupRecordPort_->setTitle(caption); }
QString TMixerControlRecord::CaptionVolume() const { return groupVolume_->title(); }
void TMixerControlRecord::setCaptionVolume(const QString& caption) { groupVolume_->setTitle(caption); }
QString TMixerControlRecord::CaptionCallMixer() const { return buttonCallMixer_->text(); }
void TMixerControlRecord::setCaptionCallMixer(const QString& caption) { buttonCallMixer_->setText(caption); }

int TMixerControlRecord::RecordPort() const { return checkList_->currentRow(); }

void TMixerControlRecord::setRecordPort(int item) {
    checkList_->setCurrentRow(item);
    // Applied as if the user had clicked the row, including the write to the device.
    CheckListBoxRecordPortClick();
}

// The slider is inverted. Example: with a maximum of 65535, position 15535 reads as volume 50000;
// setVolume does the inverse.
int TMixerControlRecord::Volume() const { return trackBar_->maximum() - trackBar_->value(); }
void TMixerControlRecord::setVolume(int volume) { trackBar_->setValue(trackBar_->maximum() - volume); }

void TMixerControlRecord::Open() {
    // Close restores the selection found when the previous mixer was opened, before this one
    // replaces it.
    Close();
    currentVolumeControl_ = -1;
    mixer_ = MixerConnection::open(device_);
    // The list and the slider are both enabled or disabled by whether the connection opened.
    checkList_->setEnabled(mixer_ != nullptr);
    trackBar_->setEnabled(mixer_ != nullptr);
    if (!mixer_) return;
    connect(mixer_.get(), &MixerConnection::controlChanged, this, &TMixerControlRecord::MMMixmControlChange);
    connect(mixer_.get(), &MixerConnection::lineChanged, this, &TMixerControlRecord::MMMixmLineChange);
    OpenMixer();
    updateGeometry(); // the items decide the width
    // The notices OpenMixer would post, handled now so that the choice found at opening is known.
    MMMixmLineChange(waveInLine_);
    if (selectionControl_ >= 0) {
        MMMixmControlChange(quint32(selectionControl_));
        // Remembered for Close. A failed read leaves nothing to restore, so Close then writes
        // nothing.
        if (!readSelection(selectionAtOpen_)) selectionAtOpen_.clear();
    }
}

void TMixerControlRecord::Close() {
    // Written under updating_ while mixer_ is still alive; selectionAtOpen_ is empty when nothing
    // was read.
    if (mixer_ && selectionControl_ >= 0 && !selectionAtOpen_.empty()) {
        updating_ = true;
        mixer_->device().setValues(quint32(selectionControl_), selectionAtOpen_);
        updating_ = false;
    }
    mixer_.reset();
    checkList_->clear();
    sources_.clear();
    selectionAtOpen_.clear();
    selectionControl_ = -1;
    currentVolumeControl_ = -1;
    itemCount_ = 0;
}

void TMixerControlRecord::OpenMixer() {
    MixerDevice& m = mixer_->device();
    checkList_->clear();
    sources_.clear();
    for (int d = 0; d < m.destinationCount(); ++d) {
        MixerLine line;
        // Each wave-in destination with controls is processed; a later one overwrites the state
        // kept for an earlier one.
        if (m.destination(d, line) != kMixerNoError || line.componentType != kComponentWaveIn || line.controlCount == 0)
            continue;
        waveInLine_ = line.lineId;
        channels_ = line.channels;
        MixerControl selection;
        int rc = m.controlByType(line.lineId, kControlMux, selection);
        // Only a missing mux falls back to a mixer control; any other failure leaves no selection
        // control.
        if (rc == kMixerInvalidControl) rc = m.controlByType(line.lineId, kControlMixer, selection);
        selectionControl_ = rc == kMixerNoError ? qint64(selection.controlId) : -1;
        // A mixer control allows several items at once, a mux exactly one.
        several_ = rc == kMixerNoError && selection.controlType == kControlMixer;
        itemCount_ = 0;
        checkList_->clear();
        std::vector<std::string> texts;
        if (selectionControl_ >= 0 && m.itemTexts(selection.controlId, texts) == kMixerNoError) {
            // The selection table holds at most 31 items; the rest are not offered.
            itemCount_ = std::min({int(selection.itemCount), int(texts.size()), kMaxItems});
            for (int i = 0; i < itemCount_; ++i) {
                auto* item = new QListWidgetItem(QString::fromStdString(texts[size_t(i)]), checkList_);
                // Not user-checkable: check marks change only in code, where
                // CheckListBoxRecordPortClick and SyncRecordPort set them.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setCheckState(Qt::Unchecked);
            }
        }
        sources_.clear();
        for (uint32_t s = 0; s < line.sourceCount; ++s) {
            MixerLine src;
            // Sources are read in order up to the first failure.
            if (m.source(d, int(s), src) != kMixerNoError) break;
            Source source;
            source.lineId = src.lineId;
            source.name = QString::fromStdString(src.name);
            MixerControl volume;
            if (m.controlByType(src.lineId, kControlVolume, volume) == kMixerNoError) {
                source.controlId = volume.controlId;
                source.step = volume.steps ? kVolumeMax / volume.steps : kVolumeMax;
            }
            sources_.push_back(source);
        }
    }
    if (several_ && itemCount_ > 0) {
        updating_ = true;
        // In several mode, the current row rather than the check marks picks the source whose
        // volume is shown, so a row is set up front.
        checkList_->setCurrentRow(0);
        updating_ = false;
    }
}

bool TMixerControlRecord::readSelection(std::vector<uint32_t>& values) {
    if (!mixer_ || selectionControl_ < 0 || itemCount_ == 0) return false;
    if (mixer_->device().values(quint32(selectionControl_), values) != kMixerNoError) return false;
    // Padded with zeros up to itemCount_ so that every shown item can be indexed; longer results
    // keep their tail. Example: 3 values for 5 items become those 3 values and two zeros.
    values.resize(size_t(std::max(int(values.size()), itemCount_)), 0);
    return true;
}

void TMixerControlRecord::setBar(int position) {
    updating_ = true;
    trackBar_->setValue(position);
    updating_ = false;
}

void TMixerControlRecord::SyncRecordPort() {
    if (updating_) return;
    std::vector<uint32_t> values;
    if (!readSelection(values)) return;
    int current = -1;
    for (int i = 0; i < itemCount_; ++i) {
        checkList_->item(i)->setCheckState(values[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        // In single mode, the last checked item becomes the current one.
        if (values[size_t(i)]) current = i;
    }
    // In several mode, the row the user last picked counts instead.
    if (several_) current = checkList_->currentRow();
    if (current < 0) return;
    const QString text = checkList_->item(current)->text();
    const auto source = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.name == text; });
    // An item that names no source line is treated as a source without a volume.
    currentVolumeControl_ = source == sources_.end() ? -1 : source->controlId;
    if (currentVolumeControl_ < 0) {
        trackBar_->setEnabled(false);
        // Disabled and parked at the slider's minimum position, which reads through Volume() as
        // full volume.
        setBar(trackBar_->minimum());
        return;
    }
    trackBar_->setEnabled(true);
    SyncVolume();
}

void TMixerControlRecord::SyncVolume() {
    if (updating_ || !mixer_ || currentVolumeControl_ < 0) return;
    std::vector<uint32_t> value;
    if (mixer_->device().values(quint32(currentVolumeControl_), value) != kMixerNoError || value.empty()) return;
    // Example: a device value of 50000 with a maximum of 65535 puts the slider at position 15535.
    setBar(trackBar_->maximum() - int(value[0]));
}

void TMixerControlRecord::MMMixmControlChange(quint32 controlId) {
    if (updating_ || !mixer_) return;
    // A change to the selection resyncs both the marks and the volume. A change to the shown
    // volume control only moves the slider, and other controls are ignored.
    if (qint64(controlId) == selectionControl_)
        SyncRecordPort();
    else if (qint64(controlId) == currentVolumeControl_)
        SyncVolume();
}

void TMixerControlRecord::MMMixmLineChange(quint32) {}

void TMixerControlRecord::CheckListBoxRecordPortClick() {
    const int selected = checkList_->currentRow();
    // With nothing open, or a row outside the offered items, the click does nothing.
    if (!mixer_ || itemCount_ == 0 || selected < 0 || selected >= itemCount_) return;
    QListWidgetItem* item = checkList_->item(selected);
    if (several_) {
        // Several mode toggles the clicked item; single mode makes it the only checked one.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else {
        for (int i = 0; i < itemCount_; ++i) checkList_->item(i)->setCheckState(Qt::Unchecked);
        item->setCheckState(Qt::Checked);
    }
    // Held across the read and the write, so any notice the write produces is ignored.
    updating_ = true;
    std::vector<uint32_t> values;
    if (readSelection(values)) {
        // A single choice clears the items past the shown ones too; a several choice leaves them as they are.
        if (!several_) std::fill(values.begin(), values.end(), 0);
        // Example in single mode with 3 items and row 1 selected: the values become 0, 1, 0, and
        // every value past them stays 0.
        for (int i = 0; i < itemCount_; ++i)
            values[size_t(i)] = several_ ? (checkList_->item(i)->checkState() == Qt::Checked ? 1 : 0) : (i == selected);
        mixer_->device().setValues(quint32(selectionControl_), values);
    }
    updating_ = false;
}

void TMixerControlRecord::TrackBarVolumeChange() {
    if (updating_ || !mixer_ || currentVolumeControl_ < 0) return;
    updating_ = true;
    // Volume() undoes the inverted appearance before the value is written.
    mixer_->device().setValues(quint32(currentVolumeControl_), {uint32_t(Volume())});
    updating_ = false;
}

// Unlike the playback control, this one starts the mixer program with kInputDevicesArgument.
void TMixerControlRecord::ButtonCallMixerClick() { startMixerProgram(mixerPath_, {kInputDevicesArgument}); }

QSize TMixerControlRecord::minimumSizeHint() const {
    const QMargins m = groupRecordPort_->contentsMargins();
    // The widest item plus the list's frame on both sides; an empty list counts as 0.
    const int items = checkList_->count() ? checkList_->sizeHintForColumn(0) + 2 * checkList_->frameWidth() : 0;
    const int port = std::max({items, buttonCallMixer_->minimumSizeHint().width(),
                               groupRecordPort_->minimumSizeHint().width() - m.left() - m.right()});
    // The port part plus the group's margins and the fixed room for the volume group; the height
    // is QWidget's own.
    return {port + m.left() + m.right() + kVolumeWidth, QWidget::minimumSizeHint().height()};
}

void TMixerControlRecord::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    // The volume group needs no more than 53 pixels; a narrow control gives it a third.
    const int twoThirds = 2 * w / 3;
    // Example: a width of 300 gives twoThirds 200 and a remainder of 100, so the port takes 247
    // and the volume 53. A width of 120 leaves a remainder of 40, so the port takes 80 and the
    // volume 40.
    const int portWidth = w - twoThirds >= kVolumeWidth ? w - kVolumeWidth : twoThirds;
    groupRecordPort_->setGeometry(0, 0, portWidth, h);
    groupVolume_->setGeometry(portWidth, 0, std::max(w - portWidth, 0), h);
    // The groups' client areas, as the style leaves them below the title and inside the frame.
    const QRect port = groupRecordPort_->contentsRect();
    // The bottom 40 pixels of the port area are kept for the button.
    const int listHeight = std::max(port.height() - 40, 0);
    checkList_->setGeometry(port.left(), port.top(), port.width(), listHeight);
    const int buttonHeight = buttonCallMixer_->sizeHint().height();
    // Centred in that strip: a button 26 high starts 7 pixels below the list.
    buttonCallMixer_->setGeometry(port.left(), port.top() + listHeight + (40 - buttonHeight) / 2, port.width(),
                                  buttonHeight);
    // Inset 4 pixels on each side inside the volume group.
    const QRect volume = groupVolume_->contentsRect().adjusted(4, 4, -4, -4);
    trackBar_->setGeometry(volume);
}

} // namespace velmor
