// The file-information dialog offscreen: its grid texts, the format check on OK, the INFO rows, the defaults with a
// fixed date, and one instance used again and again.
#include "DialogTestSupport.h"
#include "ModalAnswer.h"
#include "ScriptedPrompts.h"
#include "TDlgSampleInfo.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace velmor;
using namespace velmor::test;

namespace {

// These are row indices in the INFO list, matching the row descriptions the tests read.
constexpr int kArtist = 0, kName = 4, kCreationDate = 6;

// All runs in one test share a single dialog. Its date function is fixed, so the date the defaults
// add is known.
class SampleInfoTest : public ::testing::Test {
protected:
    int run(std::function<void(QWidget*)> answer, SampleInfoPage page = SampleInfoPage::General) {
        whenModal(std::move(answer));
        // 176400 bytes at 44100 Hz stereo 16-bit are one second, which the grid shows as
        // 00:01.000.
        return dialog.Execute(QStringLiteral("/music/曲子.wav"), 176400, QStringLiteral("PCM 文件"), 3, defaults,
                              useDefaults, document.refs, format, page);
    }
    // Selecting a row makes the memo show that row's lines.
    static void selectRow(QWidget* d, int row) { child<QListWidget>(d, "LstBoxItems")->setCurrentRow(row); }
    static QString memo(QWidget* d) { return child<QPlainTextEdit>(d, "MemoInfo")->toPlainText(); }
    static void setMemo(QWidget* d, const QString& text) { child<QPlainTextEdit>(d, "MemoInfo")->setPlainText(text); }

    ScriptedPrompts prompts;
    TDlgSampleInfo dialog{prompts, nullptr, [] { return QDate(2026, 3, 4); }};
    DocumentLists document;
    InfoTextLists defaults;
    bool useDefaults = false;
    // OK may change this format; Cancel leaves it as it is.
    TWaveFormatRecord format = MakeWaveFormat(44100, 2, 16);
};

TEST_F(SampleInfoTest, TheGridAndTheFormatPageDescribeTheDocument) {
    EXPECT_EQ(run([](QWidget* d) {
                  EXPECT_EQ(d->windowTitle(), QStringLiteral("样本文件信息"));
                  EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
                  EXPECT_EQ(child<QTabWidget>(d, "PageControl")->currentIndex(), 0);
                  auto* grid = child<QTableWidget>(d, "StringGridInfo");
                  // 176400 bytes a second are 1411200 bits, and 1411200 / 1024 = 1378.125, which
                  // is shown as 1378 kilobits.
                  const char* const expected[6][2] = {{"项目", "内容"},
                                                      {"文件名", "/music/曲子.wav"},
                                                      {"长度", "176400字节, 00:01.000"},
                                                      {"格式", "44100赫兹, 立体声, 16 位"},
                                                      {"附加信息", "PCM 文件"},
                                                      {"播放速度", "176400字节/秒 或 1378千比特/秒"}};
                  for (int r = 0; r < 6; ++r)
                      for (int c = 0; c < 2; ++c)
                          EXPECT_EQ(grid->item(r, c)->text(), QString::fromUtf8(expected[r][c])) << r << c;
                  EXPECT_EQ(child<QLabel>(d, "SttTextOriginalFormat")->text(),
                            QStringLiteral("44100赫兹, 立体声, 16 位"));
                  EXPECT_EQ(child<QLineEdit>(d, "EditFrequency")->text(), QStringLiteral("44100"));
                  EXPECT_TRUE(child<QRadioButton>(d, "RdoBtnStereo")->isChecked());
                  EXPECT_TRUE(child<QRadioButton>(d, "RdoBtn16Bit")->isChecked());
                  click(d, "BtnCancel");
              }),
              1);
    EXPECT_EQ(format, MakeWaveFormat(44100, 2, 16));
}

// refusal holds the expected error text, or nullptr when the rate is taken.
struct RateCase {
    const char* rate;
    const char* refusal; // nullptr: taken
};
// This gives gtest a readable form of each case in failure messages.
void PrintTo(const RateCase& c, std::ostream* os) { *os << '"' << c.rate << '"'; }

class SampleInfoRateTest : public SampleInfoTest, public ::testing::WithParamInterface<RateCase> {};

// The dialog opens on the Format page, index 1. Mono 8-bit is chosen in every case.
TEST_P(SampleInfoRateTest, OkTakesRatesFromTwoThousandAndKeepsTheDialogOtherwise) {
    const RateCase& c = GetParam();
    const int result = run(
        [&](QWidget* d) {
            EXPECT_EQ(child<QTabWidget>(d, "PageControl")->currentIndex(), 1);
            type(d, "EditFrequency", QString::fromLatin1(c.rate));
            click(d, "RdoBtnMono");
            click(d, "RdoBtn8Bit");
            click(d, "BtnOK");
            // A taken rate closes the dialog, so nothing more can be done in it.
            if (!c.refusal) return;
            EXPECT_TRUE(d->isVisible());
            click(d, "BtnCancel");
        },
        SampleInfoPage::Format);
    if (c.refusal) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(format, MakeWaveFormat(44100, 2, 16));
        ASSERT_EQ(prompts.asked().size(), 1u);
        EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("错误"));
        EXPECT_EQ(prompts.asked()[0].request.text, QString::fromUtf8(c.refusal));
    } else {
        EXPECT_EQ(result, 0);
        // The expected format is built from the typed rate, for example 96000 gives
        // MakeWaveFormat(96000, 1, 8).
        EXPECT_EQ(format, MakeWaveFormat(QString::fromLatin1(c.rate).toUInt(), 1, 8));
        EXPECT_TRUE(prompts.asked().empty());
    }
}

