/*
 * Runs QFontDatabase::families() on a QThread at construction to fill the database; destruction
 * waits for it.
 */
#include "FontDatabaseWarmUp.h"

#include <QFontDatabase>

namespace velmor {

FontDatabaseWarmUp::FontDatabaseWarmUp() {
    thread_.reset(QThread::create([] { QFontDatabase::families(); }));
    thread_->start();
}

FontDatabaseWarmUp::~FontDatabaseWarmUp() { thread_->wait(); }

} // namespace velmor
