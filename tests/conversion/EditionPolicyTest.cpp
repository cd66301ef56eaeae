// The edition policy table: what each edition writes for a format, checked row by row against
// what its users expect of the file's name and container.

#include <string>

#include <gtest/gtest.h>

#include "conversion/EditionPolicy.h"

namespace quarn {
namespace {

TEST(EditionPolicyTest, EachEditionsFormatsBecomeTheirContainerExtensionAndCodec)
{
    struct Case {
        int edition;
        const char* format;
        const char* audioCodec;
        const char* container;
        const char* extension;
        const char* audioCodecAfter;
    } cases[] = {
        {0, "avi", "libmp3lame", "avi", "avi", "libmp3lame"},
        {0, "mp4", "libfaac", "mp4", "avi", "libfaac"},  // AVI: always named .avi
        {1, "mp4", "libfaac", "mp4", "mp4", "libfaac"},
        {2, "m4v", "libfaac", "m4v", "m4v", "libfaac"},
        {3, "mpg", "mp2", "", "mpg", "mp2"},             // PSP: MPEG-PS told by the extension
        {3, "mp4", "libfaac", "mp4", "mp4", "libfaac"},
        {4, "mp3", "x", "mp3", "mp3", "libmp3lame"},
        {5, "wma", "x", "", "wma", "wmav2"},
        {7, "m4a", "x", "", "m4a", "libfaac"},
        {7, "asf", "wmav2", "asf", "wmv", "wmav2"},
        {7, "ogg", "libvorbis", "ogg", "ogg", ""},
        {7, "avi", "libmp3lame", "avi", "avi", "libmp3lame"},
        {6, "avi", "wmav2", "asf", "wmv", "wmav2"},       // WMV: always ASF, .wmv
        {8, "avi", "libmp3lame", "flv", "flv", "libmp3lame"},
        {1, "mp3", "x", "mp3", "mp3", "x"},               // iPod has no audio-only rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edition) + " " + c.format);
        const OutputFormat out = FormatFor(c.edition, c.format, c.audioCodec);
        EXPECT_EQ(out.container, c.container);
        EXPECT_EQ(out.extension, c.extension);
        EXPECT_EQ(out.audioCodec, c.audioCodecAfter);
    }
}

TEST(EditionPolicyTest, OnlyThePspEditionWritesPspMoviesAndWmv9AlwaysGoesToTheAsfWriter)
{
    for (int edition = -1; edition <= kEditionCount; ++edition) {
        EXPECT_EQ(WritesPspMovie(edition, "psp"), edition == kPspEdition) << edition;
        EXPECT_FALSE(WritesPspMovie(edition, "mp4")) << edition;
    }
    EXPECT_TRUE(UsesAsfWriter("wmv3"));
    EXPECT_FALSE(UsesAsfWriter("wmv2"));
    EXPECT_FALSE(UsesAsfWriter(""));
    // An edition outside the table changes nothing.
    const OutputFormat out = FormatFor(42, "mp4", "aac");
    EXPECT_EQ(out.container, "mp4");
    EXPECT_EQ(out.extension, "mp4");
}

}  // namespace
}  // namespace quarn
