/*
 * Drives a two-page installer dialog: the licence page's agree box unlocks the location page,
 * whose install button hands the cleaned path to installRun and, on success, starts the installed
 * copy and ends this process. FormShow resets both pages and is also the constructor's last step.
 * installRun checks the target before touching anything. It then empties out the old installation,
 * merges its settings and moves the delivery in three groups, while ProgressValue, advanced by
 * step and by fixed jumps, drives the optional progress window. StartProgram and Terminate are
 * replaceable members that the constructor fills with QProcess and QCoreApplication defaults.
 */
#include "TDialogInstall.h"

#include "EngineCaptions.h"
#include "Folders.h"
#include "HtmlToText.h"
#include "InstallFiles.h"
#include "InstallStore.h"
#include "ProgramPaths.h"
#include "ProgressWindow.h"
#include "Prompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kPlugIn =
    QString::fromLatin1(ProgramPaths::kPlugInFolderName.data(), qsizetype(ProgramPaths::kPlugInFolderName.size()));
const QString kBackend =
    QString::fromLatin1(ProgramPaths::kBackendFolderName.data(), qsizetype(ProgramPaths::kBackendFolderName.size()));

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString fromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The settings files the merge left in a folder of the delivery: they travel with the program.
QStringList settingsFiles(const QString& source, const QString& sub) {
    // Matching ignores case: known names ending in .INI are stored upper-cased and each file
    // found, hidden ones included, is compared upper-cased, so "Main.ini" on disk matches a known
    // "MAIN.INI". Hits come back relative to source, e.g. sub "X" and "a.ini" give "X/a.ini", the
    // form moveFiles receives.
    QSet<QString> known;
    for (const QString& name : knownFileNames())
        if (name.toUpper().endsWith(".INI")) known.insert(name.toUpper());
    QStringList files;
    const QString folder = sub.isEmpty() ? source : source + u'/' + sub;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (known.contains(name.toUpper())) files.append(sub.isEmpty() ? name : sub + u'/' + name);
    return files;
}

} // namespace

// The stored folder wins when it holds any non-blank text and is returned untrimmed; otherwise the
// XDG data folder gives ".../Velmor", and only when that lookup is empty does the home folder give
// ".../VELMOR".
QString defaultInstallFolder() {
    const QString stored = storedProgramFolder();
    if (!stored.trimmed().isEmpty()) return stored;
    const QString data = fromNative(platform::xdgBaseFolder(platform::XdgBase::Data));
    if (!data.isEmpty()) return data + QStringLiteral("/Velmor");
    return fromNative(platform::userHome()) + QStringLiteral("/VELMOR");
}

