/*
 * Drives PlugInUIBuilder through a real TPlugInManager that loads a fixture folder of plug-ins. It
 * checks the per-category menus, help sub-menus and tab pages; glyph splitting and decoding;
 * clicks going back to the manager between the before and after hooks; caption switching; the
 * about box; unloading; and a plug-in running the progress window through pause and cancel. The
 * fixture plug-ins write their calls to a transcript kept by the folder, which the tests compare
 * with expected lines. testHostService is the host callback given to the plug-ins: it answers
 * about requests and pumps events.
 */
#include "PlugInUIBuilder.h"
#include "HostAbout.h"
#include "ScriptedPrompts.h"
#include "TDataModules.h"
#include "TDisabledImageList.h"
#include "TDlgHostProcAbout.h"
#include "TDlgProgress.h"
#include "TDualImageList.h"
#include "TPlugInManager.h"
#include "UIFixtureFolder.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmor;
using velmor::test::UIFixtureFolder;

namespace {

// Only actions that carry a menu are kept, so plain items and separators are skipped.
QList<QMenu*> subMenus(const QMenu& menu) {
    QList<QMenu*> result;
    for (QAction* a : menu.actions())
        if (QMenu* m = a->menu()) result << m;
    return result;
}

QStringList titles(const QList<QMenu*>& menus) {
    QStringList result;
    for (QMenu* m : menus) result << m->title();
    return result;
}

QStringList texts(const QList<QAction*>& actions) {
    QStringList result;
    for (QAction* a : actions) result << a->text();
    return result;
}

// Transcript lines name the library, the entry's ordinal and the event; for example, call(4,
// "execute 88 op 0") gives "Effects24.so 4 execute 88 op 0".
std::string call(int ordinal, const std::string& what) {
    return "Effects24.so " + std::to_string(ordinal) + " " + what;
}

// Ordinals count from 1, starting at the folder's first effect slot; if kFirstEffectSlot were 5,
// ordinal 1 would be slot 5 and ordinal 24 slot 28.
int effect(int ordinal) { return UIFixtureFolder::kFirstEffectSlot + ordinal - 1; }

// Declared here because the fixture puts it into records before its definition further down.
extern "C" void testHostService(void*, int32_t Service, void** Data, int32_t*, int32_t* Result);

class PlugInUIBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetSignature(plugInSignature());
        ASSERT_TRUE(manager.LoadPlugIns(folder.plugIn()));
        // Slots are numbered from 1; each call adds one plug-in's items through the builder and
        // appends its file filters.
        for (int i = 1; i <= UIFixtureFolder::kSlotCount; ++i)
            manager.BuildPlugInUI(i, &builder, &openFilter, &saveFilter);
        manager.SetBeforeProcess([this](int32_t& Cancel, const TPluginInfoRecord& Info) {
            folder.note("before " + Info.MenuCaption.str());
            // A fresh record for each run, handed to the manager; leaving Cancel at 0 lets the run
            // go ahead.
            rec = THostPluginInterfaceRecord{};
            rec.Version = kInterfaceVersion;
            rec.ProgressCallback = DispatchProgressCommand;
            rec.HostCallback = testHostService;
            rec.Operation = poProcess;
            rec.DataKind = pkWaveObject;
            // The manager is given the fixture's own rec, so after a run the test can read
            // rec.Result.
            manager.SetProcessData(&rec, kInterfaceRecordSize);
            Cancel = 0;
        });
        manager.SetAfterProcess([this](int32_t Result, THostPluginInterfaceRecord* Rec, int32_t) {
            folder.note("after " + std::to_string(Result) + " " + std::to_string(Rec->Result));
        });
        // Loading writes to the log; clearing it makes each test's transcript start with its own
        // actions.
        folder.clearLog();
    }
    // Unloading frees the builder's widgets while the builder and the menus still exist.
    void TearDown() override { manager.UnloadPlugIns(); }

    QToolBar* toolBar(int page) const {
        return tabs.widget(page) ? tabs.widget(page)->findChild<QToolBar*>() : nullptr;
    }
    QAction* button(int ordinal) const {
        // Object names carry the slot number: "PlugInToolButton" followed by effect(ordinal).
        return tabs.findChild<QAction*>("PlugInToolButton" + QString::number(effect(ordinal)));
    }
    QAction* menuItem(int ordinal) const {
        return plugInMenu.findChild<QAction*>("PlugInMenuItem" + QString::number(effect(ordinal)));
    }

    UIFixtureFolder folder{VELMOR_UI_FIXTURE_DIR};
    ScriptedPrompts prompts;
    TPlugInManager manager{prompts};
    TDataModules modules;
    QMenu plugInMenu{"插件"};
    QMenu helpMenu{"帮助"};
    QTabWidget tabs;
    // The builder works on the test's own menus, tab widget and image lists from the data modules.
    PlugInUIHost host{&plugInMenu,
                      &helpMenu,
                      &tabs,
                      modules.dualList("Plugin"),
                      modules.disabledList("Plugin"),
                      modules.plainList("Plugin")};
    PlugInUIBuilder builder{manager, host};
    QString openFilter, saveFilter;
    THostPluginInterfaceRecord rec{};
};

