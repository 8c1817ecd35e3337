/*
 * Tests systemInfoTexts, detectHyperThreading and TDlgSysInfo with RecordedFacts supplying CPUID
 * leaves, affinity masks and machine files. A final run on this machine must leave the thread's
 * affinity as it was.
 */
#include "Cpu.h"
#include "SysInfoTexts.h"
#include "TDlgSysInfo.h"
#include "THyperThreadingInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace velmor;
using platform::CpuidRegisters;

namespace {

// Packs four characters in memory order into one register value, the way CPUID returns vendor and
// brand text.
uint32_t text4(const char* s) {
    uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
}

// A recorded processor: leaves by number; leaf 1's EBX carries the APIC ID of the processor bound last.
struct RecordedFacts : SystemFacts {
    std::map<uint32_t, CpuidRegisters> leaves;
    std::map<uint64_t, uint8_t> apicByProcessor;
    // Both masks cover processors 1 and 2; bound is the last mask passed to bindTo, and is 0
    // before any binding.
    uint64_t process = 0b11, system = 0b11, bound = 0;
    std::vector<uint64_t> bindings;
    int processors = 2;
    std::map<platform::MachineText, std::string> files;

    // Leaf 1 EAX 0x000306C3 decodes to family 6, model 0x3C = 60 (extended model 3, model C) and
    // stepping 3. ECX bit 0 reports SSE3, and EBX bits 16–23 carry the logical count.
    static RecordedFacts intel(uint32_t edx1, int logical) {
        RecordedFacts f;
        f.leaves[0] = {0xB, text4("Genu"), text4("ntel"), text4("ineI")};
        f.leaves[1] = {0x000306C3, static_cast<uint32_t>(logical) << 16, 0x1, edx1};
        return f;
    }
    // Sets leaf 0 with max 0xD and leaf 1 EDX with bits 23, 25 and 26 (MMX, SSE, SSE2). Extended
    // leaf 0x80000001 takes EDX as given.
    static RecordedFacts amd(uint32_t extEdx) {
        RecordedFacts f;
        f.leaves[0] = {0xD, text4("Auth"), text4("cAMD"), text4("enti")};
        f.leaves[1] = {0x00A20F12, 0, 0, (1u << 23) | (1u << 25) | (1u << 26)};
        f.leaves[0x80000000] = {0x80000001, 0, 0, 0};
        f.leaves[0x80000001] = {0, 0, 0, extEdx};
        return f;
    }

    std::optional<CpuidRegisters> cpuid(uint32_t leaf, uint32_t) override {
        auto it = leaves.find(leaf);
        if (it == leaves.end()) return std::nullopt;
        CpuidRegisters r = it->second;
        // operator[] gives APIC ID 0 to any processor without an entry, including bound = 0 before
        // any binding.
        if (leaf == 1) r.ebx |= static_cast<uint32_t>(apicByProcessor[bound]) << 24;
        return r;
    }
    std::optional<uint64_t> processAffinity() override { return process; }
    std::optional<uint64_t> systemAffinity() override { return system; }
    bool bindTo(uint64_t mask) override {
        bindings.push_back(mask);
        bound = mask;
        return true;
    }
    void yield() override {}
    int processorCount() override { return processors; }
    // A file never set reads as empty.
    std::string machineText(platform::MachineText which) override { return files[which]; }
};

constexpr uint32_t kHT = 1u << 28;

} // namespace

TEST(SysInfo, HyperThreadingStates) {
    struct Case {
        const char* name;
        uint32_t edx;
        int logical;
        uint64_t systemMask;
        uint8_t apic1, apic2;
        const char* status;
        const char* physical;
        const char* logicalText;
    } cases[] = {
        {"not capable", 0, 2, 0b11, 0, 1, "不支持", "2", "1"},
        {"enabled", kHT, 2, 0b11, 0, 1, "已启用", "1", "2"},
        {"supported, not in use", kHT, 2, 0b11, 0, 2, "支持但未启用", "2", "2"},
        {"one per package", kHT, 1, 0b11, 0, 1, "被禁止", "2", "1"},
        {"masks differ", kHT, 2, 0b1111, 0, 1, "无法检测", "-1", "2"},
        {"no logical count", kHT, 0, 0b11, 0, 1, "无法检测", "2", "0"},
    };
    // In the enabled case, APIC IDs 0 and 1 with Mask 0xFE give logical ID 1 on the second
    // processor, so 2 processors / 2 per package shows 1 physical. With APIC ID 2 the logical ID
    // is 0, so status 3 keeps 2. A system mask 0b1111 unlike the process mask 0b11 gives -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedFacts f = RecordedFacts::intel(c.edx, c.logical);
        f.system = c.systemMask;
        f.apicByProcessor = {{1, c.apic1}, {2, c.apic2}};
        auto t = systemInfoTexts(f);
        EXPECT_EQ(t["LBHyperThreading"], c.status);
        EXPECT_EQ(t["LBPhysicalCPUCount"], c.physical);
        EXPECT_EQ(t["LBLogicalCPUCount"], c.logicalText);
        // After the walk, the last binding is the process mask, which gives the affinity back.
        if (!f.bindings.empty()) { EXPECT_EQ(f.bindings.back(), f.process) << "affinity given back"; }
    }
    EXPECT_STREQ(hyperThreadingStatusText(7), "否");
}

