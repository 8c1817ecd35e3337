/*
 * Presents a PulseAudio server as the mixer. The default sink is the speakers destination, with
 * the other sinks as its source lines; a "Capture" destination holds a single-choice control over
 * the default source plus one source line per source, and each device line has one volume control.
 * open connects through a threaded main loop, reads that layout once and subscribes to change
 * events. Every query or change locks the loop and runs one server operation to completion through
 * run, with the callbacks writing into members. Server events arrive on the loop's own thread, are
 * queued under a mutex and announced through an eventfd, and dispatch hands them to the notice
 * callback on the caller's thread.
 */
#include "PulseMixer.h"

#include "MixerScale.h"
#include "PulseLibrary.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velmor::platform::mixer {

namespace {

// A sink or source as read at open: the server's index for later requests, its name, and text, the
// description used as line name and item text.
struct Device {
    uint32_t index = PA_INVALID_INDEX;
    std::string name, text;
};

enum class Kind { SinkVolume, SourceVolume, DefaultSource };

// device indexes sinks_ for SinkVolume and sources_ for SourceVolume; a DefaultSource control
// leaves it 0 and covers all sources.
struct Control {
    Kind kind;
    size_t device = 0; // index into sinks_ or sources_
    MixerControl info;
};

// Result slot of readVolume; found stays false when the server answered without a device.
struct Volume {
    pa_cvolume volume{};
    bool found = false;
};

class PulseMixer final : public MixerDevice {
public:
    explicit PulseMixer(const PulseLibrary& library) : pa(library) {}
    // Stopping the loop first ends its thread, so disconnect and unref run with no callback in
    // progress; each step is guarded because open may have failed part-way.
    ~PulseMixer() override {
        if (loop_) pa.threaded_mainloop_stop(loop_);
        if (context_) {
            pa.context_disconnect(context_);
            pa.context_unref(context_);
        }
        if (loop_) pa.threaded_mainloop_free(loop_);
        if (eventFd_ >= 0) close(eventFd_);
    }

    int open() {
        eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        loop_ = pa.threaded_mainloop_new();
        if (eventFd_ < 0 || !loop_) return kMixerError;
        context_ = pa.context_new(pa.threaded_mainloop_get_api(loop_), "Velmor mixer");
        if (!context_) return kMixerError;
        // Every state change signals the loop, waking the wait below to check the state again.
        pa.context_set_state_callback(context_, &PulseMixer::signalLoop, this);
        // Without autospawn, a machine with no running server fails the open instead of starting
        // one.
        if (pa.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return kMixerError;
        if (pa.threaded_mainloop_start(loop_) < 0) return kMixerError;
        // The lock is held from here on; threaded_mainloop_wait releases it while sleeping, so the
        // loop thread can deliver state changes.
        Lock lock(pa, loop_);
        for (;;) {
            const pa_context_state_t state = pa.context_get_state(context_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) return kMixerError;
            pa.threaded_mainloop_wait(loop_);
        }
        if (!readLayout()) return kMixerError;
        // Subscribing only after the layout is built means serverEvent never sees controls_ or the
        // device tables while they change.
        pa.context_set_subscribe_callback(context_, &PulseMixer::serverEvent, this);
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                 PA_SUBSCRIPTION_MASK_SERVER);
        return run(pa.context_subscribe(context_, mask, &PulseMixer::success, this)) ? kMixerNoError : kMixerError;
    }

    std::string name() const override { return "PulseAudio"; }
    int destinationCount() override { return int(destinations_.size()); }

    int destination(int index, MixerLine& line) override {
        if (index < 0 || size_t(index) >= destinations_.size()) return kMixerInvalidLine;
        line = destinations_[size_t(index)];
        return kMixerNoError;
    }

    int source(int d, int s, MixerLine& line) override {
        if (d < 0 || size_t(d) >= destinations_.size()) return kMixerInvalidLine;
        const auto& lines = sourceLines_[size_t(d)];
        if (s < 0 || size_t(s) >= lines.size()) return kMixerInvalidLine;
        line = lines[size_t(s)];
        return kMixerNoError;
    }

