// The conversion run's logic against a fake of the media libraries and a core without a graph:
// when it refuses to start, what reaches the encoder and in which order, how it ends.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/Edition.h"
#include "base/Settings.h"
#include "conversion/ConversionRun.h"
#include "media/clock/CVirtualClock.h"
#include "profiles/OutputSettings.h"
#include "tests/support/ConversionSettings.h"
#include "tests/support/FakeConversionOwner.h"
#include "tests/support/RecordingMediaLibrary.h"
#include "tests/support/TempHome.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

class ConversionRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseEdition(7, home.path() + "/out/");
        recordMode = 0;
        auto status = owner.core->Edit();
        status->state = DvdCoreState::Playing;
        status->domain = DVD_DOMAIN_Title;
        status->title = 1;
        status->currentTime = PackHmsf(0, 0, 1, 0);
        status->totalTime = PackHmsf(0, 1, 0, 5);
        status->videoWidth = 720;
        status->videoHeight = 480;
        status->aspectX = 4;
        status->aspectY = 3;
        status->audioStreamCount = 1;
    }
    void TearDown() override
    {
        run.StopConversion();
        editionIndex = kBuildEditionIndex;
    }
    bool WaitForEnd()
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!owner.outcome && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
        return owner.outcome.has_value();
    }
    // One picture of 64x48 and one audio block of 1000 stereo samples.
    void Picture(int64_t time, int width = 64, int height = 48)
    {
        static std::vector<uint8_t> data(static_cast<size_t>(2000) * 1100 * 3 / 2);
        const DvdPicture picture = PackedPicture(data.data(), width, height);
        run.OnVideoFrame(width, height, 1, time, picture);
    }
    SoundUse Audio(int64_t time, int samples = 1000)
    {
        static std::vector<uint8_t> data(200000);
        return run.OnAudioBlock(2, 48000, samples, time, data.data());
    }
    // A run of the settings in force, on the title the core plays.
    // What did not start is told as the session tells it.
    void Start(const RangeChoice& choice = {})
    {
        if (const auto refusal = run.StartConversion(JobFromSettings("", "DVD", choice)); refusal && !refusal->text.empty()) {
            owner.ShowMessage(refusal->text, refusal->title, refusal->type);
        }
    }
    std::vector<test::RecordingMediaLibrary::Call> Calls(const std::string& name)
    {
        std::vector<test::RecordingMediaLibrary::Call> out;
        for (const auto& call : media.Calls()) if (call.name == name) out.push_back(call);
        return out;
    }
    // The graph leaves the title: each stream's end comes behind what was delivered of it.
    void LeaveTitle()
    {
        owner.core->Edit()->title = 2;
        run.OnVideoEnd();
        run.OnAudioEnd();
    }
    bool Said(const std::string& text)
    {
        for (const auto& m : owner.messages) if (m.text == text) return true;
        return false;
    }

    test::TempHome home;
    test::FakeConversionOwner owner;
    test::RecordingMediaLibrary media;
    test::FakePowerControl power;
    ConversionRun run{owner, media, power};
};

TEST_F(ConversionRunTest, StartIsRefusedWithoutAPlayingTitle)
{
    owner.seeking = true;
    Start();
    owner.seeking = false;
    owner.core->Edit()->state = DvdCoreState::Ready;
    Start();
    owner.core->Edit()->state = DvdCoreState::Playing;
    owner.core->Edit()->domain = DVD_DOMAIN_VideoManagerMenu;
    Start();  // a menu: what to do is said
    owner.core->Edit()->domain = DVD_DOMAIN_Title;
    EXPECT_FALSE(run.StartRefusal(outputFolder)) << "a playing title: the window may ask for the range";
    ASSERT_EQ(owner.messages.size(), 3u);
    EXPECT_EQ(owner.messages[2].text, "请先播放要转换的标题, 然后再开始转换。");
    EXPECT_EQ(owner.messages[0].text, "正快进到主电影 , 所以不能开始转换\n\n等到达主电影后, 选择你想要的音道和字幕,\n\n然后点击 start 按钮开始转换.");
    EXPECT_EQ(owner.messages[0].title, "警告");
    EXPECT_EQ(owner.messages[0].type, MB_ICONINFORMATION);
    EXPECT_EQ(owner.messages[1].text, "DVD播放已被停止, 所以不能开始转换，请重新打开DVD电影目录 !");
    EXPECT_EQ(run.converting, 0);
    EXPECT_TRUE(media.Calls().empty());

    owner.core.reset();
    Start();
    EXPECT_EQ(owner.openRequests, 1) << "without a DVD, Start opens one";
}

