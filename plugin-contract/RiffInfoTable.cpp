/*
 * Holds the constant tables behind RIFF file information and genre names, and maps a genre index
 * to its name. RIFFInfoDetail has three parallel rows indexed alike: the four-letter INFO tags,
 * their display names and longer descriptions. constinit makes both tables constant-initialized,
 * so code running during other static initialization can already read them.
 */
#include "RiffInfoTable.h"

#include "WaveObjectRecords.h"

// Each INFO tag index also selects one of the document's file-information lists, so the two counts
// must agree or the build fails.
static_assert(kRiffInfoCount == kFileInfoListCount, "one file-information list per INFO tag");

// Entry 0 is empty in all three rows, so real tags start at index 1.
constinit const TRIFFInfoDetail RIFFInfoDetail = {
    {"", "IART", "IPRD", "ISBJ", "ISRC", "INAM", "ICOP", "ICRD", "ISFT", "ICMT", "IENG", "IGNR", "IKEY",
     "IMED", "ITCH", "ISRF", "IARL", "ICMS", "ICRP", "IDIM", "IDPI", "ILGT", "IPLT", "ISHP"},
    {"", "艺术家", "产品", "主题", "来源", "名称", "版权", "创建日期", "软件", "备注", "工程师", "风格", "关键字",
     "原始媒体", "技术专家", "源对象格式", "保存位置", "授权", "裁剪", "尺寸", "每英寸点数", "亮度", "调色板设置",
     "清晰度"},
    {"",
     "该文件原始主题的作者列表",
     "该文件面向的产品名称",
     "描述文件内容",
     "确定提供文件原始主题的个人或组织的名字",
     "文件主题名称",
     "文件版权信息，若有多个版权所有者，使用分号分隔",
     "文件主题创建时间，年月日格式并补零，如1999-06-18",
     "创建该文件所使用的软件，比如Velmor",
     "有关文件或文件主题的注释",
     "制作该文件的工程师的名字，以分号分隔多人的名字",
     "描述原始作品",
     "提供索引文件或文件主题的关键字，以分号分隔",
     "描述文件原始主题",
     "使文件数字化的技术专家",
     "被数字化的原始物质形式，比如风",
     "文件主题归档位置",
     "列出得到授权的个人或组织名字",
     "描述是否经过裁剪，和如何裁剪（图片）",
     "描述文件主题原来尺寸（图片）",
     "数字化设备生成文件时的每英寸点密度（图片）",
     "数字化设备生成文件时需要的亮度设置（图片）",
     "数字化设备生成文件时需要的颜色数目（图片）",
     "数字化设备生成文件时需要的清晰度设置（图片）"},
};

// Indexed by genre number; kGenreCount fixes the array length.
constinit const std::array<std::string_view, kGenreCount> GenreNames = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult",
    "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
    "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson",
    "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall",
};

// Indices outside 0 to kGenreCount - 1, negative ones included, give "Unknown". The range is
// checked before the cast to size_t, so -1 never turns into a huge index. For example, 0 gives
// "Blues" and 17 gives "Rock".
void GetGenreName(int32_t index, std::string& name) {
    name = index >= 0 && index < kGenreCount ? std::string(GenreNames[static_cast<size_t>(index)]) : "Unknown";
}
