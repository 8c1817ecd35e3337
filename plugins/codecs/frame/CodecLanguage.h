#pragma once
// The language of the codec plug-ins' dialogs and boxes, the Help box every dialog shows, the box for a missing tool
// and the options file. Dialogs are designed in English; on a Chinese system (the system locale's language) they
// switch their texts to Chinese at creation. Tests choose the language with SetChineseOverride instead of the
// locale. The boxes go through the prompts service, which tests can script.

#include "Prompts.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace velmor::codecs {

// True on a Chinese system, or as overridden.
bool UseChinese();
// nullopt: ask the system again.
void SetChineseOverride(std::optional<bool> chinese);

// The prompts the codec dialogs and boxes use: real boxes owned by the parent window, unless a test set its own.
Prompts& CodecPrompts(void* parentWindow);
void SetCodecPrompts(Prompts* prompts);

// The font a dialog takes when switched to Chinese: the application's font at 12 pixels.
void ApplyChineseFont(QWidget* form);

// "提示" with the explanation that the controls carry hints.
void ShowCodecHelp(void* parentWindow);
// An error box naming a tool that is missing or not trusted.
void ShowMissingTool(void* parentWindow, const std::string& path);

// The plug-in's options file ("MIRROW.INI") in the PlugIn folder of the host program's settings.
QString CodecOptionsFile(const std::string& hostExeName, const std::string& fileName);

} // namespace velmor::codecs
