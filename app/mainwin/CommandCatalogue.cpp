/*
 * Holds the fixed table of every main-window command and a second table that maps instance-socket
 * macro names to command rows, and hands both out as read-only spans with linear lookups by name.
 * Rows are built at compile time: small helpers pack a key plus modifiers into the int that
 * Shortcut stores, and each handler is a pointer to a TFormMain member. Many handlers are `bound`
 * instantiations that fix an argument (an edit or view operation, a key move, a clipboard slot, a
 * page name), so one window method serves a whole family of rows. A macro row names its command by
 * the row's Name string rather than by pointer, so a macro is resolved in two steps: findMacro
 * gives the Command name, and findCommand turns that name into a row and its handler. Both tables
 * live in static storage, so the spans and row pointers handed out stay valid for the whole run.
 */
#include "CommandCatalogue.h"

#include "TFormMain.h"
#include "TWaveObjectManager.h"

#include <QKeyCombination>

#include <array>

namespace velmor {

namespace {

// Packs a bare key with no modifier into Qt's combined int form. NoModifier adds no bits, so
// K(Qt::Key_F12) equals the plain Qt::Key_F12 value. A row that wants no shortcut writes the
// literal 0 instead of calling any helper, and the header treats 0 as "none".
constexpr int K(Qt::Key key) { return QKeyCombination(key).toCombined(); }
// Ctrl plus key. toCombined ORs the modifier bits into the key code, so C(Qt::Key_N) equals
// int(Qt::ControlModifier) | int(Qt::Key_N). Left and right arrows therefore give different
// shortcuts for different modifiers: K(Key_Left) moves the position, S(Key_Left) extends the
// selection and C(Key_Left) pans the view.
constexpr int C(Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key).toCombined(); }
// Shift plus key. The selection rows use it alongside K on the same key, for example
// S(Qt::Key_Home) "select to start" beside K(Qt::Key_Home) "go to start". The two stay distinct
// because the Shift bit differs.
constexpr int S(Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key).toCombined(); }
// Shift and Ctrl together. This keeps, for example, SC(Qt::Key_V) (paste as new file) separate
// from C(Qt::Key_V) (paste), and SC(Qt::Key_A) (select view) separate from C(Qt::Key_A) (select
// all). When adding a row, check that its combined value is not already used by another row in the
// table.
constexpr int SC(Qt::Key key) { return QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, key).toCombined(); }
// Adds Qt's KeypadModifier, which makes the combination match only the numeric-pad key. The zoom
// rows built with N(Key_Plus), N(Key_Minus) and N(Key_Asterisk) therefore answer to the keypad
// keys and not to the same characters on the main keyboard.
constexpr int N(Qt::Key key) { return QKeyCombination(Qt::KeypadModifier, key).toCombined(); }

using G = CommandGroup;
using W = TFormMain;

// Help pages beside the program.
constexpr char kMailListPage[] = "addtomaillist.html";
// Each page name is a named constexpr char array rather than a literal written in the row. The
// rows pass these names as template arguments to `bound<&W::OpenProgramPage, ...>`, and a string
// literal cannot be a template argument, whereas the address of a named array can. A new help page
// needs its own array declared here, before the table that uses it.
constexpr char kLinksPage[] = "Urls.html";
constexpr char kFaqPage[] = "faq.html";
constexpr char kLicensePage[] = "License.html";
constexpr char kReadmePage[] = "readme.html";
// The only page name here that is not an HTML file. It is handed to OpenProgramPage exactly as
// written, extension included, in the same way as the other page names.
constexpr char kTutorialPage[] = "tutorial.pdf";