TDialogInstall::TDialogInstall(Prompts& prompts, QString sourceFolder, ProgressWindow* progress, QWidget* parent)
    : QDialog(parent), prompts_(prompts), source_(std::move(sourceFolder)), progress_(progress) {
    setObjectName("DialogInstall");
    setWindowTitle(QStringLiteral("安装 Velmor - 用户协议"));
    StartProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    Terminate = [](int code) { QCoreApplication::exit(code); };

    PageControlInstall = new QTabWidget(this);
    PageControlInstall->setObjectName("PageControlInstall");
    TabSheetLicense = new QWidget;
    TabSheetLicense->setObjectName("TabSheetLicense");
    TabSheetLocation = new QWidget;
    TabSheetLocation->setObjectName("TabSheetLocation");
    PageControlInstall->addTab(TabSheetLicense, QStringLiteral("最终用户许可协议"));
    PageControlInstall->addTab(TabSheetLocation, QStringLiteral("选择安装位置并安装"));

    MemoLicense = new QPlainTextEdit(TabSheetLicense);
    MemoLicense->setObjectName("MemoLicense");
    MemoLicense->setReadOnly(true);
    MemoLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = MemoLicense->font();
    font.setPixelSize(14);
    MemoLicense->setFont(font);
    CheckBoxAgree =
        new QCheckBox(QStringLiteral("我已经详细阅读以上用户协议内容，同意并遵守该协议的内容。"), TabSheetLicense);
    CheckBoxAgree->setObjectName("CheckBoxAgree");
    ButtonNextToLocation = button("ButtonNextToLocation", QStringLiteral("下一步>>"), TabSheetLicense);
    ButtonCancelInstall = button("ButtonCancelInstall", QStringLiteral("取消安装"), TabSheetLicense);
    auto* licence = new QVBoxLayout(TabSheetLicense);
    licence->addWidget(MemoLicense);
    licence->addWidget(CheckBoxAgree);
    auto* licenceButtons = new QHBoxLayout;
    licenceButtons->addStretch();
    licenceButtons->addWidget(ButtonNextToLocation);
    licenceButtons->addWidget(ButtonCancelInstall);
    licence->addLayout(licenceButtons);

    LabelInstallPath = new QLabel(QStringLiteral("安装路径(&P)："), TabSheetLocation);
    LabelInstallPath->setObjectName("LabelInstallPath");
    EditInstallPath = new QLineEdit(TabSheetLocation);
    EditInstallPath->setObjectName("EditInstallPath");
    LabelInstallPath->setBuddy(EditInstallPath);
    ButtonBrowseForInstallPath = button("ButtonBrowseForInstallPath", QStringLiteral("浏览(&B)"), TabSheetLocation);
    ButtonInstall = button("ButtonInstall", QStringLiteral("开始安装"), TabSheetLocation);
    ButtonCancelInstall2 = button("ButtonCancelInstall2", QStringLiteral("取消安装"), TabSheetLocation);
    MemoLocation = new QPlainTextEdit(TabSheetLocation);
    MemoLocation->setObjectName("MemoLocation");
    MemoLocation->setReadOnly(true);
    MemoLocation->setPlainText(QStringLiteral(
        "请选择Velmor的安装位置，建议按照默认位置安装。如需改变，可点击“浏览”按钮选择新的安装位置。\n\n"
        "注意：若已安装的Velmor版本号小于1.70（不包含1.70），则所有的设定将不会被保留。如果您曾经修改了"
        "Velmor的设置或者添加了自己的预设，你应在安装本版本之前先将相关的修改记录下来并在安装后重新设置。"));
    auto* location = new QVBoxLayout(TabSheetLocation);
    auto* path = new QHBoxLayout;
    path->addWidget(LabelInstallPath);
    path->addWidget(EditInstallPath, 1);
    path->addWidget(ButtonBrowseForInstallPath);
    location->addLayout(path);
    location->addWidget(MemoLocation);
    auto* locationButtons = new QHBoxLayout;
    locationButtons->addStretch();
    locationButtons->addWidget(ButtonInstall);
    locationButtons->addWidget(ButtonCancelInstall2);
    location->addLayout(locationButtons);
    (new QVBoxLayout(this))->addWidget(PageControlInstall);
    resize(560, 420);

    connect(CheckBoxAgree, &QCheckBox::toggled, this, &TDialogInstall::CheckBoxAgreeClick);
    connect(ButtonNextToLocation, &QPushButton::clicked, this, &TDialogInstall::ButtonNextToLocationClick);
    connect(ButtonCancelInstall, &QPushButton::clicked, this, &TDialogInstall::ButtonCancelInstallClick);
    connect(ButtonCancelInstall2, &QPushButton::clicked, this, &TDialogInstall::ButtonCancelInstallClick);
    connect(ButtonBrowseForInstallPath, &QPushButton::clicked, this, &TDialogInstall::ButtonBrowseForInstallPathClick);
    connect(ButtonInstall, &QPushButton::clicked, this, &TDialogInstall::ButtonInstallClick);
    FormShow();
}

// Hiding the location tab leaves ButtonNextToLocation as the only way forward. OldVersion from an
// earlier run is cleared and the buttons are synced with the agree box; if license.html cannot be
// converted the memo keeps its previous text.
void TDialogInstall::FormShow() {
    PageControlInstall->tabBar()->setTabVisible(1, false);
    PageControlInstall->tabBar()->setTabVisible(0, true);
    PageControlInstall->setCurrentWidget(TabSheetLicense);
    OldVersion.clear();
    CheckBoxAgreeClick();
    CheckBoxAgree->setFocus();
    QStringList lines;
    if (ConvertHTMLFile(source_ + QStringLiteral("/license.html"), lines, 60, 70))
        MemoLicense->setPlainText(lines.join(u'\n'));
    EditInstallPath->setText(defaultInstallFolder());
}

