#pragma once
// What the document manager needs of the main window: one tab and one window-menu item per document (both known by
// the document number), repaints, blocking input while a plug-in opens or saves, and the hourglass. The widget side
// implements it; the manager works without one, and its tests record the calls.

#include <QString>

#include <cstdint>

namespace velmor {

class WaveManagerWindow {
public:
    virtual ~WaveManagerWindow() = default;

    // A new tab and window-menu item for the document, shown as Caption.
    virtual void AddWaveTab(int WaveIndex, const QString& Caption) = 0;
    virtual void RenameWaveTab(int WaveIndex, const QString& Caption) = 0;
    virtual void RemoveWaveTab(int WaveIndex) = 0;
    // Unchecks the previous document's menu item (0: none), checks the new one's and shows its tab.
    virtual void ActivateWaveTab(int WaveIndex, int Previous) = 0;
    // RepaintPart flags of the four paint boxes.
    virtual void Repaint(uint32_t Parts) = 0;
    // Off while a plug-in opens or saves: menus, tool bars, tabs and the wave area, never the window itself (the
    // plug-in's dialogs are its children). Outside requests are queued until input is on again.
    virtual void SetInputEnabled(bool Enabled) = 0;
    virtual void SetBusyCursor(bool Busy) = 0;
    // Handed to plug-ins as the parent of their dialogs.
    virtual void* ParentWindow() = 0;
};

} // namespace velmor
