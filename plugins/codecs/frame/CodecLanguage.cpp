/*
 * Chooses the dialogs' language from an optional override or else the system locale, and sends the
 * help and missing-tool boxes through one prompts object that a test can replace. CodecPrompts
 * hands out a single function-local QtPrompts whose owner is reset to the given parent on every
 * call, so later boxes belong to the last caller's window. A pointer set with SetCodecPrompts wins
 * over it until nullptr is set again. CodecOptionsFile builds the options path under the host
 * program's settings.
 */
#include "CodecLanguage.h"

#include "PlugInCaptions.h"
#include "ProgramPaths.h"
#include "QtPrompts.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QWidget>

namespace velmor::codecs {

namespace {

// Empty means no override, and UseChinese asks the system locale again on every call.
std::optional<bool> chineseOverride;
// Not owned here: whoever sets it must keep it alive until it is reset to nullptr.
Prompts* testPrompts = nullptr;

} // namespace

bool UseChinese() {
    if (chineseOverride) return *chineseOverride;
    return QLocale::system().language() == QLocale::Chinese;
}

void SetChineseOverride(std::optional<bool> chinese) { chineseOverride = chinese; }

Prompts& CodecPrompts(void* parentWindow) {
    if (testPrompts) return *testPrompts;
    // Created on the first call made without test prompts, and kept until the program ends.
    static QtPrompts prompts;
    prompts.setOwner(static_cast<QWidget*>(parentWindow));
    return prompts;
}

void SetCodecPrompts(Prompts* prompts) { testPrompts = prompts; }

void ApplyChineseFont(QWidget* form) {
    QFont font = QApplication::font();
    // Setting a pixel size replaces any point size the application font carried.
    font.setPixelSize(12);
    form->setFont(font);
}

void ShowCodecHelp(void* parentWindow) {
    const QString text = UseChinese() ? QStringLiteral("请将鼠标停留在各种选项上面便可见到相关解释。")
                                      : QStringLiteral("Move the mouse pointer to the controls and stay a while,\r\n"
                                                       "and you'll see the tips.");
    CodecPrompts(parentWindow).message(sdk::kHintCaption, text);
}

void ShowMissingTool(void* parentWindow, const std::string& path) {
    const QString name = QString::fromStdString(path);
    // The path follows a line break in either language, so the full name stands on a line of its
    // own.
    const QString text = UseChinese() ? QStringLiteral("找不到编解码工具，或该工具不可信任：\r\n") + name
                                      : QStringLiteral("The codec tool is missing or cannot be trusted:\r\n") + name;
    CodecPrompts(parentWindow).message(sdk::kErrorCaption, text, PromptIcon::Error);
}

QString CodecOptionsFile(const std::string& hostExeName, const std::string& fileName) {
    const ProgramPaths paths = ProgramPaths::ofHostProgram(hostExeName);
    // For a fileName "a.ini" this asks the settings for "<kPlugInFolderName>/a.ini" relative to
    // the host program.
    return QString::fromStdString(paths.settingsFile(std::string(ProgramPaths::kPlugInFolderName) + "/" + fileName));
}

} // namespace velmor::codecs
