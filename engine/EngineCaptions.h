#pragma once
// The captions the engine's boxes repeat and the name of a document not yet saved, each written once for every area
// of the engine. The texts are the program's own and stay byte for byte as they are; a box shows them as given.

namespace velmor {

inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kFatalErrorCaption = "严重错误";
inline constexpr const char* kRemindCaption = "提醒";
inline constexpr const char* kWarningCaption = "警告";
inline constexpr const char* kUntitled = "未命名";

} // namespace velmor
