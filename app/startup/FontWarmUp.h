#pragma once
// The two steps of the first text that do not depend on the window, each read ahead on a thread of its own. The
// returned thread is joined when it goes out of scope.

#include <thread>

namespace velmor {

// fontconfig's configuration (about 6 ms of XML and cache files), begun before the application object; Qt finds the
// configuration made and uses it.
std::jthread warmUpFontConfig();

// Qt's font database (about 2 ms), begun right after the application object. Only the database: it is shared by
// every thread, while font engines and glyphs stay on the thread that made them, and making them here held the
// database's lock against the window.
std::jthread warmUpFontDatabase();

} // namespace velmor
