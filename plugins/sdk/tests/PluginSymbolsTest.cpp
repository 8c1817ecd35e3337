// Every plug-in library the build makes, the WAV plug-in and the test fixtures alike, exports exactly its two tables:
// the SDK and the shared routines linked into it stay inside.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(PluginSymbols, EveryPluginExportsOnlyItsTwoTables) {
    const QStringList files = QString(VELMOR_PLUGIN_FILES).split('|', Qt::SkipEmptyParts);
    ASSERT_GE(files.size(), 8);
    for (const QString& file : files) {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", "--format=posix", file});
        ASSERT_TRUE(nm.waitForFinished(30000));
        ASSERT_EQ(nm.exitCode(), 0) << file.toStdString();
        QStringList symbols;
        for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            symbols << line.section(' ', 0, 0);
        symbols.sort();
        EXPECT_EQ(symbols, QStringList({"VelmorEntries", "VelmorResources"})) << file.toStdString();
    }
}

} // namespace
