/*
 * Tests the virtual clock, its advise schedule and the thread that fires advises. The clock tests
 * move a fake millisecond counter by hand, so the expected times are exact, and the schedule is
 * tested alone with plain numbers. ManualClock then puts a settable time under the base class to
 * drive the real thread. The last test runs queries, advises and mode switches at once on a clock
 * with its default counter.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media/clock/CVirtualClock.h"

namespace quarn {
namespace {

// The millisecond counter, moved by the test.
struct Counter {
    std::atomic<uint32_t> ms{1000};
    MillisecondCounter Function() { return [this] { return ms.load(); }; }
};

// Waits (up to a generous bound) until a notification arrives.
struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    CAMSchedule::Notify Notify()
    {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            cv.notify_all();
        };
    }
    bool WaitFor(int wanted)
    {
        std::unique_lock lock(mutex);
        // The count is tested under the lock, so a notification that came before the wait is not
        // lost.
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return count >= wanted; });
    }
};

class CVirtualClockTest : public testing::Test {
protected:
    // Must stay declared before clock: the clock keeps a function that points into counter, and
    // members are destroyed in reverse order.
    Counter counter;
    CVirtualClock clock{counter.Function()};
};

TEST_F(CVirtualClockTest, RealTimeAndFastFollowTheMillisecondCounter)
{
    EXPECT_EQ(clock.Mode(), ClockMode::RealTime);
    EXPECT_EQ(clock.ClockTime(), 1000 * 10000LL);
    counter.ms += 5;
    EXPECT_EQ(clock.GetTime(), 1005 * 10000LL);
    clock.SetMode(ClockMode::Fast);
    counter.ms += 5;
    // A millisecond is 10000 units in real time and 80000 in fast mode, so these 5 ms add 400000.
    EXPECT_EQ(clock.GetTime(), 1005 * 10000LL + 5 * 80000LL);
    // The counter wraps after 49.7 days; the clock goes on forward.
    counter.ms = 0xFFFFFFFEu;
    clock.SetMode(ClockMode::RealTime);
    const int64_t before = clock.GetTime();
    // From 0xFFFFFFFE to 3 is five steps in unsigned 32-bit arithmetic, hence 5 ms forward and not
    // a huge jump back.
    counter.ms = 3;
    EXPECT_EQ(clock.GetTime(), before + 5 * 10000LL);
}

TEST_F(CVirtualClockTest, TimeSoFarCountsAtTheSpeedItRanAt)
{
    clock.SetMode(ClockMode::Fast);
    counter.ms += 10;
    clock.SetMode(ClockMode::RealTime);  // the ten fast milliseconds count eight times
    counter.ms += 10;
    EXPECT_EQ(clock.GetTime(), 1000 * 10000LL + 10 * 80000LL + 10 * 10000LL);
}

TEST(SetClockModeTest, FlagsMapToModes)
{
    Counter counter;
    CVirtualClock clock(counter.Function());
    uint32_t flags = 0;
    struct Case {
        uint32_t flags;
        ClockMode mode;
    } cases[] = {
        {kClockFast, ClockMode::Fast},       {kClockConvert, ClockMode::RealTime},
        {kClockNormal, ClockMode::RealTime}, {3, ClockMode::Fast},
        {5, ClockMode::RealTime},            {0, ClockMode::RealTime},
    };
    // The clock carries over from case to case, so a mode must be set even when the previous case
    // left another one.
    for (const Case& c : cases) {
        SetClockMode(c.flags, flags, &clock);
        EXPECT_EQ(clock.Mode(), c.mode) << c.flags;
        EXPECT_EQ(flags, c.flags);
    }
    // Without a clock the flags are still stored.
    SetClockMode(2, flags, nullptr);
    EXPECT_EQ(flags, 2u);
}

TEST(CAMScheduleTest, OneShotPeriodicAndRemovedAdvises)
{
    CAMSchedule schedule;
    int once = 0;
    int periodic = 0;
    int removed = 0;
    schedule.Add(100, 0, [&] { ++once; });
    schedule.Add(50, 30, [&] { ++periodic; });
    const AdviseCookie cookie = schedule.Add(60, 0, [&] { ++removed; });
    EXPECT_EQ(schedule.GetNextAdviseTime(), 50);
    EXPECT_TRUE(schedule.Remove(cookie));
    EXPECT_FALSE(schedule.Remove(cookie));

    // Advise returns the next due time; at 49 nothing is due yet, while at exactly 50 the periodic
    // advise fires and moves on to 80.
    EXPECT_EQ(schedule.Advise(49), 50);
    EXPECT_EQ(periodic, 0);
    EXPECT_EQ(schedule.Advise(50), 80);
    EXPECT_EQ(periodic, 1);
    EXPECT_EQ(schedule.Advise(100), 110);  // the one-shot at 100 and the periodic at 80
    EXPECT_EQ(once, 1);
    EXPECT_EQ(periodic, 2);
    // The periodic advise was due at 110. The jump passes 110, 140 and so on up to 980, yet it
    // fires once and keeps its 30-step rhythm: the next due time after 1000 is 1010.
    EXPECT_EQ(schedule.Advise(1000), 1010) << "a jump fires a periodic advise once";
    EXPECT_EQ(periodic, 3);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(schedule.Pending(), 1u);
}

// A clock whose time the test sets, to drive the base's advise thread.
class ManualClock : public CBaseReferenceClock {
public:
    ManualClock() { StartAdviseThread(); }
    // The thread must stop here, while time and the GetPrivateTime override still exist; the base
    // destructor would be too late.
    ~ManualClock() override { StopAdviseThread(); }
    std::atomic<int64_t> time{1000};
    using CBaseReferenceClock::TriggerThread;

protected:
    int64_t GetPrivateTime() override { return time.load(); }
};

TEST(CBaseReferenceClockTest, TimeNeverGoesBackAndAdvisesFireOnTheThread)
{
    ManualClock clock;
    EXPECT_EQ(clock.GetTime(), 1000);
    clock.time = 500;
    EXPECT_EQ(clock.GetTime(), 1000) << "monotonic";
    // A cookie of 0 means the advise was refused.
    EXPECT_EQ(clock.AdviseTime(0, 0, nullptr), 0u) << "no advise at time 0";
    EXPECT_EQ(clock.AdvisePeriodic(2000, 0, nullptr), 0u);

    Signal periodic;
    const AdviseCookie cookie = clock.AdvisePeriodic(2000, 1000, periodic.Notify());
    ASSERT_NE(cookie, 0u);
    clock.time = 2000;
    // Setting time by hand wakes nobody, so the thread has to be told to look again.
    clock.TriggerThread();
    EXPECT_TRUE(periodic.WaitFor(1));
    // The second firing is due at 3000, which 3500 has passed.
    clock.time = 3500;
    clock.TriggerThread();
    EXPECT_TRUE(periodic.WaitFor(2));
    // The callback points into periodic, which is destroyed before clock, so the advise is
    // withdrawn first.
    EXPECT_TRUE(clock.Unadvise(cookie));
    EXPECT_EQ(clock.Schedule().Pending(), 0u);
}

// Many threads at once: the graph asking the time, advises added and fired, the GUI switching
// modes.
TEST(ClockThreadsTest, ConcurrentQueriesAdvisesAndModeSwitchesStayMonotonic)
{
    CVirtualClock clock;
    std::atomic<bool> run{true};
    std::atomic<int> fired{0};
    std::atomic<bool> backwards{false};
    std::vector<std::thread> threads;
    for (int q = 0; q < 2; ++q) {
        threads.emplace_back([&] {
            int64_t last = 0;
            while (run) {
                const int64_t t = clock.GetTime();
                // Each thread compares only its own readings; equal times are allowed.
                if (t < last) backwards = true;
                last = t;
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) clock.AdviseTime(clock.ClockTime(), 10000, [&] { ++fired; });
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) clock.SetMode(i % 2 ? ClockMode::RealTime : ClockMode::Fast);
    });
    // Threads 0 and 1 loop until run is cleared, so joining them here would hang. They go on
    // querying while the remaining advises fire.
    for (std::size_t i = 2; i < threads.size(); ++i) threads[i].join();
    // Advises fire on the clock's own thread, which a loaded machine may not have run yet.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fired < 200 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run = false;
    threads[0].join();
    threads[1].join();
    EXPECT_FALSE(backwards);
    EXPECT_EQ(fired.load(), 200);
}

}  // namespace
}  // namespace quarn
