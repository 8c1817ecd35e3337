// The redirector with sh children: what arrives, in which order, and the errors of a busy or idle redirector; the
// line assembler on captured tool output; a tool run that would never end.
#include "TRedirector.h"
#include "CodecCall.h"
#include "TLineAssembler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

using namespace velmor::codecs;

namespace {

// Each child runs through this shell with -c, so the script text is the whole command.
const std::string kSh = "/bin/sh";

// Records what the callbacks saw: events gets one tag per delivery ("out", "err" or "end"), and
// out and err join the bytes in arrival order.
struct Recorded {
    std::vector<std::string> events; // "out:...", "err:...", "end"
    std::string out, err;
    // activeAtEnd starts true, so a test that never sees OnTerminated cannot pass the idle check
    // by default.
    bool activeAtEnd = true;
};

void record(TRedirector& r, Recorded& rec) {
    r.OnStdOut = [&rec](TRedirector&, const char* b, uint32_t n) {
        rec.out.append(b, n);
        rec.events.push_back("out");
    };
    r.OnStdErr = [&rec](TRedirector&, const char* b, uint32_t n) {
        rec.err.append(b, n);
        rec.events.push_back("err");
    };
    r.OnTerminated = [&rec](TRedirector& self) {
        // Active is read inside OnTerminated, and the tests expect false, so the redirector must
        // already count as idle when the end is delivered.
        rec.activeAtEnd = self.Active();
        rec.events.push_back("end");
    };
}

// This calls CheckSynchronize with 10 until Active turns false. There is no time limit, so a child
// that never ends hangs the test.
void waitForEnd(TRedirector& r) {
    while (r.Active()) r.CheckSynchronize(10);
}

void runSh(TRedirector& r, const std::string& script) {
    r.SetCommandLine(kSh, {"-c", script});
    r.Execute();
    waitForEnd(r);
}

TEST(Redirector, DeliversBothStreamsThenTheEndWithTheRedirectorIdle) {
    TRedirector r;
    Recorded rec;
    record(r, rec);
    runSh(r, "printf abc; printf def 1>&2; exit 3");
    EXPECT_EQ(rec.out, "abc");
    EXPECT_EQ(rec.err, "def");
    ASSERT_FALSE(rec.events.empty());
    // The end arrives exactly once and last, after every output delivery.
    EXPECT_EQ(rec.events.back(), "end");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "end"), 1);
    EXPECT_FALSE(rec.activeAtEnd);
    EXPECT_EQ(r.ExitCode(), 3);
}

TEST(Redirector, OutputWrittenJustBeforeTheEndArrivesBeforeIt) {
    TRedirector r;
    Recorded rec;
    record(r, rec);
    // More than a pipe holds, the last line written as the child exits.
    runSh(r, "i=0; while [ $i -lt 3000 ]; do echo line-$i-xxxxxxxxxxxxxxxxxxxx; i=$((i+1)); done; printf last");
    // Each line is "line-", the counter, "-", 20 x and a line feed: 28 bytes for i = 0 and 31 for
    // i = 2999. That is 91,890 bytes of lines plus the 4 of "last", and every byte must arrive
    // before the end.
    EXPECT_EQ(
        rec.out.size(), std::string("last").size() + [] {
            size_t n = 0;
            for (int i = 0; i < 3000; ++i) n += ("line-" + std::to_string(i) + "-xxxxxxxxxxxxxxxxxxxx\n").size();
            return n;
        }());
    EXPECT_TRUE(rec.out.ends_with("last"));
    EXPECT_EQ(rec.events.back(), "end");
}

TEST(Redirector, ASilentChildEndsWithoutOutputCallbacks) {
    TRedirector r;
    Recorded rec;
    record(r, rec);
    runSh(r, "exit 0");
    // A child that writes nothing gets no output callbacks, not even empty ones; only the end
    // arrives.
    EXPECT_EQ(rec.events, std::vector<std::string>{"end"});
    EXPECT_EQ(r.ExitCode(), 0);
}

