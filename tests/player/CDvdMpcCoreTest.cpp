// The DVD playback core over the real graph on the authored discs, in a host widget under the
// offscreen platform: its state table, what the graph's events fill in, the descriptions, the
// host window's input, and the disc's errors and warnings.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "app/VideoAreaInput.h"
#include "base/Translation.h"
#include "media/graph/IPacketFeed.h"
#include "player/CDvdMpcCore.h"
#include "media/clock/CVirtualClock.h"
#include "tests/support/TestDiscs.h"
#include "tests/support/WaitFor.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

struct Recorder : IDvdMpcCallback {
    std::vector<std::string> calls;
    std::vector<uint32_t> domains, titles, chapters;
    void OnTimeChanged() override
    {
        calls.push_back("time");
        if (onTime) onTime();
    }
    std::function<void()> onTime;
    void OnOperationProhibited() override { calls.push_back("prohibited"); }
    void OnVideoWindowClose() override { calls.push_back("close"); }
    void OnVideoRightClick() override { calls.push_back("right-click"); }
    void OnDomainChanged(uint32_t d) override { domains.push_back(d); }
    void OnTitleChanged(uint32_t t) override { titles.push_back(t); }
    void OnChapterStarted(uint32_t c) override { chapters.push_back(c); }
    void OnButtonChanged() override { calls.push_back("button"); }
    void OnRateChanged(uint32_t rate) override
    {
        rates.push_back(static_cast<int32_t>(rate));
        if (onRate) onRate();
    }
    std::function<void()> onRate;
    std::vector<int32_t> rates;
    void OnPlaybackError() override { calls.push_back("error"); }
    void OnPlaybackWarning() override { calls.push_back("warning"); }
    int Count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }
};

// The core with the graph it drives in view, and a status the tests may stage.
class ProbedCore : public CDvdMpcCore {
public:
    using CDvdMpcCore::CDvdMpcCore;
    using CDvdMpcCore::basicAudio;
    using CDvdMpcCore::dvdControl;
    using CDvdMpcCore::hostHidden;
    using CDvdMpcCore::mediaControl;
    using CDvdMpcCore::mediaEvents;
    using CDvdMpcCore::status_;
    using CDvdMpcCore::stepReady;
};

class CoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(720, 480);
        core = std::make_unique<ProbedCore>(&recorder, &host);
        core->showMessage = [this](const std::string& caption, const std::string& text) {
            shown.push_back(caption + ": " + text);
        };
    }
    void TearDown() override { core.reset(); }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
    {
        return test::WaitFor(condition, timeout);
    }
    void Pump(std::chrono::milliseconds time)
    {
        WaitFor([] { return false; }, time);
    }
    void OpenMenuDisc()
    {
        core->SetDvdPath(test::DiscPath("menu-ntsc"));
        ASSERT_TRUE(core->OpenAndAttach());
        ASSERT_EQ(core->Status().state, DvdCoreState::Ready);
        ASSERT_NE(core->Clock(), nullptr);
    }
    void ToMenu()
    {
        OpenMenuDisc();
        ASSERT_EQ(core->Play(), S_OK);
        ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
    }
    void ToTitle2()
    {
        ToMenu();
        ASSERT_TRUE(core->PlayChapterInTitle(2, 1));
        ASSERT_TRUE(WaitFor([&] { return core->Status().title == 2 && core->Status().domain == DVD_DOMAIN_Title; }));
    }

    QWidget host;
    Recorder recorder;
    std::unique_ptr<ProbedCore> core;
    std::vector<std::string> shown;
};

TEST_F(CoreTest, OpeningWhatIsNoDvdFailsAndLeavesTheCoreWithoutAGraph)
{
    core->SetDvdPath(testing::TempDir());
    EXPECT_FALSE(core->OpenAndAttach());
    EXPECT_EQ(core->Status().state, DvdCoreState::None);
    EXPECT_EQ(core->mediaControl, nullptr);
    EXPECT_EQ(core->Play(), E_FAIL);
    EXPECT_FALSE(core->Stop());
    EXPECT_FALSE(core->ShowRootMenu());
    EXPECT_FALSE(core->PlayChapter(1));
    EXPECT_TRUE(core->StepFrame());
    // Without a path the first optical drive is tried.
    core->SetDvdPath("");
    core->Open();
    EXPECT_EQ(core->Status().dvdPath, "/dev/sr0");
}

