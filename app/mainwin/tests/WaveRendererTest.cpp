// The drawings of the wave, the rulers and the overview bar on images, over documents made here in memory and in
// temporary files.
#include "WaveRenderer.h"
#include "ScriptedPrompts.h"
#include "TWaveObject.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "WaveSummary.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::wavecolors;

namespace {

// Copies the samples' bytes as they lie in memory, two per sample, into the byte block a document
// takes.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A fixed seed gives the same bytes on every run, so the memory and file documents of a test get
// identical data.
std::vector<uint8_t> noise(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// Each test gets its own prompts and temporary folder; files counts the data files written so far,
// giving each file document a fresh name.
class Renderer : public ::testing::Test {
protected:
    // A document holding bytes, in memory or in a temporary file seen through windows of window bytes.
    std::unique_ptr<TWaveObject> document(const std::vector<uint8_t>& bytes, const TWaveFormatRecord& format,
                                          bool inMemory, int64_t window = 4096) {
        auto doc = std::make_unique<TWaveObject>(prompts);
        doc->FFormat = format;
        if (inMemory) {
            // At least one byte is allocated, so even an empty document is handed a real block
            // through takeData.
            auto* block = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
            std::memcpy(block, bytes.data(), bytes.size());
            // In memory the whole data sits in the block, so the block size equals the data length
            // and the file name is left empty.
            EXPECT_TRUE(doc->takeData(format, {true, int64_t(bytes.size()), block, int64_t(bytes.size()), {}}));
        } else {
            // The pre-increment names the files data1.TMP, data2.TMP and so on, so several file
            // documents in one test never share a path.
            const std::filesystem::path file = folder.path() / ("data" + std::to_string(++files) + ".TMP");
            writeBytes(file, bytes);
            // Here the block holds only window bytes of the file; LoadWindow(0) fills it from the
            // file's start before the view is set.
            auto* block = static_cast<uint8_t*>(std::malloc(size_t(window)));
            EXPECT_TRUE(doc->takeData(format, {false, int64_t(bytes.size()), block, window, file.string()}));
            EXPECT_TRUE(doc->LoadWindow(0));
        }
        doc->UpdateViewToWholeData();
        return doc;
    }
    // Draws doc onto a fresh RGB32 image of w by h; a failed draw is recorded as a test failure,
    // but the image is still returned for the pixel checks.
    static QImage wave(const TWaveObject* doc, int w = 200, int h = 100) {
        QImage image(w, h, QImage::Format_RGB32);
        EXPECT_TRUE(WaveRenderer::DrawWave(doc, image));
        return image;
    }
    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    // Documents are built with these scripted prompts, so a test can check afterwards that drawing
    // asked nothing.
    ScriptedPrompts prompts;
    TestFolder folder{"renderer"};
    int files = 0;
};

// Both a null pointer and a document without bytes must give the same picture.
TEST_F(Renderer, NoDocumentAndAnEmptyDocumentShowTheSilverAreaWithTheYellowLineAndRulersWithoutTexts) {
    auto empty = document({}, MakeWaveFormat(8000, 1, 16), true);
    for (const TWaveObject* doc :
         {static_cast<const TWaveObject*>(nullptr), static_cast<const TWaveObject*>(empty.get())}) {
        // A height of 21 puts the centre line on row 10; row 3 lies in the background above it.
        const QImage image = wave(doc, 40, 21);
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(at(image, x, 10), kYellow);
            EXPECT_EQ(at(image, x, 3), kSilver);
        }
        QString texts[3];
        // With no document or no data there are no time texts to show.
        EXPECT_FALSE(WaveRenderer::HRullerTexts(doc, 1, texts));
    }
}

TEST_F(Renderer, AFullScaleSampleReachesTheTopEdgeAndTheCentreLineIsYellow) {
    std::vector<int16_t> samples(100, 0);
    samples[0] = 32767;
    auto doc = document(pcm16(samples), MakeWaveFormat(8000, 1, 16), true);
    // A vertical range of 32767 maps full scale onto half the height, so sample 0 at 32767 paints
    // column 0 blue from row 0 down to row 49, just above the centre row 50.
    doc->FView.VerticalRange = 32767;
    const QImage image = wave(doc.get(), 100, 100);
    EXPECT_EQ(at(image, 0, 0), kBlue);
    EXPECT_EQ(at(image, 0, 49), kBlue);
    // Column 50 holds only zero samples, so the centre line shows there and row 20 stays
    // background.
    EXPECT_EQ(at(image, 50, 50), kYellow);
    EXPECT_EQ(at(image, 50, 20), kSilver);
}

TEST_F(Renderer, ASelectionCoveringTheViewTurnsEveryColumnBlackWithAWhiteWave) {
    std::vector<int16_t> samples(400);
    // Even indices are left samples, so every stereo frame is left -12000 and right +12000.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 2 ? 12000 : -12000);
    auto doc = document(pcm16(samples), MakeWaveFormat(8000, 2, 16), true);
    doc->FRegion.SelStart = 0;
    // The selection runs over all 800 bytes of the 400 samples, so every column lies inside it.
    doc->FRegion.SelEnd = doc->FRegion.SelLength = uint32_t(doc->FDataLength);
    const QImage image = wave(doc.get(), 50, 100);
    for (int x = 0; x < 50; ++x) {
        EXPECT_EQ(at(image, x, 0), kBlack) << x;
        EXPECT_EQ(at(image, x, 99), kBlack) << x;
        EXPECT_EQ(at(image, x, 30), kWhite) << "left sample " << x; // -12000 below the upper lane's centre
        EXPECT_EQ(at(image, x, 70), kWhite) << "right sample " << x;
    }
}

TEST_F(Renderer, TheCursorIsABlackLineOnlyStrictlyInsideTheView) {
    auto doc = document(pcm16(std::vector<int16_t>(1000, 0)), MakeWaveFormat(8000, 1, 16), true);
    doc->FRegion.SelStart = doc->FRegion.SelEnd = 1000; // frame 500 of 1000: the middle
    // Width 100 over 2000 bytes is 20 bytes a pixel, so byte 1000 lands on column 50.
    EXPECT_EQ(at(wave(doc.get(), 100, 40), 50, 5), kBlack);
    // A cursor at 0 sits on the view's edge rather than strictly inside it, so no column of row 5
    // may turn black.
    doc->FRegion.SelStart = doc->FRegion.SelEnd = 0;
    const QImage atStart = wave(doc.get(), 100, 40);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(at(atStart, x, 5), kSilver) << x;
}

TEST_F(Renderer, EqualBytesInMemoryAndInATemporaryFileGiveEqualImages) {
    struct Case {
        TWaveFormatRecord format;
        int64_t window;
    };
    // Mono and stereo at 8 and 16 bits, with windows from 512 to 4096 bytes, so the file reads
    // cross window boundaries at different points.
    const Case cases[] = {{MakeWaveFormat(8000, 1, 8), 4096},
                          {MakeWaveFormat(8000, 2, 8), 1000},
                          {MakeWaveFormat(8000, 1, 16), 512},
                          {MakeWaveFormat(8000, 2, 16), 4096}};
    const std::vector<uint8_t> bytes = noise(40000, 7);
    for (const Case& c : cases) {
        auto memory = document(bytes, c.format, true);
        auto file = document(bytes, c.format, false, c.window);
        for (auto* doc : {memory.get(), file.get()}) {
            // Both documents get the same view of bytes 4000 to 36000 and the same region, so any
            // difference in the images comes from how the bytes were fetched.
            doc->FView.ViewStart = 4000;
            doc->FView.ViewEnd = 36000;
            doc->FView.ViewLength = 32000;
            doc->FRegion = {0, 0, 10000, 20000, 10000, 0, 10000, 0};
        }
        // Remembered so the test can check that drawing leaves the file document's loaded window
        // where it was.
        const int64_t windowBefore = file->FWindowOffset;
        // The widths run from 7 columns up to 40000, more columns than the 32000 bytes in the
        // view.
        for (int width : {7, 300, 1000, 40000}) {
            EXPECT_EQ(wave(memory.get(), width, 64), wave(file.get(), width, 64))
                << c.format.Channels << " channels, " << c.format.BitsPerSample << " bits, width " << width;
        }
        EXPECT_EQ(file->FWindowOffset, windowBefore) << "drawing leaves the document's window alone";
    }
}

TEST_F(Renderer, ANewerWindowNotYetWrittenBackIsDrawnFromTheDocument) {
    // 8192 bytes of 128, the 8-bit silence value, make two windows of 4096, and only the first is
    // loaded.
    auto file = document(std::vector<uint8_t>(8192, 128), MakeWaveFormat(8000, 1, 8), false, 4096);
    // The file still holds 128 there, so blue near the top can only come from the document's
    // window in memory.
    std::memset(file->FData, 255, 4096); // the loaded window 0..4096 changed in memory only
    const QImage image = wave(file.get(), 100, 100);
    EXPECT_EQ(at(image, 10, 1), kBlue) << "the changed first half reaches near the top";
    EXPECT_EQ(at(image, 90, 1), kSilver) << "the second half is silence";
}

TEST_F(Renderer, DegenerateRangesSizesAndUnreadableFilesDrawWithoutFailingThePaint) {
    // 100 samples of 20000 with a vertical range of 0; the image must still be scaled by a default
    // range, which reaches row 20 of 100.
    auto doc = document(pcm16(std::vector<int16_t>(100, 20000)), MakeWaveFormat(8000, 1, 16), true);
    doc->FView.VerticalRange = 0; // as right after a reset
    const QImage image = wave(doc.get(), 10, 100);
    EXPECT_EQ(at(image, 5, 20), kBlue) << "the default range is used";
    WaveRenderer renderer;
    // A 1 by 1 target, with the paint methods given widths or heights of 0, must pass without a
    // failure.
    QImage target(1, 1, QImage::Format_RGB32);
    QPainter painter(&target);
    bool redraw = true;
    renderer.PaintWaveShape(doc.get(), painter, 0, 0, redraw);
    renderer.PaintPosition(doc.get(), painter, 0, 10);
    renderer.PaintHRuller(doc.get(), 1, painter, 0, 10);
    renderer.PaintVRuller(doc.get(), painter, 10, 0);

    // Noise in a file that is then cut to its first window of 4096 bytes, so reads beyond that
    // window fail.
    auto broken = document(noise(20000, 3), MakeWaveFormat(8000, 1, 8), false, 4096);
    std::filesystem::resize_file(broken->FDataFileName, 4096); // the data file lost its tail
    QImage failed(100, 20, QImage::Format_RGB32);
    // DrawWave answers false, yet the image is filled with the empty picture, its yellow line on
    // row 10 of 20.
    EXPECT_FALSE(WaveRenderer::DrawWave(broken.get(), failed));
    EXPECT_EQ(at(failed, 50, 10), kYellow) << "the empty picture instead";
    renderer.PaintWaveShape(broken.get(), painter, 100, 20, redraw);
    // The renderer keeps the failure text until it is taken; a second take returns an empty
    // string.
    EXPECT_EQ(renderer.takeFailure(), "Exception when draws wave shape.");
    EXPECT_EQ(renderer.takeFailure(), "") << "reported once";
    EXPECT_TRUE(prompts.asked().empty()) << "no box from the drawing itself";
}

// Without data the box shows the empty picture, drawn onto it directly.
TEST_F(Renderer, NoDocumentPaintsTheEmptyPicture) {
    auto empty = document({}, MakeWaveFormat(8000, 1, 16), true);
    for (const TWaveObject* wave :
         {static_cast<const TWaveObject*>(nullptr), static_cast<const TWaveObject*>(empty.get())}) {
        QImage expected(30, 11, QImage::Format_RGB32);
        EXPECT_TRUE(WaveRenderer::DrawWave(wave, expected));
        QImage painted(30, 11, QImage::Format_RGB32);
        // Filled black first, so any pixel that PaintWaveShape failed to cover would differ from
        // the expected image.
        painted.fill(Qt::black);
        {
            // The painter lives only in this scope, so painting has ended before the images are
            // compared.
            QPainter painter(&painted);
            WaveRenderer renderer;
            bool redraw = true;
            renderer.PaintWaveShape(wave, painter, 30, 11, redraw);
        }
        EXPECT_EQ(painted, expected);
        EXPECT_EQ(at(painted, 3, 5), kYellow);
    }
}

TEST_F(Renderer, TheOverviewMarkerIsKeptInTheViewRecordAndIsAtLeastThreePixelsWide) {
    // 100000 bytes of 8-bit mono on a 400-pixel bar is 250 bytes a pixel.
    auto doc = document(std::vector<uint8_t>(100000, 128), MakeWaveFormat(8000, 1, 8), true);
    WaveRenderer renderer;
    QImage target(400, 10, QImage::Format_RGB32);
    QPainter painter(&target);
    struct Case {
        uint32_t start, end;
        int left, right;
    };
    // Views 25000..50000 map to 100..200 pixels; 50000..50010 would cover about 0.04 of a pixel,
    // so the marker is widened to 200..203.
    const Case cases[] = {{0, 100000, 0, 400}, {25000, 50000, 100, 200}, {50000, 50010, 200, 203}};
    for (const Case& c : cases) {
        doc->FView.ViewStart = c.start;
        doc->FView.ViewEnd = c.end;
        doc->FView.ViewLength = c.end - c.start;
        renderer.PaintPosition(doc.get(), painter, 400, 10);
        EXPECT_EQ(doc->FView.PositionLeft, c.left);
        EXPECT_EQ(doc->FView.PositionRight, c.right);
        // The marker's left column is yellow and, when there is one, the column before it has the
        // button-shadow colour.
        EXPECT_EQ(target.pixelColor(c.left, 5), kYellow);
        if (c.left > 0) { EXPECT_EQ(target.pixelColor(c.left - 1, 5), kButtonShadow); }
    }
}

TEST_F(Renderer, TheTimeRulerShowsStartMiddleAndEndOfTheView) {
    // 8-bit mono is one byte a frame, so the view 1000..5000 gives 1000 at the start, 3000 in the
    // middle and 5000 at the end.
    auto doc = document(std::vector<uint8_t>(8000, 128), MakeWaveFormat(8000, 1, 8), true);
    doc->FView.ViewStart = 1000;
    doc->FView.ViewEnd = 5000;
    doc->FView.ViewLength = 4000;
    QString texts[3];
    ASSERT_TRUE(WaveRenderer::HRullerTexts(doc.get(), 1, texts));
    EXPECT_EQ(texts[0], "1000");
    EXPECT_EQ(texts[1], "3000");
    EXPECT_EQ(texts[2], "5000 ");
}

TEST_F(Renderer, WideColumnsDrawTheirExtremesFromACurrentSummaryOnly) {
    std::vector<int16_t> samples(200000, 0);
    samples[100001] = 30000; // a click no single sample per column meets
    auto doc = document(pcm16(samples), MakeWaveFormat(8000, 1, 16), true);
    // Built from the document's current data; its version is bumped later to make this summary
    // stale.
    const WaveSummary summary = WaveSummary::Build(*doc);
    const int width = 100; // 2000 frames a column
    // 200000 frames over 100 columns is 2000 frames a column, wide enough for the summary.
    ASSERT_TRUE(WaveRenderer::UsesSummary(doc.get(), &summary, width));
    QImage withSummary(width, 100, QImage::Format_RGB32), plain(width, 100, QImage::Format_RGB32);
    ASSERT_TRUE(WaveRenderer::DrawWave(doc.get(), withSummary, &summary));
    ASSERT_TRUE(WaveRenderer::DrawWave(doc.get(), plain));
    // Frame 100001 falls in column 50 (100001 / 2000 = 50), so its 30000 peak reaches row 10,
    // while column 20 holds only zeros.
    EXPECT_EQ(at(withSummary, 50, 10), kBlue) << "the click's column";
    EXPECT_EQ(at(withSummary, 20, 10), kSilver);
    EXPECT_EQ(at(plain, 50, 10), kSilver) << "one sample per column misses it";
    EXPECT_EQ(at(withSummary, 20, 50), kYellow);
    ++doc->FDataVersion;
    EXPECT_FALSE(WaveRenderer::UsesSummary(doc.get(), &summary, width)) << "stale after a change";
    // Put back, so the last check fails only because of the width.
    doc->FDataVersion--;
    // 1000 columns give 200 frames each, narrow enough to be read from the samples.
    EXPECT_FALSE(WaveRenderer::UsesSummary(doc.get(), &summary, 1000)) << "200 frames a column are read directly";
}

// Where a column's lane is drawn: the topmost and lowest pixel of the wave's colour (or the centre line's row).
std::pair<int, int> drawnExtent(const QImage& image, int x, int centre) {
    // Both ends start at the centre row, so a column without any blue pixel yields the centre row
    // for each.
    int top = centre, bottom = centre;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) != kBlue) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return {top, bottom};
}

