#pragma once
// Every command of the main window, declared once: object name, caption, shortcut, icon, the places it shows in
// (menu, tool bar, pop-ups), the refresh group that enables it with the others and the window's handler it runs.
// Menus, tool bars, pop-up items and shortcuts are all made from this table; nothing else makes a command. A row
// names places that exist in the main window; the window fails loudly (a null menu) in its tests when a row names one
// it lacks.

#include <QString>

#include <span>

namespace velmor {

class TFormMain;
// A handler of the main window; a row without one is run by a side page (through TFormMain::PageCommand) or only
// opens its submenu.
using CommandHandler = void (TFormMain::*)();

// The groups the command-state refresh enables all together when a document is active.
enum class CommandGroup { Always, File, Edit, Media, View, PlugIn, FileList, CueList };

struct CommandRow {
    const char* Name;    // object name of the action (and of the menu item)
    const char* Caption; // exactly as the window shows it; "-" makes a separator in its menu
    int Shortcut;        // Qt key combination, 0 for none
    const char* Icon;    // freedesktop theme icon name, "" for none
    const char* Menu;    // object name of the menu it sits in, "" for none
    const char* Button;  // object name of its tool button, "" for none
    const char* ToolBar; // object name of the tool bar of that button
    // Pop-up copies as "PopupName/ItemName" separated by ";", "" for none. A copy runs the row's handler and
    // follows its enabled state and caption.
    const char* Popups;
    CommandGroup Group;
    CommandHandler Handler = nullptr;
};

std::span<const CommandRow> commandCatalogue();
const CommandRow* findCommand(const QString& name);

} // namespace velmor

namespace velmor {

// The macros the instance socket carries, each standing for a command of the catalogue with a file argument.
struct MacroRow {
    const char* Macro;   // "LOAD" of [LOAD("path")]
    const char* Command; // the catalogue row it runs
};

std::span<const MacroRow> macroCatalogue();
const MacroRow* findMacro(const QString& macro);

} // namespace velmor
