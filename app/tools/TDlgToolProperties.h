#pragma once
// One tool of the Tools menu: its menu caption, the program it runs (its execution), the parameters and the working
// folder, in a modal dialog captioned "工具项属性". The browse buttons pick the program (which must be an executable
// file; its name without extension becomes the caption and its folder the working folder) and the working folder.
//
// Rules: the values come back only when OK closed the dialog; Cancel or closing the window leaves the caller's
// texts as they were. The dialog checks nothing on OK: its caller decides what an empty caption means.
// Failures: a chosen file that is not executable is refused with "选择的文件不是一个有效的可执行文件！" (caption
// "提示") and changes nothing.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velmor {

class Prompts;

class TDlgToolProperties : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1203;

    explicit TDlgToolProperties(Prompts& prompts, QWidget* parent = nullptr);

    // Shows the four values; true, with the edited values given back, when OK closed it.
    bool Execute(QString& Caption, QString& Execution, QString& Parameters, QString& WorkingDir);

    void ButtonBrowseExecutionClick();
    void ButtonBrowseWorkingDirClick();
    void ButtonHelpClick();

private:
    Prompts& prompts_;
    QLineEdit* EditMItemCaption;
    QLineEdit* EditExecution;
    QLineEdit* EditParameters;
    QLineEdit* EditWorkingDir;
    QPushButton* ButtonBrowseExecution;
    QPushButton* ButtonBrowseWorkingDir;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
};

} // namespace velmor
