// The encoder library and the ASF writer, fed with synthetic decoded input the way the
// conversion worker feeds them, and checked by probing the files they write.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>

extern "C" {
#include <libavutil/log.h>
}

#include "base/Edition.h"
#include "conversion/OutputPlan.h"
#include "media/compat/EncoderLibrary.h"
#include "media/encoder/EncoderOptions.h"
#include "media/encoder/PictureScaler.h"
#include "profiles/OutputSettings.h"
#include "tests/support/MediaProbe.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// Decoded input as the DVD graph delivers it.
struct Feed {
    int width = 720;
    int height = 480;
    // Times here count 100 ns units, so 333667 is 33.3667 ms. The default two-second feed gives 60
    // pictures: number 59 starts at 19686353, before the end at 20000000, and number 60 would
    // start at 20020020.
    int64_t frameDuration100ns = 333667;  // 29.97 fps
    int channels = 2;
    int sampleRate = 48000;
    double seconds = 2;
    // Clearing one of these leaves that stream out of the feed only. The job's own arguments may
    // still ask for it, which is how a title without sound is imitated.
    bool video = true;
    bool audio = true;
    int64_t start100ns = 600000000;  // a range starting a minute into the title
    // A sine with a peak of 8000 has an RMS near 5657, about 0.17 of 16-bit full scale.
    int amplitude = 8000;
    bool scaledByCaller = false;  // scaled to the job's picture size before they are fed, as a run does
};

// The left tenth of the picture is black, the rest white: crops and pads show in the output.
std::vector<uint8_t> Picture(int width, int height)
{
    // Planar 4:2:0: a full-size luma plane followed by two quarter-size chroma planes, hence the
    // factor 3/2. 720x480 takes 345600 + 172800 = 518400 bytes. The fill value 128 is neutral
    // chroma, and the loops below overwrite only the luma.
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 / 2, 128);
    // 16 and 235 are black and white in limited-range video. At 720 wide the first 72 columns are
    // black, so scaling to 320 leaves 32, a number the crop and pad checks rely on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture[static_cast<size_t>(y) * width + x] = x < width / 10 ? 16 : 235;
    return picture;
}

// Builds an argv-style array: an empty slot where a program name would stand, the arguments, then
// a closing null. The count handed to the library leaves out the null, so it is size() - 1 of this
// vector, or the number of arguments plus one. The pointers lead into the caller's strings, which
// must outlive the result and stay unchanged while it is in use.
std::vector<char*> Vector(const std::vector<std::string>& arguments)
{
    std::vector<char*> vector = {nullptr};
    for (const std::string& a : arguments) vector.push_back(const_cast<char*>(a.c_str()));
    vector.push_back(nullptr);
    return vector;
}

// Starts a job with the arguments, feeds it in time order and stops it. Returns the library's
// reason on failure, "" on success.
std::string Encode(const std::vector<std::string>& arguments, const Feed& feed = {})
{
    std::vector<char*> vector = Vector(arguments);
    // The length is cut to whole seconds, so a feed of 0.5 s announces 0. Jobs fed that little
    // must still write their pictures.
    if (!fnStartFFEncoder(static_cast<int>(vector.size()) - 1, vector.data(), 4, 3,
                          static_cast<int64_t>(feed.seconds))) {
        // The library's text is returned bare here, while a failure after the start gets a
        // trailing space below. A test that compares the exact text therefore also proves that the
        // job was refused before anything was fed.
        return fnEncoderLastError();
    }
    std::vector<uint8_t> picture = Picture(feed.width, feed.height);
    int width = feed.width;
    int height = feed.height;
    // The size can only be asked for once the job has started, because it follows from the job's
    // options.
    if (feed.scaledByCaller) {
        int wanted[2] = {0, 0};
        if (!fnEncoderPictureSize(&wanted[0], &wanted[1])) return fnEncoderLastError();
        // A width of 0 means the job names no size, so the picture is fed as it was drawn.
        if (wanted[0] > 0) {
            std::vector<uint8_t> scaled(static_cast<size_t>(wanted[0]) * wanted[1] * 3 / 2);
            if (!PictureScaler().Scale(picture.data(), width, height, scaled.data(), wanted[0], wanted[1])) {
                return "the picture could not be scaled";
            }
            // The buffer and its dimensions have to change together: the feeding call below passes
            // width, height and picture.size() side by side.
            picture = std::move(scaled);
            width = wanted[0];
            height = wanted[1];
        }
    }
    // One block is 1/25 s: at 48000 Hz that is 1920 samples per channel, or 400000 time units.
    const int blockSamples = feed.sampleRate / 25;
    std::vector<int16_t> block(static_cast<size_t>(blockSamples) * feed.channels);
    // The end is exclusive: a picture or block that would start exactly here is not fed.
    const int64_t end = feed.start100ns + static_cast<int64_t>(feed.seconds * 1e7);
    int64_t videoTime = feed.start100ns;
    int64_t audioTime = feed.start100ns;
    int64_t sample = 0;
    bool ok = true;
    // Runs until each stream being fed has reached the end, or until the library refuses a call.
    while (ok && ((feed.video && videoTime < end) || (feed.audio && audioTime < end))) {
        // The stream that is further behind goes next, and a tie goes to the picture, so a feed
        // with both opens with a picture. With the default steps the order is picture 0, sound 0,
        // picture 333667, sound 400000, picture 667334. Once the pictures are done the other
        // branch finishes the sound, and with no sound the times are not compared.
        if (feed.video && videoTime < end && (!feed.audio || videoTime <= audioTime)) {
            ok = fnEncodeVideoData(width, height, videoTime, picture.data(),
                                   static_cast<int>(picture.size()));
            videoTime += feed.frameDuration100ns;
        } else {
            // The sample counter runs on across blocks, so the 440 Hz tone has no phase jump where
            // one block meets the next.
            for (int i = 0; i < blockSamples; ++i, ++sample) {
                const auto value = static_cast<int16_t>(
                    feed.amplitude * std::sin(2 * M_PI * 440.0 * sample / feed.sampleRate));
                // Samples are interleaved, and each channel carries the same value.
                for (int c = 0; c < feed.channels; ++c) block[static_cast<size_t>(i) * feed.channels + c] = value;
            }
            // The last argument counts bytes, not samples: 1920 samples in 2 channels of 2 bytes
            // are 7680.
            ok = fnEncodeAudioData(feed.channels, feed.sampleRate, audioTime,
                                   reinterpret_cast<const uint8_t*>(block.data()),
                                   static_cast<int>(block.size() * 2));
            // Multiplying before dividing keeps the step exact: 1920 * 10000000 / 48000 = 400000.
            // Dividing first would give 0.
            audioTime += static_cast<int64_t>(blockSamples) * 10000000 / feed.sampleRate;
        }
    }
    // Stops the job even when a feeding call failed; otherwise it would still be open when the
    // next one starts.
    const bool stopped = fnStopFFEncoder();
    // The added space keeps the result from being empty when the library gives no text, since an
    // empty string means success to the callers.
    if (!ok || !stopped) return std::string(fnEncoderLastError()) + " ";
    return "";
}

