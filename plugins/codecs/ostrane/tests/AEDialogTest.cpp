// The extraction dialog offscreen, by object name, in English and Chinese, on real GStreamer previews (a fakesink
// that keeps time): Show Video for files with and without a picture, Play! showing pictures in the dialog's window,
// Stop! hiding it, the volume bar, the timer stopping at the stream's end, and a file without sound refused.
#include "CodecDialogTest.h"
#include "GstTesting.h"
#include "TAE.h"
#include "TAEVideoView.h"
#include "TDlgAE.h"
#include "TestFolder.h"
#include "VideoMedia.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

using namespace velmor;
using namespace velmor::ostrane;
using namespace velmor::test;

namespace {

// Parameterized by a bool that the instantiation at the end names Chinese when true. Each test
// builds its own TAE and dialog through open, so one test can reopen on another file.
class AEDialog : public CodecDialogTest {
protected:
    static void SetUpTestSuite() { PrepareGstForTests(); }

    void SetUp() override {
        std::string missing;
        // The skip comes before the base SetUp, so a machine without the video tools sets up
        // nothing.
        if (!videoToolsPresent(missing)) GTEST_SKIP() << missing;
        CodecDialogTest::SetUp();
        AddKestrin(folder.path());
    }
    void TearDown() override {
        // The dialog goes before the TAE it was made on, since destroying it stops that source.
        dialog.reset();
        ae.reset();
        CodecDialogTest::TearDown();
    }

    bool open(VideoKind kind) {
        dialog.reset(); // it stops the source it was made on
        ae = std::make_unique<TAE>();
        TWaveFormatRecord format{};
        // On failure no dialog is made, and the prompt that PrepareAE raised stays in prompts for
        // the test to read; the format it fills is not used here.
        if (!PrepareAE(*ae, folder.str(), prompts, videoFile(kind).string(), folder.str("dump.raw"), format))
            return false;
        dialog = std::make_unique<TDlgAE>(*ae, nullptr, prompts, nullptr);
        dialog->show();
        return true;
    }

    // Finds a widget of type W among the dialog's children by object name.
    template <class W> W* child(const char* name) { return test::child<W>(*dialog, name); }

    TestFolder folder{"aedialog"};
    std::unique_ptr<TAE> ae;
    std::unique_ptr<TDlgAE> dialog;
};

TEST_P(AEDialog, ShowVideoIsOfferedOnlyWhereThereIsAPicture) {
    ASSERT_TRUE(open(VideoKind::Avi));
    EXPECT_EQ(dialog->windowTitle(), text("Audio Extractor", "通用音频解码器"));
    auto* show = child<QCheckBox>("CheckBoxShowVideo");
    EXPECT_EQ(show->text(), text("Show Video", "显示视频"));
    EXPECT_TRUE(show->isEnabled());
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(child<QPushButton>("ButtonPlay")->text(), text("Play!", "播放"));
    // The bar counts whole seconds, and the test files last three seconds.
    EXPECT_EQ(child<QSlider>("TrackBarDuration")->maximum(), 3);

    ASSERT_TRUE(open(VideoKind::SoundOnly));
    // Reopening destroyed the first dialog, so the check box must be looked up again.
    show = child<QCheckBox>("CheckBoxShowVideo");
    EXPECT_FALSE(show->isEnabled());
    EXPECT_FALSE(show->isChecked());
}

TEST_P(AEDialog, PlayShowsThePicturesAndStopHidesThem) {
    ASSERT_TRUE(open(VideoKind::Avi));
    TAEVideoView* view = dialog->VideoWindow();
    EXPECT_FALSE(view->isVisible());
    child<QPushButton>("ButtonPlay")->click();
    // If playing did not start, the failure prints what the prompts were told.
    ASSERT_TRUE(child<QPushButton>("ButtonStop")->isEnabled()) << prompts.texts().join('\n').toStdString();
    EXPECT_FALSE(child<QPushButton>("ButtonPlay")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("ButtonDecode")->isEnabled());
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(waitFor([&] { return view->FramesShown() > 0; })) << "no picture reached the window";
    auto* volume = child<QSlider>("TrackBarVolume");
    EXPECT_TRUE(volume->isEnabled());
    // The test expects the volume read back from the TAE to be the negated bar value, 5000 giving
    // -5000.
    volume->setValue(5000);
    int32_t level = 0;
    ASSERT_EQ(ae->GetVolume(level), kAEOk);
    EXPECT_EQ(level, -5000);
    EXPECT_TRUE(volume->isEnabled());

    child<QPushButton>("ButtonStop")->click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(child<QPushButton>("ButtonPlay")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("ButtonDecode")->isEnabled());
    // Stopping leaves the volume bar disabled again, as it was before Play!.
    EXPECT_FALSE(volume->isEnabled());
}

TEST_P(AEDialog, WithoutShowVideoThePreviewPlaysSoundOnlyToItsEnd) {
    ASSERT_TRUE(open(VideoKind::Avi));
    // Unchecked before Play!, so the preview starts without the video window.
    child<QCheckBox>("CheckBoxShowVideo")->setChecked(false);
    child<QPushButton>("ButtonPlay")->click();
    ASSERT_TRUE(child<QPushButton>("ButtonStop")->isEnabled());
    EXPECT_FALSE(dialog->VideoWindow()->isVisible());
    // The one-second timer stops the preview at the stream's end.
    EXPECT_TRUE(waitFor([&] { return child<QPushButton>("ButtonPlay")->isEnabled(); }));
    // No frame reached the hidden window during the whole run.
    EXPECT_EQ(dialog->VideoWindow()->FramesShown(), 0);
}

TEST_P(AEDialog, AFileWithoutSoundIsRefusedWithItsBox) {
    // A file without sound fails inside PrepareAE, so no dialog is made and only the prompt shows.
    EXPECT_FALSE(open(VideoKind::AviWithoutSound));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("filter not found, maybe no audio.")});
}

INSTANTIATE_TEST_SUITE_P(Languages, AEDialog, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

} // namespace
