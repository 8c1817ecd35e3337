// What the document manager shows for every result code an I/O plug-in may return on open and save, and the least
// the processing hooks do, with fixture plug-ins that return the code a test asks for.
#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "ScriptedPrompts.h"
#include "TWaveObjectManager.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace velmor::test;
using velmor::PromptAnswer;

const QString kRawOpenQuestion = QStringLiteral("根据文件的类型无法打开文件，以“无格式数据”方式打开文件吗？");
// The cause names the plug-in that failed with its answer, and the audio format it was given.
QString rawSaveQuestion(const QString& answer, const std::string& rawName) {
    return QStringLiteral("以“Alpha音频(*.mp3;*.mpa)”格式保存失败：") + answer +
           QStringLiteral("\n音频格式：44100赫兹, 16位, 立体声\n要把音频数据以“无格式数据”方式保存为：") +
           QString::fromStdString(rawName) + QStringLiteral(" 吗？");
}

struct Shown {
    QString caption;
    QString text;
};

class ResultCodes : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root / "tmp");
        // Loaded in name order: CodecA.so is slot 1 (opens and saves *.mp3), Effects24.so slots 2 to 25.
        plugIns.addLibrary(VELMOR_CODEC_FIXTURE, "CodecA.so");
        plugIns.addLibrary(VELMOR_EFFECTS_FIXTURE, "Effects24.so");
        manager.FTempDir = (root / "tmp").string();
        ASSERT_TRUE(manager.Initialize(plugIns.plugIn().string()));
        writeFile(root / "song.mp3", "not decoded by anyone");
    }

    void TearDown() override {
        manager.Finalize();
        EXPECT_TRUE(fs::is_empty(root / "tmp")) << "temporary files left behind";
    }

    void answerWith(int32_t code) { plugIns.setVariable("VELMOR_UI_FIXTURE_RESULT", std::to_string(code)); }

    std::vector<Shown> shown() const {
        std::vector<Shown> out;
        for (const auto& a : prompts.asked()) out.push_back({a.request.caption, a.request.text});
        return out;
    }

    int documentCount() const { return velmor::test::documentCount(manager); }

    PlugInTestFolder plugIns{"codes", "VELMOR_UI_FIXTURE_LOG"};
    const fs::path root = plugIns.root();
    velmor::ScriptedPrompts prompts;
    RecordingWindow window;
    velmor::TWaveObjectManager manager{prompts, &window};
};

void expectShown(const std::vector<Shown>& shown, const QString& caption, const QString& text) {
    if (text.isEmpty()) {
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].text.toStdString());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, caption);
    EXPECT_EQ(shown[0].text, text);
}

// Every answer is No: the raw open is offered, or the box is shown, and no document stays.
TEST_F(ResultCodes, OpenFailuresShowTheirTextAndOfferRawWhereTheyShould) {
    const QString remind = QStringLiteral("提醒"), error = QStringLiteral("错误");
    const std::vector<std::tuple<int32_t, QString, QString>> cases = {
        {1, remind, QStringLiteral("打开文件失败!") + kRawOpenQuestion},
        {2, error, QStringLiteral("找不到文件!")},
        {3, error, QStringLiteral("无法打开文件，请检查文件属性!")},
        {4, remind, QStringLiteral("无法打开文件!") + kRawOpenQuestion},
        {5, remind, QStringLiteral("读文件头出错!") + kRawOpenQuestion},
        {6, remind, QStringLiteral("不是一个有效的文件!") + kRawOpenQuestion},
        {7, remind, QStringLiteral("内存不足！无法打开文件！") + kRawOpenQuestion},
        {8, remind, QString()},
        {255, remind, kRawOpenQuestion},
        {42, remind, kRawOpenQuestion},
        // Success with a description no document can take (no format, no data) counts as an invalid file.
        {0, remind, QStringLiteral("不是一个有效的文件!") + kRawOpenQuestion},
    };
    for (const auto& [code, caption, text] : cases) {
        SCOPED_TRACE(code);
        answerWith(code);
        prompts.clear();
        if (caption == remind && !text.isEmpty()) prompts.answer(PromptAnswer::No);
        EXPECT_FALSE(manager.OpenFile((root / "song.mp3").string(), QString()));
        expectShown(shown(), caption, text);
        EXPECT_EQ(documentCount(), 0);
        EXPECT_TRUE(window.tabs.empty());
    }
    EXPECT_TRUE(prompts.allAnswersUsed());
}