TEST_F(ConversionRunTest, RangeAndProgressFollowTheWholeSeconds)
{
    // A range ending on a whole second (frame byte 0) ends there: the title's last second counts.
    owner.core->Edit()->currentTime = PackHmsf(0, 0, 10, 3);
    owner.core->Edit()->totalTime = PackHmsf(1, 30, 0, 0);
    run.ComputeConversionRange();
    EXPECT_EQ(run.conversionStart, 10);
    EXPECT_EQ(run.conversionEnd, 5400);
    EXPECT_EQ(run.conversionDuration, 5390);
    EXPECT_EQ(owner.range, (std::pair<int32_t, int32_t>{10, 5400}));

    Start();
    ASSERT_EQ(run.converting, 1);
    EXPECT_FALSE(owner.held) << "delivery goes on once the run is ready";
    owner.core->Edit()->currentTime = PackHmsf(0, 45, 0, 0);
    run.UpdateProgress();
    EXPECT_EQ(run.currentPosition, 2700);
    EXPECT_EQ(owner.progress.first, 2690);
    EXPECT_NEAR(owner.progress.second, 49.907, 0.001);
    run.StopConversion();

    // Started at the very end of a title: an empty range shows 0 %, not a division by zero.
    owner.core->Edit()->currentTime = PackHmsf(0, 1, 0, 0);
    owner.core->Edit()->totalTime = PackHmsf(0, 1, 0, 0);
    Start();
    ASSERT_EQ(run.converting, 1);
    run.UpdateProgress();
    EXPECT_EQ(run.conversionDuration, 0);
    EXPECT_EQ(owner.progress, (std::pair<int32_t, double>{0, 0.0}));
}

TEST_F(ConversionRunTest, ItemsReachTheEncoderInTimeOrderAndTheTitleChangeCompletesTheRun)
{
    Start();
    ASSERT_EQ(run.converting, 1);
    EXPECT_FALSE(owner.startShown);
    ASSERT_EQ(owner.clockModes.back(), kClockConvert);
    ASSERT_EQ(Calls("StartEncoder").size(), 1u);
    EXPECT_EQ(Calls("StartEncoder")[0].arguments.back(), run.Plan().path) << "the encoder writes the planned file";

    // The range starts with its first picture; audio that starts later is not waited for.
    Audio(700000, 960);  // 20 ms, before the first picture: not encoded
    Audio(900000, 960);  // from 10 ms before the first picture: its last 10 ms are
    Picture(1000000);
    Picture(1000000);  // same time: dropped
    Picture(1400000);
    Picture(1200000);  // earlier: dropped
    Audio(1300000);
    Picture(1800000);
    Picture(2200000, 2000, 1000);  // larger than a slot: dropped
    Audio(1700000);
    Audio(2100000, 20000);  // larger than a slot: dropped
    Audio(2500000);
    Picture(2600000);
    owner.core->Edit()->title = 2;
    // Refused after the title changed.
    Picture(3000000);
    Audio(3000000);
    ASSERT_TRUE(WaitForEnd());

    std::vector<std::pair<std::string, int64_t>> fed;
    for (const auto& call : media.Calls()) {
        if (call.name == "EncodeVideo" || call.name == "EncodeAudio") fed.emplace_back(call.name, call.time100ns);
    }
    // Every item of the range is encoded, in time order; nothing after its end.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"EncodeAudio", 1000000}, {"EncodeVideo", 1000000}, {"EncodeAudio", 1300000}, {"EncodeVideo", 1400000}, {"EncodeAudio", 1700000},
        {"EncodeVideo", 1800000}, {"EncodeAudio", 2500000}, {"EncodeVideo", 2600000}};
    EXPECT_EQ(fed, expected);
    EXPECT_EQ(Calls("EncodeAudio")[0].size, 480 * 4) << "the block's part from the first picture on";
    EXPECT_EQ(*owner.outcome, RunOutcome::Completed);
    EXPECT_TRUE(Said("转换已成功完成!"));
    EXPECT_EQ(Calls("StopEncoder").size(), 1u);
    EXPECT_EQ(owner.clockModes.back(), kClockNormal);
    EXPECT_TRUE(owner.startShown);
    EXPECT_EQ(run.converting, 0);
    const int32_t left = run.QueuedItems();
    Picture(4000000);
    EXPECT_EQ(run.QueuedItems(), left) << "after a run nothing is queued";
}

