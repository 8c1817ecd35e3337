// The conversion library as the program sees it: its description and glyph through the real loader, its menu item
// under "格式" built by the program's plug-in UI, its help page, and the last-used values and presets in
// VelmorConvert.ini with their fallbacks.
#include "HostAbout.h"
#include "IniFile.h"
#include "Module.h"
#include "PlugInMenuHost.h"
#include "PluginExports.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

// Each test gets a plug-in menu host loaded with Tessaly.so; the tests use its host, plugInMenu
// and builder members.
class TessalyLibrary : public ::testing::Test, protected PlugInMenuHost {
protected:
    TessalyLibrary() : PlugInMenuHost("Tessaly.so") {}

    // The dialog keeps its last-used values (key ItemDefault in section Convert) and its presets
    // in this file in the plug-in folder.
    std::string iniFile() const { return (host.folder_.plugIn() / "VelmorConvert.ini").string(); }
    // Opens the dialog on slot 1, hands it to check, then clicks Cancel. The shown tests expect
    // the last-used values to be saved even on Cancel, so a check that edits the dialog still
    // changes the ini file.
    void look(const std::function<void(QWidget*)>& check) {
        host.whenModal([&](QWidget* d) {
            check(d);
            EffectTestHost::click(d, "BtnCancel");
        });
        EXPECT_EQ(host.run(1), prCancelled);
    }
};

TEST_F(TessalyLibrary, DescribesItselfAndRunsFromItsMenuItem) {
    TPlugInSlot slot;
    // ASSERT stops the test here, so the checks below never read an unfilled record.
    ASSERT_TRUE(host.manager.PlugInManager()->GetSlot(host.slotOf(1), slot));
    const TPluginInfoRecord& i = slot.Info;
    EXPECT_EQ(i.Flags, pfProcess);
    EXPECT_EQ(i.MenuGroup.view(), "格式");
    EXPECT_EQ(i.MenuCaption.view(), "格式转换...");
    EXPECT_EQ(i.MenuHint.view(), "转换音频属性");
    EXPECT_EQ(i.AboutCaption.view(), "关于格式转换...");
    EXPECT_EQ(i.ToolButtonHint.view(), "格式转换");
    EXPECT_EQ(i.GlyphName.view(), "Convert");
    // The glyph is looked up by name in the library's own resource table, reached through
    // Instance, and must decode as a 32 x 16 image.
    const VlmBitmapResource* bitmap = platform::findBitmap(static_cast<const VlmResourceTable*>(i.Instance), "Convert");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(QImage::fromData(bitmap->Bytes, int(bitmap->Size)).size(), QSize(32, 16));

    // Only entries with submenus count: the library must add exactly one group, "格式", and no
    // other.
    QStringList groups;
    for (QAction* a : plugInMenu.actions()) {
        if (a->menu()) groups << a->menu()->title();
    }
    EXPECT_EQ(groups, QStringList({"格式"}));
    // The builder gets the manager before the document is opened. The item is then found by its
    // object name, PlugInMenuItem followed by the slot number.
    builder.SetManager(host.manager.PlugInManager());
    // Two stereo 16-bit frames, (100, 300) and (-100, -300); converting them to mono must give the
    // channel means 200 and -200.
    host.open(pcm16({100, 300, -100, -300}), MakeWaveFormat(44100, 2, 16), true);
    QAction* item = plugInMenu.findChild<QAction*>("PlugInMenuItem" + QString::number(host.slotOf(1)));
    ASSERT_NE(item, nullptr);
    host.whenModal([](QWidget* d) {
        d->findChild<QAbstractButton*>("RdoBtnMono")->click();
        EffectTestHost::click(d, "BtnOK");
    });
    item->trigger();
    EXPECT_EQ(host.manager.LastProcessResult(), prOK);
    EXPECT_EQ(host.data(), pcm16({200, -200}));
}

TEST_F(TessalyLibrary, AboutTellsTheVersionAndAnotherInterfaceVersionDoesNothing) {
    QStringList shown;
    // The handler only records the name and version. It is cleared again at once so it cannot
    // catch an About box in a later test.
    SetShowAboutHandler([&](const QString& n, const QString& v, const QString&, const QString&) { shown << n << v; });
    host.manager.PlugInManager()->AboutClick(host.slotOf(1));
    SetShowAboutHandler(nullptr);
    EXPECT_EQ(shown, QStringList({"PlugIn Convert for Velmor", "Version: 1.0.0.0"}));

    const std::vector<uint8_t> original = pcm16({1, 2, 3, 4});
    host.open(original, MakeWaveFormat(8000, 2, 16), true);
    const QWidgetList before = QApplication::topLevelWidgets();
    int32_t recordResult = 0;
    // Executing through another interface version must return 1, open no window and leave the
    // samples byte for byte as they were.
    EXPECT_EQ(host.executeAsOtherVersion(1, recordResult), 1);
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
    EXPECT_TRUE(host.data() == original);
}