TEST_F(ResultCodes, SaveFailuresShowTheirTextBeforeTheRawQuestion) {
    const std::string raw = (root / "out.mp3.raw").string();
    const std::vector<std::pair<int32_t, QString>> cases = {
        {1, rawSaveQuestion(QStringLiteral("保存文件失败!"), raw)},
        {2, rawSaveQuestion(QStringLiteral("无法创建文件!"), raw)},
        {3, rawSaveQuestion(QStringLiteral("无法写文件头!"), raw)},
        {4, rawSaveQuestion(QStringLiteral("无法写数据段!"), raw)},
        {5, rawSaveQuestion(QStringLiteral("无法写数据!"), raw)},
        {6, QString()},
        {255, rawSaveQuestion(QStringLiteral("插件返回 255"), raw)},
    };
    ASSERT_TRUE(manager.NewDefaultFile());
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        answerWith(code);
        prompts.clear();
        if (!text.isEmpty()) prompts.answer(PromptAnswer::No);
        EXPECT_FALSE(manager.SaveFileAs((root / "out.mp3").string(), QString()));
        expectShown(shown(), QStringLiteral("提醒"), text);
        EXPECT_FALSE(fs::exists(root / "out.mp3"));
        EXPECT_EQ(manager.ActiveWave()->FFileName, "未命名1");
    }
    EXPECT_TRUE(prompts.allAnswersUsed());
    // Yes writes the samples without a header, under a name that says so.
    answerWith(1);
    prompts.answer(PromptAnswer::Yes);
    EXPECT_TRUE(manager.SaveFileAs((root / "out.mp3").string(), QString()));
    EXPECT_FALSE(fs::exists(root / "out.mp3"));
    EXPECT_TRUE(fs::exists(raw));
    EXPECT_FALSE(manager.ActiveWave()->FUntitled);
    EXPECT_EQ(window.tabs[1], QStringLiteral("out.mp3.raw"));

    // Without a plug-in for the type, the question says so.
    prompts.clear();
    prompts.answer(PromptAnswer::No);
    EXPECT_FALSE(manager.SaveFileAs((root / "out.xyz").string(), QString()));
    expectShown(shown(), QStringLiteral("提醒"),
                QStringLiteral("没有能保存“.xyz”类型文件的插件。\n要把音频数据以“无格式数据”方式保存为：") +
                    QString::fromStdString((root / "out.xyz.raw").string()) + QStringLiteral(" 吗？"));
}

TEST_F(ResultCodes, ProcessingNeedsADocumentAndMarksItModified) {
    const int effect1 = 2, throwingEffect = 24;
    answerWith(0);
    manager.PlugInManager()->PlugInClick(effect1);
    EXPECT_EQ(readFile(plugIns.log()).find("execute"), std::string::npos) << "not called without a document";

    ASSERT_TRUE(manager.NewDefaultFile());
    manager.PlugInManager()->PlugInClick(effect1);
    EXPECT_FALSE(manager.ActiveWave()->FSaved);
    QString caption;
    manager.GetLastFilterName(caption);
    EXPECT_EQ(caption, QStringLiteral("效果1..."));
    EXPECT_TRUE(prompts.asked().empty());

    for (const int slot : {effect1, throwingEffect}) {
        answerWith(1);
        prompts.clear();
        manager.PlugInManager()->PlugInClick(slot);
        expectShown(shown(), QStringLiteral("错误"), QStringLiteral("插件调用失败!"));
    }
}

} // namespace
