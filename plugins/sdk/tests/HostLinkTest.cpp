// The host-service wrappers of the SDK against a scripted host: what each one sends, and how a refusal or a missing
// host reaches the plug-in.
#include "HostLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using velmor::sdk::HostLink;

namespace {

// Script for the fake host: refusal switches, and a log of every service and size it was sent.
struct ScriptedHost {
    bool refuse = false;
    bool nilBlock = false; // answers hsGetMem with success but no block
    std::vector<int32_t> services;
    std::vector<int32_t> sizes;
    TWaveBlockRecord lastBlock{};
};

// Records each call before deciding, so refused calls appear in the log too; with refuse set every
// service answers 1 and changes nothing.
extern "C" void scriptedService(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
    auto& host = *static_cast<ScriptedHost*>(context);
    host.services.push_back(service);
    host.sizes.push_back(*size);
    *result = host.refuse ? 1 : 0;
    if (host.refuse) return;
    switch (service) {
    case hsGetMem:
        *data = host.nilBlock || *size == 0 ? nullptr : std::malloc(size_t(*size));
        break;
    case hsReallocMem:
        *data = std::realloc(*data, size_t(*size));
        break;
    case hsFreeMem:
        std::free(*data);
        break;
    case hsReadBlock:
    case hsWriteBlock:
        host.lastBlock = *static_cast<TWaveBlockRecord*>(*data);
        break;
    case hsGetTempFileName: {
        auto& rec = *static_cast<TGetTempFileNameRecord*>(*data);
        // For prefix QZ_, count 5 and extension TMP this gives /tmp/QZ_AAAAA.TMP.
        rec.FileName = "/tmp/" + rec.Prefix.str() + std::string(size_t(rec.Count), 'A') + "." + rec.Extension.str();
        break;
    }
    case hsGetPlayState:
        *static_cast<int32_t*>(*data) = plsPlaying;
        break;
    default:
        break;
    }
}

// A nil script gives a record without a callback, for the no-host case.
THostPluginInterfaceRecord recordFor(ScriptedHost* host) {
    THostPluginInterfaceRecord rec{};
    rec.HostCallback = host ? scriptedService : nullptr;
    rec.Context = host;
    return rec;
}

TEST(HostLink, MemoryIsTheHostsAndSizesOutsideTheContractNeverReachIt) {
    ScriptedHost script;
    const HostLink host(recordFor(&script));
    // block starts non-nil to show that a size-0 allocation sets it to nil.
    void* block = &script;
    EXPECT_TRUE(host.AllocateHostMemory(block, 0));
    EXPECT_EQ(block, nullptr);
    ASSERT_TRUE(host.AllocateHostMemory(block, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(host.reallocateHostMemory(block, 1 << 20));
    void* kept = block;
    script.refuse = true;
    // The refused resize is still sent and logged, which is why hsReallocMem appears twice below.
    EXPECT_FALSE(host.reallocateHostMemory(block, 1 << 21));
    EXPECT_EQ(block, kept) << "a refused resize keeps the old block";
    script.refuse = false;
    host.freeHostMemory(block);
    EXPECT_EQ(block, nullptr);
    host.freeHostMemory(block); // nil: nothing sent
    // The second free of a nil block sends nothing, so hsFreeMem appears once.
    EXPECT_EQ(script.services, (std::vector<int32_t>{hsGetMem, hsGetMem, hsReallocMem, hsReallocMem, hsFreeMem}));

    script.services.clear();
    // -1 and INT32_MAX + 1 fall outside the contract's 32-bit size and are rejected before any
    // service is sent.
    for (int64_t size : {int64_t(-1), int64_t(INT32_MAX) + 1}) {
        block = &script;
        EXPECT_FALSE(host.AllocateHostMemory(block, size));
        EXPECT_EQ(block, nullptr);
    }
    EXPECT_TRUE(script.services.empty());
    script.nilBlock = true;
    // With nilBlock set, the host answers success for 8 bytes but gives no address.
    EXPECT_FALSE(host.AllocateHostMemory(block, 8)) << "success without a block is no block";
    script.nilBlock = false;
    script.refuse = true;
    EXPECT_FALSE(host.AllocateHostMemory(block, 8));
    EXPECT_EQ(block, nullptr);
}

TEST(HostLink, RecordsCarryTheirFieldsAndRefusalsBecomeFailures) {
    ScriptedHost script;
    const HostLink host(recordFor(&script));
    char buffer[4];
    EXPECT_TRUE(host.ReadBlock(3, 4096, buffer));
    EXPECT_EQ(script.lastBlock.WaveIndex, 3);
    EXPECT_EQ(script.lastBlock.Position, 4096u);
    EXPECT_EQ(script.lastBlock.Buffer, buffer);
    // The template call sends the record's own size.
    EXPECT_EQ(script.sizes.back(), int32_t(sizeof(TWaveBlockRecord)));
    EXPECT_TRUE(host.WriteBlock(3, 0, buffer));
    EXPECT_EQ(host.tempFileName("QZ_", 5, "TMP"), "/tmp/QZ_AAAAA.TMP");
    EXPECT_EQ(host.playState(), plsPlaying);

    script.refuse = true;
    EXPECT_FALSE(host.ReadBlock(3, 0, buffer));
    EXPECT_FALSE(host.WriteBlock(3, 0, buffer));
    EXPECT_EQ(host.tempFileName("QZ_", 5, "TMP"), "");
    EXPECT_EQ(host.playState(), 0);

    // Without a host callback every service fails and nothing is called.
    const HostLink none(recordFor(nullptr));
    void* block = &script;
    EXPECT_FALSE(none.AllocateHostMemory(block, 8));
    EXPECT_FALSE(none.ReadBlock(1, 0, buffer));
    EXPECT_EQ(none.tempFileName("QZ_", 5, "TMP"), "");
    // call() returns 1 without a callback, the contract's failure.
    EXPECT_EQ(none.call(hsPurgeUndo, block), 1);
    none.processMessages();
    // These return nothing; without a callback they send nothing.
    none.notifyFileExtraInformation(1, "8000Hz,1 Channels,8 Bits");
}

} // namespace
