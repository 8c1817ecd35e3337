/*
 * Tests the version ordering, the query's fallback, limits and storage, the dialog's display rules
 * and the library entry, all against a loopback HTTP server with scripted prompts. Each Fixture
 * gets its own folder, server and sources, with the first and second addresses on different paths.
 * The request count on the second path therefore shows whether fallback happened. The library test
 * loads the built UPDATE.so from VELMOR_BIN_DIR.
 */
#include "LoopbackHttpServer.h"
#include "ModalAnswer.h"
#include "Module.h"
#include "ScriptedPrompts.h"
#include "ShellOpen.h"
#include "TDlgCheckUpdate.h"
#include "THyperLink.h"
#include "TUpdateCheckRecord.h"
#include "TestFolder.h"
#include "VersionText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace velmor;
using Answer = test::LoopbackHttpServer::Answer;

namespace {

// Builds an update file with the given Version, a fixed Size of 3.2MB and, by default, four https
// addresses, so each caller changes only the version or the address lines.
QByteArray updateFile(const QByteArray& version, const QByteArray& addresses = "Address1=https://a.example/1\n"
                                                                               "Address2=https://a.example/2\n"
                                                                               "Address3=https://a.example/3\n"
                                                                               "Address4=https://a.example/4\n") {
    return "[velmor]\r\nVersion=" + version + "\r\nSize=3.2MB\r\n" + addresses;
}

struct Fixture {
    test::TestFolder folder{"update"};
    test::LoopbackHttpServer server;
    ScriptedPrompts prompts;
    bool online = true;
    // A 2000 ms limit keeps failing tests short; the tests that exercise timing lower it further.
    UpdateSources sources{server.url("/_velmor/update.ini"), server.url("/tamsel/update.ini"), 2000, 64 * 1024};