    int controlByType(uint32_t lineId, uint32_t type, MixerControl& control) override {
        const auto range = lineControls_.equal_range(lineId);
        // A known line with no matching control falls through to kMixerInvalidControl; only an
        // unknown id gives kMixerInvalidLine.
        if (range.first == range.second && !knownLine(lineId)) return kMixerInvalidLine;
        for (auto it = range.first; it != range.second; ++it)
            if (controls_[it->second].info.controlType == type) {
                control = controls_[it->second].info;
                return kMixerNoError;
            }
        return kMixerInvalidControl;
    }

    int itemTexts(uint32_t id, std::vector<std::string>& texts) override {
        const Control* c = find(id);
        // Items follow the order of sources_, the same order values uses for the selection.
        if (!c || c->kind != Kind::DefaultSource) return kMixerInvalidControl;
        texts.clear();
        for (const auto& s : sources_) texts.push_back(s.text);
        return kMixerNoError;
    }

    int values(uint32_t id, std::vector<uint32_t>& out) override {
        const Control* c = find(id);
        if (!c) return kMixerInvalidControl;
        Lock lock(pa, loop_);
        out.clear();
        if (c->kind == Kind::DefaultSource) {
            // The server info is read again so that the choice reflects a default source changed
            // elsewhere.
            if (!run(pa.context_get_server_info(context_, &PulseMixer::serverInfo, this))) return kMixerError;
            for (const auto& s : sources_) out.push_back(s.name == defaultSource_ ? 1 : 0);
            return kMixerNoError;
        }
        if (!readVolume(*c)) return kMixerError;
        // The channel average is scaled from muted..norm: a volume above norm is clamped and reads
        // 65535, and half of norm reads 32768.
        out.push_back(ScaleToMixer(pa.cvolume_avg(&volume_.volume), PA_VOLUME_MUTED, PA_VOLUME_NORM));
        return kMixerNoError;
    }

    int setValues(uint32_t id, const std::vector<uint32_t>& in) override {
        const Control* c = find(id);
        if (!c) return kMixerInvalidControl;
        if (in.empty()) return kMixerError;
        Lock lock(pa, loop_);
        if (c->kind == Kind::DefaultSource) {
            // Only the first nonzero item counts; any later ones are ignored.
            const auto chosen = std::find_if(in.begin(), in.end(), [](uint32_t v) { return v != 0; });
            const auto i = size_t(chosen - in.begin());
            if (i >= sources_.size()) return kMixerError; // a single choice cannot choose nothing
            return run(pa.context_set_default_source(context_, sources_[i].name.c_str(), &PulseMixer::success, this))
                       ? kMixerNoError
                       : kMixerError;
        }
        // Reading the device again gives its current channel count, so the new volume keeps the
        // device's channel layout.
        if (!readVolume(*c)) return kMixerError;
        pa_cvolume v = volume_.volume;
        const uint32_t index = c->kind == Kind::SinkVolume ? sinks_[c->device].index : sources_[c->device].index;
        const auto raw = pa_volume_t(ScaleFromMixer(in[0], PA_VOLUME_MUTED, PA_VOLUME_NORM));
        // Every channel gets the same value: 65535 becomes PA_VOLUME_NORM, and 32768 becomes
        // 32769, which reads back as 32768.
        pa.cvolume_set(&v, v.channels, raw);
        const bool ok =
            c->kind == Kind::SinkVolume
                ? run(pa.context_set_sink_volume_by_index(context_, index, &v, &PulseMixer::success, this))
                : run(pa.context_set_source_volume_by_index(context_, index, &v, &PulseMixer::success, this));
        return ok ? kMixerNoError : kMixerError;
    }

    std::vector<int> pollDescriptors() override { return {eventFd_}; }

