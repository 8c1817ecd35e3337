// The pure parts of start-up as tables: the command line to run mode and files, the macro lines of the instance
// socket with paths of any bytes, file arguments resolved as the system resolves them, the installed-location test
// with a copied and a symbolically linked folder, and file extensions.

#include "ExtractFileExt.h"
#include "FileNameText.h"
#include "MacroLine.h"
#include "RunMode.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmor;

namespace fs = std::filesystem;

// gtest uses this overload when a QString comparison fails, so the message shows the text in
// quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Each row gives arguments and the mode, files and setup folder they must yield. A mode word
// counts only as the exact first argument, so "/setup" or a later "/Setup" is a file. After
// "/Setup" the second argument is the setup folder. Empty arguments are dropped, and files stop
// before the first argument starting with a dash, so {"-x", "a.wav"} yields none.
TEST(CommandLine, TheFirstArgumentChoosesTheModeExactlyAndFilesEndAtTheFirstDashArgument) {
    const struct {
        QStringList arguments;
        RunMode mode;
        QStringList files;
        QString setupFolder;
    } cases[] = {
        {{}, RunMode::Normal, {}, ""},
        {{"/Setup"}, RunMode::Setup, {}, ""},
        {{"/Setup", "/opt/copy dir"}, RunMode::Setup, {}, "/opt/copy dir"},
        {{"/Install", "/a.wav"}, RunMode::Install, {}, ""},
        {{"/Uninstall"}, RunMode::Uninstall, {}, ""},
        // Any other spelling is a file; absolute paths start with "/".
        {{"/setup", "/m/a.wav"}, RunMode::Normal, {"/setup", "/m/a.wav"}, ""},
        {{"/INSTALL"}, RunMode::Normal, {"/INSTALL"}, ""},
        {{"/m/a.wav", "b.wav", "/m/c.vwk"}, RunMode::Normal, {"/m/a.wav", "b.wav", "/m/c.vwk"}, ""},
        {{"/m/a.wav", "-x", "/m/b.wav"}, RunMode::Normal, {"/m/a.wav"}, ""},
        {{"a.wav", "--", "b.wav"}, RunMode::Normal, {"a.wav"}, ""},
        {{"-x", "a.wav"}, RunMode::Normal, {}, ""},
        {{"", "a.wav", ""}, RunMode::Normal, {"a.wav"}, ""},
        {{"a.wav", "/Setup"}, RunMode::Normal, {"a.wav", "/Setup"}, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        // The row's arguments, joined by spaces, label any failure.
        const std::string what = c.arguments.join(" ").toStdString();
        EXPECT_EQ(line.mode, c.mode) << what;
        EXPECT_EQ(line.files, c.files) << what;
        EXPECT_EQ(line.setupFolder, c.setupFolder) << what;
    }
}

// Each path is made into a LOAD line and parsed back. The same line must also pass
// decodeMacroLine, so quotes and brackets inside a path cannot end the macro early. Even the 5000-
// and 6000-byte paths stay within the socket's limit once made into a line.
TEST(MacroLines, LoadPathsSurviveWholeWhateverTheyHold) {
    const QString paths[] = {
        "/m/a.wav",
        "/m/with space/b.wav",
        "/m/odd\")]name/c.wav",
        "/m/(\"x\")/d.wav",
        QString::fromUtf8("/音乐/录音 一.wav"),
        "/m/" + QString(5000, QLatin1Char('x')) + ".wav",
        "/m/" + QString(2000, QChar(0x58F0)) + ".wav", // 6000 bytes of UTF-8
    };
    for (const QString& path : paths) {
        const QString line = makeLoadMacro(path);
        EXPECT_EQ(parseLoadMacro(line), path) << line.left(60).toStdString();
        EXPECT_EQ(decodeMacroLine(line.toUtf8()), line);
    }
}

TEST(MacroLines, AnyBytesOfAPathTravelAsOneLineAndArriveAsOneArgument) {
    const std::string paths[] = {
        "/m/x\n[LOAD(\"/m/other.wav\")]\n/a.wav", // a folder named to end the line early
        "/m/x\r\n[LOAD(\"",
        "/m/100%.wav",
        "/m/%41%zz%",
        "/m/\"quoted\".wav",
        "/m/\xff\xfe.wav",             // not UTF-8
        "/m/\xe9t\xe9.wav",            // Latin-1
        "/m/\xed\xa0\x80.wav",         // an encoded surrogate, not UTF-8 either
        "/m/\xc3\xa9\xe5\xa3\xb0.wav", // UTF-8
        "/m/\x01\x1f\x7f.wav",
    };
    // The bytes must first round-trip through fileNameText and fileNameBytes. The made line must
    // then be printable ASCII, so a newline or a non-UTF-8 byte is escaped and cannot split it
    // into two socket lines. The parsed argument must give the original bytes back.
    for (const std::string& bytes : paths) {
        const QString path = fileNameText(bytes);
        ASSERT_EQ(fileNameBytes(path), bytes) << "file names keep their bytes";
        const QString line = makeLoadMacro(path);
        for (const QChar c : line) ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7F) << line.toStdString();
        ASSERT_TRUE(decodeMacroLine(line.toUtf8()));
        const std::optional<QString> arrived = parseLoadMacro(line);
        ASSERT_TRUE(arrived) << line.toStdString();
        EXPECT_EQ(fileNameBytes(*arrived), bytes) << line.toStdString();
    }
    // What no sender of ours makes: broken escapes and a NUL byte.
    for (const char* line :
         {"[LOAD(\"/a%4\")]", "[LOAD(\"/a%zz\")]", "[LOAD(\"/a%00b\")]", "[LOAD(\"/a%\")]", "[LOAD(\"/\xc3\xa9\")]"})
        EXPECT_FALSE(parseLoadMacro(QString::fromUtf8(line))) << line;
    // Unlike %4, %zz, %00 or a trailing %, these are whole escapes: %0A gives a newline, %22 a
    // quote and %25 a percent sign.
    EXPECT_EQ(parseLoadMacro("[LOAD(\"/a%0Ab%22%25\")]"), QString("/a\nb\"%"));
}

