#pragma once
// Progress of a tool that prints none while it works (the Musepack decoder): the share of the expected bytes its
// output file holds, read while the tool runs.
//
// Rules: Turn() is called on every turn of the tool run's wait loop and looks at the file every 50 ms; it reports
// the percentage through the call's progress (at most 99: only the tool's own end makes 100) and sets Cancel when
// the user cancelled. A missing file counts as empty; an expectation of 0 or less reports 0.

#include "CodecCall.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace velmor::codecs {

class TGrowingFileProgress {
public:
    TGrowingFileProgress(CodecCall& call, std::string path, int64_t expectedBytes)
        : FCall(call), FPath(std::move(path)), FExpected(expectedBytes) {}

    void Turn();
    // The percentage of a size: 0..99.
    static int PercentOf(int64_t size, int64_t expected);

    bool Cancel = false;
    int Percent = 0;

private:
    CodecCall& FCall;
    std::string FPath;
    int64_t FExpected;
    std::chrono::steady_clock::time_point FLast{};
};

} // namespace velmor::codecs