    void dispatch() override {
        uint64_t count = 0;
        // Reading resets the eventfd's counter, so one dispatch covers any number of wake-ups.
        if (read(eventFd_, &count, sizeof count) < 0) count = 0; // nothing was pending
        std::vector<MixerNotice> notices;
        {
            std::lock_guard<std::mutex> guard(pendingMutex_);
            // The whole queue is taken at once and sent after the mutex is released, so
            // serverEvent on the loop thread never waits on the caller's callback.
            notices.swap(pending_);
        }
        for (const auto& n : notices) notify(n.kind, n.id);
    }

private:
    // Holds the main loop's lock for a scope; callbacks run on the loop thread only while no
    // caller holds it.
    struct Lock {
        Lock(const PulseLibrary& pa, pa_threaded_mainloop* loop) : pa(pa), loop(loop) {
            pa.threaded_mainloop_lock(loop);
        }
        ~Lock() { pa.threaded_mainloop_unlock(loop); }
        const PulseLibrary& pa;
        pa_threaded_mainloop* loop;
    };

    // Waits, with the loop locked, until the operation ends; false when it could not be started or the server is gone.
    bool run(pa_operation* op) {
        if (!op) return false;
        failed_ = false; // the callback cannot run before the wait gives the lock up
        while (pa.operation_get_state(op) == PA_OPERATION_RUNNING) pa.threaded_mainloop_wait(loop_);
        pa.operation_unref(op);
        // An operation also stops running when the connection fails, so the context's state is
        // checked along with failed_.
        return PA_CONTEXT_IS_GOOD(pa.context_get_state(context_)) && !failed_;
    }

    static void signalLoop(pa_context*, void* self) { static_cast<PulseMixer*>(self)->signal(); }
    static void success(pa_context*, int ok, void* self) {
        auto* m = static_cast<PulseMixer*>(self);
        // A zero from the server marks failure, which run reads after the wait.
        m->failed_ = !ok;
        m->signal();
    }

    // Queries run one at a time under the loop's lock, so their results go to members; each callback signals.
    static PulseMixer* self(void* p) { return static_cast<PulseMixer*>(p); }
    void signal() { pa.threaded_mainloop_signal(loop_, 0); }

    static void serverInfo(pa_context*, const pa_server_info* info, void* p) {
        if (info) {
            // Null names become empty strings; a null info leaves both defaults as they were.
            self(p)->defaultSink_ = info->default_sink_name ? info->default_sink_name : "";
            self(p)->defaultSource_ = info->default_source_name ? info->default_source_name : "";
        }
        self(p)->signal();
    }
    static void sinkList(pa_context*, const pa_sink_info* info, int eol, void* p) {
        // Called once per device and a last time with eol set; each call signals, and run keeps
        // waiting until the operation is done.
        if (!eol && info) self(p)->sinks_.push_back({info->index, info->name, info->description});
        self(p)->signal();
    }
    static void sourceList(pa_context*, const pa_source_info* info, int eol, void* p) {
        if (!eol && info) self(p)->sources_.push_back({info->index, info->name, info->description});
        self(p)->signal();
    }
    static void sinkVolume(pa_context*, const pa_sink_info* info, int eol, void* p) {
        if (!eol && info) self(p)->volume_ = {info->volume, true};
        self(p)->signal();
    }
    static void sourceVolume(pa_context*, const pa_source_info* info, int eol, void* p) {
        if (!eol && info) self(p)->volume_ = {info->volume, true};
        self(p)->signal();
    }

    bool readVolume(const Control& c) {
        // Cleared first so that a volume from an earlier read cannot count as found.
        volume_ = {};
        const bool ok = c.kind == Kind::SinkVolume
                            ? run(pa.context_get_sink_info_by_index(context_, sinks_[c.device].index,
                                                                    &PulseMixer::sinkVolume, this))
                            : run(pa.context_get_source_info_by_index(context_, sources_[c.device].index,
                                                                      &PulseMixer::sourceVolume, this));
        // found is false when the device's index is no longer on the server, so its volume could
        // not be read.
        return ok && volume_.found;
    }