TEST_F(TessalyLibrary, HelpOpensItsPage) {
    // The library has its own copy of the shell-open layer, so the page is caught by an xdg-open on PATH.
    const fs::path bin = host.root() / "bin";
    const fs::path log = host.root() / "opened.txt";
    fs::create_directories(bin);
    // The script appends its first argument, the page it was asked to open, to the log file;
    // owner_all makes it executable.
    writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    ScopedEnvironment env;
    // Putting bin first on PATH makes this script the xdg-open that is found first.
    env.set("PATH", bin.string() + ":" + std::getenv("PATH"));
    host.open(pcm16({1, 2}), MakeWaveFormat(44100, 2, 16), true);
    look([](QWidget* d) { EffectTestHost::click(d, "BtnHelp"); });
    // The script runs in its own process, so the log is polled every 10 ms for at most 500 tries,
    // about 5 s.
    for (int i = 0; i < 500 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Help context 1001 maps to this page under TessalyHelp in the plug-in folder.
    const fs::path page = host.folder_.plugIn() / "TessalyHelp/1001.html";
    EXPECT_NE(readFile(log).find(page.string()), std::string::npos) << readFile(log);
    EXPECT_TRUE(fs::exists(VELMOR_TESSALY_HELP)); // the build installs the page beside the library
}

TEST_F(TessalyLibrary, LastUsedValuesAndPresetsRoundTripWithTheirFallbacks) {
    host.open(pcm16({1, 2, 3, 4}), MakeWaveFormat(44100, 2, 16), true);
    look([](QWidget* d) {
        d->findChild<QLineEdit*>("EditFrequency")->setText("22050");
        d->findChild<QAbstractButton*>("RdoBtnMono")->click();
        d->findChild<QAbstractButton*>("RdoBtn8Bit")->click();
        d->findChild<QAbstractButton*>("RadioGroupDitherLevel2")->click();
    });
    // The thirteen fields are separated by |. Comparing this with the string below: field 1 is the
    // rate, field 11 the bit depth (8 here), field 12 the channel choice (1 after Mono), and field
    // 13 the dither level (2).
    EXPECT_EQ(IniFile(iniFile()).readString("Convert", "ItemDefault", ""), "22050|1|10|1|1|50|50|0|50|50|8|1|2");

    // A method that is no number gives the first; a level that is none leaves no level.
    IniFile ini(iniFile());
    // Field 2, "x", is not a number, so the algorithm box must fall back to index 0. Field 13,
    // "y", must leave no dither level chosen. Field 12, 0, must give stereo.
    ASSERT_TRUE(ini.writeString("Convert", "ItemDefault", "8000|x|10|2|0|0|0|0|0|0|16|0|y"));
    // Flushes the file so that the dialog, which reads it when it opens, sees the new string.
    ASSERT_TRUE(ini.updateFile());
    look([](QWidget* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>("EditFrequency")->text(), "8000");
        EXPECT_EQ(d->findChild<QComboBox*>("ComboBoxAlgorithmn")->currentIndex(), 0);
        EXPECT_TRUE(d->findChild<QRadioButton*>("RdoBtnStereo")->isChecked());
        EXPECT_TRUE(d->findChild<QRadioButton*>("RdoBtn16Bit")->isChecked());
        // An unreadable level must leave all four dither buttons unchecked, not just pick the
        // first.
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(d->findChild<QRadioButton*>(QString("RadioGroupDitherLevel%1").arg(i))->isChecked());
        }
    });
}

TEST_F(TessalyLibrary, APresetSetsTheDialog) {
    host.open(pcm16({1, 2, 3, 4}), MakeWaveFormat(44100, 2, 16), true);
    // The preset is written through the box's own Add, then chosen again from its list.
    look([this](QWidget* d) {
        d->findChild<QLineEdit*>("EditFrequency")->setText("8000");
        d->findChild<QAbstractButton*>("RdoBtnMono")->click();
        // BtnAdd opens its own modal name box. This nested handler answers it with "Phone" before
        // the outer check goes on.
        host.whenModal([](QWidget* input) {
            input->findChild<QLineEdit*>()->setText("Phone");
            qobject_cast<QDialog*>(input)->accept();
        });
        d->findChild<QAbstractButton*>("BtnAdd")->click();
        // The fields are changed after the preset is saved, so the values checked below can only
        // come back from the preset.
        d->findChild<QLineEdit*>("EditFrequency")->setText("48000");
        d->findChild<QAbstractButton*>("RdoBtnStereo")->click();
        auto* list = d->findChild<QListWidget*>("LstBoxItems");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        // setCurrentRow alone does not emit itemClicked. The signal is emitted by hand, as a mouse
        // click on the row would, to make the dialog load the preset.
        list->setCurrentRow(0);
        emit list->itemClicked(list->item(0));
        EXPECT_EQ(d->findChild<QLineEdit*>("EditFrequency")->text(), "8000");
        EXPECT_TRUE(d->findChild<QRadioButton*>("RdoBtnMono")->isChecked());
    });
}

} // namespace
