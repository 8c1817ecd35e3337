#include "CodecPresets.h"

#include "TPresetManagerPro.h"

namespace velmor::codecs {

TPresetWriter NewPresetWriter(TPresetManagerPro& p) {
    return {[&p](const QString& v) { p.AddNewPresetValue(v); }, [&p](bool v) { p.AddNewPresetBool(v); }};
}

TPresetReader ClickedPresetReader(const TPresetManagerPro& p) {
    return {[&p](int i, int& v, int d) { p.GetSelectedInteger(i, v, d); },
            [&p](int i, bool& v, bool d) { p.GetSelectedBool(i, v, d); },
            [&p](int i) { return p.GetSelectedValue(i); }};
}

TPresetReader LastUsedReader(const TPresetManagerPro& p) {
    return {[&p](int i, int& v, int d) { p.GetItemDefaultInteger(i, v, d); },
            [&p](int i, bool& v, bool d) { p.GetItemDefaultBool(i, v, d); },
            [&p](int i) { return p.GetItemDefaultValue(i); }};
}

void StoreLastUsed(TPresetManagerPro& p, const std::function<void(const TPresetWriter&)>& write) {
    p.ClearItemDefault();
    write({[&p](const QString& v) { p.AddItemDefaultValue(v); }, [&p](bool v) { p.AddItemDefaultBool(v); }});
    p.CommitItemDefault();
}

} // namespace velmor::codecs
