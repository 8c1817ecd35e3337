/*
 * Builds the playback volume control from the mixer. Open drops any previous state, then opens a
 * connection for the device. If that works, it listens to the connection's change notices and runs
 * OpenMixer, which collects the speaker destination and its sources into lines_. CreateBands then
 * gives each line with a volume control a band and a slider whose tag property carries the control
 * id. Slider moves go to VolumeTrackBarArrayChange and mixer notices to MMMixmControlChange. Both
 * consult updating_, which setBar and the writer hold while they set a value.
 */
#include "TMixerControlPlayVolume.h"

#include "MixerConnection.h"
#include "TJvScrollMax.h"

#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace velmor {

using namespace platform::mixer;

namespace {

constexpr int kBandHeight = 63;
constexpr int kScrollBarWidth = 12;

QSlider* makeVolumeBar(QWidget* parent) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(0, int(kVolumeMax));
    bar->setSingleStep(1);
    bar->setPageStep(512);
    bar->setTickPosition(QSlider::TicksBothSides);
    bar->setTickInterval(int(kVolumeMax)); // ticks at the two ends only
    return bar;
}

} // namespace

TMixerControlPlayVolume::TMixerControlPlayVolume(QWidget* parent)
    : QWidget(parent), buttonCollapse_(new QPushButton("Collapse", this)),
      buttonExpand_(new QPushButton("Expand", this)), buttonCallMixer_(new QPushButton("Call Mixer", this)),
      scrollMax_(new TJvScrollMax(this)) {
    buttonCollapse_->setObjectName("ButtonCollapse");
    buttonExpand_->setObjectName("ButtonExpand");
    buttonCallMixer_->setObjectName("ButtonCallMixer");
    scrollMax_->setObjectName("VolumeJvScrollMax");
    scrollMax_->setScrollBarWidth(kScrollBarWidth);
    connect(buttonCollapse_, &QPushButton::clicked, this, &TMixerControlPlayVolume::ButtonCollapseClick);
    connect(buttonExpand_, &QPushButton::clicked, this, &TMixerControlPlayVolume::ButtonExpandClick);
    connect(buttonCallMixer_, &QPushButton::clicked, this, &TMixerControlPlayVolume::ButtonCallMixerClick);
}

TMixerControlPlayVolume::~TMixerControlPlayVolume() { Close(); }

QString TMixerControlPlayVolume::CaptionCallMixer() const { return buttonCallMixer_->text(); }
void TMixerControlPlayVolume::setCaptionCallMixer(const QString& caption) { buttonCallMixer_->setText(caption); }
QString TMixerControlPlayVolume::CaptionCollapse() const { return buttonCollapse_->text(); }
void TMixerControlPlayVolume::setCaptionCollapse(const QString& caption) { buttonCollapse_->setText(caption); }
QString TMixerControlPlayVolume::CaptionExpand() const { return buttonExpand_->text(); }
void TMixerControlPlayVolume::setCaptionExpand(const QString& caption) { buttonExpand_->setText(caption); }

void TMixerControlPlayVolume::Open() {
    // Close first, so a repeated Open starts with no bands, no lines and no connection.
    Close();
    mixer_ = MixerConnection::open(device_);
    // The band box is enabled or disabled by whether the connection opened, before any band
    // exists.
    scrollMax_->setEnabled(mixer_ != nullptr);
    if (!mixer_) return;
    // These connections end with the connection object when Close resets mixer_.
    connect(mixer_.get(), &MixerConnection::controlChanged, this, &TMixerControlPlayVolume::MMMixmControlChange);
    connect(mixer_.get(), &MixerConnection::lineChanged, this, &TMixerControlPlayVolume::MMMixmLineChange);
    OpenMixer();
}

void TMixerControlPlayVolume::Close() {
    // Bands go first because they own the sliders that lines_ points at, so both lists are emptied
    // together.
    scrollMax_->clearBands();
    lines_.clear();
    mixer_.reset();
}

