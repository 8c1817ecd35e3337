#pragma once
// Where an options dialog's fixed positions go to and come from in the preset manager: a new preset (its Add
// button), the preset clicked, or the last-used values. A dialog writes and reads its positions once, through these.
//
// Rules: flags are stored as "1"/"0"; a number or flag that does not read back takes the default given.

#include "CodecTypes.h"

#include <QString>

#include <functional>

class QDialog;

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

// The show sequence of a dialog with presets: the presets of section loaded from iniFile, the last-used values read
// where there are some, the controls set, the dialog run, and on OK as on Cancel the controls read back, stored as
// the last-used values and the presets saved. True on OK.
struct TPresetShow {
    std::function<void(const TPresetReader&)> ReadLastUsed;
    std::function<void()> SetControls;
    std::function<void()> ReadControls;
    std::function<void(const TPresetWriter&)> Write;
};
bool ExecuteWithPresets(QDialog& dialog, TPresetManagerPro& presets, const QString& iniFile, const QString& section,
                        const TPresetShow& show);

// The tag fields (kTagLists order) a save took from the document stay over the last-used texts.
void KeepTakenTags(TTag& tag, const TTag& fromDocument, const std::array<bool, kTagLists.size()>& taken);

// The order the options dialogs keep the tag texts in.
inline constexpr std::array<std::string TTag::*, 7> kTagTextOrder{
    &TTag::Title, &TTag::Artist, &TTag::Album, &TTag::Year, &TTag::Track, &TTag::Comment, &TTag::Genre};

} // namespace velmor::codecs
