#pragma once
// The user's own programs in the main window's Tools menu. TDlgToolsConfigure ("配置工具菜单内容") edits the list
// Options.Tools: add, modify, delete, move up and down, each change made in Options at once (the INI file gets it
// at the next save of the options). RemoveToolItems and BuildToolsMenu, which the dialog calls as it closes and the
// main window at start and end without a dialog, remove and build the tool items of the menu: item i carries the
// property "Tag" = i + 1 (built-in items have none, which reads as 0) and the image of its program's desktop entry
// appended to DualImageListTools after the three built-in images, or the generic image 2. TMItemToolsClickEvent
// starts the tool of a clicked item.
//
// Rules: a tool needs a caption: Add and Modify with an empty one change nothing, because loading the list stops at
// the first empty caption and would lose that tool and every later one. Up on the first row and Down on the last do
// nothing; a moved row keeps the selection. The menu is rebuilt whenever the dialog closes. Failures: a tool whose
// program is missing still gets its item (with image 2); starting it shows "调用工具失败！" (caption "错误").

#include <QDialog>
#include <QImage>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class TOptions;

namespace velmor {

class Prompts;
class TDualImageList;

// Index of the generic tool image in DualImageListTools; the user's icons follow it.
inline constexpr int kToolImageGeneric = 2;

// The icon a tool's program gets from its desktop entry, at 16 x 16; null when it has none.
QImage toolIconImage(const QString& execution);

// Deletes every item of ToolsMenu whose Tag is not 0, from the last, and every image of images (DualImageListTools,
// may be null) after the generic one.
void RemoveToolItems(QMenu* ToolsMenu, TDualImageList* images);
// Appends one item per tool of options. Options, prompts and images must outlive the items.
void BuildToolsMenu(QMenu* ToolsMenu, const TOptions& options, Prompts& prompts, TDualImageList* images);

class TMItemToolsClickEvent {
public:
    TMItemToolsClickEvent(const TOptions& options, Prompts& prompts) : options_(&options), prompts_(&prompts) {}
    // Starts tool Tag - 1 of the item; a tag out of range does nothing.
    void ToolItemClick(const QAction* item) const;

private:
    const TOptions* options_;
    Prompts* prompts_;
};

class TDlgToolsConfigure : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1202;

    // images is DualImageListTools; it and options and prompts must outlive the menu items built.
    TDlgToolsConfigure(TOptions& options, Prompts& prompts, TDualImageList* images, QWidget* parent = nullptr);

    // Lists the tools, shows the dialog until Close, then rebuilds the tool items of ToolsMenu.
    void Execute(QMenu* ToolsMenu);

    void ButtonAddClick();
    void ButtonModifyClick();
    void ButtonDeleteClick();
    void ButtonUpClick();
    void ButtonDownClick();
    void ButtonHelpClick();

private:
    void fillList();
    void swapRows(int row, int other);

    TOptions& options_;
    Prompts& prompts_;
    TDualImageList* images_;
    QListWidget* ListBoxConfiguredTools;
    QPushButton* ButtonAdd;
    QPushButton* ButtonModify;
    QPushButton* ButtonDelete;
    QPushButton* ButtonUp;
    QPushButton* ButtonDown;
    QPushButton* ButtonHelp;
    QPushButton* ButtonClose;
};

} // namespace velmor
