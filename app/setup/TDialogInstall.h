#pragma once
// "安装 Velmor - 用户协议": the licence page (license.html beside the program, as text), the agree box, then the target
// folder (the installed program's folder from the install store, else $XDG_DATA_HOME/Velmor) and the install run:
//
// 1. a target that holds files but no program of ours (with its version note) is refused: nothing there is ours to
//    replace;
// 2. the target and its PlugIn and BACKEND folders are made ("无效路径!" when one cannot be);
// 3. the old installation's files leave the target: its settings files move beside the delivery under "_" names, the
//    files its install manifest lists are deleted; the old settings are merged into the new ones (MergeSettings);
// 4. the files of the delivery manifest move into the target (the main files, then BACKEND, then PlugIn, each failure
//    with its message), with the merged settings files; the target receives the install manifest;
// 5. the installed program starts with "/Setup" and the delivery's folder, and this process ends.
// Each failure stops the run with its message; the dialog stays open and what was done stays done.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
namespace velmor {

class Prompts;
class ProgressWindow;

// The default target: the recorded program folder, else $XDG_DATA_HOME/Velmor, else ~/VELMOR.
QString defaultInstallFolder();

class TDialogInstall : public QDialog {
    Q_OBJECT
public:
    // sourceFolder: the running copy's folder (the delivery); progress may be null.
    TDialogInstall(Prompts& prompts, QString sourceFolder, ProgressWindow* progress, QWidget* parent = nullptr);

    QTabWidget* PageControlInstall = nullptr;
    QWidget* TabSheetLicense = nullptr;
    QWidget* TabSheetLocation = nullptr;
    QPlainTextEdit* MemoLicense = nullptr;
    QCheckBox* CheckBoxAgree = nullptr;
    QPushButton* ButtonNextToLocation = nullptr;
    QPushButton* ButtonCancelInstall = nullptr;
    QLabel* LabelInstallPath = nullptr;
    QLineEdit* EditInstallPath = nullptr;
    QPushButton* ButtonBrowseForInstallPath = nullptr;
    QPushButton* ButtonInstall = nullptr;
    QPushButton* ButtonCancelInstall2 = nullptr;
    QPlainTextEdit* MemoLocation = nullptr;

    QString OldVersion;
    int ProgressValue = 0;

    void FormShow();
    void CheckBoxAgreeClick();
    void ButtonNextToLocationClick();
    void ButtonCancelInstallClick();
    void ButtonBrowseForInstallPathClick();
    void ButtonInstallClick();

    // Starts the installed program, detached; QProcess by default.
    std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
    // Ends the process (QCoreApplication::exit by default).
    std::function<void(int code)> Terminate;

private:
    void step();
    bool installRun(const QString& target);

    Prompts& prompts_;
    QString source_;
    ProgressWindow* progress_;
};

} // namespace velmor
