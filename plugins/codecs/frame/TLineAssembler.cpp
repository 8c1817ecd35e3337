/*
 * Splits chunked tool output into non-empty pieces at line breaks, backspaces or the cap.
 */
#include "TLineAssembler.h"

namespace velmor::codecs {

void TLineAssembler::Add(const char* Data, size_t Count) {
    for (size_t i = 0; i < Count; ++i) {
        const char c = Data[i];
        // "\r\n" yields a single piece, because the second break finds nothing pending.
        if (c == '\n' || c == '\r' || c == '\b') {
            Deliver();
            continue;
        }
        FPending.push_back(c);
        if (FPending.size() >= FCap) Deliver();
    }
}

void TLineAssembler::Finish() { Deliver(); }

void TLineAssembler::Deliver() {
    if (FPending.empty()) return;
    std::string piece;
    piece.swap(FPending);
    if (FOnPiece) FOnPiece(piece);
}

} // namespace velmor::codecs
