#pragma once
// The optional splash library beside the program (SPLASH.so): three entries in its entry table, called with the
// usual entry signature. Ordinal 1 shows the splash and hands back, through a TSplashCreateRecord in Data, a label
// and a progress bar (a QLabel* and a QProgressBar* of the Qt libraries both sides share) that stay valid until
// ordinal 2 closes the splash. Ordinal 3 shows the about box modally over the window in Data (a QWidget*, may be
// nil). Result is 1 when the entry did its work, 0 when not; the about box answers 2 when the user asked it for
// the update check. No exception leaves an entry.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kSplashCreateOrdinal = 1;
inline constexpr int32_t kSplashCloseOrdinal = 2;
inline constexpr int32_t kSplashAboutOrdinal = 3;

struct TSplashCreateRecord {
    void* Label;       // out: QLabel*
    void* ProgressBar; // out: QProgressBar*
};
static_assert(sizeof(TSplashCreateRecord) == 16);
static_assert(offsetof(TSplashCreateRecord, ProgressBar) == 8);
