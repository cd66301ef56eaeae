// Every language of a title through the command-line converter: sound tracks kept as the disc
// holds them (AC-3 and MPEG copied, LPCM as FLAC), subtitle streams as VobSub tracks with their
// palette and the disc's times, each track saying its language, title and flags, in MKV and MP4.
// The copies are compared with the disc's own packets, the cues with the times the discs were
// authored with, the sound with the pictures at every sync mark.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "base/Edition.h"
#include "tests/support/ConverterRun.h"
#include "tests/support/DiscStreams.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PictureNumbers.h"
#include "tests/support/SyncChecks.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

using test::DiscStreamBytes;
using test::IsPartOf;

// What a process wrote and how it ended.
struct Ran {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};
Ran RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

struct Track {
    const char* type;
    const char* codec;
    const char* language;
    const char* title;
    bool isDefault, forced;
};

void ExpectTracks(const test::ProbedFile& file, const std::vector<Track>& tracks)
{
    std::vector<const test::ProbedStream*> kept;
    for (const test::ProbedStream& s : file.streams) {
        if (s.type != "video" && s.type != "other") kept.push_back(&s);
    }
    ASSERT_EQ(kept.size(), tracks.size());
    for (size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(kept[t]->type, tracks[t].type);
        EXPECT_EQ(kept[t]->codec, tracks[t].codec);
        EXPECT_EQ(kept[t]->language, tracks[t].language);
        if (tracks[t].title) EXPECT_EQ(kept[t]->title, tracks[t].title);
        EXPECT_EQ(kept[t]->isDefault, tracks[t].isDefault);
        EXPECT_EQ(kept[t]->forced, tracks[t].forced);
    }
}

// The cues the fixture authored in a title of titleS seconds: one every 5 s from 0.5 s, shown
// for 4 s; those starting in the range [fromS, toS). A cue is on time within a frame.
void ExpectCues(const test::ProbedStream& subtitles, double titleS, double fromS, double toS, int top, int bottom)
{
    std::vector<double> starts;
    for (double at = 0.5; at + 4 <= titleS; at += 5) {
        if (at >= fromS && at < toS) starts.push_back(at - fromS);
    }
    ASSERT_EQ(subtitles.cues.size(), starts.size());
    for (size_t c = 0; c < starts.size(); ++c) {
        const test::ProbedCue& cue = subtitles.cues[c];
        SCOPED_TRACE("cue " + std::to_string(c));
        EXPECT_NEAR(cue.startS, starts[c], 0.034);
        EXPECT_NEAR(cue.endS, starts[c] + 4.0, 0.034);
        // The words, where the disc draws them, in colours that show.
        EXPECT_GE(cue.y, top);
        EXPECT_LE(cue.y + cue.height, bottom + 1);
        EXPECT_GT(cue.visiblePixels, 500);
    }
}

// A sound track's tone, as most of its 50 ms windows have it (the marks' silences left aside).
double MedianTone(const test::ProbedStream& sound)
{
    std::vector<double> tones = sound.windowToneHz;
    if (tones.empty()) return 0;
    std::nth_element(tones.begin(), tones.begin() + static_cast<std::ptrdiff_t>(tones.size() / 2), tones.end());
    return tones[tones.size() / 2];
}

// Sound track `audio` of the file keeps count marks, each within 20 ms of its picture.
void ExpectInSync(const test::ProbedFile& file, int period, int at, int audio, size_t count)
{
    EXPECT_EQ(test::ExpectMarksInSync(file, period, at, audio, 20.0), count) << "audio " << audio;
}

class KeptTracks : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    test::ConverterRun Convert(const std::string& disc, QStringList options)
    {
        return test::RunConverter(QUARN_CONVERT, home.path(), home.path() + "/out" + QString::number(++runs), options, disc);
    }

    QTemporaryDir home;
    int runs = 0;
};

