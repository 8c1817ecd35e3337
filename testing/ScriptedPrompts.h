#pragma once
// Prompts for tests: answers come from a script filled beforehand, and every request is recorded.
// A request with no scripted answer gets the box's default (Ok, the default answer, or Cancel), never a block.

#include "Prompts.h"

#include <deque>
#include <vector>

namespace velmor {

class ScriptedPrompts : public Prompts {
public:
    struct Asked {
        enum class Kind { Box, NoMore, OpenFiles, SaveFile, Folder, Text } kind;
        PromptRequest request;  // Box, NoMore and Text (caption and text, the prompt for Text)
        FileDialogRequest file; // OpenFiles and SaveFile
        QString defaultText;    // Text
    };

    void answer(PromptAnswer a) { answers_.push_back(a); }
    void answerNoMore(PromptAnswer a, bool noMore) { noMore_.push_back({a, noMore}); }
    void answerFiles(QStringList files, int filterIndex = -1) { files_.push_back({std::move(files), filterIndex}); }
    void answerFolder(QString folder) { folders_.push_back(std::move(folder)); }
    // The text typed into the next text input; an unscripted input is cancelled and gives its default back.
    void answerText(QString text) { textAnswers_.push_back(std::move(text)); }

    const std::vector<Asked>& asked() const { return asked_; }
    QStringList texts() const; // texts of every box, question and text input (its prompt), in order
    void clear() { asked_.clear(); }
    bool allAnswersUsed() const;

    PromptAnswer ask(const PromptRequest& request) override;
    NoMoreAnswer askYesNoWithNoMore(const QString& caption, const QString& text) override;
    QStringList openFiles(FileDialogRequest& request) override;
    QString saveFile(FileDialogRequest& request) override;
    QString chooseFolder(const QString& prompt, const QString& start) override;
    QString inputText(const QString& caption, const QString& prompt, const QString& defaultText) override;

private:
    struct FilesAnswer {
        QStringList files;
        int filterIndex;
    };
    std::deque<PromptAnswer> answers_;
    std::deque<NoMoreAnswer> noMore_;
    std::deque<FilesAnswer> files_;
    std::deque<QString> folders_;
    std::deque<QString> textAnswers_;
    std::vector<Asked> asked_;
};

} // namespace velmor
