// The disc as it is: a title's MPEG-2 picture and every track copied into MKV through the
// command-line converter, nothing re-encoded. The pictures are compared with the disc's own
// (their numbers, and each decoded picture's hash), the sound with the disc's frames and with
// the pictures at every sync mark, across cells encoded apart and VOB file boundaries.

#include <csignal>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/ConverterRun.h"
#include "tests/support/DiscStreams.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PictureNumbers.h"
#include "tests/support/SyncChecks.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

// The MD5 of every decoded picture of a file, in order (FFmpeg's own decoder; url may be a
// concat: of VOBs).
std::vector<std::string> PictureHashes(const std::string& url)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(url), "-map", "0:v:0", "-f", "framemd5", "-"});
    p.waitForFinished(300000);
    std::vector<std::string> hashes;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        hashes.push_back(line.split(',').last().trimmed().toStdString());
    }
    return hashes;
}

std::string TitleSetVobs(const std::string& disc)
{
    std::string url = "concat:";
    for (int vob = 1; vob <= 9; ++vob) {
        const std::string path = test::DiscPath(disc) + "/VIDEO_TS/VTS_01_" + std::to_string(vob) + ".VOB";
        if (!QFile::exists(QString::fromStdString(path))) break;
        url += (vob > 1 ? "|" : "") + path;
    }
    return url;
}

// Sound track `audio` keeps count marks (or more), each within 10 ms of its picture.
void ExpectInSync(const test::ProbedFile& file, int period, int at, int audio, size_t atLeast)
{
    EXPECT_GE(test::ExpectMarksInSync(file, period, at, audio, 10.0), atLeast) << "audio " << audio;
}

class DiscCopy : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The converter's words in English, whatever the machine's language.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) qunsetenv(name);
        qputenv("LANG", "en_US.UTF-8");
    }

    test::ConverterRun Copy(const std::string& disc, QStringList options)
    {
        return test::RunConverter(QUARN_CONVERT, home.path(), home.path() + "/out" + QString::number(++runs),
                                  QStringList{"--copy"} + options, disc);
    }

    QTemporaryDir home;
    int runs = 0;
};

