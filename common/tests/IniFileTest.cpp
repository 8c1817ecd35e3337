/*
 * Tests IniFile and its list helpers on files written into a fresh test folder: lookups that
 * ignore case and take the first match, rewrites that keep lines in order and separate sections
 * with one blank line, refusal of text a reload could not give back, locale-free numbers,
 * byte-order marks, and updateFile replacing the file in place. The fixture's put writes chosen
 * text and returns its path, so each test loads an IniFile from known bytes. The check most tests
 * end with is a round trip: updateFile, then a fresh IniFile whose toText or reads must match.
 */
#include "IniFile.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>

using velmor::IniFile;
using velmor::readIniList;
using velmor::readRecentIniList;
using velmor::writeIniList;
using velmor::writeRecentIniList;

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Joins a name to the test folder without creating anything.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string put(const std::string& name, const std::string& text) const {
        velmor::test::writeFile(dir_ / name, text);
        return path(name);
    }
    // Counts every entry of the test folder, so a work file left by updateFile would show.
    size_t entriesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    // folder_ must stay declared before dir_: members are built in declaration order and dir_'s
    // initializer reads folder_.path().
    velmor::test::TestFolder folder_{"ini"};
    const fs::path dir_ = folder_.path();
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsCreatedOnUpdate) {
    IniFile ini(path("none.ini"));
    // An absent file loads as Missing and every reader gives back its default, including both
    // values of readBool.
    EXPECT_EQ(ini.loadState(), IniFile::LoadState::Missing);
    EXPECT_EQ(ini.readString("General", "Key", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("General", "Key", 42), 42);
    EXPECT_TRUE(ini.readBool("General", "FirstRun", true));
    EXPECT_FALSE(ini.readBool("General", "Installed", false));
    EXPECT_DOUBLE_EQ(ini.readFloat("General", "Key", 2.5), 2.5);
    EXPECT_FALSE(ini.sectionExists("General"));
    EXPECT_FALSE(ini.valueExists("General", "Key"));
    EXPECT_TRUE(ini.readSection("General").empty());
    EXPECT_TRUE(ini.readSections().empty());

    ASSERT_TRUE(ini.writeString("General", "Key", "value"));
    ASSERT_TRUE(ini.updateFile());
    // The file appears only with updateFile, holding the one section and key just written;
    // reloading it gives Loaded.
    EXPECT_EQ(velmor::test::readFile(path("none.ini")), "[General]\nKey=value\n");
    EXPECT_EQ(IniFile(path("none.ini")).loadState(), IniFile::LoadState::Loaded);
}

TEST_F(IniFileTest, SectionsAndKeysAreCaseInsensitiveAndKeepTheirFirstSpelling) {
    const auto p = put("a.ini", "[General]\nFirstRun=0\n[Disk]\nTempDir=/tmp/x\n");
    IniFile ini(p);
    EXPECT_EQ(ini.readString("GENERAL", "firstrun", "?"), "0");
    EXPECT_EQ(ini.readString("disk", "TEMPDIR", "?"), "/tmp/x");
    EXPECT_TRUE(ini.valueExists("gEnErAl", "FIRSTRUN"));
    EXPECT_TRUE(ini.sectionExists("DISK"));

    ASSERT_TRUE(ini.writeString("DISK", "tempdir", "/var/y")); // replaces, keeps the spelling of the file
    ASSERT_TRUE(ini.writeString("general", "NewKey", "1"));
    // A new key goes to the end of its section, and toText puts one blank line between sections.
    EXPECT_EQ(ini.toText(), "[General]\nFirstRun=0\nNewKey=1\n\n[Disk]\nTempDir=/var/y\n");
}

TEST_F(IniFileTest, FirstMatchingSectionAndKeyWin) {
    const auto p = put("dup.ini", "[A]\nk=1\nK=2\n[a]\nk=3\nother=4\n");
    IniFile ini(p);
    EXPECT_EQ(ini.readString("A", "k", ""), "1");
    EXPECT_EQ(ini.readString("a", "other", "missing"), "missing"); // the second [a] is hidden, as in Windows
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"A"}));
    // readSection lists both spellings of the duplicate key, yet readSectionValues looks each name
    // up, so "K" gets the first match's value "1", not "2".
    EXPECT_EQ(ini.readSection("A"), (std::vector<std::string>{"k", "K"}));
    const auto values = ini.readSectionValues("A");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"K", "1"}));

    ASSERT_TRUE(ini.writeString("a", "K", "9")); // the first line of the first section changes
    // Only the first matching line of the first matching section changes: K=2 and the hidden [a]
    // section stay as they were.
    EXPECT_EQ(ini.toText(), "[A]\nk=9\nK=2\n\n[a]\nk=3\nother=4\n");
}

