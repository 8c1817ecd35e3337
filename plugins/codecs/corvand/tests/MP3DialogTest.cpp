// The MP3 options dialog offscreen, by object name, in English and in Chinese: the mode list by document, the
// bit-rate bars, the VBR and ABR switches, the optimisation's q level, the filter edits, the presets of all 38
// positions and the last-used values in the options file.
#include "CodecLanguage.h"
#include "ScriptedPrompts.h"
#include "TDlgMP3Options.h"
#include "TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::corvand;

namespace {

// Looks a widget up by object name. A missing widget is recorded as a non-fatal failure naming it,
// and the pointer is returned whether it is null or not.
template <class W> W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The bool parameter selects Chinese. SetUp forces that language, and TearDown clears the override
// so later tests see the default again.
class MP3Dialog : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { codecs::SetChineseOverride(GetParam()); }
    void TearDown() override { codecs::SetChineseOverride(std::nullopt); }
    // Both texts are given as UTF-8 literals, and the one matching the suite's language is
    // returned.
    QString text(const char* english, const char* chinese) const {
        return QString::fromUtf8(GetParam() ? chinese : english);
    }

    ScriptedPrompts prompts;
    test::TestFolder folder{"mp3dialog"};
};

// The dialog's constructor takes the document's bits per sample and its channel count. With one
// channel only Mono is offered, and reading the controls back gives Mode 3.
TEST_P(MP3Dialog, ModesFollowTheDocumentsChannels) {
    TDlgMP3Options mono(prompts, 16, 1);
    mono.SetControls(TMP3Settings{});
    auto* modes = child<QComboBox>(mono, "ComboBoxMode");
    ASSERT_EQ(modes->count(), 1);
    EXPECT_EQ(modes->itemText(0), text("Mono", "单声道"));
    TMP3Settings back;
    mono.ReadControls(back);
    EXPECT_EQ(back.Mode, 3);

    TDlgMP3Options stereo(prompts, 16, 2);
    TMP3Settings stored;
    stored.Mode = 3;
    // A stereo document with a stored Mode 3 (mono) falls back to Joint Stereo, which reads back
    // as Mode 1. The third entry, index 2, reads back as Mode 2.
    stereo.SetControls(stored);
    modes = child<QComboBox>(stereo, "ComboBoxMode");
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->currentText(), text("Joint Stereo", "联合立体声"));
    stereo.ReadControls(back);
    EXPECT_EQ(back.Mode, 1);
    modes->setCurrentIndex(2);
    stereo.ReadControls(back);
    EXPECT_EQ(back.Mode, 2);
}

// Both bit-rate bars span positions 1 to 17, and position p maps to kBitrates[p - 1]. A stored
// rate of 100, which is not in that table, lands on position 12 (128 kbit) on one bar and on
// position 17 (320 kbit) on the VBR maximum bar.
TEST_P(MP3Dialog, BitrateBarsMapSeventeenPositionsAndPlaceUnknownRates) {
    TDlgMP3Options dialog(prompts, 16, 2);
    TMP3Settings s;
    s.Bitrate = 100;
    s.VBRMaxBitrate = 100;
    dialog.SetControls(s);
    auto* bar = child<QSlider>(dialog, "TrackBarBitrate");
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 17);
    EXPECT_EQ(bar->value(), 12);
    EXPECT_EQ(child<QSlider>(dialog, "TrackBarVbrMaxBitrate")->value(), 17);
    EXPECT_EQ(child<QLabel>(dialog, "LabelBitrate")->text(), text("Current bitrate: 128 kbit", "选定比特率 128 kbps"));
    TMP3Settings back;
    dialog.ReadControls(back);
    EXPECT_EQ(back.Bitrate, 128);
    EXPECT_EQ(back.VBRMaxBitrate, 320);
    for (int p = 1; p <= 17; ++p) {
        bar->setValue(p);
        dialog.ReadControls(back);
        EXPECT_EQ(back.Bitrate, kBitrates[size_t(p - 1)]);
    }
    bar->setValue(1);
    EXPECT_EQ(child<QLabel>(dialog, "LabelBitrate")->text(), text("Current bitrate: 8 kbit", "选定比特率 8 kbps"));
}