// The folder part is resolved through symbolic links before ".." is applied, as the system does. A
// missing folder leaves the argument untouched.
TEST(FileArguments, TheFolderPartResolvesAsTheSystemDoes) {
    test::TestFolder folder("arguments");
    fs::create_directories(folder / "real/inner");
    fs::create_directory_symlink(folder / "real/inner", folder / "link");
    const QString base = QString::fromStdString(folder.str());
    // "link/.." is the folder above the link's target, not the folder holding the link.
    EXPECT_EQ(resolvedFileArgument(base + "/link/../b.wav"), base + "/real/b.wav");
    EXPECT_EQ(resolvedFileArgument(base + "/link/./c.wav"), base + "/real/inner/c.wav");
    EXPECT_EQ(resolvedFileArgument(base + "/link"), base + "/link") << "the last name stays as given";
    EXPECT_EQ(resolvedFileArgument(base + "/gone/../d.wav"), base + "/gone/../d.wav") << "nothing to resolve";
    // A name that is not UTF-8 keeps its bytes through resolution.
    const QString odd = fileNameText(folder.str("real/\xff.wav"));
    EXPECT_EQ(fileNameBytes(resolvedFileArgument(odd)), folder.str("real/\xff.wav"));
    // A relative argument resolves from the working directory, here the link. That directory
    // belongs to the whole process, so the old one is put back.
    const fs::path previous = fs::current_path();
    fs::current_path(folder / "link");
    EXPECT_EQ(resolvedFileArgument("../e.wav"), base + "/real/e.wav");
    fs::current_path(previous);
}

// parseMacro accepts only bracket, name, parenthesis and quoted argument with nothing around them,
// and no space in the name or NUL or newline in the line. parseLoadMacro also needs the name LOAD
// in capitals and a non-empty argument.
TEST(MacroLines, OnlyExactMacroLinesAreMacros) {
    const struct {
        QString line;
        bool macro;
        bool load;
    } cases[] = {
        {"[LOAD(\"/a\")]", true, true},
        {"[OPEN(\"/a\")]", true, false},
        {"[LOAD(\"\")]", true, false},
        {"[LOAD(\"/a\")", false, false},
        {"[LOAD(\"/a\"))", false, false},
        {"[LOAD(\"/a\")] ", false, false},
        {" [LOAD(\"/a\")]", false, false},
        {"LOAD(\"/a\")]", false, false},
        {"[LOAD(\")]", false, false},
        {"[(\"/a\")]", false, false},
        {"[LO AD(\"/a\")]", false, false},
        {"[load(\"/a\")]", true, false},
        {QString("[LOAD(\"/a") + QChar(0) + "b\")]", false, false},
        {"[LOAD(\"/a\nb\")]", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseMacro(c.line).has_value(), c.macro) << c.line.toStdString();
        EXPECT_EQ(parseLoadMacro(c.line).has_value(), c.load) << c.line.toStdString();
    }
}

