// The effect library as the program sees it: loaded by the real loader, its 24 descriptions and glyphs, its about
// texts through the host's about service, the version check of an execute, and its menus and tool bars built by the
// program's plug-in UI, whose items run the effects on the active document.
#include "HostAbout.h"
#include "Module.h"
#include "PlugInMenuHost.h"
#include "PluginExports.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

// One row per effect: the strings its plug-in record must report, and the name of its glyph
// resource.
struct Description {
    const char* group;
    const char* caption;
    const char* hint;
    const char* about;
    const char* button;
    const char* glyph;
};

// As the users see them; 12 and 13 are left-over-right and right-over-left in this order.
const Description kDescriptions[24] = {
    {"功率调节", "调节音量...", "以百分比或分贝调节音量", "关于音量调节...", "调节音量", "VOLUME"},
    {"功率调节", "渐强...", "以百分比或分贝线性调节音量渐强", "关于渐强...", "渐强", "FADEIN"},
    {"功率调节", "渐弱...", "以百分比或分贝线性调节音量渐弱", "关于渐弱...", "渐弱", "FadeOut"},
    {"频率调节", "平滑...", "削减尖锐高频分量", "关于平滑...", "平滑", "Smooth"},
    {"频率调节", "粗糙...", "对尖锐高频分量增益", "关于粗糙...", "粗糙", "Hard"},
    {"数据分析", "统计...", "统计音频数据特性", "关于统计...", "统计", "STATICS"},
    {"延时", "三维扩展...", "增强音频的三维空间效果", "关于三维扩展...", "三维扩展", "3DExpand"},
    {"产生", "静音...", "强制或插入静音", "关于静音...", "静音", "SILENCE"},
    {"延时", "回声...", "制造回声效果", "关于回声...", "回声", "ECHO"},
    {"功率调节", "反相...", "将音频数据相位反转", "关于反相...", "反相", "Invert"},
    {"立体声", "左右交换", "将左右声道对调", "关于左右交换...", "左右交换", "STEREOL<->R"},
    {"立体声", "左替换右", "用左声道替换右声道", "关于左替换右...", "左替换右", "STEREOL->R"},
    {"立体声", "右替换左", "用右声道替换左声道", "关于右替换左...", "右替换左", "STEREOR->L"},
    {"立体声", "左右相加...", "计算左右声道的和值", "关于左右相加...", "左右相加", "StereoL+R"},
    {"立体声", "左减右...", "计算左声道与右声道的差值", "关于左减右...", "左减右", "StereoL-R"},
    {"立体声", "右减左...", "计算右声道与左声道的差值", "关于右减左...", "右减左", "StereoR-L"},
    {"功率调节", "反转...", "将音频数据前后翻转", "关于反转...", "反转", "Reverse"},
    {"立体声", "平移...", "立体声音源位移", "关于平移...", "平移", "PANNING"},
    {"功率调节", "直流偏移...", "调整声音的直流偏移", "关于直流偏移...", "直流偏移", "DCBIAS"},
    {"功率调节", "压缩...", "压缩信号的动态范围", "关于压缩...", "压缩", "COMPRESS"},
    {"功率调节", "扩张...", "伸展信号的动态范围", "关于扩张...", "扩张", "EXPANSION"},
    {"频率调节", "强调...", "重读音频", "关于强调...", "强调", "EMPHASIS"},
    {"产生", "简单频率发生器...", "产生任意频率的声音", "关于简单频率发生器...", "简单频率发生器", "SIMPLETONE"},
    {"功率调节", "静音消除...", "消除声音中静音区域", "关于静音消除...", "静音消除", "SILNCKILLER"},
};

// The names in each effect's about caption. Five of them are also the preset sections the effects
// read and write: Panning, Compress, Expansion, StereoLMinusR and StereoRMinusL.
const char* const kEffectNames[24] = {
    "Volume",           "FadeIn",          "FadeOut",         "Smooth",       "Hard",
    "Statics",          "3DExpand",        "Silence",         "Echo",         "Invert",
    "StereoLRExchange", "StereoLOverlayR", "StereoROverlayL", "StereoLPlusR", "StereoLMinusR",
    "StereoRMinusL",    "Reverse",         "Panning",         "DCBias",       "Compress",
    "Expansion",        "Emphasis",        "SimpleTone",      "SilenceKiller"};

// The program's plug-in UI is built around the library "Quillet.so", which gives the test the
// host, the plug-in menu and the tool bar tabs.
class QuilletLibrary : public ::testing::Test, protected PlugInMenuHost {
protected:
    QuilletLibrary() : PlugInMenuHost("Quillet.so") {}

    // Maps an effect ordinal to its manager slot through slotOf. The EXPECT is nonfatal, so a
    // missing slot still returns the Info of a default slot.
    TPluginInfoRecord info(int ordinal) const {
        TPlugInSlot slot;
        EXPECT_TRUE(host.manager.PlugInManager()->GetSlot(host.slotOf(ordinal), slot));
        return slot.Info;
    }
};

