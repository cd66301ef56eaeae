// Whole conversions of the authored discs through the real graph, clock, queues, encoder and
// ASF writer, driven the way the program drives them; the files are probed afterwards.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "base/Edition.h"
#include "base/Settings.h"
#include "conversion/ConversionSession.h"
#include "conversion/MediaLibrary.h"
#include "player/CDvdMpcCore.h"
#include "profiles/OutputSettings.h"
#include "tests/support/ConversionSettings.h"
#include "tests/support/ConversionSettings.h"
#include "tests/support/FakeConversionOwner.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Times as the range dialog builds them: frame byte 10.
uint32_t Hmsf(int h, int m, int s)
{
    return PackHmsf(h, m, s, 10);
}

// Runs conversions through a ConversionSession, with output going to a temporary home. The session
// holds on to media and power, so it is declared after them and is destroyed before them.
class ConversionEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseEdition(7, home.path() + "/out/");
        session = std::make_unique<ConversionSession>(media, power);
    }
    // The session goes first, so that nothing of it is still at work when the edition changes
    // under it.
    void TearDown() override
    {
        session.reset();
        editionIndex = kBuildEditionIndex;
    }
    CDvdMpcCore& Core() { return *session->Core(); }

    // Opens a disc and jumps to a title with delivery held at its first picture.
    // disc: a test disc's name, or a path.
    void PlayTitle(const std::string& disc, int title)
    {
        // A slash marks a path, which is opened as it stands; a bare name such as "menu-ntsc" is
        // looked up among the test discs.
        ASSERT_TRUE(session->Open(disc.find('/') == std::string::npos ? test::DiscPath(disc) : disc));
        ASSERT_TRUE(Succeeded(Core().Play()));
        // The jump to a title needs playback under way, which shows as a domain other than 0. An
        // ASSERT that fails here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(session->WaitFor([&] { return Core().Status().domain != 0; }, 10000));
        ASSERT_TRUE(session->PlayTitleHeld(title, [] { return false; }));
    }
    // Starts a run with the choice and lets the graph go; false when it did not start.
    bool Start(const RangeChoice& choice)
    {
        return session->StartRun(session->JobFor(choice));
    }
    // Waits up to 100 seconds for the result. Any message or stated reason counts as a failure,
    // even beside a Completed outcome, so this suits only runs that should end well. On a timeout
    // nothing is returned, which equals no outcome.
    std::optional<RunOutcome> WaitForEnd()
    {
        session->WaitFor([&] { return session->result.has_value(); }, 100000);
        for (const RunMessage& m : session->messages) ADD_FAILURE() << m.title << ": " << m.text;
        if (!session->result) return std::nullopt;
        if (!session->result->reason.empty()) ADD_FAILURE() << session->result->reason;
        return session->result->outcome;
    }
    // What the window would say at the end.
    bool SaidSuccess() const
    {
        const auto message = session->result ? MessageFor(*session->result) : std::nullopt;
        return message && message->text == "转换已成功完成!";
    }

    test::TempHome home;
    MediaLibrary media;
    test::FakePowerControl power;
    std::unique_ptr<ConversionSession> session;
};

TEST_F(ConversionEndToEnd, AWholeTitleBecomesAPocketPcMovieOfItsLength)
{
    // The image carries the volume label the file is named after.
    PlayTitle(test::DiscRoot() + "/menu-ntsc.iso", 2);
    // Taken after the disc is open and the title reached, so the printed speed covers the
    // conversion alone. It is shown for information and not tested.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(WaitForEnd(), RunOutcome::Completed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(SaidSuccess());
    std::printf("60 s title converted in %.2f s (%.1fx real time)\n", seconds, 60.0 / seconds);

    const std::string path = session->Run().Plan().path;
    EXPECT_EQ(fs::path(path).filename(), "MENU_NTSC_Title02.avi");
    const test::ProbedFile file = test::Probe(path);
    ASSERT_TRUE(file.ok) << path;
    EXPECT_EQ(file.format, "avi");
    ASSERT_NE(file.Video(), nullptr);
    ASSERT_NE(file.Audio(), nullptr);
    EXPECT_EQ(file.Video()->codec, "mpeg4");
    EXPECT_EQ(file.Video()->codecTag, 0x44495658u) << "XVID";
    EXPECT_EQ(file.Video()->width, 320);
    EXPECT_EQ(file.Video()->height, 240);
    EXPECT_EQ(file.Audio()->codec, "mp3");
    EXPECT_EQ(file.Audio()->channels, 2);
    // The whole title, to its last picture: 1799 pictures, 60.03 s.
    EXPECT_EQ(file.Video()->frames, 1799);
    // At 30000/1001 pictures a second, 1799 pictures last 1799 * 1001 / 30000 = 60.03 s. MP3 sound
    // comes in whole frames and cannot end as exactly, so it gets twice the tolerance.
    EXPECT_NEAR(file.Video()->durationS, 60.03, 0.05);
    EXPECT_NEAR(file.Audio()->durationS, 60.03, 0.1);
    EXPECT_NEAR(file.Audio()->toneHz, 440, 20);
}

