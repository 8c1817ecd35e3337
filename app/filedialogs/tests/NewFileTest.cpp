// The new-file dialog offscreen: the rate checks and the question, the format it gives, and its presets in the
// program's INI file.
#include "DialogTestSupport.h"
#include "IniFile.h"
#include "ModalAnswer.h"
#include "ScriptedPrompts.h"
#include "TDlgNewFile.h"
#include "TPresetManagerPro.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QListWidget>
#include <QRadioButton>

using namespace velmor;
using namespace velmor::test;

namespace {

// Each test has its own folder holding velmor.ini and its own scripted prompts. Each run makes a
// fresh dialog on that INI, so a later run sees what an earlier one stored.
class NewFileTest : public ::testing::Test {
protected:
    QString ini() const { return QString::fromStdString(folder.str("velmor.ini")); }
    std::string stored(const std::string& key) const {
        // This reads from disk, so it sees only what the dialog has written by the time it ends.
        return IniFile(folder.str("velmor.ini")).readString("DialogFileNew", key, "");
    }
    // Runs the dialog once; answer acts in it as the user.
    int run(TWaveFormatRecord& format, std::function<void(QWidget*)> answer) {
        TDlgNewFile dialog(prompts, ini());
        // whenModal has to be armed before Execute, which blocks. answer then runs inside the
        // dialog's modal loop.
        whenModal(std::move(answer));
        // In these tests Execute answers 0 for OK and 1 for Cancel.
        return dialog.Execute(format);
    }

