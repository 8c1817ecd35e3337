#pragma once
// Starting a user's tool the way the shell's "open" would: an executable file runs directly with its parameters split
// into an argument vector (double quotes group, as QProcess::splitCommand reads them) in the given working folder,
// never through a shell, and detached from us; anything else that exists (a document, a folder) goes to the
// shell-open layer, which ignores the parameters. An execution without a folder part is looked up along PATH alone,
// in its absolute entries only, so the current folder is never searched (ProgramSearch.h).
//
// Failures: false when the program cannot be found, the working folder named is not a folder, or the start failed.

#include "ProgramSearch.h"

#include <QString>

namespace velmor::platform {

// The absolute path of what execution names: with a folder part the entry as it stands (when it exists), else the
// first executable regular file of that name along PATH; empty when there is none.
QString findToolProgram(const QString& execution);

// Runs or opens the tool; true when it started.
bool startTool(const QString& execution, const QString& parameters, const QString& workingFolder);

} // namespace velmor::platform