TEST_F(IniFileTest, OrderCommentsAndOddLinesSurviveARewrite) {
    const std::string original = "; made by hand\n"
                                 "[General]\n"
                                 "; the first run\n"
                                 "FirstRun=1\n"
                                 "\n"
                                 "a line without equals\n"
                                 "Installed=0\n"
                                 "\n\n"
                                 "[Tools]\n"
                                 "0=one\n"
                                 "1=two\n";
    const auto p = put("keep.ini", original);
    {
        IniFile ini(p);
        ASSERT_TRUE(ini.writeString("General", "Installed", "1"));
        ASSERT_TRUE(ini.writeString("Tools", "2", "three"));
        ASSERT_TRUE(ini.writeString("New", "x", "y"));
        ASSERT_TRUE(ini.updateFile());
    }
    // The rewrite keeps comments and the line without "=", drops the blank lines inside sections,
    // puts one blank line before each section header that follows other lines, adds "2" after the
    // last Tools key and appends the new section at the end.
    EXPECT_EQ(velmor::test::readFile(p), "; made by hand\n"
                                         "\n"
                                         "[General]\n"
                                         "; the first run\n"
                                         "FirstRun=1\n"
                                         "a line without equals\n"
                                         "Installed=1\n"
                                         "\n"
                                         "[Tools]\n"
                                         "0=one\n"
                                         "1=two\n"
                                         "2=three\n"
                                         "\n"
                                         "[New]\n"
                                         "x=y\n");
    // A second load and save changes nothing.
    const std::string once = velmor::test::readFile(p);
    IniFile again(p);
    // The saved text is a fixed point: loading and saving it again gives the same bytes.
    ASSERT_TRUE(again.updateFile());
    EXPECT_EQ(velmor::test::readFile(p), once);
}

TEST_F(IniFileTest, EraseSectionRemovesEveryCopyAndDeleteKeyEveryLine) {
    const auto p = put("erase.ini", "[Keep]\na=1\n[Gone]\nb=2\n[GONE]\nc=3\n[Keep2]\nd=4\n");
    IniFile ini(p);
    // The name is matched without case, so both [Gone] and [GONE] go.
    ini.eraseSection("gone");
    EXPECT_FALSE(ini.sectionExists("Gone"));
    EXPECT_EQ(ini.readString("Gone", "c", "none"), "none");
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Keep", "Keep2"}));
    EXPECT_EQ(ini.toText(), "[Keep]\na=1\n\n[Keep2]\nd=4\n");

    // The write matches the existing "a" without case and replaces its line.
    ASSERT_TRUE(ini.writeString("Keep", "A", "again")); // "a" exists: replaced, not added
    ASSERT_TRUE(ini.writeString("Keep", "z", "1"));
    ini.deleteKey("KEEP", "a");
    EXPECT_FALSE(ini.valueExists("Keep", "a"));
    EXPECT_EQ(ini.readString("Keep", "z", ""), "1");
    ini.deleteKey("Keep", "z");
    EXPECT_FALSE(ini.sectionExists("Keep")); // no key left: the class library's "exists" is false
    ini.deleteKey("NoSuchSection", "x");     // harmless
    ini.eraseSection("NoSuchSection");

    const auto dupKeys = put("dupkeys.ini", "[S]\nk=1\nx=0\nK=2\n");
    IniFile d(dupKeys);
    d.deleteKey("S", "k");
    // deleteKey takes every line of the key, also the "K=2" that lookups never reach, leaving only
    // x.
    EXPECT_FALSE(d.valueExists("S", "k")); // the hidden second line goes too
    EXPECT_EQ(d.toText(), "[S]\nx=0\n");
}