TEST_F(PlugInUIBuilderTest, MenusAndTabPagesPerCategoryInLoadingOrder) {
    // Filters are joined with "|" in loading order.
    EXPECT_EQ(openFilter, "Beta(*.mp3)|*.MP3|Alpha音频(*.mp3;*.mpa)|*.mp3;*.mpa");
    const QList<QMenu*> categories = subMenus(plugInMenu);
    ASSERT_EQ(titles(categories), QStringList({"音量", "立体声", "生成"}));
    EXPECT_EQ(texts(categories[0]->actions()),
              QStringList({"效果1...", "效果4", "效果7...", "效果10", "效果13...", "效果16", "效果19...", "效果22"}));
    // Entry 5 has no menu caption: a tool button, no menu item.
    EXPECT_EQ(texts(categories[1]->actions()),
              QStringList({"效果2", "效果8", "效果11...", "效果14", "效果17...", "效果20", "效果23..."}));
    EXPECT_EQ(menuItem(1)->statusTip(), "菜单提示1");
    EXPECT_EQ(menuItem(1)->data().toInt(), effect(1));

    const QList<QMenu*> abouts = subMenus(helpMenu);
    ASSERT_EQ(titles(abouts), QStringList({"编解码", "音量", "立体声", "生成"}));
    EXPECT_EQ(texts(abouts[0]->actions()), QStringList({"关于CodecA.so", "关于CodecB.so", "关于CodecC.so"}));
    EXPECT_EQ(texts(abouts[2]->actions()), QStringList({"关于效果2"}));

    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), "音量");
    EXPECT_EQ(tabs.tabText(2), "生成");
    // Each new page becomes current, so the last one added, index 2, is current.
    EXPECT_EQ(tabs.currentIndex(), 2); // the newest page
    QToolBar* stereo = toolBar(1);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->windowTitle(), "立体声");
    EXPECT_EQ(stereo->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Two levels up from the bar is a scroll area, so a long bar can scroll.
    EXPECT_NE(qobject_cast<QScrollArea*>(stereo->parentWidget()->parentWidget()), nullptr);
    EXPECT_EQ(texts(stereo->actions()),
              QStringList({"效果2", "", "效果8", "效果11", "效果14", "效果17", "效果20", "效果23"}));
    EXPECT_EQ(button(11)->toolTip(), "按钮提示11");
    EXPECT_EQ(button(5)->data().toInt(), effect(5));
}

TEST_F(PlugInUIBuilderTest, GlyphsSplitIntoNormalAndDisabledHalves) {
    TDualImageList* dual = host.DualImageList;
    TImageList* plain = host.ImageList;
    // Index 0 is the plain plug-in image; entries 1, 2 and 4 add one image each, entry 3's glyph is missing.
    ASSERT_EQ(dual->count(), 4);
    ASSERT_EQ(plain->count(), 4);

    // Entry 1's strip: the left half, red, is the normal image and the right half, green, is the
    // disabled one. The key colour at (0,15) turns transparent in both.
    const QImage stripNormal = dual->image(1), stripDisabled = plain->image(1);
    EXPECT_EQ(stripNormal.pixelColor(5, 5), QColor(200, 0, 0));
    EXPECT_EQ(stripDisabled.pixelColor(5, 5), QColor(0, 160, 0));
    EXPECT_EQ(stripNormal.pixelColor(0, 15).alpha(), 0); // the key colour is see-through
    EXPECT_EQ(stripDisabled.pixelColor(0, 15).alpha(), 0);

    EXPECT_EQ(dual->image(2), plain->image(2)); // a square glyph serves both states
    EXPECT_EQ(dual->image(2).pixelColor(5, 5), QColor(0, 0, 200));
    EXPECT_EQ(dual->image(3), plain->image(3)); // not a strip: the whole image for both
    EXPECT_EQ(dual->image(3).pixelColor(5, 5), QColor(200, 200, 0));

    const QImage normal = button(1)->icon().pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = button(1)->icon().pixmap(16, QIcon::Disabled).toImage();
    EXPECT_EQ(normal.pixelColor(5, 5), QColor(200, 0, 0));
    // The disabled icon state uses the disabled half, so its pixel is not the normal red.
    EXPECT_NE(disabled.pixelColor(5, 5), QColor(200, 0, 0));
    EXPECT_EQ(menuItem(1)->icon().pixmap(16).toImage().pixelColor(5, 5), QColor(200, 0, 0));
    // Missing or no glyph: the plain plug-in image.
    const QImage plainImage = dual->icon(0).pixmap(16).toImage();
    // Entry 3's glyph is missing and entry 6 has none; both fall back to image 0.
    EXPECT_EQ(button(3)->icon().pixmap(16).toImage(), plainImage);
    EXPECT_EQ(button(6)->icon().pixmap(16).toImage(), plainImage);
}

