/*
 * Presents an ALSA simple mixer as a MixerDevice. Opening loads every element and arranges the
 * active ones into at most two destinations: speakers built from playback elements, and capture
 * built from an enum mux or from capture switches, each with source lines. Controls live in one
 * table addressed by 1-based id, and lines by packed ids. Reads and writes go through a control's
 * elements, and both writes and element callbacks report the control id through notify. The caller
 * polls pollDescriptors and calls dispatch, which runs those callbacks.
 */
#include "AlsaMixer.h"

#include "MixerScale.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace velmor::platform::mixer {

namespace {

// PlaybackVolume and CaptureVolume read one element's volume, CaptureEnum picks one enum item, and
// CaptureSwitches turns several elements' capture switches on or off.
enum class Use { PlaybackVolume, CaptureVolume, CaptureEnum, CaptureSwitches };

struct Control {
    MixerControl info;
    Use use = Use::PlaybackVolume;
    std::vector<snd_mixer_elem_t*> elems; // one, or one per item for capture switches
    // The element's own volume range, filled only for the two volume uses and read by the scale
    // conversions.
    long min = 0, max = 0;
};

struct Line {
    MixerLine info;
    std::vector<size_t> controls; // indexes into the control table
};

struct Destination {
    Line line;
    std::vector<Line> sources;
};

std::string elemName(snd_mixer_elem_t* e) { return snd_mixer_selem_get_name(e); }

// The destination goes in the high 16 bits and the source in the low 16: destination 1, source 2
// is 0x00010002, and destination 0's own line is 0x0000FFFF.
uint32_t lineId(size_t destination, size_t source) { return uint32_t(destination << 16 | source); }
constexpr uint32_t kDestinationLine = 0xFFFF;

class AlsaMixer final : public MixerDevice {
public:
    ~AlsaMixer() override {
        if (mixer_) snd_mixer_close(mixer_);
    }

    // name_ is kept even on failure. A mixer opened but not loaded is closed by the destructor,
    // since mixer_ is already set.
    int open(const std::string& controlName) {
        name_ = controlName;
        if (snd_mixer_open(&mixer_, 0) < 0) return kMixerError;
        if (snd_mixer_attach(mixer_, controlName.c_str()) < 0 ||
            snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 || snd_mixer_load(mixer_) < 0)
            return kMixerError;
        build();
        // A card that yields neither a speakers nor a capture destination counts as a failure.
        return destinations_.empty() ? kMixerError : kMixerNoError;
    }

    std::string name() const override { return name_; }
    int destinationCount() override { return int(destinations_.size()); }

    int destination(int index, MixerLine& line) override {
        // The index is checked against the destination table, so a negative or too large index
        // gives kMixerInvalidLine.
        if (index < 0 || size_t(index) >= destinations_.size()) return kMixerInvalidLine;
        line = destinations_[size_t(index)].line.info;
        return kMixerNoError;
    }

    int source(int destinationIndex, int sourceIndex, MixerLine& line) override {
        if (destinationIndex < 0 || size_t(destinationIndex) >= destinations_.size()) return kMixerInvalidLine;
        const auto& sources = destinations_[size_t(destinationIndex)].sources;
        if (sourceIndex < 0 || size_t(sourceIndex) >= sources.size()) return kMixerInvalidLine;
        line = sources[size_t(sourceIndex)].info;
        return kMixerNoError;
    }

    int controlByType(uint32_t id, uint32_t type, MixerControl& control) override {
        const Line* line = findLine(id);
        if (!line) return kMixerInvalidLine;
        // The first control of that type on the line answers; line ids are matched through
        // findLine.
        for (size_t c : line->controls)
            if (controls_[c].info.controlType == type) {
                control = controls_[c].info;
                return kMixerNoError;
            }
        return kMixerInvalidControl;
    }

    int itemTexts(uint32_t id, std::vector<std::string>& texts) override {
        Control* c = findControl(id);
        if (!c) return kMixerInvalidControl;
        texts.clear();
        if (c->use == Use::CaptureEnum) {
            const int n = snd_mixer_selem_get_enum_items(c->elems[0]);
            for (int i = 0; i < n; ++i) {
                // 63 bytes are offered to the call, so the zeroed last byte keeps the name
                // terminated.
                char buf[64] = {};
                if (snd_mixer_selem_get_enum_item_name(c->elems[0], unsigned(i), sizeof buf - 1, buf) < 0)
                    return kMixerError;
                texts.emplace_back(buf);
            }
        } else if (c->use == Use::CaptureSwitches) {
            // For switches the item texts are the elements' own names, in the order of the
            // control's values.
            for (auto* e : c->elems) texts.push_back(elemName(e));
        } else {
            // Volume controls have no items.
            return kMixerInvalidControl;
        }
        return kMixerNoError;
    }