    static void serverEvent(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* self) {
        auto* m = static_cast<PulseMixer*>(self);
        // Only changes are announced; devices that appear or go away do not alter the layout,
        // which stays as open read it.
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE) return;
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        std::vector<MixerNotice> notices;
        // Runs on the loop thread; controls_ and the device tables are complete before subscribing
        // and are not changed afterwards.
        for (const auto& c : m->controls_) {
            // Any server event may mean a new default source, so it flags the selection control.
            const bool hit = (facility == PA_SUBSCRIPTION_EVENT_SINK && c.kind == Kind::SinkVolume &&
                              m->sinks_[c.device].index == index) ||
                             (facility == PA_SUBSCRIPTION_EVENT_SOURCE && c.kind == Kind::SourceVolume &&
                              m->sources_[c.device].index == index) ||
                             (facility == PA_SUBSCRIPTION_EVENT_SERVER && c.kind == Kind::DefaultSource);
            if (hit) notices.push_back({MixerNotice::ControlChange, c.info.controlId});
        }
        if (notices.empty()) return;
        {
            std::lock_guard<std::mutex> guard(m->pendingMutex_);
            m->pending_.insert(m->pending_.end(), notices.begin(), notices.end());
        }
        // Each write adds to the eventfd's counter, keeping the descriptor readable until dispatch
        // reads it.
        const uint64_t one = 1;
        if (write(m->eventFd_, &one, sizeof one) < 0) return; // the counter is full: a wake-up is pending anyway
    }

    static void disambiguate(std::vector<Device>& devices) {
        // A device with no description reads as its server name alone; a description the count
        // finds more than once gets the name in parentheses, as in "Speakers (sink1)".
        for (auto& d : devices) {
            const auto same =
                std::count_if(devices.begin(), devices.end(), [&](const Device& o) { return o.text == d.text; });
            if (same > 1 || d.text.empty())
                d.text += (d.text.empty() ? "" : " (") + d.name + (d.text.empty() ? "" : ")");
        }
    }

    uint32_t addControl(Kind kind, size_t device, uint32_t type, uint32_t lineId, const std::string& name) {
        Control c{kind, device, {}};
        // Identifiers count from 1 in insertion order, so find maps an id to controls_[id - 1] and
        // 0 is never a control.
        c.info.controlId = uint32_t(controls_.size() + 1);
        c.info.controlType = type;
        c.info.name = name;
        // A volume has one step per raw value from muted to norm; the selection has no steps.
        c.info.steps = kind == Kind::DefaultSource ? 0 : PA_VOLUME_NORM + 1;
        controls_.push_back(c);
        lineControls_.emplace(lineId, controls_.size() - 1);
        return c.info.controlId;
    }

    MixerLine deviceLine(uint32_t id, const Device& d, Kind kind, size_t device) {
        MixerLine line;
        line.lineId = id;
        line.name = d.text;
        // Every device line reports two channels and one control, its volume.
        line.channels = 2;
        line.controlCount = 1;
        addControl(kind, device, kControlVolume, id, d.text + " Volume");
        return line;
    }

