/*
 * The constructor installs the object as the program's progress window, and the destructor removes
 * it only if it is still installed. Each command is appended to the log. SetPosition tracks the
 * highest position shown, which GetState compares with the scripted percents, and every poll is
 * logged with the state it returned.
 */
#include "ScriptedProgress.h"

#include "VelmorPlugInCommon.h"

namespace velmor::test {

ScriptedProgress::ScriptedProgress() { SetProgressWindow(this); }

ScriptedProgress::~ScriptedProgress() {
    // Checking first means a progress window installed later is not removed by this one's
    // destructor.
    if (CurrentProgressWindow() == this) SetProgressWindow(nullptr);
}

std::vector<int> ScriptedProgress::positions() const {
    std::vector<int> out;
    for (const Command& c : log_)
        if (c.kind == Command::Position) out.push_back(c.value);
    return out;
}

std::vector<QString> ScriptedProgress::texts() const {
    std::vector<QString> out;
    for (const Command& c : log_)
        if (c.kind == Command::Text) out.push_back(c.text);
    return out;
}

void ScriptedProgress::ShowProgress(int, int, const QString& Caption) {
    log_.push_back({Command::Show, 0, Caption});
    visible_ = true;
    state_ = psRunning;
}

void ScriptedProgress::HideProgress() {
    log_.push_back({Command::Hide, 0, {}});
    visible_ = false;
}

void ScriptedProgress::ResetProgress() {
    log_.push_back({Command::Reset, 0, {}});
    state_ = psRunning;
}

void ScriptedProgress::SetPosition(int Value) {
    log_.push_back({Command::Position, Value, {}});
    // shownMax_ starts at -1, so cancelAt(0) fires only after some position has been shown.
    shownMax_ = std::max(shownMax_, Value);
}

void ScriptedProgress::SetInformation(const QString& Text) {
    log_.push_back({Command::Text, 0, Text});
    if (cancelAfterText_ && Text == *cancelAfterText_) textSeen_ = true;
}

int32_t ScriptedProgress::GetState() {
    // A cancel sticks: polls keep answering psCancelled until ShowProgress or ResetProgress sets
    // psRunning again.
    if (state_ != psCancelled) {
        // With pauseAt(50, 2, Cancel), the first poll after position 50 answers paused, the second
        // lowers pausePolls_ to 1 and still answers paused, and the third answers cancelled.
        if (pauseAt_ && shownMax_ >= *pauseAt_) {
            pauseAt_.reset();
            state_ = psPaused;
        } else if (state_ == psPaused) {
            if (pausePolls_ > 1) {
                --pausePolls_;
            } else {
                state_ = afterPause_ == AfterPause::Resume ? psResumed : psCancelled;
            }
        } else if (cancelAt_ && shownMax_ >= *cancelAt_) {
            cancelAt_.reset();
            state_ = psCancelled;
        } else if (textSeen_) {
            textSeen_ = false;
            cancelAfterText_.reset();
            state_ = psCancelled;
        }
    }
    log_.push_back({Command::Poll, state_, {}});
    return state_;
}

} // namespace velmor::test
