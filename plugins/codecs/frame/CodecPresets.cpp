/*
 * Adapts the preset manager's positional calls to the writer and reader records, so a dialog
 * describes its values once. Each record's functions capture the manager by reference and must not
 * outlive it. ExecuteWithPresets runs a fixed order: load, optional last-used read, set controls,
 * run the dialog, read controls, store last-used and save.
 */
#include "CodecPresets.h"

#include "TPresetManagerPro.h"

#include <QDialog>

namespace velmor::codecs {

TPresetWriter NewPresetWriter(TPresetManagerPro& p) {
    // Each call appends at the next position, so positions follow the order in which a dialog
    // writes.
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
    // Clearing first means the new last-used set holds exactly what write adds before the commit.
    p.ClearItemDefault();
    write({[&p](const QString& v) { p.AddItemDefaultValue(v); }, [&p](bool v) { p.AddItemDefaultBool(v); }});
    p.CommitItemDefault();
}

bool ExecuteWithPresets(QDialog& dialog, TPresetManagerPro& p, const QString& iniFile, const QString& section,
                        const TPresetShow& show) {
    p.LoadPresets(iniFile, section);
    // With no last-used values stored, the controls keep whatever defaults the dialog gave them.
    if (!p.itemDefault().isEmpty()) show.ReadLastUsed(LastUsedReader(p));
    show.SetControls();
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Runs on Cancel as well, so the last-used values and the saved presets also reflect a
    // cancelled dialog.
    show.ReadControls();
    StoreLastUsed(p, show.Write);
    p.SavePresets();
    return ok;
}

void KeepTakenTags(TTag& tag, const TTag& fromDocument, const std::array<bool, kTagLists.size()>& taken) {
    for (size_t i = 0; i < taken.size(); ++i)
        if (taken[i]) tag.*kTagLists[i].Field = fromDocument.*kTagLists[i].Field;
}

} // namespace velmor::codecs
