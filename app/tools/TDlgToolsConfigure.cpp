/*
 * Builds the user's tool items in a Tools menu and runs the dialog that edits the tool list held
 * in Options. The dialog's handlers change options_.Tools and the list widget in the same step, so
 * list row i always shows tool i. Execute ends by removing every tagged item and every image after
 * the generic one, then building again from Options, so tags restart at 1 and new images at index
 * 3. Each built item holds a copy of TMItemToolsClickEvent, which keeps only pointers and looks
 * the tool up by Tag when the item is triggered.
 */
#include "TDlgToolsConfigure.h"

#include "DesktopEntryIcon.h"
#include "EngineCaptions.h"
#include "HelpPages.h"
#include "Prompts.h"
#include "TDlgToolProperties.h"
#include "TDualImageList.h"
#include "TOptions.h"
#include "ToolStart.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <utility>

namespace velmor {

namespace {

constexpr QSize kIconSize(16, 16);

// A missing or non-numeric property converts to 0, the value the menu code treats as not a tool
// item.
int tagOf(const QAction* item) { return item->property("Tag").toInt(); }

// A theme name not in the theme may still lie in a pixmaps folder beside the applications folders.
QIcon iconNamed(const QString& name) {
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) return icon;
    // Each desktop entry folder must end in "applications" with no trailing slash: chopping turns
    // ".../share/applications" into ".../share/", to which "pixmaps/" is appended. The first of
    // .png, .svg and .xpm that exists wins.
    for (QString folder : platform::desktopEntryFolders()) {
        folder.chop(int(qstrlen("applications")));
        for (const char* suffix : {".png", ".svg", ".xpm"}) {
            const QString file = folder + QStringLiteral("pixmaps/") + name + QLatin1String(suffix);
            if (QFileInfo(file).isFile()) return QIcon(file);
        }
    }
    return {};
}

} // namespace

