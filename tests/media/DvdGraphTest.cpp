// The DVD playback graph on the authored discs: navigation, events, streams and the data feed.
// Without a sync source the graph delivers as fast as it decodes, so these tests run quickly.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "media/clock/CVirtualClock.h"
#include "media/compat/DecoderLibrary.h"
#include <QJsonArray>
#include <QJsonObject>

#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the data feed delivered.
struct Delivered {
    std::mutex mutex;
    // Capture: the picture two seconds after the first one delivered once armed.
    bool armed = false;
    int64_t armedAt = -1;
    std::vector<uint8_t> captured;
    std::vector<int64_t> videoTimes;
    int width = 0;
    int height = 0;
    std::vector<int16_t> audio;  // first channel
    int channels = 0;
    int sampleRate = 0;
    std::vector<int64_t> audioTimes;

    void Clear()
    {
        std::lock_guard lock(mutex);
        videoTimes.clear();
        audio.clear();
        audioTimes.clear();
    }
};
Delivered delivered;

int OnVideo(int32_t width, int32_t height, int64_t, int64_t second, const DvdPicture* picture)
{
    std::lock_guard lock(delivered.mutex);
    delivered.width = width;
    delivered.height = height;
    delivered.videoTimes.push_back(second);
    if (delivered.armed) {
        if (delivered.armedAt < 0) delivered.armedAt = second;
        if (second >= delivered.armedAt + 20000000) {
            delivered.captured.resize(static_cast<size_t>(width) * height * 3 / 2);
            CopyPicture(*picture, PackedPicture(delivered.captured.data(), width, height));
            delivered.armed = false;
        }
    }
    return 1;
}

int OnAudio(int32_t channels, int32_t rate, int32_t samples, int64_t time, uint8_t* data)
{
    std::lock_guard lock(delivered.mutex);
    delivered.channels = channels;
    delivered.sampleRate = rate;
    delivered.audioTimes.push_back(time);
    const auto* pcm = reinterpret_cast<const int16_t*>(data);
    for (int i = 0; i < samples; ++i) delivered.audio.push_back(pcm[i * channels]);
    return 1;
}

