#pragma once
// The whole program around an effect, without its main window: a private program folder whose PlugIn folder holds
// the real effect library, the real document manager with its loader, host services and undo store, documents made
// from given PCM bytes in memory or in a temporary file (windows of the document's own size), the scripted progress
// window and prompts, and a user who answers the next modal dialog or box from a timer.
//
// Effects are run by their ordinal in the library, as the menu item of their slot runs them; run() answers what
// the effect returned to the host. Failures of the set-up fail the test at the call.

#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "TWaveObjectManager.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace velmor::test {

class EffectTestHost {
public:
    // library: the file name of the effect library in the build's PlugIn folder; ui receives its menus and buttons.
    explicit EffectTestHost(const std::string& library = "Quillet.so", PlugInUI* ui = nullptr);
    ~EffectTestHost();

    // A new active document holding pcm; the data lies in memory or in a temporary file.
    int open(const std::vector<uint8_t>& pcm, const TWaveFormatRecord& format, bool inMemory);
    void select(uint32_t start, uint32_t length);
    // Closes the active document, not saving it.
    void close();
    // The user has told the size question once and for all to decline undo, or to record it however large.
    void declineUndo(bool decline);

    // From now on the host answers this service with Result 1 and does nothing, once it has served it `after` times
    // (counted from this call).
    void refuseService(int32_t service, int after = 0);
    void acceptServices() { refused_.clear(); }

    // Runs the effect of this ordinal on the active document; the result the effect gave the host.
    int32_t run(int ordinal);
    int slotOf(int ordinal) const { return ordinal; } // the library is the only one loaded
    // Calls the entry of this ordinal as a host of another interface version (2) would, with an execute record over
    // the active document; the entry's answer, and the Result the record came back with in recordResult.
    int32_t executeAsOtherVersion(int ordinal, int32_t& recordResult);

    std::vector<uint8_t> data() const;
    TWaveObject& document() const { return *manager.ActiveWave(); }

    // The next modal window (dialog or box) is handed to answer as soon as it shows; returns at once.
    void whenModal(std::function<void(QWidget*)> answer);
    // Clicks the push button of this object name or text in a modal window.
    static void click(QWidget* window, const QString& nameOrText);
    // The text of a message box; empty for any other window.
    static QString boxText(QWidget* window);

    const std::filesystem::path& root() const { return folder_.root(); }
    std::string presetsFile() const;

    PlugInTestFolder folder_;
    ScriptedPrompts prompts;
    RecordingWindow window;
    ScriptedProgress progress;
    TWaveObjectManager manager{prompts, &window};
    // Texts of the message boxes answered by whenModal, in order.
    QStringList boxes;

private:
    static void filterService(void* context, int32_t service, void** data, int32_t* size, int32_t* result);

    int opened_ = 0;
    std::map<int32_t, int> refused_; // service -> calls still served
    THostPluginInterfaceRecord filtered_{};
    bool wrapped_ = false;
};

// PCM helpers for effect tests.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
std::vector<int16_t> samples16(const std::vector<uint8_t>& bytes);
// Bytes of a deterministic noise, seeded.
std::vector<uint8_t> noiseBytes(size_t count, uint32_t seed);

} // namespace velmor::test