// Each format a glyph may come in reads as Qt reads it when it guesses; what is no picture stays null.
TEST(PlugInUIBuilderGlyph, ReadsEveryFormatAsQtWouldGuessIt) {
    // A 3 by 2 picture with one blue pixel, so a decode that shifts or drops pixels would not
    // compare equal.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 0));
    picture.setPixelColor(1, 1, QColor(0, 0, 200));
    const auto saved = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"bmp", saved("bmp")},
        {"png", saved("png")},
        {"ppm", saved("ppm")},
        {"pgm", saved("pgm")},
        {"pbm", saved("pbm")},
        {"plain ppm", "P3\n3 2\n255\n200 0 0 200 0 0 200 0 0\n200 0 0 0 0 200 200 0 0\n"},
        {"xpm, guessed", saved("xpm")},
    };
    for (const auto& [name, bytes] : cases) {
        const VlmBitmapResource resource{"G", reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         static_cast<uint32_t>(bytes.size())};
        const QImage read = PlugInUIBuilder::GlyphPicture(resource);
        EXPECT_FALSE(read.isNull()) << name;
        EXPECT_EQ(read, QImage::fromData(bytes)) << name;
    }
    // Empty bytes, headers without pixel data and text that is not a picture must all give a null
    // image.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("BM"), QByteArray("P6\n3 2\n255\n"), QByteArray("no")}) {
        const VlmBitmapResource resource{"G", reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         static_cast<uint32_t>(bytes.size())};
        EXPECT_TRUE(PlugInUIBuilder::GlyphPicture(resource).isNull()) << bytes.toStdString();
    }
}

TEST_F(PlugInUIBuilderTest, SplitGlyphCutsAtHalfTheWidth) {
    // Odd width 33: the integer half, 16, goes to the normal image and the remaining 17 to the
    // disabled one.
    QImage source(33, 16, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage normal, disabled;
    PlugInUIBuilder::SplitGlyph(source, normal, disabled);
    EXPECT_EQ(normal.size(), QSize(16, 16));
    EXPECT_EQ(disabled.size(), QSize(17, 16));
}

TEST_F(PlugInUIBuilderTest, MenuItemsAndToolButtonsRunTheirEntryBetweenTheHooks) {
    // Entry 4's menu item, then entry 8's tool button, each run once between the hooks.
    menuItem(4)->trigger();
    QToolButton* tool = tabs.findChild<QToolButton*>("PlugInToolButton" + QString::number(effect(8)));
    ASSERT_NE(tool, nullptr);
    tool->click();
    // A help-menu action is not one of the builder's processing items, so it must add nothing to
    // the transcript.
    builder.PlugInClick(helpMenu.actions().first()); // not a processing item
    EXPECT_EQ(folder.transcript(), std::vector<std::string>({"before 效果4", call(4, "execute 88 op 0"), "after 0 0",
                                                             "before 效果8", call(8, "execute 88 op 0"), "after 0 0"}));
}

TEST_F(PlugInUIBuilderTest, CaptionsOnTheToolButtonsCanBeSwitched) {
    QToolBar* bar = toolBar(0);
    QWidget* first = bar->widgetForAction(bar->actions().first());
    // Icon-only buttons are capped at 23 pixels; showing captions lifts the cap so the text fits,
    // and hiding them restores it.
    EXPECT_EQ(first->width(), 23);
    manager.DisplayToolButtonName(true);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_GT(first->sizeHint().width(), 23);
    EXPECT_EQ(first->maximumWidth(), QWIDGETSIZE_MAX);
    manager.DisplayToolButtonName(false);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(first->maximumWidth(), 23);
}

TEST_F(PlugInUIBuilderTest, AboutItemShowsThePlugInsTextsInTheHostsBox) {
    // Register installs the dialog as the hsShowAbout handler; SetShowAboutHandler(nullptr) below
    // removes it again.
    TDlgHostProcAbout::Register();
    THostProcAboutData about{};
    THostPluginInterfaceRecord aboutRec{};
    aboutRec.Version = kInterfaceVersion;
    aboutRec.ProgressCallback = DispatchProgressCommand;
    aboutRec.HostCallback = testHostService;
    aboutRec.DataKind = pkAboutData;
    aboutRec.Data = &about;
    aboutRec.DataSize = kAboutDataSize;
    manager.SetAboutData(aboutRec);
    QStringList shown;
    QString title;
    // trigger blocks in the about box's exec, so the checks are queued as a zero-delay timer that
    // runs inside that modal loop and ends it with a key press.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (const char* name : {"LBAboutName", "LBAboutVersion", "LBAboutCopyright", "LBAboutComment"}) {
            auto* label = box->findChild<QLabel*>(name);
            shown << label->text() << QString::number(label->textFormat());
        }
        QTest::keyClick(box, Qt::Key_Space);
    });
    // The third help sub-menu is 立体声; its first item is entry 2's about.
    subMenus(helpMenu)[2]->actions().first()->trigger();
    SetShowAboutHandler(nullptr);
    EXPECT_EQ(title, "About PlugIn");
    const QString plain = QString::number(Qt::PlainText);
    EXPECT_EQ(shown, QStringList({"Effects24.so #2", plain, "Version: 1.0.0.0", plain, "(C) 测试", plain,
                                  "<b>not bold</b>", plain}));
    EXPECT_EQ(folder.transcript(), std::vector<std::string>({call(2, "about")}));
}