TEST(Redirector, TheChildHasOnlyItsStandardStreamsAnEmptyInputAndTheUtf8Locale) {
    // A descriptor of ours without close-on-exec, as a careless library might leave one.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    TRedirector r;
    Recorded rec;
    record(r, rec);
    // ls lists its own directory descriptor (3) besides what it was given.
    runSh(r, "cat; echo \"locale=$LC_ALL\"; exec ls /proc/self/fd");
    ::close(stray);
    std::set<std::string> fds;
    // listed is the offset just past the first line feed. cat must have printed nothing, so the
    // first line is the locale line and the rest is ls output, one descriptor number per line.
    const size_t listed = rec.out.find('\n') + 1;
    // The redirector must give the child LC_ALL=C.UTF-8.
    EXPECT_EQ(rec.out.substr(0, listed), "locale=C.UTF-8\n");
    // The rest is split at line feeds; the set ignores order, so only which descriptors were open
    // counts.
    for (size_t at = listed; at < rec.out.size();) {
        const size_t end = rec.out.find('\n', at);
        fds.insert(rec.out.substr(at, end - at));
        at = end + 1;
    }
    // 0, 1 and 2 are the standard streams and 3 is the directory ls opened itself; the stray
    // descriptor must not appear in the child.
    EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2", "3"}));
}

TEST(Redirector, TerminateEndsAChildAndTheRedirectorRunsAgain) {
    TRedirector r;
    Recorded rec;
    record(r, rec);
    r.SetCommandLine(kSh, {"-c", "sleep 30"});
    r.Execute();
    // After one pass of CheckSynchronize the redirector must still be active, because sleep runs
    // for 30 seconds.
    r.CheckSynchronize(10);
    ASSERT_TRUE(r.Active());
    r.Terminate(0);
    waitForEnd(r);
    EXPECT_EQ(rec.events, std::vector<std::string>{"end"});
    // A terminated child reports -1 rather than a shell exit code, and afterwards the same
    // redirector runs a new command.
    EXPECT_EQ(r.ExitCode(), -1);
    runSh(r, "echo again");
    EXPECT_EQ(rec.out, "again\n");
}