TEST_F(CoreTest, FirstPlayReachesTheMenuAndTheEventsFillTheFields)
{
    // Commands that need a playing graph fail while it is only built.
    OpenMenuDisc();
    EXPECT_FALSE(core->ShowTitleMenu());
    EXPECT_FALSE(core->FastForward());
    EXPECT_FALSE(core->Pause());
    EXPECT_TRUE(core->hostHidden);
    ASSERT_EQ(core->Play(), S_OK);
    EXPECT_FALSE(core->hostHidden);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(core->Status().state, DvdCoreState::Playing);
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
    EXPECT_EQ(core->Status().domainName, "TOP MENU");
    EXPECT_TRUE(core->Status().inMenu);

    // The Down key over the video area moves to the second button, Enter plays its title.
    VideoAreaInput input(*core);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&host, &down);
    uint32_t buttons = 0, current = 0;
    ASSERT_TRUE(WaitFor([&] { return core->CurrentButton(buttons, current) && current == 2; }));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&host, &enter);
    ASSERT_TRUE(WaitFor([&] { return core->Status().title == 2 && core->Status().domain == DVD_DOMAIN_Title; }));
    EXPECT_EQ(core->Status().domainName, "TITLE");
    EXPECT_FALSE(core->Status().inMenu);
    EXPECT_EQ(core->Status().titleCount, 2);
    EXPECT_EQ(core->Status().chapterCount, 3);
    EXPECT_EQ(core->Status().audioStreamCount, 2);
    EXPECT_EQ(core->Status().subpictureStreamCount, 2);
    EXPECT_EQ(core->Status().videoWidth, 720u);
    EXPECT_EQ(core->Status().videoHeight, 480u);
    EXPECT_EQ(core->Status().aspectX, 4u);
    EXPECT_EQ(core->Status().aspectY, 3u);
    EXPECT_EQ(core->Status().frameRate, 30u);
    EXPECT_EQ(core->Status().audioChannels, 2);
    EXPECT_EQ(core->Status().audioFrequency, 48000);
    // 1799 pictures of 1001/30000 s: 60.03 s.
    EXPECT_EQ(UnpackHmsf(core->Status().totalTime).bMinutes, 1);
    EXPECT_EQ(UnpackHmsf(core->Status().totalTime).bSeconds, 0);
    ASSERT_FALSE(recorder.titles.empty());
    EXPECT_EQ(recorder.titles.back(), 2u);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("time") >= 2; }));
    EXPECT_EQ(UnpackHmsf(core->Status().currentTime).bHours, 0);

    EXPECT_STREQ(core->GetVideoDescription(), "720x480 30Hz 4:3");
    // The streams' words in the interface's language: the program's own (Chinese) without the
    // English translation, English with it.
    EXPECT_STREQ(core->GetAudioDescription(), "英语, AC3");
    std::string name;
    EXPECT_TRUE(core->GetAudioLanguageName(1, name));
    EXPECT_EQ(name, "法语");
    ASSERT_TRUE(InstallTranslation(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_STREQ(core->GetAudioDescription(), "English, AC3");
    EXPECT_TRUE(core->GetAudioLanguageName(1, name));
    EXPECT_EQ(name, "French");
    EXPECT_FALSE(core->GetAudioLanguageName(7, name));
    EXPECT_EQ(name, " ");
    core->SetSubpictureState(false);
    EXPECT_EQ(core->Status().subpictureDisabled, 1);
    EXPECT_STREQ(core->GetSubpictureDescription(), "None");
    RemoveTranslation();
    EXPECT_STREQ(core->GetSubpictureDescription(), "无");
    core->SetSubpictureState(true);
    core->SelectSubpictureStream(1);
    EXPECT_EQ(core->Status().subpictureStream, 1);
    EXPECT_STREQ(core->GetSubpictureDescription(), "法语");
    core->SelectAudioStream(1);
    EXPECT_EQ(core->Status().audioStream, 1);
    std::string drive;
    EXPECT_TRUE(core->GetDvdDrive(drive));
    EXPECT_NE(drive.find("menu-ntsc"), std::string::npos);
    EXPECT_FALSE(core->ChangeRegion());
}

// A title set declares two audio and two subtitle streams; its titles carry two, one and none.
// What a run keeping streams as they are sees of the reader: each chosen stream's packets from
// the jump on, and each stream's end once, after its last packet, when the title is left.
struct TapRecorder : IPacketFeed {
    void OnStreamPacket(int track, const StreamPacket& packet) override
    {
        std::lock_guard lock(mutex);
        ++packets[track];
        bytes[track] += packet.size;
        if (ends.count(track)) ++afterEnd;
    }
    void OnStreamEnd(int track) override
    {
        std::lock_guard lock(mutex);
        ++ends[track];
    }
    std::mutex mutex;
    std::map<int, int> packets, ends;
    std::map<int, int64_t> bytes;
    int afterEnd = 0;
};

TEST_F(CoreTest, TheTapHandsOverTheChosenStreamsAndEndsEachWhenTheTitleIsLeft)
{
    ToTitle2();
    TapRecorder feed;
    core->SetPacketTap(&feed, {{TappedStream::kAudio, 0, 0}, {TappedStream::kAudio, 1, 1}, {TappedStream::kSubpicture, 1, 2}});
    ASSERT_TRUE(core->PlayAtTime90k(53 * 90000));
    // The title's post command returns to the menu.
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }, 20s));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(feed.mutex);
        return feed.ends.size() == 3;
    }));
    core->SetPacketTap(nullptr, {});
    std::lock_guard lock(feed.mutex);
    // Seven seconds of 192 kbit/s AC-3 and MPEG audio, and one subtitle cue.
    EXPECT_GT(feed.bytes[0], 100000);
    EXPECT_GT(feed.bytes[1], 100000);
    EXPECT_GE(feed.packets[2], 1);
    EXPECT_EQ(feed.packets.size(), 3u) << "only the streams asked for";
    for (int track : {0, 1, 2}) EXPECT_EQ(feed.ends[track], 1) << track;
    EXPECT_EQ(feed.afterEnd, 0);
}

