#pragma once
// The widgets of the plug-ins: a sub-menu per category with one item per processing entry, a sub-menu per category
// in the help menu with the about items, and a tab page per category with a flat tool bar of one button per
// processing entry, its glyph split into the normal and the disabled image. Clicks go back to the plug-in manager
// with the slot number the item carries. The manager frees these widgets through the builder when it unloads, so
// the builder has to live until then (the main window owns it, the document manager unloads first).

#include "PlugInUI.h"
#include "PlugInUIHost.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QScrollArea;
class QToolBar;
class QWidget;

namespace velmor {

class TPlugInManager;

class PlugInUIBuilder : public QObject, public PlugInUI {
    Q_OBJECT
public:
    PlugInUIBuilder(TPlugInManager& Manager, const PlugInUIHost& Host, QObject* parent = nullptr);
    // For a plug-in manager made later (the document manager makes its own while it loads the plug-ins that this
    // builder shows): clicks do nothing until SetManager.
    explicit PlugInUIBuilder(const PlugInUIHost& Host, QObject* parent = nullptr);
    void SetManager(TPlugInManager* Manager) { FManager = Manager; }

    void AddAboutItem(int Slot, const QString& Group, const QString& Caption) override;
    void AddProcessCommand(const PlugInCommandUI& Command) override;
    void ShowToolButtonCaptions(bool Show) override;
    void FreeObjects() override;

    // Only this builder's processing menu items and tool buttons count; the slot is their data.
    void PlugInClick(QObject* Source);
    // Only this builder's about items count.
    void AboutClick(QObject* Source);

    // Cuts a glyph strip into its left (normal) and right (disabled) half.
    static void SplitGlyph(const QImage& Source, QImage& Normal, QImage& Disabled);
    // A glyph resource's picture (BMP, PNG, PBM, PGM or PPM, told by its first bytes; anything else as Qt guesses it),
    // or a null image.
    static QImage GlyphPicture(const VlmBitmapResource& Resource);

private:
    QMenu* CategoryMenu(QMenu* Parent, QList<QPointer<QMenu>>& Menus, const QString& Group, const char* Name);
    QToolBar* CategoryToolBar(const QString& Group, bool ShowCaptions);
    int AddGlyph(const PlugInCommandUI& Command);
    void StyleButton(QToolBar* Bar, QAction* Button, bool ShowCaptions);

    TPlugInManager* FManager;
    PlugInUIHost FHost;
    QList<QPointer<QMenu>> FPlugInMenus;
    QList<QPointer<QAction>> FMenuItems;
    QList<QPointer<QWidget>> FTabSheets;
    QList<QPointer<QScrollArea>> FPageScrollers;
    QList<QPointer<QToolBar>> FToolBars;
    QList<QPointer<QAction>> FToolButtons;
    QList<QPointer<QMenu>> FAboutMenus;
    QList<QPointer<QAction>> FAboutItems;
};

} // namespace velmor
