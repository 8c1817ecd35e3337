/*
 * Starts fontconfig's set-up on a thread at construction and joins it on destruction.
 */
#include "FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace velmor {

FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() { thread_.join(); }

} // namespace velmor
