// Brannock's dialogs offscreen by object name, in English and Chinese: texts, the switches that grey their pages, the
// 31 preset positions, the last-used values and the decode-range dialog under Musepack's captions.
#include "CodecDialogTest.h"
#include "MpcOptions.h"
#include "TDlgDecodeMPC.h"
#include "TDlgEncodeMPC.h"
#include "TTrackBarSpinEdit.h"
#include "TestFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

// Gives gtest a printer for QString, so a failed EXPECT_EQ on dialog texts shows the text in
// quotes rather than an unreadable byte dump.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace velmor;
using velmor::test::child;
using namespace velmor::brannock;

namespace {

// Collects what WriteOptions emits, in order, so two option sets can be compared position by
// position as string lists. A mismatch anywhere among the stored positions then shows up in one
// EXPECT_EQ.
QStringList stored(const TMPCEncodeOptions& o) {
    QStringList values;
    WriteOptions(o, [&](const QString& v) { values.append(v); });
    return values;
}

// Every position away from its default.
TMPCEncodeOptions unusual() {
    TMPCEncodeOptions o;
    // The comma operator keeps several assignments on one line; each field still gets its own
    // value.
    o.Profile = 6, o.Quality = 9, o.NMT = 7.5, o.TMN = 20.5, o.PNS = 1.5, o.EnableMaskingThresholds = true;
    o.Bandwidth = 15000, o.MinSMR = 2.5, o.LTQType = 2, o.LTQRollOff = 7, o.LTQGain = 3.5, o.LTQMax = 70;
    o.LTQVar = 0, o.TmpMask = 0, o.EnableATHBandwidth = true, o.MS = 15, o.ANS = 3, o.CVD = 1, o.ShortThr = 6.5;
    o.TransDet = 200.5, o.MinVal = 3, o.XLevel = true, o.EnableStuff = true, o.UseTag = false;
    // Tag fields in struct order: Title, Artist, Album, Year, Genre, Track, Comment. The Chinese
    // title checks that non-ASCII text survives storing and reading back.
    o.Tag = {"标题", "Artist", "Album", "2026", "Rock", "07", "comment"};
    return o;
}

// The bool parameter picks the language: true expects the Chinese texts and false the English
// ones, as text(english, chinese) chooses.
class MpcDialogs : public test::CodecDialogTest {
protected:
    // Holds the BRANNOCK.INI that the Execute tests share, so last-used values and presets written
    // by one dialog are read by the next.
    test::TestFolder folder{"mpc-dialogs"};
};

TEST_P(MpcDialogs, TheOptionsDialogShowsItsTexts) {
    TDlgEncodeMPC dialog(prompts);
    // Filling from default options is what makes the default radio button and the default combo
    // row checked below.
    dialog.SetControls({});
    EXPECT_EQ(dialog.windowTitle(), text("MPC Options", "MPC 编码选项"));
    auto* pages = child<QTabWidget>(dialog, "PageControl");
    const QStringList tabs = GetParam() ? QStringList{"质量设置", "屏蔽阀值", "ATH/带宽", "质量设置", "标记"}
                                        : QStringList{"General", "Masking Thresholds", "ATH/Bandwidth", "Stuff", "Tag"};
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pages->tabText(i), tabs[i]);
    EXPECT_EQ(child<QRadioButton>(dialog, "RadioGroupGeneralProfiles0")->text(),
              text("telephone-lowest quality        -( 32... 48 kbps)", "最低质量(telephone)-( 32... 48 kbps)"));
    // The default Profile is 3, which ProfileName spells "standard", so the fourth radio button is
    // the checked one.
    EXPECT_TRUE(child<QRadioButton>(dialog, "RadioGroupGeneralProfiles3")->isChecked());
    EXPECT_EQ(child<QComboBox>(dialog, "ComboBoxABLTQX")->itemText(5),
              text("Minimum of Klemm and Buschmann (Default)", "取 Klemm 和 Buschmann 的最小值（默认）"));
    // The default LTQType is 5; it selects the item labelled as the default.
    EXPECT_EQ(child<QComboBox>(dialog, "ComboBoxABLTQX")->currentIndex(), 5);
    const struct {
        const char* name;
        const char* english;
        const char* chinese;
    } labels[] = {
        {"LabelMTNMT", "Noise masks Tone Ratio:", "噪音屏蔽声音比："},
        {"StaticTextMTTMN", "dB, default 18.0", "dB（分贝），默认18.0"},
        {"StaticTextABLTQYY", "00...99: (00:+30 dB, 99:-30 dB @20 kHz", "00...99: (00:+30 dB, 99:-30 dB @20 kHz"},
        {"LabelStuffminVal", "Calcualtion of MinVal:", "MinVal计算方式："},
        {"StaticTextStuffminVal", "1: Buschmann, 2,3: Klemm", "1: Buschmann, 2,3: Klemm"},
        {"LabelTagTrackNo", "Track No.", "编号："},
    };
    for (const auto& l : labels) EXPECT_EQ(child<QLabel>(dialog, l.name)->text(), text(l.english, l.chinese));
    EXPECT_EQ(child<QCheckBox>(dialog, "CheckBoxStuffEnableStuff")->text(),
              text("Enable Stuff settings", "使用质量设置"));
    EXPECT_EQ(child<QPushButton>(dialog, "ButtonCancel")->text(), text("Cancel", "取消"));
    // The genre is typed freely; the combo box carries no preset entries.
    EXPECT_EQ(child<QComboBox>(dialog, "ComboBoxTagGenre")->count(), 0) << "free text, no list";
    EXPECT_EQ(child<QLineEdit>(dialog, "EditTagTrackNo")->maxLength(), 3);
    // Help asks through the prompts object instead of opening a real box, so the test can read the
    // request it made.
    child<QPushButton>(dialog, "ButtonHelp")->click();
    ASSERT_EQ(prompts.asked().size(), 1u);
    // The caption is the same Chinese text in both language runs.
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("提示"));
}

