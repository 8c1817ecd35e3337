/*
 * Maps a codec's descriptor onto the SDK entry points. DescribeCodec and AboutCodec fill the info
 * and about records from the descriptor's texts, and the version comes from the library's own
 * module file. PrecheckCodec checks the tools of an open or save with a short-lived CodecCall.
 * ExecuteCodec builds a CodecCall and hands it to the matching worker.
 */
#include "CodecEntry.h"

#include "MakeFileVersionString.h"
#include "OwnModule.h"

namespace velmor::codecs {

void DescribeCodec(const CodecDescriptor& codec, TPluginInfoRecord& info) {
    info.Flags = codec.Flags;
    info.FileTypeDescription = codec.FileTypeDescription;
    info.ExtensionMasks = codec.ExtensionMasks;
    // The group is fixed for every codec, and the menu caption, hints and glyph are left blank.
    info.MenuGroup = "About I/O Plugins";
    info.MenuCaption = "";
    info.MenuHint = "";
    info.AboutCaption = codec.AboutCaption;
    info.ToolButtonHint = "";
    info.GlyphName = "";
}

void AboutCodec(const CodecDescriptor& codec, THostProcAboutData& about) {
    std::string version;
    MakeFileVersionString(sdk::ownModulePath(), version);
    about.AboutName = codec.AboutName;
    about.AboutVersion = version;
    about.AboutCopyright = "Copyright (C) The Velmor developers";
    about.AboutComment = codec.AboutComment;
}

int32_t PrecheckCodec(const CodecDescriptor& codec, THostPluginInterfaceRecord& rec) {
    // Only open and save have tool lists, and any other operation fails here.
    const std::vector<std::string_view>* tools = rec.Operation == poOpen   ? &codec.OpenTools
                                                 : rec.Operation == poSave ? &codec.SaveTools
                                                                           : nullptr;
    if (!tools) return prFailed;
    const CodecCall call(rec);
    return call.ToolsPresent(*tools) ? prOK : prFailed;
}

int32_t ExecuteCodec(const CodecDescriptor& codec, sdk::ExecuteCall& call) {
    // Without a document to work on, the call fails before any CodecCall exists.
    if (!call.wave) return prFailed;
    CodecCall codecCall(call.rec);
    switch (call.rec.Operation) {
    case poOpen:
        // A descriptor that leaves a worker null fails that operation instead of calling through a
        // null pointer.
        return codec.Open ? codec.Open(codecCall, *call.wave) : prFailed;
    case poSave:
        return codec.Save ? codec.Save(codecCall, *call.wave) : prFailed;
    default:
        return prFailed;
    }
}

} // namespace velmor::codecs
