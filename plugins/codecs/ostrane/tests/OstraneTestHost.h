#pragma once
// What Ostrane's end-to-end tests put around it: a program folder with Kestrin.so and PlugIn/Ostrane.so, the real
// document manager, a progress window that records and can cancel, and a script that answers the plug-in's modal
// dialog and boxes as they appear (an unscripted dialog is cancelled, an unscripted box closed).

#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "ProgressWindow.h"
#include "ScriptedPrompts.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ostranetest {

namespace fs = std::filesystem;

class RecordingProgress : public velmor::ProgressWindow {
public:
    std::vector<QString> captions;
    std::vector<int> positions;
    bool cancelOnPosition = false; // psCancelled once a position has been set

    void ShowProgress(int, int, const QString& Caption) override { captions.push_back(Caption); }
    void HideProgress() override {}
    void ResetProgress() override {}
    void SetPosition(int Value) override { positions.push_back(Value); }
    void SetInformation(const QString&) override {}
    int32_t GetState() override { return cancelOnPosition && !positions.empty() ? psCancelled : psRunning; }
};

class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;
    ModalScript();
    void then(Step step) { steps_.push_back(std::move(step)); }
    void press(const char* button);

    std::vector<QString> seen;     // object names of the modal widgets, in order
    std::vector<QString> boxTexts; // texts of message boxes among them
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

class OstraneHost {
public:
    OstraneHost();
    ~OstraneHost();

    fs::path path(const std::string& name) const { return root_ / name; }
    // The active document's samples.
    std::string samples();
    // Opens file with the dialog answered by step (default: Decode! on the whole file).
    bool open(const fs::path& file, ModalScript::Step step = {});

    velmor::test::PlugInTestFolder plugIns{"ostrane"};
    const fs::path root_ = plugIns.root();
    velmor::ScriptedPrompts prompts;
    velmor::test::RecordingWindow window;
    velmor::TWaveObjectManager manager{prompts, &window};
    RecordingProgress progress;
    ModalScript modals;
};

} // namespace ostranetest
