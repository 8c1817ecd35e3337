/*
 * Keeps an in-memory mixer card of destinations, their sources and their controls, with line ids
 * derived from positions. Volumes are held as raw values in their own range and converted to and
 * from the mixer scale. Each handle made by the installed opener shares one card, registers as a
 * listener and forwards every query to it. A change made through a handle, or from outside, is
 * announced to every handle, and each handle then sends a control-change notice. HdaCard and
 * SwitchCard build two ready layouts, and the install classes replace the global mixer opener
 * until they are destroyed.
 */
#include "FakeMixer.h"

#include "MixerScale.h"

namespace velmor::mixertest {

int FakeMixerCard::addDestination(uint32_t componentType, const std::string& name) {
    Destination d;
    // Destination ids are index << 16 | 0xFFFF, so the second destination is 0x1FFFF. A source id
    // puts its index in the low 16 bits (0x10002 for that destination's third source). The two
    // kinds cannot clash while a destination has fewer than 0xFFFF sources.
    d.line.lineId = uint32_t(destinations_.size() << 16 | 0xFFFF);
    d.line.componentType = componentType;
    d.line.name = name;
    d.line.channels = 2;
    destinations_.push_back(d);
    return int(destinations_.size() - 1);
}

uint32_t FakeMixerCard::addSource(int destination, const std::string& name) {
    auto& d = destinations_.at(size_t(destination));
    MixerLine l;
    l.lineId = uint32_t(size_t(destination) << 16 | d.sources.size());
    l.name = name;
    l.channels = 2;
    d.sources.push_back(l);
    // sourceCount is kept in step with the list on every add.
    d.line.sourceCount = uint32_t(d.sources.size());
    return l.lineId;
}

uint32_t FakeMixerCard::destinationLine(int destination) const {
    return destinations_.at(size_t(destination)).line.lineId;
}

uint32_t FakeMixerCard::addVolume(uint32_t lineId, int64_t min, int64_t max, int64_t raw) {
    Control c;
    // Ids come from the control count plus one, so they start at 1 and 0 is never an id.
    c.info.controlId = uint32_t(controls_.size() + 1);
    c.info.controlType = kControlVolume;
    // For example, range 0..87 gives 88 steps and −10239..0 gives 10240.
    c.info.steps = uint32_t(max - min + 1);
    c.lineId = lineId;
    c.min = min;
    c.max = max;
    c.raw = raw;
    controls_[c.info.controlId] = c;
    return c.info.controlId;
}

uint32_t FakeMixerCard::addSelection(uint32_t lineId, uint32_t type, std::vector<std::string> items,
                                     std::vector<uint32_t> values) {
    Control c;
    c.info.controlId = uint32_t(controls_.size() + 1);
    c.info.controlType = type;
    c.info.itemCount = uint32_t(items.size());
    c.lineId = lineId;
    c.items = std::move(items);
    c.selection = std::move(values);
    controls_[c.info.controlId] = c;
    return c.info.controlId;
}

std::vector<uint32_t> FakeMixerCard::current(uint32_t controlId) const {
    const Control& c = controls_.at(controlId);
    // A volume reads as one value on the mixer scale. A selection reads as its stored list, one
    // entry per item.
    if (c.info.controlType == kControlVolume) return {ScaleToMixer(c.raw, c.min, c.max)};
    return c.selection;
}

// This stands for a change made by another program. A volume takes only values[0], converted to
// raw.
void FakeMixerCard::outsideChange(uint32_t controlId, const std::vector<uint32_t>& values) {
    Control& c = controls_.at(controlId);
    if (c.info.controlType == kControlVolume)
        c.raw = ScaleFromMixer(values.at(0), c.min, c.max);
    else
        c.selection = values;
    announce(controlId);
}

void FakeMixerCard::outsideRawChange(uint32_t controlId, int64_t raw) {
    // The raw value is stored as given, with no conversion, and then announced.
    controls_.at(controlId).raw = raw;
    announce(controlId);
}

const MixerLine* FakeMixerCard::line(uint32_t lineId) const {
    for (const auto& d : destinations_) {
        if (d.line.lineId == lineId) return &d.line;
        for (const auto& s : d.sources)
            if (s.lineId == lineId) return &s;
    }
    return nullptr;
}

int FakeMixerCard::destination(int index, MixerLine& out) const {
    if (index < 0 || size_t(index) >= destinations_.size()) return kMixerInvalidLine;
    out = destinations_[size_t(index)].line;
    out.controlCount = 0;
    // controlCount is not stored. It is counted from the controls on that line each time it is
    // asked for.
    for (const auto& [id, c] : controls_) out.controlCount += c.lineId == out.lineId;
    return kMixerNoError;
}

int FakeMixerCard::source(int destination, int index, MixerLine& out) const {
    if (destination < 0 || size_t(destination) >= destinations_.size()) return kMixerInvalidLine;
    const auto& s = destinations_[size_t(destination)].sources;
    if (index < 0 || size_t(index) >= s.size()) return kMixerInvalidLine;
    out = s[size_t(index)];
    out.controlCount = 0;
    for (const auto& [id, c] : controls_) out.controlCount += c.lineId == out.lineId;
    return kMixerNoError;
}

int FakeMixerCard::controlByType(uint32_t lineId, uint32_t type, MixerControl& out) const {
    if (!line(lineId)) return kMixerInvalidLine;
    // The map is ordered by id, so the lowest-id control of that type on the line wins.
    for (const auto& [id, c] : controls_)
        if (c.lineId == lineId && c.info.controlType == type) {
            out = c.info;
            return kMixerNoError;
        }
    return kMixerInvalidControl;
}

int FakeMixerCard::itemTexts(uint32_t controlId, std::vector<std::string>& texts) const {
    const auto it = controls_.find(controlId);
    // A control without item texts, such as a volume, counts as invalid here.
    if (it == controls_.end() || it->second.items.empty()) return kMixerInvalidControl;
    texts = it->second.items;
    return kMixerNoError;
}

int FakeMixerCard::values(uint32_t controlId, std::vector<uint32_t>& out) {
    if (!controls_.count(controlId)) return kMixerInvalidControl;
    // Reads are counted before the failure check, so a failing read still counts. An unknown id
    // does not count.
    ++reads;
    // A control marked as failing returns kMixerError and leaves out untouched.
    if (failing_.count(controlId)) return kMixerError;
    out = current(controlId);
    return kMixerNoError;
}

int FakeMixerCard::setValues(uint32_t controlId, const std::vector<uint32_t>& in) {
    const auto it = controls_.find(controlId);
    if (it == controls_.end()) return kMixerInvalidControl;
    // The write is counted and logged before it is applied, whatever the values.
    ++writes;
    writeLog.emplace_back(controlId, in);
    Control& c = it->second;
    if (c.info.controlType == kControlVolume)
        c.raw = ScaleFromMixer(in.at(0), c.min, c.max);
    else
        c.selection = in;
    announce(controlId);
    return kMixerNoError;
}

void FakeMixerCard::announce(uint32_t controlId) {
    // The loop runs over a copy, so a listener may register or leave during its callback.
    for (auto* l : std::set<Listener*>(listeners)) l->changed(controlId);
}

namespace {

class FakeMixerHandle final : public MixerDevice, FakeMixerCard::Listener {
public:
    explicit FakeMixerHandle(std::shared_ptr<FakeMixerCard> card) : card_(std::move(card)) {
        // Registering here and leaving in the destructor means the card never calls a handle that
        // has been destroyed.
        card_->listeners.insert(this);
    }
    ~FakeMixerHandle() override { card_->listeners.erase(this); }