    int values(uint32_t id, std::vector<uint32_t>& out) override {
        Control* c = findControl(id);
        if (!c) return kMixerInvalidControl;
        out.clear();
        long v = 0;
        switch (c->use) {
        case Use::PlaybackVolume:
            if (snd_mixer_selem_get_playback_volume(c->elems[0], SND_MIXER_SCHN_FRONT_LEFT, &v) < 0) return kMixerError;
            // Only the front-left channel is read, and its value is converted with the range
            // stored in addControl.
            out.push_back(ScaleToMixer(v, c->min, c->max));
            break;
        case Use::CaptureVolume:
            if (snd_mixer_selem_get_capture_volume(c->elems[0], SND_MIXER_SCHN_FRONT_LEFT, &v) < 0) return kMixerError;
            out.push_back(ScaleToMixer(v, c->min, c->max));
            break;
        case Use::CaptureEnum: {
            unsigned item = 0;
            if (snd_mixer_selem_get_enum_item(c->elems[0], SND_MIXER_SCHN_FRONT_LEFT, &item) < 0) return kMixerError;
            // One value per item with the chosen one set: 3 items with item 1 chosen give {0, 1,
            // 0}; an item past the count leaves all zeros.
            out.assign(c->info.itemCount, 0);
            if (item < out.size()) out[item] = 1;
            break;
        }
        case Use::CaptureSwitches:
            for (auto* e : c->elems) {
                int on = 0;
                if (snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) return kMixerError;
                // One 0 or 1 per element, in the same order as itemTexts.
                out.push_back(on ? 1 : 0);
            }
            break;
        }
        return kMixerNoError;
    }

    int setValues(uint32_t id, const std::vector<uint32_t>& in) override {
        Control* c = findControl(id);
        if (!c) return kMixerInvalidControl;
        // Only in[0] is used for volumes, so one value is enough there.
        if (in.empty()) return kMixerError;
        int rc = 0;
        switch (c->use) {
        case Use::PlaybackVolume:
            // The level goes to every channel.
            rc = snd_mixer_selem_set_playback_volume_all(c->elems[0], long(ScaleFromMixer(in[0], c->min, c->max)));
            break;
        case Use::CaptureVolume:
            rc = snd_mixer_selem_set_capture_volume_all(c->elems[0], long(ScaleFromMixer(in[0], c->min, c->max)));
            break;
        case Use::CaptureEnum: {
            // The first nonzero entry chooses: {0, 0, 1} selects item 2.
            const auto chosen = std::find_if(in.begin(), in.end(), [](uint32_t v) { return v != 0; });
            if (chosen == in.end()) return kMixerError; // a single choice cannot choose nothing
            const auto item = unsigned(chosen - in.begin());
            rc = snd_mixer_selem_set_enum_item(c->elems[0], SND_MIXER_SCHN_FRONT_LEFT, item);
            // The other channels follow where the element has them.
            for (int ch = 1; rc >= 0 && ch <= SND_MIXER_SCHN_LAST; ++ch)
                if (snd_mixer_selem_set_enum_item(c->elems[0], snd_mixer_selem_channel_id_t(ch), item) < 0) break;
            break;
        }
        case Use::CaptureSwitches:
            // in[i] sets element i; a shorter input leaves the remaining switches alone, and the
            // first failure stops the loop.
            for (size_t i = 0; i < c->elems.size() && i < in.size() && rc >= 0; ++i)
                rc = snd_mixer_selem_set_capture_switch_all(c->elems[i], in[i] ? 1 : 0);
            break;
        }
        if (rc < 0) return kMixerError;
        // Not every control reports a write back to the writer (PulseAudio's compares with what it last wrote).
        notify(MixerNotice::ControlChange, id);
        return kMixerNoError;
    }

    std::vector<int> pollDescriptors() override {
        // Only the descriptors are passed on; the caller decides what to wait for on them.
        const int n = snd_mixer_poll_descriptors_count(mixer_);
        if (n <= 0) return {};
        std::vector<pollfd> fds{size_t(n), pollfd{}};
        const int got = snd_mixer_poll_descriptors(mixer_, fds.data(), unsigned(n));
        std::vector<int> out;
        // got may be smaller than the count asked for, and only that many entries are kept.
        for (int i = 0; i < got; ++i) out.push_back(fds[size_t(i)].fd);
        return out;
    }