TEST_P(MpcDialogs, EachSwitchGreysTheRestOfItsPage) {
    TDlgEncodeMPC dialog(prompts);
    const struct {
        const char* switchBox;
        std::vector<const char*> controls;
    } pages[] = {
        {"CheckBoxMTEnableMT", {"EditMTQuality", "EditMTPNS", "LabelMTNMT", "StaticTextMTTMN"}},
        {"CheckBoxABEnableAB", {"EditABBandwidth", "ComboBoxABLTQX", "EditABtmpMask", "LabelABLTQYY"}},
        {"CheckBoxStuffEnableStuff", {"EditStuffMS", "CheckBoxStuffXLevel", "LabelStuffMSIntro", "EditStuffminVal"}},
        {"CheckBoxTagUseTag", {"EditTagTitle", "ComboBoxTagGenre", "LabelTagComment"}},
    };
    // Default options leave masking, ATH/bandwidth and Stuff off. Clearing UseTag turns the fourth
    // switch off too, so every page starts greyed.
    TMPCEncodeOptions o;
    o.UseTag = false;
    dialog.SetControls(o); // every switch off, as filled
    for (const auto& p : pages) {
        SCOPED_TRACE(p.switchBox);
        auto* s = child<QCheckBox>(dialog, p.switchBox);
        // The switch itself stays usable, or the page could never be turned on again.
        EXPECT_TRUE(s->isEnabled());
        for (const char* c : p.controls) EXPECT_FALSE(child<QWidget>(dialog, c)->isEnabled()) << c;
        // click() toggles the box and emits its signals, so this checks that enabling follows the
        // checkbox live and not only SetControls.
        s->click();
        for (const char* c : p.controls) EXPECT_TRUE(child<QWidget>(dialog, c)->isEnabled()) << c;
    }
    // The profile group on the General page has no switch and stays enabled throughout.
    EXPECT_TRUE(child<QWidget>(dialog, "RadioGroupGeneralProfiles")->isEnabled());
}

TEST_P(MpcDialogs, APresetRestoresAllThirtyOnePositions) {
    TDlgEncodeMPC dialog(prompts);
    dialog.SetControls(unusual());
    TMPCEncodeOptions read;
    // First a plain round trip through the controls: whatever SetControls shows, ReadControls
    // returns unchanged.
    dialog.ReadControls(read);
    EXPECT_EQ(stored(read), stored(unusual()));
    // Queues "mine" as the answer to the name prompt that BtnAdd raises.
    prompts.answerText(QStringLiteral("mine"));
    child<QPushButton>(dialog, "BtnAdd")->click();
    // Resetting the controls means the values read back below can only have come from the preset.
    dialog.SetControls(TMPCEncodeOptions{});
    auto* list = child<QListWidget>(dialog, "LstBoxItems");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    // Selects the row and emits the click signal that a mouse click on the item would send.
    emit list->itemClicked(list->item(0));
    TMPCEncodeOptions back;
    dialog.ReadControls(back);
    EXPECT_EQ(stored(back), stored(unusual()));
    // unusual() has UseTag false, so loading the preset must grey the tag page again.
    EXPECT_FALSE(child<QWidget>(dialog, "EditTagTitle")->isEnabled()) << "the switches follow the preset";
}