// Converts the same title twice from the same start, first plain and then with the second audio
// stream and a subtitle, and compares the pictures at the same moment of both files.
TEST_F(ConversionEndToEnd, ARangeWithFrenchAudioAndSubtitlesGivesTheirToneAndWords)
{
    // The manifest's titles count from 0, so entry 1 is title 2. Its area is given in pixels of
    // the source picture.
    const QJsonObject area = test::DiscManifest("menu-ntsc")["titles"].toArray()[1].toObject()["subtitle_area"].toObject();
    // Output pixels of the subtitle area that differ clearly between two pictures (320x240 from 720x480).
    auto differing = [&](const test::ProbedFile& a, const test::ProbedFile& b) {
        int count = 0;
        // Scales the area to the output: 480 lines become 240, so y is halved, and 720 columns
        // become 320, so x is multiplied by 4/9. Column 90 of the source is column 40 here. Only
        // differences above 60 count, which passes over small coding differences.
        for (int y = area["y0"].toInt() / 2; y <= area["y1"].toInt() / 2; ++y)
            for (int x = area["x0"].toInt() * 4 / 9; x <= area["x1"].toInt() * 4 / 9; ++x)
                count += std::abs(a.luma[static_cast<size_t>(y) * 320 + x] - b.luma[static_cast<size_t>(y) * 320 + x]) > 60;
        return count;
    };

    PlayTitle("menu-ntsc", 2);
    RangeChoice plain;
    plain.mode = RangeMode::Between;
    plain.start = Hmsf(0, 0, 10);
    plain.end = Hmsf(0, 0, 30);
    plain.audio = 0;
    plain.subtitle = SubtitleShown::None();
    ASSERT_TRUE(Start(plain));
    ASSERT_EQ(WaitForEnd(), RunOutcome::Completed);
    const std::string plainPath = session->Run().Plan().path;

    // The first run let delivery go. It is held again so that the second run starts from a held
    // graph, as PlayTitle arranged for the first.
    session->HoldDelivery(true);
    // The copy keeps the start at 10 s, without which the pictures 2 s into the two files would
    // not show the same moment.
    RangeChoice french = plain;
    french.end = Hmsf(0, 0, 16);
    french.audio = 1;
    french.subtitle = SubtitleShown::Of(1);
    ASSERT_TRUE(Start(french));
    ASSERT_EQ(WaitForEnd(), RunOutcome::Completed);
    const std::string frenchPath = session->Run().Plan().path;
    // Same disc and same title, yet the second run must take a new name and not overwrite the
    // first file.
    EXPECT_NE(frenchPath, plainPath);

    // The second word shows from 10.5 s to 14.5 s of the title: 2 s into both files.
    const test::ProbedFile a = test::Probe(plainPath, 2.0);
    const test::ProbedFile b = test::Probe(frenchPath, 2.0);
    ASSERT_TRUE(a.ok && b.ok);
    // The lengths follow from the ranges: 30 - 10 = 20 s and 16 - 10 = 6 s.
    EXPECT_NEAR(a.Video()->durationS, 20.0, 1.0);
    EXPECT_NEAR(b.Video()->durationS, 6.0, 1.0);
    EXPECT_NEAR(a.Audio()->toneHz, 440, 20);
    // The disc's streams differ in pitch, so the tone tells which one was converted: 440 Hz for
    // stream 0 and 880 Hz for stream 1.
    EXPECT_NEAR(b.Audio()->toneHz, 880, 30);
    EXPECT_GT(differing(a, b), 30) << "the subtitle's word is burnt into the French file only";
}

TEST_F(ConversionEndToEnd, AStreamTheDiscRefusesStopsTheStartWithAMessage)
{
    // Title 2 of the streams disc carries one audio stream and no subtitles.
    for (const RangeChoice& choice : {RangeChoice{.audio = 1, .subtitle = SubtitleShown::None()},
                                      RangeChoice{.audio = 0, .subtitle = SubtitleShown::Of(1)}}) {
        // A new session for each choice, so that the message count and the missing result below
        // belong to this start alone.
        session = std::make_unique<ConversionSession>(media, power);
        PlayTitle("streams-ntsc", 2);
        EXPECT_FALSE(Start(choice));
        ASSERT_EQ(session->messages.size(), 1u);
        EXPECT_EQ(session->messages[0].title, "错误");
        EXPECT_NE(session->messages[0].text.find("转换没有开始"), std::string::npos) << session->messages[0].text;
        EXPECT_FALSE(session->result.has_value());
    }
    EXPECT_TRUE(fs::is_empty(home.path() + "/out/") || !fs::exists(home.path() + "/out/")) << "no file was started";
}

