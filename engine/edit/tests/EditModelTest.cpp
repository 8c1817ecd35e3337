// Random chains of edits, undos and redos against a plain byte model, on memory and data-file documents: after every
// step the document holds the model's bytes, and undo and redo bring back the exact bytes, selection and view of
// each state. The transfer buffer is 1 KB and the data spans several two-second pieces, so replay and file moves
// go through many chunks.

#include "EditTestSupport.h"
#include "MixSample.h"
#include "WaveFormat.h"

#include <algorithm>

using velmor::MixSample;

namespace velmor::edittest {
namespace {

// One parameter set: the document kind (a data file when inFile is true), the wave format built
// from rate, channels and bits, and the divide flag given both to the test clip and to MixSample
// when the model mixes.
struct ModelCase {
    const char* name;
    bool inFile;
    uint32_t rate, channels, bits;
    bool divideMix;
};

// Lets gtest name each instantiated case by its name field instead of printing the struct's bytes.
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

// A snapshot compared after every undo and redo: the bytes plus the selection and view bounds, but
// not the view's data pointer.
struct State {
    Bytes data;
    uint32_t selStart, selEnd, viewStart, viewEnd;
};

class EditModel : public EditFixture, public ::testing::WithParamInterface<ModelCase> {};

State stateOf(const TWaveObject& doc) {
    return {EditFixture::contents(doc), doc.FRegion.SelStart, doc.FRegion.SelEnd, doc.FView.ViewStart,
            doc.FView.ViewEnd};
}

// The bytes are checked with ASSERT so a data mismatch stops before the selection and view checks,
// and SCOPED_TRACE tags any failure with the path that replayed it.
void expectState(const TWaveObject& doc, const State& s, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(EditFixture::contents(doc), s.data);
    EXPECT_EQ(doc.FRegion.SelStart, s.selStart);
    EXPECT_EQ(doc.FRegion.SelEnd, s.selEnd);
    EXPECT_EQ(doc.FView.ViewStart, s.viewStart);
    EXPECT_EQ(doc.FView.ViewEnd, s.viewEnd);
}

TEST_P(EditModel, RandomChainsMatchTheModelAndReplayExactly) {
    const ModelCase& c = GetParam();
    const TWaveFormatRecord format = MakeWaveFormat(c.rate, c.channels, c.bits);
    const int64_t frame = format.BlockAlign;
    // With the smallest transfer buffer, the 48000 bytes of data take about 47 chunks of 1 KB for
    // each move or replay.
    ASSERT_TRUE(undo->SetBufferSize(1));
    // Replaces the fixture's clip with one sized 8000 that carries this case's divide flag, so the
    // clip can be compared with clipModel after each step.
    clip = std::make_unique<TestClip>(tmp(), 8000, c.divideMix);
    // The seed gives each of the four cases its own chain: 8*7+0 = 56, 8*7+1 = 57, 16*7+0 = 112,
    // 16*7+1 = 113.
    std::mt19937 gen(c.bits * 7 + c.inFile);
    // The size is rounded down to whole frames: 48000/1*1 = 48000 for 8-bit mono and 48000/4*4 =
    // 48000 for 16-bit stereo.
    TWaveObject& doc = open(randomBytes(size_t(48000 / frame * frame), gen), format, c.inFile);
    WaveObjectView(&doc).SetView({});
    WaveObjectView(&doc).DisplayAll();

    // Undoing step k brings back what it found (selection and view as they were when it ran), redoing it what it
    // left.
    struct Step {
        State before, after;
    };
    const State opened = stateOf(doc);
    std::vector<Step> steps;
    // The number of steps now applied; entries of steps at or past this index are the ones Redo
    // can bring back.
    size_t position = 0;
    // The bytes the document should hold now: the opened data at position 0, otherwise the
    // after-state of the last applied step.
    auto current = [&]() -> const Bytes& { return position == 0 ? opened.data : steps[position - 1].after.data; };
    Bytes clipModel;
    bool clipFull = false;
    // Gives a frame-aligned offset in 0..length inclusive, so a cursor can sit at the very end.
    // For example, length 48000 with frame 4 takes gen() % 12001 and multiplies it by 4.
    auto frameAt = [&](int64_t length) { return int64_t(gen() % uint64_t(length / frame + 1)) * frame; };

    for (int step = 0; step < 160; ++step) {
        Bytes model = current();
        const int64_t length = int64_t(model.size());
        int64_t s = frameAt(length), e = frameAt(length);
        if (s > e) std::swap(s, e);
        const int op = int(gen() % 10);
        // About a quarter of the steps run at a cursor, and mix-paste (op 7) always does.
        if (gen() % 4 == 0 || op == 7) e = s;
        select(doc, s, e);
        const State before = stateOf(doc);
        TWaveEditor ed = editor(doc);
        // expected is whether the command must report success; changes is whether that success
        // edits the data and so records a step.
        bool expected = true, changes = true, result = false;
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        switch (op) {
        case 0: // copy
            result = ed.Copy();
            changes = false;
            // A copy of a cursor leaves clipModel and clipFull as they were.
            if (e > s) clipModel.assign(model.begin() + s, model.begin() + e), clipFull = true;
            break;
        case 1: // cut
        case 2: // delete
            result = op == 1 ? ed.Cut() : ed.Delete();
            expected = e > s;
            if (expected && op == 1) clipModel.assign(model.begin() + s, model.begin() + e), clipFull = true;
            if (expected) model.erase(model.begin() + s, model.begin() + e);
            break;
        case 3:
            result = ed.TrimLeft();
            // TrimLeft drops everything before the selection start, so with a start of 0 it has
            // nothing to do and must fail.
            expected = s > 0;
            if (expected) model.erase(model.begin(), model.begin() + s);
            break;
        case 4:
            result = ed.TrimRight();
            expected = e < length;
            if (expected) model.erase(model.begin() + e, model.end());
            break;
        case 5:
        case 6: // paste, twice as often so the data keeps its size
            result = ed.Paste();
            expected = clipFull;
            if (expected) {
                // A paste replaces the selection by the whole clip, so a cursor only inserts.
                model.erase(model.begin() + s, model.begin() + e);
                model.insert(model.begin() + s, clipModel.begin(), clipModel.end());
            }
            break;
        case 7: { // mix-paste at a cursor
            result = ed.PasteMix();
            expected = clipFull;
            // The mix is cut off at the end of the data: a clip of 8000 bytes at s = 45000 of
            // 48000 gives n = 3000.
            const int64_t n = std::min<int64_t>(int64_t(clipModel.size()), length - s);
            if (expected) MixSample(clipModel.data(), model.data() + s, n, int32_t(c.bits), c.divideMix);
            break;
        }
        case 8:
            result = ed.Undo();
            changes = false;
            expected = position > 0;
            // The expected state is checked before position changes, and after the editor's Undo
            // has already run.
            if (expected) expectState(doc, steps[--position].before, "undo");
            break;
        default:
            result = ed.Redo();
            changes = false;
            expected = position < steps.size();
            if (expected) expectState(doc, steps[position++].after, "redo");
            break;
        }
        ASSERT_EQ(result, expected);
        // A failed or non-changing command must leave current() unchanged; undo and redo have
        // already moved position, so current() is the state they reached.
        ASSERT_EQ(contents(doc), expected && changes ? model : current());
        if (expected && changes) {
            // A new step after some undos drops the redo tail before it is appended.
            steps.resize(position);
            steps.push_back({before, stateOf(doc)});
            ++position;
        }
        if (clipFull) { EXPECT_EQ(clip->bytes(), clipModel); }
    }
    // No command in the chain may have raised a prompt.
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join("\n").toStdString();

    // The whole history, back to the opened bytes and forward again.
    while (position > 0) {
        // Undoes the whole history, checking each step's before-state on the way down to the
        // opened bytes.
        ASSERT_TRUE(editor(doc).Undo());
        expectState(doc, steps[--position].before, "undo all");
    }
    EXPECT_EQ(contents(doc), opened.data);
    // With position at 0 there is nothing left to undo.
    EXPECT_FALSE(editor(doc).Undo());
    while (position < steps.size()) {
        ASSERT_TRUE(editor(doc).Redo());
        expectState(doc, steps[position++].after, "redo all");
    }
    EXPECT_FALSE(editor(doc).Redo());
}

INSTANTIATE_TEST_SUITE_P(Documents, EditModel,
                         ::testing::Values(ModelCase{"Memory8BitMono", false, 8000, 1, 8, false},
                                           ModelCase{"File8BitMono", true, 8000, 1, 8, true},
                                           ModelCase{"Memory16BitStereo", false, 2000, 2, 16, true},
                                           ModelCase{"File16BitStereo", true, 2000, 2, 16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmor::edittest
