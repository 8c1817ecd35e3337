// The main window's Tools menu: the configure dialog and the items of the user's tools.
#include "TDataModules.h"
#include "TDlgToolsConfigure.h"
#include "TFormMain.h"

namespace velmor {

void TFormMain::MItemToolsConfigureClick() {
    TDlgToolsConfigure dialog(options_, prompts_, modules_->dualList(QStringLiteral("Tools")), this);
    dialog.Execute(menu(QStringLiteral("MenuTools")));
}

void TFormMain::BuildToolsMenu() {
    TDualImageList* images = modules_->dualList(QStringLiteral("Tools"));
    RemoveToolItems(menu(QStringLiteral("MenuTools")), images);
    velmor::BuildToolsMenu(menu(QStringLiteral("MenuTools")), options_, prompts_, images);
}

} // namespace velmor