TEST_P(MP3Dialog, VbrAndAbrSwitchTheirControls) {
    TDlgMP3Options dialog(prompts, 16, 2);
    dialog.SetControls(TMP3Settings{});
    auto* vbr = child<QCheckBox>(dialog, "CheckBoxVBR");
    const char* boxes[] = {"CheckBoxVBRDisableTag", "CheckBoxVBRStrictMin", "CheckBoxVBRUseABR"};
    EXPECT_FALSE(child<QCheckBox>(dialog, "CheckBoxVBRUseABR")->isEnabled());
    // Checking VBR enables its three boxes, and the test then checks all three. With ABR on, the
    // quality group is greyed and the ABR target spin box is enabled.
    vbr->setChecked(true);
    for (const char* b : boxes) {
        EXPECT_TRUE(child<QCheckBox>(dialog, b)->isEnabled()) << b;
        child<QCheckBox>(dialog, b)->setChecked(true);
    }
    EXPECT_FALSE(child<QGroupBox>(dialog, "GroupBoxVBRQuality")->isEnabled()) << "ABR greys the quality";
    EXPECT_TRUE(child<QSpinBox>(dialog, "SpinEditVBRABRTargetBitrate")->isEnabled());
    child<QCheckBox>(dialog, "CheckBoxVBRUseABR")->setChecked(false);
    EXPECT_TRUE(child<QGroupBox>(dialog, "GroupBoxVBRQuality")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(dialog, "SpinEditVBRABRTargetBitrate")->isEnabled());
    child<QCheckBox>(dialog, "CheckBoxVBRUseABR")->setChecked(true);
    // Unchecking VBR also clears the three boxes, including ABR, which was checked just before.
    vbr->setChecked(false);
    for (const char* b : boxes) {
        EXPECT_FALSE(child<QCheckBox>(dialog, b)->isChecked()) << b;
        EXPECT_FALSE(child<QCheckBox>(dialog, b)->isEnabled()) << b;
    }
    EXPECT_FALSE(child<QSlider>(dialog, "TrackBarVbrMaxBitrate")->isEnabled());
    EXPECT_EQ(child<QSpinBox>(dialog, "SpinEditVBRQuality")->maximum(), 9);
}

TEST_P(MP3Dialog, OptimizationChoosesTheQLevel) {
    TDlgMP3Options dialog(prompts, 16, 2);
    TMP3Settings s;
    s.Optimization = 1;
    s.Quality = TMP3Settings::MakeQualityWord(3);
    // The stored quality word, with level 3, wins at SetControls even though optimization 1 maps
    // to level 7.
    dialog.SetControls(s);
    auto* q = child<QComboBox>(dialog, "ComboBoxQLevel");
    EXPECT_EQ(q->currentIndex(), 3) << "the stored level wins over the optimization's";
    auto* optimization = child<QComboBox>(dialog, "ComboBoxOptimization");
    // Optimization indices 0 to 3 map to q levels 5, 7, 2 and 9. Choosing index 0 a second time,
    // after 3, shows the mapping also holds when returning to an earlier choice.
    const int levels[] = {5, 7, 2, 9};
    for (int i : {0, 1, 2, 3, 0}) {
        optimization->setCurrentIndex(i);
        TMP3Settings back;
        dialog.ReadControls(back);
        EXPECT_EQ(back.QualityLevel(), levels[i]) << i;
        EXPECT_EQ(back.Quality, TMP3Settings::MakeQualityWord(levels[i]));
    }
    EXPECT_EQ(optimization->itemText(3), text("Voice", "语音"));
}

