// The conversion library: one processing entry that converts the whole document through the conversion dialog.
#include "MakeFileVersionString.h"
#include "PlugInEntry.h"
#include "PluginExports.h"
#include "ProgramPaths.h"
#include "TDlgConvert.h"

#include <QWidget>

namespace velmor::convert {

namespace {

using sdk::EntryHandlers;
using sdk::ExecuteCall;

// The library's file name, joined to the host's plug-in folder so the about box reports the
// version of that installed file.
constexpr const char* kLibraryFile = "Tessaly.so";

// Only the process flag is set and the file type and extension masks are empty, so the entry is
// offered as a command with its menu texts, tool button hint and glyph, never as a file format.
void describe(TPluginInfoRecord& info) {
    info.Flags = pfProcess;
    info.FileTypeDescription = "";
    info.ExtensionMasks = "";
    info.MenuGroup = "格式";
    info.MenuCaption = "格式转换...";
    info.MenuHint = "转换音频属性";
    info.AboutCaption = "关于格式转换...";
    info.ToolButtonHint = "格式转换";
    info.GlyphName = "Convert";
}

void about(THostProcAboutData& about) {
    // The library the host installed beside itself, whatever file this code was loaded from.
    const ProgramPaths paths = ProgramPaths::ofHostProgram(about.HostExeName.view());
    std::string version;
    // The version text is built by MakeFileVersionString from the full path of the library beside
    // the host program.
    MakeFileVersionString(paths.plugInFolder() + "/" + kLibraryFile, version);
    about.AboutName = "PlugIn Convert for Velmor";
    about.AboutVersion = version;
    about.AboutCopyright = "Copyright (C) The Velmor developers";
    about.AboutComment = "新版本请见 https://velmor.example.org/";
}

// A fresh dialog lives on the stack for each call, so nothing but what the dialog saves itself
// outlives the call; the dialog's answer is the entry's answer.
int32_t execute(ExecuteCall& call) {
    TDlgConvert dialog;
    // Passing the dialog's own window flags keeps it a separate dialog window; without a host
    // window it simply stays without a parent.
    if (auto* parent = static_cast<QWidget*>(call.rec.ParentWindow)) dialog.setParent(parent, dialog.windowFlags());
    return dialog.Execute(call.rec.ProgressCallback, call.wave, call.rec.HostExeName.str(), call.rec.HostCallback,
                          call.rec.Context);
}

// The one handler table that the exported entry is built from.
constexpr EntryHandlers kConvert{.describe = describe, .about = about, .execute = execute};

} // namespace

} // namespace velmor::convert

using velmor::convert::kConvert;
using velmor::sdk::entry;

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(entry<kConvert>)
