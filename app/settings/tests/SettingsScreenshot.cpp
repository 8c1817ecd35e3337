// Shows every page of the settings dialog, the system, device and codec information and the update check (against
// a loopback server) under a display and saves a screenshot of each, to check by eye that the Chinese texts fit.
// Run by scripts/screenshot-settings under Xvfb, not by ctest.
#include "LoopbackHttpServer.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "ScriptedPrompts.h"
#include "TDlgCheckUpdate.h"
#include "TDlgDeviceInfo.h"
#include "TDlgMMInfo.h"
#include "TDlgSettings.h"
#include "TDlgSysInfo.h"
#include "TestFolder.h"
#include "TestOptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>

namespace {

using namespace velmor;

// Keeps the event loop running for the given milliseconds, in slices of at most 20 ms, so the
// widgets get painted before the grab.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shoot(QWidget& window, const QString& file) {
    window.show();
    window.raise();
    settle(600);
    // The whole primary screen is grabbed and passed, together with the window, to withCaption;
    // the path is printed so the calling script can list the pictures.
    test::withCaption(QApplication::primaryScreen()->grabWindow(0), &window).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    test::TestFolder folder("shots");
    ScriptedPrompts prompts;
    const TOptionsEnvironment e = velmor::test::optionsIn(folder, uint64_t{4} << 30);
    TOptions options(e);
    options.Load();

    {
        // The personal folder serves as both the default and the temp folder here.
        TDlgSettings settings(options, prompts, SettingsMachine::real(e.PersonalFolder, e.PersonalFolder));
        // Each page is made current in turn and saved as settings-page1.png, settings-page2.png
        // and so on, numbered from one.
        for (int page = 0; page < settings.PageControl->count(); ++page) {
            settings.PageControl->setCurrentIndex(page);
            shoot(settings, out + QString("/settings-page%1.png").arg(page + 1));
        }
    }
    {
        TDlgSysInfo info;
        shoot(info, out + "/system-info.png");
    }
    {
        TWaveDeviceCapability caps;
        TDlgDeviceInfo devices(caps, options, prompts);
        // The second device is picked when there is more than one.
        devices.ListBoxDeviceName->setCurrentRow(devices.ListBoxDeviceName->count() > 1 ? 1 : 0);
        shoot(devices, out + "/device-info.png");
    }
    {
        TDlgMMInfo codecs(prompts);
        codecs.Fill(nullptr);
        // The first top-level item is expanded and then the whole tree, and the view is scrolled
        // back to the top so the picture starts at the first entry.
        if (codecs.TreeView1->topLevelItemCount() > 0) {
            codecs.TreeView1->expandItem(codecs.TreeView1->topLevelItem(0));
            codecs.TreeView1->expandAll();
            codecs.TreeView1->scrollToTop();
        }
        shoot(codecs, out + "/codec-info.png");
    }
    {
        test::LoopbackHttpServer server;
        // The loopback server first answers with an update file whose second address is empty, for
        // the screenshot of a found update.
        server.answer("/_velmor/update.ini",
                      {200, "[VELMOR]\nVersion=Velmor 2.1.0.0\nSize=3.2MB\nAddress1=https://www.velmor.org/get/1\n"
                            "Address2=\nAddress3=https://mirror.velmor.org/get/3\n"});
        UpdateSources sources{server.url("/_velmor/update.ini"), server.url("/tamsel/update.ini"), 3000, 65536};
        TDlgCheckUpdate update(prompts, QString::fromStdString(folder.str()), sources, [] { return true; });
        update.show();
        update.FormActivate();
        shoot(update, out + "/check-update-found.png");
        // The same path then answers 404, and FormActivate runs the check again for the screenshot
        // of the failed check.
        server.answer("/_velmor/update.ini", {404, "gone"});
        update.FormActivate();
        shoot(update, out + "/check-update-failed.png");
    }
    return 0;
}