// 1999 and -5 get the at-least-2000 message. Text, empty input, 2^30 and 1000001 get the
// invalid-value message.
INSTANTIATE_TEST_SUITE_P(Rates, SampleInfoRateTest,
                         ::testing::Values(RateCase{"1999", "频率至少大于等于2000赫兹"}, RateCase{"2000", nullptr},
                                           RateCase{"-5", "频率至少大于等于2000赫兹"}, RateCase{"x", "无效数值"},
                                           RateCase{"", "无效数值"}, RateCase{"96000", nullptr},
                                           RateCase{"1073741824", "无效数值"}, RateCase{"1000001", "无效数值"}));

// Each row keeps its own edit when another row is selected, and OK writes every row to the
// document.
TEST_F(SampleInfoTest, EachInfoRowKeepsItsEditsAndOkWritesThemAll) {
    document.set(kArtist, {"Old artist"});
    document.set(kName, {"Line one", "Line two"});
    EXPECT_EQ(run([](QWidget* d) {
                  // The INFO list has 23 rows.
                  EXPECT_EQ(child<QListWidget>(d, "LstBoxItems")->count(), 23);
                  EXPECT_EQ(child<QListWidget>(d, "LstBoxItems")->currentRow(), 0);
                  EXPECT_EQ(memo(d), QStringLiteral("Old artist"));
                  EXPECT_EQ(child<QLabel>(d, "STTDescription")->text(), QStringLiteral("该文件原始主题的作者列表"));
                  // The trailing newline adds no empty line: the row is stored as two lines.
                  setMemo(d, QStringLiteral("New artist\nSecond artist\n"));
                  selectRow(d, kName);
                  EXPECT_EQ(memo(d), QStringLiteral("Line one\nLine two"));
                  EXPECT_EQ(child<QLabel>(d, "STTDescription")->text(), QStringLiteral("文件主题名称"));
                  // An empty memo clears the row, so the name list ends up empty.
                  setMemo(d, QString());
                  selectRow(d, 22);
                  setMemo(d, QStringLiteral("清晰"));
                  selectRow(d, kArtist);
                  EXPECT_EQ(memo(d), QStringLiteral("New artist\nSecond artist"));
                  selectRow(d, 22);
                  EXPECT_EQ(memo(d), QStringLiteral("清晰"));
                  setMemo(d, QStringLiteral("清晰度高"));
                  // Without this commit on OK, the last edit of row 22 would be lost.
                  click(d, "BtnOK"); // commits the row shown as well
              }),
              0);
    EXPECT_EQ(document.get(kArtist), (std::vector<std::string>{"New artist", "Second artist"}));
    EXPECT_TRUE(document.get(kName).empty());
    EXPECT_EQ(document.get(22), (std::vector<std::string>{"清晰度高"}));
    EXPECT_EQ(format, MakeWaveFormat(44100, 2, 16)) << "the format as it was";
}

