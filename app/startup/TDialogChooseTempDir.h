#pragma once
// The first-run question for the temporary folder ("请选择临时文件夹"). The edit starts with Options.TempDir; the
// browse button asks for a folder through the prompts service (a cancelled choice leaves the edit empty). The close
// button takes the edit's text: a folder that does not exist is made with every missing parent; when that fails, or
// the text is empty or not an absolute path, "创建临时文件夹失败！" is shown and the dialog stays. Otherwise the
// folder becomes TempDir and the dialog closes accepted. Closing it by its title bar keeps the old folder.

#include <QDialog>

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

} // namespace velmor
