/*
 * Builds the desktop-integration dialog for one program file and runs it in one of two modes held
 * in SetupRunMode. The constructor makes every box checked, and FormCreate then applies the mode.
 * MakeForced switches a menu-built dialog to setup run mode afterwards. ButtonInstallClick creates
 * a DesktopIntegration for programFile_, passes it to RunChain, writes the shared TOptions through
 * UpdateOptions and reports, and closeEvent and reject keep a setup run's window open until that
 * click hides it.
 */
#include "TDialogSetup.h"

#include "DesktopIntegration.h"
#include "EngineCaptions.h"
#include "EntryMove.h"
#include "InstallFiles.h"
#include "KestrinFilter.h"
#include "Length2Time.h"
#include "ProductInfo.h"
#include "Prompts.h"
#include "RunMode.h"
#include "ShellOpen.h"
#include "TOptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor {

namespace {

// Entries have the form "type=code|description". ShowDescription matches the text before "=" and
// shows field 1 of the remainder split on "|"; list item texts must equal these keys for a
// description to appear.
const char* const kTypeTable[] = {"WAV=3|最常见的音频保存格式，适宜编辑，建议直接打开。",
                                  "VMK=4|Velmor 的音频段落标记文件，建议直接打开。",
                                  "VWK=5|Velmor 的工作区文件，建议直接打开。",
                                  "VRS=6|Velmor 的定时录音设置文件，建议直接打开。",
                                  "MP3=7|MP3 音乐文件，建议用右键关联打开。",
                                  "OGG=7|OGG 音乐文件，建议用右键关联打开。",
                                  "MPC=7|MPC(MusePack) 音乐文件，建议用右键关联打开。",
                                  "SPX=7|SPX 压缩语音文件，建议用右键关联打开。",
                                  "FLAC=7|FLAC 无损音乐文件，建议用右键关联打开。",
                                  "WMA=7|Windows Media 音乐文件，建议用右键关联打开。"};
// Their lengths are passed to checkList by hand as 6 and 4, so these arrays and those counts
// change together.
const char* const kRightKeyTypes[] = {"MP3", "OGG", "FLAC", "MPC", "SPX", "WMA"};
const char* const kDirectTypes[] = {"WAV", "VMK", "VWK", "VRS"};

// Every box starts checked; FormCreate later unchecks the ones it turns off.
QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Items are made user-checkable and start checked, so by default every listed type is associated.
QListWidget* checkList(const char* name, const char* const* items, int count, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    for (int i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(QString::fromLatin1(items[i]), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    return list;
}

// The selected item of from goes to the end of to with its check mark.
void moveSelected(QListWidget* from, QListWidget* to) {
    // Nothing moves unless the list has a current item that is also selected. takeItem detaches
    // the item without deleting it and addItem hands it to the other list, so its check state goes
    // along.
    QListWidgetItem* item = from->currentItem();
    if (!item || !item->isSelected()) return;
    to->addItem(from->takeItem(from->row(item)));
    to->setCurrentItem(item);
}

// Texts of checked rows in list order; an empty result is still passed on to associateTypes.
QStringList checkedItems(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) names.append(list->item(i)->text());
    return names;
}

} // namespace

// A folder that does not exist has an empty canonical path and returns false. The result is
// QFile::remove's, so a file that cannot be removed also gives false.
bool removeInstallerLeftovers(const QString& folder, const QString& programFolder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || canonical == QFileInfo(programFolder).canonicalFilePath()) return false;
    const QString file = canonical + u'/' + QLatin1String(kProgramFileName);
    if (platform::entryKind(QFile::encodeName(file).toStdString()) != platform::EntryKind::File) return false;
    return QFile::remove(file);
}

