#pragma once
// Every message box, question and file or folder dialog of the program goes through this service, so that engine
// code can ask without widgets and tests can answer without a window.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore };
// Numbered like the Windows modal results the callers compare against.
enum class PromptAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct PromptRequest {
    QString caption;
    QString text; // always shown as plain text: it may hold file names and other outside text
    PromptIcon icon = PromptIcon::Information;
    PromptButtons buttons = PromptButtons::Ok;
    std::optional<PromptAnswer> defaultAnswer;
    std::optional<QPoint> position; // screen position of the box; centred when unset
};

// A yes/no question with a "do not ask again" box.
struct NoMoreAnswer {
    PromptAnswer answer = PromptAnswer::Cancel; // Yes, No, or Cancel when the box was closed
    bool noMore = false;
};

struct FileDialogRequest {
    QString caption;
    QString folder;
    QString fileName;
    QStringList filters; // "Description (*.a *.b)"
    int filterIndex = 0; // in and out
    bool multiple = false;
    bool confirmOverwrite = true; // a save dialog asks before it names an existing file; false: the caller asks
};

class Prompts {
public:
    virtual ~Prompts() = default;

    virtual PromptAnswer ask(const PromptRequest& request) = 0;
    virtual NoMoreAnswer askYesNoWithNoMore(const QString& caption, const QString& text) = 0;
    // Chosen files, empty when cancelled; request.filterIndex receives the chosen filter.
    virtual QStringList openFiles(FileDialogRequest& request) = 0;
    virtual QString saveFile(FileDialogRequest& request) = 0;
    virtual QString chooseFolder(const QString& prompt, const QString& start) = 0;
    // A one-line text input; Cancel (or closing the box) gives defaultText back.
    virtual QString inputText(const QString& caption, const QString& prompt, const QString& defaultText) = 0;

    // Short forms for the common boxes.
    void message(const QString& caption, const QString& text, PromptIcon icon = PromptIcon::Information) {
        ask({caption, text, icon, PromptButtons::Ok, std::nullopt, std::nullopt});
    }
    PromptAnswer question(const QString& caption, const QString& text, PromptButtons buttons = PromptButtons::YesNo) {
        return ask({caption, text, PromptIcon::Question, buttons, std::nullopt, std::nullopt});
    }
};

} // namespace velmor
