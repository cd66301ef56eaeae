/*
 * Takes one library object through a codec that does not exist, an impossible sample rate, an
 * input file that is not there and a close with nothing open, expecting false each time.
 */
#include <string>

#include <gtest/gtest.h>

#include "conversion/MediaLibrary.h"

namespace quarn {
namespace {

// The real libraries behind the interface: refusals come back with the library's reason.
TEST(MediaLibraryTest, PassesReasonsThrough)
{
    MediaLibrary library;
    EncoderOptions options;
    options.input = "ffencoder";
    options.videoCodec = "nosuchcodec";
    options.output = testing::TempDir() + "media_library.avi";
    EXPECT_FALSE(library.StartEncoder(options));
    EXPECT_EQ(library.EncoderError(), "video encoder \"nosuchcodec\" is not available");
    EXPECT_FALSE(library.StopEncoder());

    // A codec that exists gets past the refusal above, so the sample rate of 7 is what gets turned
    // down.
    options.videoCodec = "mpeg4";
    options.sampleRate = 7;
    EXPECT_FALSE(library.StartEncoder(options)) << "values the encoder cannot take are refused at the start";
    EXPECT_NE(library.EncoderError().find("sample rate"), std::string::npos) << library.EncoderError();

    EncoderOptions thumbnail;
    thumbnail.input = testing::TempDir() + "no_such_movie.mp4";
    thumbnail.output = testing::TempDir() + "no_such_movie.THM";
    EXPECT_FALSE(library.StartConvert(thumbnail));
    EXPECT_NE(library.EncoderError().find("no_such_movie.mp4"), std::string::npos);

    // No AsfOpen came before, so there is no file to finish and the close must fail.
    EXPECT_FALSE(library.AsfClose());
    EXPECT_EQ(library.AsfError(), "the ASF writer has no open file");
}

}  // namespace
}  // namespace quarn