// A default whose first line is not empty replaces that row. An empty first line leaves the row
// alone. The creation-date row gets the fixed date added after its existing line.
TEST_F(SampleInfoTest, DefaultsReplaceTheTagsTheyFillAndAddTodaysDate) {
    document.set(kArtist, {"Document artist"});
    document.set(kName, {"Document name"});
    document.set(kCreationDate, {"1999-06-18"});
    defaults[kArtist] = QStringList{"A"};
    // Without this empty first line, the name row would be replaced.
    defaults[kName] = QStringList{""}; // an empty first line replaces nothing
    useDefaults = true;
    EXPECT_EQ(run([](QWidget* d) {
                  EXPECT_EQ(memo(d), QStringLiteral("A"));
                  click(d, "BtnCancel");
              }),
              1);
    // After Cancel, InfoList still shows the dialog's own lists, while the document keeps its
    // values.
    EXPECT_EQ(dialog.InfoList(kArtist), QStringList{"A"});
    EXPECT_EQ(dialog.InfoList(kName), QStringList{"Document name"});
    EXPECT_EQ(dialog.InfoList(kCreationDate), (QStringList{"1999-06-18", "2026-03-04"}));
    // Cancel leaves the document's lists as they were.
    EXPECT_EQ(document.get(kArtist), std::vector<std::string>{"Document artist"});
    EXPECT_EQ(document.get(kCreationDate), std::vector<std::string>{"1999-06-18"});

    // The second run applies the defaults again to the unchanged document, so the date is added
    // once, not twice.
    EXPECT_EQ(run([](QWidget* d) { click(d, "BtnOK"); }), 0);
    EXPECT_EQ(document.get(kArtist), std::vector<std::string>{"A"});
    EXPECT_EQ(document.get(kName), std::vector<std::string>{"Document name"});
    EXPECT_EQ(document.get(kCreationDate), (std::vector<std::string>{"1999-06-18", "2026-03-04"}));
}

// Nothing from a cancelled run carries over: not the page, the row, the memo or the typed rate.
TEST_F(SampleInfoTest, EveryExecuteStartsAfresh) {
    document.set(kArtist, {"First"});
    run([](QWidget* d) {
        child<QTabWidget>(d, "PageControl")->setCurrentIndex(2);
        selectRow(d, 5);
        setMemo(d, QStringLiteral("typed, then cancelled"));
        type(d, "EditFrequency", "8000");
        // Context 112 is this dialog's help page.
        click(d, "BtnHelp");
        click(d, "BtnCancel");
    });
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(prompts.asked()[0].request.text.endsWith(QStringLiteral("/Help/112.html")));

    document.set(kArtist, {"Second"});
    // A new format has to appear in the Format page's controls.
    format = MakeWaveFormat(22050, 1, 8);
    EXPECT_EQ(run([](QWidget* d) {
                  EXPECT_EQ(child<QTabWidget>(d, "PageControl")->currentIndex(), 0);
                  EXPECT_EQ(child<QListWidget>(d, "LstBoxItems")->currentRow(), 0);
                  EXPECT_EQ(memo(d), QStringLiteral("Second"));
                  EXPECT_EQ(child<QLineEdit>(d, "EditFrequency")->text(), QStringLiteral("22050"));
                  EXPECT_TRUE(child<QRadioButton>(d, "RdoBtnMono")->isChecked());
                  EXPECT_TRUE(child<QRadioButton>(d, "RdoBtn8Bit")->isChecked());
                  click(d, "BtnOK");
              }),
              0);
    EXPECT_EQ(document.get(kArtist), std::vector<std::string>{"Second"});
    EXPECT_TRUE(document.get(5).empty()) << "the cancelled run's edit stayed behind";
    EXPECT_EQ(format, MakeWaveFormat(22050, 1, 8));
}

} // namespace
