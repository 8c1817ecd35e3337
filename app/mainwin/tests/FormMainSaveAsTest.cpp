// Save As through the main window over the real loader with Brannock.so, Mirrow.so (running Debian's flac) and
// WavIO.so: the dialog starts on the filter of the document's own format, and a name typed with the extension of
// another format is saved by that format's plug-in, not refused and offered as a raw copy.
#include "CodecTestHost.h"
#include "FormMainFixture.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

namespace {

// The pairs of the save filter: the plug-ins in loading order, then the catch-all.
enum Pair { MusePack, Flac, Wav, AnyFile, Keep = -1 };

class FormMainSaveAs : public ::testing::Test {
protected:
    QAction* command(const char* name) { return f.command(name); }
    std::string documentName() {
        std::string name;
        f.window->Manager().ActiveView().GetFileName(name);
        return name;
    }
    // Save As with the filter chosen (Keep: the one the dialog starts on) and the name typed.
    void saveAs(Pair choose, const std::string& typed) {
        f.prompts.clear();
        f.prompts.answerFiles({QString::fromStdString((f.root() / typed).string())}, choose);
        command("MItemFileSaveAs")->trigger();
    }
    // The frames sox reads from file.
    static long frames(const fs::path& file) {
        const ProcessResult r = runProcess({"soxi", "-s", file.string()});
        return r.ok() ? r.output.trimmed().toLong() : -1;
    }

    FormMainFixture f{false, {"Brannock.so", "Mirrow.so"}, {"flac", "metaflac"}};
    // An encoder's dialog that no row expects is cancelled; the progress window goes its way.
    ModalScript modals;
    FormMainSaveAs() { modals.passOver = {"DlgProgress"}; }
};

TEST_F(FormMainSaveAs, StartsOnTheDocumentsFormatAndSavesATypedExtensionInItsFormat) {
    f.open(f.wave("a.wav", {.rate = 11025, .channels = 1, .bits = 16, .frames = 800}));
    ASSERT_EQ(documentName(), (f.root() / "a.wav").string());
    struct Case {
        Pair choose;
        const char* typed;
        Pair starts; // the filter the dialog starts on, for the document as the row before left it
        const char* written;
        bool encoderDialog;
    } cases[] = {
        {MusePack, "rec.wav", Wav, "rec.wav", false},   {Keep, "rec.flac", Wav, "rec.flac", true},
        {AnyFile, "back.wav", Flac, "back.wav", false}, {Flac, "Upper.WAV", Wav, "Upper.WAV", false},
        {MusePack, "song.fla", Wav, "song.fla", true},  {Wav, "plain", Flac, "plain.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        modals.clear();
        if (c.encoderDialog) modals.press("ButtonOK");
        saveAs(c.choose, c.typed);
        EXPECT_EQ(modals.seen, c.encoderDialog ? std::vector<QString>{"DlgEncodeFLAC"} : std::vector<QString>{});
        ASSERT_GE(f.prompts.asked().size(), 1u);
        const FileDialogRequest& asked = f.prompts.asked()[0].file;
        ASSERT_EQ(asked.filters.size(), 4);
        EXPECT_TRUE(asked.filters[MusePack].startsWith("MusePack")) << asked.filters.join('\n').toStdString();
        EXPECT_TRUE(asked.filters[Wav].endsWith("(*.wav)")) << asked.filters.join('\n').toStdString();
        EXPECT_EQ(asked.filterIndex, c.starts);
        EXPECT_TRUE(f.prompts.texts().isEmpty()) << f.prompts.texts().join('\n').toStdString();
        const fs::path written = f.root() / c.written;
        EXPECT_EQ(documentName(), written.string());
        EXPECT_EQ(frames(written), 800);
        EXPECT_FALSE(fs::exists(written.string() + ".raw"));
    }

    // An extension no format owns still goes the way it went: the chosen format cannot save it, a raw copy is offered.
    saveAs(AnyFile, "data.pcm");
    ASSERT_EQ(f.prompts.texts().size(), 1);
    EXPECT_TRUE(f.prompts.texts()[0].startsWith(QStringLiteral("没有能保存“.pcm”类型文件的插件。")))
        << f.prompts.texts()[0].toStdString();
    EXPECT_FALSE(fs::exists(f.root() / "data.pcm"));
}

// A new document has no format of its own yet: its dialog starts on WAV, from Save As and from the question on close.
TEST_F(FormMainSaveAs, AnUntitledDocumentStartsOnWav) {
    f.window->MItemFileNewClick(false);
    ASSERT_EQ(documentName(), "未命名1");
    saveAs(Keep, "fresh");
    EXPECT_EQ(modals.seen, std::vector<QString>{}) << "no encoder's dialog";
    ASSERT_GE(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].file.filterIndex, Wav);
    EXPECT_TRUE(f.prompts.texts().isEmpty()) << f.prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(fs::exists(f.root() / "fresh.wav"));

    f.window->MItemFileNewClick(false);
    f.window->Manager().ChangeView([](WaveObjectView& v) { return v.SetSaved(false); });
    f.prompts.clear();
    f.prompts.answer(PromptAnswer::Yes); // save the changes
    f.prompts.answerFiles({QString::fromStdString((f.root() / "closed").string())});
    command("MItemFileClose")->trigger();
    ASSERT_EQ(f.prompts.asked().size(), 2u);
    EXPECT_EQ(f.prompts.asked()[1].kind, ScriptedPrompts::Asked::Kind::SaveFile);
    EXPECT_EQ(f.prompts.asked()[1].file.filterIndex, Wav);
    EXPECT_TRUE(fs::exists(f.root() / "closed.wav"));
    EXPECT_EQ(documentName(), (f.root() / "fresh.wav").string()) << "the saved one went";
}

} // namespace
