#pragma once
// An effect test host whose library gets its menu items and tool-bar buttons from the program's plug-in UI, as in
// the main window: the plug-in and help menus, the tool-bar tabs and the image lists the builder fills.

#include "EffectTestHost.h"
#include "PlugInUIBuilder.h"
#include "TDataModules.h"

#include <QMenu>
#include <QTabWidget>

#include <string>

namespace velmor::test {

struct PlugInMenuHost {
    // library: the file name of the library in the build's PlugIn folder.
    explicit PlugInMenuHost(const std::string& library) : host(library, &builder) {}

    TDataModules modules;
    QMenu plugInMenu{QStringLiteral("插件")};
    QMenu helpMenu{QStringLiteral("帮助")};
    QTabWidget tabs;
    PlugInUIBuilder builder{PlugInUIHost{&plugInMenu, &helpMenu, &tabs, modules.dualList("Plugin"),
                                         modules.disabledList("Plugin"), modules.plainList("Plugin")}};
    EffectTestHost host;
};

} // namespace velmor::test
