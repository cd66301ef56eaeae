/*
 * Drives the conversion clock and its schedule of advises with time the tests control. Most clock
 * tests replace the millisecond counter by a variable, so the expected times are exact; the clock
 * counts in units of 100 ns, 10000 to the millisecond. GetTime() moves the clock on, while
 * ClockTime() only reads where it stands, and the checks rely on that difference. The schedule is
 * tested first without a thread and then through the advise thread, where a Signal waits for the
 * callback. The last test uses the real counter and several threads, so it checks only order and
 * progress, not exact values.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dvd/CVirtualClock.h"

namespace quarn {
namespace {

// The millisecond counter, moved by the test.
struct Counter {
    std::atomic<uint32_t> ms{1000};
    // The function keeps a pointer to this Counter, so the Counter must outlive the clock that was
    // given it.
    MillisecondCounter Function() { return [this] { return ms.load(); }; }
};

// Waits (up to a generous bound) until a notification arrives.
struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    // Returns a callback that points back to this Signal; it must not be called after the Signal
    // is gone.
    CAMSchedule::Notify Notify()
    {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            cv.notify_all();
        };
    }
    // The count is never reset, so wanted is the total since construction, not the number of
    // further notifications.
    bool WaitFor(int wanted)
    {
        std::unique_lock lock(mutex);
        // The condition is checked before waiting, so a notification that came earlier is not
        // missed.
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return count >= wanted; });
    }
};

class CVirtualClockTest : public testing::Test {
protected:
    // Virtual mode after one sync that moved nothing: the clock now only creeps.
    void EnterVirtualAndSettle()
    {
        // Switching alone is not enough, as the clock still runs in real time until the first
        // sync. The lead of -1 is too small to move it.
        clock.SetMode(ClockMode::Virtual);
        clock.SyncToSample(clock.ClockTime(), -1);
    }
    // Must stay above the clock: members are built in this order and destroyed in reverse, and the
    // clock reads the counter.
    Counter counter;
    CVirtualClock clock{counter.Function()};
};

TEST_F(CVirtualClockTest, RealTimeAndFastFollowTheMillisecondCounter)
{
    EXPECT_EQ(clock.Mode(), ClockMode::RealTime);
    // The clock starts at the counter's own value, 1000 ms.
    EXPECT_EQ(clock.ClockTime(), 1000 * 10000LL);
    counter.ms += 5;
    EXPECT_EQ(clock.GetTime(), 1005 * 10000LL);
    clock.SetMode(ClockMode::Fast);
    counter.ms += 5;
    // Fast mode counts each millisecond eightfold: 5 ms give 400000 units, or 40 ms.
    EXPECT_EQ(clock.GetTime(), 1005 * 10000LL + 5 * 80000LL);
    // The counter wraps after 49.7 days; the clock goes on forward.
    counter.ms = 0xFFFFFFFEu;
    clock.SetMode(ClockMode::RealTime);
    // This query takes in the large jump to the new counter value, so only the wrap itself is
    // measured afterwards.
    const int64_t before = clock.GetTime();
    // From 0xFFFFFFFE to 3 are 5 steps in unsigned 32-bit arithmetic. A signed or wider difference
    // would throw the clock far back.
    counter.ms = 3;
    EXPECT_EQ(clock.GetTime(), before + 5 * 10000LL);
}

TEST_F(CVirtualClockTest, VirtualRunsInRealTimeUntilTheFirstPictureThenCreeps)
{
    clock.SetMode(ClockMode::Virtual);
    const int64_t start = clock.GetTime();
    counter.ms += 10;
    EXPECT_EQ(clock.GetTime(), start + 100000) << "right after the switch: real time";

    clock.SyncToSample(clock.ClockTime(), 0);  // lead 0: no move
    counter.ms += 1000;                         // not read any more
    int64_t t = clock.ClockTime();
    for (int query = 0; query < 8; ++query) {
        // The first five queries after a sync add 1000 units each, later ones only 100, whatever
        // the counter says.
        const int64_t step = query < 5 ? 1000 : 100;
        EXPECT_EQ(clock.GetTime(), t + step) << "query " << query;
        t += step;
    }
}

TEST_F(CVirtualClockTest, SyncToSampleStepsByTheLead)
{
    // Above 200000 the lead is sorted into steps of 100000 and the clock moves to the middle of
    // the step: 700001 to 800000 give 750000. The lowest step is the exception and moves by
    // 300000. Up to 200000, and for negative leads, the clock stays. Above 1000000 the move
    // remains 950000 and the clock reports that it is ahead. Each step is tested at both edges.
    struct Case {
        int64_t lead;
        int64_t move;
        bool ahead;
    } cases[] = {
        {1000001, 950000, true}, {1000000, 950000, false}, {900001, 950000, false},
        {900000, 850000, false}, {800001, 850000, false},  {800000, 750000, false},
        {700001, 750000, false}, {700000, 650000, false},  {600001, 650000, false},
        {600000, 550000, false}, {500001, 550000, false},  {500000, 450000, false},
        {400001, 450000, false}, {400000, 350000, false},  {300001, 350000, false},
        {300000, 300000, false}, {200001, 300000, false},  {200000, 0, false},
        {0, 0, false},           {-5000000, 0, false},
    };
    EnterVirtualAndSettle();
    for (const Case& c : cases) {
        const int64_t before = clock.ClockTime();
        // The lead is first - clock + second; split it across the two values.
        clock.SyncToSample(before + c.lead - 12345, 12345);
        EXPECT_EQ(clock.ClockTime() - before, c.move) << "lead " << c.lead;
        EXPECT_EQ(clock.Ahead(), c.ahead) << "lead " << c.lead;
    }
    // Ahead: real time until the next sync.
    clock.SyncToSample(clock.ClockTime() + 2000000, 0);
    const int64_t t = clock.ClockTime();
    // While ahead, the counter is read again: 4 ms give 40000. After the next sync with lead 0 the
    // same 4 ms no longer count, and the query adds only the creep of 1000.
    counter.ms += 4;
    EXPECT_EQ(clock.GetTime(), t + 40000);
    clock.SyncToSample(clock.ClockTime(), 0);
    counter.ms += 4;
    EXPECT_EQ(clock.GetTime(), t + 40000 + 1000) << "creeping again";
}

TEST_F(CVirtualClockTest, SyncOutsideVirtualChangesNothing)
{
    const int64_t start = clock.GetTime();
    counter.ms += 7;
    // In virtual mode this lead of 500000 and more would move the clock; here neither the time nor
    // the reference tick may change. The following query therefore still sees the whole 7 ms.
    clock.SyncToSample(start + 5000000, 0);
    EXPECT_EQ(clock.ClockTime(), start);
    EXPECT_EQ(clock.GetTime(), start + 70000) << "the last tick was not touched either";
}

TEST_F(CVirtualClockTest, LeavingVirtualContinuesFromTheClocksTime)
{
    EnterVirtualAndSettle();
    // A lead of 500000 moves the clock by 450000, so its time no longer matches the counter.
    clock.SyncToSample(clock.ClockTime() + 500000, 0);
    const int64_t t = clock.ClockTime();
    counter.ms += 3;
    clock.SetMode(ClockMode::RealTime);
    // Real time goes on from the moved value: the 3 ms are added to t, and the clock does not fall
    // back to the counter's own time.
    EXPECT_EQ(clock.GetTime(), t + 30000);
}

// The advise thread asks the time too, and in virtual mode every question creeps the clock a
// little: "no move" therefore means far less than any jump.
TEST_F(CVirtualClockTest, AdvanceJumpsOnlyToAnAdviseWithinTheComingSecond)
{
    constexpr int64_t kCreep = 200000;  // 20 ms of real time: a loaded machine may take that long between looks
    EnterVirtualAndSettle();
    const int64_t t = clock.ClockTime();
    clock.AdvanceToNextAdvise();
    EXPECT_LT(clock.ClockTime() - t, kCreep) << "nothing pending";

    // Beyond a second even after the clock's creep meanwhile (the advise thread reads it too).
    const AdviseCookie far = clock.AdviseTime(t, 10000000 + kCreep + 1, nullptr);
    clock.AdvanceToNextAdvise();
    EXPECT_LT(clock.ClockTime() - t, kCreep) << "more than a second away";
    // Removed so that it is not the next advise in the checks that follow.
    clock.Unadvise(far);
    const AdviseCookie past = clock.AdviseTime(t, -1, nullptr);
    clock.AdvanceToNextAdvise();
    EXPECT_LT(clock.ClockTime() - t, kCreep) << "already past";
    clock.Unadvise(past);

    Signal fired;
    const int64_t before = clock.ClockTime();
    // Exactly one second ahead, the farthest distance that still allows a jump; creep in the
    // meantime only shortens it.
    clock.AdviseTime(before, 10000000, fired.Notify());
    clock.AdvanceToNextAdvise();
    const int64_t jumped = clock.ClockTime() - before;
    // The jump lands 50000 units, 5 ms, past the due time, so the advise is certainly due when the
    // thread looks.
    EXPECT_GE(jumped, 10000000 + 50000);
    EXPECT_LT(jumped, 10000000 + 50000 + kCreep);
    EXPECT_TRUE(fired.WaitFor(1)) << "the advise thread was woken and fired it";
}

TEST(SetClockModeTest, FlagsMapToModesAndReachTheControlBlock)
{
    Counter counter;
    CVirtualClock clock(counter.Function());
    uint32_t flags = 0;
    // Entry 6 starts at 1, so the check that it follows the flags also holds for the row with 0.
    std::atomic<uint32_t> block[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    struct Case {
        uint32_t flags;
        ClockMode mode;
    } cases[] = {
        {kClockFast, ClockMode::Fast},   {kClockConvert, ClockMode::Virtual},
        {kClockNormal, ClockMode::RealTime}, {3, ClockMode::Fast},
        {5, ClockMode::RealTime},        {0, ClockMode::RealTime},
        {4, ClockMode::Virtual},         {8, ClockMode::Virtual},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SetClockMode(c.flags, flags, block, &clock));
        EXPECT_EQ(clock.Mode(), c.mode) << c.flags;
        EXPECT_EQ(flags, c.flags);
        // The block receives the flags as given, not the mode derived from them, and the entry
        // next to it stays untouched.
        EXPECT_EQ(block[6], c.flags);
        EXPECT_EQ(block[7], 0u);
    }
    // Block and clock are both optional; the flags are still recorded and the call succeeds.
    EXPECT_TRUE(SetClockMode(2, flags, nullptr, nullptr));
    EXPECT_EQ(flags, 2u);
}

TEST(CAMScheduleTest, OneShotPeriodicAndRemovedAdvises)
{
    CAMSchedule schedule;
    int once = 0;
    int periodic = 0;
    int removed = 0;
    schedule.Add(100, 0, [&] { ++once; });
    // First due at 50, then every 30: 80, 110 and so on. A period of 0, as in the other two, means
    // once.
    schedule.Add(50, 30, [&] { ++periodic; });
    const AdviseCookie cookie = schedule.Add(60, 0, [&] { ++removed; });
    EXPECT_EQ(schedule.GetNextAdviseTime(), 50);
    EXPECT_TRUE(schedule.Remove(cookie));
    // A cookie is valid for one removal only.
    EXPECT_FALSE(schedule.Remove(cookie));

    // Advise fires what is due at the given time and returns the next due time; one unit too early
    // nothing fires.
    EXPECT_EQ(schedule.Advise(49), 50);
    EXPECT_EQ(periodic, 0);
    EXPECT_EQ(schedule.Advise(50), 80);
    EXPECT_EQ(periodic, 1);
    EXPECT_EQ(schedule.Advise(100), 110);  // the one-shot at 100 and the periodic at 80
    EXPECT_EQ(once, 1);
    EXPECT_EQ(periodic, 2);
    // The periodic advise was due at 110. The missed turns are dropped but the rhythm is kept: 110
    // + 30 * 30 = 1010 is the first turn after 1000.
    EXPECT_EQ(schedule.Advise(1000), 1010) << "a jump fires a periodic advise once";
    EXPECT_EQ(periodic, 3);
    EXPECT_EQ(removed, 0);
    // The one-shot left the schedule when it fired, while the periodic one stays until it is
    // removed.
    EXPECT_EQ(schedule.Pending(), 1u);
}

// A clock whose time the test sets, to drive the base's advise thread.
class ManualClock : public CBaseReferenceClock {
public:
    // The thread calls the virtual GetPrivateTime(), so it is started here and stopped in this
    // class's destructor, while the override and its time member exist.
    ManualClock() { StartAdviseThread(); }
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
    // The source went back to 500, but callers keep getting the highest time already given out.
    EXPECT_EQ(clock.GetTime(), 1000) << "monotonic";
    EXPECT_EQ(clock.AdviseTime(0, 0, nullptr), 0u) << "no advise at time 0";
    // A periodic advise needs a period above 0; cookie 0 is the sign of refusal.
    EXPECT_EQ(clock.AdvisePeriodic(2000, 0, nullptr), 0u);

    Signal periodic;
    const AdviseCookie cookie = clock.AdvisePeriodic(2000, 1000, periodic.Notify());
    ASSERT_NE(cookie, 0u);
    clock.time = 2000;
    // The thread sleeps and does not notice the changed variable, so it has to be woken to look
    // again.
    clock.TriggerThread();
    EXPECT_TRUE(periodic.WaitFor(1));
    clock.time = 3500;
    clock.TriggerThread();
    EXPECT_TRUE(periodic.WaitFor(2));
    // The Signal is declared after the clock and so is destroyed first; the advise has to be gone
    // by then.
    EXPECT_TRUE(clock.Unadvise(cookie));
    EXPECT_EQ(clock.Schedule().Pending(), 0u);
}

// Many threads at once, as in a conversion: the graph asking the time, the video thread
// syncing, the worker advancing to advises, the GUI switching modes.
TEST(ClockThreadsTest, ConcurrentQueriesSyncsAndAdvancesStayMonotonic)
{
    CVirtualClock clock;
    clock.SetMode(ClockMode::Virtual);
    std::atomic<bool> run{true};
    std::atomic<int> fired{0};
    std::atomic<bool> backwards{false};
    std::vector<std::thread> threads;
    for (int q = 0; q < 2; ++q) {
        threads.emplace_back([&] {
            // Each reader compares with its own last value, since the order of queries between two
            // threads is not defined.
            int64_t last = 0;
            while (run) {
                const int64_t t = clock.GetTime();
                if (t < last) backwards = true;
                last = t;
            }
        });
    }
    threads.emplace_back([&] {
        // The second value runs through 0 to 900000, so the syncs mix moves of different size with
        // none at all.
        for (int i = 0; i < 20000; ++i) clock.SyncToSample(clock.ClockTime(), (i % 7) * 150000);
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 20000; ++i) {
            if (i % 100 == 0) clock.AdviseTime(clock.ClockTime(), 300000, [&] { ++fired; });
            clock.AdvanceToNextAdvise();
        }
    });
    threads.emplace_back([&] {
        // The last round has an odd i and leaves the clock in virtual mode.
        for (int i = 0; i < 2000; ++i) clock.SetMode(i % 2 ? ClockMode::Virtual : ClockMode::Fast);
    });
    // The two readers at the front run until run is cleared, so the threads with a fixed number of
    // rounds are joined first. Joining a reader before that would never return.
    for (std::size_t i = 2; i < threads.size(); ++i) threads[i].join();
    run = false;
    threads[0].join();
    threads[1].join();
    EXPECT_FALSE(backwards);
    // Advises fire on the clock's own thread, which a loaded machine may not have run yet.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fired == 0 && std::chrono::steady_clock::now() < end) {
        clock.AdvanceToNextAdvise();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(fired.load(), 0);
}

}  // namespace
}  // namespace quarn
