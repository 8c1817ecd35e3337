/*
 * Keeps one about-box handler in a function-local static and, when a plug-in asks, converts the
 * about record's four texts and passes them to it.
 */
#include "HostAbout.h"

#include "ContractText.h"
#include "VelmorPlugInCommon.h"

namespace velmor {

namespace {

ShowAboutHandler& handler() {
    static ShowAboutHandler h;
    return h;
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
