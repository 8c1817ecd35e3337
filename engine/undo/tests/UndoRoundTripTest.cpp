// Many random steps of each undo mode written through the real store and replayed into a byte model of the
// document: every undo gives back the exact earlier state, every redo the exact later one.

#include "ScriptedPrompts.h"
#include "UndoTestSupport.h"

using namespace velmor::undotest;
using namespace velmor;

namespace {

// One parameter set: the kind of edit to generate, the buffer size in KB, and the largest edit
// size.
struct RoundTripCase {
    const char* name;
    EditKind kind;
    int32_t bufferKB; // 1: every stream crosses many chunks
    // The upper bound handed to makeEdit; the starting document is half of it.
    size_t maxBytes;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class UndoRoundTrip : public TestFolder, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(UndoRoundTrip, UndoAndRedoRestoreTheExactStates) {
    const RoundTripCase& param = GetParam();
    // The seed mixes in the kind and the buffer size, so every case is reproducible but differs
    // from the others.
    std::mt19937 gen(1234 + unsigned(param.kind) * 17 + unsigned(param.bufferKB));
    ScriptedPrompts prompts;
    TUndoRedoManager m(prompts);
    // A bufferKB of 0 falls back to the default 384 KB buffer.
    ASSERT_TRUE(m.SetBufferSize(param.bufferKB));
    const int32_t docNo = 7;
    ASSERT_TRUE(m.OpenItem(docNo, tmp()));

    // states[i] is the document after i steps, and pos indexes the current one.
    std::vector<DocState> states{initialDoc(gen, param.maxBytes / 2)};
    size_t pos = 0;
    DocState doc = states[0];
    // An ASSERT inside a lambda only returns from the lambda, so the call sites wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    auto undo = [&] {
        StreamApplier applier(doc);
        ASSERT_TRUE(m.ReplayUndo(docNo, std::ref(applier))) << int(m.LastError());
        --pos;
        ASSERT_EQ(doc, states[pos]) << "after undo to state " << pos;
    };
    auto redo = [&] {
        StreamApplier applier(doc);
        ASSERT_TRUE(m.ReplayRedo(docNo, std::ref(applier))) << int(m.LastError());
        ++pos;
        ASSERT_EQ(doc, states[pos]) << "after redo to state " << pos;
    };

    for (int op = 0; op < 120; ++op) {
        const unsigned choice = gen() % 10;
        // About half the rounds add a step, three in ten undo, and the rest redo if a redo is
        // available. At pos 0 an edit is forced because there is nothing to undo.
        if (choice < 5 || pos == 0) {
            const Edit e = makeEdit(doc, param.kind, gen, param.maxBytes);
            ASSERT_TRUE(recordEdit(m, docNo, e, "step " + std::to_string(op), gen)) << int(m.LastError());
            doc = e.after;
            // A new step drops the states past pos, matching the store dropping its redo steps.
            states.resize(pos + 1);
            states.push_back(doc);
            ++pos;
        } else if (choice < 8) {
            ASSERT_NO_FATAL_FAILURE(undo());
        } else if (pos + 1 < states.size()) {
            ASSERT_NO_FATAL_FAILURE(redo());
        }
        // After every round, the store's flags, position and count must match the model.
        ASSERT_EQ(m.CanUndo(docNo), pos > 0);
        ASSERT_EQ(m.CanRedo(docNo), pos + 1 < states.size());
        ASSERT_EQ(m.Item(docNo)->Position(), int32_t(pos));
        ASSERT_EQ(m.Item(docNo)->Count(), int32_t(states.size() - 1));
    }
    while (pos > 0) ASSERT_NO_FATAL_FAILURE(undo());
    EXPECT_FALSE(m.CanUndo(docNo));
    while (pos + 1 < states.size()) ASSERT_NO_FATAL_FAILURE(redo());
    EXPECT_FALSE(m.CanRedo(docNo));
    EXPECT_EQ(doc, states.back());
}

// Six modes run with 1 KB buffers, plus one mixed run of up to 1,500,000 bytes with the default
// buffer so that streams cross 393216-byte chunks.
INSTANTIATE_TEST_SUITE_P(EveryMode, UndoRoundTrip,
                         ::testing::Values(RoundTripCase{"Format", EditKind::Format, 1, 4000},
                                           RoundTripCase{"FormatAndData", EditKind::FormatAndData, 1, 6000},
                                           RoundTripCase{"InPlace", EditKind::InPlace, 1, 6000},
                                           RoundTripCase{"RangeUndoRedo", EditKind::Range, 1, 6000},
                                           RoundTripCase{"RangeReplace", EditKind::RangeReplace, 1, 6000},
                                           RoundTripCase{"Mixed", EditKind::Mixed, 1, 6000},
                                           RoundTripCase{"MixedLargeDefaultBuffer", EditKind::Mixed, 0, 1500000}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // The case name becomes the test name suffix.
                             return std::string(info.param.name);
                         });

// A new step after some undos drops the steps that could have been redone; undoing goes on through the older ones.
TEST_F(TestFolder, ANewStepDropsTheRedoStepsAndKeepsTheOlderOnes) {
    std::mt19937 gen(5);
    ScriptedPrompts prompts;
    TUndoRedoManager m(prompts);
    ASSERT_TRUE(m.OpenItem(1, tmp()));
    std::vector<DocState> states{initialDoc(gen, 3000)};
    DocState doc = states[0];
    for (int i = 0; i < 5; ++i) {
        const Edit e = makeEdit(doc, EditKind::Range, gen, 3000);
        ASSERT_TRUE(recordEdit(m, 1, e, "edit", gen));
        doc = e.after;
        states.push_back(doc);
    }
    // Three undos from state 5 lead back to state 2.
    for (int i = 0; i < 3; ++i) {
        StreamApplier applier(doc);
        ASSERT_TRUE(m.ReplayUndo(1, std::ref(applier)));
    }
    ASSERT_EQ(doc, states[2]);
    ASSERT_TRUE(m.CanRedo(1));

    const Edit e = makeEdit(doc, EditKind::InPlace, gen, 3000);
    ASSERT_TRUE(recordEdit(m, 1, e, "new", gen));
    doc = e.after;
    EXPECT_FALSE(m.CanRedo(1));
    // The count is the two older steps plus the new one.
    EXPECT_EQ(m.Item(1)->Count(), 3);
    int32_t mode = 0;
    std::string caption;
    EXPECT_FALSE(m.GetRedoCaption(1, mode, caption));

    // Undoing the new step returns to state 2, and the next undos reach states 1 and 0.
    for (size_t back : {2u, 1u, 0u}) {
        StreamApplier applier(doc);
        ASSERT_TRUE(m.ReplayUndo(1, std::ref(applier)));
        EXPECT_EQ(doc, states[back]);
    }
    EXPECT_FALSE(m.CanUndo(1));
}

} // namespace