// clang-format off
const CommandRow kRows[] = {
    // File
    {"MItemFileNew", "新建(&N)...", C(Qt::Key_N), "document-new", "MenuFile", "ToolButtonFileNew", "ToolBarFile", "PPMFile/PPMItemNew", G::Always, &W::bound<&W::MItemFileNewClick, true>},
    {"MItemFileOpen", "打开(&O)...", C(Qt::Key_O), "document-open", "MenuFile", "ToolButtonFileOpen", "ToolBarFile", "PPMFile/PPMItemOpen", G::Always, &W::MItemFileOpenClick},
    {"MItemFileSave", "保存(&S)", C(Qt::Key_S), "document-save", "MenuFile", "ToolButtonFileSave", "ToolBarFile", "PPMFile/PPMItemSave", G::File, &W::MItemFileSaveClick},
    {"MItemFileSaveAs", "另存为(&A)...", K(Qt::Key_F12), "document-save-as", "MenuFile", "ToolButtonFileSaveAs", "ToolBarFile", "PPMFile/PPMItemSaveAs", G::File, &W::MItemFileSaveAsClick},
    {"MItemFileClose", "关闭(&C)", C(Qt::Key_F4), "document-close", "MenuFile", "ToolButtonFileClose", "ToolBarFile", "PPMFile/PPMItemClose", G::File, &W::MItemFileCloseClick},
    {"MItemFileCloseAllExceptCurrent", "关闭其它(&H)", 0, "", "MenuFile", "", "", "PPMFile/PPMItemCloseAllExceptCurrent", G::File, &W::MItemFileCloseAllExceptCurrentClick},
    {"MItemFileCloseAll", "全部关闭(&L)", 0, "", "MenuFile", "ToolButtonFileCloseAll", "ToolBarFile", "PPMFile/PPMItemCloseAll", G::File, &W::MItemFileCloseAllClick},
    {"MItemFileReload", "重新打开(&E)", 0, "view-refresh", "MenuFile", "", "", "", G::File, &W::MItemFileReloadClick},
    {"MItemFileSep1", "-", 0, "", "MenuFile", "", "", "", G::Always},
    {"MItemFileInfo", "文件信息(&I)...", C(Qt::Key_I), "document-properties", "MenuFile", "", "", "", G::File, &W::MItemFileInfoClick},
    {"MItemFilePrintSetup", "打印设置(&T)...", 0, "", "MenuFile", "", "", "", G::Always, &W::MItemFilePrintSetupClick},
    {"MItemFilePrint", "打印(&P)...", 0, "document-print", "MenuFile", "", "", "", G::File, &W::MItemFilePrintClick},
    {"MItemFileSep2", "-", 0, "", "MenuFile", "", "", "", G::Always},
    {"MItemFileRecentList", "最近文件(&R)", 0, "", "MenuFile", "", "", "", G::Always},
    {"MItemFileExit", "退出(&X)", 0, "application-exit", "MenuFile", "", "", "", G::Always, &W::MItemFileExitClick},
    // Edit
    {"MItemEditUndo", "撤消(&U)", C(Qt::Key_Z), "edit-undo", "MenuEdit", "ToolButtonEditUndo", "ToolBarEdit", "PPMWavShape/PPMItemUndo", G::Edit, &W::MItemEditUndoClick},
    {"MItemEditRedo", "恢复撤消(&R)", C(Qt::Key_R), "edit-redo", "MenuEdit", "ToolButtonEditRedo", "ToolBarEdit", "PPMWavShape/PPMItemRedo", G::Edit, &W::MItemEditRedoClick},
    {"MItemEditRepeatFilter", "重复(&T)[]", K(Qt::Key_F2), "", "MenuEdit", "", "", "", G::Edit, &W::MItemEditRepeatFilterClick},
    {"MItemEditEnableURM", "关闭撤销/恢复", 0, "", "MenuEdit", "", "", "", G::Edit, &W::MItemEditEnableURMClick},
    {"MItemEditFlushURMData", "清空撤销数据(&E)", 0, "", "MenuEdit", "", "", "", G::Edit, &W::MItemEditFlushURMDataClick},
    {"MItemEditSep1", "-", 0, "", "MenuEdit", "", "", "", G::Always},
    {"MItemEditCut", "剪切(&T)", C(Qt::Key_X), "edit-cut", "MenuEdit", "ToolButtonEditCut", "ToolBarEdit", "PPMWavShape/PPMItemCut", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::Cut, true>},
    {"MItemEditCopy", "复制(&C)", C(Qt::Key_C), "edit-copy", "MenuEdit", "ToolButtonEditCopy", "ToolBarEdit", "PPMWavShape/PPMItemCopy", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::Copy, false>},
    {"MItemEditPaste", "粘贴(&P)", C(Qt::Key_V), "edit-paste", "MenuEdit", "ToolButtonEditPaste", "ToolBarEdit", "PPMWavShape/PPMItemPaste", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::Paste, true>},
    {"MItemEditPasteMix", "混合粘贴(&M)", C(Qt::Key_M), "", "MenuEdit", "ToolButtonEditPasteMix", "ToolBarEdit", "PPMWavShape/PPMItemPasteMix", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::PasteMix, true>},
    {"MItemEditDelete", "删除(&D)", K(Qt::Key_Delete), "edit-delete", "MenuEdit", "ToolButtonEditDelete", "ToolBarEdit", "PPMWavShape/PPMItemDelete", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::Delete, true>},
    {"MItemEditTrimLeft", "删左(&L)", SC(Qt::Key_L), "", "MenuEdit", "", "", "PPMWavShape/PPMItemTrimLeft", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::TrimLeft, true>},
    {"MItemEditTrimRight", "删右(&R)", SC(Qt::Key_R), "", "MenuEdit", "", "", "PPMWavShape/PPMItemTrimRight", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::TrimRight, true>},
    {"MItemEditPasteToNew", "粘贴为新文件(&N)", SC(Qt::Key_V), "", "MenuEdit", "ToolButtonEditPasteToNew", "ToolBarEdit", "PPMWavShape/PPMItemPasteToNew", G::Edit, &W::MItemEditPasteToNewClick},
    {"MItemEditCopyToNew", "复制为新文件(&W)", SC(Qt::Key_C), "", "MenuEdit", "", "", "PPMWavShape/PPMItemCopyToNew", G::Edit, &W::bound<&W::editOp, &TWaveObjectManager::CopyToNew, true>},
    {"MItemEditSep2", "-", 0, "", "MenuEdit", "", "", "", G::Always},
    {"MItemEditSelectAll", "全选", C(Qt::Key_A), "edit-select-all", "MenuEdit", "ToolButtonEditSelectAll", "ToolBarPosition", "PPMWavShape/PPMItemSelectAll", G::Edit, &W::MItemEditSelectAllClick},
    {"MItemEditSelectView", "选择浏览窗", SC(Qt::Key_A), "", "MenuEdit", "ToolButtonEditSelectView", "ToolBarPosition", "", G::Edit, &W::MItemEditSelectViewClick},
    {"MItemEditSelectInvert", "反选", S(Qt::Key_I), "", "MenuEdit", "ToolButtonEditSelectInvert", "ToolBarPosition", "", G::Edit, &W::MItemEditSelectInvertClick},
    {"MItemEditPositionLeft", "左移", K(Qt::Key_Left), "", "MenuEdit", "", "", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::PositionLeft>},
    {"MItemEditPositionRight", "右移", K(Qt::Key_Right), "", "MenuEdit", "", "", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::PositionRight>},
    {"MItemEditPositionHome", "到开头", K(Qt::Key_Home), "go-first", "MenuEdit", "ToolButtonEditPositionHome", "ToolBarPosition", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::PositionHome>},
    {"MItemEditPositionEnd", "到结尾", K(Qt::Key_End), "go-last", "MenuEdit", "ToolButtonEditPositionEnd", "ToolBarPosition", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::PositionEnd>},
    {"MItemEditSelectLeft", "向左选定", S(Qt::Key_Left), "", "MenuEdit", "", "", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::SelectLeft>},
    {"MItemEditSelectRight", "向右选定", S(Qt::Key_Right), "", "MenuEdit", "", "", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::SelectRight>},
    {"MItemEditSelectHome", "选到开头", S(Qt::Key_Home), "", "MenuEdit", "ToolButtonEditSelectHome", "ToolBarPosition", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::SelectHome>},
    {"MItemEditSelectEnd", "选到结尾", S(Qt::Key_End), "", "MenuEdit", "ToolButtonEditSelectEnd", "ToolBarPosition", "", G::Edit, &W::bound<&W::moveByKey, W::KeyMove::SelectEnd>},
    {"MItemEditSep3", "-", 0, "", "MenuEdit", "", "", "", G::Always},
    {"MItemEditClipboard1", "剪贴板&1", C(Qt::Key_1), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 1>},
    {"MItemEditClipboard2", "剪贴板&2", C(Qt::Key_2), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 2>},
    {"MItemEditClipboard3", "剪贴板&3", C(Qt::Key_3), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 3>},
    {"MItemEditClipboard4", "剪贴板&4", C(Qt::Key_4), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 4>},
    {"MItemEditClipboard5", "剪贴板&5", C(Qt::Key_5), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 5>},
    {"MItemEditClipboard6", "剪贴板&6", C(Qt::Key_6), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 6>},
    {"MItemEditClipboard7", "剪贴板&7", C(Qt::Key_7), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 7>},
    {"MItemEditClipboard8", "剪贴板&8", C(Qt::Key_8), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 8>},
    {"MItemEditClipboard9", "剪贴板&9", C(Qt::Key_9), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 9>},
    {"MItemEditClipboard10", "剪贴板1&0", C(Qt::Key_0), "", "SubMenuEditClipboard", "", "", "", G::Always, &W::bound<&W::MItemEditClipboardClick, 10>},
    {"MItemClipFormat", "剪贴板1:(无数据)", 0, "", "MenuEdit", "", "", "", G::Always},
    {"MItemEditFlushClipboard", "清空剪贴板(&F)", 0, "", "MenuEdit", "", "", "", G::Always, &W::MItemEditFlushClipboardClick},
    // View
    {"MItemViewZoomIn", "放大(&I)", N(Qt::Key_Plus), "zoom-in", "MenuView", "ToolButtonViewZoomIn", "ToolBarView", "PopupMenuHRuller/PPMHRullerZoomIn", G::View, &W::bound<&W::viewOp, &WaveObjectView::ZoomIn>},
    {"MItemViewZoomOut", "缩小(&O)", N(Qt::Key_Minus), "zoom-out", "MenuView", "ToolButtonViewZoomOut", "ToolBarView", "PopupMenuHRuller/PPMHRullerZoomOut", G::View, &W::bound<&W::viewOp, &WaveObjectView::ZoomOut>},
    {"MItemViewDisplayAll", "全部显示(&A)", K(Qt::Key_Insert), "zoom-original", "MenuView", "ToolButtonViewDisplayAll", "ToolBarView", "PopupMenuHRuller/PPMHRullerDisplayAll", G::View, &W::bound<&W::viewOp, &WaveObjectView::DisplayAll>},
    {"MItemViewFitScreen", "选区满屏(&F)", N(Qt::Key_Asterisk), "zoom-fit-best", "MenuView", "ToolButtonViewFitScreen", "ToolBarView", "PopupMenuHRuller/PPMHRullerFitScreen", G::View, &W::bound<&W::viewOp, &WaveObjectView::FitScreen>},
    {"MItemVerticalZoomIn", "垂直放大", K(Qt::Key_PageUp), "", "MenuView", "ToolButtonViewVerticalZoomIn", "ToolBarView", "PopupMenuVRuller/PPMVRullerZoomIn", G::View, &W::bound<&W::viewOp, &WaveObjectView::VerticalZoomIn>},
    {"MItemVerticalZoomOut", "垂直缩小", K(Qt::Key_PageDown), "", "MenuView", "ToolButtonViewVerticalZoomOut", "ToolBarView", "PopupMenuVRuller/PPMVRullerZoomOut", G::View, &W::bound<&W::viewOp, &WaveObjectView::VerticalZoomOut>},
    {"MItemViewVerticalZoomAll", "垂直全部显示", 0, "", "MenuView", "", "", "PopupMenuVRuller/PPMVRullerZoomAll", G::View, &W::MItemViewVerticalZoomAllClick},
    {"MItemViewVerticalReset", "垂直复位", 0, "", "MenuView", "", "", "PopupMenuVRuller/PPMVRullerReset", G::View, &W::MItemViewVerticalResetClick},
    {"MItemViewToBegin", "到开头(&B)", C(Qt::Key_Home), "go-first", "MenuView", "ToolButtonViewToBegin", "ToolBarView", "PopupMenuHRuller/PPMHRullerToBegin", G::View, &W::bound<&W::viewOp, &WaveObjectView::ViewToBegin>},
    {"MItemViewToEnd", "到结尾(&E)", C(Qt::Key_End), "go-last", "MenuView", "ToolButtonViewToEnd", "ToolBarView", "PopupMenuHRuller/PPMHRullerToEnd", G::View, &W::bound<&W::viewOp, &WaveObjectView::ViewToEnd>},
    {"MItemViewPanLeft", "左移视图", C(Qt::Key_Left), "", "MenuView", "", "", "PopupMenuHRuller/PPMHRullerPanLeft", G::View, &W::MItemViewPanLeftClick},
    {"MItemViewPanRight", "右移视图", C(Qt::Key_Right), "", "MenuView", "", "", "PopupMenuHRuller/PPMHRullerPanRight", G::View, &W::MItemViewPanRightClick},
    {"MItemViewPanUp", "上移视图", C(Qt::Key_Up), "", "MenuView", "", "", "PopupMenuVRuller/PPMVRullerPanUp", G::View, &W::MItemViewPanUpClick},
    {"MItemViewPanDown", "下移视图", C(Qt::Key_Down), "", "MenuView", "", "", "PopupMenuVRuller/PPMVRullerPanDown", G::View, &W::MItemViewPanDownClick},
    {"MItemViewScale1", "10:1", 0, "", "SubMenuViewScale", "", "", "", G::View, &W::bound<&W::MItemViewScaleClick, 1>},
    {"MItemViewScale2", "5:1", 0, "", "SubMenuViewScale", "", "", "", G::View, &W::bound<&W::MItemViewScaleClick, 2>},
    {"MItemViewScale3", "1:1", 0, "", "SubMenuViewScale", "", "", "", G::View, &W::bound<&W::MItemViewScaleClick, 3>},
    {"MItemViewScale4", "1:10", 0, "", "SubMenuViewScale", "", "", "", G::View, &W::bound<&W::MItemViewScaleClick, 4>},
    {"MItemViewScale5", "1:100", 0, "", "SubMenuViewScale", "", "", "", G::View, &W::bound<&W::MItemViewScaleClick, 5>},
    {"MItemViewScale6", "1:1000", 0, "", "SubMenuViewScale", "", "", "", G::View, &W::bound<&W::MItemViewScaleClick, 6>},
    // Media
    {"MItemMediaPlay", "播放(&P)", C(Qt::Key_P), "media-playback-start", "MenuMedia", "ToolButtonMediaPlay", "ToolBarMedia", "", G::Media, &W::MItemMediaPlayClick},
    {"MItemMediaPause", "暂停播放(&U)", C(Qt::Key_U), "media-playback-pause", "MenuMedia", "ToolButtonMediaPause", "ToolBarMedia", "", G::Media, &W::MItemMediaPauseClick},
    {"MItemMediaStop", "停止播放(&S)", C(Qt::Key_T), "media-playback-stop", "MenuMedia", "ToolButtonMediaStop", "ToolBarMedia", "", G::Media, &W::MItemMediaStopClick},
    {"MItemMediaRecord", "录音(&R)...", 0, "media-record", "MenuMedia", "ToolButtonMediaRecord", "ToolBarMedia", "", G::Always, &W::MItemMediaRecordClick},
    {"MItemMediaSelectEnd", "选择到播放位置(&C)", K(Qt::Key_QuoteLeft), "", "MenuMedia", "", "", "", G::Media, &W::MItemMediaSelectEndClick},
    {"MItemMediaAddPositionToCue", "播放位置作为标记(&M)", K(Qt::Key_F4), "", "MenuMedia", "", "", "", G::Media, &W::MItemMediaAddPositionToCueClick},
    // Cue list
    {"MItemCueListOpen", "打开(&O)...", 0, "document-open", "MenuCueList", "ToolButtonCueListOpen", "ToolBarCueList", "", G::CueList},
    {"MItemCueListSaveAs", "另存为(&A)...", 0, "document-save-as", "MenuCueList", "ToolButtonCueListSave", "ToolBarCueList", "", G::CueList},
    {"MItemCueListSep1", "-", 0, "", "MenuCueList", "", "", "", G::Always},
    {"MItemCueListAdd", "添加(&F)", 0, "list-add", "MenuCueList", "ToolButtonCueListAdd", "ToolBarCueList", "", G::CueList},
    {"MItemCueListDelete", "删除(&R)", 0, "list-remove", "MenuCueList", "ToolButtonCueListDelete", "ToolBarCueList", "PopupMenuCueList/PPMItemCueListDelete", G::CueList},
    {"MItemCueListEdit", "编辑(&E)", 0, "document-properties", "MenuCueList", "ToolButtonCueListEdit", "ToolBarCueList", "PopupMenuCueList/PPMItemCueListEdit", G::CueList},
    {"MItemCueListMerge", "合并(&M)", 0, "format-join-node", "MenuCueList", "ToolButtonCueListMerge", "ToolBarCueList", "PopupMenuCueList/PPMItemCueListMerge", G::CueList},
    {"MItemCueListClear", "全部清除(&L)", 0, "edit-clear", "MenuCueList", "ToolButtonCueListClear", "ToolBarCueList", "", G::CueList},
    {"PPMItemCueListFilesSelectAll", "全部选定(&A)", 0, "", "", "", "", "PopupMenuCueList/PPMItemCueListFilesSelectAll", G::CueList},
    {"PPMItemCueListFilesSelectNone", "全部不选(&N)", 0, "", "", "", "", "PopupMenuCueList/PPMItemCueListFilesSelectNone", G::CueList},
    // Favorites
    {"MItemFavoriteAdd", "添加文件(&F)...", 0, "list-add", "MenuFavorite", "ToolButtonFavoriteAdd", "ToolBarFavorite", "", G::Always},
    {"MItemFavoriteAddCurrent", "添加当前文件(&U)", 0, "document-new", "MenuFavorite", "ToolButtonFavoriteAddCurrent", "ToolBarFavorite", "", G::Always},
    {"MItemFavoriteAddAll", "添加已打开的文件(&R)", 0, "document-multiple", "MenuFavorite", "ToolButtonFavoriteAddAll", "ToolBarFavorite", "", G::Always},
    {"MItemFavoriteAddFolder", "添加指定的文件夹(&S)...", 0, "folder-new", "MenuFavorite", "ToolButtonFavoriteAddFolder", "ToolBarFavorite", "", G::Always},
    {"MItemFavoriteSep1", "-", 0, "", "MenuFavorite", "", "", "", G::Always},
    {"MItemFavoriteRemoveSelected", "删除选中项目(&D)", 0, "list-remove", "MenuFavorite", "ToolButtonFavoriteRemoveSelected", "ToolBarFavorite", "", G::Always},
    {"MItemFavoriteOpenSelected", "打开选中的文件(&O)...", 0, "document-open", "MenuFavorite", "ToolButtonFavoriteOpenSelected", "ToolBarFavorite", "PopupMenuFavoriteFiles/PPMItemFavoriteOpenSelected", G::Always},
    {"PPMItemFavoriteAdd", "添加(&A)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteAdd", G::Always},
    {"PPMItemFavoriteAddCurrent", "添加当前文件(&C)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteAddCurrent", G::Always},
    {"PPMItemFavoriteAddAll", "添加所有文件(&L)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteAddAll", G::Always},
    {"PPMItemFavoriteAddFolder", "添加文件夹(&F)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteAddFolder", G::Always},
    {"PPMItemFavoriteRemoveSelected", "删除(&D)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteRemoveSelected", G::Always},
    {"PPMItemFavoriteFilesSelectAll", "全部选定(&A)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteFilesSelectAll", G::Always},
    {"PPMItemFavoriteFilesSelectNone", "全部不选(&N)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteFilesSelectNone", G::Always},
    {"PPMItemFavoriteFilesSelectInvert", "反向选择(&I)", 0, "", "", "", "", "PopupMenuFavoriteFiles/PPMItemFavoriteFilesSelectInvert", G::Always},
    // Workspace
    {"MItemProjectNew", "新建(&N)", 0, "document-new", "MenuProject", "ToolButtonProjectNew", "ToolBarProject", "PopupMenuProject/PPMItemProjectNew", G::Always},
    {"MItemProjectOpen", "打开(&O)...", 0, "document-open", "MenuProject", "ToolButtonProjectOpen", "ToolBarProject", "", G::Always},
    {"MItemProjectSave", "保存(&S)", 0, "document-save", "MenuProject", "ToolButtonProjectSave", "ToolBarProject", "", G::Always},
    {"MItemProjectSaveAs", "另存为(&A)...", 0, "document-save-as", "MenuProject", "ToolButtonProjectSaveAs", "ToolBarProject", "", G::Always},
    {"MItemProjectClose", "关闭(&C)", 0, "document-close", "MenuProject", "ToolButtonProjectClose", "ToolBarProject", "", G::Always},
    {"MItemProjectSep1", "-", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectAdd", "添加文件(&F)...", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectAddCurrent", "添加当前文件(&U)", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectAddAll", "添加已打开的文件(&R)", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectAddFolder", "添加指定的文件夹(&S)...", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectAddGroup", "添加分组(&G)...", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectSep2", "-", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectRemoveItem", "删除选中项目(&D)", 0, "", "MenuProject", "", "", "", G::Always},
    {"MItemProjectOpenSelected", "打开选中的文件(&O)...", 0, "", "MenuProject", "", "", "PopupMenuProject/PPMItemProjectOpenSelected", G::Always},
    {"PPMItemProjectOpen", "打开文件(&P)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectOpen", G::Always},
    {"PPMItemProjectAdd", "添加(&A)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectAdd", G::Always},
    {"PPMItemProjectAddCurrent", "添加当前文件(&C)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectAddCurrent", G::Always},
    {"PPMItemProjectAddAll", "添加所有文件(&L)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectAddAll", G::Always},
    {"PPMItemProjectAddFolder", "添加文件夹(&F)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectAddFolder", G::Always},
    {"PPMItemProjectAddGroup", "添加组(&G)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectAddGroup", G::Always},
    {"PPMItemProjectRemoveItem", "删除(&D)", 0, "", "", "", "", "PopupMenuProject/PPMItemProjectRemoveItem", G::Always},
    // Tools, options, help
    {"MItemOptionsMixer", "系统混音器(&M)", K(Qt::Key_F11), "audio-volume-high", "MenuTools", "ToolButtonToolsMixer", "ToolBarTools", "", G::Always, &W::MItemOptionsMixerClick},
    {"MItemToolsConfigure", "配置菜单内容(&C)...", 0, "", "MenuTools", "", "", "", G::Always, &W::MItemToolsConfigureClick},
    {"MItemToolsLine", "-", 0, "", "MenuTools", "", "", "", G::Always},
    {"MItemOptionsSettings", "设置(&S)...", 0, "preferences-system", "MenuOptions", "", "", "", G::Always, &W::MItemOptionsSettingsClick},
    {"MItemOptionsDeviceInfo", "音频设备选择(&I)...", 0, "", "MenuOptions", "", "", "", G::Always, &W::MItemOptionsDeviceInfoClick},
    {"MItemOptionsInstall", "软件安装(&F)...", 0, "", "MenuOptions", "", "", "", G::Always, &W::MItemOptionsInstallClick},
    {"MItemOptionsClearRecentList", "清空最近文件列表", 0, "", "MenuOptions", "", "", "", G::Always, &W::MItemOptionsClearRecentListClick},
    {"MItemHelpContent", "帮助内容(&C)", K(Qt::Key_F1), "help-contents", "MenuHelp", "ToolButtonHelpContent", "ToolBarHelp", "", G::Always, &W::MItemHelpContentClick},
    {"MItemHelpSysInfo", "系统信息(&I)...", 0, "", "MenuHelp", "", "", "", G::Always, &W::MItemHelpSysInfoClick},
    {"MItemHelpACMInfo", "ACM信息(&X)...", 0, "", "MenuHelp", "", "", "", G::Always, &W::MItemHelpACMInfoClick},
    {"MItemHelpHomepage", "访问主页(&H)", 0, "", "MenuHelp", "", "", "", G::Always, &W::MItemHelpHomepageClick},
    {"MItemHelpMailToAuthor", "写信给作者(&M)", 0, "", "MenuHelp", "", "", "", G::Always, &W::MItemHelpMailToAuthorClick},
    {"MItemHelpAddToMailList", "订阅最新消息(&L)...", 0, "", "MenuHelp", "", "", "", G::Always, &W::bound<&W::OpenProgramPage, kMailListPage>},
    {"MItemHelpCheckUpdate", "检查新版本(&U)...", 0, "", "MenuHelp", "", "", "", G::Always, &W::MItemHelpCheckUpdateClick},
    {"MItemHelpViewFriendlyLink", "友情链接", 0, "", "MenuHelp", "", "", "", G::Always, &W::bound<&W::OpenProgramPage, kLinksPage>},
    {"MItemHelpViewFAQ", "常见问题", 0, "", "MenuHelp", "", "", "", G::Always, &W::bound<&W::OpenProgramPage, kFaqPage>},
    {"MItemHelpViewLicense", "许可协议", 0, "", "MenuHelp", "", "", "", G::Always, &W::bound<&W::OpenProgramPage, kLicensePage>},
    {"MItemHelpViewReadme", "自述文件", 0, "", "MenuHelp", "", "", "", G::Always, &W::bound<&W::OpenProgramPage, kReadmePage>},
    {"MItemHelpViewTutorial", "入门教程", 0, "", "MenuHelp", "", "", "", G::Always, &W::bound<&W::OpenProgramPage, kTutorialPage>},
    {"MItemHelpSep1", "-", 0, "", "MenuHelp", "", "", "", G::Always},
    {"MItemHelpAbout", "关于(&A)...", 0, "help-about", "MenuHelp", "ToolButtonHelpAbout", "ToolBarHelp", "", G::Always, &W::MItemHelpAboutClick},
    // Plug-in pages
    {"PPMItemShowEffectName", "显示效果名", 0, "", "", "", "", "PopupMenuEffectButtons/PPMItemShowEffectName", G::Always, &W::bound<&W::PPMEffectNameClick, true>},
    {"PPMItemHideEffectName", "不显示效果名", 0, "", "", "", "", "PopupMenuEffectButtons/PPMItemHideEffectName", G::Always, &W::bound<&W::PPMEffectNameClick, false>},
    // Status bar
    {"PPMItemShowDiskFree", "显示硬盘剩余空间(&S)", 0, "", "", "", "", "PPMDisplay/PPMItemShowDiskFree", G::Always, &W::bound<&W::PPMDisplayItemClick, true>},
    {"PPMItemShowFileSize", "显示当前文件大小(&F)", 0, "", "", "", "", "PPMDisplay/PPMItemShowFileSize", G::Always, &W::bound<&W::PPMDisplayItemClick, false>},
};
// clang-format on

} // namespace