TEST_F(IniFileTest, ValuesKeepEqualsSignsInnerBlanksAndQuotes) {
    const auto p = put("v.ini", "[S]\n  key one  =  a = b  c  \nquoted=\"C:\\x y\"\nempty=\n  spaced key=1\n");
    IniFile ini(p);
    EXPECT_EQ(ini.readString("S", "key one", "?"), "a = b  c");
    EXPECT_EQ(ini.readString("S", " key one ", "?"), "a = b  c");
    // Quotes are ordinary text and stay part of the value.
    EXPECT_EQ(ini.readString("S", "quoted", "?"), "\"C:\\x y\"");
    EXPECT_EQ(ini.readString("S", "empty", "?"), ""); // present and empty is not missing
    EXPECT_TRUE(ini.valueExists("S", "empty"));
    EXPECT_EQ(ini.readInteger("S", "spaced key", 0), 1);

    ASSERT_TRUE(ini.writeString("S", "preset", "  1|2= 3|x y  "));
    // The written value is trimmed as a reload would trim it, so what is read before and after a
    // save agrees.
    EXPECT_EQ(ini.readString("S", "preset", ""), "1|2= 3|x y"); // stored as a reload would read it
    ASSERT_TRUE(ini.updateFile());
    IniFile back(p);
    EXPECT_EQ(back.readString("S", "preset", ""), "1|2= 3|x y");
    EXPECT_EQ(back.readString("S", "key one", ""), "a = b  c");
}

TEST_F(IniFileTest, LineBreaksAndNulAreRefusedInValuesKeysAndSections) {
    IniFile ini(path("refuse.ini"));
    // CR, LF and NUL in a value are refused, and a refused write leaves no key and no section
    // behind.
    EXPECT_FALSE(ini.writeString("S", "k", "a\nb"));
    EXPECT_FALSE(ini.writeString("S", "k", "a\rb"));
    EXPECT_FALSE(ini.writeString("S", "k", "a\r\n"));
    EXPECT_FALSE(ini.writeString("S", "k", std::string("a\0b", 3)));
    EXPECT_FALSE(ini.valueExists("S", "k"));
    EXPECT_FALSE(ini.sectionExists("S"));
    EXPECT_TRUE(ini.readSections().empty()); // not even the section was made

    ASSERT_TRUE(ini.writeString("S", "k", "old"));
    EXPECT_FALSE(ini.writeString("S", "k", "new\nline"));
    EXPECT_EQ(ini.readString("S", "k", ""), "old"); // nothing stored

    // Keys are refused when empty or blank, when holding "=" or a line break, or when starting
    // with "[" or ";", since a reload would read such lines as a header or a comment.
    EXPECT_FALSE(ini.writeString("S", "", "v"));
    EXPECT_FALSE(ini.writeString("S", "   ", "v"));
    EXPECT_FALSE(ini.writeString("S", "a=b", "v"));
    EXPECT_FALSE(ini.writeString("S", "a\nb", "v"));
    EXPECT_FALSE(ini.writeString("S", "[x", "v"));
    EXPECT_FALSE(ini.writeString("S", ";x", "v"));
    EXPECT_FALSE(ini.writeString("A\nB", "k", "v"));
    EXPECT_FALSE(ini.writeInteger("S\r", "k", 1));
    // Only the one accepted write reached the text.
    EXPECT_EQ(ini.toText(), "[S]\nk=old\n");
}

