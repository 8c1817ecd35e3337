#pragma once
// "卸载": "真的要卸载Velmor吗？" with Yes and No. No ends the process. Yes takes the program out of the desktop
// (DesktopIntegration::removeAll: menu, launchers, home-page item, our ID in mimeapps.list, the MIME package, the PATH
// link, the install store), deletes the files the install manifest lists and the settings files the program makes,
// tells "Velmor 卸装成功完成", removes the program's folders that are left empty (the running program's file is
// already gone: Linux lets a running program be deleted, so no clean-up script is left behind) and ends the process.
// A user's own file in the program folder stays, and so does its folder. The work runs beside the event loop, so the
// progress window stays drawn while the desktop's databases are remade, and the program ends if its display goes.

#include <QDialog>

#include <functional>

class QPushButton;
namespace velmor {

class Prompts;
class ProgressWindow;

class TDialogUninstall : public QDialog {
    Q_OBJECT
public:
    // programFile: the running program.
    TDialogUninstall(Prompts& prompts, QString programFile, ProgressWindow* progress, QWidget* parent = nullptr);

    QPushButton* ButtonYes = nullptr;
    QPushButton* ButtonNo = nullptr;
    int ProgressValue = 0;

    void ButtonYesClick();
    void ButtonNoClick();

    // Ends the process (QCoreApplication::exit by default).
    std::function<void(int code)> Terminate;

private:
    Prompts& prompts_;
    QString programFile_;
    ProgressWindow* progress_;
};

// The file work of the uninstall in folder: the installed files and the known settings files, then the folders left
// empty.
void uninstallFiles(const QString& folder, const std::function<void(int)>& step);

} // namespace velmor
