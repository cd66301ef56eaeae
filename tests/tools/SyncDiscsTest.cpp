// Discs shaped like commercial ones through the command-line converter: AC-3 at 448 and 192
// kbit/s (several frames to a pack, frames split across packs), MPEG and LPCM sound, cells
// encoded apart across two VOB files, pre-commands that pick streams, a declared stream no
// pack carries. Every picture carries its frame number and every sound stream sync marks (a
// short silence from known pictures), so sync and ranges are measured over the whole title.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/ConverterRun.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PictureNumbers.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

class SyncDiscs : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    using Run = test::ConverterRun;

    Run Convert(const std::string& disc, QStringList options)
    {
        return test::RunConverter(QUARN_CONVERT, home.path(), home.path() + "/out" + QString::number(++runs), options, disc);
    }

    QTemporaryDir home;
    int runs = 0;
};

using test::ExpectEveryPictureOnce;

// Sound stays within 20 ms of the pictures at every mark of the whole title: AC-3 at two rates
// (stereo and mono), MPEG audio, LPCM, across cells whose timestamps run on and across cells
// encoded apart, in the default edition's AVI and the PSP's MP4. Every picture is kept.
TEST_F(SyncDiscs, SoundStaysOnThePicturesOverWholeTitles)
{
    struct Case {
        const char* disc;
        int title, audio;
        const char* edition;
        int period, at;
        int pictures;
    };
    const Case cases[] = {
        {"sync-ntsc", 1, 0, "7", 30, 15, 1919},  // AC-3 448 kbit/s stereo, 64 s in three cells
        {"sync-ntsc", 1, 1, "7", 30, 15, 1919},  // AC-3 192 kbit/s mono
        {"sync-ntsc", 1, 2, "7", 30, 15, 1919},  // MPEG-1 Layer II
        {"sync-ntsc", 1, 0, "3", 30, 15, 1919},
        {"sync-ntsc", 2, 0, "7", 30, 15, 900},  // three cells encoded apart, over two VOB files
        {"sync-ntsc", 2, 2, "7", 30, 15, 900},
        {"sync-ntsc", 2, 0, "3", 30, 15, 900},
        {"sync-pal", 1, 0, "7", 25, 12, 1000},  // AC-3 448 kbit/s
        {"sync-pal", 1, 1, "7", 25, 12, 1000},  // LPCM
        {"sync-pal", 1, 1, "3", 25, 12, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disc) + " title " + std::to_string(c.title) + " audio " + std::to_string(c.audio) +
                     " edition " + c.edition);
        const Run run = Convert(c.disc, {"--title", QString::number(c.title), "--audio", QString::number(c.audio),
                                         "--edition", c.edition});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        ASSERT_TRUE(file.Video() && file.Audio());
        ExpectEveryPictureOnce(file.Video()->frameCodes, 0, c.pictures - 1);
        const std::vector<test::SyncMark> marks = test::SyncMarks(file, c.period, c.at);
        // One mark per period, each silence paired with its own mark.
        EXPECT_EQ(static_cast<int>(marks.size()), (c.pictures - c.at + c.period - 1) / c.period);
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].frameCode, c.at + c.period * static_cast<int>(i));
            EXPECT_LE(std::fabs(marks[i].offsetMs), 20.0) << "at picture " << marks[i].frameCode;
        }
    }
}

