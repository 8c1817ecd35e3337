// UPDATE.so: the update dialog with its query, kept out of the program so that Qt Network loads only for it. The
// entry catches everything, so no exception reaches the program.

#include "TUpdateCheckRecord.h"

#include "PluginExports.h"
#include "TDlgCheckUpdate.h"

namespace {

using namespace velmor;

void updateCheck(int32_t, void* data, int32_t size, int32_t* result) noexcept {
    *result = 0;
    try {
        if (!data || size < static_cast<int32_t>(sizeof(TUpdateCheckRecord))) return;
        const auto& r = *static_cast<const TUpdateCheckRecord*>(data);
        if (!r.Messages || !r.SettingsFolder) return;
        UpdateSources sources = defaultUpdateSources();
        if (r.FirstAddress) sources.first = QUrl(QString::fromUtf8(r.FirstAddress));
        if (r.SecondAddress) sources.second = QUrl(QString::fromUtf8(r.SecondAddress));
        TDlgCheckUpdate dialog(*r.Messages, *r.SettingsFolder, sources, {}, r.Parent);
        dialog.Execute();
        *result = 1;
    } catch (...) { *result = 0; }
}

} // namespace

VLM_PLUGIN_ENTRIES(updateCheck)
