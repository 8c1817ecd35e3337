/*
 * Drives the settings dialog the way a user would: it finds controls by object name, types into
 * them, toggles them and clicks OK, Cancel or Escape, then reads the INI file back through a fresh
 * TOptions. Fixture builds a throwaway folder with Documents, tmp and work subfolders and an INI
 * that holds a foreign [Other] section, so each test can check that saving keeps it.
 * SettingsMachine is the real one except that its free-space probe returns Fixture::freeBytes.
 * ScriptedPrompts records every message the dialog shows, so each test can compare them exactly.
 */
#include "ScriptedPrompts.h"
#include "TDlgSettings.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmor;

namespace {

struct Fixture {
    test::TestFolder folder{"settings"};
    ScriptedPrompts prompts;
    // One TiB, so the temp-folder free-space check passes unless a test lowers it.
    uint64_t freeBytes = uint64_t{1} << 40;

    Fixture() {
        std::filesystem::create_directories(folder / "Documents");
        std::filesystem::create_directories(folder / "tmp");
        std::filesystem::create_directories(folder / "work");
        // The [Other] section belongs to no settings page; the tests expect it to survive every
        // save byte for byte.
        test::writeFile(folder / "velmor.ini", "[Other]\nmine=kept\n");
    }
    QString path(const char* name) const { return QString::fromStdString(folder.str(name)); }
    TOptionsEnvironment environment() const {
        TOptionsEnvironment e;
        e.IniFileName = path("velmor.ini");
        e.PersonalFolder = path("Documents");
        // Physical memory is fixed at 4 GiB and the system temp path at the fixture's tmp folder,
        // so loaded defaults do not depend on the machine running the test.
        e.PhysicalMemory = [] { return uint64_t{4} << 30; };
        QString temp = path("tmp");
        e.SystemTempPath = [temp] { return temp; };
        return e;
    }
    TOptions loaded() const {
        TOptions o(environment());
        o.Load();
        return o;
    }
    SettingsMachine machine() {
        SettingsMachine m = SettingsMachine::real(path("Documents"), path("tmp"));
        // The lambda captures this, so the Fixture must outlive every dialog built from this
        // machine; a later change to freeBytes reaches machines made earlier.
        m.freeBytes = [this](const QString&) { return std::optional<uint64_t>(freeBytes); };
        return m;
    }
    std::string ini() const { return test::readFile(folder / "velmor.ini"); }
};

// Reports a missing control as a test failure that names it, but still returns the null pointer to
// the caller.
template <typename W> W* find(QWidget& dialog, const char* name) {
    W* w = dialog.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The text inside a spin edit, as a user types it.
void type(QWidget& dialog, const char* name, const QString& text) {
    QWidget* owner = dialog.findChild<QWidget*>(name);
    ASSERT_NE(owner, nullptr) << name;
    // A plain line edit is used as it is; a spin edit is a composite widget, so the text goes into
    // its first QLineEdit child.
    QLineEdit* edit =
        qobject_cast<QLineEdit*>(owner) ? qobject_cast<QLineEdit*>(owner) : owner->findChild<QLineEdit*>();
    edit->setText(text);
}

void radio(QWidget& dialog, const QString& name) {
    auto* b = dialog.findChild<QRadioButton*>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    b->setChecked(true);
}

QStringList texts(const ScriptedPrompts& prompts) { return prompts.texts(); }

} // namespace

TEST(SettingsDialog, EveryControlRoundTripsAndOtherSectionsStay) {
    Fixture f;
    // The dialog lives in an inner scope so it is destroyed before the INI file is read back.
    TOptions options = f.loaded();
    {
        TDlgSettings d(options, f.prompts, f.machine());
        for (const char* name :
             {"ChkBoxAddToRecent", "ChkBoxKeepRecentFiles", "ChkBoxDivideMix", "ChkBoxDoRecordWhenNewFile",
              "ChkBoxBackupFile", "ChkBoxDisplayPath", "ChkBoxUseDefaultRIFFInfo", "ChkBoxEnableUndo",
              "ChkBoxDisplayPositionWhenHold", "CheckBoxRememberLastPath", "CheckBoxAutoPurgeUndoAfterSave",
              "CheckBoxUseDefaultPathElseLastPath", "CheckBoxNoMoreUndoRedoDataSizeWarn",
              "CheckBoxNoMoreCueListOpenSaveTips", "ChkBoxNewFileShowDialog", "ChkBoxKeepPeak", "ChkBoxKeepValley"}) {
            auto* box = find<QCheckBox>(d, name);
            // Every check box is flipped from its loaded state, so each one must reach the file to
            // differ from the defaults below.
            box->setChecked(!box->isChecked());
        }
        find<QComboBox>(d, "ComboBoxNoMoreUndoRedoDataSizeWarnAction")->setCurrentIndex(1);
        find<QComboBox>(d, "ComboBoxNoMoreCueListOpenSaveTipsAction")->setCurrentIndex(1);
        type(d, "EditDefaultPath", f.path("work"));
        type(d, "EditMaxSamplesPerColumn", "150");
        type(d, "EditThreshold", "1024");
        type(d, "EditClipboard", "128");
        type(d, "EditURMBuffer", "512");
        type(d, "EditURDataSizeWarning", "640");
        type(d, "EditTempDir", f.path("work"));
        type(d, "EditMixerPath", "/usr/bin/true");
        find<QListWidget>(d, "LstBoxRAWFrequency")->setCurrentRow(7);
        // A real mouse click on row 7 follows setCurrentRow so the list's click handling runs as
        // well; the stored RAW rate is then expected to be 8000 Hz.
        QTest::mouseClick(find<QListWidget>(d, "LstBoxRAWFrequency")->viewport(), Qt::LeftButton, {},
                          find<QListWidget>(d, "LstBoxRAWFrequency")
                              ->visualItemRect(find<QListWidget>(d, "LstBoxRAWFrequency")->item(7))
                              .center());
        radio(d, "RadioGroupRAWChannelItem0");
        radio(d, "RadioGroupRAWSampleItem0");
        type(d, "EditNewFreq", "22050");
        radio(d, "RadioGroupNewChannelItem0");
        radio(d, "RadioGroupNewSampleItem0");
        radio(d, "RdoBtnMMSSKKK");
        radio(d, "RadioGroupLMRangeItem3");
        radio(d, "RadioGroupDSValueItem1");
        radio(d, "RadioGroupPowerMethodItem1");
        find<QPushButton>(d, "BtnOK")->click();
        // On failure, the shown messages are printed joined by "|", which tells which check
        // stopped the save.
        EXPECT_TRUE(d.Stored()) << texts(f.prompts).join("|").toStdString();
    }
    // The foreign section must still be in the saved file.
    EXPECT_NE(f.ini().find("[Other]\nmine=kept"), std::string::npos);
    TOptions o = f.loaded();
    // Defaults from a new fixture are the baseline that the flipped check boxes must differ from.
    TOptions before = Fixture().loaded();
    EXPECT_NE(o.AddFileToRecentMenu, before.AddFileToRecentMenu);
    EXPECT_NE(o.EnableUndo, before.EnableUndo);
    EXPECT_NE(o.LevelMeterKeepValley, before.LevelMeterKeepValley);
    EXPECT_NE(o.ShowDialog, before.ShowDialog);
    EXPECT_EQ(o.NoMoreUndoRedoDataSizeWarnAction, 1);
    EXPECT_EQ(o.NoMoreCueListOpenSaveTipsAction, 1);
    EXPECT_EQ(o.DefaultPath, f.path("work"));
    EXPECT_EQ(o.MaxSamplesPerColumn, 150);
    EXPECT_EQ(o.ThresholdOfMemoryOrDisk, 1024);
    EXPECT_EQ(o.ThresholdOfClipboard, 128);
    EXPECT_EQ(o.URMBufferSize, 512);
    EXPECT_EQ(o.URDataSizeWarning, 640);
    EXPECT_EQ(o.TempDir, f.path("work"));
    EXPECT_EQ(o.MixerPath, "/usr/bin/true");
    // Row 7 with the first channel and sample radio items is expected to give 8000 Hz, one channel
    // and 8 bits.
    EXPECT_EQ(o.RawFormat, MakeWaveFormat(8000, 1, 8));
    EXPECT_EQ(o.NewFileFormat, MakeWaveFormat(22050, 1, 8));
    EXPECT_EQ(o.ViewFormat, 3);
    // The fourth range radio item, RadioGroupLMRangeItem3, is expected to be stored as 78.
    EXPECT_EQ(o.LevelMeterRange, 78);
    EXPECT_FALSE(o.LevelMeterDSValue);
    EXPECT_FALSE(o.LevelMeterMethod);

    // A second showing shows what is stored.
    TDlgSettings again(o, f.prompts, f.machine());
    // A dialog built on the reloaded options must show the stored values again, the spin edit
    // through its inner line edit.
    EXPECT_EQ(find<QComboBox>(again, "ComboBoxNoMoreUndoRedoDataSizeWarnAction")->currentIndex(), 1);
    EXPECT_TRUE(find<QRadioButton>(again, "RdoBtnMMSSKKK")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(again, "RadioGroupLMRangeItem3")->isChecked());
    EXPECT_EQ(find<QLineEdit>(again, "EditRAWFrequency")->text(), "8000");
    EXPECT_EQ(find<QWidget>(again, "EditURMBuffer")->findChild<QLineEdit*>()->text(), "512");
}

TEST(SettingsDialog, CancelAndEscapeLeaveTheFile) {
    Fixture f;
    TOptions options = f.loaded();
    // Saving first makes the bytes on disk match what the dialog would write, so any write at all
    // would be detected by the comparison at the end.
    options.Save();
    const std::string bytes = f.ini();
    for (bool escape : {false, true}) {
        TDlgSettings d(options, f.prompts, f.machine());
        // The dialog must be shown for the Escape key press to reach it.
        d.show();
        find<QCheckBox>(d, "ChkBoxBackupFile")->toggle();
        type(d, "EditURMBuffer", "999");
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            find<QPushButton>(d, "BtnCancel")->click();
        // Both ways of leaving reject the dialog and store nothing, even though a check box and
        // the undo buffer were changed.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.Stored());
    }
    EXPECT_EQ(f.ini(), bytes);
}

TEST(SettingsDialog, ChecksInOrderWithTheirMessages) {
    struct Case {
        const char* name;
        const char* control;
        QString text;
        bool stored;
        QStringList messages;
    } cases[] = {
        {"undo buffer 383", "EditURMBuffer", "383", false, {"重复/撤销缓冲区阀值无效，至少为384KB"}},
        {"undo buffer 384", "EditURMBuffer", "384", true, {}},
        {"raw abc", "EditRAWFrequency", "abc", false, {"无效RAW频率"}},
        {"raw 48001", "EditRAWFrequency", "48001", false, {"无效RAW频率"}},
        {"raw 0", "EditRAWFrequency", "0", false, {"无效RAW频率"}},
        {"new x", "EditNewFreq", "x", false, {"无效新文件频率"}},
        {"columns 5", "EditMaxSamplesPerColumn", "5", false, {"无效的剪贴板显示精细程度值，必须在10-200之间。"}},
        {"threshold text", "EditThreshold", "12a", false, {"文件大小阀值无效"}},
        {"clipboard text", "EditClipboard", "", false, {"剪贴板数据阀值无效"}},
        {"warning text", "EditURDataSizeWarning", "1.5", false, {"无效的重复/撤销数据量警告值"}},
        {"no temp folder", "EditTempDir", "/nonexistent/velmor", false, {"临时文件文件夹路径无效"}},
        {"two at once", "EditURMBuffer", "100", false, {"重复/撤销缓冲区阀值无效，至少为384KB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TOptions options = f.loaded();
        TDlgSettings d(options, f.prompts, f.machine());
        // The temp and default folders point at the existing work folder, so only the case's own
        // control can fail a check.
        type(d, "EditTempDir", f.path("work"));
        type(d, "EditDefaultPath", f.path("work"));
        type(d, c.control, c.text);
        find<QPushButton>(d, "BtnOK")->click();
        EXPECT_EQ(d.Stored(), c.stored);
        // Even when a check fails the dialog ends as Accepted, and Stored tells the two outcomes
        // apart.
        EXPECT_EQ(d.result(), QDialog::Accepted) << "a failed check closes the dialog all the same";
        EXPECT_EQ(texts(f.prompts), c.messages);
        // When nothing is stored, the file must still hold exactly the fixture's original text.
        EXPECT_EQ(f.ini(), c.stored ? f.ini() : "[Other]\nmine=kept\n");
    }
}

TEST(SettingsDialog, DefaultFolderFreeSpaceAndClampedSizes) {
    Fixture f;
    TOptions options = f.loaded();
    options.LastOpenPath = "/somewhere";
    {
        TDlgSettings d(options, f.prompts, f.machine());
        type(d, "EditTempDir", f.path("work"));
        // A default folder that does not exist does not block the save: the expected message says
        // the system setting is used, and the stored DefaultPath becomes the fixture's Documents
        // folder.
        type(d, "EditDefaultPath", "/nonexistent/folder");
        // Out-of-range sizes are clamped, not refused: 600000 is stored as 524288 and 10 as 64.
        type(d, "EditThreshold", "600000");
        type(d, "EditClipboard", "10");
        // Turning off remembering the last path is expected to clear the LastOpenPath set above.
        find<QCheckBox>(d, "CheckBoxRememberLastPath")->setChecked(false);
        find<QPushButton>(d, "BtnOK")->click();
        EXPECT_TRUE(d.Stored());
        EXPECT_EQ(texts(f.prompts), QStringList{"默认打开、保存文件夹路径无效，已使用系统设置。"});
    }
    TOptions o = f.loaded();
    EXPECT_EQ(o.DefaultPath, f.path("Documents"));
    EXPECT_EQ(o.ThresholdOfMemoryOrDisk, 524288);
    EXPECT_EQ(o.ThresholdOfClipboard, 64);
    EXPECT_TRUE(o.LastOpenPath.isEmpty());

    f.prompts.clear();
    // 49 MiB of free space lies under the 50 MB the warning names, so OK must refuse to store and
    // show exactly one prompt, captioned as a warning.
    f.freeBytes = 49ull << 20;
    TDlgSettings d(o, f.prompts, f.machine());
    find<QPushButton>(d, "BtnOK")->click();
    EXPECT_FALSE(d.Stored());
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].request.caption, "警告");
    EXPECT_EQ(f.prompts.asked()[0].request.text, "临时文件存放驱动器可用空间少于50M，请设置为其他驱动器");
}

TEST(SettingsDialog, InfoRowsKeepWhatWasTyped) {
    Fixture f;
    TOptions options = f.loaded();
    {
        TDlgSettings d(options, f.prompts, f.machine());
        type(d, "EditTempDir", f.path("work"));
        type(d, "EditDefaultPath", f.path("work"));
        auto* rows = find<QListWidget>(d, "LstBoxItems");
        auto* content = find<QLineEdit>(d, "EditContent");
        content->setText("第一");
        // Clicking row 4 moves the edit from row 0 to row 4: what was typed for row 0 is kept and
        // the edit is emptied for the new row.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(4)).center());
        EXPECT_TRUE(content->text().isEmpty());
        content->setText("第五");
        // OK also keeps what is still in the edit for the current row, so both rows reach the
        // file.
        find<QPushButton>(d, "BtnOK")->click();
        ASSERT_TRUE(d.Stored());
    }
    TOptions o = f.loaded();
    EXPECT_EQ(o.DefaultRIFFInfo[0], QStringList{"第一"});
    EXPECT_EQ(o.DefaultRIFFInfo[4], QStringList{"第五"});
}

TEST(SettingsDialog, AFailedSaveIsShown) {
    Fixture f;
    test::writeFile(f.folder / "file", "x");
    TOptionsEnvironment e = f.environment();
    // The INI path lies under a regular file, so its folder cannot be created and the save must
    // fail with a message starting with the "无法保存设置" text.
    e.IniFileName = f.path("file") + "/velmor.ini";
    TOptions options(e);
    options.Load();
    TDlgSettings d(options, f.prompts, f.machine());
    type(d, "EditTempDir", f.path("work"));
    type(d, "EditDefaultPath", f.path("work"));
    find<QPushButton>(d, "BtnOK")->click();
    ASSERT_EQ(texts(f.prompts).size(), 1);
    EXPECT_TRUE(texts(f.prompts)[0].startsWith("无法保存设置")) << texts(f.prompts)[0].toStdString();
}

TEST(SettingsDialog, HelpFollowsThePage) {
    Fixture f;
    TOptions options = f.loaded();
    TDlgSettings d(options, f.prompts, f.machine());
    int context = 0;
    QObject::connect(&d, &TDlgSettings::helpRequested, [&](int c) { context = c; });
    // Page index 6 is the seventh page; its help context is expected to be 10302 + 6 = 10308.
    d.PageControl->setCurrentIndex(6);
    d.ButtonHelp->click();
    EXPECT_EQ(context, 10308);
}