    // Reads pending events, which reach elemEvent for each element that changed.
    void dispatch() override { snd_mixer_handle_events(mixer_); }

private:
    static int elemEvent(snd_mixer_elem_t* elem, unsigned int mask) {
        // Removal and events without a value change are ignored.
        if (mask == SND_CTL_EVENT_MASK_REMOVE || !(mask & SND_CTL_EVENT_MASK_VALUE)) return 0;
        auto* self = static_cast<AlsaMixer*>(snd_mixer_elem_get_callback_private(elem));
        // One element may belong to two controls (a capture switch with its own volume), so every
        // control that uses it is reported.
        for (const auto& c : self->controls_)
            if (std::find(c.elems.begin(), c.elems.end(), elem) != c.elems.end())
                self->notify(MixerNotice::ControlChange, c.info.controlId);
        return 0;
    }

    size_t addControl(Use use, std::vector<snd_mixer_elem_t*> elems, uint32_t type, const std::string& name) {
        Control c;
        c.use = use;
        c.elems = std::move(elems);
        // The id is the table index plus one, which is how findControl maps it back; 0 never names
        // a control.
        c.info.controlId = uint32_t(controls_.size() + 1);
        c.info.controlType = type;
        c.info.name = name;
        if (use == Use::PlaybackVolume) snd_mixer_selem_get_playback_volume_range(c.elems[0], &c.min, &c.max);
        if (use == Use::CaptureVolume) snd_mixer_selem_get_capture_volume_range(c.elems[0], &c.min, &c.max);
        if (use == Use::PlaybackVolume || use == Use::CaptureVolume)
            c.info.steps = uint32_t(std::clamp<long>(c.max - c.min + 1, 1, 65536));
        for (auto* e : c.elems) {
            // Every element of the control points back to this mixer so elemEvent can find the
            // controls.
            snd_mixer_elem_set_callback(e, elemEvent);
            snd_mixer_elem_set_callback_private(e, this);
        }
        controls_.push_back(std::move(c));
        return controls_.size() - 1;
    }

    Line playbackLine(snd_mixer_elem_t* e, uint32_t id) {
        Line l;
        l.info.lineId = id;
        l.info.name = elemName(e);
        // A stereo or surround element counts as 2 channels.
        l.info.channels = snd_mixer_selem_is_playback_mono(e) ? 1 : 2;
        if (snd_mixer_selem_has_playback_volume(e))
            l.controls.push_back(addControl(Use::PlaybackVolume, {e}, kControlVolume, l.info.name + " Volume"));
        l.info.controlCount = uint32_t(l.controls.size());
        return l;
    }

    void buildSpeakers(const std::vector<snd_mixer_elem_t*>& playback) {
        if (playback.empty()) return;
        // A "Master" element with volume is preferred; otherwise the first element with playback
        // volume becomes the destination line.
        auto master = std::find_if(playback.begin(), playback.end(), [](auto* e) {
            return elemName(e) == "Master" && snd_mixer_selem_has_playback_volume(e);
        });
        if (master == playback.end())
            master = std::find_if(playback.begin(), playback.end(),
                                  [](auto* e) { return snd_mixer_selem_has_playback_volume(e) != 0; });
        // No playback volume anywhere means no speakers destination.
        if (master == playback.end()) return;
        const size_t d = destinations_.size();
        Destination dest;
        dest.line = playbackLine(*master, lineId(d, kDestinationLine));
        dest.line.info.componentType = kComponentSpeakers;
        for (auto* e : playback)
            if (e != *master) dest.sources.push_back(playbackLine(e, lineId(d, dest.sources.size())));
        dest.line.info.sourceCount = uint32_t(dest.sources.size());
        destinations_.push_back(std::move(dest));
    }

    snd_mixer_elem_t* captureVolumeNamed(const std::vector<snd_mixer_elem_t*>& all, const std::string& name) {
        for (auto* e : all)
            if (elemName(e) == name && snd_mixer_selem_has_capture_volume(e)) return e;
        return nullptr;
    }