// Close calls done(Rejected) directly, not reject(). The association box drives the enabled state
// of the whole type-settings group, which starts enabled because the box starts checked. The
// decoding-element box starts disabled until FormCreate decides.
TDialogSetup::TDialogSetup(Prompts& prompts, TOptions& options, QString programFile, bool setupRunMode,
                           const QString& setupFolder, QWidget* parent)
    : QDialog(parent), SetupRunMode(setupRunMode), prompts_(prompts), options_(options),
      programFile_(std::move(programFile)) {
    setObjectName("DialogSetup");
    setWindowTitle(QStringLiteral("安装设置"));
    Terminate = [](int code) { QCoreApplication::exit(code); };
    OpenReadme = [](const QString& file) { platform::shellOpenFile(file); };

    auto* options_box = new QGroupBox(QStringLiteral("安装选项"), this);
    CheckBoxCreateStartMenu = checkBox("CheckBoxCreateStartMenu", "创建开始菜单项(&S)", options_box);
    CheckBoxCreateDesktopShortcut = checkBox("CheckBoxCreateDesktopShortcut", "创建桌面快捷方式(&D)", options_box);
    CheckBoxCreateQuickLaunchButton = checkBox("CheckBoxCreateQuickLaunchButton", "创建快速启动按钮(&Q)", options_box);
    CheckBoxCreateFavoriteItem = checkBox("CheckBoxCreateFavoriteItem", "在收藏夹中添加Velmor的地址(&F)", options_box);
    CheckBoxAssociateFileType = checkBox("CheckBoxAssociateFileType", "关联文件类型(&T)", options_box);
    auto* optionsLayout = new QVBoxLayout(options_box);
    for (QCheckBox* b : {CheckBoxCreateStartMenu, CheckBoxCreateDesktopShortcut, CheckBoxCreateQuickLaunchButton,
                         CheckBoxCreateFavoriteItem, CheckBoxAssociateFileType})
        optionsLayout->addWidget(b);

    GroupBoxFileTypeSettings = new QGroupBox(QStringLiteral("文件类型关联设置"), this);
    GroupBoxFileTypeSettings->setObjectName("GroupBoxFileTypeSettings");
    CheckListBoxRightKeyMenuTypes =
        checkList("CheckListBoxRightKeyMenuTypes", kRightKeyTypes, 6, GroupBoxFileTypeSettings);
    CheckListBoxDirectActionTypes =
        checkList("CheckListBoxDirectActionTypes", kDirectTypes, 4, GroupBoxFileTypeSettings);
    ButtonMoveToRightKeyMenu = button("ButtonMoveToRightKeyMenu", "<<", GroupBoxFileTypeSettings);
    ButtonMoveToDirectAction = button("ButtonMoveToDirectAction", ">>", GroupBoxFileTypeSettings);
    MemoDesc = new QPlainTextEdit(GroupBoxFileTypeSettings);
    MemoDesc->setObjectName("MemoDesc");
    MemoDesc->setReadOnly(true);
    MemoDesc->setMaximumHeight(60);
    auto* types = new QGridLayout(GroupBoxFileTypeSettings);
    // The labels' keys move to their lists.
    auto* rightKeyLabel = new QLabel(QStringLiteral("右键菜单关联(&R)："), GroupBoxFileTypeSettings);
    rightKeyLabel->setBuddy(CheckListBoxRightKeyMenuTypes);
    auto* directLabel = new QLabel(QStringLiteral("直接关联(&A)："), GroupBoxFileTypeSettings);
    directLabel->setBuddy(CheckListBoxDirectActionTypes);
    types->addWidget(rightKeyLabel, 0, 0);
    types->addWidget(directLabel, 0, 2);
    types->addWidget(CheckListBoxRightKeyMenuTypes, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(ButtonMoveToRightKeyMenu);
    moves->addWidget(ButtonMoveToDirectAction);
    moves->addStretch();
    types->addLayout(moves, 1, 1);
    types->addWidget(CheckListBoxDirectActionTypes, 1, 2);
    types->addWidget(new QLabel(QStringLiteral("文件类型说明："), GroupBoxFileTypeSettings), 2, 0, 1, 3);
    types->addWidget(MemoDesc, 3, 0, 1, 3);
    types->addWidget(new QLabel(QStringLiteral("注：若文件类型未定义则自动直接关联。"), GroupBoxFileTypeSettings), 4, 0,
                     1, 3);

    auto* wmfBox = new QGroupBox(this);
    CheckBoxInstallWMF = checkBox("CheckBoxInstallWMF", "微软Windows Media支持", wmfBox);
    LabelInstallWMF = new QLabel(wmfBox);
    LabelInstallWMF->setObjectName("LabelInstallWMF");
    auto* wmfLayout = new QVBoxLayout(wmfBox);
    wmfLayout->addWidget(CheckBoxInstallWMF);
    wmfLayout->addWidget(LabelInstallWMF);

    GroupBoxRegisterKestrin = new QGroupBox(QStringLiteral("注册DirectX解码支持"), this);
    GroupBoxRegisterKestrin->setObjectName("GroupBoxRegisterKestrin");
    CheckBoxRegisterKestrin = checkBox("CheckBoxRegisterKestrin", "注册DirectX解码支持", GroupBoxRegisterKestrin);
    CheckBoxRegisterKestrin->setEnabled(false);
    (new QVBoxLayout(GroupBoxRegisterKestrin))->addWidget(CheckBoxRegisterKestrin);

    GroupBoxAfterInstall = new QGroupBox(QStringLiteral("安装完成后"), this);
    GroupBoxAfterInstall->setObjectName("GroupBoxAfterInstall");
    CheckBoxRunMe = checkBox("CheckBoxRunMe", "立即运行本软件", GroupBoxAfterInstall);
    CheckBoxViewReadme = checkBox("CheckBoxViewReadme", "查看读我文件", GroupBoxAfterInstall);
    auto* after = new QHBoxLayout(GroupBoxAfterInstall);
    after->addWidget(CheckBoxRunMe);
    after->addWidget(CheckBoxViewReadme);

    ButtonInstall = button("ButtonInstall", "执行安装", this);
    ButtonInstall->setDefault(true);
    ButtonClose = button("ButtonClose", "关闭", this);
    ButtonHelp = button("ButtonHelp", "帮助", this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(options_box);
    left->addWidget(wmfBox);
    left->addWidget(GroupBoxRegisterKestrin);
    left->addStretch();
    top->addLayout(left);
    top->addWidget(GroupBoxFileTypeSettings, 1);
    layout->addLayout(top);
    layout->addWidget(GroupBoxAfterInstall);
    layout->addWidget(ButtonInstall);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);

    connect(ButtonInstall, &QPushButton::clicked, this, &TDialogSetup::ButtonInstallClick);
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ButtonMoveToRightKeyMenu, &QPushButton::clicked, this, &TDialogSetup::ButtonMoveToRightKeyMenuClick);
    connect(ButtonMoveToDirectAction, &QPushButton::clicked, this, &TDialogSetup::ButtonMoveToDirectActionClick);
    connect(CheckListBoxRightKeyMenuTypes, &QListWidget::itemClicked, this, &TDialogSetup::ShowDescription);
    connect(CheckListBoxDirectActionTypes, &QListWidget::itemClicked, this, &TDialogSetup::ShowDescription);
    connect(CheckBoxAssociateFileType, &QCheckBox::toggled, GroupBoxFileTypeSettings, &QWidget::setEnabled);

    FormCreate(setupFolder);
}