TEST_F(IniFileTest, MalformedFilesReadWithoutACrash) {
    // The file mixes a byte-order mark, CRLF endings, a lone CR, NUL and high bytes, a key of
    // 100000 letters and a last line without a line end.
    std::string garbage = "\xEF\xBB\xBF"
                          "orphan=before any section\r\n"
                          "[Good]\r\n"
                          "a=1\r\n"
                          "[unterminated\r\n"
                          "b=2\r\n"
                          "=no key\r\n"
                          "]\r\n"
                          "[]\r\n"
                          "empty section name=ok\r\n"
                          "[x]y]\r\n"
                          "c=3\r";
    garbage += std::string("\0\x01\xff\xfe=\x80\n", 7);
    garbage += std::string(100000, 'z') + "=long\n";
    garbage += "[Last]\nno newline at end=yes";
    const auto p = put("bad.ini", garbage);
    IniFile ini(p);
    EXPECT_EQ(ini.loadState(), IniFile::LoadState::Loaded);
    EXPECT_EQ(ini.readString("Good", "a", ""), "1");
    EXPECT_EQ(ini.readString("Good", "b", ""), "2"); // an unterminated header does not start a section
    EXPECT_EQ(ini.readString("", "empty section name", ""), "ok");
    // The header "[x]y]" names the section "x]y", keeping the inner "]".
    EXPECT_EQ(ini.readString("x]y", "c", ""), "3");
    // The line with NUL and high bytes does not end section x]y, so the long key lands in it.
    EXPECT_EQ(ini.readString("x]y", std::string(100000, 'z'), ""), "long");
    EXPECT_EQ(ini.readString("Last", "no newline at end", ""), "yes");
    // An empty key is never found, even though the line "=no key" was read.
    EXPECT_EQ(ini.readString("Good", "", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("", "orphan", "none"), "none"); // lines before the first section belong to none

    // What it writes reads back the same.
    ASSERT_TRUE(ini.updateFile());
    IniFile back(p);
    // After a save the reload gives the very same text, and the section with "]" in its name is
    // still found.
    EXPECT_EQ(back.toText(), ini.toText());
    EXPECT_EQ(back.readString("x]y", "c", ""), "3");

    // Files of random bytes.
    uint32_t seed = 12345;
    // Each of 200 rounds writes a file of pseudo-random bytes from a linear congruential step;
    // about a third of the bytes come from an alphabet of brackets, "=", ";", blanks and line
    // ends, and indexing by sizeof reaches its NUL bytes too. Every file must load, and its text
    // must survive a save and reload unchanged.
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        // The length, 0 to 1999, comes from the seed left by the round before, so rounds differ.
        const int length = static_cast<int>(seed % 2000);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char alphabet[] = "[]=;\r\n \tab\xe4\xb8\xad\0";
            // The other bytes are the seed's top byte, any value from 0 to 255.
            bytes += (seed >> 16) % 3 == 0 ? alphabet[(seed >> 8) % (sizeof alphabet)] : static_cast<char>(seed >> 24);
        }
        const auto f = put("random.ini", bytes);
        IniFile r(f);
        (void)r.readSections();
        const std::string text = r.toText();
        ASSERT_TRUE(r.updateFile());
        EXPECT_EQ(IniFile(f).toText(), text) << "round " << round;
    }
}

// A byte-order mark starts the file, or a line of a file put together from marked files: dropped either way, so the
// text written is what was read, and reads back the same.
TEST_F(IniFileTest, AByteOrderMarkAtTheStartOfAnyLineIsDroppedAndNeverComesBack) {
    // The mark is dropped at the start of any line, also after leading blanks or another mark; a
    // line holding only a mark becomes blank and goes; inside a key or value it stays as text.
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text, written;
    } cases[] = {
        {bom + "[x]\nk=v\n", "[x]\nk=v\n"},
        {"\n" + bom + "[x]\nk=v\n", "[x]\nk=v\n"}, // a mark behind a blank first line
        {bom + bom + "[x]\nk=v\n", "[x]\nk=v\n"},
        {"[a]\nk=1\n" + bom + "[x]\nk=v\n", "[a]\nk=1\n\n[x]\nk=v\n"},
        {"[x]\n \t" + bom + " k=v\n" + bom + ";note\n", "[x]\nk=v\n;note\n"},
        {"[x]\nk=" + bom + "v\n" + bom + "\n", "[x]\nk=" + bom + "v\n"}, // inside a line it is text
    };
    // Each case must show the expected text, still find key k in section x, and read back the same
    // after a save.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const auto p = put("bom.ini", c.text);
        IniFile ini(p);
        EXPECT_EQ(ini.toText(), c.written);
        EXPECT_TRUE(ini.valueExists("x", "k"));
        ASSERT_TRUE(ini.updateFile());
        EXPECT_EQ(IniFile(p).toText(), c.written);
    }
    // What a save could not give back is refused.
    IniFile ini(path("bomkey.ini"));
    // Refused are keys that, once a reload drops the mark, would read as a header or lose their
    // leading text; a mark inside a section name, at a key's end or as a value is kept and read
    // back through put.
    EXPECT_FALSE(ini.writeString("S", bom + "[x", "v"));
    EXPECT_FALSE(ini.writeString("S", " " + bom + "k", "v"));
    EXPECT_TRUE(ini.writeString(bom + "S", "k" + bom, bom));
    EXPECT_EQ(IniFile(put("back.ini", ini.toText())).readString(bom + "S", "k" + bom, ""), bom);
}