void TMixerControlPlayVolume::OpenMixer() {
    MixerDevice& m = mixer_->device();
    // The last speaker destination with controls counts.
    int speakers = -1;
    MixerLine destination;
    // Every destination is scanned; a later speaker destination with controls replaces an earlier
    // one.
    for (int d = 0; d < m.destinationCount(); ++d) {
        MixerLine line;
        if (m.destination(d, line) == kMixerNoError && line.componentType == kComponentSpeakers &&
            line.controlCount > 0) {
            speakers = d;
            destination = line;
        }
    }
    if (speakers < 0) return;

    auto volumeOf = [&](const MixerLine& line) {
        Line l;
        l.lineId = line.lineId;
        l.name = QString::fromStdString(line.name);
        MixerControl control;
        if (m.controlByType(line.lineId, kControlVolume, control) == kMixerNoError) {
            l.controlId = control.controlId;
            // Example with the 0..65535 range: 32 steps give 65535 / 32 = 2047 by integer
            // division; a control that reports 0 steps gets the whole range.
            l.step = control.steps ? kVolumeMax / control.steps : kVolumeMax;
        }
        return l;
    };
    lines_.push_back(volumeOf(destination));
    for (uint32_t s = 0; s < destination.sourceCount; ++s) {
        MixerLine line;
        if (m.source(speakers, int(s), line) != kMixerNoError) break;
        lines_.push_back(volumeOf(line));
    }
    CreateBands();

    // The ids are copied out so that the deferred call does not depend on lines_, which Close may
    // clear first. With this as context, the call is dropped if the control is destroyed; it runs
    // from the event loop after Open has returned.
    const quint32 lineId = lines_[0].lineId;
    const qint64 controlId = lines_[0].controlId;
    QTimer::singleShot(0, this, [this, lineId, controlId] {
        MMMixmLineChange(lineId);
        if (controlId >= 0) MMMixmControlChange(quint32(controlId));
    });
}

void TMixerControlPlayVolume::CreateBands() {
    MixerDevice& m = mixer_->device();
    for (size_t k = 0; k < lines_.size(); ++k) {
        Line& line = lines_[k];
        // A line without a volume control is skipped, whereas a failed read of a control stops the
        // building of all later bands.
        if (line.controlId < 0) continue;
        std::vector<uint32_t> value;
        if (m.values(quint32(line.controlId), value) != kMixerNoError || value.empty()) break;
        auto* band = new TJvScrollMaxBand(line.name);
        // k indexes lines_, so names keep the line's position even when earlier lines got no band.
        band->setObjectName(QString("VolumeJvScrollMaxBandArray%1").arg(k));
        band->setExpandedHeight(kBandHeight);
        auto* layout = new QVBoxLayout(band->content());
        layout->setContentsMargins(0, 0, 0, 0);
        line.bar = makeVolumeBar(band->content());
        line.bar->setObjectName(QString("VolumeTrackBarArray%1").arg(k));
        // The control id travels with the slider and is read back when the user moves it.
        line.bar->setProperty("tag", line.controlId);
        layout->addWidget(line.bar);
        // Set under updating_ so the first value does not trigger a write; only the first
        // channel's value is shown.
        setBar(line.bar, int(value[0]));
        connect(line.bar, &QSlider::valueChanged, this, [this, bar = line.bar] { VolumeTrackBarArrayChange(bar); });
        scrollMax_->addBand(band);
    }
    scrollMax_->scrollToTop();
}

void TMixerControlPlayVolume::setBar(QSlider* bar, int value) {
    updating_ = true;
    bar->setValue(value);
    updating_ = false;
}

void TMixerControlPlayVolume::MMMixmControlChange(quint32 controlId) {
    // Also ignores notices that arrive while this control is writing.
    if (updating_ || !mixer_) return;
    for (const Line& line : lines_) {
        if (line.controlId != qint64(controlId) || !line.bar) continue;
        std::vector<uint32_t> value;
        if (mixer_->device().values(controlId, value) != kMixerNoError || value.empty()) return;
        // Every slider with this control id is moved. A failed read returns at once, leaving this
        // slider and any later match as they are.
        setBar(line.bar, int(value[0]));
    }
}

void TMixerControlPlayVolume::MMMixmLineChange(quint32) {}

void TMixerControlPlayVolume::VolumeTrackBarArrayChange(QSlider* bar) {
    if (updating_ || !mixer_) return;
    updating_ = true;
    // Writes a single value; the slider position is the volume directly, with no inversion.
    mixer_->device().setValues(bar->property("tag").toUInt(), {uint32_t(bar->value())});
    updating_ = false;
}

void TMixerControlPlayVolume::ButtonCollapseClick() { scrollMax_->collapseAll(); }

void TMixerControlPlayVolume::ButtonExpandClick() {
    scrollMax_->expandAll();
    scrollMax_->scrollToTop();
}

void TMixerControlPlayVolume::ButtonCallMixerClick() { startMixerProgram(mixerPath_, {}); }

void TMixerControlPlayVolume::resizeEvent(QResizeEvent*) {
    // Example: a width of 100 gives buttons of 33, 33 and 34, the last one taking what the
    // division leaves.
    const int third = width() / 3;
    int top = 0;
    QPushButton* buttons[] = {buttonCollapse_, buttonExpand_, buttonCallMixer_};
    for (int i = 0; i < 3; ++i) {
        const int h = buttons[i]->sizeHint().height();
        buttons[i]->setGeometry(i * third, 0, i == 2 ? width() - 2 * third : third, h);
        top = std::max(top, h);
    }
    // The band box fills the rest of the widget below the tallest button.
    scrollMax_->setGeometry(0, top, width(), std::max(height() - top, 0));
}

} // namespace velmor