TEST_F(ConversionRunTest, PicturesAreQueuedAtTheSizeTheEncoderScalesTo)
{
    media.pictureWidth = 32;
    media.pictureHeight = 24;
    owner.core->Edit()->audioStreamCount = 0;
    Start();
    ASSERT_EQ(run.converting, 1);
    Picture(1000000);
    Picture(1400000, 32, 24);   // already that size
    Picture(1800000, 720, 576);  // another source size mid-title
    owner.core->Edit()->title = 2;
    Picture(2200000);
    ASSERT_TRUE(WaitForEnd());
    const auto fed = Calls("EncodeVideo");
    ASSERT_EQ(fed.size(), 3u);
    for (const auto& call : fed) {
        EXPECT_EQ(call.a, 32);
        EXPECT_EQ(call.b, 24);
        EXPECT_EQ(call.size, 32 * 24 * 3 / 2);
    }
    EXPECT_EQ(*owner.outcome, RunOutcome::Completed);
}

TEST_F(ConversionRunTest, SoundBeyondTheLastPictureIsLeftOutWhenTheTitleEndsWithoutAnother)
{
    Start();
    ASSERT_EQ(run.converting, 1);
    Picture(1000000);
    Audio(1000000);
    Picture(1333667);
    Audio(1200000);
    Audio(2000000);  // what follows the title (a still menu's sound), delivered ahead of its pictures
    LeaveTitle();  // no picture of it comes
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*owner.outcome, RunOutcome::Completed);
    std::vector<int64_t> audio;
    for (const auto& call : Calls("EncodeAudio")) audio.push_back(call.time100ns);
    EXPECT_EQ(audio, (std::vector<int64_t>{1000000, 1200000}));
    EXPECT_EQ(Calls("EncodeVideo").size(), 2u);
}

// A whole title's pictures that run on far past its length (damaged data) end the file there,
// and the run says why; what came before is kept.
TEST_F(ConversionRunTest, AWholeTitleNeverRunsFarPastItsLength)
{
    Start();
    ASSERT_EQ(run.converting, 1);
    // From 1 s of a 60 s title: at most twice the 59 s left and half a minute.
    Picture(10000000);
    Audio(10000000);
    Picture(10000000 + 100 * 10000000LL);
    Audio(10000000 + 100 * 10000000LL);
    Picture(10000000 + 149 * 10000000LL);
    Audio(10000000 + 150 * 10000000LL);
    LeaveTitle();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*owner.outcome, RunOutcome::Completed);
    EXPECT_EQ(Calls("EncodeVideo").size(), 2u);
    EXPECT_EQ(Calls("EncodeAudio").size(), 2u);
    ASSERT_TRUE(owner.result.has_value());
    EXPECT_NE(owner.result->reason.find("超出了标题的长度"), std::string::npos) << owner.result->reason;
}

// The sound stops while the pictures go on: once the pictures' producer waits for room, the
// worker goes on with the pictures alone, and the producer gets its room back.
TEST_F(ConversionRunTest, AGapInTheSoundDoesNotHoldThePicturesBack)
{
    Start();
    ASSERT_EQ(run.converting, 1);
    Audio(1000000);
    constexpr int kPictures = 150;  // well beyond the queue's 60 slots
    std::atomic<bool> delivered{false};
    std::thread producer([&] {
        for (int i = 0; i < kPictures; ++i) Picture(1000000 + i * 333667);
        delivered = true;
    });
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!delivered && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(delivered) << "the producer still waits for room; encoded: " << Calls("EncodeVideo").size();
    if (!delivered) run.StopConversion();  // frees the producer
    producer.join();
    LeaveTitle();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Calls("EncodeVideo").size(), static_cast<size_t>(kPictures));
}

TEST_F(ConversionRunTest, FailuresAreReportedWithTheOutputPathAndNeverAsSuccess)
{
    for (const char* failing : {"StartEncoder", "EncodeVideo", "StopEncoder"}) {
        SCOPED_TRACE(failing);
        media.failing = {failing};
        owner.messages.clear();
        owner.outcome.reset();
        Start();
        if (std::string(failing) != "StartEncoder") {
            ASSERT_EQ(run.converting, 1);
            Audio(1000000);
            Picture(1100000);
            Audio(1500000);
            Picture(1600000);
            LeaveTitle();
            ASSERT_TRUE(WaitForEnd());
            owner.core->Edit()->title = 1;
            EXPECT_EQ(*owner.outcome, RunOutcome::Failed);
        }
        EXPECT_EQ(run.converting, 0);
        EXPECT_TRUE(owner.startShown);
        ASSERT_EQ(owner.messages.size(), 1u);
        EXPECT_EQ(owner.messages[0].title, "错误");
        EXPECT_NE(owner.messages[0].text.find(run.Plan().path), std::string::npos);
        EXPECT_NE(owner.messages[0].text.find("failed on purpose"), std::string::npos);
        EXPECT_FALSE(Said("转换已成功完成!"));
    }
}