TEST_F(CoreTest, EachTitleCountsAndOffersOnlyTheStreamsItCarries)
{
    core->SetDvdPath(test::DiscPath("streams-ntsc"));
    ASSERT_TRUE(core->OpenAndAttach());
    ASSERT_EQ(core->Play(), S_OK);
    struct Case {
        uint32_t title;
        int32_t audio;
        int32_t subtitles;
    };
    for (const Case& c : {Case{1, 2, 2}, Case{2, 1, 0}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(core->PlayChapterInTitle(c.title, 1));
        ASSERT_TRUE(WaitFor([&] { return core->Status().title == static_cast<int32_t>(c.title) && core->Status().domain == DVD_DOMAIN_Title; }));
        EXPECT_EQ(core->Status().audioStreamCount, c.audio);
        EXPECT_EQ(core->Status().subpictureStreamCount, c.subtitles);
        // A stream the title does not carry is refused by the graph.
        EXPECT_EQ(core->dvdControl->SelectAudioStream(static_cast<uint32_t>(c.audio), DVD_CMD_FLAG_None, nullptr),
                  E_INVALIDARG);
        EXPECT_EQ(core->dvdControl->SelectSubpictureStream(static_cast<uint32_t>(c.subtitles), DVD_CMD_FLAG_None, nullptr),
                  E_INVALIDARG);
    }
}

TEST_F(CoreTest, PlaybackCommandsFollowTheStateTable)
{
    ToTitle2();
    EXPECT_TRUE(core->Pause());
    EXPECT_EQ(core->Status().state, DvdCoreState::Paused);
    EXPECT_FALSE(core->Pause()) << "Pause fails while paused";
    EXPECT_EQ(core->Play(), S_OK);
    EXPECT_EQ(core->Status().state, DvdCoreState::Playing);

    EXPECT_TRUE(core->FastForward());
    EXPECT_EQ(core->Status().state, DvdCoreState::Scanning);
    EXPECT_EQ(core->Play(), S_OK);
    EXPECT_EQ(core->Status().state, DvdCoreState::Playing);

    EXPECT_TRUE(core->StepFrame());
    EXPECT_EQ(core->Status().state, DvdCoreState::Stepped);
    EXPECT_FALSE(core->stepReady);
    EXPECT_TRUE(core->StepFrame()) << "a step in flight: nothing, and still true";
    ASSERT_TRUE(WaitFor([&] { return core->stepReady; }));
    EXPECT_FALSE(core->Pause()) << "Pause fails after a step";

    // Every menu command toggles: the second one resumes the title. (The disc has a title
    // menu and no root menu of its own.)
    EXPECT_TRUE(core->ShowTitleMenu());
    EXPECT_TRUE(core->Status().inMenu);
    EXPECT_EQ(core->Status().state, DvdCoreState::Playing);
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
    EXPECT_TRUE(core->ShowRootMenu());
    EXPECT_FALSE(core->Status().inMenu);
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_Title; }));

    EXPECT_TRUE(core->PlayChapter(3));
    ASSERT_TRUE(WaitFor([&] { return core->Status().chapter == 3; }));
    EXPECT_TRUE(core->PreviousChapter());
    ASSERT_TRUE(WaitFor([&] { return core->Status().chapter == 2; }));
    EXPECT_TRUE(core->PlayAtTime(PackHmsf(0, 0, 45, 0)));
    ASSERT_TRUE(WaitFor([&] { return UnpackHmsf(core->Status().currentTime).bSeconds >= 45; }));
    EXPECT_EQ(core->Status().chapter, 3);

    // Stop resets the navigator: Play starts the disc again from its first-play program.
    EXPECT_TRUE(core->Stop());
    EXPECT_EQ(core->Status().state, DvdCoreState::Ready);
    EXPECT_FALSE(core->ShowRootMenu());
    recorder.domains.clear();
    EXPECT_EQ(core->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
}