    void addCaptureSource(Destination& dest, size_t d, const std::string& name, snd_mixer_elem_t* volume) {
        Line l;
        l.info.lineId = lineId(d, dest.sources.size());
        l.info.name = name;
        l.info.channels = volume && !snd_mixer_selem_is_capture_mono(volume) ? 2 : 1;
        if (volume) {
            // Sources sharing one element share its control.
            auto same = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) {
                return c.use == Use::CaptureVolume && c.elems[0] == volume;
            });
            l.controls.push_back(same != controls_.end()
                                     ? size_t(same - controls_.begin())
                                     : addControl(Use::CaptureVolume, {volume}, kControlVolume, name + " Volume"));
        }
        l.info.controlCount = uint32_t(l.controls.size());
        dest.sources.push_back(std::move(l));
    }

    void buildWaveIn(const std::vector<snd_mixer_elem_t*>& all) {
        std::vector<snd_mixer_elem_t*> enums, switches;
        for (auto* e : all) {
            if (snd_mixer_selem_is_enum_capture(e))
                enums.push_back(e);
            else if (snd_mixer_selem_has_capture_switch(e))
                switches.push_back(e);
        }
        const size_t d = destinations_.size();
        Destination dest;
        dest.line.info.lineId = lineId(d, kDestinationLine);
        dest.line.info.componentType = kComponentWaveIn;
        dest.line.info.name = "Capture";
        dest.line.info.channels = 2;
        // An enum mux is preferred to switches, and only the first enum element is used.
        if (!enums.empty()) {
            snd_mixer_elem_t* mux = enums.front();
            const size_t c = addControl(Use::CaptureEnum, {mux}, kControlMux, elemName(mux));
            const int n = std::max(0, snd_mixer_selem_get_enum_items(mux));
            controls_[c].info.itemCount = uint32_t(n);
            dest.line.controls.push_back(c);
            // A mux item with no volume element of its own uses the element named "Capture".
            snd_mixer_elem_t* global = captureVolumeNamed(all, "Capture");
            for (int i = 0; i < n; ++i) {
                char buf[64] = {};
                // The item name both names the source and finds a volume element of the same name.
                snd_mixer_selem_get_enum_item_name(mux, unsigned(i), sizeof buf - 1, buf);
                snd_mixer_elem_t* own = captureVolumeNamed(all, buf);
                addCaptureSource(dest, d, buf, own ? own : global);
            }
        } else if (!switches.empty()) {
            // One exclusive switch makes the whole group a mux; otherwise it is a mixer of
            // independent switches.
            const bool exclusive = std::any_of(switches.begin(), switches.end(),
                                               [](auto* e) { return snd_mixer_selem_has_capture_switch_exclusive(e); });
            const size_t c =
                addControl(Use::CaptureSwitches, switches, exclusive ? kControlMux : kControlMixer, "Capture Switches");
            controls_[c].info.itemCount = uint32_t(switches.size());
            dest.line.controls.push_back(c);
            for (auto* e : switches)
                addCaptureSource(dest, d, elemName(e), snd_mixer_selem_has_capture_volume(e) ? e : nullptr);
        } else {
            // With neither a mux nor switches there is no capture destination.
            return;
        }
        dest.line.info.controlCount = uint32_t(dest.line.controls.size());
        dest.line.info.sourceCount = uint32_t(dest.sources.size());
        destinations_.push_back(std::move(dest));
    }

    void build() {
        std::vector<snd_mixer_elem_t*> all, playback;
        for (auto* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
            // Inactive elements are left out of both lists.
            if (!snd_mixer_selem_is_active(e)) continue;
            all.push_back(e);
            // Elements with a playback switch but no volume still become speaker sources.
            if (snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_playback_switch(e)) playback.push_back(e);
        }
        // Speakers come first, so when both exist speakers are destination 0 and capture 1;
        // capture is 0 when there are no speakers.
        buildSpeakers(playback);
        buildWaveIn(all);
    }

    Line* findLine(uint32_t id) {
        for (auto& d : destinations_) {
            if (d.line.info.lineId == id) return &d.line;
            for (auto& s : d.sources)
                if (s.info.lineId == id) return &s;
        }
        return nullptr;
    }

    Control* findControl(uint32_t id) {
        // Ids run from 1 to the table size; 0 and larger ids give nullptr.
        if (id == 0 || id > controls_.size()) return nullptr;
        return &controls_[id - 1];
    }

    std::string name_;
    snd_mixer_t* mixer_ = nullptr;
    std::vector<Control> controls_;
    std::vector<Destination> destinations_;
};

} // namespace

int OpenAlsaMixer(const std::string& controlName, std::unique_ptr<MixerDevice>& mixer) {
    auto m = std::make_unique<AlsaMixer>();
    const int rc = m->open(controlName);
    // On failure the partly opened mixer is destroyed here and the caller's pointer is left
    // unchanged.
    if (rc != kMixerNoError) return rc;
    mixer = std::move(m);
    return kMixerNoError;
}

bool IsPulseControl(const std::string& controlName) {
    snd_ctl_t* ctl = nullptr;
    // SND_CTL_NONBLOCK lets the check return at once.
    if (snd_ctl_open(&ctl, controlName.c_str(), SND_CTL_NONBLOCK) < 0) return false;
    snd_ctl_card_info_t* info = nullptr;
    // The info buffer is on the stack and goes away when this function returns.
    snd_ctl_card_info_alloca(&info);
    bool pulse = false;
    if (snd_ctl_card_info(ctl, info) == 0) {
        const char* driver = snd_ctl_card_info_get_driver(info);
        // The card counts as PulseAudio when its driver name contains "PulseAudio".
        pulse = driver && std::strstr(driver, "PulseAudio");
    }
    snd_ctl_close(ctl);
    return pulse;
}

} // namespace velmor::platform::mixer
