/*
 * Checks how output settings, a source picture and an aspect mode become typed encoder options,
 * and how those turn into an argument vector and back. ScaleOptions is tested alone with plain
 * sizes. The other tests mostly call EncoderOptionsFor and look at the fields, at the vector from
 * FormatEncoderOptions, or at the reason from CheckEncoderOptions, which is empty when the values
 * are acceptable. ReadsBack closes the circle by parsing a vector and formatting the result again.
 * Chapters, end time and tags are added separately by AddTitleMarks.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/OutputPlan.h"
#include "media/encoder/ScaleOptions.h"

namespace quarn {
namespace {

using Elements = std::vector<std::string>;

// One row of the scaling table: source size, output size and mode, then the option names and
// values in one flat list.
struct ScaleCase {
    const char* name;
    int sw, sh, ow, oh, mode;
    Elements expected;
};

// Lets GoogleTest print a failing row by its name; lookup goes by the argument's namespace, so the
// function has to stay beside the struct.
void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScaleOptionsTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleOptionsTest, CropOrPadThenSize)
{
    const ScaleCase& c = GetParam();
    Elements got;
    // The result is a sequence of name and value pairs, flattened here so that order is compared
    // too. No pairs means that no scaling is possible, as when a size is zero.
    for (const auto& [option, value] : ScaleOptions(c.sw, c.sh, c.ow, c.oh, c.mode)) {
        got.push_back(option);
        got.push_back(value);
    }
    EXPECT_EQ(got, c.expected);
}

// In crop_odd the excess is 360 - 310 = 50 columns. Half of it is 25, so the left side gives up 24
// and the right 26: both cuts stay even and still add up to 50. In pad_equal_ratios nothing is
// left to fill, yet zero bars are listed; EncoderOptionsFor drops them, as the display shape test
// shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleOptionsTest,
    testing::Values(
        // h = 213 made even to 214; p = 13 is odd, so the bottom takes the extra pixel.
        ScaleCase{"pad_narrower_odd", 720, 480, 320, 240, 1,
                  {"-padtop", "12", "-padbottom", "14", "-padcolor", "000000", "-s", "320x214"}},
        ScaleCase{"crop_narrower", 720, 480, 320, 240, 2,
                  {"-cropleft", "20", "-cropright", "20", "-s", "320x240"}},
        ScaleCase{"pad_wider", 720, 576, 320, 240, 1,
                  {"-padleft", "10", "-padright", "10", "-padcolor", "000000", "-s", "300x240"}},
        ScaleCase{"pad_equal_ratios", 720, 480, 480, 320, 1,
                  {"-padleft", "0", "-padright", "0", "-padcolor", "000000", "-s", "480x320"}},
        // h = 256: 8 rows off the top and the bottom.
        ScaleCase{"crop_wider", 720, 576, 320, 240, 2,
                  {"-croptop", "8", "-cropbottom", "8", "-s", "320x240"}},
        // w = 360, c = 25 is odd.
        ScaleCase{"crop_odd", 720, 480, 310, 240, 2,
                  {"-cropleft", "24", "-cropright", "26", "-s", "310x240"}},
        ScaleCase{"stretch", 720, 480, 320, 240, 0, {"-s", "320x240"}},
        ScaleCase{"unknown_mode_stretches", 720, 480, 320, 240, 7, {"-s", "320x240"}},
        ScaleCase{"no_source_size", 0, 0, 320, 240, 1, {}},
        ScaleCase{"no_source_width", 0, 480, 320, 240, 0, {}},
        ScaleCase{"no_output_height", 720, 480, 320, 0, 2, {}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// The options as the encoder's argument vector reads them back, without input and output.
Elements Middle(const EncoderOptions& o)
{
    // Cuts off "-i" and the input name in front and the output path at the end, so the vector must
    // hold at least these three elements.
    Elements all = FormatEncoderOptions(o);
    return Elements(all.begin() + 2, all.end() - 1);
}

// Edition 0 settings without an output path; EncoderOptionsFor takes the path as its own argument.
OutputSettingsRecord AviDefaults()
{
    OutputSettingsRecord s;
    ApplyEditionDefaults(s, 0);
    return s;
}

const std::string kPath = "/home/user/Videos/DISC_title1.avi";

TEST(EncoderOptionsForTest, AviDefaultsStretched)
{
    // The typed options hold bitrates in plain bits per second, with k as 1000: 512k is written as
    // 512000. A volume of 256 stays in the options but adds no "-vol" to the vector.
    const EncoderOptions o = EncoderOptionsFor(AviDefaults(), {720, 480, 0, 0}, kAspectStretch, kPath);
    EXPECT_EQ(FormatEncoderOptions(o),
              (Elements{"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240", "-b", "512000", "-acodec",
                        "libmp3lame", "-ac", "2", "-ab", "128000", "-f", "avi", kPath}));
    EXPECT_EQ(o.volume, 256);
    EXPECT_EQ(CheckEncoderOptions(o), "");
}

// Reads the argument vector back into read: it must give the same vector.
testing::AssertionResult ReadsBack(const Elements& vector, EncoderOptions& read)
{
    // The parser gets a null first entry, where an argv has its program name. The other pointers
    // borrow from the strings in vector, which therefore has to outlive the parse call.
    std::vector<const char*> argv = {nullptr};
    for (const std::string& e : vector) argv.push_back(e.c_str());
    std::string error;
    if (!ParseEncoderOptions(static_cast<int>(argv.size()), argv.data(), read, error)) {
        return testing::AssertionFailure() << error;
    }
    // Compares vectors, not options: a field that formatting leaves out could differ unnoticed, so
    // callers check the fields they care about in read.
    if (FormatEncoderOptions(read) != vector) return testing::AssertionFailure() << "read back otherwise";
    return testing::AssertionSuccess();
}

// The typed options say what the argument vector said: reading their vector gives them back.
TEST(EncoderOptionsForTest, TheVectorOfTheOptionsReadsBackToThem)
{
    OutputSettingsRecord s;
    ApplyEditionDefaults(s, 4);
    s.aspect = "16:9";
    // Differs from 256, the volume for which the AVI vector above has no element.
    s.volume = 300;
    const EncoderOptions o = EncoderOptionsFor(s, {720, 576, 16, 9}, kAspectPad, "/tmp/x.3gp");
    const Elements vector = FormatEncoderOptions(o);
    EncoderOptions read;
    // ASSERT stops the test when parsing fails, since the fields of read would then mean nothing.
    ASSERT_TRUE(ReadsBack(vector, read));
    // The aspect goes through text on its way, so it is compared with the few units of rounding
    // that DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(read.aspect, 16.0 / 9.0);
    // The picture is scaled to 320x180 inside 320x240, which leaves 60 rows of bars in total on
    // both sides of the comparison.
    EXPECT_EQ(read.padTop + read.padBottom + read.padLeft + read.padRight,
              o.padTop + o.padBottom + o.padLeft + o.padRight);
}

// A file for today's players keeps the DVD's full height and shows its display shape in square
// pixels, at a constant quality with a cap; its options read back as well.
TEST(EncoderOptionsForTest, FullHeightInSquarePixelsAtConstantQuality)
{
    // Starts from a plain record rather than an edition's defaults, so no output size or video
    // bitrate is requested here.
    OutputSettingsRecord s;
    s.videoCodec = "libx264";
    s.squarePixels = true;
    s.quality = 20;
    s.audioCodec = "libfaac";
    s.format = "mp4";
    struct Case {
        SourcePicture source;
        int width, height;
    };
    // The height stays as stored and the width follows from the display shape: 480 * 4 / 3 = 640,
    // and 576 * 16 / 9 = 1024. For 480 rows at 16:9 the result is 853.33, which becomes the even
    // 854.
    for (const Case& c : {Case{{720, 480, 4, 3}, 640, 480}, Case{{720, 480, 16, 9}, 854, 480},
                          Case{{720, 576, 4, 3}, 768, 576}, Case{{720, 576, 16, 9}, 1024, 576}}) {
        SCOPED_TRACE(std::to_string(c.source.height) + " " + std::to_string(c.source.aspectX));
        const EncoderOptions o = EncoderOptionsFor(s, c.source, kAspectPad, "/tmp/x.mp4");
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        // Padding is requested, but the size is derived from the picture itself, so there is
        // nothing to fill or cut.
        EXPECT_EQ(o.padTop + o.padBottom + o.padLeft + o.padRight + o.cropTop + o.cropBottom + o.cropLeft + o.cropRight, 0);
        EXPECT_EQ(o.aspect, 0) << "square pixels";
        EXPECT_EQ(o.quality, 20);
        // Constant quality replaces the target bitrate, which stays 0, while a positive maximum
        // still limits the peaks.
        EXPECT_GT(o.maxVideoBitrate, 0);
        EXPECT_EQ(o.videoBitrate, 0);
        EXPECT_EQ(CheckEncoderOptions(o), "");
        EncoderOptions read;
        ASSERT_TRUE(ReadsBack(FormatEncoderOptions(o), read));
        EXPECT_EQ(read.quality, 20);
    }
}

// The chapters a file holds: those that play in its range, shifted to its start, named by their
// numbers on the disc.
TEST(EncoderOptionsForTest, TitleMarksHoldTheChaptersOfTheRange)
{
    // Chapter starts count 90000 units to the second, so these are 0, 20 and 40 seconds. The
    // chapters in the options count in 100 ns units, 10000000 to the second.
    const std::vector<int64_t> starts{0, 20 * 90000, 40 * 90000};
    struct Case {
        int64_t from, to;  // seconds
        std::vector<EncoderChapter> chapters;
    };
    // For 17 to 23 seconds, chapter 1 is already playing and is moved to 0, and chapter 2 comes 20
    // - 17 = 3 seconds in, at 30000000. Numbers are kept from the disc, so a file may begin with
    // "Chapter 2".
    const Case cases[] = {
        {0, 64, {{0, "Chapter 1"}, {200000000, "Chapter 2"}, {400000000, "Chapter 3"}}},  // the whole title
        {17, 23, {{0, "Chapter 1"}, {30000000, "Chapter 2"}}},  // the chapter under way starts the file
        {20, 40, {{0, "Chapter 2"}}},                           // a chapter that starts at the end is not in
        {45, 50, {{0, "Chapter 3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        EncoderOptions o;
        // EncoderOptionsFor is not used here, so the input and output that the vector needs are
        // set by hand.
        o.input = "ffencoder";
        o.output = "/tmp/x.mp4";
        AddTitleMarks(o, "MOVIE", 3, starts, c.from * 90000, c.to * 90000);
        EXPECT_EQ(o.chapters, c.chapters);
        // The end is the length of the range, not its place in the title: 17 to 23 seconds gives
        // 60000000.
        EXPECT_EQ(o.end100ns, (c.to - c.from) * 10000000);
        EXPECT_EQ(o.metadata, (std::vector<std::pair<std::string, std::string>>{
                                  {"title", "MOVIE - Title 3"}, {"album", "MOVIE"}, {"track", "3"}}));
        EXPECT_EQ(CheckEncoderOptions(o), "");
        EncoderOptions read;
        ASSERT_TRUE(ReadsBack(FormatEncoderOptions(o), read));
        EXPECT_EQ(read.chapters, c.chapters);
    }
}

// DVD pixels are not square: the output is fitted to the picture's display shape.
TEST(EncoderOptionsForTest, PaddingFollowsTheSourcesDisplayShape)
{
    // Unlike the raw scale options, all-zero bars are left out here. Once one side has a bar or a
    // cut, all four sides are written, zeros included.
    struct Case {
        SourcePicture source;
        int mode;
        Elements scale;
    } cases[] = {
        {{720, 480, 4, 3}, kAspectPad, {"-s", "320x240"}},  // no bars: none written
        {{720, 576, 4, 3}, kAspectPad, {"-s", "320x240"}},
        {{720, 576, 16, 9}, kAspectPad, {"-padtop", "30", "-padbottom", "30", "-padleft", "0", "-padright", "0",
                                         "-padcolor", "000000", "-s", "320x180"}},
        // 1024x576 scaled to 426x240: 106 columns to cut, the odd one more on the right.
        {{720, 576, 16, 9}, kAspectCrop, {"-croptop", "0", "-cropbottom", "0", "-cropleft", "52", "-cropright", "54",
                                          "-s", "320x240"}},
        // Aspect unknown: the stored size is all there is.
        {{720, 480, 0, 0}, kAspectPad, {"-padtop", "12", "-padbottom", "14", "-padleft", "0", "-padright", "0",
                                        "-padcolor", "000000", "-s", "320x214"}},
        {{0, 0, 4, 3}, kAspectPad, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width) + "x" + std::to_string(c.source.height) + " " +
                     std::to_string(c.source.aspectX) + ":" + std::to_string(c.source.aspectY) + " mode " +
                     std::to_string(c.mode));
        const Elements got = Middle(EncoderOptionsFor(AviDefaults(), c.source, c.mode, kPath));
        Elements want = {"-vcodec", "libxvid"};
        want.insert(want.end(), c.scale.begin(), c.scale.end());
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(Elements(got.begin(), got.begin() + static_cast<long>(want.size())), want);
        // The bitrate must follow at once, which shows that no further scaling option was written;
        // without a source size it comes straight after the codec.
        EXPECT_EQ(got[want.size()], "-b");
    }
}

TEST(EncoderOptionsForTest, NoVideoCodecMeansNoVideoAndKeepsAudio)
{
    OutputSettingsRecord s = AviDefaults();
    // An empty codec switches video off, yet the size and the bitrate remain in the vector.
    s.videoCodec.clear();
    const EncoderOptions o = EncoderOptionsFor(s, {720, 480, 4, 3}, kAspectStretch, kPath);
    EXPECT_FALSE(o.video);
    EXPECT_EQ(Middle(o), (Elements{"-vn", "-s", "320x240", "-b", "512000", "-acodec", "libmp3lame", "-ac", "2",
                                   "-ab", "128000", "-f", "avi"}));
}

TEST(EncoderOptionsForTest, EveryFieldInItsPlace)
{
    OutputSettingsRecord s;
    ApplyEditionDefaults(s, 4);  // 3GP: the one row with a frame rate and a sample rate
    s.aspect = "  4:3\t";
    s.audioCodec = " libfaac ";
    // Blanks are dealt with on the way into the typed options: the ratio text becomes the number 4
    // / 3, and the codec name loses its surrounding spaces.
    const EncoderOptions o = EncoderOptionsFor(s, {720, 480, 4, 3}, kAspectStretch, "/tmp/out.3gp");
    EXPECT_EQ(o.videoCodec, "libxvid");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 240);
    EXPECT_DOUBLE_EQ(o.frameRate, 14.985);
    EXPECT_EQ(o.videoBitrate, 256000);
    EXPECT_DOUBLE_EQ(o.aspect, 4.0 / 3.0) << "blanks around the ratio do not matter";
    EXPECT_EQ(o.audioCodec, "libfaac") << "trimmed";
    EXPECT_EQ(o.channels, 2);
    EXPECT_EQ(o.volume, 256);
    EXPECT_EQ(o.audioBitrate, 32000);
    EXPECT_EQ(o.sampleRate, 16000);
    EXPECT_EQ(o.format, "3gp");
    EXPECT_EQ(o.output, "/tmp/out.3gp");
}

TEST(EncoderOptionsForTest, NotSetFieldsAreLeftToTheSourceAndTheEncoder)
{
    OutputSettingsRecord s = AviDefaults();
    // Clears the defaults just applied. With no output size there is nothing to scale to, so the
    // padding mode has no effect, and the path is missing from the result just because Middle
    // removes it.
    ResetOutputSettings(s);
    s.aspect = "   ";
    const EncoderOptions o = EncoderOptionsFor(s, {720, 480, 4, 3}, kAspectPad, kPath);
    EXPECT_EQ(Middle(o), (Elements{"-vn"}));
}

TEST(EncoderOptionsForTest, ValuesNoEncoderTakesAreRefusedWithAReason)
{
    // The lambdas capture nothing, so they convert to plain function pointers. The text merely
    // labels a failure; the wording of the reason is not checked.
    struct Case {
        const char* what;
        void (*spoil)(OutputSettingsRecord&);
    } cases[] = {
        {"aspect", [](OutputSettingsRecord& s) { s.aspect = "wide"; }},
        {"frame rate", [](OutputSettingsRecord& s) { s.frameRate = 1000; }},
        {"sample rate", [](OutputSettingsRecord& s) { s.sampleRate = 5; }},
        {"channel", [](OutputSettingsRecord& s) { s.audioChannels = 12; }},
        {"picture size", [](OutputSettingsRecord& s) { s.width = 100000; }},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each row, so that one wrong value alone causes the refusal.
        OutputSettingsRecord s = AviDefaults();
        c.spoil(s);
        // EncoderOptionsFor still returns options for such values; the refusal comes from the
        // check.
        const std::string why = CheckEncoderOptions(EncoderOptionsFor(s, {720, 480, 4, 3}, kAspectStretch, kPath));
        EXPECT_NE(why, "") << c.what;
    }
}

}  // namespace
}  // namespace quarn