TDialogSetup::~TDialogSetup() = default;

QString TDialogSetup::programFolder() const { return QFileInfo(programFile_).absolutePath(); }

void TDialogSetup::FormCreate(const QString& setupFolder) {
    for (const char* entry : kTypeTable) FileTypeTable.append(QString::fromUtf8(entry));
    // Nothing here answers to Quick Launch or to the media runtime installer: both stay off.
    for (QCheckBox* none : {CheckBoxCreateQuickLaunchButton, CheckBoxInstallWMF}) {
        none->setChecked(false);
        none->setEnabled(false);
    }
    // In a setup run registration is forced (the box checked and locked) and Close and Help
    // disappear; a non-empty setupFolder has its leftover program file removed, and the window is
    // raised. From the menu the after-install group is hidden and registration is the user's
    // choice.
    if (SetupRunMode) {
        CheckBoxRegisterKestrin->setChecked(true);
        CheckBoxRegisterKestrin->setEnabled(false);
        CheckBoxRunMe->setChecked(true);
        CheckBoxViewReadme->setChecked(true);
        ButtonHelp->hide();
        ButtonClose->hide();
        if (!setupFolder.isEmpty()) removeInstallerLeftovers(setupFolder, programFolder());
        raise();
        activateWindow();
    } else {
        CheckBoxRunMe->setChecked(false);
        CheckBoxViewReadme->setChecked(false);
        GroupBoxAfterInstall->hide();
        CheckBoxRegisterKestrin->setChecked(true);
        CheckBoxRegisterKestrin->setEnabled(true);
    }
}

// Keeps the menu layout FormCreate made, with the after-install group hidden and the decoding box
// enabled. Yet with SetupRunMode true, RunChain registers the decoding element whatever that box
// says, closing is blocked and the install click ends the process.
void TDialogSetup::MakeForced() {
    ButtonClose->hide();
    ButtonHelp->hide();
    SetupRunMode = true;
}

void TDialogSetup::ButtonMoveToRightKeyMenuClick() {
    moveSelected(CheckListBoxDirectActionTypes, CheckListBoxRightKeyMenuTypes);
}

void TDialogSetup::ButtonMoveToDirectActionClick() {
    moveSelected(CheckListBoxRightKeyMenuTypes, CheckListBoxDirectActionTypes);
}

