#pragma once
// The program's help: one HTML page per help context, Help/<context>.html in the program folder, opened with the
// user's browser through the shell-open layer. Dialogs call showHelpContext from their Help buttons.
//
// Failures: a page that is not there, or a browser that cannot be started, is told in a box captioned "错误" with the
// page's path, never passed over in silence; the call then answers false.

#include <QString>

namespace velmor {

class Prompts;

inline constexpr const char* kHelpFolderName = "Help";

// The page of a context in the given help folder, and in the one beside the running program.
QString helpPagePath(int context, const QString& helpFolder);
QString helpPagePath(int context);

// Opens the page of context; true when it was handed to the browser.
bool showHelpContext(int context, Prompts& prompts);
bool showHelpContext(int context, Prompts& prompts, const QString& helpFolder);

} // namespace velmor