TEST_F(ConversionRunTest, AStopEndsTheRunEvenBeforeAnyAudioArrived)
{
    Start();
    ASSERT_EQ(run.converting, 1);
    Picture(1000000);
    // Nothing reached the encoder, so it finishes no file: that is no failure after a stop.
    media.failing = {"StopEncoder"};
    const auto before = std::chrono::steady_clock::now();
    run.StopConversion();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(*owner.outcome, RunOutcome::Stopped);
    EXPECT_TRUE(owner.messages.empty()) << "a user stop shows no message";
    EXPECT_EQ(Calls("StopEncoder").size(), 1u);

    // Stopped after pictures and sound were encoded: a file that cannot be finished is reported.
    Start();
    EXPECT_EQ(Calls("StartEncoder").size(), 2u) << "another run can start";
    Audio(1000000);
    Picture(1100000);
    Audio(1500000);
    Picture(1600000);
    for (int i = 0; i < 200 && Calls("EncodeAudio").empty(); ++i) std::this_thread::sleep_for(5ms);
    run.StopConversion();
    EXPECT_EQ(*owner.outcome, RunOutcome::Failed);
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_NE(owner.messages[0].text.find(run.Plan().path), std::string::npos);
}

TEST_F(ConversionRunTest, ATitleWithoutAudioIsFedItsPictures)
{
    owner.core->Edit()->audioStreamCount = 0;
    Start();
    for (int i = 1; i <= 5; ++i) Picture(i * 333667);
    LeaveTitle();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Calls("EncodeVideo").size(), 5u);
    EXPECT_EQ(*owner.outcome, RunOutcome::Completed);
}

TEST_F(ConversionRunTest, WindowsMediaGoesThroughTheAsfWriter)
{
    editionIndex = 6;
    OutputSettings.applied = 0;
    Start();
    ASSERT_EQ(run.converting, 1);
    EXPECT_TRUE(Calls("StartEncoder").empty());
    Audio(1000000);
    Picture(1100000);
    LeaveTitle();
    ASSERT_TRUE(WaitForEnd());
    std::vector<std::string> calls;
    for (const auto& call : media.Calls()) {
        if (call.name.starts_with("Asf")) calls.push_back(call.name);
    }
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "AsfOpen");
    EXPECT_EQ(calls.back(), "AsfClose");
    EXPECT_EQ(Calls("AsfWriteVideo").size(), 1u);
    EXPECT_EQ(Calls("AsfWriteAudio").size(), 1u);
    EXPECT_TRUE(Calls("StopEncoder").empty());
}

// The run writes no setting: the next number comes back in its result, for its caller to store.
TEST_F(ConversionRunTest, APspMovieGetsItsThumbnailAndTheNextNumber)
{
    editionIndex = 3;
    Start();
    ASSERT_EQ(run.converting, 1);
    EXPECT_EQ(run.Plan().path, outputFolder + "MAQ10001.MP4");
    EXPECT_EQ(pspFileNumber, 10001);
    run.StopConversion();
    ASSERT_TRUE(owner.result.has_value());
    EXPECT_EQ(owner.result->nextPspNumber, 10002);
    ASSERT_EQ(Calls("StartConvert").size(), 1u);
    EXPECT_EQ(Calls("StartConvert")[0].arguments,
              (std::vector<std::string>{"-i", outputFolder + "MAQ10001.MP4", "-an", "-s", "160x120", "-f", "image2",
                                        "-vframes", "1", "-ss", "1", outputFolder + "MAQ10001.THM"}));
    LoadSettings();
    EXPECT_EQ(pspFileNumber, 10001) << "nothing stored by the run";
}

TEST_F(ConversionRunTest, OnlyACompletedRunOfMoreThanHalfAnHourShutsDown)
{
    shutDownWhenDone = 1;
    struct Case {
        uint32_t total;
        bool stopByUser;
        size_t powerOffs;
    };
    // From 00:00:01: 00:30:02.05 gives 1801 s, 00:30:01.05 gives 1800 s.
    for (const Case& c : {Case{PackHmsf(0, 30, 1, 5), false, 0}, Case{PackHmsf(0, 30, 2, 5), true, 0},
                          Case{PackHmsf(0, 30, 2, 5), false, 1}}) {
        power.calls.clear();
        owner.outcome.reset();
        owner.core->Edit()->title = 1;
        owner.core->Edit()->totalTime = c.total;
        Start();
        ASSERT_EQ(run.converting, 1);
        if (c.stopByUser) {
            run.StopConversion();
        } else {
            LeaveTitle();
            ASSERT_TRUE(WaitForEnd());
        }
        EXPECT_EQ(power.calls.size(), c.powerOffs) << run.conversionDuration;
        if (c.powerOffs) {
            EXPECT_EQ(power.calls[0], 1u);
        }
    }
}

}  // namespace
}  // namespace quarn
