/*
 * Checks capsMediaTypes, and checks TDlgMMInfo::Fill against a private GStreamer registry and
 * against injected registries. The checks cover the tree texts, the progress calls, the 100-driver
 * limit of About, the error text, and that the UI thread keeps running while the registry is read.
 */
#include "ScopedEnvironment.h"
#include "ScriptedPrompts.h"
#include "TDlgMMInfo.h"
#include "TestFolder.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace velmor;

namespace {

// Shared by every test that fills with recordProgress, so it is cleared before each fill.
std::vector<std::pair<int32_t, int32_t>> progressSeen; // command, max or position

// Keeps Max for pcShow, the position for pcSetPosition and 0 for any other command, and answers
// psRunning each time.
void recordProgress(int32_t command, void* data, int32_t, int32_t* result) {
    int32_t value = 0;
    if (command == pcShow) value = static_cast<TProgressDlgShowRecord*>(data)->Max;
    if (command == pcSetPosition) value = *static_cast<int32_t*>(data);
    progressSeen.push_back({command, value});
    *result = psRunning;
}

QStringList children(QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

// Returns the first child whose column-0 text begins with start, or nullptr when none does.
QTreeWidgetItem* childStarting(QTreeWidgetItem* item, const QString& start) {
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0).startsWith(start)) return item->child(i);
    return nullptr;
}

} // namespace

// A caps string yields one media type per structure, cut before the first comma or feature
// bracket; ANY and the empty string yield none.
TEST(CodecInfo, CapsMediaTypes) {
    EXPECT_EQ(capsMediaTypes("audio/x-flac, framed=(boolean)true; audio/x-raw(memory:SystemMemory), rate=1"),
              (std::vector<std::string>{"audio/x-flac", "audio/x-raw"}));
    EXPECT_TRUE(capsMediaTypes("ANY").empty());
    EXPECT_TRUE(capsMediaTypes("").empty());
    EXPECT_EQ(capsMediaTypes("audio/mpeg"), std::vector<std::string>{"audio/mpeg"});
}

// Two of Debian's plug-ins in a private registry, through the real GStreamer.
TEST(CodecInfo, RealGStreamerWithAPrivateRegistry) {
    const std::filesystem::path debian = "/usr/lib/x86_64-linux-gnu/gstreamer-1.0";
    if (!std::filesystem::exists(debian / "libgstflac.so") ||
        !std::filesystem::exists(debian / "libgstaudioconvert.so"))
        GTEST_SKIP() << "Debian's flac and audioconvert GStreamer plug-ins are not installed";
    test::TestFolder folder("gst");
    std::filesystem::create_directories(folder / "plugins");
    // Links just two plug-ins, so the registry built from this folder lists exactly two drivers.
    for (const char* name : {"libgstflac.so", "libgstaudioconvert.so"})
        std::filesystem::create_symlink(debian / name, folder / "plugins" / name);
    test::ScopedEnvironment env;
    // The plug-in system path, an empty user path and the registry file all point into the test
    // folder, so the registry is built from it alone.
    env.set("GST_PLUGIN_SYSTEM_PATH_1_0", folder.str("plugins"));
    env.set("GST_PLUGIN_PATH_1_0", "");
    env.set("GST_REGISTRY_1_0", folder.str("registry.bin"));

    ScriptedPrompts prompts;
    TDlgMMInfo dialog(prompts);
    progressSeen.clear();
    ASSERT_TRUE(dialog.Fill(recordProgress)) << dialog.Label1->text().toStdString();
    EXPECT_TRUE(dialog.Label1->text().startsWith("GStreamer 1.")) << dialog.Label1->text().toStdString();
    EXPECT_TRUE(dialog.Label1->text().endsWith("\n2 codecs installed")) << dialog.Label1->text().toStdString();
    // Expects one pcShow carrying the driver count, one position per driver, then pcHide.
    EXPECT_EQ(progressSeen, (std::vector<std::pair<int32_t, int32_t>>{
                                {pcShow, 2}, {pcSetPosition, 1}, {pcSetPosition, 2}, {pcHide, 0}}));
    ASSERT_EQ(dialog.TreeView1->topLevelItemCount(), 2);
    QTreeWidgetItem* convert = dialog.TreeView1->topLevelItem(0);
    QTreeWidgetItem* flac = dialog.TreeView1->topLevelItem(1);
    EXPECT_EQ(children(convert).value(0), "简称:audioconvert");
    EXPECT_EQ(children(flac).value(0), "简称:flac");
    EXPECT_EQ(children(childStarting(convert, "支持标志")), QStringList{"支持相同格式转换"});
    EXPECT_EQ(children(childStarting(flac, "支持标志")), QStringList{"支持不同格式转换"});
    QTreeWidgetItem* about = childStarting(flac, "说明");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(children(about).contains("许可:LGPL"));
    // Driver Ids count from 1 in tree order, so flac, the second row, has Id 2.
    EXPECT_TRUE(children(about).contains("Driver Id : 2"));
    QTreeWidgetItem* tags = childStarting(flac, "Format Tags : ");
    ASSERT_NE(tags, nullptr);
    QStringList tagTexts = children(tags);
    EXPECT_TRUE(tagTexts.filter("audio/x-flac").size() == 1) << tagTexts.join("|").toStdString();
    EXPECT_TRUE(tagTexts.filter("audio/x-raw").size() == 1) << tagTexts.join("|").toStdString();
    EXPECT_TRUE(tagTexts.value(0).startsWith("Tag : 1d ($0001)"));

    // Any node under a driver selects that driver: About is enabled, Config is off, and the click
    // asks once with the driver name as caption.
    dialog.TreeView1->setCurrentItem(about);
    EXPECT_TRUE(dialog.BtnAbout->isEnabled());
    EXPECT_FALSE(dialog.BtnConfig->isEnabled());
    dialog.BtnAbout->click();
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].request.caption, "flac");
}

