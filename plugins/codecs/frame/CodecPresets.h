#pragma once
// Where an options dialog's fixed positions go to and come from in the preset manager: a new preset (its Add
// button), the preset clicked, or the last-used values. A dialog writes and reads its positions once, through these.
//
// Rules: flags are stored as "1"/"0"; a number or flag that does not read back takes the default given.

#include "CodecTypes.h"

#include <QString>

#include <functional>

namespace velmor {
class TPresetManagerPro;
}

namespace velmor::codecs {

struct TPresetWriter {
    std::function<void(const QString&)> Value;
    std::function<void(bool)> Flag;
};

struct TPresetReader {
    std::function<void(int position, int& value, int fallback)> Integer;
    std::function<void(int position, bool& value, bool fallback)> Flag;
    std::function<QString(int position)> Value;
};

TPresetWriter NewPresetWriter(TPresetManagerPro& presets);
TPresetReader ClickedPresetReader(const TPresetManagerPro& presets);
TPresetReader LastUsedReader(const TPresetManagerPro& presets);
// Replaces the last-used values by what write adds.
void StoreLastUsed(TPresetManagerPro& presets, const std::function<void(const TPresetWriter&)>& write);

// The order the options dialogs keep the tag texts in.
inline constexpr std::array<std::string TTag::*, 7> kTagTextOrder{
    &TTag::Title, &TTag::Artist, &TTag::Album, &TTag::Year, &TTag::Track, &TTag::Comment, &TTag::Genre};

} // namespace velmor::codecs
