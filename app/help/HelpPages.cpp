/*
 * Builds the path of a help page, <context>.html in a help folder, and opens it through the
 * shell-open layer. The folder is either given by the caller or the Help folder beside the running
 * program. A page that is not a file, or an open that fails, is told in one error box with the
 * path, and the call answers false.
 */
#include "HelpPages.h"

#include "EngineCaptions.h"
#include "ProgramPaths.h"
#include "Prompts.h"
#include "ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmor {

namespace {

QString programHelpFolder() {
    // The folder comes as bytes and is turned into a QString with QFile::decodeName.
    const QString program = QFile::decodeName(ProgramPaths::ofRunningProgram().programFolder().c_str());
    return QDir(program).filePath(QLatin1String(kHelpFolderName));
}

} // namespace

QString helpPagePath(int context, const QString& helpFolder) {
    // For example, context 101 and folder /x/Help give /x/Help/101.html.
    return QDir(helpFolder).filePath(QString::number(context) + QStringLiteral(".html"));
}

QString helpPagePath(int context) { return helpPagePath(context, programHelpFolder()); }

bool showHelpContext(int context, Prompts& prompts) { return showHelpContext(context, prompts, programHelpFolder()); }

bool showHelpContext(int context, Prompts& prompts, const QString& helpFolder) {
    const QString page = helpPagePath(context, helpFolder);
    // isFile also counts a folder with the page's name as missing.
    if (!QFileInfo(page).isFile()) {
        prompts.message(QString::fromUtf8(kErrorCaption), QStringLiteral("找不到帮助文件：%1").arg(page),
                        PromptIcon::Error);
        return false;
    }
    // The open is tried only once the page is known to exist, so each failure gives exactly one
    // box.
    if (!platform::shellOpenFile(page)) {
        prompts.message(QString::fromUtf8(kErrorCaption), QStringLiteral("无法打开帮助文件：%1").arg(page),
                        PromptIcon::Error);
        return false;
    }
    return true;
}

} // namespace velmor