void TDialogInstall::CheckBoxAgreeClick() {
    ButtonNextToLocation->setEnabled(CheckBoxAgree->isChecked());
    ButtonCancelInstall->setEnabled(!CheckBoxAgree->isChecked());
}

// The licence tab is hidden rather than just left, so the agree box cannot be unchecked again from
// here; Enter now triggers ButtonInstall.
void TDialogInstall::ButtonNextToLocationClick() {
    PageControlInstall->tabBar()->setTabVisible(0, false);
    PageControlInstall->tabBar()->setTabVisible(1, true);
    PageControlInstall->setCurrentWidget(TabSheetLocation);
    ButtonInstall->setDefault(true);
    EditInstallPath->setFocus();
}

void TDialogInstall::ButtonCancelInstallClick() {
    if (prompts_.question(QStringLiteral("提示"), QStringLiteral("确实要退出Velmor的安装过程吗？")) ==
        PromptAnswer::Yes)
        Terminate(0);
}

void TDialogInstall::ButtonBrowseForInstallPathClick() {
    const QString folder = prompts_.chooseFolder(QStringLiteral("请选择Velmor的安装位置"), EditInstallPath->text());
    if (!folder.trimmed().isEmpty()) EditInstallPath->setText(folder);
}

// Called through progressStep once per callback from DeleteKnownFiles, so the bar moves by one per
// call.
void TDialogInstall::step() {
    ++ProgressValue;
    if (progress_) progress_->SetPosition(ProgressValue);
}

// An unchecked agree box ends the process with code 0 without installing. The path is trimmed and
// cleaned, e.g. " /opt/a/../Velmor/ " becomes "/opt/Velmor". When installRun fails it has already
// shown its message and the dialog stays open.
void TDialogInstall::ButtonInstallClick() {
    if (!CheckBoxAgree->isChecked()) {
        Terminate(0);
        return;
    }
    const QString target = QDir::cleanPath(EditInstallPath->text().trimmed());
    if (!installRun(target)) return;
    const QString program = target + u'/' + QLatin1String(kProgramFileName);
    // The installed program gets "/Setup" and the delivery folder with a trailing slash. A failed
    // start is reported, but the dialog still hides and the process still ends with code 0.
    if (!StartProgram(program, {QStringLiteral("/Setup"), source_ + u'/'}))
        prompts_.message(QString::fromUtf8(kErrorCaption), QStringLiteral("安装调用失败！"), PromptIcon::Error);
    hide();
    Terminate(0);
}

