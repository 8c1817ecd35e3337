#pragma once
// What the FLAC plug-in's end-to-end tests put around it: a program folder with PlugIn (Mirrow.so and WavIO.so) and
// BACKEND (links to Debian's flac and metaflac, or stand-ins), the real document manager, a progress window that
// records and can cancel, and a script that answers the plug-in's modal dialogs and boxes as they appear.

#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "ProgressWindow.h"
#include "ScriptedPrompts.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mirrowtest {

namespace fs = std::filesystem;

class RecordingProgress : public velmor::ProgressWindow {
public:
    std::vector<QString> captions;
    std::vector<int> positions;
    std::map<QString, std::vector<int>> positionsUnder; // by the caption shown
    bool cancelOnPosition = false;                      // psCancelled once a position has been set

    void ShowProgress(int, int, const QString& Caption) override { captions.push_back(Caption); }
    void HideProgress() override {}
    void ResetProgress() override {}
    void SetPosition(int Value) override {
        positions.push_back(Value);
        if (!captions.empty()) positionsUnder[captions.back()].push_back(Value);
    }
    void SetInformation(const QString&) override {}
    int32_t GetState() override;
};

// Answers modal widgets in the order they appear; one without a scripted step is rejected (Cancel).
class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;
    ModalScript();
    void then(Step step) { steps_.push_back(std::move(step)); }
    // Presses a button of the modal widget by object name.
    void press(const char* button);

    std::vector<QString> seen;     // object names of the modal widgets, in order
    std::vector<QString> boxTexts; // texts of message boxes among them
    bool allUsed() const { return steps_.empty(); }
    void clear() {
        steps_.clear();
        seen.clear();
        boxTexts.clear();
    }

private:
    void poll();
    QTimer timer_;
    QPointer<QWidget> last_;
    std::deque<Step> steps_;
};

class MirrowHost {
public:
    // tools: names to link from /usr/bin into BACKEND.
    explicit MirrowHost(const std::vector<std::string>& tools = {"flac", "metaflac"});
    ~MirrowHost();

    fs::path path(const std::string& name) const { return root_ / name; }
    fs::path backend() const { return root_ / "BACKEND"; }
    // A stand-in tool: a shell script under the tool's name.
    void fakeTool(const std::string& name, const std::string& script) const;

    // The active document's samples and its information lines.
    std::string samples();
    std::vector<std::string> lines(int list);

    velmor::test::PlugInTestFolder plugIns{"mirrow"};
    const fs::path root_ = plugIns.root();
    velmor::ScriptedPrompts prompts;
    velmor::test::RecordingWindow window;
    velmor::TWaveObjectManager manager{prompts, &window};
    RecordingProgress progress;
    ModalScript modals;
};

} // namespace mirrowtest
