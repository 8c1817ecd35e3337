// Reverse's work buffer against a host in memory: asked only for a temporary-file document, given back on every
// path once the dialog has closed, and a refusal shown as "内存不足!" with prFailed and no dialog.
#include "ContractHost.h"
#include "ModalAnswer.h"
#include "TDlgInvertReverse.h"
#include "TestFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace velmor;
using namespace velmor::filters;
using velmor::filters::test::ContractHost;
using velmor::test::whenModal;

// Counts how many times the host was asked for memory.
int getMemCalls(const ContractHost& host) {
    int n = 0;
    for (const ContractHost::Service& s : host.services) n += s.service == hsGetMem;
    return n;
}

TEST(ReverseWorkBuffer, TakenForAFileDocumentOnlyAndAlwaysGivenBack) {
    velmor::test::TestFolder folder("reverse-memory");
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    struct Case {
        const char* name;
        uint32_t window;
        const char* button;
        int32_t result;
    };
    const Case cases[] = {{"file, OK", 12, "BtnOK", prOK},
                          {"file, cancel", 12, "BtnCancel", prCancelled},
                          {"memory, OK", 0, "BtnOK", prOK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 12-byte window makes this a file document of 16 stereo 16-bit frames. A window of 0
        // keeps it in memory.
        ContractHost host(data, 2, 16, c.window);
        ContractHost::current = &host;
        TDlgReverse dialog;
        whenModal([&](QWidget* w) { w->findChild<QPushButton*>(c.button)->click(); });
        EXPECT_EQ(dialog.Execute(&ContractHost::progressProc, &host.doc, &host, &ContractHost::hostProc,
                                 folder.str("velmor")),
                  c.result);
        // Work memory is asked for once, and only for the file document.
        EXPECT_EQ(getMemCalls(host), c.window ? 1 : 0);
        // Whatever was taken is given back whether OK or Cancel closed the dialog.
        EXPECT_EQ(host.memoryHeld, 0);
        // After OK the whole document is reversed, so the first byte is 60, the start of the last
        // 4-byte frame. A cancel leaves it at 0.
        EXPECT_EQ(host.data()[0], c.result == prOK ? 60 : 0);
    }
}

TEST(ReverseWorkBuffer, ARefusalShowsOutOfMemoryAndNoDialog) {
    velmor::test::TestFolder folder("reverse-refused");
    ContractHost host(std::vector<uint8_t>(64, 5), 2, 16, 12);
    // The host refuses every request for memory.
    host.refuseMemory = true;
    ContractHost::current = &host;
    TDlgReverse dialog;
    QString text, caption;
    bool dialogShown = false;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Any modal window that is not a message box would be the effect's dialog.
        dialogShown = box == nullptr;
        if (!box) return;
        text = box->text();
        caption = box->windowTitle();
        box->accept();
    });
    EXPECT_EQ(
        dialog.Execute(&ContractHost::progressProc, &host.doc, &host, &ContractHost::hostProc, folder.str("velmor")),
        prFailed);
    EXPECT_EQ(text, "内存不足!");
    EXPECT_EQ(caption, "错误");
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(host.memoryHeld, 0);
    // The run ends before any progress is reported.
    EXPECT_TRUE(host.progress.empty());
}

} // namespace
