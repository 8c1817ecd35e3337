#include "FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace velmor {

std::jthread warmUpFontConfig() {
    return std::jthread([] { FcInit(); });
}

std::jthread warmUpFontDatabase() {
    return std::jthread([] { QFontDatabase::families(); });
}

} // namespace velmor
