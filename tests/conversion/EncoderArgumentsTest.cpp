/*
 * Checks how output settings, a source picture and an aspect mode become the encoder's argument
 * vector. The parameterized tests drive the scale step alone with plain sizes; the fixture tests
 * start from an edition's defaults, change some fields and compare what BuildEncoderArguments
 * leaves in a container. Expected lists fix the order as well as the content: input first, then
 * video codec, scaling, video bitrate, audio, format, and the output path last. The final test
 * works on the process-wide settings, mode and container instead, so it has to put them back.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/EncoderArguments.h"

namespace quarn {
namespace {

using Elements = std::vector<std::string>;

// One row of the scaling table: source size, output size and mode, then the exact elements
// expected. In the rows below, mode 1 pads, 2 crops, and both 0 and the unlisted 7 stretch.
struct ScaleCase {
    const char* name;
    int sw, sh, ow, oh, mode;
    Elements expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the struct's
// namespace; without it a failing row is printed as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class AddScaleOptionsTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(AddScaleOptionsTest, AppendsCropOrPadThenSize)
{
    const ScaleCase& c = GetParam();
    // AddScaleOptions appends, so the container has to start empty for the whole vector to equal
    // the row's list.
    CParamContainer args;
    AddScaleOptions(args, c.sw, c.sh, c.ow, c.oh, c.mode);
    EXPECT_EQ(args.Elements(), c.expected);
}

// Padding shrinks the picture to fit and fills the rest; cropping enlarges it to cover and cuts
// the excess. For 720x480 into 320x240, covering needs 240 * 720 / 480 = 360 columns, so 20 go
// from either side. Equal ratios take the left and right branch with zero bars. A zero in the
// source or output size gives no options at all, not even a size. Row names become test names, so
// they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddScaleOptionsTest,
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

class BuildEncoderArgumentsTest : public testing::Test {
protected:
    // Edition 0 settings plus an output path, which the defaults do not provide for these tests;
    // the vector ends with it.
    OutputSettingsRecord AviDefaults()
    {
        OutputSettingsRecord s;
        ApplyEditionDefaults(s, 0);
        s.outputPath = "/home/user/Videos/DISC_title1.avi";
        return s;
    }
    // GoogleTest builds a new fixture for each test, so this starts empty every time, though a
    // test that builds repeatedly reuses it.
    CParamContainer args;
};

TEST_F(BuildEncoderArgumentsTest, AviDefaultsStretched)
{
    OutputSettingsRecord s = AviDefaults();
    BuildEncoderArguments(args, s, {720, 480, 0, 0}, kAspectStretch);
    EXPECT_EQ(args.Elements(),
              (Elements{"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240", "-b", "512k",
                        "-acodec", "libmp3lame", "-ac", "2", "-vol", "256", "-ab",
                        "128.000000k", "-f", "avi", "/home/user/Videos/DISC_title1.avi"}));
    // Slot 0 stays null and does not show up in Elements(); the first option comes after it, as in
    // an argv whose first entry is the program.
    EXPECT_EQ(args.Slots()[0], nullptr);
}

// DVD pixels are not square: the output is fitted to the picture's display shape.
TEST_F(BuildEncoderArgumentsTest, PaddingFollowsTheSourcesDisplayShape)
{
    struct Case {
        SourcePicture source;
        int mode;
        Elements scale;
    } cases[] = {
        {{720, 480, 4, 3}, kAspectPad, {"-padleft", "0", "-padright", "0", "-padcolor", "000000",
                                        "-s", "320x240"}},
        {{720, 576, 4, 3}, kAspectPad, {"-padleft", "0", "-padright", "0", "-padcolor", "000000",
                                        "-s", "320x240"}},
        {{720, 576, 16, 9}, kAspectPad, {"-padtop", "30", "-padbottom", "30", "-padcolor",
                                         "000000", "-s", "320x180"}},
        // 1024x576 scaled to 426x240: 106 columns to cut, the odd one more on the right.
        {{720, 576, 16, 9}, kAspectCrop, {"-cropleft", "52", "-cropright", "54", "-s", "320x240"}},
        // Aspect unknown: the stored size is all there is.
        {{720, 480, 0, 0}, kAspectPad, {"-padtop", "12", "-padbottom", "14", "-padcolor",
                                        "000000", "-s", "320x214"}},
        {{0, 0, 4, 3}, kAspectPad, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width) + "x" + std::to_string(c.source.height) +
                     " " + std::to_string(c.source.aspectX) + ":" +
                     std::to_string(c.source.aspectY) + " mode " + std::to_string(c.mode));
        OutputSettingsRecord s = AviDefaults();
        // The same container serves all rows, so this also needs the build to replace the previous
        // vector: leftovers would push "-i" away from the front.
        BuildEncoderArguments(args, s, c.source, c.mode);
        Elements want = {"-i", "ffencoder", "-vcodec", "libxvid"};
        want.insert(want.end(), c.scale.begin(), c.scale.end());
        const Elements got = args.Elements();
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(Elements(got.begin(), got.begin() + want.size()), want);
        // The prefix comparison alone would accept extra scaling options after the expected ones.
        // Finding the bitrate right behind them rules that out, also for the row without a source
        // size, where it must follow the codec directly.
        EXPECT_EQ(got[want.size()], "-b");
    }
}

TEST_F(BuildEncoderArgumentsTest, NoVideoCodecGivesVnAndKeepsAudio)
{
    OutputSettingsRecord s = AviDefaults();
    // An empty codec turns the "-vcodec" pair into the single "-vn", which is why the remainder is
    // compared from index 3. Size and video bitrate are still written.
    s.videoCodec.clear();
    BuildEncoderArguments(args, s, {720, 480, 4, 3}, kAspectStretch);
    const Elements got = args.Elements();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[2], "-vn");
    EXPECT_EQ(Elements(got.begin() + 3, got.end()),
              (Elements{"-s", "320x240", "-b", "512k", "-acodec", "libmp3lame", "-ac", "2",
                        "-vol", "256", "-ab", "128.000000k", "-f", "avi",
                        "/home/user/Videos/DISC_title1.avi"}));
}

TEST_F(BuildEncoderArgumentsTest, EveryFieldInItsPlaceAndFormat)
{
    OutputSettingsRecord s;
    ApplyEditionDefaults(s, 4);  // 3GP: the one row with a frame rate and a sample rate
    s.aspect = "  4:3\t";
    s.audioCodec = " libfaac ";
    // A path of 409 characters has to arrive uncut as one element.
    s.outputPath = "/tmp/" + std::string(400, 'n') + ".3gp";
    // The build changes the record it is given: blanks around the aspect and the audio codec are
    // removed in s itself, as the last two checks show.
    BuildEncoderArguments(args, s, {720, 480, 4, 3}, kAspectStretch);
    EXPECT_EQ(args.Elements(),
              (Elements{"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240", "-r",
                        "14.985000", "-b", "256k", "-aspect", "4:3", "-acodec", "libfaac", "-ac",
                        "2", "-vol", "256", "-ab", "32.000000k", "-ar", "16000", "-f", "3gp",
                        s.outputPath}));
    EXPECT_EQ(s.aspect, "4:3") << "trimmed in place";
    EXPECT_EQ(s.audioCodec, "libfaac") << "trimmed in place";
}

TEST_F(BuildEncoderArgumentsTest, NotSetFieldsAreLeftOut)
{
    OutputSettingsRecord s = AviDefaults();
    // The reset also clears the output path, so the vector ends without one. The source size is
    // valid here; scaling is missing because no output size is set, even though padding is asked
    // for.
    ResetOutputSettings(s);
    s.aspect = "   ";
    BuildEncoderArguments(args, s, {720, 480, 4, 3}, kAspectPad);
    EXPECT_EQ(args.Elements(), (Elements{"-i", "ffencoder", "-vn"}));
}

TEST_F(BuildEncoderArgumentsTest, ValuesThatLookLikeOptionsStayValues)
{
    // Values are placed by position and not inspected: a leading dash neither drops the value nor
    // its option name.
    OutputSettingsRecord s = AviDefaults();
    s.format = "-y";
    s.audioCodec = "-an";
    BuildEncoderArguments(args, s, {720, 480, 4, 3}, kAspectStretch);
    const Elements got = args.Elements();
    EXPECT_EQ(got[got.size() - 3], "-f");
    EXPECT_EQ(got[got.size() - 2], "-y");
    EXPECT_NE(std::find(got.begin(), got.end(), "-acodec"), got.end());
    EXPECT_EQ(*(std::find(got.begin(), got.end(), "-acodec") + 1), "-an");
}

TEST_F(BuildEncoderArgumentsTest, ProcessWideBuildUsesTheSharedStateAndReplacesTheLastVector)
{
    ApplyEditionDefaults(OutputSettings, 0);
    OutputSettings.outputPath = "/out.avi";
    aspectMode = kAspectCrop;
    // A leftover that must be gone after the build; if it survived, "-i" would not be the front
    // element and the crop option would not sit at index 4, right after the input and codec pairs.
    encoderArguments.AddOption("-stale");
    BuildEncoderArguments(SourcePicture{720, 576, 16, 9});
    const Elements got = encoderArguments.Elements();
    EXPECT_EQ(got.front(), "-i");
    EXPECT_EQ(got[4], "-cropleft");
    EXPECT_EQ(got.back(), "/out.avi");
    // The settings, the mode and the container outlive this test, so they are put back for
    // whatever runs next in the process. The checks above use EXPECT, which does not return early,
    // so this cleanup is reached after a failed one too.
    ResetOutputSettings(OutputSettings);
    aspectMode = kAspectStretch;
    encoderArguments.Reset();
}

}  // namespace
}  // namespace quarn
