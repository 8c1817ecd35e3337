#pragma once
// What the program and PRINT.so, its printing library, pass: the parent window, the printer the library made (kept
// by the program between calls, so the chosen printer and page hold for the run) and, to print, the page.

#include <cstdint>

class QString;
class QWidget;

namespace velmor {

struct WavePrintPage;

inline constexpr const char* kPrintLibraryFile = "PRINT.so";

// Entry 1 shows the page setup, entry 2 the print dialog and then prints, entry 3 (data: the printer) frees it.
inline constexpr int32_t kPrintSetupOrdinal = 1;
inline constexpr int32_t kPrintOrdinal = 2;
inline constexpr int32_t kPrintReleaseOrdinal = 3;

// Results: the printer failed (no page setup possible, or the job could not be printed), done, or cancelled.
inline constexpr int32_t kPrintFailed = 0;
inline constexpr int32_t kPrintDone = 1;
inline constexpr int32_t kPrintCancelled = 2;

struct TPrintRecord {
    QWidget* Parent = nullptr;
    void* Printer = nullptr;               // in and out: made by the library on first use
    const WavePrintPage* Page = nullptr;   // printing only
    const QString* DocumentName = nullptr; // printing only: the job's name
};

} // namespace velmor