TEST(Redirector, RefusesWhatABusyOrIdleRedirectorCannotDo) {
    TRedirector r;
    // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees the
    // ERedirector type.
    EXPECT_THROW(
        {
            try {
                r.Terminate(0);
            } catch (const ERedirector& e) {
                EXPECT_STREQ(e.what(), "Cannot Terminate an inactive process");
                throw;
            }
        },
        ERedirector);
    // A command line of only spaces counts as none.
    r.SetCommandLine("   ", {});
    try {
        r.Execute();
        ADD_FAILURE() << "a blank command line ran";
    } catch (const ERedirector& e) { EXPECT_STREQ(e.what(), "No commandline to run"); }
    // A program that cannot be started throws from Execute and leaves the redirector inactive, as
    // the check below shows.
    r.SetCommandLine("/nonexistent/tool", {});
    try {
        r.Execute();
        ADD_FAILURE() << "a missing program ran";
    } catch (const ERedirector& e) { EXPECT_STREQ(e.what(), "Error creating process : 2"); }
    EXPECT_FALSE(r.Active());

    // These are set while idle, so the table below repeats the values already in force.
    r.SetInitialPriority(TRedirector::ppNormal);
    r.SetDefaultErrorMode(true);
    r.SetCommandLine(kSh, {"-c", "sleep 30"});
    r.Execute();
    // Each case is a call on the running redirector and the message it must throw. The same
    // priority is refused even though unchanged, while the same error mode passes.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* error; // nullptr: allowed
    } cases[] = {
        {"second Execute", [&] { r.Execute(); }, "Process is already active"},
        {"same priority", [&] { r.SetInitialPriority(TRedirector::ppNormal); },
         "Cannot change InititalPriority while process is active"},
        {"same error mode", [&] { r.SetDefaultErrorMode(true); }, nullptr},
        {"other error mode", [&] { r.SetDefaultErrorMode(false); },
         "Cannot change DefaultErrorMode while process is active"},
        {"same command, other case",
         [&] {
             // This differs from the running command only in letter case and is accepted; the
             // stored command line keeps its case, as the check after the loop shows.
             r.SetCommandLine("/BIN/SH", {"-C", "SLEEP 30"});
         },
         nullptr},
        {"other command",
         [&] {
             r.SetCommandLine(kSh, {"-c", "sleep 31"});
         },
         "Cannot change Commandline while process is active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            EXPECT_EQ(c.error, nullptr);
        } catch (const ERedirector& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // The program and its arguments are joined with single spaces and no quoting.
    EXPECT_EQ(r.CommandLine(), "/bin/sh -c sleep 30");
    // The sleep is ended so the test leaves no child running.
    r.Terminate(0);
    waitForEnd(r);
}

TEST(Redirector, DestroyingARunningRedirectorKillsAndReapsTheChild) {
    pid_t child = 0;
    {
        TRedirector r;
        // With TerminateOnDestroy set, leaving the scope must kill the child without any Terminate
        // call.
        r.TerminateOnDestroy = true;
        bool ended = false;
        r.OnTerminated = [&](TRedirector&) { ended = true; };
        // echo $$ prints the shell's process id, and exec keeps that id for sleep, so the number
        // read is the process left running.
        r.SetCommandLine(kSh, {"-c", "echo $$; exec sleep 30"});
        // stoi stops at the trailing line feed; the loop below waits until a non-zero id has
        // arrived.
        r.OnStdOut = [&](TRedirector&, const char* b, uint32_t n) { child = std::stoi(std::string(b, n)); };
        r.Execute();
        while (child == 0) r.CheckSynchronize(10);
        // The child must still be running just before the redirector goes out of scope.
        EXPECT_FALSE(ended);
    }
    // kill with signal 0 only tests whether the process exists, and it fails only once the child
    // is both dead and reaped.
    ASSERT_GT(child, 0);
    // Reaped: no such process, not even a zombie.
    EXPECT_NE(::kill(child, 0), 0);
}

// Pieces end at a line feed, a carriage return or a run of backspaces, even across chunk
// boundaries. These cases yield no empty pieces, and Finish emits what is left after the last cut.
TEST(LineAssembler, CutsAtLineFeedsReturnsAndBackspacesAcrossChunks) {
    const struct {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> pieces;
    } cases[] = {
        {"lines split inside", {"44", "100\n2\n1", "6\n"}, {"44100", "2", "16"}},
        {"carriage returns only", {"  0.0 kbps\r 50.0 kbps\r100.0 kbps\r"}, {"  0.0 kbps", " 50.0 kbps", "100.0 kbps"}},
        {"flac's backspaced progress",
         {"z.flac: 66% complete\b\b\b\b\b\b\b\b\b\b\b\b\b\bdo", "ne          \n"},
         {"z.flac: 66% complete", "done          "}},
        {"an unfinished end", {"wrote 12 bytes"}, {"wrote 12 bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> pieces;
        TLineAssembler a([&](std::string_view p) { pieces.emplace_back(p); });
        for (const std::string& chunk : c.chunks) a.Add(chunk.data(), chunk.size());
        a.Finish();
        EXPECT_EQ(pieces, c.pieces);
    }
}

// With a cap of 1000, the 2500 bytes without a line feed give two full pieces during Add and the
// last 500 only at Finish.
TEST(LineAssembler, KeepsNoMoreThanItsCapOfAnEndlessLine) {
    std::vector<size_t> sizes;
    TLineAssembler a([&](std::string_view p) { sizes.push_back(p.size()); }, 1000);
    const std::string chunk(2500, 'x');
    a.Add(chunk.data(), chunk.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{1000, 1000}));
    a.Finish();
    EXPECT_EQ(sizes.back(), 500u);
}

// The run here gets 200 as its time limit and no cancel flag. sleep outlasts the limit, yet the
// output before it still reaches the callback, without its line feed.
TEST(CodecToolRun, AToolThatNeverEndsIsKilledAtTheTimeLimit) {
    THostPluginInterfaceRecord rec{};
    CodecCall call(rec);
    std::string seen;
    ToolRun run{kSh,
                {"-c", "echo started; exec sleep 30"},
                [&](ToolStream, std::string_view piece) { seen += std::string(piece); },
                200,
                nullptr};
    const ToolOutcome outcome = call.Run(run);
    EXPECT_TRUE(outcome.Started);
    EXPECT_TRUE(outcome.TimedOut);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(seen, "started");
}

TEST(CodecToolRun, ACancelFlagStopsTheRunAndAnUnstartableToolIsReported) {
    THostPluginInterfaceRecord rec{};
    CodecCall call(rec);
    bool cancel = false;
    // The callback raises the cancel flag on its first piece, so the run stops while sleep is
    // still running and is reported cancelled, not ended.
    ToolRun run{kSh,
                {"-c", "echo 1% complete; exec sleep 30"},
                [&](ToolStream, std::string_view) { cancel = true; },
                0,
                &cancel};
    const ToolOutcome cancelled = call.Run(run);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Ended);

    // A program that does not exist is reported as never started instead of throwing.
    ToolRun missing{"/nonexistent/flac", {}, [](ToolStream, std::string_view) {}, 0, nullptr};
    EXPECT_FALSE(call.Run(missing).Started);
}

} // namespace
