// Ostrane: opens the sound track of video files through GStreamer; it cannot save.
#include "CodecEntry.h"
#include "OstraneOpen.h"
#include "PluginExports.h"

namespace velmor::ostrane {

namespace {

// Declared open-only, so no host asks it to save; one that does is told it failed.
int32_t PluginSaveFile(codecs::CodecCall&, TWaveObjectInfoAndData&) { return prSaveFailed; }

const codecs::CodecDescriptor kOstrane{
    .Flags = pfOpen,
    .FileTypeDescription = "视频文件(*.mpg;*.mpeg;*.avi;*.wmv;*.asf)",
    .ExtensionMasks = "*.mpg;*.mpeg;*.avi;*.wmv;*.asf",
    .AboutCaption = "I/O PlugIn Audio Extractor",
    .AboutName = "PlugIn Audio Extractor for Velmor",
    .AboutComment = "Use GStreamer to extract audio.",
    .OpenTools = {},
    .SaveTools = {},
    .Open = OpenVideoSound,
    .Save = PluginSaveFile,
};

} // namespace

} // namespace velmor::ostrane

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<velmor::codecs::CodecHandlers<velmor::ostrane::kOstrane>>)
