#pragma once
// What the tests of the effects' dialogs share: reaching a dialog's controls by object name as a user does (the
// dialogs' own classes live in the library), an effect's choices as one row of a table, and a fixture over the real
// program that applies a row, runs an effect after setting its dialog, opens a dialog to look at it and cancel, or
// applies a row in memory and in a temporary file with undo and redo checked on the way.

#include "EffectTestHost.h"
#include "WaveFormatRules.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace velmor::test {

// After an effect changed original into result: undo gives original back and redo result again.
inline void checkUndoRedo(EffectTestHost& host, const std::vector<uint8_t>& original,
                          const std::vector<uint8_t>& result) {
    ASSERT_TRUE(host.manager.Undo());
    EXPECT_TRUE(host.data() == original);
    ASSERT_TRUE(host.manager.Redo());
    EXPECT_TRUE(host.data() == result);
}

// The edit of a spin edit, found by the spin edit's name.
inline QLineEdit* box(QWidget* dialog, const char* name) {
    QWidget* spin = dialog->findChild<QWidget*>(name);
    QLineEdit* edit = spin ? spin->findChild<QLineEdit*>() : nullptr;
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

template <typename W> W* child(QWidget* dialog, const char* name) {
    auto* w = dialog->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

struct EffectChoice {
    int ordinal;
    const char* name;
    const char* ok;
    const char* leftOnly;              // the left-channel button; nullptr: the effect has no channel choice
    std::function<void(QWidget*)> set; // the values a user chooses
};

class EffectDialogTest : public ::testing::Test {
protected:
    // Runs the effect with the user's choices; leftOnly also picks the left channel.
    int32_t apply(const EffectChoice& e, bool leftOnly = false) {
        host.whenModal([&e, leftOnly](QWidget* dialog) {
            e.set(dialog);
            if (leftOnly) child<QRadioButton>(dialog, e.leftOnly)->click();
            EffectTestHost::click(dialog, e.ok);
        });
        return host.run(e.ordinal);
    }
    // Runs the effect after set has filled its dialog, closing it with the button named ok.
    int32_t run(int ordinal, const char* ok, const std::function<void(QWidget*)>& set) {
        host.whenModal([ok, set](QWidget* d) {
            set(d);
            EffectTestHost::click(d, ok);
        });
        return host.run(ordinal);
    }
    // Opens the dialog, lets check look at it, and cancels.
    void look(int ordinal, const std::function<void(QWidget*)>& check, const char* cancel = "取消") {
        host.whenModal([&](QWidget* dialog) {
            check(dialog);
            EffectTestHost::click(dialog, cancel);
        });
        EXPECT_EQ(host.run(ordinal), prCancelled);
    }
    // e on a stereo document of original's bytes at 44100 Hz, once in memory and once in a temporary file, over the
    // bytes from selStart on for selLength: each time undo gives the original back and redo the result again, and
    // both results agree. result is the one result.
    void applyInMemoryAndFile(const EffectChoice& e, const std::vector<uint8_t>& original, uint32_t bits,
                              uint32_t selStart, uint32_t selLength, std::vector<uint8_t>& result) {
        std::vector<uint8_t> results[2];
        for (const bool inMemory : {true, false}) {
            host.open(original, MakeWaveFormat(44100, 2, bits), inMemory);
            host.select(selStart, selLength);
            ASSERT_EQ(apply(e), prOK);
            results[inMemory] = host.data();
            ASSERT_NO_FATAL_FAILURE(checkUndoRedo(host, original, results[inMemory]));
            host.close();
        }
        EXPECT_TRUE(results[0] == results[1]);
        result = results[0];
    }
    // e on the left channel only of a stereo 16-bit temporary-file document of original's bytes, where it offers
    // the choice: every right byte stays, the left changes. Then a stop at 30 % is taken back whole, with nothing to
    // redo.
    void applyLeftOnlyThenStop(const EffectChoice& e, const std::vector<uint8_t>& original) {
        host.open(original, MakeWaveFormat(44100, 2, 16), false);
        if (e.leftOnly) {
            ASSERT_EQ(apply(e, true), prOK);
            const std::vector<uint8_t> result = host.data();
            bool rightKept = true, leftChanged = false;
            for (size_t at = 0; at < result.size(); at += 4) {
                rightKept = rightKept && result[at + 2] == original[at + 2] && result[at + 3] == original[at + 3];
                leftChanged = leftChanged || result[at] != original[at];
            }
            EXPECT_TRUE(rightKept);
            EXPECT_TRUE(leftChanged);
            ASSERT_TRUE(host.manager.Undo());
        }
        host.progress.cancelAt(30);
        EXPECT_EQ(apply(e), prAborted);
        EXPECT_TRUE(host.data() == original);
        EXPECT_FALSE(host.manager.CanRedo());
        host.close();
    }

    EffectTestHost host;
};

} // namespace velmor::test
