/*
 * Checks how a disc's name, a title number and an edition's settings become a file name that is
 * reserved on disk and handed to the encoder. Label cleaning is compared as plain text, while
 * calls to PlanOutput and ReserveOutputPath create real files below a temporary home, because a
 * name counts as taken by what already exists in the folder. The tests change the fixture's job
 * between calls to Plan(), so a file left by one call decides the name the next one gets.
 * ReleaseOutput is the way back, and what the reserved file holds decides whether it goes.
 */
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "base/Edition.h"
#include "base/Settings.h"
#include "conversion/OutputNaming.h"
#include "conversion/OutputPlan.h"
#include "profiles/OutputSettings.h"
#include "tests/support/TempHome.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so names reserved in one test do not shift the
// numbers expected in another.
class OutputNamingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Ends with a separator, so the expected paths below can be written as folder + name.
        folder = home.path() + "/out/";
        fs::create_directories(folder);
        job.folder = folder;
        job.pspFileNumber = 10001;
        job.discName = "DVDVOLUME";
    }
    // Plans the job's output for title 1 into plan.
    OutputPathResult Plan() { return PlanOutput(job, 1, source, plan); }
    // Writes one byte, which tells a file with content from the empty file of a reservation. An
    // existing file is truncated first, so its size is 1 afterwards in either case.
    static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

    test::TempHome home;
    std::string folder;
    // A 4:3 picture stored as 720x480, so its pixels are not square.
    const SourcePicture source{720, 480, 4, 3};
    ConversionJob job;
    OutputPlan plan;
};

TEST_F(OutputNamingTest, DiscNamesAreCleanedForFileNames)
{
    // Replacement goes by character where the bytes are valid UTF-8 and by byte where they are
    // not: C2 A8 is one character and gives one underscore, while FF FE gives two and the lone C3
    // at the end gives one. Outer blanks are dropped rather than replaced. An empty label gets the
    // fallback name, but a label of blanks only comes back empty.
    struct Case {
        const char* label;
        const char* name;
    } cases[] = {
        {"", "unknow"},
        {"  My:Movie?  ", "My_Movie_"},
        {"MY:DVD?", "MY_DVD_"},
        {"A\\B/C*D<E>F|G", "A_B_C_D_E_F_G"},
        {"Caf\xC2\xA8", "Caf_"},
        {"TAB\tIN\x7F", "TAB_IN_"},
        {"\xFF\xFEX\xC3", "__X_"},
        {"电影 2", "电影 2"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanDiscName(c.label), c.name) << '"' << c.label << '"';
    }
    // With neither a label nor an existing path to take a name from, the fallback is used here
    // too.
    EXPECT_EQ(DiscNameOf(home.path() + "/no-such-disc.iso"), "unknow");
    // The title number is padded to two digits.
    EXPECT_EQ(BaseName("unknow", 3), "unknow_Title03");
    // A disc named after a 250-byte folder: the name is cut (between characters) so a file of
    // it fits a file system's 255 bytes, with a "_N" and an extension.
    for (const std::string& longName : {std::string(250, 'a'), std::string(30, 'x') + [] {
                                            // The second name mixes one-byte and three-byte
                                            // characters: 30 + 80 * 3 = 270 bytes, so the cut
                                            // falls among the three-byte ones.
                                            std::string chinese;
                                            for (int i = 0; i < 80; ++i) chinese += "电";
                                            return chinese;
                                        }()}) {
        const std::string base = BaseName(longName, 12);
        // "_99.mp4" takes 7 bytes, which leaves 248 for the base. With the 8 bytes of "_Title12"
        // at most 240 remain for the disc's name, so both names must lose their tail.
        EXPECT_LE(base.size() + std::string("_99.mp4").size(), 255u);
        EXPECT_TRUE(base.ends_with("_Title12"));
        // 8 is the length of "_Title12". What stands before it must be an unchanged beginning of
        // the long name, so shortening may only drop the end.
        EXPECT_TRUE(longName.starts_with(base.substr(0, base.size() - 8)));
        // Decoding half a character would put a replacement character into the QString, and the
        // bytes converted back would differ from base.
        EXPECT_EQ(QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size())).toUtf8().toStdString(), base)
            << "cut between characters";
        std::filesystem::create_directories(home.path() + "/long");
        std::string path;
        // The file system itself has the last word on the length, so the name is created for real.
        EXPECT_TRUE(ReserveOutputPath(home.path() + "/long", base, "mp4", path).ok) << path;
    }
}