// A range of chapters holds exactly their pictures, to the frame: from the first one's start to
// the next one's after the last (the title's end after its last), as the chapter marks of the
// whole title place them; the sound on the pictures, the range's own chapter marks in the file.
TEST_F(SyncDiscs, ChapterRangesHoldExactlyTheirChaptersPictures)
{
    const Run whole = Convert("cells-ntsc", {"--title", "1", "--profile", "mkv_h264"});
    ASSERT_EQ(whole.exitCode, 0) << whole.errors;
    const test::ProbedFile title = test::Probe(whole.file);
    ASSERT_EQ(title.chapters.size(), 10u);
    // The listing says where they start, as the marks do.
    QProcess list;
    list.start(QUARN_CONVERT, {"--list", "--json", QString::fromStdString(test::DiscPath("cells-ntsc"))});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QJsonArray starts = QJsonDocument::fromJson(list.readAllStandardOutput())
                                  .object()["titles"].toArray()[0].toObject()["chapter_starts_seconds"].toArray();
    ASSERT_EQ(starts.size(), 10);
    for (int c = 0; c < 10; ++c) EXPECT_NEAR(starts[c].toDouble(), title.chapters[static_cast<size_t>(c)].startS, 0.002) << c;
    const double rate = 30000.0 / 1001;
    auto frameAt = [&](double seconds) { return static_cast<int>(std::lround(seconds * rate)); };
    struct Case {
        int first, last;
    };
    for (const Case c : {Case{1, 1}, Case{3, 4}, Case{10, 10}, Case{2, 10}}) {
        SCOPED_TRACE("chapters " + std::to_string(c.first) + "-" + std::to_string(c.last));
        const Run run = Convert("cells-ntsc", {"--title", "1", "--profile", "mkv_h264", "--chapters",
                                               QString::number(c.first) + "-" + QString::number(c.last)});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        ASSERT_TRUE(file.ok && file.Video());
        const int from = frameAt(title.chapters[static_cast<size_t>(c.first - 1)].startS);
        const int to = c.last < 10 ? frameAt(title.chapters[static_cast<size_t>(c.last)].startS) : 600;
        ExpectEveryPictureOnce(file.Video()->frameCodes, from, to - 1);
        EXPECT_EQ(file.chapters.size(), static_cast<size_t>(c.last - c.first + 1));
        for (const test::SyncMark& mark : test::SyncMarks(file, 30, 15)) {
            EXPECT_LE(std::fabs(mark.offsetMs), 20.0) << "at picture " << mark.frameCode;
        }
    }
    for (const char* bad : {"11", "4-3", "0", "x"}) {
        const Run run = Convert("cells-ntsc", {"--title", "1", "--chapters", bad});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_EQ(run.file, "") << bad;
    }
}

// A range holds exactly the pictures shown from its start time to before its end time: the
// first is the one shown at the start (frame ceil(start x rate)), none comes from elsewhere in
// the title, also when the range starts at a cell's first VOBU or across cells, and the
// sound stays on the pictures there. Run twice: the same each time.
TEST_F(SyncDiscs, RangesHoldExactlyTheirPicturesWithTheSoundInSync)
{
    struct Case {
        const char* disc;
        int title;
        const char* from;
        const char* to;
        int first, last;
        const char* edition;
    };
    const Case cases[] = {
        {"sync-ntsc", 1, "00:00:31", "00:00:37", 930, 1108, "7"},
        {"sync-ntsc", 1, "00:00:20", "00:00:24", 600, 719, "7"},   // from a cell's first VOBU
        {"sync-ntsc", 1, "00:00:19", "00:00:25", 570, 749, "7"},   // across a cell boundary
        {"sync-ntsc", 1, "00:00:39", "00:00:46", 1169, 1378, "3"},  // the same in the PSP's MP4
        {"sync-ntsc", 2, "00:00:09", "00:00:21", 270, 629, "7"},   // across cells encoded apart
        {"sync-ntsc", 1, "00:00:59", "00:01:04", 1769, 1918, "7"},  // to the title's end
        {"sync-pal", 1, "00:00:19", "00:00:23", 475, 574, "7"},
    };
    for (const Case& c : cases) {
        const bool pal = std::string(c.disc) == "sync-pal";
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string(c.disc) + " title " + std::to_string(c.title) + " " + c.from + "-" + c.to +
                         " edition " + c.edition + " run " + std::to_string(run + 1));
            const Run r = Convert(c.disc, {"--title", QString::number(c.title), "--from", c.from, "--to", c.to,
                                           "--edition", c.edition});
            ASSERT_EQ(r.exitCode, 0) << r.errors;
            const test::ProbedFile file = test::Probe(r.file);
            ASSERT_TRUE(file.Video() && file.Audio());
            ExpectEveryPictureOnce(file.Video()->frameCodes, c.first, c.last);
            const std::vector<test::SyncMark> marks = test::SyncMarks(file, pal ? 25 : 30, pal ? 12 : 15);
            EXPECT_GE(marks.size(), 3u);
            for (const test::SyncMark& m : marks) {
                EXPECT_LE(std::fabs(m.offsetMs), 20.0) << "at picture " << m.frameCode;
            }
        }
    }
}

