// The search for the main movie, fed with the reports of a staged core: when it finds the
// movie, and when it gives up instead of fast-forwarding for ever.

#include <gtest/gtest.h>

#include "conversion/MainMovieFinder.h"
#include "tests/support/FakeConversionOwner.h"

namespace quarn {
namespace {

using State = MainMovieFinder::State;

// A time report from the core playing title in domain, the title lasting minutes.
void Report(test::StagedCore& core, MainMovieFinder& finder, int32_t domain, int32_t title, int minutes)
{
    {
        auto status = core.Edit();
        status->domain = domain;
        status->title = title;
        status->totalTime = PackHmsf(minutes / 60, minutes % 60, 0, 0);
    }
    finder.OnTimeChanged();
}

TEST(MainMovieFinder, FindsTheFirstTitleOfHalfAnHourOrMore)
{
    test::StagedCore core;
    MainMovieFinder finder;
    Report(core, finder, DVD_DOMAIN_Title, 1, 40);
    EXPECT_EQ(finder.state(), State::Idle) << "nothing happens before the search starts";

    finder.Start(core, 4);
    Report(core, finder, DVD_DOMAIN_FirstPlay, 0, 0);
    Report(core, finder, DVD_DOMAIN_Title, 1, 2);    // the introduction
    Report(core, finder, DVD_DOMAIN_VideoManagerMenu, 0, 0);
    EXPECT_TRUE(finder.Searching());
    Report(core, finder, DVD_DOMAIN_Title, 3, 29);   // a making-of just under the limit
    EXPECT_TRUE(finder.Searching());
    Report(core, finder, DVD_DOMAIN_Title, 2, 30);
    EXPECT_EQ(finder.state(), State::Found);
    EXPECT_EQ(finder.Found(), 2);
    Report(core, finder, DVD_DOMAIN_Title, 4, 95);
    EXPECT_EQ(finder.Found(), 2) << "the search has ended";
    const DVD_HMSF_TIMECODE hour{1, 5, 0, 0};
    finder.Start(core, 4);
    core.Edit()->totalTime = PackHmsf(hour);
    finder.OnTimeChanged();
    EXPECT_EQ(finder.Found(), 4) << "an hour counts too";
}

TEST(MainMovieFinder, GivesUpWhenEveryTitleWasShortOrThePlayStopped)
{
    test::StagedCore core;
    MainMovieFinder finder;
    finder.Start(core, 3);
    for (int32_t title : {1, 2, 1, 2}) Report(core, finder, DVD_DOMAIN_Title, title, 22);
    EXPECT_TRUE(finder.Searching()) << "a title not seen yet may be the movie";
    Report(core, finder, DVD_DOMAIN_Title, 3, 22);
    EXPECT_EQ(finder.state(), State::GaveUp);
    EXPECT_EQ(finder.Found(), 0);

    finder.Start(core, 3);
    Report(core, finder, DVD_DOMAIN_Title, 1, 5);
    finder.OnDomainChanged(DVD_DOMAIN_Stop);
    EXPECT_EQ(finder.state(), State::GaveUp) << "a stopped disc reports no further time";

    finder.Start(core, 3);
    Report(core, finder, DVD_DOMAIN_Stop, 0, 0);
    EXPECT_EQ(finder.state(), State::GaveUp);

    finder.Start(core, 3);
    finder.Cancel();
    EXPECT_EQ(finder.state(), State::Idle);
    Report(core, finder, DVD_DOMAIN_Title, 1, 90);
    EXPECT_EQ(finder.Found(), 0) << "a cancelled search finds nothing";
}

}  // namespace
}  // namespace quarn
