#pragma once
// Cuts a tool's output, as it arrives in chunks of any size, into pieces: a piece ends at a line feed, a carriage
// return or a backspace (the FLAC tools redraw their progress with backspaces, the Musepack encoder with carriage
// returns). Empty pieces are not passed on. An unfinished piece is kept for the next chunk, up to a cap: a tool
// that writes more than that without a break has it passed on in pieces of the cap, so memory stays bounded.
// Finish() passes on what is left when the tool has ended.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmor::codecs {

class TLineAssembler {
public:
    using TPieceHandler = std::function<void(std::string_view Piece)>;
    static constexpr size_t kDefaultCap = 64 * 1024;

    explicit TLineAssembler(TPieceHandler OnPiece, size_t Cap = kDefaultCap)
        : FOnPiece(std::move(OnPiece)), FCap(Cap) {}

    void Add(const char* Data, size_t Count);
    void Finish();

private:
    void Deliver();

    TPieceHandler FOnPiece;
    size_t FCap;
    std::string FPending;
};

} // namespace velmor::codecs