// The tone's frequency from its zero crossings.
double Frequency(const std::vector<int16_t>& pcm, int rate)
{
    int crossings = 0;
    for (size_t i = 1; i < pcm.size(); ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
    return pcm.empty() ? 0 : crossings / 2.0 / (static_cast<double>(pcm.size()) / rate);
}

struct Event {
    int32_t code;
    intptr_t p1;
    intptr_t p2;
};

// Takes the graph's interfaces the way the playback core does, and releases them at the end.
class GraphTest : public testing::Test {
protected:
    bool Open(const std::string& path)
    {
        if (!fpCreateDVDGraph(path.c_str())) return false;
        control = gpIMCptr;
        events = gpIMEptr;
        window = gpIVWptr;
        dvd = gpIDvdC2ptr;
        info = gpIDvdI2ptr;
        step = gpIFSptr;
        filter = gpIMFptr;
        audio = gpIBAptr;
        delivered.Clear();
        fnStartSendVideoAudioData(OnVideo, OnAudio, nullptr, nullptr, block);
        return true;
    }
    void TearDown() override
    {
        if (!control) return;
        control->Stop();
        fnStartSendVideoAudioData(nullptr, nullptr, nullptr, nullptr, nullptr);
        for (IGraphUnknown* i : std::initializer_list<IGraphUnknown*>{audio, filter, step, info, dvd, window, events, control}) {
            i->Release();
        }
    }
    // Collects events until one matches, or fails after the time-out.
    Event WaitFor(int32_t code, std::function<bool(const Event&)> match = nullptr,
                  std::chrono::milliseconds timeout = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            Event e{};
            if (events->GetEvent(&e.code, &e.p1, &e.p2, 100) != S_OK) continue;
            seen.push_back(e);
            if (e.code == code && (!match || match(e))) return e;
        }
        std::string recent;
        for (size_t i = seen.size() > 12 ? seen.size() - 12 : 0; i < seen.size(); ++i) {
            recent += " " + std::to_string(seen[i].code) + "(" + std::to_string(seen[i].p1) + ")";
        }
        ADD_FAILURE() << "no event " << code << "; the last events:" << recent;
        return {};
    }
    // Plays to the menu of menu-ntsc and returns there.
    void ToMenu()
    {
        ASSERT_TRUE(Open(test::DiscPath("menu-ntsc")));
        ASSERT_EQ(control->Run(), S_OK);
        WaitFor(EC_DVD_DOMAIN_CHANGE, [](const Event& e) { return e.p1 == DVD_DOMAIN_VideoManagerMenu; });
        WaitFor(EC_DVD_STILL_ON);
    }
    // Title 2 of menu-ntsc, with delivery held back at its first picture.
    void PlayMovie()
    {
        ToMenu();
        Hold(true);
        ASSERT_EQ(dvd->PlayTitle(2, DVD_CMD_FLAG_Block, nullptr), S_OK);
        WaitFor(EC_DVD_TITLE_CHANGE, [](const Event& e) { return e.p1 == 2; });
    }
    // The control block's pause word: delivery waits while it is 1.
    void Hold(bool on) { block[7] = on ? 1 : 0; }

    std::atomic<uint32_t> block[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* window = nullptr;
    IDvdControl2* dvd = nullptr;
    IDvdInfo2* info = nullptr;
    IVideoFrameStep* step = nullptr;
    IMediaFilter* filter = nullptr;
    IBasicAudio* audio = nullptr;
    std::vector<Event> seen;
};

TEST_F(GraphTest, OpensDiscsFoldersAndImagesAndRefusesWhatIsNoDvd)
{
    for (const std::string& path : {test::DiscPath("menu-ntsc"), test::DiscPath("menu-ntsc") + "/VIDEO_TS",
                                    test::DiscRoot() + "/menu-ntsc.iso"}) {
        ASSERT_EQ(fpCreateDVDGraph(path.c_str()), 1) << path;
        uint32_t titles = 0;
        EXPECT_EQ(gpIDvdI2ptr->GetDVDVolumeInfo(nullptr, nullptr, nullptr, &titles), S_OK);
        EXPECT_EQ(titles, 2u) << path;
        IGraphUnknown* all[] = {gpIBAptr, gpIMFptr, gpIFSptr, gpIDvdI2ptr, gpIDvdC2ptr, gpIVWptr, gpIMEptr, gpIMCptr};
        for (IGraphUnknown* i : all) i->Release();
        EXPECT_EQ(gpIMCptr, nullptr) << "the library forgets a graph once it is gone";
    }

    const fs::path scratch = fs::path(testing::TempDir()) / ("not_a_dvd_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "VIDEO_TS");
    std::ofstream(scratch / "plain.txt") << "hello";
    // Both the IFO and its backup damaged.
    const fs::path damaged = scratch / "damaged";
    fs::copy(test::DiscPath("pal-wide"), damaged, fs::copy_options::recursive);
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        std::fstream ifo(damaged / "VIDEO_TS" / name, std::ios::in | std::ios::out | std::ios::binary);
        ifo.write("garbage garbage garbage", 23);
    }
    for (const fs::path& bad : {scratch, scratch / "VIDEO_TS", scratch / "plain.txt", scratch / "missing", damaged}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fpCreateDVDGraph(bad.c_str()), 0) << bad;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << bad;
    }
    EXPECT_EQ(fpCreateDVDGraph(""), 0);

    // Only the IFO damaged: the backup serves.
    const fs::path backup = scratch / "backup";
    fs::copy(test::DiscPath("pal-wide"), backup, fs::copy_options::recursive);
    {
        std::fstream ifo(backup / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::in | std::ios::out | std::ios::binary);
        ifo.write("garbage garbage garbage", 23);
    }
    ASSERT_TRUE(Open(backup.string()));
}