TEST_F(OutputNamingTest, ADiscWithoutALabelIsNamedAfterItsImageOrFolder)
{
    namespace fs = std::filesystem;
    const fs::path root = home.path();
    fs::create_directories(root / "Holiday 2019" / "VIDEO_TS");
    fs::create_directories(root / "Copy" / "video_ts");
    // The content is no disc image, so no label can be read from it and only the path is left as a
    // source for the name.
    std::ofstream(root / "My Film.iso") << "not a disc";
    std::ofstream(root / "a:b.ISO") << "not a disc";
    struct Case {
        fs::path path;
        const char* name;
    };
    // An image gives its name without the extension, a folder its own name, and a VIDEO_TS folder,
    // in either case of letters, the name of its parent. A trailing separator must not yield an
    // empty last component; the final / "" appends one. A missing path, the root and a device have
    // no usable name and give an empty string.
    for (const Case& c : {Case{root / "My Film.iso", "My Film"},
                          Case{root / "Holiday 2019", "Holiday 2019"},
                          Case{root / "Holiday 2019/", "Holiday 2019"},
                          Case{root / "Holiday 2019" / "VIDEO_TS", "Holiday 2019"},
                          Case{root / "Copy" / "video_ts" / "", "Copy"},
                          Case{root / "missing.iso", ""},
                          Case{"/", ""},
                          Case{"/dev/null", ""}}) {
        EXPECT_EQ(DiscNameFromPath(c.path.string()), c.name) << c.path;
    }
    // Cleaned like a label.
    EXPECT_EQ(DiscNameOf((root / "a:b.ISO").string()), "a_b");
}

TEST_F(OutputNamingTest, ExistingFilesAreNeverReusedTheNextNumberIsTaken)
{
    job.edition = 0;
    ApplyEditionDefaults(job.output, 0);
    // Uses the name an unlabelled disc ends up with, so the fallback is followed all the way to
    // the file.
    job.discName = CleanDiscName("");
    ASSERT_TRUE(Plan().ok);
    EXPECT_EQ(plan.path, folder + "unknow_Title01.avi");
    EXPECT_EQ(plan.encoder.output, plan.path) << "the encoder writes the file named";
    EXPECT_TRUE(fs::is_regular_file(plan.path) && fs::file_size(plan.path) == 0)
        << "the name is reserved at once, by its empty file";
    // The job is unchanged and the first file is still empty, so this shows that an empty
    // reservation alone blocks a name.
    ASSERT_TRUE(Plan().ok);
    EXPECT_EQ(plan.path, folder + "unknow_Title01_2.avi") << "a reserved name is taken";
    fs::create_directory(folder + "unknow_Title01_3.avi");  // a folder of that name counts too
    fs::create_symlink(folder + "nowhere", folder + "unknow_Title01_4.avi");  // and a dangling link
    // Keeps the plan for "_2", which is given data and then released further down.
    const OutputPlan chosen = plan;
    std::string path;
    // Numbers 3 and 4 are held by a directory and by a link without a target. A test that follows
    // links would report the link as missing, yet its name is in use, so the first free number is
    // 5.
    ASSERT_TRUE(ReserveOutputPath(folder, "unknow_Title01", "avi", path).ok);
    EXPECT_EQ(path, folder + "unknow_Title01_5.avi");

    // A name nothing was written into is given back; one that holds data is kept.
    Touch(chosen.path);
    // The fields are filled by position, so a change of their order in OutputPlan has to be
    // followed here. Nothing was written to "_5" since it was reserved, so it is deleted.
    ReleaseOutput(OutputPlan{path, "", 0, false, {}});
    EXPECT_FALSE(fs::exists(folder + "unknow_Title01_5.avi"));
    ReleaseOutput(chosen);
    EXPECT_TRUE(fs::exists(chosen.path));

    // A folder where nothing can be created: refused with the reason, not a later encoder failure.
    const OutputPathResult refused = ReserveOutputPath("/proc/", "unknow_Title01", "avi", path);
    // Files cannot be created directly in /proc even by root, so the refusal does not depend on
    // which user runs the tests.
    EXPECT_FALSE(refused.ok);
    // The text looked for means "cannot create the output file".
    EXPECT_NE(refused.error.find("无法创建输出文件"), std::string::npos) << refused.error;
}

