#pragma once
// A mixer card for tests: lines and controls laid out as real cards have them, volumes kept in the card's own range
// (so the scaling to 0..65535 runs as on a real card), every read and write counted, reads of chosen controls made
// to fail, and changes "from outside" (another program) that notify like the real ones. Notices go out at once, to
// every open handle of the card, for writes through a handle as well as for outside changes.
// installFakeMixer() makes OpenMixer hand out handles to the card; the returned guard puts the real backends back.

#include "Mixer.h"

#include <map>
#include <set>

namespace velmor::mixertest {

using namespace velmor::platform::mixer;

class FakeMixerCard {
public:
    int addDestination(uint32_t componentType, const std::string& name);
    uint32_t addSource(int destination, const std::string& name);
    uint32_t destinationLine(int destination) const;
    uint32_t addVolume(uint32_t lineId, int64_t min, int64_t max, int64_t raw);
    uint32_t addSelection(uint32_t lineId, uint32_t type, std::vector<std::string> items, std::vector<uint32_t> values);

    // Test side: no counting.
    int64_t raw(uint32_t controlId) const { return controls_.at(controlId).raw; }
    std::vector<uint32_t> current(uint32_t controlId) const;
    void outsideChange(uint32_t controlId, const std::vector<uint32_t>& values);
    void outsideRawChange(uint32_t controlId, int64_t raw);
    void failReadsOf(uint32_t controlId) { failing_.insert(controlId); }

    int reads = 0;
    int writes = 0;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> writeLog;

    // What the handles call.
    int destinationCount() const { return int(destinations_.size()); }
    int destination(int index, MixerLine& line) const;
    int source(int destination, int index, MixerLine& line) const;
    int controlByType(uint32_t lineId, uint32_t type, MixerControl& control) const;
    int itemTexts(uint32_t controlId, std::vector<std::string>& texts) const;
    int values(uint32_t controlId, std::vector<uint32_t>& values);
    int setValues(uint32_t controlId, const std::vector<uint32_t>& values);

    struct Listener {
        virtual void changed(uint32_t controlId) = 0;
    };
    std::set<Listener*> listeners;

private:
    struct Control {
        MixerControl info;
        uint32_t lineId = 0;
        int64_t min = 0, max = 0, raw = 0;
        std::vector<std::string> items;
        std::vector<uint32_t> selection;
    };
    struct Destination {
        MixerLine line;
        std::vector<MixerLine> sources;
    };
    const MixerLine* line(uint32_t lineId) const;
    void announce(uint32_t controlId);

    std::vector<Destination> destinations_;
    std::map<uint32_t, Control> controls_;
    std::set<uint32_t> failing_;
};

// The cards the tests use, built as the real ones present themselves.
struct CardLayout {
    std::shared_ptr<FakeMixerCard> card = std::make_shared<FakeMixerCard>();
    uint32_t master = 0, pcm = 0, cd = 0; // speakers: Master, PCM and CD volumes (the beep has none)
    uint32_t selection = 0;               // the recording choice
    std::vector<uint32_t> sourceVolumes;  // per recording source, 0 where it has none
};
// An HDA codec: Master 0..87, PCM 0..255, CD 0..31 and a beep switch; recording through an "Input Source" choice of
// Mic, CD, Line and Stereo Mix (the last without a volume).
CardLayout HdaCard();
// An old card whose capture switches are independent: Mic, CD and Line chosen in any set, each with a volume.
CardLayout SwitchCard();

class FakeMixerInstall {
public:
    explicit FakeMixerInstall(std::shared_ptr<FakeMixerCard> card);
    ~FakeMixerInstall();
    FakeMixerInstall(const FakeMixerInstall&) = delete;
    FakeMixerInstall& operator=(const FakeMixerInstall&) = delete;
};

// A fake that fails to open, as on a machine without any mixer.
class NoMixerInstall {
public:
    NoMixerInstall();
    ~NoMixerInstall();
};

} // namespace velmor::mixertest