TEST_F(GraphTest, FirstPlayShowsTheMenuAndItsButtonsPlayBothTitles)
{
    ToMenu();
    DVD_DOMAIN domain{};
    EXPECT_EQ(info->GetCurrentDomain(&domain), S_OK);
    EXPECT_EQ(domain, DVD_DOMAIN_VideoManagerMenu);
    const Event still = seen.back();
    EXPECT_EQ(still.p1, 0) << "the still waits for a button";
    uint32_t buttons = 0;
    uint32_t current = 0;
    EXPECT_EQ(info->GetCurrentButton(&buttons, &current), S_OK);
    EXPECT_EQ(buttons, 2u);
    EXPECT_EQ(current, 1u);

    ASSERT_EQ(dvd->SelectRelativeButton(DVD_Relative_Lower), S_OK);
    WaitFor(EC_DVD_BUTTON_CHANGE, [](const Event& e) { return e.p2 == 2; });
    Hold(true);  // keep the movie from running to its end before the menu command
    ASSERT_EQ(dvd->ActivateButton(), S_OK);
    WaitFor(EC_DVD_DOMAIN_CHANGE, [](const Event& e) { return e.p1 == DVD_DOMAIN_Title; });
    WaitFor(EC_DVD_TITLE_CHANGE, [](const Event& e) { return e.p1 == 2; });
    WaitFor(EC_DVD_CHAPTER_START, [](const Event& e) { return e.p1 == 1; });
    uint32_t chapters = 0;
    EXPECT_EQ(info->GetNumberOfChapters(2, &chapters), S_OK);
    EXPECT_EQ(chapters, 3u);

    // The movie's end returns to the menu, whose first button plays the intro.
    Hold(false);
    WaitFor(EC_DVD_DOMAIN_CHANGE, [](const Event& e) { return e.p1 == DVD_DOMAIN_VideoManagerMenu; });
    WaitFor(EC_DVD_STILL_ON);
    ASSERT_EQ(dvd->SelectButton(1), S_OK);
    ASSERT_EQ(dvd->ActivateButton(), S_OK);
    WaitFor(EC_DVD_TITLE_CHANGE, [](const Event& e) { return e.p1 == 1; });
}

TEST_F(GraphTest, TitleTimeEventsChaptersAndAStrictlyIncreasingTimeline)
{
    PlayMovie();
    Hold(false);
    std::vector<int> seconds;
    const auto end = std::chrono::steady_clock::now() + 60s;
    int chapterStarts = 0;
    while (std::chrono::steady_clock::now() < end) {
        Event e{};
        if (events->GetEvent(&e.code, &e.p1, &e.p2, 100) != S_OK) continue;
        if (e.code == EC_DVD_CHAPTER_START) ++chapterStarts;
        if (e.code == EC_DVD_CURRENT_HMSF_TIME) {
            const DVD_HMSF_TIMECODE t = UnpackHmsf(static_cast<uint32_t>(e.p1));
            seconds.push_back(t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds);
        }
        if (e.code == EC_DVD_DOMAIN_CHANGE && e.p1 != DVD_DOMAIN_Title) break;
    }
    ASSERT_GE(seconds.size(), 59u);
    for (size_t i = 0; i < seconds.size(); ++i) EXPECT_EQ(seconds[i], static_cast<int>(i)) << "one event per second";
    EXPECT_EQ(chapterStarts, 3) << "chapters 1, 2 and 3";

    std::lock_guard lock(delivered.mutex);
    EXPECT_EQ(delivered.width, 720);
    EXPECT_EQ(delivered.height, 480);
    // Title 2 runs 60 s: its pictures span that within a frame (plus the intro's before it).
    ASSERT_GT(delivered.videoTimes.size(), 1700u);
    for (size_t i = 1; i < delivered.videoTimes.size(); ++i) {
        ASSERT_GT(delivered.videoTimes[i], delivered.videoTimes[i - 1]) << "picture " << i;
    }
}

