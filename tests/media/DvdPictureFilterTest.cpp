// The picture filter on pictures made here: what it takes for combed, and the times it gives
// film with repeat-field flags. (The discs' real pictures go through it in the converter's tests.)

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "media/graph/DvdPictureFilter.h"

namespace quarn {
namespace {

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// A 720x480 picture: vertical bars whose position moves with shift, one-line horizontal rules
// every 24 lines, and grain.
Frame Picture(int shift, unsigned seed)
{
    Frame f(av_frame_alloc());
    f->format = 0;  // yuv420p
    f->width = 720;
    f->height = 480;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    std::mt19937 grain(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < f->height; ++y) {
        for (int x = 0; x < f->width; ++x) {
            int value = ((x + shift) / 40) % 2 ? 200 : 50;
            if (y % 24 == 0) value = 235;
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(std::clamp(value + noise(grain), 16, 235));
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < f->height / 2; ++y) std::fill_n(f->data[plane] + y * f->linesize[plane], f->width / 2, 128);
    }
    return f;
}

// The lines of the bottom field taken from another picture, as an interlaced camera gives them.
Frame Woven(int shift)
{
    Frame top = Picture(0, 1);
    const Frame bottom = Picture(shift, 2);
    for (int y = 1; y < top->height; y += 2) {
        std::copy_n(bottom->data[0] + y * bottom->linesize[0], top->width, top->data[0] + y * top->linesize[0]);
    }
    return top;
}

TEST(PictureFilterTest, CombingIsTwoMomentsInOnePictureNotFineDetailOrGrain)
{
    EXPECT_FALSE(DvdPictureFilter::Combed(Picture(0, 1).get()));
    EXPECT_FALSE(DvdPictureFilter::Combed(Woven(0).get()));  // two fields of one moment
    for (int shift : {4, 8, 20}) EXPECT_TRUE(DvdPictureFilter::Combed(Woven(shift).get())) << shift;
}

// Film at 24000/1001 with 3:2 repeat-field flags reaches the filter at 2- and 3-field steps;
// it leaves on the film's own grid, every frame once, with its title time moved alike.
TEST(PictureFilterTest, FilmWithRepeatedFieldsLeavesOnItsOwnGrid)
{
    constexpr int64_t kField = 166833;  // 100 ns
    constexpr double kFilmFrame = 10000000.0 * 1001 / 24000;
    for (DVD_DEINTERLACE mode : {DVD_Deinterlace_Auto, DVD_Deinterlace_Off}) {
        SCOPED_TRACE(mode);
        DvdPictureFilter filter;
        filter.SetMode(mode);
        std::vector<int64_t> times;
        std::vector<int64_t> titleTimes;
        auto out = [&](AVFrame* f) {
            times.push_back(f->pts);
            titleTimes.push_back(DvdPictureFilter::TitleTimeOf(f));
        };
        const int64_t start = 100000000;
        int64_t fields = 0;
        for (int i = 0; i < 48; ++i) {
            Frame f = Picture(i * 8, static_cast<unsigned>(i));
            const int repeat = i % 2 == 0 ? 1 : 0;  // 3, 2, 3, 2 fields
            f->repeat_pict = repeat;
            f->interlaced_frame = 0;
            const int64_t time = start + fields * kField;
            filter.Push(f.get(), time, time * 9 / 1000, out);
            fields += 2 + repeat;
        }
        filter.Drain(out);
        ASSERT_EQ(times.size(), 48u);
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(times[i] - start), static_cast<double>(i) * kFilmFrame, 1.0) << i << " at " << times[i] - start;
            EXPECT_NEAR(static_cast<double>(titleTimes[i]), static_cast<double>(times[i]) * 9 / 1000, 2.0) << i;
        }
    }
}

}  // namespace
}  // namespace quarn
