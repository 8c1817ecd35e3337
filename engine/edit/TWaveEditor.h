#pragma once
// The editing commands on one document (copy, cut, delete, trims, paste, mix-paste, copy to a new document) and the
// replay of undo and redo steps, the program's own and those plug-ins wrote. The document manager makes one for its
// active document and delegates to it. Data moves in the document's memory block or inside its data file; every
// recorded command writes the undo side of its step before it changes anything and the redo side after. A paste
// whose bytes repeat what the cut before it recorded lets the store keep them once (compared, never assumed).
//
// A command that fails leaves no half step behind: an undo side whose change never happened is cancelled, and a
// change whose redo side cannot be written is taken back by replaying the undo side, so the document and its history
// always agree. Positions and lengths are worked out in 64-bit; no document grows beyond kMaxDocumentBytes.

#include "EditClip.h"
#include "TWaveObject.h"
#include "WaveObjectView.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmor {

class Prompts;
class TUndoRedoManager;

class TWaveEditor {
public:
    // Makes the document copy-to-new fills (the manager's NewDefaultFile); nullptr when none could be made.
    using NewDocument = std::function<TWaveObject*()>;
    // Makes the temporary clip of copy-to-new, set up like the clipboard's slots.
    using ClipFactory = std::function<std::unique_ptr<EditClip>()>;

    // clip is the current clip (may be null: nothing to paste, nowhere to copy). With enableUndo off every recording
    // command empties the document's history instead of recording.
    TWaveEditor(TWaveObject& wave, TUndoRedoManager& undo, Prompts& prompts, EditClip* clip, bool enableUndo = true);

    bool Copy();
    bool Cut();
    bool Delete();
    bool TrimLeft();
    bool TrimRight();
    bool Paste();
    bool PasteMix();
    bool CopyToNew(const ClipFactory& makeClip, const NewDocument& newDocument);

    bool Undo();
    bool Redo();

    // Appends document bytes to the side of the document's step being written (host services 10 and 13 too).
    bool AppendUndoWaveData(int64_t start, int64_t length);
    bool AppendRedoWaveData(int64_t start, int64_t length) { return AppendUndoWaveData(start, length); }

    // Replays one side whose first chunk the store has just handed out; further chunks come from ReadUndoRedoChunk.
    // A side that does not fit the document (region outside the data or between frames, length beyond the limit,
    // unknown format) is refused before anything changes.
    bool ApplyUndoRedo(int32_t mode, const unsigned char* firstChunk, int64_t chunkSize, int64_t totalSize);
    // The selected bytes replaced by newSize bytes: firstChunk bytes at data, the rest read on from the store.
    bool ReplaceRegionData(const unsigned char* data, int64_t newSize, int64_t firstChunk);
    // size bytes written over the data from SelStart (nothing for an empty selection).
    bool OverwriteRegionData(const unsigned char* data, int64_t size, int64_t firstChunk);
    bool DeleteRegionData();
    bool ReadUndoRedoChunk(const unsigned char*& data, int64_t& size);

    // What the last commands changed on screen; the manager turns it into its redraw flag and repaints.
    const ViewChange& Change() const { return change_; }

private:
    bool removeSelection(const char* caption, bool toClip);
    bool trim(const char* caption, int64_t start, int64_t end);
    bool pasteChecked(int64_t& clipSize);
    bool copySelection(EditClip& clip);

    bool shouldRecord(int64_t undoSize, int64_t redoSize);
    bool beginStep(int32_t mode, const char* caption, const TWaveRegionRecord& restore,
                   const TWaveRegionRecord& replace, int64_t start, int64_t length);
    void cancelStep();
    bool endStep(int32_t mode, const TWaveRegionRecord& replace, int64_t start, int64_t length, bool repeated = false);
    bool writeSide(bool undoSide, int32_t mode, const char* caption, const TWaveRegionRecord& restore,
                   const TWaveRegionRecord& replace, int64_t start, int64_t length, bool repeated = false);
    bool appendWave(int64_t start, int64_t length, bool repeated);
    bool replay(bool undoSide);
    bool applyFormat(const unsigned char* record);
    bool applyFormatAndData(const unsigned char* record, const unsigned char* data, int64_t size, int64_t firstChunk);
    bool applyRange(int32_t mode, const TWaveRegionRecord& replace, const unsigned char* data, int64_t size,
                    int64_t firstChunk);
    void rollBack();

    bool resizeRange(int64_t at, int64_t oldLength, int64_t newLength);
    bool resizeMemory(int64_t at, int64_t oldLength, int64_t newLength);
    bool resizeFile(int64_t at, int64_t oldLength, int64_t newLength);
    bool openDataFile(platform::File& file);
    bool dataFileOpens();
    bool writeStream(int64_t at, int64_t size, const unsigned char* data, int64_t firstChunk);
    bool fitsDocument(const TWaveRegionRecord& region) const;
    void refreshWindow();
    void viewAfterChange(int64_t start, int64_t end, bool toEndWhenUnsized);
    void normalise();
    void modified();
    int64_t pieceSize() const;
    void error(const char* text);

    TWaveObject& wave_;
    TUndoRedoManager& undo_;
    Prompts& prompts_;
    EditClip* clip_;
    bool enableUndo_;
    bool recording_ = false;
    bool FReplayingUndo = false;
    ViewChange change_;
};

} // namespace velmor