TEST_F(OutputNamingTest, FolderWithoutTrailingSeparatorGetsOne)
{
    std::string path;
    // The folder is passed without its separator. If it were joined as it is, the file would
    // become "outDVD_Title02.mp4" beside the folder.
    ASSERT_TRUE(ReserveOutputPath(home.path() + "/out", BaseName("DVD", 2), "mp4", path).ok);
    EXPECT_EQ(path, folder + "DVD_Title02.mp4");
}

// One row of the edition table: the settings as chosen, then the file extension and the encoder
// settings expected after planning.
struct EditionCase {
    int edition;
    const char* videoCodec;
    const char* format;
    const char* audioCodec;
    const char* extension;      // of the output file
    const char* formatAfter;     // the encoder's container
    const char* audioCodecAfter;
    bool encoder;                // the encoder writes it (else the ASF writer)
};

TEST_F(OutputNamingTest, EachEditionAdjustsFormatAndNamesItsFile)
{
    // The extension and the encoder's container are separate results: edition 0 writes an .avi
    // name with container "mp4", and "asf" becomes .wmv. The audio codec "x" in rows without video
    // is a marker that must not survive, since there the format decides the codec. In the rows
    // with false the last two texts are not compared, because the encoder is not used.
    const EditionCase cases[] = {
        {0, "libxvid", "mp4", "libmp3lame", "avi", "mp4", "libmp3lame", true},
        {1, "libxvid", "mp4", "libfaac", "mp4", "mp4", "libfaac", true},
        {2, "libx264", "m4v", "libfaac", "m4v", "m4v", "libfaac", true},
        {3, "libx264", "mp4", "libfaac", "mp4", "mp4", "libfaac", true},
        {3, "flv", "flv", "libmp3lame", "flv", "flv", "libmp3lame", true},
        {3, "mpeg2video", "mpg", "mp2", "mpg", "", "mp2", true},
        {4, "libxvid", "asf", "wmav2", "wmv", "asf", "wmav2", true},
        {4, "", "mp3", "x", "mp3", "mp3", "libmp3lame", true},
        {4, "", "wma", "x", "wma", "", "wmav2", true},
        {5, "", "aac", "x", "aac", "aac", "libfaac", true},
        {5, "", "m4a", "x", "m4a", "", "libfaac", true},
        {7, "", "ogg", "x", "ogg", "ogg", "", true},
        {7, "", "wav", "x", "wav", "wav", "", true},
        {7, "", "ac3", "x", "ac3", "ac3", "", true},
        {4, "", "amr", "libopencore_amrnb", "amr", "amr", "libopencore_amrnb", true},
        {7, "mpeg1video", "mpg", "mp2", "mpg", "", "mp2", true},
        {7, "libxvid", "avi", "libmp3lame", "avi", "avi", "libmp3lame", true},
        {5, "wmv3", "asf", "wmav3", "wmv", "asf", "wmav3", false},
        {6, "wmv3", "wmv", "wmav3", "wmv", "asf", "wmav3", false},
        {6, "wmv2", "avi", "wmav2", "wmv", "asf", "wmav2", true},
        {8, "flv", "avi", "libmp3lame", "flv", "flv", "libmp3lame", true},
    };
    for (const EditionCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.edition) + " " + c.format);
        job.edition = c.edition;
        // Starts from default settings, so nothing set for the previous row carries over.
        job.output = {};
        job.output.videoCodec = c.videoCodec;
        job.output.format = c.format;
        job.output.audioCodec = c.audioCodec;
        ASSERT_TRUE(Plan().ok);
        EXPECT_EQ(plan.path, folder + "DVDVOLUME_Title01." + c.extension);
        fs::remove(plan.path);  // reserved: the next case may take the name again
        EXPECT_EQ(!plan.asf, c.encoder);
        if (c.encoder) {
            EXPECT_EQ(plan.encoder.format, c.formatAfter);
            EXPECT_EQ(plan.encoder.audioCodec, c.audioCodecAfter);
            EXPECT_EQ(plan.encoder.output, plan.path);
        }
        // Planning adjusts only the plan. In the "mpg" rows the encoder's format becomes empty
        // while the job still says "mpg".
        EXPECT_EQ(job.output.format, c.format) << "the job's own settings stay as chosen";
        EXPECT_EQ(plan.thumbnail, "") << "only PSP movies have a thumbnail";
    }
}

