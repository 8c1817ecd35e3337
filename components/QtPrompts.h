#pragma once
// The prompts service with real boxes: message boxes, the yes/no question with its "no more" box, and the file and
// folder dialogs and the one-line text input, each owned by the given window.

#include "Prompts.h"

#include <QPointer>
#include <QWidget>

namespace velmor {

class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* owner = nullptr) : owner_(owner) {}

    void setOwner(QWidget* owner) { owner_ = owner; }
    QWidget* owner() const { return owner_; }

    PromptAnswer ask(const PromptRequest& request) override;
    NoMoreAnswer askYesNoWithNoMore(const QString& caption, const QString& text) override;
    QStringList openFiles(FileDialogRequest& request) override;
    QString saveFile(FileDialogRequest& request) override;
    QString chooseFolder(const QString& prompt, const QString& start) override;
    QString inputText(const QString& caption, const QString& prompt, const QString& defaultText) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace velmor
