/*
 * Keeps one cue list for each wave document slot, numbered 1 to kCueListDocuments, and one for the
 * recording, and stores each as a section of an INI file. The current-document methods find their
 * slot through current() and fail when no valid wave is current; the Record methods use FRecord
 * through the same private helpers. A slot holds the list, the selected index (-1 for none), the
 * next automatic number and the file name. Work that can throw runs inside guarded, so an
 * exception becomes false. Loading gathers every problem and shows them in one warning, and saving
 * rewrites the whole section.
 */
#include "TCueListManager.h"

#include "EngineCaptions.h"
#include "Gb18030Encoder.h"
#include "IniFile.h"
#include "Prompts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>

namespace velmor {

namespace {

// Prefix of a cue added without a name, followed by the slot's next number.
constexpr const char* kAutoName = "标记";
// Doubles as the default read for a missing name key, so a missing name and this value both end
// the list.
constexpr const char* kEndOfList = "KVT: NOMORE";
constexpr int32_t kColumnCount = 6;
// At most this many problems are listed in the warning, then an ellipsis.
constexpr size_t kProblemsShown = 20;

// Any exception, memory exhaustion included, turns into false; otherwise the lambda's own result
// is returned.
template <class F> bool guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) { return false; }
}

// Field 0..5 of cue n: for example, cue 3's start position is key "3-1".
std::string cueKey(int32_t n, int field) { return std::to_string(n) + "-" + std::to_string(field); }

// INI values hold no line breaks: a text pasted with one is saved on one line.
std::string oneLine(std::string text) {
    // NUL is replaced too, as it would cut the stored value short.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return text;
}

