// The Tools, Options and Help commands of the main window that need no dialog of their own: the system mixer, the
// recent list's clearing, the product's web page and mail address, and the pages beside the program. The web page
// and the mail address are this program's settings, fixed here; pages and links open through the desktop.
#include "TFormMain.h"

#include "HelpPages.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "SplashLibrary.h"
#include "TOptions.h"
#include "TRecentList.h"
#include "TWaveObjectManager.h"
#include "ToolStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmor {

namespace {

// The contents page (Help/0.html); the other pages are the dialogs' own contexts.
constexpr int kHelpContentsContext = 0;
constexpr const char* kHomepage = "https://velmor.example.org/";
constexpr const char* kMailToAuthor = "mailto:author@velmor.example.org";

} // namespace

void TFormMain::MItemOptionsMixerClick() {
    const QString path = options_.MixerPath;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        prompts_.message(kErrorCaption, QStringLiteral("找不到混音器，请在选项中进行设置。"), PromptIcon::Error);
        return;
    }
    if (!platform::startTool(path, QString(), QString()))
        prompts_.message(kErrorCaption, QStringLiteral("无法调用系统混音器"), PromptIcon::Error);
}

void TFormMain::MItemOptionsClearRecentListClick() { RecentFileList->Clear(); }

// The contents page of the help beside the program.
void TFormMain::MItemHelpContentClick() { showHelpContext(kHelpContentsContext, prompts_); }

// The about box lives in the splash library beside the program; without it, the program's title says what it is.
void TFormMain::MItemHelpAboutClick() {
    switch (SplashLibrary::showAbout(QCoreApplication::applicationDirPath(), this)) {
    case SplashLibrary::AboutAnswer::NotShown:
        prompts_.message(QStringLiteral("关于"), QString::fromUtf8(kProgramTitle));
        break;
    case SplashLibrary::AboutAnswer::CheckUpdate:
        MItemHelpCheckUpdateClick();
        break;
    case SplashLibrary::AboutAnswer::Closed:
        break;
    }
}

void TFormMain::MItemHelpHomepageClick() {
    if (!platform::shellOpenWebLink(QString::fromLatin1(kHomepage)))
        prompts_.message(kErrorCaption, QStringLiteral("无法打开Velmor 2.0.0.5主页"), PromptIcon::Error);
}

void TFormMain::MItemHelpMailToAuthorClick() {
    if (!platform::shellOpenWebLink(QString::fromLatin1(kMailToAuthor)))
        prompts_.message(kErrorCaption, QStringLiteral("无法打开默认邮件程序"), PromptIcon::Error);
}

QString TFormMain::ProgramFolder() const {
    return QFileInfo(QString::fromStdString(manager_->FHostExeName)).absolutePath();
}

void TFormMain::OpenProgramPage(const QString& page) { platform::shellOpenFile(QDir(ProgramFolder()).filePath(page)); }

} // namespace velmor