TEST_F(ConversionEndToEnd, AUserStopLeavesAPlayableFileAndNoSuccessMessage)
{
    PlayTitle("menu-ntsc", 2);
    ASSERT_TRUE(Start({}));
    // Lets the run get five seconds into the title, so that there are pictures to finish a file
    // from.
    ASSERT_TRUE(session->WaitFor([&] { return session->Run().currentPosition >= 5; }, 20000));
    const auto before = std::chrono::steady_clock::now();
    session->StopRun();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    // There is no wait before this: StopRun returns with the result already set.
    ASSERT_TRUE(session->result.has_value());
    EXPECT_EQ(session->result->outcome, RunOutcome::Stopped);
    EXPECT_FALSE(SaidSuccess());
    EXPECT_TRUE(session->messages.empty());
    const test::ProbedFile file = test::Probe(session->Run().Plan().path);
    ASSERT_TRUE(file.ok);
    EXPECT_GT(file.Video()->frames, 100);
    // Well short of the title's 60 s, which shows that the stop cut the run and it did not simply
    // reach the end.
    EXPECT_LT(file.Video()->durationS, 59.0);
    EXPECT_EQ(session->ClockFlags(), 1u) << "playback goes on in real time";
}

TEST_F(ConversionEndToEnd, ATitleChangeDuringTheRunEndsItAsACompletion)
{
    PlayTitle("menu-ntsc", 2);
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(session->WaitFor([&] { return session->Run().currentPosition >= 3; }, 20000));
    // Jumps to title 1 while title 2 is being converted. Leaving the title is what ends a
    // whole-title run, so the outcome is Completed and not Stopped, and the file holds what came
    // before the jump.
    ASSERT_TRUE(Core().PlayChapterInTitle(1, 1));
    ASSERT_EQ(WaitForEnd(), RunOutcome::Completed);
    EXPECT_TRUE(SaidSuccess());
    const test::ProbedFile file = test::Probe(session->Run().Plan().path);
    ASSERT_TRUE(file.ok);
    EXPECT_LT(file.Video()->durationS, 50.0);
}

TEST_F(ConversionEndToEnd, ThePauseWordHoldsTheRunBack)
{
    PlayTitle("menu-ntsc", 2);
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(session->WaitFor([&] { return session->Run().currentPosition >= 2; }, 20000));
    session->HoldDelivery(true);
    // The condition is never true, so this just keeps the session going for 300 ms. What was
    // already on its way can arrive before the position is noted.
    session->WaitFor([] { return false; }, 300);
    const int32_t held = session->Run().currentPosition;
    session->WaitFor([] { return false; }, 700);
    // One second of leeway, as the position counts whole seconds and may just have been about to
    // change.
    EXPECT_LE(session->Run().currentPosition, held + 1);
    EXPECT_EQ(session->Run().converting, 1);
    // Without this the run would stay held and the wait below would end without a result.
    session->HoldDelivery(false);
    ASSERT_EQ(WaitForEnd(), RunOutcome::Completed);
}

TEST_F(ConversionEndToEnd, OtherEditionsAndATitleWithoutSound)
{
    struct Case {
        int edition;
        const char* disc;
        int title;
        const char* fileName;
        const char* format;
        bool audio;
    };
    // Each edition brings its own container and way of naming: edition 3 numbers its files from
    // the stored PSP number, which is 10001 in a fresh home, while 6 and 7 use the disc's name and
    // the title.
    for (const Case& c : {Case{3, "menu-ntsc", 1, "MAQ10001.MP4", "mp4", true},
                          // Folders without a volume label: named after the folder.
                          Case{6, "pal-wide", 1, "pal-wide_Title01.wmv", "asf", true},
                          Case{7, "no-audio", 1, "no-audio_Title01.avi", "avi", false}}) {
        SCOPED_TRACE(c.fileName);
        test::UseEdition(c.edition, home.path() + "/out" + std::to_string(c.edition) + "/");
        session = std::make_unique<ConversionSession>(media, power);
        PlayTitle(c.disc, c.title);
        ASSERT_TRUE(Start({}));
        ASSERT_EQ(WaitForEnd(), RunOutcome::Completed);
        const std::string path = session->Run().Plan().path;
        EXPECT_EQ(fs::path(path).filename(), c.fileName);
        const test::ProbedFile file = test::Probe(path);
        ASSERT_TRUE(file.ok);
        EXPECT_NE(std::string(file.format).find(c.format), std::string::npos) << file.format;
        ASSERT_NE(file.Video(), nullptr);
        // A title without sound must give a file with no audio stream at all, not a silent one.
        EXPECT_EQ(file.Audio() != nullptr, c.audio);
        if (c.edition == 3) {
            EXPECT_TRUE(fs::exists(fs::path(path).replace_extension(".THM")));
            // Reads the settings back from the store, so 10002 shows that the next number was
            // saved and not merely counted up in memory. The run itself stores nothing; it hands
            // the number on in its result.
            LoadSettings();
            EXPECT_EQ(pspFileNumber, 10002);
        }
    }
}

}  // namespace
}  // namespace quarn