TEST_P(MpcDialogs, AnUnreadableNumberReadsBackAsItsDefault) {
    TDlgEncodeMPC dialog(prompts);
    dialog.SetControls(unusual());
    // Only NMT gets unreadable text; the neighbouring TMN keeps the value set from unusual().
    child<TTrackBarSpinEdit>(dialog, "EditMTNMT")->setText(QStringLiteral("abc"));
    TMPCEncodeOptions back;
    dialog.ReadControls(back);
    // 6.5 is NMT's default, the same value EncodeArguments writes for default options.
    EXPECT_EQ(back.NMT, 6.5);
    EXPECT_EQ(back.TMN, 20.5);
}

TEST_P(MpcDialogs, LastUsedValuesComeBackUnderTheDocumentsTags) {
    const QString ini = QString::fromStdString(folder.str("BRANNOCK.INI"));
    {
        TDlgEncodeMPC dialog(prompts);
        TMPCEncodeOptions o;
        // A zero-delay timer runs once Execute's modal loop has started, so the controls are set
        // and Cancel is clicked inside the running dialog.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.SetControls(unusual());
            child<QPushButton>(dialog, "ButtonCancel")->click();
        });
        // Cancel makes Execute return false.
        EXPECT_FALSE(dialog.Execute(o, {}, ini));
        EXPECT_EQ(stored(o), stored(unusual())) << "Cancel keeps the values as well";
    }
    // A new dialog on the same INI must start from the values the cancelled one left behind.
    TDlgEncodeMPC dialog(prompts);
    TMPCEncodeOptions o;
    o.Tag.Title = "From the document";
    std::array<bool, 7> taken{};
    taken[2] = true; // the title (kTagLists order: Artist, Album, Title, ...)
    QStringList shown;
    QTimer::singleShot(0, &dialog, [&] {
        // The title comes from the document because its entry in taken is set.
        EXPECT_EQ(child<QLineEdit>(dialog, "EditTagTitle")->text(), "From the document");
        // Artist has no document value taken, so it shows the last-used "Artist" from unusual().
        EXPECT_EQ(child<QLineEdit>(dialog, "EditTagArtist")->text(), "Artist");
        child<QPushButton>(dialog, "ButtonOK")->click();
    });
    EXPECT_TRUE(dialog.Execute(o, taken, ini));
    TMPCEncodeOptions expected = unusual();
    expected.Tag.Title = "From the document";
    // The result is the last-used set with only the taken title replaced.
    EXPECT_EQ(stored(o), stored(expected));
}

// Tag texts holding "|" leave every later position in its place, as last-used values and as a preset read back from
// the options file.
TEST_P(MpcDialogs, TagTextsWithABarKeepEveryPositionThroughTheOptionsFile) {
    const QString ini = QString::fromStdString(folder.str("BRANNOCK.INI"));
    TMPCEncodeOptions bars = unusual();
    bars.UseTag = true;
    // Bars at the start, the end, alone and doubled in the tag fields.
    bars.Tag = {"A|B", "|", "Album|", "2026", "Rock|Pop", "07", "x||y"};
    {
        TDlgEncodeMPC dialog(prompts);
        TMPCEncodeOptions o;
        prompts.answerText(QStringLiteral("bars"));
        // Inside the running dialog, the preset is saved under the queued name "bars", then Cancel
        // still writes the last-used values.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.SetControls(bars);
            child<QPushButton>(dialog, "BtnAdd")->click();
            child<QPushButton>(dialog, "ButtonCancel")->click();
        });
        EXPECT_FALSE(dialog.Execute(o, {}, ini));
    }
    TDlgEncodeMPC dialog(prompts);
    TMPCEncodeOptions o, lastUsed, preset;
    QTimer::singleShot(0, &dialog, [&] {
        // Read before anything is touched, this gives the last-used values that Execute loaded
        // from the INI.
        dialog.ReadControls(lastUsed);
        dialog.SetControls(TMPCEncodeOptions{});
        auto* list = child<QListWidget>(dialog, "LstBoxItems");
        // Exactly one preset, the one saved by the first dialog.
        EXPECT_EQ(list->count(), 1);
        // Here selecting the row alone, without a click signal, is enough to load the preset into
        // the controls.
        list->setCurrentRow(0);
        dialog.ReadControls(preset);
        child<QPushButton>(dialog, "ButtonOK")->click();
    });
    EXPECT_TRUE(dialog.Execute(o, {}, ini));
    EXPECT_EQ(stored(lastUsed), stored(bars));
    EXPECT_EQ(stored(preset), stored(bars));
}

TEST_P(MpcDialogs, TheDecodeDialogCarriesMusepacksCaption) {
    TDlgDecodeMPC dialog(100);
    EXPECT_EQ(dialog.windowTitle(), text("Decode MPC", "MPC 解码选项"));
    EXPECT_EQ(child<QPushButton>(dialog, "ButtonDecode")->text(), text("Decode!", "解码！"));
}

// Runs every test twice; the suffix names the language, Chinese for true.
INSTANTIATE_TEST_SUITE_P(Languages, MpcDialogs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

} // namespace