TEST_F(OutputNamingTest, PspMoviesUseThePspNumberingAndNeverOverwrite)
{
    job.edition = 3;
    ApplyEditionDefaults(job.output, 3);  // libx264, "psp"
    ASSERT_TRUE(Plan().ok);
    // The name comes from the codec and the counter; the disc's name and title do not appear in
    // it. With libx264 the prefix is MAQ, with libxvid M4V.
    EXPECT_EQ(plan.path, folder + "MAQ10001.MP4");
    EXPECT_EQ(plan.thumbnail, folder + "MAQ10001.THM");
    EXPECT_EQ(plan.pspNumber, 10001);
    EXPECT_EQ(OutputFileNamePreview(job.output, 3, 10001, "DVDVOLUME_Title01"), "MAQ10001.MP4");

    // Gives the first movie content and adds a foreign file at the next number, so the search from
    // 10001 has to step over both and stop at 10003.
    Touch(folder + "MAQ10001.MP4");
    Touch(folder + "MAQ10002.MP4");
    job.folder = home.path() + "/out";  // no trailing separator: same folder
    ASSERT_TRUE(Plan().ok);
    EXPECT_EQ(plan.path, folder + "MAQ10003.MP4");
    EXPECT_EQ(plan.pspNumber, 10003);

    job.output.videoCodec = "libxvid";
    // MAQ10003.MP4 exists by now, but the other prefix makes a different name, so the same number
    // is still free for libxvid.
    job.pspFileNumber = 10003;
    ASSERT_TRUE(Plan().ok);
    EXPECT_EQ(plan.path, folder + "M4V10003.MP4");
    job.output.videoCodec = "libx264";

    // A number is free only when its movie and its thumbnail are both free.
    Touch(folder + "MAQ10004.THM");
    // The search starts at 10003, which is held by the MAQ movie planned above. At 10004 only the
    // thumbnail exists, which is enough to reject the number, so 10005 is taken.
    ASSERT_TRUE(Plan().ok);
    EXPECT_EQ(plan.path, folder + "MAQ10005.MP4");
    EXPECT_FALSE(fs::exists(folder + "MAQ10004.MP4")) << "the movie's name is given back with its number";
    EXPECT_EQ(fs::file_size(folder + "MAQ10004.THM"), 1u) << "the user's thumbnail is left alone";
    EXPECT_TRUE(fs::exists(folder + "MAQ10005.THM")) << "reserved with its movie";

    // At the counter's end: the last number when free, then a refusal; never a wrap or overwrite.
    job.pspFileNumber = INT_MAX;
    ASSERT_TRUE(Plan().ok);
    EXPECT_EQ(plan.path, folder + "MAQ" + std::to_string(INT_MAX) + ".MP4");
    EXPECT_EQ(plan.pspNumber, INT_MAX);
    // One byte marks the last movie, so the size check at the end would notice if the refused call
    // had emptied it.
    Touch(plan.path);
    // Copied because the next Plan() writes into the same plan object.
    const std::string last = plan.path;
    const OutputPathResult refused = Plan();
    EXPECT_FALSE(refused.ok);
    // The message has to name the PSP file number as the cause, since changing the folder's
    // permissions or the title would not point the user to it.
    EXPECT_NE(refused.error.find("PSP 文件编号"), std::string::npos) << refused.error;
    EXPECT_EQ(fs::file_size(last), 1u);
}

