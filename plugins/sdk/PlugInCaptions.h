#pragma once
// The captions the plug-ins' boxes repeat, written once for every plug-in library (the host has its own set). The
// texts stay byte for byte as they are; a box shows them as given.

namespace velmor::sdk {

inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kWarningCaption = "警告";
inline constexpr const char* kHintCaption = "提示";

} // namespace velmor::sdk
