#pragma once
// Cue lists: named segment markers of each open document, and of the recording that has no document yet, kept in
// VMK files (an INI file with the section "Cue List"). The document manager keeps the current document equal to its
// active one; every list operation without a name acts on that document's list.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmor {
class IniFile;
}

namespace velmor {

class Prompts;

struct TCueItem {
    std::string Name;
    int32_t StartPos = 0; // bytes
    int32_t EndPos = 0;
    int32_t Length = 0; // EndPos - StartPos for the cues the program makes
    std::string Kind;
    std::string Description;

    bool operator==(const TCueItem&) const = default;
};

using TCueList = std::vector<TCueItem>;
using TTitleList = std::vector<std::string>;

inline constexpr int32_t kCueListDocuments = 64;
inline constexpr const char* kCueListSection = "Cue List";

class TCueListManager {
public:
    explicit TCueListManager(Prompts& prompts);

    // 0 = no current document; a number outside 1..64 counts as none.
    void SetCurrentWave(int32_t waveIndex);
    int32_t GetCurrentWave() const { return FCurrentWave; }
    // A closed document's number may be reused: its list, cue file, numbering and selection are forgotten.
    void CloseWave(int32_t waveIndex);

    bool Add(const TCueItem& item, int32_t& index);
    bool DeleteRange(int32_t first, int32_t last);
    bool DeleteItems(const std::vector<int32_t>& indexes);
    bool GetList(TCueList& list) const;
    bool GetItem(int32_t index, TCueItem& item) const;
    bool SetItem(int32_t index, const TCueItem& item);
    int32_t GetCount() const;
    void GetFileName(std::string& fileName) const;
    bool Clear();
    bool GetSelected(int32_t& index) const;
    bool SetSelected(int32_t index);
    bool Sort(int32_t column);
    bool Merge(const std::vector<int32_t>& indexes, const std::string& name);
    // Cues are kept as read, also where they lie past the end of the data (the file may belong to another take of the
    // recording): a selection made from a cue is normalised into the data, and a save writes the cue back unchanged.
    // A name "KVT: NOMORE" in the file ends the list; a cue of that name is saved in quotes and reads back as itself.
    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName);
    bool GetTitles(TTitleList& titles) const;
    // What the last LoadFromFile skipped or corrected, one text per problem (also shown in one box).
    const std::vector<std::string>& LastLoadProblems() const { return lastLoadProblems_; }

    bool RecordAdd(const TCueItem& item, int32_t& index);
    bool RecordClear();
    bool RecordDeleteRange(int32_t first, int32_t last);
    bool RecordDeleteItems(const std::vector<int32_t>& indexes);
    bool RecordGetList(TCueList& list) const;
    bool RecordGetItem(int32_t index, TCueItem& item) const;
    bool RecordSetItem(int32_t index, const TCueItem& item);
    int32_t RecordGetCount() const;
    bool RecordSaveToFile(const std::string& fileName);
    void RecordReset();
    // The recording's list becomes the current document's; the recording starts afresh.
    bool MoveRecordListToCurrent();

    static void SortIndexes(std::vector<int32_t>& indexes);

private:
    struct Slot {
        TCueList list;
        std::string fileName;
        int32_t nextNumber = 0;
        int32_t selected = -1;
    };

    Slot* current();
    const Slot* current() const;

    bool add(Slot& slot, const TCueItem& item, int32_t& index);
    bool deleteRange(Slot& slot, int32_t first, int32_t last);
    bool deleteItems(Slot& slot, const std::vector<int32_t>& indexes);
    static bool getItem(const Slot& slot, int32_t index, TCueItem& item);
    static bool setItem(Slot& slot, int32_t index, const TCueItem& item);
    bool saveToFile(Slot& slot, const std::string& fileName);
    void sortList(Slot& slot, int32_t column);
    // Reads cues until the first missing name; returns the number it stopped at.
    int32_t readCues(const IniFile& ini, TCueList& cues);
    void reportUnreadKeys(const IniFile& ini, int32_t stoppedAt);
    void showLoadProblems(const std::string& fileName);
    void fileError(const std::string& text);

    Prompts& prompts_;
    TTitleList FTitles;
    std::array<Slot, kCueListDocuments> FLists{};
    Slot FRecord;
    int32_t FSortColumn = -1;
    bool FSortDescending = false;
    int32_t FCurrentWave = 0;
    std::vector<std::string> lastLoadProblems_;
};

} // namespace velmor
