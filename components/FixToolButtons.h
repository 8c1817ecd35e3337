#pragma once
// Tool-bar adjustment for visual themes.
//
// The program this grew from had to make tool bars transparent and stop tool buttons from capturing the mouse when a
// desktop theme was active. Qt styles draw tool bars and tool buttons correctly whatever the theme, so there is
// nothing to fix: the probe reports no theme library, and FixToolButtons leaves every form as designed. Both are kept
// so that the main window and the recording dialog call them as before.

class QWidget;

namespace velmor {

// Theme probe: all false under Qt (the "classic, no manifest" case).
struct ThemeProbe {
    bool ManifestPresent = false;
    bool ThemeLibraryLoaded = false;
    bool ThemeActive = false;
    bool AppThemed = false;
};
const ThemeProbe& XPThemes();

// Does nothing (see above).
void FixToolButtons(QWidget* form);

} // namespace velmor
