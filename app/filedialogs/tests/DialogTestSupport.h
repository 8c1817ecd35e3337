/*
 * child looks up a widget by object name and records a test failure naming the widget when it is
 * not found; click and type find their widget through child. DocumentLists owns the 23 text lists,
 * exposes pointers to them in refs in the form Execute expects, and disposes of them when it is
 * destroyed.
 */
#pragma once
// Small helpers of the file-dialog tests: widgets by object name, and a document's 23 information lists.

#include "WaveObjectView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velmor::test {

// The failure is recorded with EXPECT, so the test keeps running and the pointer returned may be
// null.
template <typename W = QWidget> W* child(const QWidget* dialog, const char* name) {
    W* w = dialog->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}
inline void click(const QWidget* dialog, const char* name) { child<QAbstractButton>(dialog, name)->click(); }
inline void type(const QWidget* dialog, const char* name, const QString& text) {
    child<QLineEdit>(dialog, name)->setText(text);
}

// A document's lists as the manager hands them out.
class DocumentLists {
public:
    // Each refs entry points into this object's own array.
    DocumentLists() {
        for (int i = 0; i < kFileInfoListCount; ++i) refs[i] = &lists_[i];
    }
    ~DocumentLists() {
        for (VTextList& l : lists_) l.dispose();
    }
    // Copying is disabled because a copy's refs would point into the original's lists.
    DocumentLists(const DocumentLists&) = delete;
    DocumentLists& operator=(const DocumentLists&) = delete;

    // The list is cleared first, so the given lines replace what was there.
    void set(int index, const std::vector<std::string>& lines) {
        lists_[index].clear();
        for (const std::string& line : lines) lists_[index].add(line);
    }
    std::vector<std::string> get(int index) const {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < lists_[index].Count; ++i) lines.emplace_back(lists_[index].get(i));
        return lines;
    }

    InfoListRefs refs{};

private:
    std::array<VTextList, kFileInfoListCount> lists_{};
};

} // namespace velmor::test