TEST_F(GraphTest, PlayAtTimeLandsOnTheRequestedSecond)
{
    PlayMovie();
    const DVD_HMSF_TIMECODE at{0, 0, 30, 0};
    ASSERT_EQ(dvd->PlayAtTime(&at, DVD_CMD_FLAG_Block, nullptr), S_OK);
    seen.clear();
    Hold(false);
    const Event e = WaitFor(EC_DVD_CURRENT_HMSF_TIME);
    EXPECT_EQ(UnpackHmsf(static_cast<uint32_t>(e.p1)).bSeconds, 30);
    EXPECT_EQ(UnpackHmsf(static_cast<uint32_t>(e.p1)).bMinutes, 0);
    Hold(true);
    ASSERT_EQ(dvd->PlayChapterInTitle(2, 1, DVD_CMD_FLAG_Block, nullptr), S_OK);
    const DVD_HMSF_TIMECODE tooLate{0, 5, 0, 0};
    EXPECT_EQ(dvd->PlayAtTime(&tooLate, DVD_CMD_FLAG_Block, nullptr), E_INVALIDARG);
}

TEST_F(GraphTest, EachAudioStreamDeliversItsOwnTone)
{
    PlayMovie();
    uint32_t available = 0;
    uint32_t current = 9;
    EXPECT_EQ(info->GetCurrentAudio(&available, &current), S_OK);
    EXPECT_EQ(available, 2u);
    EXPECT_EQ(current, 0u);
    for (uint32_t stream : {0u, 1u}) {
        SCOPED_TRACE(stream);
        Hold(true);
        ASSERT_EQ(dvd->PlayChapterInTitle(2, 1, DVD_CMD_FLAG_Block, nullptr), S_OK);
        ASSERT_EQ(dvd->SelectAudioStream(stream, 0, nullptr), S_OK);
        const DVD_HMSF_TIMECODE at{0, 0, 10, 0};
        ASSERT_EQ(dvd->PlayAtTime(&at, DVD_CMD_FLAG_Block, nullptr), S_OK);
        delivered.Clear();
        Hold(false);
        WaitFor(EC_DVD_CURRENT_HMSF_TIME, [](const Event& e) { return UnpackHmsf(static_cast<uint32_t>(e.p1)).bSeconds >= 14; });
        // Without a clock the sound runs on its own: wait for two seconds of it.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(delivered.mutex);
                if (delivered.audio.size() > 96000u) break;
            }
            std::this_thread::sleep_for(20ms);
        }
        std::vector<int16_t> first;
        {
            std::lock_guard lock(delivered.mutex);
            ASSERT_GT(delivered.audio.size(), 96000u);
            EXPECT_EQ(delivered.sampleRate, 48000);
            first.assign(delivered.audio.begin() + 4800, delivered.audio.begin() + 96000);
        }
        EXPECT_NEAR(Frequency(first, 48000), stream == 0 ? 440 : 880, 15);
        uint32_t now = 9;
        EXPECT_EQ(info->GetCurrentAudio(&available, &now), S_OK);
        EXPECT_EQ(now, stream);
        DVD_AudioAttributes attributes{};
        EXPECT_EQ(info->GetAudioAttributes(stream, &attributes), S_OK);
        if (stream == 0) {
            EXPECT_EQ(attributes.AudioFormat, DVD_AudioFormat_AC3);
        } else {
            EXPECT_TRUE(attributes.AudioFormat == DVD_AudioFormat_MPEG1 ||
                        attributes.AudioFormat == DVD_AudioFormat_MPEG1_DRC);
        }
        EXPECT_EQ(attributes.Language, stream == 0 ? ('e' << 8 | 'n') : ('f' << 8 | 'r'));
    }
}