TEST(SysInfo, ProcessorTextsByVendor) {
    // Leaf 1 EDX bits 23, 25, 26 and 28 give LBFeature 0x16800000; extended EDX bit 29 gives
    // 20000000 and Intel EM64T.
    RecordedFacts intel = RecordedFacts::intel((1u << 23) | (1u << 25) | (1u << 26) | kHT, 2);
    intel.leaves[0x80000000] = {0x80000004, 0, 0, 0};
    intel.leaves[0x80000001] = {0, 0, 0, 1u << 29};
    // Spreads 48 brand bytes over leaves 0x80000002–4, 16 per leaf; the leading spaces do not
    // appear in LBCPUName.
    const char brand[49] = "  Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz\0\0\0\0\0\0";
    for (uint32_t i = 0; i < 3; ++i) {
        const char* p = brand + 16 * i;
        intel.leaves[0x80000002 + i] = {text4(p), text4(p + 4), text4(p + 8), text4(p + 12)};
    }
    // cpuinfo's 1999.999 MHz shows rounded as 2000 MHz.
    intel.files[platform::MachineText::CpuInfo] = "processor : 0\ncpu MHz\t\t: 1999.999\n";
    auto t = systemInfoTexts(intel);
    EXPECT_EQ(t["LBCPUIDT"], "GenuineIntel");
    EXPECT_EQ(t["LBVendor"], "Intel");
    EXPECT_EQ(t["LBCPUName"], "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
    EXPECT_EQ(t["LBFamily"], "6");
    EXPECT_EQ(t["LBMode"], "60");
    EXPECT_EQ(t["LBStepping"], "3");
    EXPECT_EQ(t["LBFeature"], "16800000");
    EXPECT_EQ(t["LBExtendFeature"], "20000000");
    EXPECT_EQ(t["LBMMX"], "是");
    EXPECT_EQ(t["LBKNI"], "SSE3");
    EXPECT_EQ(t["LB64Bit"], "Intel EM64T");
    EXPECT_EQ(t["LB3DNOW"], "否");
    EXPECT_EQ(t["LBSpeed"], "2000 MHz");

    struct AmdCase {
        uint32_t ext;
        const char *mmx, *x64, *now;
    } amdCases[] = {
        {(1u << 22) | (1u << 29) | (1u << 30) | (1u << 31), "AMD Extended MMX", "AMD x64", "Extended 3DNOW"},
        {1u << 31, "是", "否", "3DNOW"},
        {0, "是", "否", "否"},
    };
    // Extended EDX bit 22 gives AMD Extended MMX, bit 29 gives AMD x64, bit 30 with 31 gives
    // Extended 3DNOW and bit 31 alone gives 3DNOW. The empty bindings show that no processor was
    // bound.
    for (const AmdCase& c : amdCases) {
        RecordedFacts amd = RecordedFacts::amd(c.ext);
        // 2800000 kHz from the frequency file shows as 2800 MHz.
        amd.files[platform::MachineText::MaxFrequencyKHz] = "2800000\n";
        auto a = systemInfoTexts(amd);
        EXPECT_EQ(a["LBMMX"], c.mmx);
        EXPECT_EQ(a["LB64Bit"], c.x64);
        EXPECT_EQ(a["LB3DNOW"], c.now);
        EXPECT_EQ(a["LBKNI"], "SSE2");
        EXPECT_EQ(a["LBHyperThreading"], "否") << "hyper-threading is looked for on Intel only";
        EXPECT_EQ(a["LBPhysicalCPUCount"], "1");
        EXPECT_EQ(a["LBSpeed"], "2800 MHz");
        EXPECT_TRUE(amd.bindings.empty());
    }
}

TEST(SysInfo, MemoryFiguresAndLeaf16Frequency) {
    RecordedFacts f = RecordedFacts::intel(0, 1);
    f.leaves[0x16] = {3400, 3900, 100, 0};
    // Raising leaf 0 EAX to 0x16 makes leaf 0x16 readable, and its EAX of 3400 gives the speed.
    f.leaves[0].eax = 0x16;
    // LBFree is MemAvailable over MemTotal, 2000000 / 8000000 = 25%, not MemFree; Committed_AS
    // gives the swap file size.
    f.files[platform::MachineText::MemInfo] =
        "MemTotal:        8000000 kB\nMemFree:  100 kB\nMemAvailable:    2000000 kB\n"
        "Committed_AS:    3000000 kB\n";
    auto t = systemInfoTexts(f);
    EXPECT_EQ(t["LBMemory"], "8000000K");
    EXPECT_EQ(t["LBSwapFileSize"], "3000000K");
    EXPECT_EQ(t["LBFree"], "25%");
    EXPECT_EQ(t["LBSpeed"], "3400 MHz");
    EXPECT_EQ(t["LBKNI"], "SSE3");
    EXPECT_EQ(t["LBMMX"], "否");
}

TEST(SysInfo, ThisMachineShowsItselfAndKeepsItsAffinity) {
    // On the real machine, showing runs FormShow, and the detection's bindings must leave the
    // thread's affinity unchanged.
    auto before = platform::threadAffinity();
    TDlgSysInfo dialog;
    dialog.show();
    EXPECT_TRUE(QRegularExpression("^\\d+ MHz$").match(dialog.label("LBSpeed")->text()).hasMatch())
        << dialog.label("LBSpeed")->text().toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+K$").match(dialog.label("LBMemory")->text()).hasMatch());
    EXPECT_NE(dialog.label("LBMemory")->text(), "0K");
#if defined(__x86_64__)
    // A CPUID vendor string is 12 characters.
    EXPECT_EQ(dialog.label("LBCPUIDT")->text().size(), 12);
    EXPECT_FALSE(dialog.label("LBCPUName")->text().isEmpty());
#endif
    EXPECT_EQ(platform::threadAffinity(), before);
    int help = 0;
    QObject::connect(&dialog, &TDlgSysInfo::helpRequested, [&](int context) { help = context; });
    dialog.ButtonHelp->click();
    EXPECT_EQ(help, 1104);
}
