// Every plug-in library the build makes, the WAV plug-in and the test fixtures alike, exports exactly its two tables:
// the SDK and the shared routines linked into it stay inside.
#include "TestProcess.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(PluginSymbols, EveryPluginExportsOnlyItsTwoTables) {
    const QStringList files = QString(VELMOR_PLUGIN_FILES).split('|', Qt::SkipEmptyParts);
    ASSERT_GE(files.size(), 8);
    for (const QString& file : files) {
        const velmor::test::ProcessResult nm =
            velmor::test::runProcess({"nm", "-D", "--defined-only", "--format=posix", file.toStdString()}, 30000);
        ASSERT_TRUE(nm.ok()) << file.toStdString() << ": " << nm.errors.toStdString();
        QStringList symbols;
        for (const QString& line : QString::fromUtf8(nm.output).split('\n', Qt::SkipEmptyParts))
            symbols << line.section(' ', 0, 0);
        symbols.sort();
        EXPECT_EQ(symbols, QStringList({"VelmorEntries", "VelmorResources"})) << file.toStdString();
    }
}

} // namespace