    std::unique_ptr<TDlgCheckUpdate> dialog() {
        return std::make_unique<TDlgCheckUpdate>(prompts, QString::fromStdString(folder.str()), sources,
                                                 [this] { return online; });
    }
    QString stored() const {
        QFile f(QString::fromStdString(folder.str("update.ini")));
        // A missing file reads as an empty string, so stored() also shows whether update.ini was
        // ever written.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

void waitWhileChecking(TDlgCheckUpdate& d) {
    QDeadlineTimer deadline(10000);
    while (d.Checking() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(d.Checking());
}

QString state(TDlgCheckUpdate& d) { return d.LBState->text(); }

QStringList visibleLinks(TDlgCheckUpdate& d) {
    QStringList shown;
    for (THyperLink* link : d.HyperLinks)
        if (!link->isHidden()) shown << link->objectName();
    return shown;
}

} // namespace

TEST(VersionText, NumbersCompareByValueAndSuffixesDoNotHideANewerRelease) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Velmor 2.0.0.5", "Velmor 2.0.0.5", 0},
        {"Velmor 2.0.1.0", "Velmor 2.0.0.5", 1},
        {"Velmor 10.0", "Velmor 2.0.0.5", 1},
        {"Velmor 1.9.9.9", "Velmor 2.0.0.5", -1},
        {"Velmor 2.0.0.10 beta", "Velmor 2.0.0.5", 1},
        {"Velmor 2.0.0.10-1", "Velmor 2.0.0.5", 1},
        {"Velmor 2.0.0.4 beta", "Velmor 2.0.0.5", -1},
        {"Velmor 2.0.0.5a", "Velmor 2.0.0.5", 1},
        {"Velmor 2.0.0.05", "Velmor 2.0.0.5", 0},
        {"Velmor 2.0", "Velmor 2.0.0.0", -1},
        {"Other 9.0", "Velmor 2.0.0.5", -1},
        {"", "Velmor 2.0.0.5", -1},
        {"Velmor 99999999999999999999", "Velmor 2.0", 1},
        {"Velmor 100000000000000000000", "Velmor 99999999999999999999", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersionTexts(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Each case is also checked with its arguments swapped, which tests that the result only
        // changes sign.
        EXPECT_EQ(compareVersionTexts(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionText, TheComparisonIsATotalOrder) {
    // The texts mix leading zeros, the empty text, a non-ASCII byte and digit/non-digit
    // boundaries. The loops check reflexivity, swapping and transitivity of both "not newer" and
    // "equal" over all 23 cubed, or 12167, triples.
    const char* texts[] = {"9",
                           "09",
                           "0v",
                           "v",
                           "",
                           "0",
                           "00",
                           "1.0",
                           "1.0.0",
                           "1.0a",
                           "1.a",
                           "a.1",
                           "1-1",
                           "1 1",
                           "Velmor 9",
                           "Velmor",
                           "Velmor 2.0.0.5 beta",
                           "\xff",
                           "1\xff",
                           "10",
                           "1.00",
                           "01.0",
                           "Velmor 10"};
    for (const char* a : texts) {
        EXPECT_EQ(compareVersionTexts(a, a), 0) << a;
        for (const char* b : texts) {
            const int ab = compareVersionTexts(a, b);
            EXPECT_EQ(compareVersionTexts(b, a), -ab) << a << " vs " << b;
            for (const char* c : texts) {
                const int bc = compareVersionTexts(b, c), ac = compareVersionTexts(a, c);
                if (ab <= 0 && bc <= 0) { EXPECT_LE(ac, 0) << a << " <= " << b << " <= " << c; }
                if (ab == 0 && bc == 0) { EXPECT_EQ(ac, 0) << a << " = " << b << " = " << c; }
            }
        }
    }
}

TEST(UpdateCheck, FallsBackToTheSecondAddressAndKeepsTheAnswer) {
    struct Case {
        const char* name;
        std::optional<Answer> first; // nothing: the first address refuses connections
        std::optional<Answer> second;
        bool found;
        int secondRequests;
    } cases[] = {
        {"first answers", Answer{200, updateFile("Velmor 2.0.1.0")}, std::nullopt, true, 0},
        {"404 then 200", Answer{404, "gone"}, Answer{200, updateFile("Velmor 2.0.1.0")}, true, 1},
        {"refused then 200", std::nullopt, Answer{200, updateFile("Velmor 2.0.1.0")}, true, 1},
        {"both fail", Answer{500, "x"}, Answer{404, "x"}, false, 1},
        {"timeout", Answer{200, updateFile("Velmor 2.0.1.0"), {}, 0, true}, Answer{404, "x"}, false, 1},
        {"oversized", Answer{200, QByteArray(100 * 1024, 'a')}, Answer{404, "x"}, false, 1},
        {"garbled", Answer{200, QByteArray("\x01\x02\xff\xfe[[[junk")}, Answer{404, "x"}, false, 1},
        {"no version", Answer{200, "[VELMOR]\nSize=1\n"}, Answer{404, "x"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // 300 ms makes the timeout case fail quickly; every other case answers well within it.
        f.sources.timeoutMs = 300;
        if (c.first)
            f.server.answer("/_velmor/update.ini", *c.first);
        else
            f.sources.first = QUrl("http://127.0.0.1:1/_velmor/update.ini");
        if (c.second) f.server.answer("/tamsel/update.ini", *c.second);
        {
            QFile old(QString::fromStdString(f.folder.str("update.ini")));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // A preset update.ini lets each failing case check that the file is left exactly as it
            // was.
            old.write("[VELMOR]\nVersion=old\n");
        }
        auto d = f.dialog();
        d->FormActivate();
        waitWhileChecking(*d);
        EXPECT_EQ(f.server.requestsFor("/tamsel/update.ini"), c.secondRequests);
        if (c.found) {
            EXPECT_EQ(state(*d), "找到新版本: Velmor 2.0.1.0 3.2MB");
            EXPECT_TRUE(f.stored().contains("Velmor 2.0.1.0"));
        } else {
            EXPECT_TRUE(state(*d).startsWith("查询失败！\n")) << state(*d).toStdString();
            // Being longer than the prefix shows that the failure text includes a reason.
            EXPECT_GT(state(*d).size(), QString("查询失败！\n").size()) << "says why";
            EXPECT_EQ(f.stored(), "[VELMOR]\nVersion=old\n");
        }
        // The busy bar must be hidden after every outcome, success or failure.
        EXPECT_TRUE(d->Animate1->isHidden());
    }
}

TEST(UpdateCheck, AServerThatTricklesIsCutOffWhenTheWholeExchangeTakesTooLong) {
    Fixture f;
    f.sources.timeoutMs = 1000;
    // One byte every 50 ms: about two minutes for the file, and never a pause as long as the limit.
    f.server.answer("/_velmor/update.ini",
                    Answer{200, updateFile("Velmor 3.0") + QByteArray(2000, ';'), {}, 0, false, 50});
    f.server.answer("/tamsel/update.ini",
                    Answer{200, updateFile("Velmor 3.0") + QByteArray(2000, ';'), {}, 0, false, 50});
    auto d = f.dialog();
    d->FormActivate();
    waitWhileChecking(*d);
    EXPECT_TRUE(state(*d).startsWith("查询失败！\n")) << state(*d).toStdString();
    // Both addresses trickle, so the second is cut off too; a single request to its path shows it
    // ran under its own timer.
    EXPECT_EQ(f.server.requestsFor("/tamsel/update.ini"), 1) << "the second address has a limit of its own";
}

TEST(UpdateCheck, FollowsARedirect) {
    Fixture f;
    // The redirect goes to a relative path on the same http server, which NoLessSafeRedirectPolicy
    // allows. Zero requests to the second path show the redirect was followed rather than counted
    // as a failure.
    f.server.answer("/_velmor/update.ini", Answer{302, "", "Location: /moved.ini\r\n"});
    f.server.answer("/moved.ini", Answer{200, updateFile("Velmor 2.0.0.6")});
    auto d = f.dialog();
    d->FormActivate();
    waitWhileChecking(*d);
    EXPECT_EQ(state(*d), "找到新版本: Velmor 2.0.0.6 3.2MB");
    EXPECT_EQ(f.server.requestsFor("/tamsel/update.ini"), 0);
}

TEST(UpdateCheck, VersionsDecideWhatIsShown) {
    const QString newest = "目前的版本：Velmor 2.0.0.5已经是最新版本。";
    struct Case {
        QByteArray file;
        QString state;
        QStringList links;
    } cases[] = {
        {updateFile("Velmor 2.0.0.5"), newest, {}},
        {updateFile("Velmor 1.0"), newest, {}},
        {updateFile("Velmor 2.0.1.0"),
         "找到新版本: Velmor 2.0.1.0 3.2MB",
         {"HyperLink1", "HyperLink2", "HyperLink3", "HyperLink4"}},
        {updateFile("Velmor 10.0"),
         "找到新版本: Velmor 10.0 3.2MB",
         {"HyperLink1", "HyperLink2", "HyperLink3", "HyperLink4"}},
        {updateFile("Velmor 3.0", "Address1=https://a.example/1\nAddress2=\nAddress3=http://b.example/3\n"
                                  "Address4=https://c.example/4\n"),
         "找到新版本: Velmor 3.0 3.2MB",
         {"HyperLink1", "HyperLink3", "HyperLink4"}},
        // Addresses that are not web links are never offered.
        {updateFile("Velmor 3.0", "Address1=file:///etc/passwd\nAddress2=javascript:alert(1)\n"
                                  "Address3=/usr/bin/xterm\nAddress4=https://ok.example/x\n"),
         "找到新版本: Velmor 3.0 3.2MB",
         {"HyperLink4"}},
        // Text from the answer is shown as it stands.
        {updateFile("Velmor 3.0<b>x</b>"), "找到新版本: Velmor 3.0<b>x</b> 3.2MB", {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.server.answer("/_velmor/update.ini", Answer{200, c.file});
        auto d = f.dialog();
        d->show();
        d->FormActivate();
        waitWhileChecking(*d);
        EXPECT_EQ(state(*d), c.state) << c.file.toStdString();
        if (!c.file.contains("<b>")) { EXPECT_EQ(visibleLinks(*d), c.links) << c.file.toStdString(); }
        EXPECT_EQ(d->LBState->textFormat(), Qt::PlainText);
    }
}

TEST(UpdateCheck, OfflineAsksNothing) {
    Fixture f;
    f.online = false;
    f.server.answer("/_velmor/update.ini", Answer{200, updateFile("Velmor 3.0")});
    auto d = f.dialog();
    d->FormActivate();
    // With the probe answering false, FormActivate returns before start, so Checking is already
    // false with no waiting and the server saw no request.
    EXPECT_FALSE(d->Checking());
    EXPECT_EQ(state(*d), "未连接到网络!");
    EXPECT_EQ(f.server.requests(), 0);
}

TEST(UpdateCheck, EachActivationChecksAgainButNeverInsideARunningCheck) {
    Fixture f;
    f.server.answer("/_velmor/update.ini", Answer{200, updateFile("Velmor 3.0"), {}, 300});
    auto d = f.dialog();
    d->show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(d.get(), &activate);
    ASSERT_TRUE(d->Checking());
    QCoreApplication::sendEvent(d.get(), &activate); // while the answer is delayed: ignored
    waitWhileChecking(*d);
    EXPECT_EQ(f.server.requests(), 1);
    // Clearing the label first ensures the final text comes from the second check's own result.
    d->LBState->clear();
    QCoreApplication::sendEvent(d.get(), &activate);
    waitWhileChecking(*d);
    EXPECT_EQ(f.server.requests(), 2);
    EXPECT_EQ(state(*d), "找到新版本: Velmor 3.0 3.2MB");
}

TEST(UpdateCheck, LinksOpenThroughTheShellAndAFailedHomePageSaysSo) {
    Fixture f;
    f.server.answer("/_velmor/update.ini", Answer{200, updateFile("Velmor 3.0")});
    QStringList opened;
    bool opens = true;
    // The replaced opener records the arguments instead of launching anything, and the opens flag
    // decides whether it reports success.
    platform::setShellOpener([&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return opens;
    });
    auto d = f.dialog();
    d->show();
    d->FormActivate();
    waitWhileChecking(*d);
    auto click = [](QWidget* w) {
        QPointF at(w->width() / 2.0, w->height() / 2.0);
        // The click is a synthetic left-button release at the widget's centre.
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    };
    click(d->HyperLinks[1]);
    // HyperLinks[1] is the second label, filled from the default Address2 line.
    EXPECT_EQ(opened, QStringList{"https://a.example/2"});
    opens = false;
    click(d->HyperLink5);
    // The opener is reset before the assertions below, so a failing ASSERT cannot leave the fake
    // opener in place for later tests.
    platform::resetShellOpener();
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    // The expected text and caption are the values of kProductVersionText and kErrorCaption as
    // this build defines them.
    EXPECT_EQ(f.prompts.asked()[0].request.text, "无法打开Velmor 2.0.0.5主页");
    EXPECT_EQ(f.prompts.asked()[0].request.caption, "错误");
}

// UPDATE.so as the program loads it: its entry runs the dialog over the addresses and the folder it is given.
TEST(UpdateLibrary, TheEntryRunsTheDialogOverTheAddressesAndFolderGiven) {
    Fixture f;
    f.server.answer("/_velmor/update.ini", Answer{200, updateFile("Velmor 3.0")});
    const char* built = std::getenv("VELMOR_BIN_DIR");
    platform::Module* module = platform::loadLibrary(std::string(built ? built : "") + "/" + kUpdateLibraryFile);
    ASSERT_NE(module, nullptr);
    // The entry is looked up by ordinal, the same way the program finds it.
    const TPluginEntryProc entry = platform::getProcByOrdinal(module, kUpdateCheckOrdinal);
    ASSERT_NE(entry, nullptr);
    QWidget parent;
    const QString folder = QString::fromStdString(f.folder.str());
    const QByteArray first = f.sources.first.toString().toUtf8(), second = f.sources.second.toString().toUtf8();
    // The record holds only pointers, so folder and the first and second byte arrays must outlive
    // the entry call.
    TUpdateCheckRecord record{&parent, &f.prompts, &folder, first.constData(), second.constData()};
    QString shown, state;
    QWidget* shownParent = nullptr;
    // The callback runs once the dialog is modal. It waits for a final state, records the state
    // and the dialog's parent, then clicks the close button so exec returns.
    test::whenModal([&](QWidget* dialog) {
        shown = dialog->objectName();
        shownParent = dialog->parentWidget();
        auto* label = dialog->findChild<QLabel*>("LBState");
        QDeadlineTimer deadline(10000);
        while (!label->text().startsWith("找到新版本") && label->text() != "未连接到网络!" && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state = label->text();
        dialog->findChild<QPushButton*>("BtnOK")->click();
    });
    int32_t result = 0;
    entry(kUpdateCheckOrdinal, &record, sizeof(record), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, "DlgCheckUpdate");
    EXPECT_EQ(shownParent, &parent);
    // A size of 4 is below sizeof(TUpdateCheckRecord), so the entry returns 0 without building a
    // dialog.
    entry(kUpdateCheckOrdinal, &record, 4, &result);
    EXPECT_EQ(result, 0) << "a short record is refused";
    platform::freeLibrary(module);
    // The library's dialog uses the default system probe, so the test is skipped when the system
    // reports this machine offline, after the checks that do not need the network.
    if (state == "未连接到网络!") GTEST_SKIP() << "the system says this machine is offline";
    EXPECT_TRUE(state.startsWith("找到新版本: Velmor 3.0")) << state.toStdString();
    EXPECT_TRUE(f.stored().contains("Velmor 3.0")) << "update.ini is kept in the folder given";
}