// The MKV profile keeps every track of a title: both AC-3 streams byte for byte, in sync with
// every picture, both subtitle streams soft with the disc's times and words, the forced one
// flagged; the stream the title's pre-commands choose is the default; chapters and every picture.
TEST_F(KeptTracks, MkvKeepsEveryTrackOfTheTitleAsTheDiscHoldsIt)
{
    const test::ConverterRun run = Convert("sync-ntsc", {"--profile", "mkv_h264", "--title", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.file.substr(run.file.size() - 4), ".mkv");
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    EXPECT_EQ(file.format.substr(0, 8), "matroska");
    EXPECT_TRUE(file.Video()->isDefault);
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, 599);
    ExpectTracks(file, {{"audio", "ac3", "eng", "English — AC-3 2.0", false, false},
                        {"audio", "ac3", "eng", "English — AC-3 1.0", true, false},
                        {"subtitle", "dvd_subtitle", "eng", "English", false, false},
                        {"subtitle", "dvd_subtitle", "fre", "French — Forced", true, true}});
    const auto audio = file.OfType("audio");
    const auto subtitles = file.OfType("subtitle");
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_TRUE(IsPartOf(audio[0]->bytes, DiscStreamBytes("sync-ntsc", 0x80))) << "the 448 kbit/s stereo AC-3";
    EXPECT_TRUE(IsPartOf(audio[1]->bytes, DiscStreamBytes("sync-ntsc", 0x81))) << "the 192 kbit/s mono AC-3";
    EXPECT_NEAR(audio[0]->durationS, 20.0, 0.1);
    for (int a = 0; a < 2; ++a) ExpectInSync(file, 30, 15, a, 20);
    ExpectCues(*subtitles[0], 20, 0, 20, 100, 179);  // English at the top
    ExpectCues(*subtitles[1], 20, 0, 20, 380, 459);  // French at the foot
    ASSERT_EQ(file.chapters.size(), 1u);
    EXPECT_NEAR(file.chapters[0].endS, 20.0, 0.1);
}

