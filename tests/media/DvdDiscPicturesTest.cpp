// What kinds of pictures a title holds, read from the disc before a run: film with repeat-field
// flags, film telecined into fields, video, and titles mixing them (written at 29.97 so that
// every video picture stays).

#include <gtest/gtest.h>

#include "media/graph/DvdDisc.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

TEST(DvdDiscPictures, TellsFilmFlaggedOrTelecinedFromVideo)
{
    const std::string path = test::DiscPath("pictures-ntsc");
    DvdDisc disc;
    ASSERT_TRUE(disc.Open(path));
    struct Case {
        int title;
        bool film, video;
        const char* what;
    };
    for (const Case& c : {Case{1, true, false, "film with pulldown flags"}, Case{2, true, false, "hard-telecined film"},
                          Case{7, true, false, "hard telecine, 2:3 from frame 1"}, Case{3, false, true, "interlaced video"},
                          Case{4, true, true, "hard-telecined film, then video"},
                          Case{9, true, true, "flagged film, video, flagged film"}}) {
        const DvdDisc::PictureKinds kinds = disc.PictureKindsOf(path, c.title);
        EXPECT_EQ(kinds.film, c.film) << "title " << c.title << ": " << c.what;
        EXPECT_EQ(kinds.video, c.video) << "title " << c.title << ": " << c.what;
    }
}

}  // namespace
}  // namespace quarn