// Gives each test an empty folder named after it, so tests do not see each other's files.
class EncoderLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps libav's own messages down to errors, so that test failures stay readable.
        av_log_set_level(AV_LOG_ERROR);
        folder = testing::TempDir() + "encoder_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // A file left by an earlier run could make a probe pass on old output or upset a check
        // that nothing was left behind. The path ends in a slash, so tests append file names
        // directly.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    std::string folder;
};

// Checks parsing alone, without starting a job. The messages are compared whole, so a change in
// their wording has to be made here too.
TEST(EncoderOptionsTest, ReadsTheVectorAndRefusesWhatItCannotUse)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // "" when the vector is good
    } cases[] = {
        {{"-i", "ffencoder", "-vcodec", "libxvid", "-padtop", "12", "-padbottom", "14", "-padcolor",
          "000000", "-s", "320x214", "-r", "29.970000", "-b", "512k", "-aspect", "4:3", "-acodec",
          "libmp3lame", "-ac", "2", "-vol", "256", "-ab", "128.000000k", "-ar", "44100", "-f", "avi",
          "/out/a b.avi"},
         ""},
        {{"-i", "ffencoder", "-frobnicate", "1", "/o.avi"}, "unknown option -frobnicate"},
        {{"-i", "ffencoder", "-s", "320by240", "/o.avi"}, "bad value \"320by240\" for -s"},
        {{"-i", "ffencoder", "-b", "-5k", "/o.avi"}, "bad value \"-5k\" for -b"},
        {{"-i", "ffencoder", "-r", "fast", "/o.avi"}, "bad value \"fast\" for -r"},
        {{"-i", "ffencoder", "-padcolor", "black", "/o.avi"}, "bad value \"black\" for -padcolor"},
        {{"-i", "ffencoder", "-vcodec", "libxvid"}, "no output file named"},
        {{"-i", "ffencoder", "/a.avi", "/b.avi"}, "more than one output: \"/a.avi\" and \"/b.avi\""},
        {{"-i", "ffencoder", "/o.avi", "-s"}, "option -s needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<char*> vector = Vector(c.arguments);
        EncoderOptions options;
        std::string error;
        const bool ok = ParseEncoderOptions(static_cast<int>(c.arguments.size()) + 1, vector.data(),
                                            options, error);
        // Element 2 labels a failure, so each case needs at least three arguments.
        EXPECT_EQ(ok, *c.error == '\0') << c.arguments[2];
        // Also checks that a successful parse leaves the error text empty.
        EXPECT_EQ(error, c.error);
    }
    // Each option takes the next element as its value, whatever it starts with.
    std::vector<std::string> arguments = {"-i", "ffencoder", "-f", "-vn", "-acodec", "-an", "/o"};
    std::vector<char*> vector = Vector(arguments);
    EncoderOptions options;
    std::string error;
    // The count 8 is the seven arguments plus the empty first slot.
    ASSERT_TRUE(ParseEncoderOptions(8, vector.data(), options, error)) << error;
    EXPECT_EQ(options.format, "-vn");
    EXPECT_EQ(options.audioCodec, "-an");
    // "-vn" and "-an" were taken as the values of -f and -acodec, so they must not switch the
    // streams off as well.
    EXPECT_TRUE(options.video);
    EXPECT_TRUE(options.audio);
    EXPECT_EQ(options.output, "/o");
}

