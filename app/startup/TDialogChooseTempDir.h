#pragma once
// The first-run question for the temporary folder ("请选择临时文件夹"). The edit starts with Options.TempDir; the
// browse button asks for a folder through the prompts service (a cancelled choice leaves the edit empty). The close
// button takes the edit's text: a folder that does not exist is made with every missing parent; when that fails, or
// the text is empty or not an absolute path, "创建临时文件夹失败！" is shown and the dialog stays. Otherwise the
// folder becomes TempDir and the dialog closes accepted. Closing it by its title bar keeps the old folder.
//
// askFirstRunTempFolder is the question as a first run asks it: the answer counts however the dialog closed, unless
// the session ended while it was open. Then FirstRun is cleared and the options are saved at once, so a run that ends
// without closing does not ask again; a failed save is told.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TOptions;

namespace velmor {

class Prompts;

class TDialogChooseTempDir : public QDialog {
    Q_OBJECT
public:
    TDialogChooseTempDir(Prompts& prompts, TOptions& options, QWidget* parent = nullptr);

    void ButtonBrowseClick();
    void ButtonCloseClick();

    QLineEdit* EditTempDir = nullptr;
    QPushButton* ButtonBrowse = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPlainTextEdit* MemoTips = nullptr;

private:
    Prompts& prompts_;
    TOptions& options_;
};

// True when the question was answered (and FirstRun cleared).
bool askFirstRunTempFolder(Prompts& prompts, TOptions& options, QWidget* parent, const std::function<bool()>& ending);

} // namespace velmor
