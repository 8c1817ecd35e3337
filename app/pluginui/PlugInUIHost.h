#pragma once
// Where the plug-in menus and tool bars go: the parts of the main window the plug-in manager builds into. Any of
// them may be nil; that part is skipped.

class QMenu;
class QTabWidget;

namespace velmor {

class TDualImageList;
class TDisabledImageList;
class TImageList;

struct PlugInUIHost {
    QMenu* MenuPlugIn = nullptr;               // receives one sub-menu per category with the processing items
    QMenu* MenuHelp = nullptr;                 // receives one sub-menu per category with the about items
    QTabWidget* PgCtrlEffectButtons = nullptr; // receives one tab page per category with a tool bar
    TDualImageList* DualImageList = nullptr;   // the glyphs' normal halves
    TDisabledImageList* DisabledImageList = nullptr;
    TImageList* ImageList = nullptr; // the glyphs' disabled halves, index for index with DualImageList
};

} // namespace velmor
