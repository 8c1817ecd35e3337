#include "MakeFileNameExt.h"

#include <gtest/gtest.h>

using velmor::GetFilterItem;
using velmor::MakeFileNameExt;

namespace {

const std::string kFilter = "MPEG 音频 (*.mp3;*.mp2;*.mp1;*.mpga)|*.mp3;*.mp2;*.mp1;*.mpga|"
                            "FLAC (*.flac)|*.flac|"
                            "全部文件 (*.*)|*.*|"
                            "Upper (*.WAV)|*.WAV;*.WAVE|"
                            "No mask|";

std::string withExt(const std::string& name, int32_t index, const std::string& filter = kFilter) {
    std::string result = "stale";
    MakeFileNameExt(name, filter, index, result);
    return result;
}

TEST(MakeFileNameExt, GivesATypedNameTheChosenFiltersExtension) {
    struct Case {
        const char* name;
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"song", 1, "song.mp3"},     // no extension: the mask's first one
        {"song.MP3", 1, "song.MP3"}, // upper-case extension found in the upper-cased filter
        {"song.mp3", 1, "song.mp3"}, // case-sensitive miss in the mask, but found in the filter
        {"song.Mp2", 1, "song.Mp2"},
        {"song.txt", 1, "song.txt.mp3"}, // unknown extension: the mask is appended
        {"song", 2, "song.flac"},
        {"song.mp3", 2, "song.mp3"},   // ".MP3" occurs in the filter (pair 1): kept as it is
        {"song", 3, "song"},           // "*.*": nothing appended
        {"song.xyz", 3, "song.xyz"},   // ".XYZ" is nowhere in the filter, but the mask ".*" is empty
        {"take.WAVE", 4, "take.WAVE"}, // found in the upper-case mask: the mask stays whole
        {"take", 4, "take.WAV"},       // first extension of the mask
        {"take.ogg", 4, "take.ogg.WAV"},
        {"song", 5, "song"}, // an empty mask
        {"song", 9, "song"}, // a pair that does not exist
        {"song", 0, "song"},
        {"song", -3, "song"},
        {"/home/u/my.music/song", 2, "/home/u/my.music/song.flac"}, // a dot in a folder is not an extension
        {"/home/u/.hidden", 2, "/home/u/.hidden.flac"},
        {"录音", 1, "录音.mp3"},
        {"song.", 1, "song."}, // "." alone occurs in the filter
    };
    for (const auto& c : cases) EXPECT_EQ(withExt(c.name, c.index), c.expected) << c.name << " #" << c.index;

    std::string same = "song";
    MakeFileNameExt(same, kFilter, 2, same); // Result may be FileName itself
    EXPECT_EQ(same, "song.flac");
    EXPECT_EQ(withExt("a", 1, "x|mp3;*.wav"), "a.wav"); // from the first "." to the next ";" (none here)
    EXPECT_EQ(withExt("a", 1, "x|*.a;b.c"), "a.a");
    EXPECT_EQ(withExt("a", 1, "x|.*"), "a");
    EXPECT_EQ(withExt("a", 1, "x|*.*;*.wav"), "a"); // reduced to ".*", which becomes empty
}

TEST(GetFilterItem, DescriptionAndMaskOfPairN) {
    struct Case {
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {1, "MPEG 音频 (*.mp3;*.mp2;*.mp1;*.mpga)|*.mp3;*.mp2;*.mp1;*.mpga"},
        {2, "FLAC (*.flac)|*.flac"},
        {3, "全部文件 (*.*)|*.*"},
        {5, "No mask|"},
        {6, "|"},
        {0, "|"},
        {-1, "|"},
        {INT32_MAX, "|"},
    };
    for (const auto& c : cases) {
        std::string item = "stale";
        GetFilterItem(kFilter, c.index, item);
        EXPECT_EQ(item, c.expected) << c.index;
    }
}

} // namespace
