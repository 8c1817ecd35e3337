#pragma once
// What the plug-in manager needs of the program's widgets: one call per about item and per processing entry, the
// caption switch of the tool bars, and freeing everything made. The widget side implements it; the engine stays
// without widgets and its tests use a recording fake.

#include "PluginExports.h"

#include <QString>

namespace velmor {

struct PlugInCommandUI {
    int Slot = 0;        // the tag of the menu item and the tool button
    QString Group;       // category: sub-menu and tab page
    QString MenuCaption; // empty: no menu item
    QString MenuHint;
    QString ButtonCaption; // the menu caption without a trailing "..."
    QString ButtonHint;
    QString GlyphName;                           // empty: no glyph
    const VlmResourceTable* Resources = nullptr; // where the glyph is looked up
    bool ShowCaptions = false;                   // for a tool bar made now
};

class PlugInUI {
public:
    virtual ~PlugInUI() = default;
    virtual void AddAboutItem(int Slot, const QString& Group, const QString& Caption) = 0;
    virtual void AddProcessCommand(const PlugInCommandUI& Command) = 0;
    virtual void ShowToolButtonCaptions(bool Show) = 0;
    // Frees every object made, in this order: processing and about menu items, tool buttons, tool bars, page
    // scrollers, then the category sub-menus of both menus and the tab sheets.
    virtual void FreeObjects() = 0;
};

} // namespace velmor