// Each step returns a null image as soon as it finds nothing: no program, no icon value in a
// desktop entry, no icon, no pixmap. An absolute value is loaded as a file, and any other value as
// an icon name.
QImage toolIconImage(const QString& execution) {
    const QString program = platform::findToolProgram(execution);
    if (program.isEmpty()) return {};
    const QString value = platform::desktopEntryIconFor(program);
    if (value.isEmpty()) return {};
    const QIcon icon = QDir::isAbsolutePath(value) ? QIcon(value) : iconNamed(value);
    if (icon.isNull()) return {};
    // Drawn onto a transparent square, so an icon of another shape keeps its proportions.
    QImage image(kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPixmap pixmap = icon.pixmap(kIconSize);
    if (pixmap.isNull()) return {};
    QPainter painter(&image);
    painter.drawPixmap(QRect(QPoint(0, 0), kIconSize), pixmap);
    return image;
}

void TMItemToolsClickEvent::ToolItemClick(const QAction* item) const {
    // Tags are 1-based, so a built-in item's 0 becomes -1 and is refused, as is a tag past the end
    // of a list that has shrunk since the menu was built.
    const int index = tagOf(item) - 1;
    if (index < 0 || index >= options_->Tools.size()) return;
    const TToolItem& tool = options_->Tools[index];
    if (!platform::startTool(tool.Execution, tool.Parameters, tool.WorkingDir))
        prompts_->message(QString::fromUtf8(kErrorCaption), QStringLiteral("调用工具失败！"), PromptIcon::Error);
}

TDlgToolsConfigure::TDlgToolsConfigure(TOptions& options, Prompts& prompts, TDualImageList* images, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), options_(options),
      prompts_(prompts), images_(images), ListBoxConfiguredTools(new QListWidget(this)) {
    setObjectName(QStringLiteral("DlgToolsConfigure"));
    setWindowTitle(QStringLiteral("配置工具菜单内容"));
    ListBoxConfiguredTools->setObjectName(QStringLiteral("ListBoxConfiguredTools"));
    ListBoxConfiguredTools->setMinimumSize(260, 220);
    auto* grid = new QGridLayout(this);
    grid->addWidget(ListBoxConfiguredTools, 0, 0, 8, 1);
    const std::pair<const char*, const char*> buttons[] = {{"ButtonAdd", "添加(&A)"},    {"ButtonModify", "修改(&M)"},
                                                           {"ButtonDelete", "删除(&E)"}, {"ButtonUp", "上移(&U)"},
                                                           {"ButtonDown", "下移(&D)"},   {"ButtonHelp", "帮助(&H)"},
                                                           {"ButtonClose", "关闭(&C)"}};
    QPushButton* made[7];
    for (int i = 0; i < 7; ++i) {
        made[i] = new QPushButton(QString::fromUtf8(buttons[i].second), this);
        made[i]->setObjectName(QLatin1String(buttons[i].first));
        made[i]->setAutoDefault(false);
        // Help and Close skip one row: i = 5 goes to row 6 and i = 6 to row 7, leaving row 5
        // empty, and the stretch on that row pushes them to the bottom. The order of the table
        // must match the assignments below.
        grid->addWidget(made[i], i < 5 ? i : i + 1, 1);
    }
    grid->setRowStretch(5, 1);
    ButtonAdd = made[0];
    ButtonModify = made[1];
    ButtonDelete = made[2];
    ButtonUp = made[3];
    ButtonDown = made[4];
    ButtonHelp = made[5];
    ButtonClose = made[6];
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonModify, &QPushButton::clicked, this, [this] { ButtonModifyClick(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
    connect(ButtonUp, &QPushButton::clicked, this, [this] { ButtonUpClick(); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { ButtonDownClick(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListBoxConfiguredTools, &QListWidget::itemDoubleClicked, this, [this] { ButtonModifyClick(); });
}

void TDlgToolsConfigure::fillList() {
    ListBoxConfiguredTools->clear();
    for (const TToolItem& tool : std::as_const(options_.Tools)) ListBoxConfiguredTools->addItem(tool.MItemCaption);
}

// The rebuild runs however the dialog ended (by Close, Escape or the window's close button), since
// the result of exec is not checked.
void TDlgToolsConfigure::Execute(QMenu* ToolsMenu) {
    fillList();
    exec();
    ListBoxConfiguredTools->clear();
    RemoveToolItems(ToolsMenu, images_);
    BuildToolsMenu(ToolsMenu, options_, prompts_, images_);
}

void RemoveToolItems(QMenu* ToolsMenu, TDualImageList* images) {
    const QList<QAction*> items = ToolsMenu->actions();
    // Works on a copy of the action list, so taking items out of the menu does not disturb the
    // loop.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (tagOf(items[i]) == 0) continue;
        ToolsMenu->removeAction(items[i]);
        delete items[i];
    }
    // Images are dropped from the end until indices 0 to kToolImageGeneric remain; with the
    // generic image at 2, the count falls back to 3.
    if (images)
        while (images->count() > kToolImageGeneric + 1) images->remove(images->count() - 1);
}

void BuildToolsMenu(QMenu* ToolsMenu, const TOptions& options, Prompts& prompts, TDualImageList* images) {
    const TMItemToolsClickEvent click(options, prompts);
    for (qsizetype i = 0; i < options.Tools.size(); ++i) {
        auto* item = new QAction(options.Tools[i].MItemCaption, ToolsMenu);
        item->setObjectName(QStringLiteral("MItemTool%1").arg(i + 1));
        // Tool i gets Tag i + 1 and a matching object name: the third tool, i = 2, gets Tag 3 and
        // "MItemTool3".
        item->setProperty("Tag", int(i + 1));
        int image = kToolImageGeneric;
        const QImage icon = toolIconImage(options.Tools[i].Execution);
        // add returns the new image's index, so with three built-in images the first tool that has
        // an icon gets 3 and the next one 4. Without images no icon is set, though ImageIndex
        // still names the generic image.
        if (images && !icon.isNull()) image = images->add(icon);
        item->setProperty("ImageIndex", image);
        if (images) item->setIcon(images->icon(image));
        // The lambda copies click, which holds only pointers, and uses ToolsMenu as its context,
        // so the connection ends with the menu or with the deleted item.
        QObject::connect(item, &QAction::triggered, ToolsMenu, [click, item] { click.ToolItemClick(item); });
        ToolsMenu->addAction(item);
    }
}

void TDlgToolsConfigure::ButtonAddClick() {
    QString caption, execution, parameters, workingDir;
    TDlgToolProperties properties(prompts_, this);
    // A fresh dialog per click starts from empty strings; Cancel or an empty caption returns
    // before Options or the list changes.
    if (!properties.Execute(caption, execution, parameters, workingDir) || caption.isEmpty()) return;
    // TToolItem's fields run caption, program, working folder, parameters, which is not the
    // argument order of Execute.
    options_.Tools.append(TToolItem{caption, execution, workingDir, parameters});
    ListBoxConfiguredTools->addItem(caption);
}

void TDlgToolsConfigure::ButtonModifyClick() {
    const int row = ListBoxConfiguredTools->currentRow();
    if (row < 0 || row >= options_.Tools.size()) return;
    // The dialog edits a copy, so Cancel or an empty caption leaves the stored tool as it was.
    TToolItem tool = options_.Tools[row];
    TDlgToolProperties properties(prompts_, this);
    if (!properties.Execute(tool.MItemCaption, tool.Execution, tool.Parameters, tool.WorkingDir)) return;
    if (tool.MItemCaption.isEmpty()) return;
    options_.Tools[row] = tool;
    ListBoxConfiguredTools->item(row)->setText(tool.MItemCaption);
}

void TDlgToolsConfigure::ButtonDeleteClick() {
    const int row = ListBoxConfiguredTools->currentRow();
    if (row < 0 || row >= options_.Tools.size()) return;
    // takeItem hands the item to the caller, hence the delete; the tool at the same row then
    // leaves Options, so the rows stay in step.
    delete ListBoxConfiguredTools->takeItem(row);
    options_.Tools.removeAt(row);
}

void TDlgToolsConfigure::swapRows(int row, int other) {
    // Swaps whole tools in Options and rewrites both row texts from them instead of moving list
    // items; the selection follows the moved tool. Example: Down on row 0 calls swapRows(0, 1),
    // and row 1 becomes current.
    options_.Tools.swapItemsAt(row, other);
    ListBoxConfiguredTools->item(row)->setText(options_.Tools[row].MItemCaption);
    ListBoxConfiguredTools->item(other)->setText(options_.Tools[other].MItemCaption);
    ListBoxConfiguredTools->setCurrentRow(other);
}

void TDlgToolsConfigure::ButtonUpClick() {
    const int row = ListBoxConfiguredTools->currentRow();
    // row > 0 refuses both the first row and -1, the current row when nothing is selected.
    if (row > 0 && row < options_.Tools.size()) swapRows(row, row - 1);
}

void TDlgToolsConfigure::ButtonDownClick() {
    const int row = ListBoxConfiguredTools->currentRow();
    // row + 1 < size refuses the last row; row >= 0 refuses no selection.
    if (row >= 0 && row + 1 < options_.Tools.size()) swapRows(row, row + 1);
}

void TDlgToolsConfigure::ButtonHelpClick() { showHelpContext(kHelpContext, prompts_); }

} // namespace velmor