TEST_F(CoreTest, AMenuCalledAtATitlesStartWaitsForTheUser)
{
    ToTitle2();
    EXPECT_TRUE(core->ShowTitleMenu());
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
    Pump(1500ms);
    EXPECT_EQ(core->Status().domain, DVD_DOMAIN_VideoManagerMenu) << "the menu's still holds";
    EXPECT_TRUE(core->ShowTitleMenu()) << "and the next menu command resumes the title";
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_Title && core->Status().title == 2; }));
}

// A title started after a wait at a menu, after Stop, or after Stop and Play plays from its
// start in real time: the wait does not become a part of the title skipped to catch up.
TEST_F(CoreTest, ATitleStartedAfterAWaitPlaysFromItsStartInRealTime)
{
    auto secondsIn = [&] { return HmsfSeconds(core->Status().currentTime); };
    // Second 2 of the title shows after about 2 s: not at once (racing to catch up with the
    // clock), not after the old timeline's end (a frozen picture for 10 s or more).
    auto playTitle2 = [&] {
        ASSERT_TRUE(core->PlayChapterInTitle(2, 1));
        ASSERT_TRUE(WaitFor([&] { return core->Status().title == 2 && core->Status().domain == DVD_DOMAIN_Title; }));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] { return secondsIn() >= 2; }, 9s)) << "the title does not play";
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_GE(wall, 1.4) << "the title raced ahead";
    };
    ToMenu();
    Pump(6s);  // a new user reading the menu
    {
        SCOPED_TRACE("from the menu");
        playTitle2();
    }
    Pump(2s);
    ASSERT_TRUE(core->Stop());
    Pump(3s);
    {
        SCOPED_TRACE("from a stop");
        playTitle2();
    }
    // Play after Stop starts the disc from its first play at once.
    ASSERT_TRUE(core->Stop());
    ASSERT_EQ(core->Play(), S_OK);
    const auto played = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
    EXPECT_LT(std::chrono::steady_clock::now() - played, 3s) << "the menu after Stop and Play";
    Pump(4s);
    {
        SCOPED_TRACE("from the menu after Stop and Play");
        playTitle2();
    }
}

// The title menu called from a playing title shows its picture at once, not after the title's
// data already read (the menu's pictures followed it on the timeline).
TEST_F(CoreTest, TheTitleMenuShowsAtOnce)
{
    host.show();
    ToTitle2();
    Pump(3s);
    // The middle of the picture: the title's colour bars are bright, the menu's ground dark.
    auto brightness = [&] {
        const QImage picture = host.grab().toImage();
        const QColor c = picture.pixelColor(picture.width() / 3, picture.height() / 3);
        return c.red() + c.green() + c.blue();
    };
    ASSERT_GT(brightness(), 300) << "the title's picture shows";
    ASSERT_TRUE(core->ShowTitleMenu());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return brightness() < 150; }, 10s)) << "the menu's picture never showed";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1500ms);
}