bool TDialogInstall::installRun(const QString& target) {
    const QString error = QString::fromUtf8(kErrorCaption);
    if (target.isEmpty() || !QDir::isAbsolutePath(target)) {
        prompts_.message(error, QStringLiteral("无效路径!"), PromptIcon::Error);
        return false;
    }
    // Cleared, then filled by GetFileVersionText from the target's program file; an empty value
    // marks the target as not ours below and is passed to MergeSettings.
    OldVersion.clear();
    GetFileVersionText(target + u'/' + QLatin1String(kProgramFileName), OldVersion);
    // Only an empty folder or an installation of ours may be filled.
    const QDir targetDir(target);
    if (targetDir.exists() &&
        !targetDir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
        OldVersion.isEmpty()) {
        prompts_.message(error, QStringLiteral("该文件夹不是空的，也不是Velmor的安装位置，请选择空文件夹。"),
                         PromptIcon::Error);
        return false;
    }
    // Canonical paths make links and ".." forms compare equal; a target that does not exist yet
    // has an empty canonical path, so it cannot match an existing delivery folder.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(source_).canonicalFilePath()) {
        prompts_.message(error, QStringLiteral("无效路径!"), PromptIcon::Error);
        return false;
    }
    ProgressValue = 0;
    if (progress_) {
        progress_->ShowProgress(0, 100, QStringLiteral("正在安装..."));
        progress_->SetPosition(0);
    }
    // From here each failure leaves earlier deletions and moves in place. stop hides the bar,
    // reports and returns false, so failures read return stop(...); an empty caption gives
    // PromptIcon::None, which the move failures use.
    const auto stop = [this](const QString& caption, const QString& text) {
        if (progress_) progress_->HideProgress();
        prompts_.message(caption, text, caption.isEmpty() ? PromptIcon::None : PromptIcon::Error);
        return false;
    };
    for (const QString& folder : {target, target + u'/' + kPlugIn, target + u'/' + kBackend})
        if (!QDir().mkpath(folder)) return stop(error, QStringLiteral("无效路径!"));

    ProgressValue += 5;
    // Only bare file names go into deletable, e.g. "sub/a.so" becomes "a.so", so the set carries
    // no folders.
    const QStringList oldFiles = readManifest(target + u'/' + QLatin1String(kInstallManifestName));
    QSet<QString> deletable;
    for (const QString& file : oldFiles) deletable.insert(QFileInfo(file).fileName());
    const auto progressStep = [this](int) { step(); };
    // For the main folder and each subfolder, the matching delivery folder is created first, then
    // DeleteKnownFiles gets the target folder, that delivery folder with "/_" appended, and the
    // deletable names.
    for (const QString& sub : {QString(), kPlugIn, kBackend}) {
        const QString from = sub.isEmpty() ? target : target + u'/' + sub;
        const QString into = sub.isEmpty() ? source_ : source_ + u'/' + sub;
        QDir().mkpath(into);
        DeleteKnownFiles(from, into + QStringLiteral("/_"), true, progressStep, &deletable);
    }
    // The old manifest's files and then the manifest itself are removed before MergeSettings runs
    // on the delivery with OldVersion.
    removeInstalledFiles(target, oldFiles);
    QFile::remove(target + u'/' + QLatin1String(kInstallManifestName));
    MergeSettings(source_, OldVersion);

    // Worked example: with 3 cleanup callbacks the value is 5 + 3 + 5 = 13 here, 33 after the main
    // files, 53 after the backend files, and 100 at the end.
    ProgressValue += 5;
    const QStringList delivery = readManifest(source_ + u'/' + QLatin1String(kDeliveryManifestName));
    QStringList main, backend, plugIn;
    // A "kBackend/" or "kPlugIn/" prefix picks a subfolder group; everything else, including a
    // name equal to a folder name without the slash, goes to main.
    for (const QString& file : delivery) {
        if (file.startsWith(kBackend + u'/'))
            backend.append(file);
        else if (file.startsWith(kPlugIn + u'/'))
            plugIn.append(file);
        else
            main.append(file);
    }
    // An empty delivery manifest fails before anything moves, with the main-files message. Each
    // group moves along with the settings files found in its folder of the delivery, whether or
    // not the manifest lists them.
    if (delivery.isEmpty() || !moveFiles(source_, target, main + settingsFiles(source_, {})))
        return stop({}, QStringLiteral("Main program files moved error!"));
    ProgressValue += 20;
    if (progress_) progress_->SetPosition(ProgressValue);
    if (!moveFiles(source_, target, backend + settingsFiles(source_, kBackend)))
        return stop({}, QStringLiteral("BackEnd files moved error!"));
    ProgressValue += 20;
    if (progress_) progress_->SetPosition(ProgressValue);
    if (!moveFiles(source_, target, plugIn + settingsFiles(source_, kPlugIn)))
        return stop({}, QStringLiteral("PlugIn files moved error!"));
    // Written only after all three groups moved, listing the delivery's entries; readManifest
    // reads this file back during the next run's cleanup.
    if (!writeManifest(target + u'/' + QLatin1String(kInstallManifestName), delivery))
        return stop({}, QStringLiteral("Main program files moved error!"));
    if (progress_) {
        progress_->SetPosition(100);
        QThread::msleep(100);
        progress_->HideProgress();
    }
    return true;
}

} // namespace velmor