// A steady 440 Hz tone of 10 s is a band at every zoom: every column spanning more than one frame reaches the
// extremes of its own frames within a pixel (from the summary, or from the samples where columns are narrower than
// its buckets), in memory and in a temporary file alike; zoomed out, that is the tone's peaks in every column.
TEST_F(Renderer, AToneIsABandWhoseColumnsReachTheExtremesOfTheirFramesAtEveryZoom) {
    // C = 100 is the centre row; scale is 32767 / 100, about 327.67 values a pixel, so the 30000
    // peak maps to row 100 - 92 = 8.
    const int rate = 44100, peak = 30000, W = 1400, H = 200, C = H / 2;
    std::vector<int16_t> samples(size_t(rate) * 10);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(peak * std::sin(2 * M_PI * 440 * double(i) / rate)));
    const long double scale = 32767.0L / C;
    // Maps a sample value to the row the lane should reach; for example -30000 gives 100 + 92 =
    // 192.
    auto row = [&](int v) { return C - int(std::lround(double(v / scale))); };
    struct Zoom {
        double startSeconds, seconds;
        bool wide; // a summary bucket a column or more
    };
    // Ten seconds over 1400 columns is 315 frames a column, while 0.1 s is 4410 frames, about 3.15
    // a column; wide is what WideColumns must answer.
    const Zoom zooms[] = {{0, 10, true}, {1.5, 8.5, true}, {1, 2, false}, {5, 0.1, false}};
    for (bool inMemory : {true, false}) {
        // 882000 bytes read through 65536-byte windows when the data sits in a file.
        auto doc = document(pcm16(samples), MakeWaveFormat(rate, 1, 16), inMemory, 65536);
        const WaveSummary summary = WaveSummary::Build(*doc);
        for (const Zoom& z : zooms) {
            SCOPED_TRACE(QStringLiteral("%1 s from %2 s, %3")
                             .arg(z.seconds)
                             .arg(z.startSeconds)
                             .arg(inMemory ? "memory" : "file")
                             .toStdString());
            const int64_t first = int64_t(z.startSeconds * rate), frames = int64_t(z.seconds * rate);
            // The view is in bytes, two to a mono 16-bit frame.
            doc->FView.ViewStart = uint32_t(first * 2);
            doc->FView.ViewLength = uint32_t(frames * 2);
            doc->FView.ViewEnd = doc->FView.ViewStart + doc->FView.ViewLength;
            EXPECT_EQ(WaveRenderer::WideColumns(doc.get(), W), z.wide);
            QImage image(W, H, QImage::Format_RGB32);
            ASSERT_TRUE(WaveRenderer::DrawWave(doc.get(), image, &summary));
            int misses = 0;
            for (int x = 0; x < W; ++x) {
                // Each column covers first + frames·x/W up to the next boundary, at least one
                // frame; at 10 s column 1 is frames 315 to 630.
                const int64_t from = first + frames * x / W, to = std::max(first + frames * (x + 1) / W, from + 1);
                const auto [low, high] = std::minmax_element(samples.begin() + from, samples.begin() + to);
                const auto [top, bottom] = drawnExtent(image, x, C);
                // The lane always includes the centre row, so the top is compared with the highest
                // sample clipped to 0 or more, and the bottom with the lowest clipped to 0 or
                // less.
                if (std::abs(top - row(std::max<int>(*high, 0))) > 1 ||
                    std::abs(bottom - row(std::min<int>(*low, 0))) > 1)
                    ++misses;
                // At the full 10 s each 315-frame column spans more than one 440 Hz period of
                // about 100 frames, so it must reach both peaks.
                if (z.seconds == 10 && (std::abs(top - row(peak)) > 1 || std::abs(bottom - row(-peak)) > 1))
                    ADD_FAILURE() << "column " << x << " misses the peaks: " << top << ".." << bottom;
            }
            EXPECT_EQ(misses, 0);
        }
    }
}