TEST_P(MP3Dialog, FilterEditsTakeDecimalsWithCommaOrPointAndRefuseTheRest) {
    TDlgMP3Options dialog(prompts, 16, 2);
    TMP3Settings s;
    s.HighPassFrequency = 1.5;
    dialog.SetControls(s);
    // The high-pass group comes disabled from the form, so the test enables it by hand before
    // editing.
    EXPECT_FALSE(child<QGroupBox>(dialog, "GroupBoxHighpass")->isEnabled()) << "disabled in the form";
    child<QGroupBox>(dialog, "GroupBoxHighpass")->setEnabled(true);
    child<QCheckBox>(dialog, "CheckBoxHighpassFreq")->setChecked(true);
    auto* edit = child<QLineEdit>(dialog, "EditHighpassFreq");
    EXPECT_EQ(edit->maxLength(), 5);
    EXPECT_TRUE(edit->isEnabled());
    // Only the frequency box is checked, so the width edit stays disabled.
    EXPECT_FALSE(child<QLineEdit>(dialog, "EditHighpassWidth")->isEnabled());
    // The edit checks its text when it loses focus, so each typed value is followed by a FocusOut
    // event.
    const auto leave = [&](const QString& typed) {
        edit->setText(typed);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    };
    // A comma or a point both work as the decimal separator, and none of these values brings up a
    // prompt.
    for (const char* good : {"0,5", "22.05", "0"}) leave(QString::fromLatin1(good));
    EXPECT_TRUE(prompts.asked().empty());
    leave(QStringLiteral("0,25"));
    TMP3Settings back;
    dialog.ReadControls(back);
    EXPECT_EQ(back.HighPassFrequency, 0.25);
    // A non-number, a negative value and an empty text each bring up one "Invalid value" prompt,
    // three in all.
    for (const char* bad : {"abc", "-1", ""}) leave(QString::fromLatin1(bad));
    ASSERT_EQ(prompts.asked().size(), 3u);
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("Invalid value"));
    EXPECT_EQ(prompts.asked()[0].request.text,
              QStringLiteral("Sorry, but \"abc\" is not a valid value here!\r\n\r\nTry something like \"22.05\" "
                             "instead!"));
    dialog.ReadControls(back);
    // A refused text leaves the last accepted value, 0.25, in place.
    EXPECT_EQ(back.HighPassFrequency, 0.25) << "a refused text keeps the last value";
}

TEST_P(MP3Dialog, TextsPagesAndTheWarningFollowTheLanguageAndTheDocument) {
    TDlgMP3Options eight(prompts, 8, 2);
    TDlgMP3Options sixteen(prompts, 16, 2);
    EXPECT_EQ(eight.windowTitle(), text("MP3 Encode Options", "MP3 压缩选项"));
    EXPECT_EQ(child<QLabel>(eight, "Label8BitWarn")->text(),
              text("Warning: Lame doesn't support 8 bit sound!", "警告：Lame不支持8位的音频数据！"));
    EXPECT_TRUE(child<QLabel>(eight, "Label8BitWarn")->font().bold());
    // A 16-bit document shows an empty warning label; only the 8-bit one gets the bold warning.
    EXPECT_EQ(child<QLabel>(sixteen, "Label8BitWarn")->text(), QString());
    auto* pages = child<QTabWidget>(eight, "PageControl");
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->tabText(4), text("ID3 Tag", "ID3 标记"));
    EXPECT_EQ(child<QCheckBox>(eight, "CheckBoxNoShort")->text(),
              text("disable short blocks", "关闭短块（Short Block）"));
    EXPECT_EQ(child<QLabel>(eight, "HyperLinkLAME")->text(), QStringLiteral("Power By LAME 3.100 under LGPL"));
    // The genre list has 126 entries, and the year edit takes at most 4 characters.
    EXPECT_EQ(child<QComboBox>(eight, "ComboBoxGenre")->count(), 126);
    EXPECT_EQ(child<QLineEdit>(eight, "EditYear")->maxLength(), 4);
    // On an 8-bit stereo document the ATH combo box and the short-block box start disabled, while
    // the bit-reservoir box is enabled.
    EXPECT_FALSE(child<QComboBox>(eight, "ComboBoxATH")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(eight, "CheckBoxNoShort")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(eight, "CheckBoxNoRes")->isEnabled());
    EXPECT_EQ(child<QCheckBox>(eight, "CheckBoxVBR")->toolTip(),
              text("Enabel VBR encoding in order to\r\ngain better quality. But the size of\r\nfile will be bigger.",
                   "使用VBR模式会增大文件的大小，但换来的通常是音质的提高。"));
    eight.SetControls(TMP3Settings{});
    // Turning the ID3v1 tag off disables its edits and their labels.
    child<QCheckBox>(eight, "CheckBoxUseID3V1Tag")->setChecked(false);
    EXPECT_FALSE(child<QLineEdit>(eight, "EditTitle")->isEnabled());
    EXPECT_FALSE(child<QLabel>(eight, "LabelGenre")->isEnabled());
}