TEST_F(IniFileTest, IntegersBoolsAndFloatsAreReadLocaleFree) {
    // Section N holds one key per parsing case, read by both readInteger and readFloat below.
    const auto p = put("n.ini", "[N]\n"
                                "dec=12\nneg=-5\nplus=+7\nhex=0x1F\nHEX=0X1f\ndollar=$FF\nallbits=$FFFFFFFF\n"
                                "big=2147483648\nmin=-2147483648\nmax=2147483647\ntrail=12abc\nfrac=1.5\nempty=\n"
                                "word=true\nneg1=-1\nzero=0\nsign=-\nspace=1 2\n"
                                "f1=1.5\nf2=1,5\nf3=-2e3\nf4=.25\nf5=abc\nf6=inf\nf7=nan\nf8=1.5.2\nf9=0x10\n"
                                "f10=1,5,2\nf11=+3\nf12=1e999\n");
    IniFile ini(p);
    struct IntCase {
        const char* key;
        int32_t expected;
    };
    // readInteger takes a signed decimal and "0x", "0X" or "$" hexadecimal; "$FFFFFFFF" gives the
    // 32-bit pattern -1, while a decimal beyond int32, trailing text, a fraction, an empty value,
    // a word, a lone sign or an inner blank gives the default.
    for (const IntCase& c : {IntCase{"dec", 12},
                             {"neg", -5},
                             {"plus", 7},
                             {"hex", 31},
                             {"HEX", 31},
                             {"dollar", 255},
                             {"allbits", -1},
                             {"big", -99},
                             {"min", INT32_MIN},
                             {"max", INT32_MAX},
                             {"trail", -99},
                             {"frac", -99},
                             {"empty", -99},
                             {"word", -99},
                             {"missing", -99},
                             {"sign", -99},
                             {"space", -99}})
        EXPECT_EQ(ini.readInteger("N", c.key, -99), c.expected) << c.key;
    // readInt64 reads the value that is out of range for readInteger.
    EXPECT_EQ(ini.readInt64("N", "big", -1), 2147483648LL);

    // readBool reads an integer and is true for any non-zero one.
    EXPECT_TRUE(ini.readBool("N", "neg1", false)); // any non-zero number
    EXPECT_TRUE(ini.readBool("N", "dec", false));
    EXPECT_FALSE(ini.readBool("N", "zero", true));
    EXPECT_TRUE(ini.readBool("N", "word", true)); // not a number: the default
    EXPECT_FALSE(ini.readBool("N", "word", false));

    struct FloatCase {
        const char* key;
        double expected;
    };
    // readFloat takes "." or one "," as decimal point, an exponent, a leading "." and a "+"; it
    // gives the default for words, inf, nan, hexadecimal, two separators and a value beyond
    // double's range.
    for (const FloatCase& c : {FloatCase{"f1", 1.5},
                               {"f2", 1.5},
                               {"f3", -2000},
                               {"f4", 0.25},
                               {"f5", -1},
                               {"f6", -1},
                               {"f7", -1},
                               {"f8", -1},
                               {"f9", -1},
                               {"f10", -1},
                               {"f11", 3},
                               {"f12", -1},
                               {"dec", 12},
                               {"empty", -1}})
        EXPECT_DOUBLE_EQ(ini.readFloat("N", c.key, -1), c.expected) << c.key;

    // Writers: integers in decimal, booleans as 1/0, floats in the shortest exact form with ".".
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The locale name is copied because the string setlocale returns may be overwritten by its
    // next call.
    const std::string saved = previous ? previous : "C";
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; // "," as decimal point, when installed
    IniFile w(path("w.ini"));
    ASSERT_TRUE(w.writeInteger("W", "i", -123));
    ASSERT_TRUE(w.writeInt64("W", "l", 4294967295LL));
    ASSERT_TRUE(w.writeBool("W", "t", true));
    ASSERT_TRUE(w.writeBool("W", "f", false));
    ASSERT_TRUE(w.writeFloat("W", "x", 0.1));
    ASSERT_TRUE(w.writeFloat("W", "y", 1e300));
    ASSERT_TRUE(w.writeFloat("W", "z", -2.5));
    // NaN is refused, since no text would read back as it.
    EXPECT_FALSE(w.writeFloat("W", "nan", std::numeric_limits<double>::quiet_NaN()));
    // 0.1 comes out in its shortest form that reads back exactly, and 1e300 as "1e+300", with "."
    // whatever the locale.
    EXPECT_EQ(w.toText(), "[W]\ni=-123\nl=4294967295\nt=1\nf=0\nx=0.1\ny=1e+300\nz=-2.5\n");
    EXPECT_DOUBLE_EQ(w.readFloat("W", "x", 0), 0.1);
    EXPECT_DOUBLE_EQ(w.readFloat("W", "y", 0), 1e300);
    EXPECT_DOUBLE_EQ(ini.readFloat("N", "f1", -1), 1.5);
    // The locale is put back before the test ends, so later tests run in the one they began with.
    std::setlocale(LC_ALL, saved.c_str());
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed: the writers were checked in the current locale only";
}

