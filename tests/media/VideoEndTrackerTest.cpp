// Where a stretch of MPEG-2 pictures ends, read from the stream: frames, repeated fields, field
// pairs, pictures without a timestamp, and headers split across packets.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "media/graph/VideoEndTracker.h"

namespace quarn {
namespace {

using Bytes = std::vector<uint8_t>;

// A sequence header with a frame_rate_code (4: 29.97, 3: 25).
Bytes Sequence(int rateCode) { return {0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, static_cast<uint8_t>(0x20 | rateCode)}; }

// A picture header followed by its coding extension: structure 3 frame, 1/2 field; rff; its
// temporal reference (display place in its group).
Bytes Picture(int structure, bool rff, int temporalReference = 0)
{
    return {0, 0, 1, 0x00, static_cast<uint8_t>(temporalReference >> 2), static_cast<uint8_t>(((temporalReference & 3) << 6) | 0x0F),
            0xFF, 0xF8, 0, 0, 1, 0xB5, 0x8F, 0xFF, static_cast<uint8_t>(0xF0 | structure),
            static_cast<uint8_t>(0x80 | (rff ? 0x02 : 0))};
}

// A group of pictures' header.
Bytes Group() { return {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00}; }

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VideoEndTracker, EndsAfterTheLatestPictureShownForItsFields)
{
    struct Case {
        const char* what;
        Bytes stream;
        int64_t pts;
        int64_t end;
    };
    const Case cases[] = {
        {"NTSC frame", Sequence(4) + Picture(3, false), 1000, 1000 + 3003},
        {"NTSC frame with a repeated field", Sequence(4) + Picture(3, true), 1000, 1000 + 4504},
        {"PAL frame", Sequence(3) + Picture(3, false), 1000, 1000 + 3600},
        {"field pair timed by its first field", Sequence(4) + Picture(1, false) + Picture(2, false), 1000, 1000 + 3003},
    };
    for (const Case& c : cases) {
        VideoEndTracker tracker;
        tracker.Feed(c.stream.data(), static_cast<int>(c.stream.size()), c.pts);
        EXPECT_EQ(tracker.End(), c.end) << c.what;
    }
}

TEST(VideoEndTracker, TakesTheLatestTimedPictureAcrossPacketsAndSplitHeaders)
{
    VideoEndTracker tracker;
    EXPECT_EQ(tracker.End(), -1);
    const Bytes first = Sequence(4) + Picture(3, false);
    tracker.Feed(first.data(), static_cast<int>(first.size()), 9000);
    // A B-picture shown earlier, then a packet without a timestamp: neither moves the end.
    const Bytes earlier = Picture(3, false);
    tracker.Feed(earlier.data(), static_cast<int>(earlier.size()), 6000);
    const Bytes untimed = Picture(3, true);
    tracker.Feed(untimed.data(), static_cast<int>(untimed.size()), -1);
    EXPECT_EQ(tracker.End(), 9000 + 3003);
    // A picture whose start code and extension are split over three packets.
    const Bytes later = Picture(3, true);
    tracker.Feed(later.data(), 2, 12003);
    tracker.Feed(later.data() + 2, 9, -1);
    tracker.Feed(later.data() + 11, static_cast<int>(later.size()) - 11, -1);
    EXPECT_EQ(tracker.End(), 12003 + 4504);
    tracker.Restart();
    EXPECT_EQ(tracker.End(), -1);
}

// A packet times only the first picture that starts in it: the last picture shown (a P-picture
// in the group's last packet, or B-pictures after it) ends the stretch all the same, placed by
// its temporal reference. Groups that repeat fields are left to their timed pictures.
TEST(VideoEndTracker, PlacesUntimedPicturesByTheirTemporalReference)
{
    VideoEndTracker tracker;
    // I (shown third) timed at 9000, then B B untimed, then an untimed P shown sixth.
    const Bytes timed = Sequence(4) + Group() + Picture(3, false, 2);
    tracker.Feed(timed.data(), static_cast<int>(timed.size()), 9000);
    const Bytes rest = Picture(3, false, 0) + Picture(3, false, 1) + Picture(3, false, 5);
    tracker.Feed(rest.data(), static_cast<int>(rest.size()), -1);
    EXPECT_EQ(tracker.End(), 9000 - 2 * 3003 + 5 * 3003 + 3003);
    // A new group without a timed picture yet places nothing.
    tracker.Restart();
    const Bytes next = Group() + Picture(3, false, 4);
    tracker.Feed(next.data(), static_cast<int>(next.size()), -1);
    EXPECT_EQ(tracker.End(), -1);
    // Film with repeated fields: display times are not a frame apart; only timed pictures count.
    VideoEndTracker film;
    const Bytes filmed = Sequence(4) + Group() + Picture(3, true, 0) + Picture(3, false, 3);
    film.Feed(filmed.data(), static_cast<int>(filmed.size()), 9000);
    EXPECT_EQ(film.End(), 9000 + 4504);
}

}  // namespace
}  // namespace quarn