// The end marker, bare or inside layers of quotes: one layer more is stored than the name has, so that a cue of
// that name reads back as itself, while a file holding the bare marker still ends there. Compared as the INI file
// stores the value: on one line, without surrounding blanks.
std::string_view storedForm(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

// Strips quote pairs from both ends at once, at most half the length, so one quote is never
// counted at both ends. The bare marker (0 layers) and the marker in two layers of quotes both
// match.
bool isQuotedMarker(std::string_view value) {
    size_t layers = 0;
    while (layers < value.size() / 2 && value[layers] == '"' && value[value.size() - 1 - layers] == '"') ++layers;
    return value.substr(layers, value.size() - 2 * layers) == kEndOfList;
}

std::string cueNameToFile(const std::string& name) {
    std::string value = oneLine(name);
    const std::string_view stored = storedForm(value);
    // A cue named exactly the marker is stored as "\"KVT: NOMORE\"", one layer more. Other names
    // are stored as one line, not trimmed.
    return isQuotedMarker(stored) ? "\"" + std::string(stored) + "\"" : value;
}

std::string cueNameFromFile(std::string value) {
    // The bare marker stays as it is, while a quoted one loses its outer layer: "\"KVT: NOMORE\""
    // reads back as KVT: NOMORE.
    if (value != kEndOfList && isQuotedMarker(value)) return value.substr(1, value.size() - 2);
    return value;
}

// A position or length from a cue file: a number in 0..INT32_MAX, else nothing.
bool readPosition(const IniFile& ini, const std::string& key, int32_t& value) {
    // This default is negative, so a key that gives no number fails the v < 0 test below, as a
    // negative number does.
    constexpr int64_t bad = std::numeric_limits<int64_t>::min();
    const int64_t v = ini.readInt64(kCueListSection, key, bad);
    if (v < 0 || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int compareNumbers(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// Saturates at INT32_MAX, so the last automatic number repeats instead of overflowing.
int32_t nextAfter(int32_t number) { return number < INT32_MAX ? number + 1 : number; }

} // namespace

TCueListManager::TCueListManager(Prompts& prompts)
    : prompts_(prompts), FTitles{"标号", "开始", "结束", "长度", "类型", "描述"} {}

TCueListManager::Slot* TCueListManager::current() {
    // FCurrentWave is 1-based; 0 or any value out of range means no current list.
    return FCurrentWave >= 1 && FCurrentWave <= kCueListDocuments ? &FLists[FCurrentWave - 1] : nullptr;
}

const TCueListManager::Slot* TCueListManager::current() const { return const_cast<TCueListManager*>(this)->current(); }

void TCueListManager::SetCurrentWave(int32_t waveIndex) {
    // An index out of range makes no wave current, and every current-list method then fails.
    FCurrentWave = waveIndex >= 1 && waveIndex <= kCueListDocuments ? waveIndex : 0;
}

void TCueListManager::CloseWave(int32_t waveIndex) {
    // The slot returns to its initial state: empty list, no selection, number 0, no file name.
    if (waveIndex >= 1 && waveIndex <= kCueListDocuments) FLists[waveIndex - 1] = Slot{};
}

// --- the operations shared by document lists and the recording list ---

bool TCueListManager::add(Slot& slot, const TCueItem& item, int32_t& index) {
    // Index is 0 when adding fails.
    index = 0;
    return guarded([&] {
        TCueItem cue = item;
        const bool numbered = cue.Name.empty();
        // An unnamed cue takes the current number: with nextNumber 3 it is named 标记3 and the
        // number becomes 4. A named cue uses no number.
        if (numbered) cue.Name = kAutoName + std::to_string(slot.nextNumber);
        slot.list.push_back(std::move(cue));
        // Incremented only after push_back succeeds, so a failed add does not use up a number.
        if (numbered) slot.nextNumber = nextAfter(slot.nextNumber);
        index = static_cast<int32_t>(slot.list.size() - 1);
        return true;
    });
}

// Inclusive on both ends: first 2 and last 4 delete three items.
bool TCueListManager::deleteRange(Slot& slot, int32_t first, int32_t last) {
    const auto count = static_cast<int32_t>(slot.list.size());
    if (count == 0 || first < 0 || first > last || last >= count) return false;
    std::vector<int32_t> indexes;
    for (int32_t i = first; i <= last; ++i) indexes.push_back(i);
    return deleteItems(slot, indexes);
}

bool TCueListManager::deleteItems(Slot& slot, const std::vector<int32_t>& indexes) {
    return guarded([&] {
        std::vector<int32_t> sorted = indexes;
        SortIndexes(sorted);
        // A repeated index would otherwise delete the neighbour of the item meant.
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        const auto count = static_cast<int32_t>(slot.list.size());
        // Once sorted, checking the smallest and largest index covers every index.
        if (!sorted.empty() && (sorted.front() < 0 || sorted.back() >= count)) return false;
        int32_t selected = slot.selected;
        // Erasing from the highest index down keeps the indexes still to be erased valid. The
        // selection follows its item: selected 5, deleting 1 and 3, becomes 3; deleting the
        // selected item leaves -1.
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
            slot.list.erase(slot.list.begin() + *it);
            if (selected == *it)
                selected = -1;
            else if (selected > *it)
                --selected;
        }
        slot.selected = selected;
        return true;
    });
}

bool TCueListManager::getItem(const Slot& slot, int32_t index, TCueItem& item) {
    if (index < 0 || index >= static_cast<int32_t>(slot.list.size())) return false;
    return guarded([&] {
        item = slot.list[index];
        return true;
    });
}

bool TCueListManager::setItem(Slot& slot, int32_t index, const TCueItem& item) {
    if (index < 0 || index >= static_cast<int32_t>(slot.list.size())) return false;
    return guarded([&] {
        slot.list[index] = item;
        return true;
    });
}

// Exchange sort into ascending order; quadratic, which suits the short index lists passed in.
void TCueListManager::SortIndexes(std::vector<int32_t>& indexes) {
    for (size_t i = 0; i + 1 < indexes.size(); ++i)
        for (size_t j = i + 1; j < indexes.size(); ++j)
            if (indexes[i] > indexes[j]) std::swap(indexes[i], indexes[j]);
}

// --- the current document's list ---

bool TCueListManager::Add(const TCueItem& item, int32_t& index) {
    index = 0;
    Slot* slot = current();
    return slot && add(*slot, item, index);
}

bool TCueListManager::DeleteRange(int32_t first, int32_t last) {
    Slot* slot = current();
    return slot && deleteRange(*slot, first, last);
}

bool TCueListManager::DeleteItems(const std::vector<int32_t>& indexes) {
    Slot* slot = current();
    return slot && deleteItems(*slot, indexes);
}

bool TCueListManager::GetList(TCueList& list) const {
    const Slot* slot = current();
    return slot && guarded([&] {
               list = slot->list;
               return true;
           });
}

bool TCueListManager::GetItem(int32_t index, TCueItem& item) const {
    const Slot* slot = current();
    return slot && getItem(*slot, index, item);
}

bool TCueListManager::SetItem(int32_t index, const TCueItem& item) {
    Slot* slot = current();
    return slot && setItem(*slot, index, item);
}

int32_t TCueListManager::GetCount() const {
    const Slot* slot = current();
    return slot ? static_cast<int32_t>(slot->list.size()) : 0;
}

void TCueListManager::GetFileName(std::string& fileName) const {
    const Slot* slot = current();
    fileName = slot ? slot->fileName : std::string();
}

bool TCueListManager::Clear() {
    Slot* slot = current();
    if (!slot) return false;
    // The file name is kept; only the cues, the numbering and the selection are reset.
    slot->list.clear();
    slot->nextNumber = 0;
    slot->selected = -1;
    return true;
}

bool TCueListManager::GetSelected(int32_t& index) const {
    const Slot* slot = current();
    if (!slot) return false;
    index = slot->selected;
    return true;
}

bool TCueListManager::SetSelected(int32_t index) {
    Slot* slot = current();
    // -1 is accepted and means no selection.
    if (!slot || index < -1 || index >= static_cast<int32_t>(slot->list.size())) return false;
    slot->selected = index;
    return true;
}

bool TCueListManager::GetTitles(TTitleList& titles) const {
    return guarded([&] {
        titles = FTitles;
        return true;
    });
}

// --- sorting and merging ---

void TCueListManager::sortList(Slot& slot, int32_t column) {
    auto& list = slot.list;
    // Name, kind and description compare by the GB18030 keys built once per item. Column 1 is the
    // start, 2 the end, and any other column, 3 included, the length.
    const bool text = column == 0 || column == 4 || column == 5;
    std::vector<std::string> keys;
    if (text) {
        Gb18030Encoder encoder;
        for (const TCueItem& cue : list)
            keys.push_back(encoder.key(column == 0 ? cue.Name : column == 4 ? cue.Kind : cue.Description));
    }
    auto compare = [&](size_t a, size_t b) {
        if (text) return keys[a].compare(keys[b]);
        auto field = [column](const TCueItem& c) {
            return column == 1 ? c.StartPos : column == 2 ? c.EndPos : c.Length;
        };
        return compareNumbers(field(list[a]), field(list[b]));
    };
    // The exchange order decides where equal items end up: kept exactly, no std::sort.
    const size_t n = list.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // For each position i the items from the end back to i+1 are checked, and each
        // out-of-order one is swapped into i at once. The keys move with their items, and the
        // selection moves with its item.
        for (size_t j = n - 1; j > i; --j) {
            const int c = compare(i, j);
            // Ascending keeps the pair when item i is not above item j, descending when it is not
            // below.
            if (FSortDescending ? c >= 0 : c <= 0) continue;
            std::swap(list[i], list[j]);
            if (text) std::swap(keys[i], keys[j]);
            if (slot.selected == int32_t(i))
                slot.selected = int32_t(j);
            else if (slot.selected == int32_t(j))
                slot.selected = int32_t(i);
        }
    }
}

bool TCueListManager::Sort(int32_t column) {
    Slot* slot = current();
    if (!slot || slot->list.empty()) return false;
    // Sorting the same column again reverses the direction, while a new column starts ascending.
    // This happens even for a column out of range.
    FSortDescending = column == FSortColumn ? !FSortDescending : false;
    // A column outside 0..5 is not sorted but still returns true and becomes the last sorted
    // column.
    const bool ok = column < 0 || column >= kColumnCount || guarded([&] {
                        sortList(*slot, column);
                        return true;
                    });
    FSortColumn = column;
    return ok;
}

bool TCueListManager::Merge(const std::vector<int32_t>& indexes, const std::string& name) {
    Slot* slot = current();
    if (!slot || indexes.empty()) return false;
    const auto count = static_cast<int32_t>(slot->list.size());
    for (int32_t i : indexes)
        if (i < 0 || i >= count) return false;
    return guarded([&] {
        // First and last are the first and last indexes as passed, not the lowest and highest.
        const TCueItem& first = slot->list[indexes.front()];
        const TCueItem& last = slot->list[indexes.back()];
        // The merged cue spans the smallest start to the largest end of the chosen cues: 10..20
        // with 15..40 gives 10..40, length 30.
        uint32_t start = UINT32_MAX, end = 0;
        for (int32_t i : indexes) {
            start = std::min(start, static_cast<uint32_t>(slot->list[i].StartPos));
            end = std::max(end, static_cast<uint32_t>(slot->list[i].EndPos));
        }
        TCueItem merged;
        merged.Name = name.empty() ? "M-" + first.Name + "-" + last.Name : name;
        merged.StartPos = static_cast<int32_t>(start);
        merged.EndPos = static_cast<int32_t>(end);
        merged.Length = static_cast<int32_t>(end - start);
        merged.Kind = first.Kind;
        merged.Description = first.Description;
        int32_t index = 0;
        // The chosen cues are removed, duplicates counted once, and the merged cue is appended at
        // the end of the list.
        return deleteItems(*slot, indexes) && add(*slot, merged, index);
    });
}

// --- cue-list files ---

void TCueListManager::fileError(const std::string& text) {
    prompts_.message(kErrorCaption, QString::fromStdString(text), PromptIcon::Error);
}

bool TCueListManager::saveToFile(Slot& slot, const std::string& fileName) {
    // An empty list or empty name leaves the file untouched. Otherwise the name is recorded before
    // writing, even if the write fails.
    if (slot.list.empty() || fileName.empty()) return false;
    slot.fileName = fileName;
    return guarded([&] {
        IniFile ini(fileName);
        // The section is erased first so the keys of a longer earlier list do not stay behind.
        ini.eraseSection(kCueListSection);
        bool ok = ini.writeInteger(kCueListSection, "LastNumber", slot.nextNumber);
        // Writing stops at the first write that fails, and the file is then not updated.
        for (size_t i = 0; ok && i < slot.list.size(); ++i) {
            const TCueItem& cue = slot.list[i];
            const auto n = static_cast<int32_t>(i);
            ok = ini.writeString(kCueListSection, cueKey(n, 0), cueNameToFile(cue.Name)) &&
                 ini.writeInteger(kCueListSection, cueKey(n, 1), cue.StartPos) &&
                 ini.writeInteger(kCueListSection, cueKey(n, 2), cue.EndPos) &&
                 ini.writeInteger(kCueListSection, cueKey(n, 3), cue.Length) &&
                 ini.writeString(kCueListSection, cueKey(n, 4), oneLine(cue.Kind)) &&
                 ini.writeString(kCueListSection, cueKey(n, 5), oneLine(cue.Description));
        }
        std::string why;
        // updateFile puts the contents on disk; why carries its reason for a failure into the
        // error box.
        if (ok && ini.updateFile(&why)) return true;
        fileError("无法保存标记列表文件：" + fileName + (why.empty() ? "" : "\n" + why));
        return false;
    });
}

bool TCueListManager::SaveToFile(const std::string& fileName) {
    Slot* slot = current();
    return slot && saveToFile(*slot, fileName);
}

int32_t TCueListManager::readCues(const IniFile& ini, TCueList& cues) {
    auto problem = [&](int32_t n, const char* what) {
        lastLoadProblems_.push_back("标记 " + std::to_string(n) + "：" + what);
    };
    // Cues are read from key 0 up, stopping at the first missing or bare end marker name. A
    // rejected cue is skipped but still counts, so the number returned is the first index not
    // read.
    int32_t n = 0;
    for (; n < INT32_MAX; ++n) {
        TCueItem cue;
        cue.Name = ini.readString(kCueListSection, cueKey(n, 0), kEndOfList);
        if (cue.Name == kEndOfList) break;
        cue.Name = cueNameFromFile(std::move(cue.Name));
        if (!readPosition(ini, cueKey(n, 1), cue.StartPos)) {
            problem(n, "开始位置缺少或无效，未读入");
            continue;
        }
        if (!readPosition(ini, cueKey(n, 2), cue.EndPos)) {
            problem(n, "结束位置缺少或无效，未读入");
            continue;
        }
        if (cue.EndPos < cue.StartPos) {
            problem(n, "结束位置在开始位置之前，未读入");
            continue;
        }
        // A missing length is worked out quietly; a damaged one is worked out and reported.
        if (!readPosition(ini, cueKey(n, 3), cue.Length)) {
            if (ini.valueExists(kCueListSection, cueKey(n, 3))) problem(n, "长度无效，已按结束位置减开始位置计算");
            cue.Length = cue.EndPos - cue.StartPos;
        }
        cue.Kind = ini.readString(kCueListSection, cueKey(n, 4), "");
        cue.Description = ini.readString(kCueListSection, cueKey(n, 5), "");
        cues.push_back(std::move(cue));
    }
    return n;
}

// Keys of cues after the one that ended the list, and keys written twice, are not read: say so.
void TCueListManager::reportUnreadKeys(const IniFile& ini, int32_t stoppedAt) {
    std::set<std::string> seen;
    std::set<int64_t> unread;
    for (const std::string& key : ini.readSection(kCueListSection)) {
        std::string folded = key;
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (!seen.insert(folded).second) lastLoadProblems_.push_back("键 " + key + " 重复，只读入第一个值");
        int64_t n = -1;
        const char* end = key.data() + key.size();
        const auto [p, ec] = std::from_chars(key.data(), end, n);
        if (ec == std::errc() && p != end && *p == '-' && n >= stoppedAt) unread.insert(n);
    }
    if (!unread.empty())
        lastLoadProblems_.push_back("标记 " + std::to_string(stoppedAt) + " 没有名称或名称为“" + kEndOfList +
                                    "”，从它起的 " + std::to_string(unread.size()) + " 个标记未读入");
}

void TCueListManager::showLoadProblems(const std::string& fileName) {
    if (lastLoadProblems_.empty()) return;
    std::string text = "标记列表文件“" + fileName + "”中有无效的内容：";
    for (size_t i = 0; i < lastLoadProblems_.size() && i < kProblemsShown; ++i) text += "\n" + lastLoadProblems_[i];
    if (lastLoadProblems_.size() > kProblemsShown) text += "\n……";
    prompts_.message(kRemindCaption, QString::fromStdString(text), PromptIcon::Warning);
}

// Problems of the previous load are dropped even when this call fails at once. An unreadable file
// leaves the slot untouched.
bool TCueListManager::LoadFromFile(const std::string& fileName) {
    Slot* slot = current();
    lastLoadProblems_.clear();
    if (!slot || fileName.empty()) return false;
    return guarded([&] {
        IniFile ini(fileName);
        if (ini.loadState() == IniFile::LoadState::Unreadable) {
            fileError("无法读取标记列表文件：" + fileName);
            return false;
        }
        int32_t next = 0;
        // A missing LastNumber is quietly 0; one present but invalid is reported and also taken as
        // 0.
        if (ini.valueExists(kCueListSection, "LastNumber") && !readPosition(ini, "LastNumber", next))
            lastLoadProblems_.push_back("LastNumber 无效，已按 0 处理");
        TCueList cues;
        // Cues are read first, so the unread keys can be counted from the index where reading
        // stopped.
        reportUnreadKeys(ini, readCues(ini, cues));
        slot->nextNumber = next;
        slot->fileName = fileName;
        slot->list = std::move(cues);
        slot->selected = -1;
        // The warning comes only after the new list is in place.
        showLoadProblems(fileName);
        return true;
    });
}

// --- the recording's list ---

bool TCueListManager::RecordAdd(const TCueItem& item, int32_t& index) { return add(FRecord, item, index); }

bool TCueListManager::RecordClear() {
    // Always succeeds, as the recording's list always exists.
    FRecord.list.clear();
    FRecord.nextNumber = 0;
    FRecord.selected = -1;
    return true;
}

bool TCueListManager::RecordDeleteRange(int32_t first, int32_t last) { return deleteRange(FRecord, first, last); }

bool TCueListManager::RecordDeleteItems(const std::vector<int32_t>& indexes) { return deleteItems(FRecord, indexes); }

bool TCueListManager::RecordGetList(TCueList& list) const {
    return guarded([&] {
        list = FRecord.list;
        return true;
    });
}

bool TCueListManager::RecordGetItem(int32_t index, TCueItem& item) const { return getItem(FRecord, index, item); }

bool TCueListManager::RecordSetItem(int32_t index, const TCueItem& item) { return setItem(FRecord, index, item); }

int32_t TCueListManager::RecordGetCount() const { return static_cast<int32_t>(FRecord.list.size()); }

bool TCueListManager::RecordSaveToFile(const std::string& fileName) { return saveToFile(FRecord, fileName); }

// Also clears the recording's file name and selection.
void TCueListManager::RecordReset() { FRecord = Slot{}; }

bool TCueListManager::MoveRecordListToCurrent() {
    Slot* slot = current();
    if (!slot) return false;
    // The whole slot is copied, so the current document also takes the recording's number,
    // selection and file name.
    const bool ok = guarded([&] {
        *slot = FRecord;
        return true;
    });
    // The recording's list is reset even when the copy failed; with no current slot it is left as
    // it was.
    RecordReset();
    return ok;
}

} // namespace velmor
