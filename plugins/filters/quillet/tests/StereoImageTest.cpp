// 3-D expansion, echo, the three channel mixers, panning, the compressor and the expander through the real program:
// their dialogs driven by object name as a user would, the effects run by the real library on documents in memory
// and in temporary files, undo and redo by the real undo store.
#include "EffectDialogFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using namespace velmor;
using namespace velmor::test;

constexpr int k3DExpand = 7, kEcho = 9, kLPlusR = 14, kLMinusR = 15, kRMinusL = 16, kPanning = 18, kCompress = 20,
              kExpansion = 21;

using Effect = EffectChoice;

const Effect kEffects[] = {
    {k3DExpand, "3-D", "BtnOK", nullptr,
     [](QWidget* d) {
         box(d, "EditAreaWidth")->setText("40");
         box(d, "EditAreaDepth")->setText("15");
     }},
    {kEcho, "echo", "BtnOK", nullptr,
     [](QWidget* d) {
         box(d, "EditIntensity")->setText("60");
         box(d, "EditDelayTime")->setText("300");
         box(d, "EditEchoes")->setText("10");
     }},
    {kLPlusR, "L+R", "BtnOK", "RdoBtnLeftChannel",
     [](QWidget* d) { child<QCheckBox>(d, "ChkBoxDivideNewLeft")->setChecked(true); }},
    {kLMinusR, "L-R", "BtnOK", "RdoBtnLeftChannel",
     [](QWidget* d) {
         box(d, "EditNewLeftMixLeft")->setText("50");
         box(d, "EditNewRightMixRight")->setText("-30");
     }},
    {kRMinusL, "R-L", "BtnOK", "RdoBtnLeftChannel", [](QWidget*) {}},
    {kPanning, "panning", "ButtonOk", nullptr,
     [](QWidget* d) {
         child<QCheckBox>(d, "CheckBoxPingPong")->setChecked(true);
         child<QSlider>(d, "TrackBarPanOffset")->setValue(-80);
         child<QSlider>(d, "TrackBarPingPongOffset")->setValue(60);
     }},
    {kCompress, "compress", "ButtonOk", "RdoBtnLeftChannel",
     [](QWidget* d) {
         child<QSlider>(d, "TrackBarLeftThreshold")->setValue(20);
         child<QSlider>(d, "TrackBarRightSmooth")->setValue(10);
     }},
    {kExpansion, "expansion", "ButtonOk", "RdoBtnLeftChannel",
     [](QWidget* d) {
         child<QRadioButton>(d, "RadioButtonALaw")->setChecked(true);
         child<QSlider>(d, "TrackBarLeftLevel")->setValue(50);
         child<QSlider>(d, "TrackBarLeftThreshold")->setValue(30);
     }},
};

class StereoImage : public EffectDialogTest {};

// Three windows of a temporary-file document; the selection starts inside the first and ends in the third, so the
// 3-D expansion's sources and destinations lie in different windows near the window ends.
constexpr uint32_t kFrames = 300000, kSelStartFrame = 100001, kSelFrames = 170000;

TEST_F(StereoImage, FileEqualsMemoryAndUndoRedoAreExact) {
    for (const int bits : {16, 8}) {
        const uint32_t frame = 2 * bits / 8;
        const std::vector<uint8_t> original = noiseBytes(size_t(kFrames) * frame, 11);
        for (const Effect& e : kEffects) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << bits << " bits");
            std::vector<uint8_t> r;
            ASSERT_NO_FATAL_FAILURE(
                applyInMemoryAndFile(e, original, bits, kSelStartFrame * frame, kSelFrames * frame, r));
            const size_t from = size_t(kSelStartFrame) * frame;
            EXPECT_TRUE(std::equal(r.begin(), r.begin() + from, original.begin()));
            EXPECT_FALSE(r == original);
        }
    }
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join('\n').toStdString();
}

TEST_F(StereoImage, LeftOnlyKeepsEveryRightByteAndACancelIsTakenBack) {
    const std::vector<uint8_t> original = noiseBytes(size_t(kFrames) * 4, 12);
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        ASSERT_NO_FATAL_FAILURE(applyLeftOnlyThenStop(e, original));
    }
}

TEST_F(StereoImage, MonoDocumentsAreRefusedWhereStereoIsNeeded) {
    struct Case {
        int ordinal;
        const char* message;
    };
    const Case cases[] = {{k3DExpand, "本功能对单声道无效"},
                          {kLPlusR, "本功能只对双声道数据有效！"},
                          {kLMinusR, "本功能只对双声道数据有效！"},
                          {kRMinusL, "本功能只对双声道数据有效！"},
                          {kPanning, "本功能只对双声道数据有效！"}};
    host.open(noiseBytes(800, 13), MakeWaveFormat(8000, 1, 16), true);
    for (const Case& c : cases) {
        host.boxes.clear();
        host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
        EXPECT_EQ(host.run(c.ordinal), prCancelled);
        EXPECT_EQ(host.boxes, QStringList({c.message}));
    }
    EXPECT_FALSE(host.manager.CanUndo());
    host.close();
}

} // namespace
