#pragma once
// The cue-list page of the main window: the active document's cue list (the document manager's TCueListManager) as
// a six-column list, an edit area for the selected cue, its tool bar and pop-up, and the two questions around a
// document's life: the offer to open "<file>.vmk" after an open, and the offer to save the cues before a close. The
// edit area starts covered, so its fields are made when it is first uncovered.
//
// Rules kept here:
//  - A cue field commits once, on Enter or when it loses the focus; Escape reloads the fields from the cue. While a
//    field has the focus the editing shortcuts of the window (Delete, the cursor and selection keys, select to play
//    position) are taken away, so typing does not edit the wave; they come back however the field closes.
//  - The offer and the save question honour the "no more" options; ticking "no more" stores the answer given.
//  - AskSaveCueList never empties the list: a document's cues go only when the document has really closed (the
//    document manager clears the slot then), so a cancelled close keeps them.
//  - A cue file is saved under the suggested name "<document>.vmk" without a question; another name asks first.
//    A chosen name without the extension ".vmk" gets it, so a cue list never lands on the audio file itself.
// Failures of the cue-list manager show its plain boxes ("添加出错！", ...) titled with the application's name.

#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace velmor {

class SidePageHost;
class TCueListManager;

class TabSheetCueList : public QWidget {
    Q_OBJECT
public:
    explicit TabSheetCueList(SidePageHost& host, QWidget* parent = nullptr);
    ~TabSheetCueList() override;

    QToolBar* ToolBar() const { return ToolBarCueList; }
    QMenu* Popup() const { return PopupMenuCueList; }
    // Connects the page's catalogue rows; then covers the edit area (Edit once).
    void ConnectCommands();
    // Column titles and field labels from the cue-list manager.
    void SetTitles();
    void RefreshCueView();
    // The page, its tool bar, menu and pop-up follow whether a document is active.
    void RefreshStates(bool active);

    // After-open step: when "<fileName>.vmk" exists, offer to open it.
    void OfferCueList(const QString& fileName);
    // Before the active document closes: offer to save a non-empty cue list.
    void AskSaveCueList();
    static QString SuggestedCueFile(const QString& documentFile);
    // The first entry of the type box: the type a new cue gets.
    static QString DefaultCueType();

    void MItemCueListOpenClick();
    bool MItemCueListSaveAsClick();
    void MItemCueListAddClick();
    void MItemCueListDeleteClick();
    void MItemCueListEditClick();
    void MItemCueListMergeClick();
    void MItemCueListClearClick();
    void SelectAllRows(bool select);
    void ListViewCueListClick();
    void ListViewCueListColumnClick(int column);
    void ListViewCueListDblClick();

    bool CueEditorShown = true;
    bool CueEditing = false;
    bool CueEditClosing = false;
    bool CueEditCancelled = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildEditFields();
    TCueListManager* cues() const;
    std::vector<int32_t> selectedRows() const;
    // 1 (open or save) or 0, from the "no more" options or the question.
    int answerWithNoMore(const QString& text);
    void failure(const QString& text);
    void fillEditArea();
    QWidget* fieldOf(QObject* watched) const;
    void cueFieldEnter();
    void cueFieldClose(QWidget* field, bool cancelled);
    void commitField(int tag, const QString& text);
    void suspendShortcuts();
    void restoreShortcuts();

    SidePageHost& host_;
    QToolBar* ToolBarCueList = nullptr;
    QTreeWidget* ListViewCueList = nullptr;
    QWidget* PanelCueEdit = nullptr;
    QLineEdit* EditCueStart = nullptr;
    QLineEdit* EditCueEnd = nullptr;
    QLineEdit* EditCueRange = nullptr;
    QLineEdit* EditCueName = nullptr;
    QLineEdit* EditCueComment = nullptr;
    QComboBox* ComboBoxCueType = nullptr;
    QMenu* PopupMenuCueList = nullptr;
};

} // namespace velmor