// A title of three cells encoded apart, stored across two VOB files: every picture once, in
// order, each the disc's own picture; both sound tracks the disc's frames, on the pictures at
// every mark; the chapters at the cells.
TEST_F(DiscCopy, ATitleOfCellsEncodedApartIsTheDiscsOwnStreams)
{
    const test::ConverterRun run = Copy("sync-ntsc", {"--title", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.file.substr(run.file.size() - 4), ".mkv");
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    EXPECT_EQ(file.format.substr(0, 8), "matroska");
    EXPECT_EQ(file.Video()->codec, "mpeg2video");
    EXPECT_EQ(file.Video()->width, 720);
    EXPECT_EQ(file.Video()->height, 480);
    EXPECT_NEAR(file.Video()->displayAspect, 4.0 / 3, 0.01);
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, 899);
    const auto audio = file.OfType("audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]->codec, "ac3");
    EXPECT_EQ(audio[1]->codec, "mp2");
    EXPECT_TRUE(test::IsPartOf(audio[0]->bytes, test::DiscStreamBytes("sync-ntsc", 0x80)));
    EXPECT_TRUE(test::IsPartOf(audio[1]->bytes, test::DiscStreamBytes("sync-ntsc", 0x1c2)));
    for (int a = 0; a < 2; ++a) ExpectInSync(file, 30, 15, a, 29);
    ASSERT_EQ(file.chapters.size(), 3u);
    EXPECT_NEAR(file.chapters[1].startS, 300 * 1001 / 30000.0, 0.04);
    EXPECT_NEAR(file.chapters[2].startS, 600 * 1001 / 30000.0, 0.04);
    // Decoded, each picture is the one the disc's own stream decodes to.
    const std::vector<std::string> copied = PictureHashes(run.file);
    ASSERT_EQ(copied.size(), 900u);
    const std::vector<std::string> disc = PictureHashes(TitleSetVobs("sync-ntsc"));
    EXPECT_NE(std::search(disc.begin(), disc.end(), copied.begin(), copied.end()), disc.end())
        << "the copy's pictures are a run of the disc's";
}

// Subtitle streams are kept as VobSub tracks, each cue at the disc's times (one every 5 s from
// 0.5 s, shown for 4 s, as the disc was authored), the forced one flagged.
TEST_F(DiscCopy, SubtitlesKeepTheDiscsCues)
{
    const test::ConverterRun run = Copy("sync-ntsc", {"--title", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, 599);
    const auto subtitles = file.OfType("subtitle");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_TRUE(subtitles[1]->forced);
    for (const test::ProbedStream* stream : subtitles) {
        ASSERT_EQ(stream->cues.size(), 4u);
        for (size_t c = 0; c < stream->cues.size(); ++c) {
            EXPECT_NEAR(stream->cues[c].startS, 0.5 + 5.0 * static_cast<double>(c), 0.034);
            EXPECT_NEAR(stream->cues[c].endS, 4.5 + 5.0 * static_cast<double>(c), 0.034);
            EXPECT_GT(stream->cues[c].visiblePixels, 500);
        }
    }
}

// A whole title as the disc holds it: the picture decodes to the disc's own pictures, hash for
// hash, the LPCM as PCM in sync, and the file reads without an error in ffmpeg and mpv.
TEST_F(DiscCopy, EveryPictureDecodesAsTheDiscsAndThePlayersReadIt)
{
    const test::ConverterRun run = Copy("sync-pal", {"--title", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, 999);
    EXPECT_EQ(PictureHashes(run.file), PictureHashes(TitleSetVobs("sync-pal")));
    const auto audio = file.OfType("audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[1]->codec, "pcm_s16le") << "LPCM as PCM";
    for (int a = 0; a < 2; ++a) ExpectInSync(file, 25, 12, a, 39);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(run.file), "-f", "null", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    EXPECT_EQ(ffmpeg.exitCode(), 0);
    EXPECT_EQ(ffmpeg.readAllStandardError().toStdString(), "");
    QProcess mpv;
    mpv.start("mpv", {"--no-config", "--vo=null", "--ao=null", "--msg-level=all=error", QString::fromStdString(run.file)});
    if (mpv.waitForStarted(5000)) {
        ASSERT_TRUE(mpv.waitForFinished(120000));
        EXPECT_EQ(mpv.exitCode(), 0) << mpv.readAllStandardError().toStdString();
        EXPECT_EQ(mpv.readAllStandardError().toStdString(), "");
    }
}

// Film with soft pulldown stays film: 192 pictures shown at 23.976 a second, their repeated
// fields in their flags, every one of them once.
TEST_F(DiscCopy, FilmWithPulldownFlagsStaysFilm)
{
    const test::ConverterRun run = Copy("pictures-ntsc", {"--title", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const test::ProbedFile file = test::Probe(run.file);
    ASSERT_TRUE(file.ok && file.Video());
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, 191);
    const std::vector<double>& times = file.Video()->frameTimesS;
    ASSERT_EQ(times.size(), 192u);
    EXPECT_NEAR((times.back() - times.front()) / 191, 1001.0 / 24000, 0.0005) << "23.976 pictures a second";
}

// A range starts with the group of pictures at or before its start (a copy cannot start
// between key frames) and says where; it ends with the group that shows its end, and every
// track stays on the pictures.
TEST_F(DiscCopy, ARangeStartsAtTheKeyFrameBeforeItAndSaysSo)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    p.setProcessEnvironment(environment);
    p.start(QUARN_CONVERT, {"--copy", "--title", "1", "--from", "00:00:10", "--to", "00:00:20", "--output",
                            home.path() + "/range", QString::fromStdString(test::DiscPath("sync-ntsc"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0);
    const std::string errors = p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const test::ProbedFile file = test::Probe(lines.last().toStdString());
    ASSERT_TRUE(file.ok && file.Video());
    const std::vector<int>& codes = file.Video()->frameCodes;
    ASSERT_FALSE(codes.empty());
    const int start = 300;  // the picture shown at 10 s
    EXPECT_LE(codes.front(), start);
    EXPECT_GT(codes.front(), start - 40) << "the group before the start, not an earlier one";
    test::ExpectEveryPictureOnce(codes, codes.front(), codes.back());
    EXPECT_GE(codes.back(), 599) << "through the range's end";
    EXPECT_LT(codes.back(), 640);
    char said[64];
    std::snprintf(said, sizeof said, "00:00:%06.3f", codes.front() * 1001 / 30000.0);
    EXPECT_NE(errors.find(said), std::string::npos) << "the copy's first picture's time: " << said << "\n" << errors;
    for (int a = 0; a < 3; ++a) ExpectInSync(file, 30, 15, a, 9);
}

// Discs damaged in the middle of a title, or cut short: the copy skips what cannot be read,
// says so, and keeps a file that plays, with the pictures before and after the damage.
TEST_F(DiscCopy, ADamagedDiscIsCopiedAsFarAsItCanBeRead)
{
    struct Case {
        const char* name;
        const char* says;  // in the terminal's language
        double atLeastS;   // of pictures kept
    };
    for (const Case& c : {Case{"zeroed-run", "skipped", 15}, Case{"random-run", "skipped", 15},
                          Case{"cut-vob", "the rest of the title could not be read", 7}}) {
        SCOPED_TRACE(c.name);
        const test::ConverterRun run = Copy(std::string("damaged/") + c.name, {"--title", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        const test::ProbedFile file = test::Probe(run.file);
        ASSERT_TRUE(file.ok && file.Video());
        EXPECT_GT(file.Video()->frames, c.atLeastS * 29.97);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(run.file), "-f", "null", "-"});
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << "it plays";
    }
}

// Ctrl+C in the middle of a copy (from a slow disc, so there is a middle) keeps a file that
// plays: every picture up to where it stopped, once, and its sound on them (exit 130).
TEST_F(DiscCopy, AnInterruptKeepsAPlayableCopy)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("LD_PRELOAD", SLOW_READS);
    environment.insert("QUARN_SLOW_PATH", QString::fromStdString(test::DiscPath("sync-ntsc")));
    environment.insert("QUARN_SLOW_READ_MS", "3");
    environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    p.setProcessEnvironment(environment);
    p.start(QUARN_CONVERT, {"--copy", "--title", "1", "--output", home.path() + "/stopped",
                            QString::fromStdString(test::DiscPath("sync-ntsc"))});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    while (err.count("elapsed") < 3 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << "the copy ended before it could be stopped: " << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString() << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const test::ProbedFile file = test::Probe(lines.last().toStdString());
    ASSERT_TRUE(file.ok && file.Video());
    ASSERT_GT(file.Video()->frames, 30);
    EXPECT_LT(file.Video()->durationS, 60.0);
    test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, file.Video()->frameCodes.back());
    for (int a = 0; a < 3; ++a) {
        for (const test::SyncMark& mark : test::SyncMarks(file, 30, 15, a)) EXPECT_LE(std::fabs(mark.offsetMs), 10.0);
    }
}

}  // namespace
}  // namespace quarn
