#pragma once
// Fills Qt's font database on a thread of its own, begun right after the application object; the window's first label
// would otherwise wait for it (about 2 ms). Only the database: it is shared by every thread, while font engines and
// glyphs stay on the thread that made them, and making them here held the database's lock against the window.

#include <QThread>

#include <memory>

namespace velmor {

class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();

    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::unique_ptr<QThread> thread_;
};

} // namespace velmor