    bool readLayout() {
        if (!run(pa.context_get_server_info(context_, &PulseMixer::serverInfo, this)) ||
            !run(pa.context_get_sink_info_list(context_, &PulseMixer::sinkList, this)) ||
            !run(pa.context_get_source_info_list(context_, &PulseMixer::sourceList, this)))
            return false;
        // The default sink first: it is the speakers' own line.
        std::stable_partition(sinks_.begin(), sinks_.end(), [&](const Device& d) { return d.name == defaultSink_; });
        // When no sink has the default name, the partition changes nothing and the server's first
        // sink becomes the speakers.
        disambiguate(sinks_);
        disambiguate(sources_);
        if (!sinks_.empty()) {
            const auto d = uint32_t(destinations_.size());
            // Line ids put the destination index in the high 16 bits, 0xFFFF for the destination
            // itself and the position for each source. With two extra sinks, the speakers are
            // 0xFFFF and their sources 0x0000 and 0x0001.
            MixerLine speakers = deviceLine(d << 16 | 0xFFFF, sinks_[0], Kind::SinkVolume, 0);
            speakers.componentType = kComponentSpeakers;
            std::vector<MixerLine> lines;
            for (size_t i = 1; i < sinks_.size(); ++i)
                lines.push_back(deviceLine(d << 16 | uint32_t(i - 1), sinks_[i], Kind::SinkVolume, i));
            speakers.sourceCount = uint32_t(lines.size());
            destinations_.push_back(speakers);
            sourceLines_.push_back(std::move(lines));
        }
        if (!sources_.empty()) {
            // The capture destination is index 1 after the speakers, or 0 when the server has no
            // sink, giving it the id 0x1FFFF or 0xFFFF.
            const auto d = uint32_t(destinations_.size());
            MixerLine waveIn;
            waveIn.lineId = d << 16 | 0xFFFF;
            waveIn.componentType = kComponentWaveIn;
            waveIn.name = "Capture";
            waveIn.channels = 2;
            waveIn.controlCount = 1;
            // This line carries only the selection, whose items are the sources in order; mux - 1
            // is its index in controls_.
            const uint32_t mux = addControl(Kind::DefaultSource, 0, kControlMux, waveIn.lineId, "Default Source");
            controls_[mux - 1].info.itemCount = uint32_t(sources_.size());
            std::vector<MixerLine> lines;
            for (size_t i = 0; i < sources_.size(); ++i)
                lines.push_back(deviceLine(d << 16 | uint32_t(i), sources_[i], Kind::SourceVolume, i));
            waveIn.sourceCount = uint32_t(lines.size());
            destinations_.push_back(waveIn);
            sourceLines_.push_back(std::move(lines));
        }
        // A server with neither sinks nor sources fails the open.
        return !destinations_.empty();
    }

    bool knownLine(uint32_t id) const {
        for (size_t d = 0; d < destinations_.size(); ++d) {
            if (destinations_[d].lineId == id) return true;
            for (const auto& l : sourceLines_[d])
                if (l.lineId == id) return true;
        }
        return false;
    }

    const Control* find(uint32_t id) const {
        // 0 and ids past the last control are rejected before the 1-based id becomes an index.
        if (id == 0 || id > controls_.size()) return nullptr;
        return &controls_[id - 1];
    }

    const PulseLibrary& pa; // named as the C prefix it stands for: pa.context_new is pa_context_new
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    int eventFd_ = -1;
    // Outcome of the last success callback, reset by run before each wait.
    bool failed_ = false;
    std::string defaultSink_, defaultSource_;
    Volume volume_;
    std::vector<Device> sinks_, sources_;
    std::vector<Control> controls_;
    // Line id to index in controls_; one line may hold several entries.
    std::multimap<uint32_t, size_t> lineControls_;
    std::vector<MixerLine> destinations_;
    std::vector<std::vector<MixerLine>> sourceLines_;
    // Guards pending_, which serverEvent writes on the loop thread and dispatch takes on the
    // caller's thread.
    std::mutex pendingMutex_;
    std::vector<MixerNotice> pending_;
};

} // namespace

int OpenPulseMixer(std::unique_ptr<MixerDevice>& mixer) {
    const PulseLibrary* pa = LoadPulseLibrary();
    if (!pa) return kMixerError; // as when no server answers: callers fall back to ALSA or report it
    auto m = std::make_unique<PulseMixer>(*pa);
    const int rc = m->open();
    // On a failed open, m is destroyed here, which stops the loop and releases whatever open had
    // created.
    if (rc != kMixerNoError) return rc;
    mixer = std::move(m);
    return kMixerNoError;
}

} // namespace velmor::platform::mixer