// Before the summary reaches a wide column, the column shows its first frame's line, one small read; as the summary
// grows, the columns it covers turn into those of the complete summary.
TEST_F(Renderer, WideColumnsRefineAsTheSummaryGrows) {
    // 400000 noise bytes in stereo 16-bit are 100000 frames; 100 columns give 1000 frames each.
    const std::vector<uint8_t> bytes = noise(400000, 11);
    auto doc = document(bytes, MakeWaveFormat(8000, 2, 16), false, 16384);
    const int W = 100; // 1000 frames a column
    WaveSummary partial;
    // Start prepares an empty summary; Step is then given half the data's byte count.
    partial.Start(*doc);
    const int64_t stampBefore = WaveRenderer::SummaryStamp(doc.get(), &partial, W);
    ASSERT_TRUE(partial.Step(*doc, int64_t(bytes.size()) / 2));
    // A grown summary must change the stamp, so a cached wave is drawn again.
    EXPECT_GT(WaveRenderer::SummaryStamp(doc.get(), &partial, W), stampBefore) << "a grown summary redraws the wave";
    // A partial summary is not counted as usable, yet DrawWave below still draws the columns it
    // covers from it.
    EXPECT_FALSE(WaveRenderer::UsesSummary(doc.get(), &partial, W));
    const WaveSummary complete = WaveSummary::Build(*doc);
    QImage none(W, 80, QImage::Format_RGB32), half(W, 80, QImage::Format_RGB32), whole(W, 80, QImage::Format_RGB32);
    ASSERT_TRUE(WaveRenderer::DrawWave(doc.get(), none));
    ASSERT_TRUE(WaveRenderer::DrawWave(doc.get(), half, &partial));
    ASSERT_TRUE(WaveRenderer::DrawWave(doc.get(), whole, &complete));
    for (int x = 0; x < W; ++x) {
        // Columns 0 to 48 must match the image from the complete summary, and columns 49 to 99 the
        // one drawn without a summary.
        const QImage& expected = x < W / 2 - 1 ? whole : none;
        EXPECT_EQ(half.copy(x, 0, 1, 80), expected.copy(x, 0, 1, 80)) << "column " << x;
    }
    EXPECT_EQ(doc->FWindowOffset, 0) << "drawing leaves the document's window alone";
}

