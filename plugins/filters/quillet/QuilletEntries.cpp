// The effect library: 24 processing entries, one per effect, all described, answered and run from one table.
#include "MakeFileVersionString.h"
#include "PlugInEntry.h"
#include "PluginExports.h"
#include "ProgramPaths.h"
#include "TDlg3DExpand.h"
#include "TDlgCompand.h"
#include "TDlgDCBias.h"
#include "TDlgEcho.h"
#include "TDlgEmphasis.h"
#include "TDlgFade.h"
#include "TDlgInvertReverse.h"
#include "TDlgPanning.h"
#include "TDlgPassFilter.h"
#include "TDlgSilence.h"
#include "TDlgSilenceKiller.h"
#include "TDlgSimpleTone.h"
#include "TDlgStatics.h"
#include "TDlgStereoMix.h"
#include "TDlgVolume.h"
#include "TNoDialogPublicFilter.h"

#include <QWidget>

#include <array>
#include <string>

namespace velmor::filters {

namespace {

using sdk::EntryHandlers;
using sdk::ExecuteCall;

// What the host shows of one effect, and how the effect runs.
struct FilterEntry {
    // Used only by about(), where it becomes part of the about box's name. describe() does not
    // pass it to the host.
    const char* effectName; // the export name without "PluginEntryDlg"
    // describe() copies each text from here through glyphName unchanged into the matching field of
    // the host's description record.
    const char* menuGroup;
    const char* menuCaption;
    const char* menuHint;
    const char* aboutCaption;
    const char* toolButtonHint;
    const char* glyphName;
    // Either runTool or runDialog for the effect's class. executeEntry calls it with the host's
    // call and returns its result unchanged.
    int32_t (*execute)(ExecuteCall& call);
};

// Runs an effect without a parent window. A new Tool is built for every call and destroyed when
// Execute returns, so nothing carries over between runs. The three channel exchanges in kEntries
// use this path.
template <class Tool> int32_t runTool(ExecuteCall& call) {
    Tool tool;
    return tool.Execute(call.rec.ProgressCallback, call.wave, call.rec.Context, call.rec.HostCallback,
                        call.rec.HostExeName.str());
}

template <class Dialog> int32_t runDialog(ExecuteCall& call) {
    Dialog dialog;
    // The parent is set only when the host passes a window. Passing the dialog's own flags keeps
    // it a separate window, because the one-argument setParent would reset the flags and embed the
    // dialog in the parent.
    if (auto* parent = static_cast<QWidget*>(call.rec.ParentWindow)) dialog.setParent(parent, dialog.windowFlags());
    return dialog.Execute(call.rec.ProgressCallback, call.wave, call.rec.Context, call.rec.HostCallback,
                          call.rec.HostExeName.str());
}

const std::array<FilterEntry, 24> kEntries{{
    {"Volume", "功率调节", "调节音量...", "以百分比或分贝调节音量", "关于音量调节...", "调节音量", "VOLUME",
     runDialog<TDlgVolume>},
    {"FadeIn", "功率调节", "渐强...", "以百分比或分贝线性调节音量渐强", "关于渐强...", "渐强", "FADEIN",
     runDialog<TDlgFadeIn>},
    {"FadeOut", "功率调节", "渐弱...", "以百分比或分贝线性调节音量渐弱", "关于渐弱...", "渐弱", "FadeOut",
     runDialog<TDlgFadeOut>},
    {"Smooth", "频率调节", "平滑...", "削减尖锐高频分量", "关于平滑...", "平滑", "Smooth", runDialog<TDlgSmooth>},
    {"Hard", "频率调节", "粗糙...", "对尖锐高频分量增益", "关于粗糙...", "粗糙", "Hard", runDialog<TDlgHard>},
    {"Statics", "数据分析", "统计...", "统计音频数据特性", "关于统计...", "统计", "STATICS", runDialog<TDlgStatics>},
    {"3DExpand", "延时", "三维扩展...", "增强音频的三维空间效果", "关于三维扩展...", "三维扩展", "3DExpand",
     runDialog<TDlg3DExpand>},
    {"Silence", "产生", "静音...", "强制或插入静音", "关于静音...", "静音", "SILENCE", runDialog<TDlgSilence>},
    {"Echo", "延时", "回声...", "制造回声效果", "关于回声...", "回声", "ECHO", runDialog<TDlgEcho>},
    {"Invert", "功率调节", "反相...", "将音频数据相位反转", "关于反相...", "反相", "Invert", runDialog<TDlgInvert>},
    {"StereoLRExchange", "立体声", "左右交换", "将左右声道对调", "关于左右交换...", "左右交换", "STEREOL<->R",
     runTool<TDlgStereoLRExchange>},
    {"StereoLOverlayR", "立体声", "左替换右", "用左声道替换右声道", "关于左替换右...", "左替换右", "STEREOL->R",
     runTool<TDlgStereoLOverlayR>},
    {"StereoROverlayL", "立体声", "右替换左", "用右声道替换左声道", "关于右替换左...", "右替换左", "STEREOR->L",
     runTool<TDlgStereoROverlayL>},
    {"StereoLPlusR", "立体声", "左右相加...", "计算左右声道的和值", "关于左右相加...", "左右相加", "StereoL+R",
     runDialog<TDlgStereoLPlusR>},
    {"StereoLMinusR", "立体声", "左减右...", "计算左声道与右声道的差值", "关于左减右...", "左减右", "StereoL-R",
     runDialog<TDlgStereoLMinusR>},
    {"StereoRMinusL", "立体声", "右减左...", "计算右声道与左声道的差值", "关于右减左...", "右减左", "StereoR-L",
     runDialog<TDlgStereoRMinusL>},
    {"Reverse", "功率调节", "反转...", "将音频数据前后翻转", "关于反转...", "反转", "Reverse", runDialog<TDlgReverse>},
    {"Panning", "立体声", "平移...", "立体声音源位移", "关于平移...", "平移", "PANNING", runDialog<TDlgPanning>},
    {"DCBias", "功率调节", "直流偏移...", "调整声音的直流偏移", "关于直流偏移...", "直流偏移", "DCBIAS",
     runDialog<TDlgDCBias>},
    {"Compress", "功率调节", "压缩...", "压缩信号的动态范围", "关于压缩...", "压缩", "COMPRESS",
     runDialog<TDlgCompress>},
    {"Expansion", "功率调节", "扩张...", "伸展信号的动态范围", "关于扩张...", "扩张", "EXPANSION",
     runDialog<TDlgExpansion>},
    {"Emphasis", "频率调节", "强调...", "重读音频", "关于强调...", "强调", "EMPHASIS", runDialog<TDlgEmphasis>},
    {"SimpleTone", "产生", "简单频率发生器...", "产生任意频率的声音", "关于简单频率发生器...", "简单频率发生器",
     "SIMPLETONE", runDialog<TDlgSimpleTone>},
    {"SilenceKiller", "功率调节", "静音消除...", "消除声音中静音区域", "关于静音消除...", "静音消除", "SILNCKILLER",
     runDialog<TDlgSilenceKiller>},
}};

// The file whose version the about box shows. It is found by this fixed name in the host's plug-in
// folder.
constexpr const char* kLibraryFile = "Quillet.so";

void describe(const FilterEntry& e, TPluginInfoRecord& info) {
    // Every entry is a processing effect. With no file type, both of the file fields stay empty.
    info.Flags = pfProcess;
    info.FileTypeDescription = "";
    info.ExtensionMasks = "";
    info.MenuGroup = e.menuGroup;
    info.MenuCaption = e.menuCaption;
    info.MenuHint = e.menuHint;
    info.AboutCaption = e.aboutCaption;
    info.ToolButtonHint = e.toolButtonHint;
    info.GlyphName = e.glyphName;
}

void about(const FilterEntry& e, THostProcAboutData& about) {
    // The library the host installed beside itself, whatever file this code was loaded from.
    const ProgramPaths paths = ProgramPaths::ofHostProgram(about.HostExeName.view());
    std::string version;
    // version starts empty and holds whatever MakeFileVersionString writes into it for the library
    // in the plug-in folder.
    MakeFileVersionString(paths.plugInFolder() + "/" + kLibraryFile, version);
    // The Echo row, for example, gives a name that starts with "PlugIn of Filter Echo".
    about.AboutName = std::string("PlugIn of Filter ") + e.effectName + " for Velmor";
    about.AboutVersion = version;
    about.AboutCopyright = "Copyright (C) The Velmor developers";
    about.AboutComment = "新版本请见 https://velmor.example.org/";
}

// There is one plain function for each index, with its row fixed at compile time. The handlers
// therefore keep no state and can be named as constants in kHandlers.
template <int I> void describeEntry(TPluginInfoRecord& info) { describe(kEntries[I], info); }
template <int I> void aboutEntry(THostProcAboutData& data) { about(kEntries[I], data); }
template <int I> int32_t executeEntry(ExecuteCall& call) { return kEntries[I].execute(call); }

// One constant handler set for each index. The export list below names one set for every index
// from 0 to 23.
template <int I>
constexpr EntryHandlers kHandlers{.describe = describeEntry<I>, .about = aboutEntry<I>, .execute = executeEntry<I>};

} // namespace

} // namespace velmor::filters

using velmor::filters::kHandlers;
using velmor::sdk::entry;

// The count in the signature, the 24 entries listed after it and the size of kEntries are separate
// literals and must stay equal. kEntries[I] uses std::array's unchecked operator[], so any index
// must stay below the array's size.
VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(24))
VLM_PLUGIN_ENTRIES(entry<kHandlers<0>>, entry<kHandlers<1>>, entry<kHandlers<2>>, entry<kHandlers<3>>,
                   entry<kHandlers<4>>, entry<kHandlers<5>>, entry<kHandlers<6>>, entry<kHandlers<7>>,
                   entry<kHandlers<8>>, entry<kHandlers<9>>, entry<kHandlers<10>>, entry<kHandlers<11>>,
                   entry<kHandlers<12>>, entry<kHandlers<13>>, entry<kHandlers<14>>, entry<kHandlers<15>>,
                   entry<kHandlers<16>>, entry<kHandlers<17>>, entry<kHandlers<18>>, entry<kHandlers<19>>,
                   entry<kHandlers<20>>, entry<kHandlers<21>>, entry<kHandlers<22>>, entry<kHandlers<23>>)
