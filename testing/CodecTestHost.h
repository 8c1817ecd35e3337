#pragma once
// What the end-to-end tests of a codec plug-in put around it: a program folder with PlugIn (the codec library and
// WavIO.so, through which sox-made WAV files open as documents) and BACKEND (links to Debian's tools, or stand-ins),
// the real document manager, a progress window that records and can cancel, and a script that answers the
// plug-in's modal dialogs and boxes as they appear. A plug-in that needs more in its folder (Kestrin.so) gets it
// through furnish, before the manager loads the plug-ins.

#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "ProgressWindow.h"
#include "ScriptedPrompts.h"
#include "SoxMedia.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmor::test {

class CodecRecordingProgress : public ProgressWindow {
public:
    std::vector<QString> captions;
    std::map<QString, std::vector<int>> positionsUnder; // by the caption shown
    int positionsSet = 0;
    // psCancelled once a position has been set under this caption (any caption when empty).
    bool cancelOnPosition = false;
    QString cancelUnder;

    void ShowProgress(int, int, const QString& Caption) override { captions.push_back(Caption); }
    void HideProgress() override {}
    void ResetProgress() override {}
    void SetPosition(int Value) override;
    void SetInformation(const QString&) override {}
    int32_t GetState() override;
    // Forgets what was recorded and any cancel, for a host shared between tests.
    void clear();

private:
    bool cancelled_ = false;
};

// Answers modal widgets in the order they appear; one without a scripted step is rejected (Cancel). Steps run
// queued, so that boxes a step brings up meet the script free to answer them.
class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;
    ModalScript();
    void then(Step step) { steps_.push_back(std::move(step)); }
    // Presses a button of the modal widget by object name.
    void press(const char* button);

    std::vector<QString> seen;     // object names of the modal widgets, in order
    std::vector<QString> boxTexts; // texts of message boxes among them
    // Message boxes are accepted without taking a step, so that a box before the dialog leaves its step waiting.
    bool boxesTakeNoStep = false;
    // Object names of modal widgets left alone and not counted as seen (a progress window).
    std::vector<QString> passOver;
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

class CodecTestHost {
public:
    // library: the codec plug-in's file, installed as soName; wavIO: WavIO's file, or empty for none; tools: names
    // linked from /usr/bin into BACKEND; furnish: called with the program folder before the plug-ins load.
    CodecTestHost(const std::string& library, const std::string& soName, const std::string& wavIO,
                  const std::vector<std::string>& tools,
                  const std::function<void(const std::filesystem::path&)>& furnish = {});
    ~CodecTestHost();

    std::filesystem::path path(const std::string& name) const { return root_ / name; }
    std::filesystem::path backend() const { return root_ / "BACKEND"; }
    std::filesystem::path tempFolder() const { return root_ / "tmp"; }
    // A stand-in tool: a shell script under the tool's name.
    void fakeTool(const std::string& name, const std::string& script) const;

    // Opens file with its dialog answered by step (default: the decode dialog's Decode! on the whole file).
    bool open(const std::filesystem::path& file, ModalScript::Step step = {});
    // Opens a sox-made WAV as a document: in memory, or in a temporary file when inMemory is false.
    bool openWave(const WaveSpec& spec, bool inMemory, const std::string& name = "source.wav");
    // Saves the active document as file with the options dialog answered by button, under a file-size limit of
    // limitBytes when that is not 0 (a limit that cannot be set fails the test).
    bool save(const std::filesystem::path& file, const char* button = "ButtonOK", std::size_t limitBytes = 0);

    // The active document's samples and its information lines.
    std::string samples();
    std::vector<std::string> lines(int list);

    // The tag round trip of a codec that keeps all seven tags: texts no tool may take for options or shell, laid
    // over the active document (the title as another codec left it, under foreignPrefix), and after a reopen each
    // list holding "<prefix><Name>: <text>" while list 4 stays empty.
    struct TagCase {
        int List;
        const char* Name;
        std::string Text;
    };
    static const std::vector<TagCase>& hostileTags();
    void addHostileTags(const std::string& foreignPrefix);
    void expectTagLines(const std::string& prefix);

    PlugInTestFolder plugIns{"codec"};
    const std::filesystem::path root_ = plugIns.root();
    ScriptedPrompts prompts;
    RecordingWindow window;
    TWaveObjectManager manager{prompts, &window};
    CodecRecordingProgress progress;
    ModalScript modals;
};

} // namespace velmor::test
