/*
 * Fills parameter containers and reads them back the way the encoder library would. Each test adds
 * options, then checks the count and the texts in order. AsEncoderSeesIt also checks the null
 * slots at both ends, so a comparison of texts tests the vector's layout too.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/compat/CParamContainer.h"

namespace quarn {
namespace {

using Elements = std::vector<std::string>;

// What the encoder library sees: count and the vector from slot 0.
Elements AsEncoderSeesIt(const CParamContainer& args)
{
    // The count includes the null slot 0 but not the closing null, so slots[GetCount()] is the
    // terminator. The loop starts at 1 because a std::string cannot be built from a null pointer.
    char* const* slots = args.Slots();
    EXPECT_EQ(slots[0], nullptr) << "slot 0 must stay null";
    EXPECT_EQ(slots[args.GetCount()], nullptr) << "the vector ends with a null";
    Elements out;
    for (int i = 1; i < args.GetCount(); ++i) {
        out.emplace_back(slots[i]);
    }
    return out;
}

TEST(CParamContainerTest, EmptyContainerHoldsOnlyTheNullSlot)
{
    CParamContainer args;
    EXPECT_EQ(args.GetCount(), 1);
    EXPECT_EQ(AsEncoderSeesIt(args), Elements{});
}

TEST(CParamContainerTest, AddOptionAppendsWhatIsNotEmpty)
{
    CParamContainer args;
    args.AddOption("-s", "320x240");
    args.AddOption("-vn");
    args.AddOption("", "/out/file.avi");
    args.AddOption("", "");
    // Slot 0 plus four texts: an empty option or value takes no slot, and a wholly empty pair adds
    // nothing.
    EXPECT_EQ(args.GetCount(), 5);
    EXPECT_EQ(AsEncoderSeesIt(args), (Elements{"-s", "320x240", "-vn", "/out/file.avi"}));
}

TEST(CParamContainerTest, LongTextsAreKeptWhole)
{
    CParamContainer args;
    const std::string path = "/media/" + std::string(600, 'x') + ".avi";
    args.AddOption("-f", std::string(300, 'a'));
    args.AddOption(path);
    EXPECT_EQ(AsEncoderSeesIt(args), (Elements{"-f", std::string(300, 'a'), path}));
}

TEST(CParamContainerTest, EarlierPointersSurviveManyAppends)
{
    CParamContainer args;
    args.AddOption("-i", "ffencoder");
    const char* first = args.Slots()[1];
    for (int i = 0; i < 500; ++i) {
        args.AddOption("-x", std::to_string(i));
    }
    // Compares addresses, not texts: growth must not move strings already handed out.
    EXPECT_EQ(args.Slots()[1], first);
    EXPECT_STREQ(first, "-i");
    // Slot 0, the first pair and 500 more pairs: 1 + 2 + 1000.
    EXPECT_EQ(args.GetCount(), 1003);
}

TEST(CParamContainerTest, ResetEmptiesForTheNextBuild)
{
    CParamContainer args;
    args.AddOption("-i", "ffencoder");
    args.Reset();
    EXPECT_EQ(args.GetCount(), 1);
    EXPECT_EQ(AsEncoderSeesIt(args), Elements{});
    args.AddOption("-an");
    EXPECT_EQ(AsEncoderSeesIt(args), Elements{"-an"});
}

}  // namespace
}  // namespace quarn
