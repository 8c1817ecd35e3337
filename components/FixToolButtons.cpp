/*
 * One shared theme probe with every flag false; the form hook changes nothing.
 */
#include "FixToolButtons.h"

namespace velmor {

const ThemeProbe& XPThemes() {
    static const ThemeProbe probe;
    return probe;
}

void FixToolButtons(QWidget*) {}

} // namespace velmor
