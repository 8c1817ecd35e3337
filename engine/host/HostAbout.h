#pragma once
// The answer to host service hsShowAbout: a plug-in's about texts shown in the program's about box. The box is a
// widget of the program, registered here; the engine only reads the record.

#include <QString>

#include <functional>

namespace velmor {

using ShowAboutHandler =
    std::function<void(const QString& Name, const QString& Version, const QString& Copyright, const QString& Comment)>;

void SetShowAboutHandler(ShowAboutHandler Handler);

// Data is the THostProcAboutData the plug-in filled (the Data of hsShowAbout). Does nothing for nil or without a box.
void AnswerShowAbout(const void* Data);

} // namespace velmor