// An output at half the disc's rate (the 3GP edition's 14.985) takes every other picture by the
// same rule as every output: each of its pictures is the one the disc shows at its time, so it
// starts with the picture shown at the start, whatever the start.
TEST_F(SyncDiscs, AHalfRateOutputStartsWithThePictureShownAtTheStart)
{
    for (const int from : {10, 21, 32}) {
        SCOPED_TRACE("from " + std::to_string(from) + " s");
        const QString start = QString::asprintf("00:00:%02d", from), end = QString::asprintf("00:00:%02d", from + 6);
        const Run r = Convert("sync-ntsc", {"--title", "1", "--from", start, "--to", end, "--edition", "4"});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const test::ProbedFile file = test::Probe(r.file);
        ASSERT_TRUE(file.Video());
        const std::vector<int>& codes = file.Video()->frameCodes;
        const int first = (from * 30000 + 1000) / 1001;
        ASSERT_EQ(codes.size(), 90u) << "six seconds at 14.985";
        for (size_t i = 0; i < codes.size(); ++i) {
            ASSERT_EQ(codes[i], first + 2 * static_cast<int>(i)) << "picture " << i;
        }
    }
}

// Ranges that start around every cell join, from 2 s before it to 3 s after, and end 4 s later:
// the first picture is the one shown at the start, the last the one before the end, none twice
// and none from elsewhere (a navigator left in the cell before the one it reads would play the
// cell again from its start). Cells of 2 s and of 20 s, one stream or cells encoded apart, NTSC
// and PAL; every range twice.
struct CellSweep {
    const char* disc;
    int title;
    int rateNum, rateDen;
    std::vector<int> starts;  // seconds
};

void PrintTo(const CellSweep& sweep, std::ostream* os)
{
    *os << sweep.disc << " title " << sweep.title;
}

class SyncDiscsCellJoins : public SyncDiscs, public testing::WithParamInterface<CellSweep> {};