// The description is cleared first, so a type with no table entry shows nothing. The match is
// exact and case-sensitive: "FLAC" finds its entry, "flac" would not.
void TDialogSetup::ShowDescription(QListWidgetItem* item) {
    MemoDesc->clear();
    if (!item) return;
    for (const QString& entry : FileTypeTable) {
        const qsizetype eq = entry.indexOf(u'=');
        if (entry.left(eq) != item->text()) continue;
        std::string description;
        GetField(entry.mid(eq + 1).toStdString(), "|", 1, description);
        MemoDesc->setPlainText(QString::fromStdString(description));
        return;
    }
}

// Right-click types are associated first with false, then direct types with true. registerAppPaths
// runs whatever is checked. The decoding element is registered in setup run mode regardless of its
// box, and its result is the chain's result; when it is skipped the chain returns true.
bool TDialogSetup::RunChain(DesktopIntegration& integration) {
    if (CheckBoxCreateStartMenu->isChecked() && !integration.createProgramGroup()) return false;
    if (CheckBoxCreateDesktopShortcut->isChecked() && !integration.createDesktopShortcut()) return false;
    if (CheckBoxCreateFavoriteItem->isChecked() &&
        !integration.createHomePageItem(QString::fromLatin1(productHomePage())))
        return false;
    if (CheckBoxAssociateFileType->isChecked()) {
        if (!integration.associateTypes(checkedItems(CheckListBoxRightKeyMenuTypes), false)) return false;
        if (!integration.associateTypes(checkedItems(CheckListBoxDirectActionTypes), true)) return false;
    }
    if (!integration.registerAppPaths()) return false;
    if (SetupRunMode || CheckBoxRegisterKestrin->isChecked()) return RegisterKestrinFilter(programFolder());
    return true;
}

// FirstRun records whether this was a setup run; the stored location is what installLocationOf
// derives from the program's folder, and the options are saved at once.
void TDialogSetup::UpdateOptions() {
    options_.FirstRun = SetupRunMode;
    options_.Installed = true;
    options_.InstallLocation = installLocationOf(programFolder());
    options_.Save();
}

// Disabling the button and processing pending events lets the disabled state show before the chain
// runs. The integration lives only inside the braces, so it is gone before the options are
// written.
void TDialogSetup::ButtonInstallClick() {
    ButtonInstall->setEnabled(false);
    QCoreApplication::processEvents();
    bool ok = false, readable = true;
    {
        DesktopIntegration integration(DesktopPlaces::current(), programFile_);
        readable = integration.programNameReadable();
        ok = readable && RunChain(integration);
    }
    // A folder the desktop's files cannot name is refused with nothing written, the options included.
    if (readable) UpdateOptions();
    // When the name was unreadable RunChain never ran, so ok is false and this encoding message
    // replaces the generic one.
    const QString failure = readable ? QStringLiteral("安装文件发生错误！")
                                     : QStringLiteral("程序所在文件夹的名称不是 UTF-8 编码，无法注册到桌面！");
    // readme.html from the program's folder opens only on success. hide() before Terminate leaves
    // isVisible false, so closeEvent no longer blocks a close; the exit code is 0 on success, 1 on
    // failure.
    if (SetupRunMode) {
        if (ok) {
            prompts_.message(QStringLiteral("恭喜"), QStringLiteral("Velmor 2.0.0.5 安装完毕！"));
            OpenReadme(QDir(programFolder()).filePath(QStringLiteral("readme.html")));
        } else {
            prompts_.message(QString::fromUtf8(kErrorCaption), failure, PromptIcon::Error);
        }
        hide();
        Terminate(ok ? 0 : 1);
        return;
    }
    // From the menu the button comes back and the dialog is accepted whether or not the chain
    // succeeded.
    ButtonInstall->setEnabled(true);
    if (ok)
        prompts_.message(QStringLiteral("提示"), QStringLiteral("操作成功完成"));
    else
        prompts_.message(QString::fromUtf8(kErrorCaption), failure, PromptIcon::Error);
    done(QDialog::Accepted);
}

// Once ButtonInstallClick has hidden the window, isVisible is false and the close goes through.
void TDialogSetup::closeEvent(QCloseEvent* event) {
    if (SetupRunMode && isVisible()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and other reject requests do nothing in a setup run.
void TDialogSetup::reject() {
    if (SetupRunMode) return;
    QDialog::reject();
}

} // namespace velmor