TEST_F(QuilletLibrary, DescribesItsTwentyFourEffectsAndTheirGlyphs) {
    int count = 0;
    host.manager.PlugInManager()->GetCount(count);
    ASSERT_EQ(count, 24);
    for (int ordinal = 1; ordinal <= 24; ++ordinal) {
        SCOPED_TRACE(ordinal);
        const Description& d = kDescriptions[ordinal - 1];
        const TPluginInfoRecord i = info(ordinal);
        EXPECT_EQ(i.InfoVersion, 1);
        EXPECT_EQ(i.Flags, pfProcess);
        // These are process filters, not file formats, so the file type and the extension masks
        // are empty.
        EXPECT_EQ(i.FileTypeDescription.view(), "");
        EXPECT_EQ(i.ExtensionMasks.view(), "");
        EXPECT_EQ(i.MenuGroup.view(), d.group);
        EXPECT_EQ(i.MenuCaption.view(), d.caption);
        EXPECT_EQ(i.MenuHint.view(), d.hint);
        EXPECT_EQ(i.AboutCaption.view(), d.about);
        EXPECT_EQ(i.ToolButtonHint.view(), d.button);
        EXPECT_EQ(i.GlyphName.view(), d.glyph);
        // Glyph names are looked up without regard to case.
        for (const std::string& name : {std::string(d.glyph), QString(d.glyph).toLower().toStdString()}) {
            const VlmBitmapResource* bitmap =
                platform::findBitmap(static_cast<const VlmResourceTable*>(i.Instance), name);
            ASSERT_NE(bitmap, nullptr) << name;
            const QImage image = QImage::fromData(bitmap->Bytes, int(bitmap->Size));
            // Each glyph, under either spelling of its name, decodes to a 32 by 16 image.
            EXPECT_EQ(image.size(), QSize(32, 16)) << name;
        }
    }
}

TEST_F(QuilletLibrary, MenusInSixGroupsRunTheEffectOnTheActiveDocument) {
    QStringList groups;
    for (QAction* a : plugInMenu.actions())
        if (a->menu()) groups << a->menu()->title();
    // One submenu per group, ordered as the groups first appear in kDescriptions: ordinals 1, 4,
    // 6, 7, 8 and 11.
    EXPECT_EQ(groups, QStringList({"功率调节", "频率调节", "数据分析", "延时", "产生", "立体声"}));
    // Each menu item is named PlugInMenuItem followed by its slot number. That name is how ordinal
    // 11 is found below.
    EXPECT_EQ(plugInMenu.findChildren<QAction*>(QRegularExpression("^PlugInMenuItem")).size(), 24);
    EXPECT_EQ(tabs.count(), 6);

    // The builder is given the manager so that triggering a menu item runs its effect on the open
    // document.
    builder.SetManager(host.manager.PlugInManager());
    const std::vector<uint8_t> original = pcm16({1, 2, 3, 4, -5, 6});
    host.open(original, MakeWaveFormat(8000, 2, 16), true);
    QAction* swap = plugInMenu.findChild<QAction*>("PlugInMenuItem" + QString::number(host.slotOf(11)));
    ASSERT_NE(swap, nullptr);
    swap->trigger();
    EXPECT_EQ(host.manager.LastProcessResult(), prOK);
    // Ordinal 11 swaps the channels of each frame: (1,2) becomes (2,1) and (-5,6) becomes (6,-5).
    EXPECT_EQ(samples16(host.data()), (std::vector<int16_t>{2, 1, 4, 3, 6, -5}));
    host.close();
}

TEST_F(QuilletLibrary, AboutTellsTheVersionOfTheInstalledLibrary) {
    struct Shown {
        QString name, version, copyright, comment;
    };
    std::vector<Shown> shown;
    // The handler records every about box the host's service would show, in order.
    SetShowAboutHandler([&](const QString& n, const QString& v, const QString& c, const QString& m) {
        shown.push_back({n, v, c, m});
    });
    for (int ordinal = 1; ordinal <= 24; ++ordinal) host.manager.PlugInManager()->AboutClick(host.slotOf(ordinal));
    // A program whose PlugIn folder does not hold the library.
    host.manager.FHostExeName = (host.root() / "elsewhere" / "velmor").string();
    host.manager.Finalize();
    ASSERT_TRUE(host.manager.Initialize((host.root() / "PlugIn").string()));
    // Ordinal 13 is StereoROverlayL, the 13th name in kEffectNames.
    host.manager.PlugInManager()->AboutClick(host.slotOf(13));
    SetShowAboutHandler(nullptr);

    ASSERT_EQ(shown.size(), 25u);
    for (int ordinal = 1; ordinal <= 24; ++ordinal) {
        const Shown& s = shown[ordinal - 1];
        EXPECT_EQ(s.name, QStringLiteral("PlugIn of Filter %1 for Velmor").arg(kEffectNames[ordinal - 1]));
        EXPECT_EQ(s.version, "Version: 1.0.0.0");
        EXPECT_FALSE(s.copyright.isEmpty());
        EXPECT_FALSE(s.comment.isEmpty());
    }
    EXPECT_EQ(shown[24].name, "PlugIn of Filter StereoROverlayL for Velmor");
    // Seen from that folder, the library's version cannot be read, so the about box shows "Unknown
    // Release".
    EXPECT_EQ(shown[24].version, "Unknown Release");
}

TEST_F(QuilletLibrary, AnExecuteOfAnotherInterfaceVersionDoesNothing) {
    const std::vector<uint8_t> original = pcm16({1, 2, 3, 4});
    host.open(original, MakeWaveFormat(8000, 2, 16), true);
    const QWidgetList before = QApplication::topLevelWidgets();
    for (int ordinal = 1; ordinal <= 24; ++ordinal) {
        int32_t recordResult = -1;
        // Each execute with another interface version returns 1 and sets the record's result to 0.
        EXPECT_EQ(host.executeAsOtherVersion(ordinal, recordResult), 1) << ordinal;
        EXPECT_EQ(recordResult, 0) << ordinal;
    }
    // No window was opened, and the document's bytes are as they were.
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
    EXPECT_TRUE(host.data() == original);
    host.close();
}

} // namespace
