#pragma once
// "安装设置": the program tied into the user's desktop (DesktopIntegration.h), from the Options menu (modal) or as the
// only window of a "/Setup" start or of the forced setup of a program not installed where it runs.
//
// The install click runs the chain of checked steps in order (program group, desktop launcher, home-page item, right-
// click and direct types, the program on PATH and the install store, the decoding element); the first failure skips
// the rest. Whatever happened, the options then say installed at the program's canonical folder (FirstRun as the mode)
// and are saved; the outcome is told. Only a program whose folder name the desktop's files cannot hold (not UTF-8) is
// refused before the chain, with nothing written and its own message. In setup run mode the process then ends (through
// Terminate), after opening the readme on success, and the window cannot be closed before. Quick Launch and the media
// runtime have nothing like them here: their boxes are shown disabled and unchecked.
//
// A "/Setup <folder>" start removes the program file the installing copy left in that folder: a regular file only,
// never through a link, and never in the program's own folder.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class TOptions;

namespace velmor {

class Prompts;
class DesktopIntegration;

class TDialogSetup : public QDialog {
    Q_OBJECT
public:
    // programFile: the running program; setupFolder: the installing copy's folder of a "/Setup" start, or empty.
    TDialogSetup(Prompts& prompts, TOptions& options, QString programFile, bool setupRunMode,
                 const QString& setupFolder = {}, QWidget* parent = nullptr);
    ~TDialogSetup() override;

    // The forced setup: made in menu layout, then without Close and Help, in setup run mode from now on.
    void MakeForced();

    bool SetupRunMode = false;
    QStringList FileTypeTable; // "WAV=3|description"

    QCheckBox* CheckBoxCreateStartMenu = nullptr;
    QCheckBox* CheckBoxCreateDesktopShortcut = nullptr;
    QCheckBox* CheckBoxCreateQuickLaunchButton = nullptr;
    QCheckBox* CheckBoxCreateFavoriteItem = nullptr;
    QCheckBox* CheckBoxAssociateFileType = nullptr;
    QGroupBox* GroupBoxFileTypeSettings = nullptr;
    QListWidget* CheckListBoxRightKeyMenuTypes = nullptr;
    QListWidget* CheckListBoxDirectActionTypes = nullptr;
    QPushButton* ButtonMoveToRightKeyMenu = nullptr;
    QPushButton* ButtonMoveToDirectAction = nullptr;
    QPlainTextEdit* MemoDesc = nullptr;
    QCheckBox* CheckBoxInstallWMF = nullptr;
    QGroupBox* GroupBoxRegisterKestrin = nullptr;
    QCheckBox* CheckBoxRegisterKestrin = nullptr;
    QGroupBox* GroupBoxAfterInstall = nullptr;
    QCheckBox* CheckBoxRunMe = nullptr;
    QCheckBox* CheckBoxViewReadme = nullptr;
    QLabel* LabelInstallWMF = nullptr;
    QPushButton* ButtonInstall = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonHelp = nullptr;

    void ButtonInstallClick();
    void ButtonMoveToRightKeyMenuClick();
    void ButtonMoveToDirectActionClick();
    void ShowDescription(QListWidgetItem* item);

    // Ends the process in setup run mode (the program's own: QCoreApplication::exit); tests record it instead.
    std::function<void(int code)> Terminate;
    // Opens the readme after a setup run; the shell-open layer by default.
    std::function<void(const QString& file)> OpenReadme;

    // The chain alone; true when every checked step succeeded.
    bool RunChain(DesktopIntegration& integration);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate(const QString& setupFolder);
    void UpdateOptions();
    QString programFolder() const;

    Prompts& prompts_;
    TOptions& options_;
    QString programFile_;
};

// The leftover program file of the installing copy in folder: removed when folder is not, canonically, programFolder
// and the file is a regular file (not followed through a link). True when something was removed.
bool removeInstallerLeftovers(const QString& folder, const QString& programFolder);

} // namespace velmor
