#include "HostAbout.h"

#include "VelmorPlugInCommon.h"

namespace velmor {

namespace {

ShowAboutHandler& handler() {
    static ShowAboutHandler h;
    return h;
}

QString textOf(const VStr& s) {
    const std::string_view v = s.view();
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

} // namespace

void SetShowAboutHandler(ShowAboutHandler Handler) { handler() = std::move(Handler); }

void AnswerShowAbout(const void* Data) {
    const auto* about = static_cast<const THostProcAboutData*>(Data);
    if (!about || !handler()) return;
    handler()(textOf(about->AboutName), textOf(about->AboutVersion), textOf(about->AboutCopyright),
              textOf(about->AboutComment));
}

} // namespace velmor