TEST_F(PlugInUIBuilderTest, UnloadFreesEveryWidgetMade) {
    // A QPointer turns null when its object is deleted, so this shows the item and button were
    // destroyed, not just detached.
    QPointer<QAction> item = menuItem(1);
    QPointer<QAction> tool = button(1);
    manager.UnloadPlugIns();
    EXPECT_TRUE(plugInMenu.actions().isEmpty());
    EXPECT_TRUE(helpMenu.actions().isEmpty());
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_TRUE(item.isNull());
    EXPECT_TRUE(tool.isNull());
}

// ---- a plug-in drives the progress window

int pumps = 0;

extern "C" void testHostService(void*, int32_t Service, void** Data, int32_t*, int32_t* Result) {
    *Result = 0;
    // AnswerShowAbout gets the pointer that the plug-in passed in Data.
    if (Service == hsShowAbout) AnswerShowAbout(*Data);
    if (Service == hsProcessMessages) {
        QCoreApplication::processEvents();
        // The user continues after a few rounds of waiting.
        if (++pumps == 3 && DlgProgress) DlgProgress->findChild<QPushButton*>("BtnPause")->click();
    }
}

TEST_F(PlugInUIBuilderTest, PlugInDrivesTheProgressWindowThroughPauseAndCancel) {
    // The dialog must exist before the run so that the plug-in's progress calls reach it.
    TDlgProgress dlg;
    QWidget main;
    main.show();
    pumps = 0;
    QStringList seen;
    auto* bar = dlg.findChild<QProgressBar*>("JvSpecialProgress");
    // At value 30 the test records the title, visibility and modality, then pauses; at 60 it reads
    // the text line and cancels.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (value == 30) {
            seen << dlg.windowTitle() << QString::number(dlg.isVisible())
                 << QString::number(QApplication::activeModalWidget() == &dlg);
            dlg.findChild<QPushButton*>("BtnPause")->click();
        }
        if (value == 60) {
            seen << dlg.findChild<QLabel*>("LBInformation")->text();
            dlg.findChild<QPushButton*>("BtnCancel")->click();
        }
    });
    manager.PlugInClick(effect(24));
    EXPECT_EQ(seen, QStringList({"处理中", "1", "1", "一半"}));
    EXPECT_EQ(pumps, 3);
    // The polled states follow the clicks in order: three before the pause, one while paused,
    // three after the third pump resumes, then the cancel.
    EXPECT_EQ(folder.transcript(),
              std::vector<std::string>({"before 效果24", call(24, "execute 88 op 0"), call(24, "state 0"),
                                        call(24, "state 0"), call(24, "state 0"), call(24, "state 1"),
                                        call(24, "state 2"), call(24, "state 2"), call(24, "state 2"),
                                        call(24, "state 3"), call(24, "after hide 3"), "after 1 3"}));
    EXPECT_FALSE(dlg.isVisible());
    // A cancelled run leaves prAborted in the record handed to the plug-in.
    EXPECT_EQ(rec.Result, prAborted);
}

} // namespace
