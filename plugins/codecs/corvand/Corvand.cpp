// Corvand: opens MPEG audio files (Layers I to III) through GStreamer and saves documents as MP3 through Debian's
// libmp3lame.
#include "CodecEntry.h"
#include "CorvandOpen.h"
#include "CorvandSave.h"
#include "PluginExports.h"

namespace velmor::corvand {

namespace {

const codecs::CodecDescriptor kCorvand{
    .Flags = pfOpen | pfSave,
    .FileTypeDescription = "MP3音乐及MPEG音频(*.mp3;*.mp2;*.mp1;*.mpga)",
    .ExtensionMasks = "*.mp3;*.mp2;*.mp1;*.mpga",
    .AboutCaption = "I/O PlugIn MPEG Audio (*.mp?)",
    .AboutName = "PlugIn of file type Mpeg Audio (*.mp?) for Velmor",
    .AboutComment = "Power by LAME. LAME is under LGPL. See https://lame.sourceforge.io/",
    .OpenTools = {},
    .SaveTools = {},
    .Open = OpenMP3,
    .Save = SaveMP3,
};

} // namespace

} // namespace velmor::corvand

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<velmor::codecs::CodecHandlers<velmor::corvand::kCorvand>>)
