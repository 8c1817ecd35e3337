#pragma once
// What the side pages need from the main window, and nothing more: the document manager, the prompts, the options,
// File > Open for one file or from a folder, the redraw after a page changed the selection, the commands by object
// name (the pages' own catalogue rows), and taking away the window's editing shortcuts while a cue field is typed in.

#include <QString>

class QAction;
class TOptions;

namespace velmor {

class Prompts;
class TWaveObjectManager;

class SidePageHost {
public:
    virtual ~SidePageHost() = default;

    virtual TWaveObjectManager& Manager() = 0;
    virtual Prompts& GetPrompts() = 0;
    virtual TOptions& GetOptions() = 0;
    // Opens one file as File > Open does: the after-open steps, then a refresh of the window. False when the file
    // did not open (the document manager has told the user why).
    virtual bool OpenDocument(const QString& fileName) = 0;
    // File > Open with its dialog starting in folder.
    virtual void OpenDocumentsIn(const QString& folder) = 0;
    // A page changed the active document's selection: wave, rulers and overview are redrawn, the time fields
    // refreshed.
    virtual void SelectionChanged() = 0;
    virtual QAction* Command(const QString& name) const = 0;
    // Takes the shortcuts of Delete (menu and pop-up), select to play position and the cursor and selection moves
    // off while a page's text field has the keys, and gives them back.
    virtual void SuspendEditingShortcuts(bool suspend) = 0;
};

} // namespace velmor
