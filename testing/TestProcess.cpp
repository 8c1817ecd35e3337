/*
 * Runs a child program through QProcess with a time limit and collects its exit state and output.
 * run turns that result into a GoogleTest assertion.
 */
#include "TestProcess.h"

#include <QProcess>
#include <QStringList>

namespace velmor::test {

ProcessResult runProcess(const std::vector<std::string>& argv, int timeoutMs) {
    ProcessResult result;
    if (argv.empty()) return result;
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
    QProcess process;
    process.start(QString::fromStdString(argv[0]), arguments);
    // The limit applies separately to starting and to finishing, so a run can take about twice
    // timeoutMs.
    result.started = process.waitForStarted(timeoutMs);
    if (!result.started) return result;
    // On timeout the child is killed and finished stays false, though its exit code and output are
    // still collected.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else {
        result.finished = process.exitStatus() == QProcess::NormalExit;
    }
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

::testing::AssertionResult run(const std::vector<std::string>& argv) {
    const ProcessResult r = runProcess(argv);
    if (r.ok()) return ::testing::AssertionSuccess();
    std::string command;
    for (const auto& a : argv) command += (command.empty() ? "" : " ") + a;
    auto failure = ::testing::AssertionFailure() << command;
    // Only the first cause is named: a start failure hides the rest.
    if (!r.started) return failure << ": cannot start";
    if (!r.finished) return failure << ": did not end by itself";
    return failure << ": exit code " << r.exitCode << "\n" << r.errors.toStdString();
}

} // namespace velmor::test