TEST_F(GraphTest, EachSubtitleStreamShowsItsOwnWordsAndNoneWhenOff)
{
    PlayMovie();
    const QJsonObject area = test::DiscManifest("menu-ntsc")["titles"].toArray()[1].toObject()["subtitle_area"].toObject();
    // The picture 12 s into the title (the second word shows from 10.5 s to 14.5 s).
    auto pictureAt12s = [&](int stream, bool on) {
        Hold(true);
        EXPECT_EQ(dvd->PlayChapterInTitle(2, 1, DVD_CMD_FLAG_Block, nullptr), S_OK);
        EXPECT_EQ(dvd->SetSubpictureState(on, 0, nullptr), S_OK);
        if (on) {
            EXPECT_EQ(dvd->SelectSubpictureStream(static_cast<uint32_t>(stream), 0, nullptr), S_OK);
        }
        const DVD_HMSF_TIMECODE at{0, 0, 10, 0};
        EXPECT_EQ(dvd->PlayAtTime(&at, DVD_CMD_FLAG_Block, nullptr), S_OK);
        {
            std::lock_guard lock(delivered.mutex);
            delivered.captured.clear();
            delivered.armedAt = -1;
            delivered.armed = true;
        }
        Hold(false);
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(delivered.mutex);
                if (!delivered.captured.empty()) {
                    uint32_t available = 0;
                    uint32_t current = 9;
                    int32_t disabled = 9;
                    EXPECT_EQ(info->GetCurrentSubpicture(&available, &current, &disabled), S_OK);
                    EXPECT_EQ(disabled, on ? 0 : 1);
                    if (on) {
                        EXPECT_EQ(current, static_cast<uint32_t>(stream));
                    }
                    return delivered.captured;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        std::lock_guard lock(delivered.mutex);
        ADD_FAILURE() << "no picture captured; pictures so far " << delivered.videoTimes.size() << " armed at " << delivered.armedAt;
        return std::vector<uint8_t>();
    };
    // Luma pixels of the subtitle area that differ clearly between two pictures.
    auto differing = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        if (a.empty() || b.empty()) return -1;
        for (int y = area["y0"].toInt(); y <= area["y1"].toInt(); ++y)
            for (int x = area["x0"].toInt(); x <= area["x1"].toInt(); ++x)
                count += std::abs(a[static_cast<size_t>(y) * 720 + x] - b[static_cast<size_t>(y) * 720 + x]) > 60;
        return count;
    };
    const std::vector<uint8_t> off = pictureAt12s(0, false);
    const std::vector<uint8_t> english = pictureAt12s(0, true);
    const std::vector<uint8_t> french = pictureAt12s(1, true);
    const std::vector<uint8_t> offAgain = pictureAt12s(1, false);
    EXPECT_GT(differing(english, off), 500) << "English words show";
    EXPECT_GT(differing(french, off), 300) << "French words show";
    EXPECT_GT(differing(english, french), 300) << "each stream its own words";
    EXPECT_LT(differing(offAgain, off), 50) << "nothing shows when off";
}