// Each edition's default settings, through the program's own argument builder.
TEST_F(EncoderLibraryTest, EveryEditionsDefaultsGiveThePromisedFile)
{
    // Rows are matched to editions by position, so a new edition needs its row at the same index.
    // A row left out in the middle would shift the expectations of those after it.
    struct Expected {
        const char* video;
        const char* audio;
        int sampleRate;
        double frameRate;
        const char* extension;
    } expected[kEditionCount] = {
        {"mpeg4", "mp3", 48000, 29.97, "avi"},  {"mpeg4", "aac", 48000, 29.97, "mp4"},
        {"h264", "aac", 48000, 29.97, "mp4"},   {"h264", "aac", 48000, 29.97, "mp4"},
        {"mpeg4", "aac", 16000, 14.985, "3gp"}, {"wmv2", "wmav2", 48000, 29.97, "wmv"},
        {"wmv2", "wmav2", 48000, 29.97, "wmv"}, {"mpeg4", "mp3", 48000, 29.97, "avi"},
        {"flv1", "mp3", 44100, 29.97, "flv"},
    };
    for (int edition = 0; edition < kEditionCount; ++edition) {
        SCOPED_TRACE("edition " + std::to_string(edition));
        // A fresh record for each edition, so that nothing set for one carries over to the next.
        OutputSettingsRecord settings;
        ApplyEditionDefaults(settings, edition);
        const std::string path = folder + "edition" + std::to_string(edition) + "." + expected[edition].extension;
        // The vector form of the program's options, through the library's C entry points.
        const std::vector<std::string> elements =
            FormatEncoderOptions(EncoderOptionsFor(settings, {720, 480, 4, 3}, kAspectPad, path));
        // Feeds two seconds of 29.97 fps pictures and 48000 Hz stereo sound, so other rates in the
        // table show that the job converted them.
        ASSERT_EQ(Encode(elements), "");
        const test::ProbedFile file = test::Probe(path);
        ASSERT_TRUE(file.ok);
        ASSERT_NE(file.Video(), nullptr);
        ASSERT_NE(file.Audio(), nullptr);
        EXPECT_EQ(file.Video()->codec, expected[edition].video);
        EXPECT_EQ(file.Video()->width, settings.width);
        EXPECT_EQ(file.Video()->height, settings.height);
        EXPECT_NEAR(file.Video()->frameRate, expected[edition].frameRate, 0.01);
        const double frame = 1.0 / expected[edition].frameRate;
        // Compares running time rather than a frame count, so one check serves both rates: 60
        // pictures at 29.97 or 30 at 14.985 are both about 2.002 s. One frame more or less is
        // tolerated.
        EXPECT_NEAR(file.Video()->frames * frame, 2.0, frame + 0.001);
        EXPECT_EQ(file.Audio()->codec, expected[edition].audio);
        EXPECT_EQ(file.Audio()->sampleRate, expected[edition].sampleRate);
        EXPECT_EQ(file.Audio()->channels, 2);
        EXPECT_NEAR(file.Audio()->durationS, 2.0, 0.1);
        EXPECT_GT(file.Audio()->rms, 0.1);
    }
}