// Returns the whole table; the array converts implicitly to a span of every row, in the order the
// rows are written. The table has static storage, so the span can be kept for the life of the
// program. Separator rows (Caption "-") and rows with a null Handler appear in it too. Callers
// that only want runnable commands must filter on Handler themselves.
std::span<const CommandRow> commandCatalogue() { return kRows; }

// Linear scan over the table, about 150 rows, comparing names exactly and case-sensitively. The
// first row whose Name matches is returned, so if two rows ever shared a Name the later one could
// never be found by name. An empty or unknown name matches no row, because every row has a
// non-empty Name.
const CommandRow* findCommand(const QString& name) {
    // QLatin1String only wraps the row's char pointer, so no QString is built for each row during
    // the scan. The comparison is exact because every Name in the table is plain ASCII. Captions
    // hold Chinese text and could not be compared this way, which is one reason lookups go by Name
    // and never by Caption.
    for (const CommandRow& row : kRows)
        if (name == QLatin1String(row.Name)) return &row;
    // Reached when no row matches. The pointer returned is null, and a caller must check it before
    // using the row's fields or its Handler.
    return nullptr;
}

} // namespace velmor

namespace velmor {

namespace {

// Maps each macro the instance socket carries to the Name of a command row. At present the table
// has one entry, in which "LOAD" runs the MItemFileOpen row. The Command string must equal a row's
// Name exactly, character for character. Nothing here checks that link at compile time, so
// renaming a command row means updating this table to match.
const MacroRow kMacros[] = {
    {"LOAD", "MItemFileOpen"},
};

} // namespace

// Returns every macro row in written order, currently a single entry. As with the command table,
// the array has static storage, so the returned span never dangles and can be stored freely.
std::span<const MacroRow> macroCatalogue() { return kMacros; }

// Same linear, exact-match scan as findCommand, but over the macro table. The match is
// case-sensitive, so "load" does not find the "LOAD" row. The result gives only the target
// command's name; turning it into a handler takes a further findCommand lookup.
const MacroRow* findMacro(const QString& macro) {
    // Compares through a non-owning Latin-1 view of the row's Macro string. This is exact because
    // the macro names are ASCII.
    for (const MacroRow& row : kMacros)
        if (macro == QLatin1String(row.Macro)) return &row;
    // An unknown macro gives null. A caller must check for that before reading the row's Command
    // field.
    return nullptr;
}

} // namespace velmor