TEST_F(CoreTest, ScanningBackwardsRunsTheTitleBackToItsStart)
{
    ToTitle2();
    // Every reported second, in order (a slow machine may report several between two looks).
    std::vector<int> seconds;
    size_t sinceForwards = 0;
    recorder.onTime = [&] { seconds.push_back(UnpackHmsf(core->Status().currentTime).bSeconds); };
    recorder.onRate = [&] { sinceForwards = seconds.size(); };
    ASSERT_TRUE(core->PlayAtTime(PackHmsf(0, 0, 20, 0)));
    ASSERT_TRUE(WaitFor([&] { return UnpackHmsf(core->Status().currentTime).bSeconds >= 20; }));
    ASSERT_TRUE(core->FastBackward());
    EXPECT_EQ(core->Status().state, DvdCoreState::Scanning);
    // Eight seconds of title in one at 8x; a sanitizer build beside other tests takes several.
    ASSERT_TRUE(WaitFor([&] { return UnpackHmsf(core->Status().currentTime).bSeconds <= 12; }, 15s))
        << "8x backwards: the title runs back";
    // The backward rate was reported (a loaded machine may already have reached the start and
    // reported the forward rate after it by the time the status shows a second this early).
    EXPECT_NE(std::find(recorder.rates.begin(), recorder.rates.end(), -80000), recorder.rates.end());
    // At the start it plays on forwards by itself: the rate change comes with the last jump,
    // the pictures from the title's start after it.
    ASSERT_TRUE(WaitFor([&] { return !recorder.rates.empty() && recorder.rates.back() == 10000; }, 15s));
    auto reported = [&](auto test) {
        for (size_t i = sinceForwards; i < seconds.size(); ++i) {
            if (test(seconds[i])) {
                sinceForwards = i;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return reported([](int s) { return s <= 1; }); }, 10s));
    ASSERT_TRUE(WaitFor([&] { return reported([](int s) { return s >= 3; }); }, 10s));
}

TEST_F(CoreTest, VolumeAndMuteReachTheGraph)
{
    OpenMenuDisc();
    int32_t volume = 0;
    EXPECT_TRUE(core->SetMute(0));
    core->basicAudio->get_Volume(&volume);
    EXPECT_EQ(volume, -5000) << "unmuting before any SetVolume applies the starting volume";
    EXPECT_TRUE(core->SetMute(1));
    EXPECT_TRUE(core->SetVolume(-1200));
    core->basicAudio->get_Volume(&volume);
    EXPECT_EQ(volume, -10000) << "muted: the new volume waits";
    EXPECT_TRUE(core->SetMute(0));
    core->basicAudio->get_Volume(&volume);
    EXPECT_EQ(volume, -1200);
}

TEST_F(CoreTest, TheHostWindowReportsCloseAndRightClick)
{
    OpenMenuDisc();
    host.show();
    EXPECT_FALSE(host.close()) << "a close request is reported, not carried out";
    EXPECT_EQ(recorder.Count("close"), 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&host, &press);
    EXPECT_EQ(recorder.Count("right-click"), 1);
}

// The disc's errors and warnings, from a graph event source the test feeds.
class ScriptedEvents : public IMediaEventEx, public IMediaControl {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT GetEvent(int32_t* code, intptr_t* p1, intptr_t* p2, int32_t) override
    {
        if (next >= queued.size()) return E_ABORT;
        *code = queued[next].first;
        *p1 = queued[next].second;
        *p2 = 0;
        ++next;
        return S_OK;
    }
    HRESULT FreeEventParams(int32_t, intptr_t, intptr_t) override { return S_OK; }
    HRESULT SetNotifyWindow(QObject*, int32_t, intptr_t) override { return S_OK; }
    HRESULT Run() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Stop() override
    {
        ++stops;
        return S_OK;
    }
    std::vector<std::pair<int32_t, intptr_t>> queued;
    size_t next = 0;
    int stops = 0;
};

TEST_F(CoreTest, ErrorsAndWarningsAreShownAndErrorsStopTheGraph)
{
    ScriptedEvents graph;
    graph.queued = {{EC_DVD_ERROR, 4}, {EC_DVD_ERROR, 2}, {EC_DVD_WARNING, 6}, {EC_DVD_WARNING, 1},
                    {EC_DVD_DOMAIN_CHANGE, 9}, {EC_DVD_STILL_ON, 0}, {EC_DVD_STILL_ON, 1}};
    core->mediaEvents = &graph;
    core->mediaControl = &graph;
    core->status_.inMenu = true;
    EXPECT_EQ(core->HandleGraphEvents(), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error: This DVD-Video disc cannot be played, because it is not\nauthored to play in the current "
                        "system region.\nThe region mismatch may be fixed by changing the\nsystem region (with DVDRgn.exe).");
    EXPECT_EQ(shown[1], "Warning: Could not read part of a file on the DVD disc. Playback may not continue.");
    EXPECT_EQ(graph.stops, 1) << "only a known error stops the graph";
    EXPECT_EQ(recorder.Count("error"), 2);
    EXPECT_EQ(recorder.Count("warning"), 2);
    EXPECT_EQ(core->Status().domainName, "TITLE") << "an unknown domain";
    EXPECT_TRUE(core->Status().inMenu) << "an unknown domain leaves inMenu";
    EXPECT_TRUE(core->Status().stillOn);
    core->mediaEvents = nullptr;
    core->mediaControl = nullptr;
}

}  // namespace
}  // namespace quarn
