#pragma once
// What the codec dialogs' offscreen tests share: each test runs in English and in Chinese (the parameter), with the
// codec's questions going to a script; controls are reached by object name as a user does, and previews are
// waited for by condition.

#include "CodecLanguage.h"
#include "ScriptedPrompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace velmor::test {

// Handles events until the condition holds; false when it did not within the time.
template <class F> bool waitFor(F condition, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

template <class W> W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class CodecDialogTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        codecs::SetChineseOverride(GetParam());
        codecs::SetCodecPrompts(&prompts);
    }
    void TearDown() override {
        codecs::SetChineseOverride(std::nullopt);
        codecs::SetCodecPrompts(nullptr);
    }
    bool chinese() const { return GetParam(); }
    QString text(const char* english, const char* chineseText) const {
        return QString::fromUtf8(chinese() ? chineseText : english);
    }

    ScriptedPrompts prompts;
};

} // namespace velmor::test