// Socket bytes fail when they are not UTF-8, such as a stray 0xFF or a three-byte sequence cut
// after two bytes, or when they exceed kMaxMacroBytes.
TEST(MacroLines, BytesOffTheSocketMustBeUtf8AndWithinTheLimit) {
    EXPECT_FALSE(decodeMacroLine(QByteArray("[LOAD(\"/a\xff\")]")));
    EXPECT_FALSE(decodeMacroLine(QByteArray("[LOAD(\"/a\xe5\x9c\")]")));
    // The frame [LOAD("/ is 8 bytes and ")] is 3 more, so kMaxMacroBytes - 11 x's make a line of
    // exactly the limit.
    const QByteArray atLimit = "[LOAD(\"/" + QByteArray(kMaxMacroBytes - 11, 'x') + "\")]";
    ASSERT_EQ(atLimit.size(), kMaxMacroBytes);
    EXPECT_TRUE(decodeMacroLine(atLimit));
    EXPECT_FALSE(decodeMacroLine(atLimit + "x"));
}

// installLocationOf gives the folder with links resolved, and empty for a missing folder.
// isInstalledAt passes only with the flag set and the stored text equal, character for character,
// to the resolved running folder. The stored text is not resolved itself, so a stored link,
// another case, a trailing slash or an empty value fail.
TEST(InstalledLocation, OnlyTheCanonicalFolderTheOptionsHoldPasses) {
    test::TestFolder folder("installed");
    fs::create_directories(folder / "prog");
    fs::create_directories(folder / "copy");
    fs::create_directory_symlink(folder / "prog", folder / "link");
    const QString prog = QString::fromStdString(folder.str("prog"));
    const QString copy = QString::fromStdString(folder.str("copy"));
    const QString link = QString::fromStdString(folder.str("link"));
    const QString stored = installLocationOf(prog);
    EXPECT_EQ(stored, prog) << "the test folder holds no link";
    EXPECT_EQ(installLocationOf(link), prog);
    EXPECT_TRUE(isInstalledAt(true, stored, prog));
    EXPECT_TRUE(isInstalledAt(true, stored, link)) << "a link to the installed folder runs the installed program";
    EXPECT_FALSE(isInstalledAt(true, stored, copy)) << "a copied folder runs setup first";
    EXPECT_FALSE(isInstalledAt(true, link, prog)) << "a stored link's name is not the folder";
    EXPECT_FALSE(isInstalledAt(false, stored, prog));
    EXPECT_FALSE(isInstalledAt(true, "", prog));
    EXPECT_FALSE(isInstalledAt(true, stored.toUpper(), prog)) << "paths compare exactly";
    EXPECT_FALSE(isInstalledAt(true, stored + "/", prog));
    EXPECT_TRUE(installLocationOf(QString::fromStdString(folder.str("gone"))).isEmpty());
}

// The extension runs from the last dot of the final name, with the dot and case kept, so a dot in
// a folder name gives none. containsNonEmpty never matches an empty extension, although an empty
// string is part of any list.
TEST(FileExtensions, FromTheLastDotOfTheNameAndNeverContainedWhenEmpty) {
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {{"/m/a.wav", ".wav"}, {"/m/a.b.WAV", ".WAV"},    {"/m/a.", "."},    {"/m/a", ""},
                 {"/m.d/a", ""},       {"/m/.hidden", ".hidden"}, {"a.raw", ".raw"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(extractFileExt(c.path), c.ext) << c.path;
    EXPECT_TRUE(containsNonEmpty("*.WAV;*.RAW", ".WAV"));
    EXPECT_FALSE(containsNonEmpty("*.WAV;*.RAW", ""));
    EXPECT_FALSE(containsNonEmpty("*.WAV;*.RAW", ".MP3"));
}
