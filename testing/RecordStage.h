#pragma once
// What the recording dialog stands on in a screenshot program or a benchmark: options in a folder of its own (its
// cache too, where temporary recordings go by default), scripted prompts, the fake mixer card and one fake wave
// device. Header only.

#include "FakeMixer.h"
#include "LockedFakeWaveBackend.h"
#include "ScriptedPrompts.h"
#include "TOptions.h"
#include "TestFolder.h"
#include "TestOptions.h"

#include <QByteArray>

namespace velmor::test {

struct RecordStage {
    explicit RecordStage(const char* tag) : folder(tag), options(optionsIn(folder)) {
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(folder.str("cache")));
        options.Load();
    }

    TestFolder folder;
    TOptions options;
    ScriptedPrompts prompts;
    mixertest::CardLayout card = mixertest::HdaCard();
    mixertest::FakeMixerInstall mixer{card.card};
    platform::wave::LockedFakeWaveBackend backend{1};
};

} // namespace velmor::test
