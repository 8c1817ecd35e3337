#pragma once
// Where voice activation, cue marks, the recording schedule and the CD player plug into the recording dialog. The
// dialog builds bands 4 to 6 empty (captions and object names set) and an empty, disabled CD group in band 1; an
// extension attached with TDlgRecord::setExtension fills them in build() and is called at the dialog's fixed
// points below, always on the user-interface thread. Without an extension the dialog records plainly: no schedule
// runs, no cue is added, voice activation stays off. Every method has a do-nothing default.

#include "RecordingSession.h"

#include <string>

namespace velmor {

class TDlgRecord;

class TRecordExtension {
public:
    virtual ~TRecordExtension() = default;

    // Once, when attached: fill the band pages and the CD group (TDlgRecord::BandVoice, ... , GroupBoxCDPlayer).
    virtual void build(TDlgRecord&) {}
    // Execute, before showing: the schedule's pickers set to now, the cue-list view refreshed.
    virtual void executeBegin() {}
    // FormShow: the voice-activation and auto-cue boxes applied, the CD player opened, the voice presets loaded,
    // their handlers run once.
    virtual void formShow() {}
    // FormClose (not refused): the CD player stopped and closed, the voice presets saved.
    virtual void formClose() {}

    // A schedule runs: Stop cancels it instead (and the schedule calls Stop again), Ready's bad name stays silent.
    virtual bool scheduleRunning() const { return false; }
    virtual void cancelSchedule() {}

    // Start applies the voice options first (the first of its three "应用" handlers).
    virtual void applyVoiceOptions() {}
    // Ready succeeded (locked = true) or the recording finished (false): the CD synchronisation box follows.
    virtual void setLocked(bool) {}
    // After the dialog's own part of Start, Pause and Stop (cue marks by action, the noise-measuring button).
    virtual void started() {}
    virtual void paused() {}
    virtual void stopped() {}
    // RecordingFinished, after the controls are unlocked.
    virtual void finished() {}
    // The engine's notices, on the user-interface thread: what the capture thread decided for each buffer (sound,
    // kept, the length so far: automatic cue marks by volume) and the measured noise level's text.
    virtual void bufferProcessed(const record::RecordBufferNotice&) {}
    virtual void showNoise(const std::string&) {}
    // TimerRecordingTimer step 4: the cue-list view refreshed while automatic marks by volume are on.
    virtual void timerTick() {}
    // The simple layout turns voice activation off.
    virtual void simpleLayout() {}
};

} // namespace velmor
