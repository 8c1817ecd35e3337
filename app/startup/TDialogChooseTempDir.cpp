/*
 * Builds the temporary-folder dialog in code and checks its answer on close, and
 * askFirstRunTempFolder runs it modally and records the first run in the saved options. The dialog
 * writes TempDir only when an absolute folder exists or could be made, so the options it was given
 * stay untouched otherwise.
 */
#include "TDialogChooseTempDir.h"

#include "EngineCaptions.h"
#include "Prompts.h"
#include "TOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmor {

TDialogChooseTempDir::TDialogChooseTempDir(Prompts& prompts, TOptions& options, QWidget* parent)
    : QDialog(parent), prompts_(prompts), options_(options) {
    setObjectName("DialogChooseTempDir");
    setWindowTitle(QStringLiteral("请选择临时文件夹"));
    auto* grid = new QGridLayout(this);
    MemoTips = new QPlainTextEdit(this);
    MemoTips->setObjectName("MemoTips");
    MemoTips->setReadOnly(true);
    MemoTips->setPlainText(
        QStringLiteral("编辑时，波形数据和剪贴板数据会保存在临时文件夹中，所需空间可能是所编辑文件大小的数倍。\n"
                       "建议专门使用一个文件夹存放临时文件，并把它放在剩余空间最多的磁盘上。"));
    MemoTips->setFixedHeight(84);
    grid->addWidget(MemoTips, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("临时文件夹："), this), 1, 0);
    EditTempDir = new QLineEdit(options_.TempDir, this);
    EditTempDir->setObjectName("EditTempDir");
    EditTempDir->setMinimumWidth(320);
    grid->addWidget(EditTempDir, 1, 1);
    ButtonBrowse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
    ButtonBrowse->setObjectName("ButtonBrowse");
    // Not auto-default, so Enter in the edit goes to the close button rather than opening the
    // browse prompt.
    ButtonBrowse->setAutoDefault(false);
    grid->addWidget(ButtonBrowse, 1, 2);
    ButtonClose = new QPushButton(QStringLiteral("确定"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    grid->addWidget(ButtonClose, 2, 2);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TDialogChooseTempDir::ButtonBrowseClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TDialogChooseTempDir::ButtonCloseClick);
}

void TDialogChooseTempDir::ButtonBrowseClick() {
    // The prompt's answer replaces the edit text as it is, so a cancelled choice empties the edit.
    EditTempDir->setText(prompts_.chooseFolder(QStringLiteral("请选择存放临时文件的文件夹："), EditTempDir->text()));
}

void TDialogChooseTempDir::ButtonCloseClick() {
    const QString folder = EditTempDir->text();
    // Example: a missing "/a/b" is made with its parents by mkpath; "relative/tmp" fails the
    // absolute check before anything is made; a path below a plain file fails mkpath.
    const bool usable = !folder.isEmpty() && QDir::isAbsolutePath(folder) &&
                        (QFileInfo(folder).isDir() || QDir().mkpath(folder)) && QFileInfo(folder).isDir();
    if (!usable) {
        prompts_.message(QString::fromUtf8(kErrorCaption), QStringLiteral("创建临时文件夹失败！"), PromptIcon::Error);
        return;
    }
    options_.TempDir = folder;
    accept();
}

bool askFirstRunTempFolder(Prompts& prompts, TOptions& options, QWidget* parent, const std::function<bool()>& ending) {
    TDialogChooseTempDir dialog(prompts, options, parent);
    dialog.exec();
    // Checked after exec returns, whatever the close: an answer given while the session ended is
    // dropped and FirstRun stays set.
    if (ending && ending()) return false;
    options.FirstRun = false;
    QString error;
    // Saved at once so a run that ends without closing does not ask again; a failed save is only
    // reported, and the answer still counts.
    if (!options.Save(&error))
        prompts.message(QString::fromUtf8(kErrorCaption), QStringLiteral("设置无法保存：") + error, PromptIcon::Error);
    return true;
}

} // namespace velmor