TEST_F(OutputNamingTest, PspWithAnUnlistedFormatGetsItsOwnNameInsteadOfAnEarlierFile)
{
    job.edition = 3;
    ApplyEditionDefaults(job.output, 3);
    ASSERT_TRUE(Plan().ok);
    // Plan() fills the same object again, so the first path must be copied before the second call.
    const std::string earlier = plan.path;
    job.output.format = "mov";
    ASSERT_TRUE(Plan().ok);
    EXPECT_NE(plan.path, earlier);
    // The PSP numbering depends on the format as well as on the edition: "mov" in edition 3 falls
    // back to disc name and title.
    EXPECT_EQ(plan.path, folder + "DVDVOLUME_Title01.mov");
}

TEST_F(OutputNamingTest, PathsTooLongForTheSystemAreRefusedWithAMessage)
{
    job.edition = 7;
    ApplyEditionDefaults(job.output, 7);
    // A disc's name too long for a file's name is cut to fit: no folder would help.
    job.discName = std::string(260, 'L');
    ASSERT_TRUE(Plan().ok);
    // 260 letters alone exceed the 255 bytes allowed for one name, before the title and extension
    // are added.
    EXPECT_LE(fs::path(plan.path).filename().string().size(), 255u);
    EXPECT_TRUE(fs::path(plan.path).filename().string().starts_with("LLLL"));

    job.discName = "DVD";
    // The separator and PATH_MAX letters exceed the limit for a whole path. Unlike the disc's
    // name, the user's folder is not shortened, because the file would then land somewhere else.
    job.folder = "/" + std::string(PATH_MAX, 'd');
    const OutputPathResult result = Plan();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("路径太长"), std::string::npos);

    // Long, but within the limits: kept whole.
    job.folder = folder + std::string(200, 'f') + "/";
    fs::create_directories(job.folder);
    job.discName = std::string(200, 'n');
    ASSERT_TRUE(Plan().ok);
    // Each component stays below 255 bytes: 200 for the folder and 200 + 8 + 4 = 212 for the file.
    // Nothing may be cut, and the encoder must receive the same full path.
    EXPECT_EQ(plan.path, job.folder + BaseName(job.discName, 1) + ".avi");
    EXPECT_EQ(plan.encoder.output, plan.path);
}

// The preview gets no folder, so it cannot look for taken names. It still maps "asf" to .wmv, as
// the planned file does.
TEST_F(OutputNamingTest, PreviewShowsTheNameBeforeAdjustments)
{
    OutputSettingsRecord s;
    s.format = "asf";
    EXPECT_EQ(OutputFileNamePreview(s, 7, 10001, "DVDVOLUME_Title01"), "DVDVOLUME_Title01.wmv");
    s.format = "wma";
    EXPECT_EQ(OutputFileNamePreview(s, 7, 10001, "DVDVOLUME_Title01"), "DVDVOLUME_Title01.wma");
    s.format = "mp4";
    // Edition 3 alone does not select the PSP name: with "mp4" instead of "psp" the given base
    // name is used and the number is ignored.
    EXPECT_EQ(OutputFileNamePreview(s, 3, 10001, "DVDVOLUME_Title01"), "DVDVOLUME_Title01.mp4");
}

TEST_F(OutputNamingTest, OutputCaptions)
{
    const char* expected[] = {
        "输出(mpeg-4 avi 视频)", "输出(苹果 iPod 视频)",  "输出(苹果 iPhone 视频)",
        "输出(索尼 PSP PS3 视频)", "输出(手机 3gp 视频)",   "输出(微软 zune 视频)",
        "输出(windows media video)", "输出(pocket pc 视频)", "输出(youtube flv)",
    };
    // The array has nine captions in edition order. Raising kEditionCount requires a new entry
    // here, otherwise the loop reads past the end.
    for (int i = 0; i < kEditionCount; ++i) {
        EXPECT_EQ(OutputCaption(i), expected[i]);
    }
    // An index past the last caption gives an empty text.
    EXPECT_EQ(OutputCaption(9), "");
}

}  // namespace
}  // namespace quarn
