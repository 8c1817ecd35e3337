#pragma once
// What the program makes of a temporary recording: the real document manager, with this build's WAV plug-in
// (VELMOR_WAVIO_PLUGIN) in a private plug-in folder, adopts it as a new document, whose data is read back.

#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "TDlgRecord.h"
#include "TWaveObjectManager.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor::recorddialogtest {

// The data of the document adopted from r, its temporary files in tempDir; empty, with a failure, when the manager
// does not adopt it. name names the plug-in folder.
inline std::string adoptedRecording(velmor::Prompts& prompts, const velmor::TRecordExecuteResult& r,
                                    const std::string& tempDir, const std::string& name) {
    velmor::test::PlugInTestFolder plugIns(name);
    plugIns.addLibrary(VELMOR_WAVIO_PLUGIN, "WavIO.so");
    velmor::test::RecordingWindow window;
    velmor::TWaveObjectManager manager(prompts, &window);
    manager.FTempDir = tempDir;
    if (!manager.Initialize(plugIns.plugIn().string()) || !manager.NewFromRecording(r.FileName, r.Format)) {
        ADD_FAILURE() << "the document manager did not adopt " << r.FileName;
        return {};
    }
    const velmor::TWaveObject& w = *manager.ActiveWave();
    std::string data = w.FInMemory ? std::string(reinterpret_cast<const char*>(w.FData), size_t(w.FDataLength))
                                   : velmor::test::readFile(w.FDataFileName).substr(0, size_t(w.FDataLength));
    manager.Finalize();
    return data;
}

} // namespace velmor::recorddialogtest