    TestFolder folder{"newfile"};
    ScriptedPrompts prompts;
};

// Channel button 0 is mono and sample button 1 is 16-bit, which gives MakeWaveFormat(50000, 1,
// 16).
TEST_F(NewFileTest, AboveFortyEightThousandAsksAndNoKeepsTheDialogWithTheValue) {
    TWaveFormatRecord format{};
    const int result = run(format, [this](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新建文件"));
        type(d, "EditNewFreq", "50000");
        click(d, "RdoGrpBoxChannel0");
        click(d, "RdoGrpBoxSample1");
        // The question is asked during the click, so its answer is queued first.
        prompts.answer(PromptAnswer::No);
        click(d, "BtnOK");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(child<QLineEdit>(d, "EditNewFreq")->text(), QStringLiteral("50000"));
        prompts.answer(PromptAnswer::Yes);
        click(d, "BtnOK");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(format, MakeWaveFormat(50000, 1, 16));
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("警告"));
    EXPECT_EQ(prompts.asked()[0].request.text, QStringLiteral("使用大于48000赫兹的频率可能无法正确播放，继续吗？"));
    EXPECT_EQ(prompts.asked()[0].request.buttons, PromptButtons::YesNo);
}

TEST_F(NewFileTest, ARateThatIsNoValidFormatIsRefusedAndTheDialogStays) {
    // 4294967296 is 2^32, which wraps to 0 in 32 bits. 1073741824 is 2^30, which at stereo 16-bit
    // makes a 2^32 byte rate. 1000001 is refused along with the rest.
    const char* const refused[] = {"abc", "", "0", "-5", "1.5", "4294967296", "1073741824", "1000001"};
    TWaveFormatRecord format = MakeWaveFormat(8000, 1, 8);
    // Stereo 16-bit is chosen so that 2^30 overflows the byte rate.
    const int result = run(format, [&](QWidget* d) {
        click(d, "RdoGrpBoxChannel1");
        click(d, "RdoGrpBoxSample1");
        for (const char* rate : refused) {
            type(d, "EditNewFreq", QString::fromLatin1(rate));
            prompts.answer(PromptAnswer::Yes); // should a question come, it would go on
            click(d, "BtnOK");
            EXPECT_TRUE(d->isVisible()) << rate;
        }
        // A rate from the list, then Cancel.
        auto* rates = child<QListWidget>(d, "LstBoxNewFreq");
        // Row 4 of the rate list is 22050, as the next check shows.
        rates->setCurrentRow(4);
        emit rates->itemClicked(rates->currentItem());
        EXPECT_EQ(child<QLineEdit>(d, "EditNewFreq")->text(), QStringLiteral("22050"));
        click(d, "BtnCancel");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(format, MakeWaveFormat(8000, 1, 8)) << "Cancel gives nothing back";
    // There is exactly one error box per refused rate, so none of them reached the 48000 Hz
    // question.
    ASSERT_EQ(prompts.asked().size(), std::size(refused));
    for (const auto& asked : prompts.asked()) {
        EXPECT_EQ(asked.request.caption, QStringLiteral("错误"));
        EXPECT_EQ(asked.request.text, QStringLiteral("输入的频率不正确！"));
    }
    // Cancel stored the last values all the same.
    EXPECT_EQ(stored("ItemDefault"), "22050|1|1");
}

// With no INI yet, the first run starts at 44100 Hz with the second buttons checked.
TEST_F(NewFileTest, LastValuesAndPresetsComeBackFromTheIni) {
    TWaveFormatRecord format{};
    // The first run starts at CD quality; the user stores a preset and leaves with 8000 Hz mono 8-bit.
    EXPECT_EQ(run(format,
                  [this](QWidget* d) {
                      EXPECT_EQ(child<QLineEdit>(d, "EditNewFreq")->text(), QStringLiteral("44100"));
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxChannel1")->isChecked());
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxSample1")->isChecked());
                      type(d, "EditNewFreq", "32000");
                      click(d, "RdoGrpBoxChannel0");
                      // BtnAdd asks for the preset's name, so the text answer is queued first.
                      prompts.answerText(QStringLiteral("电话"));
                      click(child<TPresetManagerPro>(d, "PresetManagerPro"), "BtnAdd");
                      type(d, "EditNewFreq", "8000");
                      click(d, "RdoGrpBoxSample0");
                      click(d, "BtnOK");
                  }),
              0);
    EXPECT_EQ(format, MakeWaveFormat(8000, 1, 8));
    EXPECT_EQ(stored("ItemDefault"), "8000|0|0");
    // The preset keeps the values it was added with: 32000 Hz, mono, 16-bit. The later change to
    // 8000 Hz 8-bit does not reach it.
    EXPECT_EQ(stored("Item0"), "电话|32000|0|1");

    // A preset with values that do not parse selects the first buttons.
    IniFile file(folder.str("velmor.ini"));
    // In Item1, "x" and "7" fill the button fields, so that preset falls back to button 0 for
    // both.
    ASSERT_TRUE(file.writeString("DialogFileNew", "Item1", "Odd|11025|x|7"));
    ASSERT_TRUE(file.updateFile());
    EXPECT_EQ(run(format,
                  [](QWidget* d) {
                      EXPECT_EQ(child<QLineEdit>(d, "EditNewFreq")->text(), QStringLiteral("8000"));
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxChannel0")->isChecked());
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxSample0")->isChecked());
                      auto* presets = child<QListWidget>(child<QWidget>(d, "PresetManagerPro"), "LstBoxItems");
                      // The list holds Item0 and Item1.
                      ASSERT_EQ(presets->count(), 2);
                      presets->setCurrentRow(0);
                      EXPECT_EQ(child<QLineEdit>(d, "EditNewFreq")->text(), QStringLiteral("32000"));
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxChannel0")->isChecked());
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxSample1")->isChecked());
                      presets->setCurrentRow(1);
                      EXPECT_EQ(child<QLineEdit>(d, "EditNewFreq")->text(), QStringLiteral("11025"));
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxChannel0")->isChecked());
                      EXPECT_TRUE(child<QRadioButton>(d, "RdoGrpBoxSample0")->isChecked());
                      click(d, "BtnOK");
                  }),
              0);
    // OK gives back what the last selected preset put in the dialog.
    EXPECT_EQ(format, MakeWaveFormat(11025, 1, 8));
    EXPECT_EQ(stored("ItemDefault"), "11025|0|0");
}

// Both failure boxes contain the page's path, so only its ending is checked. 101 is this dialog's
// help context.
TEST_F(NewFileTest, HelpOpensItsPageOrSaysItIsMissing) {
    TWaveFormatRecord format{};
    run(format, [](QWidget* d) {
        click(d, "BtnHelp");
        click(d, "BtnCancel");
    });
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(prompts.asked()[0].request.text.endsWith(QStringLiteral("/Help/101.html")));
}

} // namespace
