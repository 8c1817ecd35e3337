/*
 * Builds the visible parts of plug-in commands: menu items grouped into one sub-menu per category,
 * About items under Help, and tool buttons placed on one tab page per category, each page holding
 * a scroller and a tool bar. Sub-menus and pages are created the first time a category is seen and
 * are reused after that. Every object made is kept in a QPointer list, so FreeObjects can delete
 * them all and the click handlers can check that an action is one of their own. A click passes the
 * slot number stored in the action's data to the manager, if there is one. Glyphs are decoded from
 * plug-in resources, split into a normal and a disabled half, and added to the two image lists.
 */
#include "PlugInUIBuilder.h"

#include "Module.h"
#include "TDisabledImageList.h"
#include "TDualImageList.h"
#include "TPlugInManager.h"

#include <QAction>
#include <QBuffer>
#include <QImageReader>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace velmor {

namespace {

// The fixed width StyleButton gives a button that shows no caption.
constexpr int kIconOnlyButtonWidth = 23;
constexpr int kToolBarIndent = 5;

// Deleting a null QPointer does nothing, so objects that were already destroyed together with
// their parent are skipped safely.
template <class T> void deleteAll(QList<QPointer<T>>& objects) {
    for (const QPointer<T>& object : objects) delete object.data();
    objects.clear();
}

// Read without a format, a picture is first offered to every image plug-in, which loads them all (and libjpeg) at
// each start; the formats glyphs come in are told by their first bytes.
QByteArray glyphFormat(const unsigned char* bytes, uint32_t size) {
    // The size is checked before memcmp, so a resource shorter than the magic bytes is never read
    // past its end.
    const auto starts = [&](const char* magic, uint32_t n) { return size >= n && std::memcmp(bytes, magic, n) == 0; };
    if (starts("BM", 2)) return "bmp";
    if (starts("\x89PNG\r\n\x1a\n", 8)) return "png";
    // The digits 1 and 4 map to pbm, 2 and 5 to pgm, and 3 and 6 to ppm.
    if (size >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6')
        return bytes[1] == '1' || bytes[1] == '4' ? "pbm" : bytes[1] == '2' || bytes[1] == '5' ? "pgm" : "ppm";
    // An empty format makes GlyphPicture fall back to Qt's automatic format detection.
    return {};
}

} // namespace

PlugInUIBuilder::PlugInUIBuilder(TPlugInManager& Manager, const PlugInUIHost& Host, QObject* parent)
    : QObject(parent), FManager(&Manager), FHost(Host) {}

// Without a manager, clicks still pass the ownership checks but are not forwarded anywhere.
PlugInUIBuilder::PlugInUIBuilder(const PlugInUIHost& Host, QObject* parent)
    : QObject(parent), FManager(nullptr), FHost(Host) {}

// Categories are looked up among the sub-menus made here only, so that a category named like one of the program's
// own items cannot take it over.
QMenu* PlugInUIBuilder::CategoryMenu(QMenu* Parent, QList<QPointer<QMenu>>& Menus, const QString& Group,
                                     const char* Name) {
    // Deleted menus read as null and are skipped, so a category whose menu was destroyed gets a
    // new one.
    for (const QPointer<QMenu>& menu : Menus)
        if (menu && menu->title() == Group) return menu;
    QMenu* menu = Parent->addMenu(Group);
    // The number is the count of menus made so far plus one, so the first category gets the name
    // Name + "1".
    menu->setObjectName(QLatin1String(Name) + QString::number(Menus.size() + 1));
    Menus.append(menu);
    return menu;
}

void PlugInUIBuilder::AddAboutItem(int Slot, const QString& Group, const QString& Caption) {
    // If the host has no Help menu, no About items are made at all.
    if (!FHost.MenuHelp) return;
    QMenu* menu = CategoryMenu(FHost.MenuHelp, FAboutMenus, Group, "AboutMenu");
    QAction* item = menu->addAction(Caption);
    item->setObjectName(QStringLiteral("AboutMenuItem") + QString::number(Slot));
    item->setData(Slot);
    connect(item, &QAction::triggered, this, [this, item] { AboutClick(item); });
    FAboutItems.append(item);
}

void PlugInUIBuilder::AddProcessCommand(const PlugInCommandUI& Command) {
    QAction* menuItem = nullptr;
    // A menu item is made only when the host has a plug-in menu and the command has a caption; the
    // tool button does not depend on either.
    if (FHost.MenuPlugIn && !Command.MenuCaption.isEmpty()) {
        QMenu* menu = CategoryMenu(FHost.MenuPlugIn, FPlugInMenus, Command.Group, "PlugInMenu");
        menuItem = menu->addAction(Command.MenuCaption);
        menuItem->setObjectName(QStringLiteral("PlugInMenuItem") + QString::number(Command.Slot));
        menuItem->setStatusTip(Command.MenuHint);
        menuItem->setData(Command.Slot);
        connect(menuItem, &QAction::triggered, this, [this, menuItem] { PlugInClick(menuItem); });
        FMenuItems.append(menuItem);
    }
    if (!FHost.PgCtrlEffectButtons) return;
    QToolBar* bar = CategoryToolBar(Command.Group, Command.ShowCaptions);
    auto* button = new QAction(Command.ButtonCaption, bar);
    button->setObjectName(QStringLiteral("PlugInToolButton") + QString::number(Command.Slot));
    button->setToolTip(Command.ButtonHint);
    button->setStatusTip(Command.ButtonHint);
    button->setData(Command.Slot);
    connect(button, &QAction::triggered, this, [this, button] { PlugInClick(button); });
    // Returns 0, the plain plug-in image, when the command has no usable glyph.
    const int index = AddGlyph(Command);
    if (FHost.DualImageList) {
        button->setIcon(FHost.DualImageList->icon(index));
        if (menuItem) menuItem->setIcon(button->icon());
    }
    bar->addAction(button);
    // Must run after addAction, because widgetForAction only returns a widget once the action is
    // on the bar.
    StyleButton(bar, button, Command.ShowCaptions);
    bar->adjustSize();
    FToolButtons.append(button);
}

// The index of the glyph's images in the image lists, or 0 (the plain plug-in image) without one.
int PlugInUIBuilder::AddGlyph(const PlugInCommandUI& Command) {
    // All three are needed, since the glyph is added to both image lists.
    if (Command.GlyphName.isEmpty() || !FHost.DualImageList || !FHost.ImageList) return 0;
    const VlmBitmapResource* resource = platform::findBitmap(Command.Resources, Command.GlyphName.toStdString());
    if (!resource) return 0;
    const QImage source = GlyphPicture(*resource);
    if (source.isNull()) return 0;
    QImage normal = source, disabled = source;
    // A picture twice as wide as it is tall holds both states: 32x16 splits into two 16x16 halves.
    // Any other shape is used unchanged for both states.
    if (source.width() / 2 == source.height()) SplitGlyph(source, normal, disabled);
    // The bottom-left pixel of the normal picture gives the colour that becomes transparent in
    // both lists.
    const QColor key = normal.pixelColor(0, normal.height() - 1);
    const int index = FHost.DualImageList->addMasked(normal, key);
    FHost.ImageList->addMasked(disabled, key);
    return index;
}

QImage PlugInUIBuilder::GlyphPicture(const VlmBitmapResource& Resource) {
    // fromRawData does not copy the bytes, so the resource has to stay valid until reader.read()
    // returns, which it does within this function.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(Resource.Bytes), static_cast<int>(Resource.Size));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, glyphFormat(Resource.Bytes, Resource.Size));
    // Automatic detection is switched on only when glyphFormat could not name the format, so
    // recognised glyphs skip the probing.
    reader.setAutoDetectImageFormat(reader.format().isEmpty());
    return reader.read();
}

void PlugInUIBuilder::SplitGlyph(const QImage& Source, QImage& Normal, QImage& Disabled) {
    const int h = Source.height();
    const int w2 = Source.width() / 2;
    Normal = Source.copy(0, 0, w2, h);
    // The right half takes the remaining columns: with width 33 the halves are 16 and 17 columns
    // wide.
    Disabled = Source.copy(w2, 0, Source.width() - w2, h);
}

QToolBar* PlugInUIBuilder::CategoryToolBar(const QString& Group, bool ShowCaptions) {
    // A category's bar is found by its window title, which is set to the group name.
    for (const QPointer<QToolBar>& bar : FToolBars)
        if (bar && bar->windowTitle() == Group) return bar;
    // n numbers the new sheet, scroller and bar together, so the second category gets names ending
    // in 2.
    const int n = FTabSheets.size() + 1;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("PlugInTabSheet") + QString::number(n));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(sheet);
    scroller->setObjectName(QStringLiteral("PlugInPageScroller") + QString::number(n));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroller does not resize the bar, so the bar keeps its natural width and a horizontal
    // scroll bar appears when it is wider than the page.
    scroller->setWidgetResizable(false);
    layout->addWidget(scroller);
    auto* bar = new QToolBar(Group);
    bar->setObjectName(QStringLiteral("PlugInToolBar") + QString::number(n));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContentsMargins(kToolBarIndent, 0, 0, 0);
    bar->setToolButtonStyle(ShowCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    if (FHost.DualImageList) bar->setIconSize(FHost.DualImageList->imageSize());
    scroller->setWidget(bar);
    FHost.PgCtrlEffectButtons->addTab(sheet, Group);
    // The page just created becomes the visible one.
    FHost.PgCtrlEffectButtons->setCurrentWidget(sheet);
    FTabSheets.append(sheet);
    FPageScrollers.append(scroller);
    FToolBars.append(bar);
    return bar;
}

void PlugInUIBuilder::StyleButton(QToolBar* Bar, QAction* Button, bool ShowCaptions) {
    QWidget* widget = Bar->widgetForAction(Button);
    if (!widget) return;
    // The button widget takes the action's object name, so it can be found by the same name as the
    // action.
    widget->setObjectName(Button->objectName());
    if (ShowCaptions) {
        widget->setMinimumWidth(0);
        widget->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        widget->setFixedWidth(kIconOnlyButtonWidth);
    }
}

void PlugInUIBuilder::ShowToolButtonCaptions(bool Show) {
    for (const QPointer<QToolBar>& bar : FToolBars) {
        if (!bar) continue;
        bar->setToolButtonStyle(Show ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // Every action on each bar is restyled, not only the plug-in buttons recorded in
        // FToolButtons.
        for (QAction* button : bar->actions()) StyleButton(bar, button, Show);
        bar->adjustSize();
    }
}

void PlugInUIBuilder::FreeObjects() {
    // Items and buttons are deleted before the bars, menus and sheets that hold them; anything
    // already gone with a parent is a null QPointer.
    deleteAll(FMenuItems);
    deleteAll(FAboutItems);
    deleteAll(FToolButtons);
    deleteAll(FToolBars);
    deleteAll(FPageScrollers);
    deleteAll(FPlugInMenus);
    deleteAll(FAboutMenus);
    deleteAll(FTabSheets);
}

void PlugInUIBuilder::PlugInClick(QObject* Source) {
    auto* action = qobject_cast<QAction*>(Source);
    // Only actions this builder made are accepted; their data holds the command's slot.
    if (!action || !(FMenuItems.contains(action) || FToolButtons.contains(action))) return;
    if (FManager) FManager->PlugInClick(action->data().toInt());
}

void PlugInUIBuilder::AboutClick(QObject* Source) {
    auto* action = qobject_cast<QAction*>(Source);
    // The same check for About items, which are kept in a list of their own.
    if (!action || !FAboutItems.contains(action)) return;
    if (FManager) FManager->AboutClick(action->data().toInt());
}

} // namespace velmor
