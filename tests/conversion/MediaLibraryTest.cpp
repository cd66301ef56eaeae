#include <string>

#include <gtest/gtest.h>

#include "conversion/CParamContainer.h"
#include "conversion/MediaLibrary.h"

namespace quarn {
namespace {

// The real libraries behind the interface: vectors go through whole, and refusals come back
// with the library's reason.
TEST(MediaLibraryTest, PassesVectorsAndReasonsThrough)
{
    MediaLibrary library;
    CParamContainer arguments;
    arguments.AddOption("-i", "ffencoder");
    arguments.AddOption("-vcodec", "nosuchcodec");
    arguments.AddOption(testing::TempDir() + "media_library.avi");
    EXPECT_FALSE(library.StartEncoder(arguments, 4, 3, 10));
    EXPECT_EQ(library.EncoderError(), "video encoder \"nosuchcodec\" is not available");
    EXPECT_FALSE(library.StopEncoder());

    arguments.Reset();
    arguments.AddOption("-i", testing::TempDir() + "no_such_movie.mp4");
    arguments.AddOption(testing::TempDir() + "no_such_movie.THM");
    EXPECT_FALSE(library.StartConvert(arguments));
    EXPECT_NE(library.EncoderError().find("no_such_movie.mp4"), std::string::npos);

    FFASF_CmdPara_t record{};
    EXPECT_FALSE(library.AsfCommand(kAsfClose, record));
    EXPECT_EQ(library.AsfError(), "the ASF writer has no open file");
}

}  // namespace
}  // namespace quarn