// Cases without -f leave the container to the file name, as with v2.mpg or a.m4a. Cases without
// -acodec leave the sound codec to the container: ogg gives vorbis, wav gives pcm_s16le and ac3
// gives ac3.
TEST_F(EncoderLibraryTest, EachCodecAndContainerOfTheProfiles)
{
    struct Case {
        std::vector<std::string> options;
        const char* file;
        const char* video;  // "" for none
        const char* audio;
        int sampleRate;
        int channels;
    } cases[] = {
        {{"-vcodec", "h263", "-s", "176x144", "-r", "14.985000", "-acodec", "libamr_nb", "-ac", "1",
          "-ar", "8000", "-ab", "12.200000k", "-f", "3gp"}, "h263.3gp", "h263", "amr_nb", 8000, 1},
        {{"-vcodec", "libx264", "-s", "320x240", "-acodec", "libfaac", "-f", "psp"}, "psp.MP4", "h264", "aac", 48000, 2},
        {{"-vcodec", "mpeg1video", "-s", "352x240", "-acodec", "mp2", "-f", "mpg"}, "v.mpg", "mpeg1video", "mp2", 48000, 2},
        {{"-vcodec", "mpeg2video", "-s", "352x240", "-acodec", "mp2"}, "v2.mpg", "mpeg2video", "mp2", 48000, 2},
        {{"-vcodec", "wmv2", "-s", "320x240", "-acodec", "wmav2", "-f", "asf"}, "wmv8.wmv", "wmv2", "wmav2", 48000, 2},
        {{"-vcodec", "flv", "-s", "320x240", "-acodec", "libmp3lame", "-ar", "22050", "-f", "flv"}, "v.flv", "flv1", "mp3", 22050, 2},
        {{"-vn", "-acodec", "libmp3lame", "-f", "mp3"}, "a.mp3", "", "mp3", 48000, 2},
        {{"-vn", "-acodec", "libfaac", "-f", "aac"}, "a.aac", "", "aac", 48000, 2},
        {{"-vn", "-acodec", "libfaac"}, "a.m4a", "", "aac", 48000, 2},
        {{"-vn", "-acodec", "wmav2"}, "a.wma", "", "wmav2", 48000, 2},
        {{"-vn", "-f", "ogg"}, "a.ogg", "", "vorbis", 48000, 2},
        {{"-vn", "-acodec", "ogg", "-ar", "44100", "-ac", "1", "-f", "ogg"}, "b.ogg", "", "vorbis", 44100, 1},
        {{"-vn", "-f", "wav"}, "a.wav", "", "pcm_s16le", 48000, 2},
        {{"-vn", "-f", "ac3"}, "a.ac3", "", "ac3", 48000, 2},
        {{"-vn", "-acodec", "libamr_nb", "-ac", "1", "-ar", "8000", "-ab", "4.750000k", "-f", "amr"}, "a.amr", "", "amr_nb", 8000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> arguments = {"-i", "ffencoder"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(folder + c.file);
        // The feed carries pictures even for the -vn cases. An empty result therefore also shows
        // that a sound-only job accepts picture calls without failing.
        ASSERT_EQ(Encode(arguments), "");
        const test::ProbedFile file = test::Probe(folder + c.file);
        ASSERT_TRUE(file.ok);
        if (*c.video) {
            ASSERT_NE(file.Video(), nullptr);
            EXPECT_EQ(file.Video()->codec, c.video);
            EXPECT_GT(file.Video()->frames, 0);
        } else {
            // A sound-only file must have no video stream at all, not just an empty one.
            EXPECT_EQ(file.Video(), nullptr);
        }
        ASSERT_NE(file.Audio(), nullptr);
        EXPECT_EQ(file.Audio()->codec, c.audio);
        EXPECT_EQ(file.Audio()->sampleRate, c.sampleRate);
        EXPECT_EQ(file.Audio()->channels, c.channels);
        // Compressed sound comes in whole frames, such as 1152 samples or 24 ms for MP3 at 48000
        // Hz, so the length need not be exactly 2 s.
        EXPECT_NEAR(file.Audio()->durationS, 2.0, 0.15);
        EXPECT_GT(file.Audio()->rms, 0.05) << "the tone must be audible";
    }
}

TEST_F(EncoderLibraryTest, PadsAreBlackBarsCropsCutThePictureAndAviMpeg4IsTaggedXvid)
{
    const std::string base = folder;
    // Encodes half a second without sound using the given geometry options and returns the probed
    // file. It uses EXPECT because ASSERT needs a function returning void; the ok flags are
    // asserted after the three runs.
    auto run = [&](const char* name, std::vector<std::string> geometry) {
        std::vector<std::string> arguments = {"-i", "ffencoder", "-vcodec", "libxvid", "-b", "1000k"};
        arguments.insert(arguments.end(), geometry.begin(), geometry.end());
        arguments.insert(arguments.end(), {"-an", base + name});
        EXPECT_EQ(Encode(arguments, Feed{.seconds = 0.5}), "");
        return test::Probe(base + name);
    };
    // Black columns at the left of the middle row.
    auto blackColumns = [](const test::ProbedFile& f) {
        // Counts from the left edge to the first bright pixel. The limit of 80 lies well between
        // black at 16 and white at 235, so compression noise does not end the count early.
        int n = 0;
        while (n < f.lumaWidth && f.luma[static_cast<size_t>(f.lumaHeight / 2) * f.lumaWidth + n] < 80) ++n;
        return n;
    };
    const test::ProbedFile stretch = run("stretch.avi", {"-s", "320x240"});
    // -s names the picture without its bars, so the file is 30 + 180 + 30 = 240 lines high.
    const test::ProbedFile pad = run("pad.avi", {"-padtop", "30", "-padbottom", "30", "-padcolor", "000000", "-s", "320x180"});
    const test::ProbedFile crop = run("crop.avi", {"-cropleft", "20", "-cropright", "20", "-s", "320x240"});
    ASSERT_TRUE(stretch.ok && pad.ok && crop.ok);
    // The tag is stored with its first letter in the lowest byte: 0x58 X, 0x56 V, 0x49 I, 0x44 D.
    EXPECT_EQ(stretch.Video()->codecTag, 0x44495658u) << "XVID";

    EXPECT_EQ(pad.lumaWidth, 320);
    EXPECT_EQ(pad.lumaHeight, 240);
    // The bars are 30 lines high but only 28 are measured, staying clear of the edge, where
    // compression mixes bar and picture.
    EXPECT_LT(pad.MeanLuma(0, 0, 320, 28), 20) << "top bar";
    EXPECT_LT(pad.MeanLuma(0, 212, 320, 28), 20) << "bottom bar";
    // Starts at column 64, past the 32 black columns that belong to the picture itself.
    EXPECT_GT(pad.MeanLuma(64, 40, 256, 160), 200) << "the picture between the bars";

    // 72 black columns of 720 become 32 of 320.
    EXPECT_NEAR(blackColumns(stretch), 32, 3);
    // The picture is first scaled to 320 + 20 + 20 = 360 columns, 36 of them black; cutting 20
    // from the left leaves 16.
    EXPECT_NEAR(blackColumns(crop), 16, 3) << "20 of the 36 black columns cut off";
    EXPECT_GT(crop.MeanLuma(300, 0, 20, 240), 200);
}

TEST_F(EncoderLibraryTest, PicturesScaledByTheCallerToTheJobsSizeGiveTheSameFile)
{
    // The job names the size it scales to first (the output less its pads, plus its crops);
    // pictures scaled to it before they are fed come out as the job's own scaling makes them.
    struct Case {
        const char* name;
        std::vector<std::string> geometry;
        // The size the job should report. Pads are not added to -s, so the pad case stays 320x180,
        // while crops are, so the crop case is 320 + 20 + 20 = 360 wide. Without -s it is 0x0.
        int width, height;
    };
    const Case cases[] = {
        {"stretch", {"-s", "320x240"}, 320, 240},
        {"pad", {"-padtop", "30", "-padbottom", "30", "-s", "320x180"}, 320, 180},
        {"crop", {"-cropleft", "20", "-cropright", "20", "-s", "320x240"}, 360, 240},
        {"own size", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"-i", "ffencoder", "-vcodec", "libxvid", "-b", "1000k"};
        arguments.insert(arguments.end(), c.geometry.begin(), c.geometry.end());
        const std::string own = folder + c.name + "-own.avi";
        const std::string caller = folder + c.name + "-caller.avi";
        std::vector<std::string> withOutput = arguments;
        withOutput.insert(withOutput.end(), {"-an", own});
        std::vector<char*> vector = Vector(withOutput);
        // This first job is only asked for its size. It gets no pictures, which shows that the
        // answer comes from the options and not from the input.
        ASSERT_EQ(fnStartFFEncoder(static_cast<int>(vector.size()) - 1, vector.data(), 4, 3, 1), 1);
        int width = -1;
        int height = -1;
        EXPECT_EQ(fnEncoderPictureSize(&width, &height), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Stopping returns 0 because no file came of it, but the call is still needed to close
        // this job before Encode starts another one.
        ASSERT_EQ(fnStopFFEncoder(), 0) << "nothing was fed";

        // Runs the same arguments again, now with pictures that the job scales itself. The run
        // after it differs only in the output name and in who does the scaling.
        ASSERT_EQ(Encode(withOutput, Feed{.seconds = 0.5}), "");
        arguments.insert(arguments.end(), {"-an", caller});
        ASSERT_EQ(Encode(arguments, Feed{.seconds = 0.5, .scaledByCaller = true}), "");
        const test::ProbedFile a = test::Probe(own, 0.2);
        const test::ProbedFile b = test::Probe(caller, 0.2);
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_EQ(b.Video()->frames, a.Video()->frames);
        EXPECT_EQ(b.lumaWidth, a.lumaWidth);
        EXPECT_EQ(b.lumaHeight, a.lumaHeight);
        // No tolerance here: both ways must hand the encoder the same pixels, so the decoded
        // pictures have to match exactly. A change to the scaling on one side only would break
        // this.
        EXPECT_EQ(b.luma, a.luma) << "the same pixels";
    }
    // Without pictures in the job, or without a job, there is no size to scale to.
    std::vector<std::string> sound = {"-i", "ffencoder", "-vn", "-acodec", "pcm_s16le", folder + "sound.wav"};
    std::vector<char*> vector = Vector(sound);
    // A job without pictures is still a job, so the size call succeeds with 0x0.
    ASSERT_EQ(fnStartFFEncoder(static_cast<int>(vector.size()) - 1, vector.data(), 4, 3, 1), 1);
    int width = -1;
    int height = -1;
    EXPECT_EQ(fnEncoderPictureSize(&width, &height), 1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    fnStopFFEncoder();
    // With no job running the call itself returns 0. The return value is thus what tells "no job"
    // from "a job that names no size".
    EXPECT_EQ(fnEncoderPictureSize(&width, &height), 0);
    EXPECT_EQ(width, 0);
}

TEST_F(EncoderLibraryTest, AspectVolumeAndTimeline)
{
    // -aspect sets the display shape of square-sized pictures.
    ASSERT_EQ(Encode({"-i", "ffencoder", "-vcodec", "libx264", "-s", "320x240", "-aspect", "16:9",
                      "-an", folder + "wide.mp4"}, Feed{.seconds = 0.5}), "");
    const test::ProbedFile wide = test::Probe(folder + "wide.mp4");
    ASSERT_NE(wide.Video(), nullptr);
    // 320x240 would show as 4:3 with square pixels. To show as 16:9, each pixel has to be 4/3 as
    // wide as it is high.
    EXPECT_NEAR(wide.Video()->displayAspect, 16.0 / 9, 0.01);

    // -vol 128 halves the level.
    ASSERT_EQ(Encode({"-i", "ffencoder", "-vn", "-acodec", "pcm_s16le", folder + "full.wav"}), "");
    // The volume counts in 256ths, so 128 is one half. Both files are uncompressed, so the ratio
    // of their levels is not blurred by a lossy codec.
    ASSERT_EQ(Encode({"-i", "ffencoder", "-vn", "-acodec", "pcm_s16le", "-vol", "128", folder + "half.wav"}), "");
    const double full = test::Probe(folder + "full.wav").Audio()->rms;
    const double half = test::Probe(folder + "half.wav").Audio()->rms;
    EXPECT_NEAR(half / full, 0.5, 0.02);

    // PAL input, a 3 s range: 75 pictures, from time zero whatever the source times.
    Feed pal{.width = 720, .height = 576, .frameDuration100ns = 400000, .seconds = 3};
    ASSERT_EQ(Encode({"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240", "-acodec",
                      "libmp3lame", folder + "pal.avi"}, pal), "");
    const test::ProbedFile file = test::Probe(folder + "pal.avi");
    // No -r is given, so the rate has to come from the input, whose pictures are 400000 units or
    // 40 ms apart.
    EXPECT_NEAR(file.Video()->frameRate, 25, 0.001);
    EXPECT_NEAR(file.Video()->frames, 75, 1);
    // The feed starts 60 s into the title; the file must hold only the 3 s that were fed.
    EXPECT_NEAR(file.Audio()->durationS, 3.0, 0.1);
}

TEST_F(EncoderLibraryTest, EveryPictureIsKeptWhenTheJobOpensOnItsFirstPicture)
{
    // With a frame rate given, the first picture and the first sound open the job: the
    // pictures' step is not known then. The last picture must still be in the file, whatever
    // the encoder (the same count every time, not one less when the sound came early).
    for (const char* codec : {"libxvid", "libx264"}) {
        SCOPED_TRACE(codec);
        const std::string path = folder + codec + ".avi";
        ASSERT_EQ(Encode({"-i", "ffencoder", "-vcodec", codec, "-s", "320x240", "-r", "29.97", "-acodec",
                          "libmp3lame", path}, Feed{.seconds = 3}), "");
        const test::ProbedFile file = test::Probe(path);
        ASSERT_NE(file.Video(), nullptr);
        // An exact count, unlike the other tests: picture 89 starts at 29696363, before the end at
        // 30000000, so numbers 0 to 89 are fed and none may be lost.
        EXPECT_EQ(file.Video()->frames, 90) << "3 s of NTSC pictures";
    }
}

TEST_F(EncoderLibraryTest, InputThatChangesShapeMidwayKeepsEncoding)
{
    std::vector<std::string> arguments = {"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240",
                                          "-acodec", "libmp3lame", "-ac", "2", folder + "change.avi"};
    std::vector<char*> vector = Vector(arguments);
    ASSERT_EQ(fnStartFFEncoder(static_cast<int>(arguments.size()) + 1, vector.data(), 4, 3, 2), 1);
    const std::vector<uint8_t> ntsc = Picture(720, 480);
    const std::vector<uint8_t> pal = Picture(720, 576);
    // Both buffers hold 1920 samples per channel, 40 ms at 48000 Hz, so the number of channels is
    // all that changes in the sound.
    std::vector<int16_t> stereo(1920 * 2, 1000);
    std::vector<int16_t> surround(1920 * 6, 1000);
    for (int i = 0; i < 60; ++i) {
        const int64_t t = i * 333667LL;
        const bool second = i >= 30;  // a new cell: PAL pictures and 5.1 sound
        const std::vector<uint8_t>& picture = second ? pal : ntsc;
        // Each call states the size of its own picture, so the change at number 30 reaches the job
        // with no other notice.
        ASSERT_EQ(fnEncodeVideoData(720, second ? 576 : 480, t, picture.data(),
                                    static_cast<int>(picture.size())), 1) << fnEncoderLastError();
        const std::vector<int16_t>& sound = second ? surround : stereo;
        // One 40 ms block goes with each 33.4 ms picture, so the sound needs its own clock. The
        // factor 40/33 turns the 333667 step into about 404445, slightly more than the 400000 a
        // block lasts, and the blocks do not overlap.
        ASSERT_EQ(fnEncodeAudioData(second ? 6 : 2, 48000, t * 40 / 33,
                                    reinterpret_cast<const uint8_t*>(sound.data()),
                                    static_cast<int>(sound.size() * 2)), 1) << fnEncoderLastError();
    }
    ASSERT_EQ(fnStopFFEncoder(), 1) << fnEncoderLastError();
    const test::ProbedFile file = test::Probe(folder + "change.avi");
    EXPECT_EQ(file.Video()->width, 320);
    EXPECT_NEAR(file.Video()->frames, 60, 1);
    // The output keeps the two channels asked for by -ac, although the second half was fed with
    // six.
    EXPECT_EQ(file.Audio()->channels, 2);
}

TEST_F(EncoderLibraryTest, TitleWithoutAudioGivesVideoOnlyOutput)
{
    Feed silent{.seconds = 3, .audio = false};
    // The arguments ask for MP3 sound but none is fed. The job must still finish, and the file
    // must have no audio stream rather than an empty one.
    ASSERT_EQ(Encode({"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240", "-acodec",
                      "libmp3lame", "-f", "avi", folder + "silent.avi"}, silent), "");
    const test::ProbedFile file = test::Probe(folder + "silent.avi");
    ASSERT_NE(file.Video(), nullptr);
    EXPECT_EQ(file.Audio(), nullptr);
    EXPECT_NEAR(file.Video()->frames, 90, 1);
}

TEST_F(EncoderLibraryTest, FailuresAreReportedAndLeaveNoFileBehind)
{
    // Unknown codec or container: refused at the start.
    EXPECT_EQ(Encode({"-i", "ffencoder", "-vcodec", "nosuchcodec", folder + "x.avi"}),
              "video encoder \"nosuchcodec\" is not available");
    EXPECT_EQ(Encode({"-i", "ffencoder", "-vcodec", "libxvid", "-f", "nosuchformat", folder + "x.avi"}),
              "unknown output format \"nosuchformat\"");
    EXPECT_EQ(Encode({"-i", "somefile", folder + "x.avi"}),
              "the input must be \"ffencoder\", not \"somefile\"");
    // Only a failure of some kind is expected for this mix of codecs and container, so the wording
    // is left open.
    EXPECT_NE(Encode({"-i", "ffencoder", "-vcodec", "libx264", "-acodec", "wmav2", "-f", "flv",
                      folder + "x.flv"}), "");
    EXPECT_EQ(fnStopFFEncoder(), 0) << "no job after a refused start";

    // A folder that cannot hold files.
    std::ofstream(folder + "plain") << "x";
    // "plain" is an ordinary file, so nothing can be created beneath it, whatever rights the test
    // runs with.
    const std::string error = Encode({"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240",
                                      "-an", folder + "plain/out.avi"});
    EXPECT_NE(error.find("cannot create \"" + folder + "plain/out.avi\""), std::string::npos) << error;

    // A disk that fills up mid-run.
    const std::string small = folder + "small";
    fs::create_directories(small);
    // Mounting needs privileges, and without them the test is skipped from here on. The size is
    // 98304 bytes, while 48000 Hz stereo at 16 bits writes 192000 bytes a second, so the 3 s feed
    // runs out of room after about half a second.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=96k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    // Uncompressed sound fills 96 KiB within a second.
    const std::string full = Encode({"-i", "ffencoder", "-vn", "-f", "wav", small + "/big.wav"},
                                    Feed{.seconds = 3});
    // Has to be looked up before the unmount, which takes the small file system and its contents
    // away.
    const bool leftBehind = fs::exists(small + "/big.wav");
    ::umount(small.c_str());
    EXPECT_NE(full.find("No space left on device"), std::string::npos) << full;
    EXPECT_FALSE(leftBehind) << "a failed job removes its partial file";
}

TEST_F(EncoderLibraryTest, ExistingFileNamedAsOutputIsNeverRemovedOnFailure)
{
    // /dev/full accepts the open and fails every write: the library must not unlink it.
    const std::string error = Encode({"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240",
                                      "-an", "-f", "avi", "/dev/full"}, Feed{.seconds = 1});
    // The failure may surface while feeding or only at the stop, when buffered data is written
    // out, so any reason will do.
    EXPECT_NE(error, "");
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(EncoderLibraryTest, StartOnOneThreadFeedFromAnotherStopOnTheFirst)
{
    std::vector<std::string> arguments = {"-i", "ffencoder", "-vcodec", "libxvid", "-s", "320x240",
                                          "-acodec", "libmp3lame", folder + "threads.avi"};
    std::vector<char*> vector = Vector(arguments);
    // The entry points take no job handle: the job belongs to the process, which lets another
    // thread feed it.
    ASSERT_EQ(fnStartFFEncoder(static_cast<int>(arguments.size()) + 1, vector.data(), 4, 3, 1), 1);
    std::thread worker([] {
        const std::vector<uint8_t> picture = Picture(720, 480);
        std::vector<int16_t> block(1920 * 2, 0);
        for (int i = 0; i < 30; ++i) {
            const int64_t t = i * 333667LL;
            fnEncodeVideoData(720, 480, t, picture.data(), static_cast<int>(picture.size()));
            fnEncodeAudioData(2, 48000, t, reinterpret_cast<const uint8_t*>(block.data()), 1920 * 4);
        }
    });
    // The worker must be done before the stop, so that no feeding call runs alongside it. The
    // worker ignores its return values; the picture count at the end shows whether its calls were
    // accepted.
    worker.join();
    EXPECT_EQ(fnStopFFEncoder(), 1) << fnEncoderLastError();
    EXPECT_NEAR(test::Probe(folder + "threads.avi").Video()->frames, 30, 1);
}

TEST_F(EncoderLibraryTest, AsfWriterWritesWindowsMedia)
{
    FFASF_CmdPara_t record;
    // Fields left at zero ask for the writer's defaults, so the record must be cleared before the
    // known fields are set.
    std::memset(&record, 0, sizeof record);
    const std::string path = folder + "writer.wmv";
    record.inputWidth = 720;
    record.inputHeight = 480;
    record.sourceFrameRate = 29.97;
    record.inputChannels = 2;
    record.inputSampleRate = 48000;
    record.bitsPerSample = 16;
    record.outputWidth = 320;
    record.outputHeight = 240;
    record.videoBitrate = 512 * 1024;
    record.audioBitrate = 128 * 1024;
    // The record holds only a pointer, so path has to outlive the calls that use it.
    record.outputPath = path.c_str();  // frame rate, channels and sample rate left to defaults
    ASSERT_EQ(FFASFCMD(kAsfOpen, &record), 1) << FFASFLastError();
    const std::vector<uint8_t> picture = Picture(720, 480);
    std::vector<int16_t> block(1920 * 2, 3000);
    for (int i = 0; i < 48; ++i) {
        // The same record serves each command, so time, data and size are set anew before each
        // call; leftovers would pair sound data with a picture's time.
        record.time = i * 417083LL;  // 23.976 fps pictures
        record.data = picture.data();
        record.size = static_cast<int32_t>(picture.size());
        ASSERT_EQ(FFASFCMD(kAsfVideo, &record), 1) << FFASFLastError();
        for (int k = 0; k < 1; ++k) {
            record.data = block.data();
            record.size = 1920 * 4;
            // 1920 samples at 48000 Hz last 400000 units, so the blocks follow each other without
            // a gap.
            record.time = i * 400000LL;
            ASSERT_EQ(FFASFCMD(kAsfAudio, &record), 1) << FFASFLastError();
        }
    }
    ASSERT_EQ(FFASFCMD(kAsfClose, &record), 1) << FFASFLastError();
    const test::ProbedFile file = test::Probe(path);
    EXPECT_EQ(file.format, "asf");
    ASSERT_NE(file.Video(), nullptr);
    ASSERT_NE(file.Audio(), nullptr);
    EXPECT_EQ(file.Video()->codec, "wmv2");
    EXPECT_EQ(file.Video()->width, 320);
    // The record announces 29.97 fps, but 48 pictures arrive over about 2 s. Filling up to the
    // announced rate would give about 60, so this checks that pictures are not repeated.
    EXPECT_NEAR(file.Video()->frames, 48, 2);
    EXPECT_EQ(file.Audio()->codec, "wmav2");
    // The input is 48000 Hz and no output rate was set, so 44100 is the writer's default.
    EXPECT_EQ(file.Audio()->sampleRate, 44100);
    EXPECT_EQ(file.Audio()->channels, 2);
    EXPECT_EQ(FFASFCMD(kAsfClose, &record), 0) << "closing twice is refused";
    EXPECT_EQ(FFASFCMD(9, &record), 0);
}

TEST_F(EncoderLibraryTest, ThumbnailJobWritesA160x120JpegOneSecondIn)
{
    const std::string movie = folder + "MAQ10001.MP4";
    // Makes the two-second movie that the thumbnail is taken from, long enough for a picture to
    // exist one second in.
    ASSERT_EQ(Encode({"-i", "ffencoder", "-vcodec", "libx264", "-s", "480x272", "-acodec",
                      "libfaac", "-f", "psp", movie}, Feed{.seconds = 2}), "");
    const std::string thumbnail = folder + "MAQ10001.THM";
    std::vector<std::string> arguments = {"-i", movie, "-an", "-vframes", "1", "-s", "160x120",
                                          "-ss", "1", "-f", "image2", thumbnail};
    std::vector<char*> vector = Vector(arguments);
    // Unlike an encoding job, this one reads its input from a file and finishes within the call,
    // so there is nothing to feed or stop before probing.
    ASSERT_EQ(fnStartFFConvert(static_cast<int>(arguments.size()) + 1, vector.data()), 1)
        << fnEncoderLastError();
    const test::ProbedFile file = test::Probe(thumbnail);
    ASSERT_NE(file.Video(), nullptr);
    EXPECT_EQ(file.Video()->codec, "mjpeg");
    EXPECT_EQ(file.Video()->width, 160);
    EXPECT_EQ(file.Video()->height, 120);
    EXPECT_EQ(file.Video()->frames, 1);
    std::ifstream in(thumbnail, std::ios::binary);
    unsigned char magic[2] = {};
    in.read(reinterpret_cast<char*>(magic), 2);
    // FF D8 is the marker that opens a JPEG file. The probe names only the codec, so the first
    // bytes are checked as well.
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8) << "a JPEG file";

    arguments[1] = folder + "missing.MP4";
    // The pointers are built again because assigning to arguments[1] may have moved its
    // characters.
    vector = Vector(arguments);
    EXPECT_EQ(fnStartFFConvert(static_cast<int>(arguments.size()) + 1, vector.data()), 0);
    EXPECT_NE(std::string(fnEncoderLastError()).find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace quarn