TEST_P(SyncDiscsCellJoins, RangesStartingNearACellHoldExactlyTheirPictures)
{
    const CellSweep& sweep = GetParam();
    for (const int from : sweep.starts) {
        const int to = from + 4;
        // The picture shown at t: the first whose start is not before t.
        const int first = static_cast<int>((int64_t{from} * sweep.rateNum + sweep.rateDen - 1) / sweep.rateDen);
        const int last = static_cast<int>((int64_t{to} * sweep.rateNum + sweep.rateDen - 1) / sweep.rateDen) - 1;
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string(sweep.disc) + " title " + std::to_string(sweep.title) + " from " +
                         std::to_string(from) + " s, run " + std::to_string(run + 1));
            const Run r = Convert(sweep.disc, {"--title", QString::number(sweep.title), "--from",
                                               QString::asprintf("00:00:%02d", from), "--to",
                                               QString::asprintf("00:00:%02d", to)});
            ASSERT_EQ(r.exitCode, 0) << r.errors;
            const test::ProbedFile file = test::Probe(r.file);
            ASSERT_TRUE(file.Video());
            ExpectEveryPictureOnce(file.Video()->frameCodes, first, last);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, SyncDiscsCellJoins,
    testing::Values(CellSweep{"cells-ntsc", 1, 30000, 1001, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                    CellSweep{"cells-ntsc", 2, 30000, 1001, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                    CellSweep{"cells-pal", 1, 25, 1, {9, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25}},
                    CellSweep{"sync-ntsc", 1, 30000, 1001, {18, 19, 20, 21, 22, 23, 38, 39, 40, 41, 42, 43}},
                    CellSweep{"sync-pal", 1, 25, 1, {18, 19, 20, 21, 22, 23}}),
    [](const testing::TestParamInfo<CellSweep>& info) {
        std::string name = std::string(info.param.disc) + "_title" + std::to_string(info.param.title);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// 5.1 sound (a tone of its own in each channel, at half scale, all at once) into the stereo of
// every edition and of the MP4 profile: never at or past full scale, the centre and the
// surrounds at -3 dB into both sides, left and right alike; 24-bit 96 kHz LPCM comes out at
// no more than the 48 kHz every device takes.
TEST_F(SyncDiscs, SurroundSoundIsDownMixedEvenlyWithoutClippingAndHighRatesComeDown)
{
    auto dB = [](double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); };
    std::vector<QStringList> outputs;
    for (int edition = 0; edition < 9; ++edition) outputs.push_back({"--edition", QString::number(edition)});
    outputs.push_back({"--edition", "3", "--profile", "mp4_h264"});
    for (const QStringList& output : outputs) {
        SCOPED_TRACE(output.join(' ').toStdString());
        const Run surround = Convert("surround-ntsc", output + QStringList{"--audio", "0"});
        ASSERT_EQ(surround.exitCode, 0) << surround.errors;
        // FL 300, FR 500, FC 700, SL 900, SR 1100 Hz
        const std::vector<test::ChannelLevels> levels = test::ToneLevels(surround.file, {300, 500, 700, 900, 1100});
        ASSERT_EQ(levels.size(), 2u);
        const test::ChannelLevels& left = levels[0];
        const test::ChannelLevels& right = levels[1];
        EXPECT_LT(std::max(left.peak, right.peak), 0.98) << "no sample at full scale";
        EXPECT_GT(left.toneAmplitudes[0], 0.1) << "the front tones are loud enough to hear";
        // The 3GP edition's AAC at 32 kbit/s quantises five tones coarsely: its own error is a
        // few tenths of a dB either way.
        const double even = output[1] == "4" ? 0.5 : 0.2;
        EXPECT_NEAR(dB(left.toneAmplitudes[0]), dB(right.toneAmplitudes[1]), even) << "front left and right";
        EXPECT_NEAR(dB(left.toneAmplitudes[2]), dB(right.toneAmplitudes[2]), even) << "the centre in both";
        EXPECT_NEAR(dB(left.toneAmplitudes[3]), dB(right.toneAmplitudes[4]), even) << "the surrounds";
        EXPECT_NEAR(dB(left.toneAmplitudes[2]) - dB(left.toneAmplitudes[0]), -3.0, 0.5) << "the centre at -3 dB";
        EXPECT_NEAR(dB(left.toneAmplitudes[3]) - dB(left.toneAmplitudes[0]), -3.0, 0.5) << "a surround at -3 dB";
        EXPECT_LT(left.toneAmplitudes[1], left.toneAmplitudes[0] / 100) << "nothing of the right in the left";
        EXPECT_LT(right.toneAmplitudes[0], right.toneAmplitudes[1] / 100) << "nothing of the left in the right";

        const Run lpcm = Convert("surround-ntsc", output + QStringList{"--audio", "1"});
        ASSERT_EQ(lpcm.exitCode, 0) << lpcm.errors;
        const test::ProbedFile file = test::Probe(lpcm.file);
        ASSERT_TRUE(file.Audio());
        EXPECT_LE(file.Audio()->sampleRate, 48000);
        std::string windows;
        for (double hz : file.Audio()->windowToneHz) windows += " " + std::to_string(static_cast<int>(hz));
        EXPECT_NEAR(file.Audio()->toneHz, 770, 15) << "at " << file.Audio()->sampleRate << " Hz, per 50 ms:" << windows
                                                   << "\n" << lpcm.errors;
        EXPECT_NEAR(file.Audio()->durationS, 10.0, 0.2);
    }

    // Title 2 declares both streams and carries no sound at all: both are absent.
    QProcess list;
    list.start(QUARN_CONVERT, {"--list", "--json", QString::fromStdString(test::DiscPath("surround-ntsc"))});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QJsonArray titles = QJsonDocument::fromJson(list.readAllStandardOutput()).object()["titles"].toArray();
    ASSERT_EQ(titles.size(), 2);
    for (const QJsonValue& a : titles[0]["audio"].toArray()) EXPECT_TRUE(a["present"].toBool());
    ASSERT_EQ(titles[1]["audio"].toArray().size(), 2);
    for (const QJsonValue& a : titles[1]["audio"].toArray()) EXPECT_FALSE(a["present"].toBool());
}

// The list tells streams a title declares but whose sound the disc does not hold, and forced
// subtitles; the converter refuses such a stream with a reason and writes nothing. A range may
// end at the end of the second the title ends in.
TEST_F(SyncDiscs, AbsentStreamsAreMarkedAndRefusedAndLengthsAreExact)
{
    QProcess list;
    list.start(QUARN_CONVERT, {"--list", "--json", QString::fromStdString(test::DiscPath("sync-ntsc"))});
    ASSERT_TRUE(list.waitForFinished(60000));
    ASSERT_EQ(list.exitCode(), 0);
    const QJsonArray titles = QJsonDocument::fromJson(list.readAllStandardOutput()).object()["titles"].toArray();
    ASSERT_EQ(titles.size(), 4);
    // Title 2 declares audio 0, 1 and 2; its packets carry 0 and 2.
    const QJsonArray audio = titles[1]["audio"].toArray();
    ASSERT_EQ(audio.size(), 3);
    EXPECT_TRUE(audio[0]["present"].toBool());
    EXPECT_FALSE(audio[1]["present"].toBool());
    EXPECT_TRUE(audio[2]["present"].toBool());
    for (const QJsonValue& a : titles[0]["audio"].toArray()) EXPECT_TRUE(a["present"].toBool());
    const QJsonArray subtitles = titles[2]["subtitles"].toArray();
    ASSERT_EQ(subtitles.size(), 2);
    EXPECT_FALSE(subtitles[0]["forced"].toBool());
    EXPECT_TRUE(subtitles[1]["forced"].toBool());
    // 1919 frames of 1001/30000 s; 900 frames.
    EXPECT_EQ(titles[0]["length"].toString(), "00:01:04.0");
    EXPECT_DOUBLE_EQ(titles[0]["duration_seconds"].toDouble(), 64.0);
    // Both from one value: title 2's three cells last a little over 30 s.
    const double seconds = titles[1]["duration_seconds"].toDouble();
    EXPECT_NEAR(seconds, 30.05, 0.06);
    EXPECT_EQ(titles[1]["length"].toString(), QString("00:00:%1").arg(seconds, 4, 'f', 1, QChar('0')));

    const Run absent = Convert("sync-ntsc", {"--title", "2", "--audio", "1"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_NE(absent.errors.find("audio stream 1"), std::string::npos) << absent.errors;
    EXPECT_TRUE(absent.file.empty());
    EXPECT_TRUE(QDir(home.path() + "/out" + QString::number(runs)).isEmpty());

    // Title 2 lasts 30.03 s: a range may end at 00:00:31, the title's end; not later.
    const Run toEnd = Convert("sync-ntsc", {"--title", "2", "--from", "00:00:29", "--to", "00:00:31"});
    ASSERT_EQ(toEnd.exitCode, 0) << toEnd.errors;
    const test::ProbedFile file = test::Probe(toEnd.file);
    ASSERT_TRUE(file.Video());
    ExpectEveryPictureOnce(file.Video()->frameCodes, 870, 899);
    EXPECT_EQ(Convert("sync-ntsc", {"--title", "2", "--from", "00:00:29", "--to", "00:00:32"}).exitCode, 2);
}

// The 3GP edition's stereo AAC at 16 kHz from a mono AC-3 stream: the sound as long as the
// pictures, and in sync.
TEST_F(SyncDiscs, MonoSoundIntoStereoLastsAsLongAsThePictures)
{
    const Run run = Convert("sync-ntsc", {"--title", "1", "--audio", "1", "--edition", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.Video() && file.Audio());
    EXPECT_EQ(file.Audio()->channels, 2);
    EXPECT_EQ(file.Audio()->sampleRate, 16000);
    EXPECT_NEAR(file.Audio()->durationS, file.Video()->durationS, 0.1);
    const std::vector<double>& tones = file.Audio()->windowToneHz;
    int toned = 0;
    for (double hz : tones) toned += std::abs(hz - 550) < 30;
    // The tone throughout but for the marks' silences (100 ms of every second).
    EXPECT_GT(toned, static_cast<int>(tones.size()) * 8 / 10);
}

// Pixels of an area of the picture at a time that differ clearly between two 320x240 files
// (area in the disc's 720x480 pixels).
int Differing(const std::string& file, double atS, const std::string& reference, double referenceAtS, const QJsonObject& area)
{
    const test::ProbedFile a = test::Probe(file, atS);
    const test::ProbedFile b = test::Probe(reference, referenceAtS);
    if (a.lumaWidth != 320 || b.lumaWidth != 320 || a.lumaHeight != 240 || b.lumaHeight != 240) return -1;
    int count = 0;
    for (int y = area["y0"].toInt() / 2; y <= area["y1"].toInt() / 2; ++y)
        for (int x = area["x0"].toInt() * 4 / 9; x <= area["x1"].toInt() * 4 / 9; ++x)
            count += std::abs(a.luma[static_cast<size_t>(y) * 320 + x] - b.luma[static_cast<size_t>(y) * 320 + x]) > 60;
    return count;
}

// The streams the user chose hold from the first sample and the first cue, whatever the title's
// pre-commands select (title 3 selects audio 2 and switches subtitle 1 on; title 4 selects
// subtitle 2 with the display off), for the whole title and for ranges from its start. Without
// a choice the disc's own stands.
TEST_F(SyncDiscs, TheUsersStreamsHoldOverTheTitlesPreCommands)
{
    const QJsonArray tracks = test::DiscManifest("sync-ntsc")["titles"][2]["subtitles"].toArray();
    const QJsonObject top = tracks[0]["area"].toObject();
    const QJsonObject bottom = tracks[1]["area"].toObject();
    // Titles 3 and 4 show title 1's first 20 s of pictures: title 1 is the picture without subtitles.
    const Run plain = Convert("sync-ntsc", {"--title", "1", "--audio", "0", "--from", "00:00:00", "--to", "00:00:20"});
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    struct Case {
        int title;
        QStringList choice;
        double fromS;       // the range's start in the title
        double toneHz;      // the sound heard
        const char* shown;  // "top", "bottom" or "none": the subtitle burnt in at every cue
    };
    const Case cases[] = {
        {3, {}, 0, 550, "none"},  // the converter's subtitles are off unless asked for
        {3, {"--audio", "0", "--subtitle", "off"}, 0, 440, "none"},
        {3, {"--audio", "0", "--subtitle", "1", "--from", "00:00:00", "--to", "00:00:12"}, 0, 440, "bottom"},
        {3, {"--audio", "0", "--subtitle", "off", "--from", "00:00:01", "--to", "00:00:12"}, 1, 440, "none"},
        {4, {}, 0, 440, "none"},
        {4, {"--subtitle", "0"}, 0, 440, "top"},
        {4, {"--subtitle", "1", "--from", "00:00:01", "--to", "00:00:12"}, 1, 440, "bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("title " + std::to_string(c.title) + " " + c.choice.join(' ').toStdString());
        const Run run = Convert("sync-ntsc", QStringList{"--title", QString::number(c.title)} + c.choice);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        ASSERT_TRUE(file.Audio());
        const std::vector<double>& tones = file.Audio()->windowToneHz;
        ASSERT_GT(tones.size(), 20u);
        // From the first 50 ms after the codec's start-up on; the marks' silences and the
        // windows they cut into aside.
        int wrong = 0;
        for (size_t i = 1; i + 1 < tones.size(); ++i) {
            const bool beside = tones[i - 1] < 100 || tones[i + 1] < 100;
            wrong += tones[i] > 100 && !beside && std::abs(tones[i] - c.toneHz) > 30;
        }
        EXPECT_EQ(wrong, 0);
        // Every cue inside the file: each shows from 0.5 s to 4.5 s of a 5 s slot.
        for (double cue = 1.0; cue < file.Video()->durationS + c.fromS - 1; cue += 5) {
            const int atTop = Differing(run.file, cue - c.fromS, plain.file, cue, top);
            const int atBottom = Differing(run.file, cue - c.fromS, plain.file, cue, bottom);
            SCOPED_TRACE("cue at " + std::to_string(cue) + " s");
            EXPECT_EQ(atTop > 30, std::string(c.shown) == "top") << atTop;
            EXPECT_EQ(atBottom > 30, std::string(c.shown) == "bottom") << atBottom;
        }
    }
}

// A series disc: --episodes converts its four episodes and nothing else (the extra is short, the
// "play all" plays them in a row), each whole, with its own pictures and tone; --title all takes
// every title of the length asked; --list marks the play-all.
TEST_F(SyncDiscs, EpisodesOfASeriesDiscAreFoundAndConvertedEach)
{
    auto files = [&](const QStringList& options) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        p.setProcessEnvironment(environment);
        p.start(QUARN_CONVERT, QStringList{"--quiet", "--output", home.path() + "/series" + QString::number(++runs)} + options +
                                   QStringList{QString::fromStdString(test::DiscPath("episodes-ntsc"))});
        p.waitForFinished(300000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    const QStringList episodes = files({"--episodes", "--min-length", "10"});
    ASSERT_EQ(episodes.size(), 4);
    const int frames[] = {720, 750, 735, 765};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("episode " + std::to_string(k + 1));
        EXPECT_TRUE(episodes[k].endsWith(QString("_Title%1.avi").arg(k + 2, 2, 10, QChar('0')))) << episodes[k].toStdString();
        const test::ProbedFile file = test::Probe(episodes[k].toStdString());
        ASSERT_TRUE(file.ok && file.Video() && file.Audio());
        ExpectEveryPictureOnce(file.Video()->frameCodes, 1000 * k, 1000 * k + frames[k] - 1);
        EXPECT_NEAR(file.Audio()->toneHz, 440 + 110 * k, 15);
    }
    const QStringList all = files({"--title", "all", "--min-length", "15"});
    ASSERT_EQ(all.size(), 5) << "the four and the play-all, not the 8 s extra";
    EXPECT_TRUE(all.last().endsWith("_Title06.avi"));

    QProcess p;
    p.start(QUARN_CONVERT, {"--list", "--json", QString::fromStdString(test::DiscPath("episodes-ntsc"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonArray titles = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["titles"].toArray();
    ASSERT_EQ(titles.size(), 6);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(titles[t]["plays_all"].toBool(), t == 5) << "title " << t + 1;
}

}  // namespace
}  // namespace quarn