// Every one of the 38 positions set away from its default.
TMP3Settings unusual() {
    // Each line is a single statement joined by commas. Together they move every stored position
    // away from the default TMP3Settings.
    TMP3Settings s;
    s.Bitrate = 192, s.Mode = 2, s.Optimization = 1, s.CRC = true, s.HeaderFlags = kFlagOriginal | kFlagPrivate;
    s.VBR = true, s.VBRQuality = 7, s.VBRMaxBitrate = 256, s.DisableVBRTag = true, s.VBRStrictMinimum = true;
    s.ABR = true, s.ABRBitrate = 96, s.ATH = 1, s.BlockTypesDiffer = s.DisableFiltering = s.NoBitReservoir = true;
    s.NoShortBlocks = s.StrictISO = true, s.Resample = 4, s.HighPass = true, s.HighPassFrequency = 0.5;
    s.HighPassWidthEnabled = true, s.HighPassWidth = 0.075, s.LowPass = true, s.LowPassFrequency = 19.5;
    s.LowPassWidthEnabled = true, s.LowPassWidth = 2.25, s.UseID3V1Tag = false;
    // The non-ASCII title checks that text outside ASCII comes back unchanged.
    s.ID3V1Tag = {"标题", "Artist", "Album", "2026", "7", "comment", 88};
    s.Quality = TMP3Settings::MakeQualityWord(0);
    return s;
}

TEST_P(MP3Dialog, APresetRestoresAllThirtyEightPositions) {
    TDlgMP3Options dialog(prompts, 16, 2);
    dialog.SetControls(unusual());
    // The scripted answer gives the name "mine" to the prompt that BtnAdd raises.
    prompts.answerText(QStringLiteral("mine"));
    child<QPushButton>(dialog, "BtnAdd")->click();
    dialog.SetControls(TMP3Settings{});
    auto* list = child<QListWidget>(dialog, "LstBoxItems");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    // setCurrentRow does not emit itemClicked, so the signal is emitted by hand to load the
    // preset.
    emit list->itemClicked(list->item(0));
    TMP3Settings back;
    dialog.ReadControls(back);
    // The preset must round-trip every stored position, compared with the type's operator==.
    EXPECT_EQ(back, unusual());
}

TEST_P(MP3Dialog, LastUsedValuesComeBackUnderTheDocumentsTags) {
    const QString ini = QString::fromStdString(folder.str("CORVAND.INI"));
    {
        TDlgMP3Options dialog(prompts, 16, 2);
        TMP3Settings s;
        // The zero-delay timer fires inside the modal loop that Execute runs. It fills the
        // controls and then cancels.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.SetControls(unusual());
            child<QPushButton>(dialog, "ButtonCancel")->click();
        });
        // Cancel makes Execute return false, yet the values still reach both the settings and the
        // options file.
        EXPECT_FALSE(dialog.Execute(s, {}, false, ini));
        EXPECT_EQ(s, unusual()) << "Cancel stores the values as well";
    }
    TDlgMP3Options dialog(prompts, 16, 2);
    TMP3Settings s;
    s.ID3V1Tag.Title = "From the document";
    s.ID3V1Tag.GenreIndex = 17;
    std::array<bool, 7> taken{};
    taken[2] = true; // the title (Artist, Album, Title, ...)
    // The document's title (taken[2]) and genre 17 appear in the dialog. The artist comes from the
    // values stored by the cancelled dialog.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(child<QLineEdit>(dialog, "EditTitle")->text(), "From the document");
        EXPECT_EQ(child<QLineEdit>(dialog, "EditArtist")->text(), "Artist");
        EXPECT_EQ(child<QComboBox>(dialog, "ComboBoxGenre")->currentIndex(), 17);
        child<QPushButton>(dialog, "ButtonOK")->click();
    });
    EXPECT_TRUE(dialog.Execute(s, taken, true, ini));
    TMP3Settings expected = unusual();
    expected.ID3V1Tag.Title = "From the document";
    expected.ID3V1Tag.GenreIndex = 17;
    // Everything else comes back from the options file exactly as in unusual().
    EXPECT_EQ(s, expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, MP3Dialog, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

} // namespace