TEST_F(IniFileTest, ReadSectionAndSectionValuesKeepFileOrder) {
    const auto p = put("order.ini", "[Z]\nb=2\n;c\na=1\n[Y]\nq=\n[X]\n");
    IniFile ini(p);
    // Sections come in file order, not sorted.
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Z", "Y", "X"}));
    // The comment line ";c" is not a key, and the name matches without case.
    EXPECT_EQ(ini.readSection("z"), (std::vector<std::string>{"b", "a"}));
    const auto values = ini.readSectionValues("Z");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"b", "2"}));
    EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"a", "1"}));
    EXPECT_TRUE(ini.sectionExists("Y"));  // a key with an empty value counts
    EXPECT_FALSE(ini.sectionExists("X")); // a header alone does not
    EXPECT_TRUE(ini.readSection("X").empty());
}

TEST_F(IniFileTest, Utf8TextsRoundTrip) {
    IniFile ini(path("zh.ini"));
    ASSERT_TRUE(ini.writeString("最近文件", "名称", "艺术家 = 张三"));
    ASSERT_TRUE(ini.updateFile());
    IniFile back(path("zh.ini"));
    EXPECT_EQ(back.readString("最近文件", "名称", ""), "艺术家 = 张三");
}

TEST_F(IniFileTest, ListsStopAtTheFirstMissingOrEmptyValueAndWritersEraseFirst) {
    // Tools has no key 2, and Empty has an empty value at key 1.
    const auto p = put("list.ini", "[Tools]\n0=a\n1=b\n3=d\n[Empty]\n0=x\n1=\n2=z\n");
    IniFile ini(p);
    EXPECT_EQ(readIniList(ini, "Tools"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(readIniList(ini, "Empty"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(readIniList(ini, "None").empty());

    // The section is matched without case and erased first, so key 3 goes.
    ASSERT_TRUE(writeIniList(ini, "tools", {"a", "b"}));
    EXPECT_FALSE(ini.valueExists("Tools", "3")); // erased first
    EXPECT_EQ(ini.readSection("Tools"), (std::vector<std::string>{"0", "1"}));
    // A bad value stops the write with false; items before it stay written and those after it are
    // not.
    EXPECT_FALSE(writeIniList(ini, "Tools", {"ok", "bad\nvalue", "never"}));
    EXPECT_EQ(readIniList(ini, "Tools"), (std::vector<std::string>{"ok"}));
    ASSERT_TRUE(writeIniList(ini, "Tools", {}));
    // An empty list leaves no section at all.
    EXPECT_FALSE(ini.sectionExists("Tools"));
}

TEST_F(IniFileTest, RecentListReadsDownwardsSkipsHolesAndOverwritesWithoutErasing) {
    const auto p = put("recent.ini", "[Recent Files]\n0=/a/newest.wav\n2=/a/third.wav\n3=\n4=/a/fifth.wav\n"
                                     "9=/a/beyond.wav\n007=/a/padded.wav\n");
    IniFile ini(p);
    // Max 5: keys 4, 3, 2, 1, 0; 3 is empty and 1 missing; 9 lies beyond; "007" is not key 7.
    EXPECT_EQ(readRecentIniList(ini, "Recent Files", 5),
              (std::vector<std::string>{"/a/fifth.wav", "/a/third.wav", "/a/newest.wav"}));
    // With room for 10, key 9 is read first.
    EXPECT_EQ(readRecentIniList(ini, "recent files", 10).front(), "/a/beyond.wav");
    EXPECT_EQ(readRecentIniList(ini, "Recent Files", 1), (std::vector<std::string>{"/a/newest.wav"}));
    EXPECT_TRUE(readRecentIniList(ini, "Recent Files", 0).empty());
    EXPECT_TRUE(readRecentIniList(ini, "Recent Files", -3).empty());
    // The four non-empty keys are 9, 4, 2 and 0.
    EXPECT_EQ(readRecentIniList(ini, "Recent Files", INT32_MAX).size(), 4u); // no walk over two billion keys

    ASSERT_TRUE(writeRecentIniList(ini, "Recent Files", {"/b/one.wav", "/b/two.wav"}));
    EXPECT_EQ(ini.readString("Recent Files", "0", ""), "/b/one.wav");
    EXPECT_EQ(ini.readString("Recent Files", "1", ""), "/b/two.wav");
    // Keys beyond the written list keep their old values.
    EXPECT_EQ(ini.readString("Recent Files", "2", ""), "/a/third.wav"); // left as it was
    EXPECT_EQ(ini.readString("Recent Files", "9", ""), "/a/beyond.wav");
}

TEST_F(IniFileTest, UpdateFileReplacesAtomicallyKeepsModeAndLinksAndReportsFailure) {
    const auto p = put("s.ini", "[A]\nk=old\n");
    ::chmod(p.c_str(), 0640);
    {
        IniFile ini(p);
        ASSERT_TRUE(ini.writeString("A", "k", "new"));
        std::string error;
        ASSERT_TRUE(ini.updateFile(&error)) << error;
    }
    EXPECT_EQ(velmor::test::readFile(p), "[A]\nk=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The 07777 mask compares all permission bits, including setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Counted before the folder "real" and the link are made, so only s.ini may be there.
    EXPECT_EQ(entriesInFolder(), 1u); // no work file left behind

    // A settings file reached through a link: the file it names is replaced, the link stays.
    fs::create_directories(dir_ / "real");
    const auto real = put("real/target.ini", "[A]\nk=1\n");
    fs::create_symlink(dir_ / "real" / "target.ini", dir_ / "link.ini");
    {
        IniFile ini(path("link.ini"));
        EXPECT_EQ(ini.readString("A", "k", ""), "1");
        ASSERT_TRUE(ini.writeString("A", "k", "2"));
        ASSERT_TRUE(ini.updateFile());
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(velmor::test::readFile(real), "[A]\nk=2\n");

    // A folder that does not exist: failure reported, nothing made.
    IniFile nowhere(path("no/such/folder/x.ini"));
    ASSERT_TRUE(nowhere.writeString("A", "k", "v"));
    std::string error;
    EXPECT_FALSE(nowhere.updateFile(&error));
    // A failed save fills the error text.
    EXPECT_FALSE(error.empty());

    // Something that exists but cannot be read is never overwritten.
    fs::create_directories(dir_ / "afolder.ini");
    IniFile folder(path("afolder.ini"));
    // A folder under the file's name loads as Unreadable, and updateFile refuses to replace it.
    EXPECT_EQ(folder.loadState(), IniFile::LoadState::Unreadable);
    ASSERT_TRUE(folder.writeString("A", "k", "v"));
    EXPECT_FALSE(folder.updateFile(&error));
    EXPECT_TRUE(fs::is_directory(dir_ / "afolder.ini"));
}

TEST_F(IniFileTest, ManyKeysReadInTheirOrder) {
    // A cue list of 20000 items reads key by key, as the loader does (lookups are hashed, not linear).
    IniFile ini(path("cues.ini"));
    // 20000 keys of the form "i-1" are written, saved and then read back one by one.
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(ini.writeInteger("Cue List", std::to_string(i) + "-1", i));
    ASSERT_TRUE(ini.updateFile());
    IniFile back(path("cues.ini"));
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(back.readInteger("Cue List", std::to_string(i) + "-1", -1), i);
}

} // namespace