// A conversion (the control block's clock word at 4): the graph delivers as fast as its feed
// takes the pictures, without waiting for the wall clock.
TEST_F(GraphTest, ConvertingDeliversTheTitleWithoutWaitingForRealTime)
{
    CVirtualClock clock;
    PlayMovie();
    ASSERT_EQ(filter->SetSyncSource(&clock), S_OK);
    block[kControlClockMode] = kClockModeConverting;
    Hold(false);
    const auto start = std::chrono::steady_clock::now();
    int lastSecond = -1;
    while (lastSecond < 59 && std::chrono::steady_clock::now() - start < 50s) {
        Event e{};
        if (events->GetEvent(&e.code, &e.p1, &e.p2, 100) != S_OK) continue;
        if (e.code == EC_DVD_CURRENT_HMSF_TIME) {
            const DVD_HMSF_TIMECODE t = UnpackHmsf(static_cast<uint32_t>(e.p1));
            lastSecond = t.bMinutes * 60 + t.bSeconds;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    control->Stop();
    filter->SetSyncSource(nullptr);
    block[kControlClockMode] = 1;
    EXPECT_EQ(lastSecond, 59) << "the whole minute was presented";
    EXPECT_LT(took, 50s) << "a minute of title in less than a minute";
}

// After a run the title plays on in real time from where the run left it: the pictures the
// run took ahead of the clock are not waited for.
TEST_F(GraphTest, PlayingOnAfterAConversionKeepsRealTime)
{
    CVirtualClock clock;
    PlayMovie();
    ASSERT_EQ(filter->SetSyncSource(&clock), S_OK);
    block[kControlClockMode] = kClockModeConverting;
    Hold(false);
    auto second = [](const Event& e) {
        const DVD_HMSF_TIMECODE t = UnpackHmsf(static_cast<uint32_t>(e.p1));
        return t.bMinutes * 60 + t.bSeconds;
    };
    // Converted as fast as decoding goes: 20 s of title in far less.
    const Event ahead = WaitFor(EC_DVD_CURRENT_HMSF_TIME, [&](const Event& e) { return second(e) >= 20; }, 30s);
    ASSERT_GE(second(ahead), 20);
    block[kControlClockMode] = 1;  // the run ended; playing goes on
    const auto from = std::chrono::steady_clock::now();
    const Event later = WaitFor(EC_DVD_CURRENT_HMSF_TIME, [&](const Event& e) { return second(e) >= 24; }, 15s);
    const auto took = std::chrono::steady_clock::now() - from;
    control->Stop();
    filter->SetSyncSource(nullptr);
    ASSERT_GE(second(later), 24) << "the title plays on";
    // About three seconds of title from the run's end: real time, neither frozen until the
    // clock catches up with what the run took nor racing.
    EXPECT_GT(took, 1500ms);
    EXPECT_LT(took, 9s);
}

TEST_F(GraphTest, PalWideDiscReportsItsPictureAndDecodesLpcm)
{
    ASSERT_TRUE(Open(test::DiscPath("pal-wide")));
    ASSERT_EQ(control->Run(), S_OK);
    WaitFor(EC_DVD_TITLE_CHANGE);
    DVD_VideoAttributes video{};
    EXPECT_EQ(info->GetCurrentVideoAttributes(&video), S_OK);
    EXPECT_EQ(video.ulSourceResolutionX, 720u);
    EXPECT_EQ(video.ulSourceResolutionY, 576u);
    EXPECT_EQ(video.ulAspectX, 16u);
    EXPECT_EQ(video.ulAspectY, 9u);
    EXPECT_EQ(video.ulFrameRate, 25u);
    WaitFor(EC_DVD_CURRENT_HMSF_TIME, [](const Event& e) { return UnpackHmsf(static_cast<uint32_t>(e.p1)).bSeconds >= 5; });
    std::lock_guard lock(delivered.mutex);
    EXPECT_EQ(delivered.channels, 2);
    EXPECT_EQ(delivered.sampleRate, 48000);
    EXPECT_NEAR(Frequency(delivered.audio, 48000), 440, 15);
}

TEST_F(GraphTest, FrameStepDeliversOnePictureAndStopStartsAgainFromFirstPlay)
{
    PlayMovie();
    ASSERT_EQ(dvd->Pause(true), S_OK);
    Hold(false);
    std::this_thread::sleep_for(200ms);
    delivered.Clear();
    ASSERT_EQ(step->Step(1, nullptr), S_OK);
    WaitFor(EC_STEP_COMPLETE);
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard lock(delivered.mutex);
        EXPECT_EQ(delivered.videoTimes.size(), 1u);
    }

    ASSERT_EQ(dvd->SetOption(DVD_ResetOnStop, true), S_OK);
    ASSERT_EQ(control->Stop(), S_OK);
    WaitFor(EC_DVD_DOMAIN_CHANGE, [](const Event& e) { return e.p1 == DVD_DOMAIN_Stop; });
    ASSERT_EQ(dvd->SetOption(DVD_ResetOnStop, false), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    WaitFor(EC_DVD_DOMAIN_CHANGE, [](const Event& e) { return e.p1 == DVD_DOMAIN_VideoManagerMenu; });
}

// The data feed takes a time of 0 for no time at all: a disc that starts straight into its
// title must not deliver its first picture, or the sound just before it, at 0 or before.
TEST_F(GraphTest, AFreshGraphDeliversItsFirstPictureAndSoundAfterTimeZero)
{
    ASSERT_TRUE(Open(test::DiscPath("streams-ntsc")));
    ASSERT_EQ(control->Run(), S_OK);
    WaitFor(EC_DVD_CURRENT_HMSF_TIME, [](const Event& e) { return UnpackHmsf(static_cast<uint32_t>(e.p1)).bSeconds >= 2; });
    std::lock_guard lock(delivered.mutex);
    ASSERT_GT(delivered.videoTimes.size(), 50u);
    ASSERT_FALSE(delivered.audioTimes.empty());
    EXPECT_GT(delivered.videoTimes.front(), 0);
    EXPECT_GT(delivered.audioTimes.front(), 0);
    // The title's sound starts with its pictures, not a block or more after them.
    EXPECT_LE(delivered.audioTimes.front(), delivered.videoTimes.front() + 333667);
}

// A title chosen after the disc ran into its stop plays (the navigator stops its machine there).
TEST_F(GraphTest, ATitleChosenAfterTheDiscStoppedPlays)
{
    // First play leads to title 1, which ends in the stop; title 3 is what the user chooses.
    ASSERT_TRUE(Open(test::DiscPath("streams-ntsc")));
    ASSERT_EQ(control->Run(), S_OK);
    WaitFor(EC_DVD_DOMAIN_CHANGE, [](const Event& e) { return e.p1 == DVD_DOMAIN_Stop; }, 60s);
    delivered.Clear();
    seen.clear();
    ASSERT_EQ(dvd->PlayChapterInTitle(3, 1, DVD_CMD_FLAG_Block, nullptr), S_OK);
    WaitFor(EC_DVD_TITLE_CHANGE, [](const Event& e) { return e.p1 == 3; });
    WaitFor(EC_DVD_CURRENT_HMSF_TIME, [](const Event& e) { return UnpackHmsf(static_cast<uint32_t>(e.p1)).bSeconds >= 2; });
    std::lock_guard lock(delivered.mutex);
    EXPECT_GT(delivered.videoTimes.size(), 50u);
}

TEST_F(GraphTest, NoAudioDiscPlaysItsPictures)
{
    ASSERT_TRUE(Open(test::DiscPath("no-audio")));
    ASSERT_EQ(control->Run(), S_OK);
    WaitFor(EC_DVD_CURRENT_HMSF_TIME, [](const Event& e) { return UnpackHmsf(static_cast<uint32_t>(e.p1)).bSeconds >= 5; });
    std::lock_guard lock(delivered.mutex);
    EXPECT_GT(delivered.videoTimes.size(), 140u);
    EXPECT_TRUE(delivered.audio.empty());
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// Open, play, navigate, stop and release, several times over: the paths the GUI thread and the
// graph's three threads share.
TEST_F(GraphTest, ThreadsSurviveOpenPlayStopAndReleaseRepeatedly)
{
    for (int round = 0; round < 3; ++round) {
        PlayMovie();
        Hold(false);
        const DVD_HMSF_TIMECODE at{0, 0, static_cast<uint8_t>(20 + round * 10), 0};
        dvd->PlayAtTime(&at, DVD_CMD_FLAG_Block, nullptr);
        dvd->SelectAudioStream(static_cast<uint32_t>(round % 2), 0, nullptr);
        ASSERT_EQ(control->Stop(), S_OK);
        TearDown();
        control = nullptr;
    }
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// Volume in hundredths of a decibel: kept by the graph, turned into the sink's gain.
TEST(MediaOutputsTest, VolumeInHundredthsOfADecibelBecomesGain)
{
    struct Case {
        int32_t hundredthsDb;
        double gain;
    };
    for (const Case& c : {Case{0, 1.0}, Case{-600, 0.501}, Case{-2000, 0.1}, Case{-5000, 0.00316},
                          Case{-10000, 0.0}, Case{-20000, 0.0}}) {
        EXPECT_NEAR(LinearVolume(c.hundredthsDb), c.gain, 0.001) << c.hundredthsDb;
    }
    ASSERT_EQ(fpCreateDVDGraph(test::DiscPath("pal-wide").c_str()), 1);
    IBasicAudio* audio = gpIBAptr;
    int32_t volume = 1;
    EXPECT_EQ(audio->put_Volume(-5000), S_OK);
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -5000);
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    IGraphUnknown* all[] = {gpIBAptr, gpIMFptr, gpIFSptr, gpIDvdI2ptr, gpIDvdC2ptr, gpIVWptr, gpIMEptr, gpIMCptr};
    for (IGraphUnknown* i : all) i->Release();
}

}  // namespace
}  // namespace quarn
