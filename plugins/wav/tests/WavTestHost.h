#pragma once
// A small host for the WAV plug-in: loads the built library through the program's loader from a private PlugIn
// folder, answers the host services the plug-in uses on one real document, scripts the progress window and keeps
// account of every block it hands out.

#include "PlugInTestFolder.h"
#include "ScriptedPrompts.h"
#include "TPlugInManager.h"
#include "TWaveObject.h"

#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velmor::wavtest {

namespace fs = std::filesystem;

class WavTestHost {
public:
    WavTestHost();
    ~WavTestHost();

    // The folder of this host: the PlugIn folder, the temporary folder and room for test files.
    const fs::path& root() const { return root_; }
    fs::path path(const std::string& name) const { return root_ / name; }
    fs::path tempFolder() const { return root_ / "tmp"; }

    TPluginEntryProc entry() const { return slot_.Entry; }
    const TPluginInfoRecord& info() const { return slot_.Info; }
    const velmor::TPlugInSlot& slot() const { return slot_; }

    // An interface record as the document manager fills it.
    THostPluginInterfaceRecord record(int32_t operation, TWaveObjectInfoAndData* wave);

    // Opens file into a fresh document through the loader's open dispatch, with the host's memory threshold in
    // bytes; the record's Result is returned and the entry's own result stored in entryResult. On success the
    // document adopts the description.
    int32_t open(const fs::path& file, uint32_t threshold);
    // Saves the document under file through the loader's save dispatch.
    int32_t save(const fs::path& file);

    // The document's samples: from memory, or read from its data file.
    std::string samples() const;
    std::vector<std::vector<std::string>> tags() const;

    velmor::ScriptedPrompts prompts;
    velmor::TWaveObject doc{prompts};
    TWaveObjectInfoAndData described{}; // the description after the last open
    std::string reservedDataFile;       // the data file name the last open was handed
    int32_t entryResult = -1;

    // Host service trace.
    std::set<void*> liveBlocks; // blocks handed out and not yet returned or adopted by the document
    bool refuseMemory = false;
    std::vector<std::string> extraInformation;
    std::vector<std::string> messages; // "caption|text" of every box the plug-in asked for
    std::vector<std::vector<std::string>> aboutShown;
    int processMessages = 0;

    // Progress window: the commands in order, the captions shown and the positions; pcGetState answers from
    // states and then psRunning.
    std::deque<int32_t> states;
    std::vector<int32_t> progressCommands;
    std::vector<std::string> progressCaptions;
    std::vector<int32_t> progressPositions;

    static void HostService(void* context, int32_t service, void** data, int32_t* size, int32_t* result);
    static void Progress(int32_t command, void* data, int32_t size, int32_t* result);

private:
    velmor::test::PlugInTestFolder plugIns_{"wav"};
    const fs::path root_ = plugIns_.root();
    velmor::TPlugInManager manager_{prompts};
    velmor::TPlugInSlot slot_{};
};

} // namespace velmor::wavtest