TEST_F(Renderer, TheValueRulerFollowsTheVerticalZoomAndOffset) {
    // 100 bytes of 128 in 8-bit mono on a 100-pixel ruler: 255 at the top, 0 at row 90 and 128 at
    // row 45.
    auto mono = document(std::vector<uint8_t>(100, 128), MakeWaveFormat(8000, 1, 8), true);
    auto texts = [](const TWaveObject* doc, int height) {
        QStringList out;
        for (const auto& t : WaveRenderer::VRullerTexts(doc, 50, height, 10))
            out << QStringLiteral("%1@%2").arg(t.Text).arg(t.Rect.top());
        return out;
    };
    EXPECT_EQ(texts(mono.get(), 100), QStringList({"255@0", "0@90", "128@45"}));
    mono->FView.VerticalRange = 63.5; // zoomed in: halves the range shown (63.5 rounds to 64)
    EXPECT_EQ(texts(mono.get(), 100), QStringList({"192@0", "63@90", "128@45"}));
    mono->FView.VerticalOffset = 10; // dragged down 10 pixels: the values at the edges rise by 10 pixels' worth
    EXPECT_EQ(texts(mono.get(), 100), QStringList({"205@0", "76@90", "128@55"}));
    // Stereo 16-bit at height 200 is two lanes of 100 pixels, each with its own full-range labels
    // and a zero marked with its channel.
    auto stereo = document(pcm16(std::vector<int16_t>(100, 0)), MakeWaveFormat(8000, 2, 16), true);
    EXPECT_EQ(texts(stereo.get(), 200),
              QStringList({"32767@0", "-32768@190", "左 0@45", "-32768@90", "32767@100", "右 0@145"}));
    // Without a document there are no labels.
    EXPECT_TRUE(WaveRenderer::VRullerTexts(nullptr, 50, 100, 10).empty());
}