TEST(CodecInfo, OnlyTheFirstHundredDriversAnswerAbout) {
    CodecRegistry many;
    many.Loaded = true;
    many.Major = 1;
    many.Minor = 22;
    many.Nano = 1;
    for (int i = 0; i < 120; ++i) {
        CodecDriver d;
        d.Name = "d" + std::to_string(i);
        d.Description = "driver " + std::to_string(i);
        many.Drivers.push_back(d);
    }
    ScriptedPrompts prompts;
    TDlgMMInfo dialog(prompts, [many] { return many; });
    ASSERT_TRUE(dialog.Fill(nullptr));
    EXPECT_EQ(dialog.Label1->text(), "GStreamer 1.22.0\n120 codecs installed");
    ASSERT_EQ(dialog.TreeView1->topLevelItemCount(), 120);
    // Row 99 is the hundredth driver, the last one with a slot, so About stays enabled.
    dialog.TreeView1->setCurrentItem(dialog.TreeView1->topLevelItem(99)->child(0));
    EXPECT_TRUE(dialog.BtnAbout->isEnabled());
    // The About node still shows an Id past 100; only the button is limited.
    EXPECT_TRUE(children(childStarting(dialog.TreeView1->topLevelItem(110), "说明")).contains("Driver Id : 111"));
    dialog.TreeView1->setCurrentItem(dialog.TreeView1->topLevelItem(100));
    EXPECT_FALSE(dialog.BtnAbout->isEnabled());
}

TEST(CodecInfo, WithoutGStreamerTheDialogSaysWhy) {
    ScriptedPrompts prompts;
    TDlgMMInfo dialog(prompts, [] {
        CodecRegistry none;
        none.Error = "GStreamer 未安装: libgstreamer-1.0.so.0";
        return none;
    });
    // The reader's Error replaces the label text as it stands, Fill returns false and no tree rows
    // appear.
    EXPECT_FALSE(dialog.Fill(recordProgress));
    EXPECT_EQ(dialog.Label1->text(), "GStreamer 未安装: libgstreamer-1.0.so.0");
    EXPECT_EQ(dialog.TreeView1->topLevelItemCount(), 0);
}

// The registry is read while the UI thread keeps running its timers.
TEST(CodecInfo, TheWindowKeepsRunningWhileTheRegistryIsRead) {
    // Atomic because the reader runs on a different thread from the timer's slot.
    std::atomic<bool> ticked = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    tick.start(5);
    ScriptedPrompts prompts;
    TDlgMMInfo dialog(prompts, [&ticked] {
        // Waits up to 1000 × 5 ms for a tick, which comes only if the UI thread's event loop keeps
        // running during Fill.
        for (int i = 0; i < 1000 && !ticked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        CodecRegistry empty;
        empty.Loaded = true;
        return empty;
    });
    ASSERT_TRUE(dialog.Fill(nullptr));
    EXPECT_TRUE(ticked);
}
