#pragma once
// The entry of a codec I/O library made from its descriptor: what it reports for pmGetInfo and pmAbout, which
// outside tools each operation needs, and its open and save workers. A codec library writes its descriptor and
// workers and exports entry<CodecHandlers<Descriptor>>.
//
// Rules: on pmExecute the tools of the operation are checked first (missing: a box and 1), then the data kind (not a
// document: 255), then the worker runs with a CodecCall; any other operation gives 1. The SDK's exception barrier
// turns anything thrown into the failure code.

#include "CodecCall.h"
#include "PlugInEntry.h"

#include <string_view>
#include <vector>

namespace velmor::codecs {

struct CodecDescriptor {
    uint32_t Flags;
    const char* FileTypeDescription;
    const char* ExtensionMasks;
    const char* AboutCaption;
    const char* AboutName;
    const char* AboutComment;
    std::vector<std::string_view> OpenTools, SaveTools;
    int32_t (*Open)(CodecCall& call, TWaveObjectInfoAndData& wave);
    int32_t (*Save)(CodecCall& call, TWaveObjectInfoAndData& wave);
};

void DescribeCodec(const CodecDescriptor& codec, TPluginInfoRecord& info);
void AboutCodec(const CodecDescriptor& codec, THostProcAboutData& about);
int32_t PrecheckCodec(const CodecDescriptor& codec, THostPluginInterfaceRecord& rec);
int32_t ExecuteCodec(const CodecDescriptor& codec, sdk::ExecuteCall& call);

template <const CodecDescriptor& Codec>
inline constexpr sdk::EntryHandlers CodecHandlers{
    .describe = [](TPluginInfoRecord& info) { DescribeCodec(Codec, info); },
    .about = [](THostProcAboutData& about) { AboutCodec(Codec, about); },
    .execute = [](sdk::ExecuteCall& call) { return ExecuteCodec(Codec, call); },
    .precheck = [](THostPluginInterfaceRecord& rec) { return PrecheckCodec(Codec, rec); },
};

} // namespace velmor::codecs