TEST_F(Renderer, ThePlayCursorIsAnOverlayThatLeavesTheCachedWaveAlone) {
    auto doc = document(std::vector<uint8_t>(1000, 128), MakeWaveFormat(8000, 1, 8), true);
    WaveRenderer renderer;
    QImage box(100, 40, QImage::Format_RGB32);
    QPainter painter(&box);
    bool redraw = true;
    renderer.PaintWaveShape(doc.get(), painter, 100, 40, redraw);
    // The cached wave after the first paint; paints that change only the play position must keep
    // this very image, cacheKey included.
    const QImage cached = renderer.GetWaveBitmap();
    // Byte 500 of 1000 in a 100-pixel box is column 50.
    renderer.SetPlayPosition(500);
    renderer.PaintWaveShape(doc.get(), painter, 100, 40, redraw);
    EXPECT_EQ(box.pixelColor(50, 5), kPlayCursor);
    EXPECT_EQ(box.pixelColor(49, 5), kSilver);
    EXPECT_EQ(renderer.GetWaveBitmap(), cached);
    EXPECT_EQ(renderer.GetWaveBitmap().cacheKey(), cached.cacheKey()) << "not redrawn";
    renderer.SetPlayPosition(5000); // outside the view
    renderer.PaintWaveShape(doc.get(), painter, 100, 40, redraw);
    EXPECT_EQ(box.pixelColor(50, 5), kSilver);
}

} // namespace
