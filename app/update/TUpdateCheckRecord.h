#pragma once
// What the program and UPDATE.so, its update-check library, pass: the dialog's parent, the prompts, the folder that
// keeps update.ini and the two addresses of the update file (nil: the build's own).

#include <cstdint>

class QString;
class QWidget;

namespace velmor {

class Prompts;

inline constexpr const char* kUpdateLibraryFile = "UPDATE.so";

// Entry 1 runs the update dialog until it is closed; its result is 1 once the dialog ran.
inline constexpr int32_t kUpdateCheckOrdinal = 1;

struct TUpdateCheckRecord {
    QWidget* Parent = nullptr;
    Prompts* Messages = nullptr;
    const QString* SettingsFolder = nullptr;
    const char* FirstAddress = nullptr; // UTF-8
    const char* SecondAddress = nullptr;
};

} // namespace velmor