    std::string name() const override { return "fake"; }
    int destinationCount() override { return card_->destinationCount(); }
    int destination(int index, MixerLine& line) override { return card_->destination(index, line); }
    int source(int d, int s, MixerLine& line) override { return card_->source(d, s, line); }
    int controlByType(uint32_t lineId, uint32_t type, MixerControl& c) override {
        return card_->controlByType(lineId, type, c);
    }
    int itemTexts(uint32_t id, std::vector<std::string>& texts) override { return card_->itemTexts(id, texts); }
    int values(uint32_t id, std::vector<uint32_t>& v) override { return card_->values(id, v); }
    int setValues(uint32_t id, const std::vector<uint32_t>& v) override { return card_->setValues(id, v); }
    void changed(uint32_t controlId) override { notify(MixerNotice::ControlChange, controlId); }

private:
    std::shared_ptr<FakeMixerCard> card_;
};

} // namespace

// Master, PCM and CD volumes sit on the speakers destination, and Beep has no control. Capture has
// a mux selecting Mic. sourceVolumes follows the capture sources in order, and Stereo Mix gets 0
// because it has no volume and ids start at 1.
CardLayout HdaCard() {
    CardLayout l;
    auto& c = *l.card;
    const int speakers = c.addDestination(kComponentSpeakers, "Master");
    l.master = c.addVolume(c.destinationLine(speakers), 0, 87, 60);
    l.pcm = c.addVolume(c.addSource(speakers, "PCM"), 0, 255, 200);
    c.addSource(speakers, "Beep");
    l.cd = c.addVolume(c.addSource(speakers, "CD"), 0, 31, 10);
    const int waveIn = c.addDestination(kComponentWaveIn, "Capture");
    l.selection =
        c.addSelection(c.destinationLine(waveIn), kControlMux, {"Mic", "CD", "Line", "Stereo Mix"}, {1, 0, 0, 0});
    l.sourceVolumes.push_back(c.addVolume(c.addSource(waveIn, "Mic"), 0, 63, 40));
    l.sourceVolumes.push_back(c.addVolume(c.addSource(waveIn, "CD"), 0, 31, 31));
    l.sourceVolumes.push_back(c.addVolume(c.addSource(waveIn, "Line"), 0, 31, 0));
    c.addSource(waveIn, "Stereo Mix");
    l.sourceVolumes.push_back(0);
    return l;
}

CardLayout SwitchCard() {
    CardLayout l;
    auto& c = *l.card;
    const int speakers = c.addDestination(kComponentSpeakers, "Master");
    l.master = c.addVolume(c.destinationLine(speakers), 0, 31, 20);
    const int waveIn = c.addDestination(kComponentWaveIn, "Capture");
    // This selection is mixer-type, so several sources can be on at once: Mic and Line here.
    l.selection = c.addSelection(c.destinationLine(waveIn), kControlMixer, {"Mic", "CD", "Line"}, {1, 0, 1});
    for (const char* name : {"Mic", "CD", "Line"})
        l.sourceVolumes.push_back(c.addVolume(c.addSource(waveIn, name), -10239, 0, -3000));
    return l;
}

FakeMixerInstall::FakeMixerInstall(std::shared_ptr<FakeMixerCard> card) {
    // Each open gives a new handle over the same card, so a change through one handle reaches all
    // the others. The device name is ignored.
    SetMixerOpener([card](const std::string&, std::unique_ptr<MixerDevice>& mixer) {
        mixer = std::make_unique<FakeMixerHandle>(card);
        return kMixerNoError;
    });
}

// Leaves the opener empty when the install ends.
FakeMixerInstall::~FakeMixerInstall() { SetMixerOpener({}); }

NoMixerInstall::NoMixerInstall() {
    // Every open attempt fails, which stands for a system with no mixer.
    SetMixerOpener([](const std::string&, std::unique_ptr<MixerDevice>&) { return kMixerError; });
}

NoMixerInstall::~NoMixerInstall() { SetMixerOpener({}); }

} // namespace velmor::mixertest