// A range keeps its own part of every track: the cues shifted to the file's start, the copies
// still the disc's frames, unbroken, and on the pictures.
TEST_F(KeptTracks, ARangeKeepsItsPartOfEveryTrack)
{
    const test::ConverterRun run =
        Convert("sync-ntsc", {"--profile", "mkv_h264", "--title", "3", "--from", "00:00:05", "--to", "00:00:16"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 150, 479);
    const auto audio = file.OfType("audio");
    const auto subtitles = file.OfType("subtitle");
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_TRUE(IsPartOf(audio[0]->bytes, DiscStreamBytes("sync-ntsc", 0x80)));
    EXPECT_NEAR(audio[0]->durationS, 11.0, 0.1);
    ExpectInSync(file, 30, 15, 1, 11);
    ExpectCues(*subtitles[0], 20, 5, 16, 100, 179);  // 5.5, 10.5 and 15.5 on the disc
    // A script's range is not stored as the window's range mode.
    const std::string_view product = kEditionRows[kBuildEditionIndex].productName;
    QSettings store(home.path() + "/config/Quarn/" + QString::fromUtf8(product.data(), static_cast<qsizetype>(product.size())) + ".conf",
                    QSettings::IniFormat);
    EXPECT_FALSE(store.contains("Output/Record Mode")) << store.value("Output/Record Mode").toString().toStdString();
}

// Ranges that start from 2 s before to 3 s after each join of a title's cells encoded apart
// (the second across the VOB files): every kept track is the disc's own frames, unbroken, and
// on the pictures at every mark; the range holds exactly its pictures.
TEST_F(KeptTracks, RangesAcrossCellJoinsKeepEveryTrackInSync)
{
    for (const int join : {300, 600}) {  // the cells' first pictures
        for (int from = join / 30 - 2; from <= join / 30 + 3; ++from) {
            SCOPED_TRACE("join at picture " + std::to_string(join) + ", from " + std::to_string(from) + " s");
            const QString start = QString::asprintf("00:00:%02d", from);
            const QString end = QString::asprintf("00:00:%02d", from + 6);
            const test::ConverterRun run = Convert("sync-ntsc", {"--profile", "mkv_h264", "--title", "2", "--from", start, "--to", end});
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            const test::ProbedFile file = test::Probe(run.file);
            ASSERT_TRUE(file.ok && file.Video());
            const int first = static_cast<int>(std::ceil(from * 30000.0 / 1001 - 1e-9));
            const int last = static_cast<int>(std::ceil((from + 6) * 30000.0 / 1001 - 1e-9)) - 1;
            test::ExpectEveryPictureOnce(file.Video()->frameCodes, first, last);
            const auto audio = file.OfType("audio");
            ASSERT_EQ(audio.size(), 2u) << "the AC-3 and the MPEG stream the title carries";
            EXPECT_TRUE(IsPartOf(audio[0]->bytes, DiscStreamBytes("sync-ntsc", 0x80)));
            EXPECT_TRUE(IsPartOf(audio[1]->bytes, DiscStreamBytes("sync-ntsc", 0x1c2)));
            for (int a = 0; a < 2; ++a) {
                for (const test::SyncMark& mark : test::SyncMarks(file, 30, 15, a)) {
                    EXPECT_LE(std::fabs(mark.offsetMs), 20.0) << "audio " << a << " at picture " << mark.frameCode;
                }
            }
        }
    }
}

// An interrupt in the middle of an MKV of every track keeps a file that plays: every track, the
// cues so far, nothing past where it stopped (exit 130).
TEST_F(KeptTracks, AnInterruptKeepsAPlayableFileOfEveryTrack)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    p.setProcessEnvironment(environment);
    p.start(QUARN_CONVERT, {"--profile", "mkv_h264", "--title", "1", "--output", home.path() + "/stopped",
                            QString::fromStdString(test::DiscPath("sync-ntsc"))});
    ASSERT_TRUE(p.waitForStarted());
    // The progress lines (one per 10 %) show the run is under way.
    QByteArray err;
    while (err.count("elapsed") < 3 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString() << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const test::ProbedFile file = test::Probe(lines.last().toStdString());
    ASSERT_TRUE(file.ok && file.Video());
    EXPECT_GT(file.Video()->frames, 0);
    EXPECT_LT(file.Video()->durationS, 60.0);
    const auto audio = file.OfType("audio");
    ASSERT_EQ(audio.size(), 3u);
    for (const test::ProbedStream* sound : audio) {
        EXPECT_TRUE(IsPartOf(sound->bytes, DiscStreamBytes("sync-ntsc", sound->codec == "mp2" ? 0x1c2 : sound->channels == 1 ? 0x81 : 0x80)));
        EXPECT_NEAR(sound->durationS, file.Video()->durationS, 1.0);
    }
    for (int a = 0; a < 3; ++a) {
        for (const test::SyncMark& mark : test::SyncMarks(file, 30, 15, a)) EXPECT_LE(std::fabs(mark.offsetMs), 20.0);
    }
}

// Choosing tracks by number and language, forced cues only, and the MP4 profile, which copies
// AC-3 and keeps soft subtitles when asked for them and writes its one AAC track otherwise.
TEST_F(KeptTracks, TracksChosenByNumberOrLanguageInMkvAndMp4)
{
    struct Case {
        QStringList options;
        std::vector<Track> tracks;
    };
    const Case cases[] = {
        {{"--profile", "mkv_h264", "--audio", "1", "--subtitles", "en"},
         {{"audio", "ac3", "eng", "English — AC-3 1.0", true, false}, {"subtitle", "dvd_subtitle", "eng", nullptr, false, false}}},
        {{"--profile", "mkv_h264", "--audio", "en", "--subtitles", "fr", "--forced-only"},
         {{"audio", "ac3", "eng", nullptr, false, false},
          {"audio", "ac3", "eng", nullptr, true, false},
          {"subtitle", "dvd_subtitle", "fre", "French — Forced", true, true}}},
        {{"--profile", "mp4_h264", "--audio", "all", "--subtitles", "0,1"},
         {{"audio", "ac3", "eng", nullptr, false, false},
          {"audio", "ac3", "eng", nullptr, true, false},
          {"subtitle", "dvd_subtitle", "eng", nullptr, false, false},
          {"subtitle", "dvd_subtitle", "fre", nullptr, true, true}}},
        {{"--profile", "mp4_h264"}, {{"audio", "aac", "eng", nullptr, true, false}}},
        // A 5.1 (here stereo) copy with an AAC track for phones beside it, which a player starts with.
        {{"--profile", "mp4_h264", "--audio", "0", "--add-stereo"},
         {{"audio", "aac", "eng", nullptr, true, false}, {"audio", "ac3", "eng", nullptr, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const test::ConverterRun run = Convert("sync-ntsc", QStringList{"--title", "3", "--from", "00:00:00", "--to", "00:00:07"} + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        ASSERT_TRUE(file.ok);
        ExpectTracks(file, c.tracks);
    }
}

// What a file cannot hold, or a title does not have, is refused before anything is written.
TEST_F(KeptTracks, TracksAFileCannotHoldAreRefusedBeforeTheRun)
{
    struct Case {
        QStringList options;
        const char* said;
    };
    const Case cases[] = {
        {{"--subtitles", "all"}, "holds no subtitle tracks"},           // the edition's device file
        {{"--audio", "0,1"}, "holds one sound track"},
        {{"--profile", "mkv_h264", "--audio", "de"}, "no audio stream in \"de\""},
        {{"--profile", "mkv_h264", "--subtitles", "5"}, "no subtitle stream 5"},
        {{"--profile", "mkv_h264", "--audio", "0,x1"}, "--audio needs"},
        {{"--add-stereo"}, "--add-stereo goes with sound tracks kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const test::ConverterRun run = Convert("sync-ntsc", QStringList{"--title", "3"} + c.options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        EXPECT_EQ(run.file, "");
    }
}

// Sound of every DVD format: MPEG audio copied beside AC-3 (the sample disc's title), LPCM as
// FLAC at its own rate and size beside a 5.1 AC-3 copy; every track decodes and keeps its marks.
TEST_F(KeptTracks, MpegAndLpcmSoundKeptBesideAc3)
{
    {
        const test::ConverterRun run = Convert("menu-ntsc", {"--profile", "mkv_h265", "--title", "2", "--from", "00:00:00", "--to", "00:00:12"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        ExpectTracks(file, {{"audio", "ac3", "eng", "English — AC-3 2.0", true, false},
                            {"audio", "mp2", "fre", "French — MPEG 2.0", false, false},
                            {"subtitle", "dvd_subtitle", "eng", "English", false, false},
                            {"subtitle", "dvd_subtitle", "fre", "French", false, false}});
        const auto audio = file.OfType("audio");
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_NEAR(audio[0]->toneHz, 440, 20);
        EXPECT_NEAR(audio[1]->toneHz, 880, 30);
        EXPECT_NEAR(audio[1]->durationS, 12.0, 0.1);
        EXPECT_TRUE(IsPartOf(audio[1]->bytes, DiscStreamBytes("menu-ntsc", 0x1c1))) << "MPEG audio stream 1";
    }
    {
        const test::ConverterRun run = Convert("sync-pal", {"--profile", "mkv_h264", "--title", "1", "--from", "00:00:00", "--to", "00:00:10"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        const auto audio = file.OfType("audio");
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_EQ(audio[1]->codec, "flac");
        EXPECT_EQ(audio[1]->sampleRate, 48000);
        EXPECT_NEAR(audio[1]->durationS, 10.0, 0.05);
        for (int a = 0; a < 2; ++a) ExpectInSync(file, 25, 12, a, 10);
    }
    {
        const test::ConverterRun run = Convert("surround-ntsc", {"--profile", "mkv_h264", "--title", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        const auto audio = file.OfType("audio");
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_EQ(audio[0]->codec, "ac3");
        EXPECT_EQ(audio[0]->channels, 6);
        EXPECT_EQ(audio[0]->title, "English — AC-3 5.1");
        EXPECT_TRUE(IsPartOf(audio[0]->bytes, DiscStreamBytes("surround-ntsc", 0x80)));
        EXPECT_EQ(audio[1]->codec, "flac");
        EXPECT_EQ(audio[1]->sampleRate, 96000);
        EXPECT_NEAR(audio[1]->toneHz, 770, 20);
        EXPECT_NEAR(audio[1]->durationS, 10.0, 0.1);
    }
}

// The listing says of each stream what a script needs to choose it: the number its packets
// carry, its rate, what it is for, and whether the title starts with it.
TEST_F(KeptTracks, TheListSaysWhatEachStreamIs)
{
    const Ran list = RunProgram(QUARN_CONVERT, {"--list", "--json", QString::fromStdString(test::DiscPath("sync-ntsc"))});
    ASSERT_EQ(list.exitCode, 0) << list.errors;
    const QJsonObject title = QJsonDocument::fromJson(QByteArray::fromStdString(list.output)).object()["titles"].toArray()[2].toObject();
    const QJsonArray audio = title["audio"].toArray();
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[0].toObject()["stream_id"].toInt(), 0x80);
    EXPECT_EQ(audio[1].toObject()["stream_id"].toInt(), 0x81);
    EXPECT_EQ(audio[1].toObject()["sample_rate"].toInt(), 48000);
    EXPECT_FALSE(audio[0].toObject()["default"].toBool());
    EXPECT_TRUE(audio[1].toObject()["default"].toBool()) << "the title's pre-commands choose it";
    const QJsonArray subtitles = title["subtitles"].toArray();
    ASSERT_EQ(subtitles.size(), 2);
    EXPECT_EQ(subtitles[1].toObject()["stream_id"].toInt(), 0x21);
    EXPECT_EQ(subtitles[1].toObject()["code_extension"].toString(), "forced");
    EXPECT_TRUE(subtitles[0].toObject()["default"].toBool()) << "shown from the title's start";
    EXPECT_FALSE(subtitles[1].toObject()["default"].toBool());

    const Ran tracks = RunProgram(QUARN_CONVERT, {"--list", "--json", QString::fromStdString(test::DiscPath("sync-pal"))});
    const QJsonObject pal = QJsonDocument::fromJson(QByteArray::fromStdString(tracks.output)).object()["titles"].toArray()[0].toObject();
    const QJsonObject lpcm = pal["audio"].toArray()[1].toObject();
    EXPECT_EQ(lpcm["stream_id"].toInt(), 0xA1);
    EXPECT_EQ(lpcm["bits"].toInt(), 16);
    EXPECT_TRUE(pal["audio"].toArray()[0].toObject()["default"].toBool()) << "without pre-commands: the first";
}

// The disc of every kind of stream: a 5.1 AC-3 with a tone in each channel, a stereo AC-3,
// MPEG audio and LPCM, all with sync marks; subtitles in two languages (the French with some cues forced),
// a forced-only stream and one whose cues end only when the next one starts. Its MKV keeps all of
// them as the disc has them, and FFmpeg and mpv read every track without a word of complaint.
TEST_F(KeptTracks, EveryKindOfStreamOfATitleInOneMkv)
{
    const test::ConverterRun run = Convert("tracks-ntsc", {"--profile", "mkv_h264"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, 719);
    ExpectTracks(file, {{"audio", "ac3", "eng", "English — AC-3 5.1", true, false},
                        {"audio", "ac3", "eng", "English — AC-3 2.0", false, false},
                        {"audio", "mp2", "ger", "German — MPEG 2.0", false, false},
                        {"audio", "flac", "fre", "French — LPCM 2.0", false, false},
                        {"subtitle", "dvd_subtitle", "eng", "English", false, false},
                        {"subtitle", "dvd_subtitle", "fre", "French", false, false},
                        {"subtitle", "dvd_subtitle", "fre", "French — Forced", true, true},
                        {"subtitle", "dvd_subtitle", "ger", "German", false, false}});
    const auto audio = file.OfType("audio");
    const auto subtitles = file.OfType("subtitle");
    ASSERT_EQ(audio.size(), 4u);
    ASSERT_EQ(subtitles.size(), 4u);
    EXPECT_TRUE(IsPartOf(audio[0]->bytes, DiscStreamBytes("tracks-ntsc", 0x80))) << "the 5.1 AC-3";
    EXPECT_TRUE(IsPartOf(audio[1]->bytes, DiscStreamBytes("tracks-ntsc", 0x81))) << "the stereo AC-3";
    EXPECT_TRUE(IsPartOf(audio[2]->bytes, DiscStreamBytes("tracks-ntsc", 0x1c2))) << "the MPEG audio";
    for (int a = 0; a < 4; ++a) ExpectInSync(file, 30, 15, a, 24);
    EXPECT_NEAR(MedianTone(*audio[3]), 770, 20) << "the LPCM, lossless";
    // Each channel of the 5.1 copy holds its own tone, loudest there.
    const std::vector<double> tones = {300, 500, 700, 60, 900, 1100};
    const std::vector<test::ChannelLevels> channels = test::ToneLevels(run.file, tones);
    ASSERT_EQ(channels.size(), 6u);
    for (size_t c = 0; c < 6; ++c) {
        for (size_t t = 0; t < 6; ++t) {
            if (t != c) EXPECT_GT(channels[c].toneAmplitudes[c], 4 * channels[c].toneAmplitudes[t]) << "channel " << c;
        }
    }
    ExpectCues(*subtitles[0], 24, 0, 24, 100, 179);
    ExpectCues(*subtitles[1], 24, 0, 24, 380, 459);
    // The cues the disc forces, as it forces them.
    ASSERT_EQ(subtitles[1]->cues.size(), 4u);
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(subtitles[1]->cues[c].forced, c == 1 || c == 3) << "cue " << c;
    ASSERT_EQ(subtitles[2]->cues.size(), 2u);
    EXPECT_TRUE(subtitles[2]->cues[0].forced && subtitles[2]->cues[1].forced);
    // Cues without an end of their own: each one shows until the next one starts.
    const auto& chained = subtitles[3]->cues;
    ASSERT_EQ(chained.size(), 4u);
    for (size_t c = 0; c + 1 < chained.size(); ++c) {
        EXPECT_NEAR(chained[c].startS, 0.5 + 5.0 * static_cast<double>(c), 0.034);
        EXPECT_NEAR(chained[c].endS, chained[c + 1].startS, 0.034);
    }
    ASSERT_EQ(file.chapters.size(), 2u);
    EXPECT_NEAR(file.chapters[1].startS, 12.0, 0.05);

    // FFmpeg decodes every picture and sound frame without an error; mpv plays the file through
    // with each track chosen.
    const Ran ffmpeg = RunProgram("ffmpeg", {"-v", "error", "-nostdin", "-i", QString::fromStdString(run.file), "-map", "0:v",
                                             "-map", "0:a", "-f", "null", "-"});
    EXPECT_EQ(ffmpeg.exitCode, 0);
    EXPECT_EQ(ffmpeg.output + ffmpeg.errors, "");
    for (const char* choice : {"--aid=1", "--aid=3", "--aid=4", "--sid=1", "--sid=4"}) {
        const Ran mpv = RunProgram("mpv", {"--no-config", "--vo=null", "--ao=null", "--ao-null-untimed", "--untimed", "--msg-level=all=error",
                                           choice, QString::fromStdString(run.file)});
        EXPECT_EQ(mpv.exitCode, 0) << choice << ": " << mpv.errors;
        EXPECT_EQ(mpv.output + mpv.errors, "") << choice;
    }

    // The MP4 of every sound track: AC-3 copied, the others AAC (the MPEG by the job's encoder,
    // the LPCM from its packets), all on the pictures; the stream the title starts with first.
    const test::ConverterRun mp4 = Convert("tracks-ntsc", {"--profile", "mp4_h264", "--audio", "all"});
    ASSERT_EQ(mp4.exitCode, 0) << mp4.errors;
    const test::ProbedFile mp4File = test::Probe(mp4.file);
    ExpectTracks(mp4File, {{"audio", "aac", "ger", nullptr, false, false},
                           {"audio", "ac3", "eng", nullptr, true, false},
                           {"audio", "ac3", "eng", nullptr, false, false},
                           {"audio", "aac", "fre", nullptr, false, false}});
    for (int a = 0; a < 4; ++a) ExpectInSync(mp4File, 30, 15, a, 24);
    EXPECT_NEAR(MedianTone(*mp4File.OfType("audio")[3]), 770, 20);

    // Forced only: just the cues the disc forces.
    const test::ConverterRun forced = Convert("tracks-ntsc", {"--profile", "mkv_h264", "--subtitles", "1", "--forced-only"});
    ASSERT_EQ(forced.exitCode, 0) << forced.errors;
    const test::ProbedFile forcedFile = test::Probe(forced.file);
    const auto kept = forcedFile.OfType("subtitle");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0]->forced);
    ASSERT_EQ(kept[0]->cues.size(), 2u);
    EXPECT_NEAR(kept[0]->cues[0].startS, 5.5, 0.034);
    EXPECT_NEAR(kept[0]->cues[1].startS, 15.5, 0.034);
}

// HandBrakeCLI as the peer on the same disc (every sound track, every subtitle, MKV): the same
// tracks in the same languages, and every cue at the same time from each file's first picture.
TEST_F(KeptTracks, TheSameTracksAndCuesAsHandBrakes)
{
    const test::ConverterRun ours = Convert("tracks-ntsc", {"--profile", "mkv_h264"});
    ASSERT_EQ(ours.exitCode, 0) << ours.errors;
    const QString peerFile = home.path() + "/handbrake.mkv";
    const Ran peer = RunProgram("HandBrakeCLI", {"-i", QString::fromStdString(test::DiscPath("tracks-ntsc")), "-t", "1",
                                                 "--all-audio", "--all-subtitles", "-E", "copy", "-f", "av_mkv", "-e",
                                                 "x264", "--encoder-preset", "ultrafast", "-o", peerFile});
    ASSERT_EQ(peer.exitCode, 0) << peer.errors;
    const test::ProbedFile a = test::Probe(ours.file);
    const test::ProbedFile b = test::Probe(peerFile.toStdString());
    ASSERT_TRUE(a.ok && b.ok && a.Video() && b.Video());
    for (const char* type : {"audio", "subtitle"}) {
        const auto mine = a.OfType(type);
        const auto theirs = b.OfType(type);
        ASSERT_EQ(mine.size(), theirs.size()) << type;
        for (size_t t = 0; t < mine.size(); ++t) EXPECT_EQ(mine[t]->language, theirs[t]->language) << type << " " << t;
    }
    const double ourStart = a.Video()->frameTimesS.empty() ? 0 : *std::min_element(a.Video()->frameTimesS.begin(), a.Video()->frameTimesS.end());
    const double peerStart = b.Video()->frameTimesS.empty() ? 0 : *std::min_element(b.Video()->frameTimesS.begin(), b.Video()->frameTimesS.end());
    const auto mine = a.OfType("subtitle");
    const auto theirs = b.OfType("subtitle");
    for (size_t t = 0; t < mine.size(); ++t) {
        SCOPED_TRACE("subtitle " + std::to_string(t));
        // The peer leaves out a last cue that never ends; every cue it has, we have at its time.
        ASSERT_GE(mine[t]->cues.size(), theirs[t]->cues.size());
        for (size_t c = 0; c < theirs[t]->cues.size(); ++c) {
            EXPECT_NEAR(mine[t]->cues[c].startS - ourStart, theirs[t]->cues[c].startS - peerStart, 0.034) << "cue " << c;
            EXPECT_NEAR(mine[t]->cues[c].endS - mine[t]->cues[c].startS, theirs[t]->cues[c].endS - theirs[t]->cues[c].startS, 0.034);
        }
    }
}

}  // namespace
}  // namespace quarn
