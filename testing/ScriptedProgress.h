#pragma once
// The host's progress window as a test scripts it: every command a plug-in sends is logged, and the state a plug-in
// polls comes from the script - the user cancels once a position at or past a percent was shown, or pauses there
// for some polls and then resumes or cancels. Like the real window it keeps a cancel until it is shown again or
// reset. Installed as the program's progress window for as long as it lives.

#include "ProgressWindow.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmor::test {

class ScriptedProgress : public ProgressWindow {
public:
    struct Command {
        enum Kind { Show, Hide, Reset, Position, Text, Poll } kind;
        int value = 0; // the position, or the state a poll answered
        QString text;  // the caption of Show, the text of Text
        bool operator==(const Command&) const = default;
    };
    enum class AfterPause { Resume, Cancel };

    ScriptedProgress();
    ~ScriptedProgress() override;
    ScriptedProgress(const ScriptedProgress&) = delete;
    ScriptedProgress& operator=(const ScriptedProgress&) = delete;

    // The user presses Cancel once a position >= percent has been shown.
    void cancelAt(int percent) { cancelAt_ = percent; }
    // The user presses Cancel at the first poll after this text was set.
    void cancelAfterText(const QString& text) { cancelAfterText_ = text; }
    // The user presses Pause once a position >= percent has been shown; polls answer psPaused that many times,
    // then the user resumes or cancels.
    void pauseAt(int percent, int polls, AfterPause after) {
        pauseAt_ = percent;
        pausePolls_ = polls;
        afterPause_ = after;
    }

    const std::vector<Command>& log() const { return log_; }
    std::vector<int> positions() const;
    std::vector<QString> texts() const;
    bool visible() const { return visible_; }
    void clear() { log_.clear(); }

    void ShowProgress(int Min, int Max, const QString& Caption) override;
    void HideProgress() override;
    void ResetProgress() override;
    void SetPosition(int Value) override;
    void SetInformation(const QString& Text) override;
    int32_t GetState() override;

private:
    std::vector<Command> log_;
    std::optional<int> cancelAt_, pauseAt_;
    std::optional<QString> cancelAfterText_;
    bool textSeen_ = false;
    int pausePolls_ = 0;
    AfterPause afterPause_ = AfterPause::Resume;
    int state_ = 0;
    int shownMax_ = -1;
    bool visible_ = false;
};

} // namespace velmor::test
