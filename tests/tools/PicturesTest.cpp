// The pictures of real discs through the command-line converter: film with repeat-field flags,
// hard-telecined film, interlaced NTSC and PAL video, a still cell. Each output is probed for
// its picture numbers (the discs' barcode), checked with FFmpeg's idet for combing and compared
// with the progressive source by SSIM, beside ffmpeg's own bwdif at the same settings.

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/ConverterRun.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PictureNumbers.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

const QString kXvid720 = QString::fromUtf8("XviD AVI 高清晰度视频 (720x480)");

// Runs a program; its standard output and error together.
std::string Capture(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(300000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll().toStdString();
}

// How many pictures FFmpeg's idet (multi-frame) takes for interlaced, and in all.
struct Idet {
    int interlaced = -1;
    int total = 0;
};

Idet Interlacing(const std::string& file)
{
    const std::string log = Capture("ffmpeg", {"-hide_banner", "-nostdin", "-i", QString::fromStdString(file), "-map",
                                               "0:v", "-vf", "idet", "-f", "null", "-"});
    const QRegularExpression line("Multi frame detection: TFF:\\s*(\\d+) BFF:\\s*(\\d+) Progressive:\\s*(\\d+) "
                                  "Undetermined:\\s*(\\d+)");
    Idet result;
    auto match = line.globalMatch(QString::fromStdString(log));
    while (match.hasNext()) {
        const auto m = match.next();
        result.interlaced = m.captured(1).toInt() + m.captured(2).toInt();
        result.total = result.interlaced + m.captured(3).toInt() + m.captured(4).toInt();
    }
    return result;
}

// Mean SSIM of a file's pictures against the reference's, picture by picture, at the file's size.
double Ssim(const std::string& file, const std::string& reference)
{
    const test::ProbedFile probed = test::Probe(file);
    if (!probed.Video()) return -1;
    const QString graph = QString("[1:v]scale=%1:%2:flags=bicubic,setpts=N/TB[r];[0:v]setpts=N/TB[o];[o][r]ssim=shortest=1")
                              .arg(probed.Video()->width)
                              .arg(probed.Video()->height);
    const std::string log = Capture("ffmpeg", {"-hide_banner", "-nostdin", "-i", QString::fromStdString(file), "-i",
                                               QString::fromStdString(reference), "-lavfi", graph, "-f", "null", "-"});
    const auto m = QRegularExpression("All:([0-9.]+)").match(QString::fromStdString(log));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

class Pictures : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // Converts a title; the file written ("" when none).
    std::string Convert(const std::string& disc, int title, QStringList extra = {})
    {
        const test::ConverterRun run = test::RunConverter(QUARN_CONVERT, home.path(), home.path() + "/out" + QString::number(++runs),
                                                          QStringList{"--title", QString::number(title)} + extra, disc);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run.file;
    }
    static std::string Reference(const std::string& disc, int title)
    {
        return test::DiscPath(disc) + "/ref/title" + std::to_string(title) + ".mkv";
    }
    // ffmpeg with bwdif on the frames-th pictures of the disc's VOB from first, at the Pocket PC
    // defaults (XviD 320x240 at 512 kbit/s).
    std::string FfmpegBwdif(const std::string& disc, int first, int frames)
    {
        const std::string out = home.path().toStdString() + "/ffmpeg-" + disc + ".avi";
        const QString pick = QString("bwdif=mode=send_frame:deint=interlaced,select='between(n\\,%1\\,%2)',setpts=N/FRAME_RATE/TB")
                                 .arg(first)
                                 .arg(first + frames - 1);
        int exit = -1;
        Capture("ffmpeg", {"-hide_banner", "-nostdin", "-y", "-i",
                           QString::fromStdString(test::DiscPath(disc) + "/VIDEO_TS/VTS_01_1.VOB"), "-vf", pick, "-an",
                           "-c:v", "libxvid", "-s", "320x240", "-b:v", "512k", "-g", "150", "-f", "avi",
                           QString::fromStdString(out)},
                &exit);
        EXPECT_EQ(exit, 0);
        return out;
    }

    QTemporaryDir home;
    int runs = 0;
};

using test::ExpectEveryPictureOnce;

// Film keeps every one of its frames at its own rate, stored with pulldown flags or telecined
// (in either direction of the cadence, from any of its phases), in the 320x240 AVI, the PSP's
// MP4 and the 720x480 AVI; a range holds its seconds of film.
TEST_F(Pictures, FilmKeepsEveryFrameAtItsOwnRate)
{
    struct Case {
        int title;
        QStringList options;
        int first, last;
    };
    const Case cases[] = {
        {1, {}, 0, 191},
        {2, {}, 0, 191},
        {1, {"--edition", "3"}, 0, 191},
        {2, {"--edition", "0", "--profile", kXvid720}, 0, 191},
        {1, {"--from", "00:00:02", "--to", "00:00:06"}, 48, 143},
        {2, {"--from", "00:00:02", "--to", "00:00:06"}, 48, 143},
        // Other phases of the telecine cadence, where the combing shows most.
        {6, {"--edition", "0", "--profile", kXvid720}, 0, 187},
        {7, {"--edition", "0", "--profile", kXvid720}, 1, 188},
        {8, {"--edition", "0", "--profile", kXvid720}, 3, 190},
        {6, {}, 0, 187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "title " << c.title << " " << c.options.join(' ').toStdString());
        const std::string file = Convert("pictures-ntsc", c.title, c.options);
        const test::ProbedFile probed = test::Probe(file);
        ASSERT_TRUE(probed.Video()) << file;
        EXPECT_NEAR(probed.Video()->frameRate, 24000.0 / 1001, 0.01);
        const std::vector<int>& codes = probed.Video()->frameCodes;
        if (c.options.contains("--from")) {
            // The range's seconds of film, a frame either way, none left out or doubled.
            ASSERT_FALSE(codes.empty());
            EXPECT_NEAR(codes.front(), c.first, 1);
            EXPECT_NEAR(codes.back(), c.last, 1);
            ExpectEveryPictureOnce(codes, codes.front(), codes.back());
        } else {
            ExpectEveryPictureOnce(codes, c.first, c.last);
        }
        const Idet idet = Interlacing(file);
        EXPECT_EQ(idet.interlaced, 0) << "of " << idet.total;
    }
}

// Interlaced video comes out clean (no combed pictures) and at least as close to its
// progressive source as ffmpeg's bwdif makes it, every picture kept; without deinterlacing
// (--deinterlace off) it is combed, which shows the check can fail.
TEST_F(Pictures, InterlacedVideoIsDeinterlacedInEveryPicture)
{
    struct Case {
        std::string disc;
        int title;
        int pictures;
        int firstInVob;  // where the title's pictures start in the disc's VOB
    };
    for (const Case& c : {Case{"pictures-ntsc", 3, 240, 192 + 240}, Case{"interlaced-pal", 1, 200, 0}}) {
        SCOPED_TRACE(c.disc);
        const std::string small = Convert(c.disc, c.title);
        const std::string large = Convert(c.disc, c.title, {"--edition", "0", "--profile", kXvid720});
        for (const std::string& file : {small, large}) {
            const test::ProbedFile probed = test::Probe(file);
            ASSERT_TRUE(probed.Video()) << file;
            ExpectEveryPictureOnce(probed.Video()->frameCodes, 0, c.pictures - 1);
            const Idet idet = Interlacing(file);
            EXPECT_LE(idet.interlaced * 50, idet.total) << file;  // at most 2 %
        }
        const double ours = Ssim(small, Reference(c.disc, c.title));
        const double ffmpeg = Ssim(FfmpegBwdif(c.disc, c.firstInVob, c.pictures), Reference(c.disc, c.title));
        EXPECT_GE(ours, ffmpeg - 0.003) << "ffmpeg with bwdif: " << ffmpeg;

        // (PAL's 576 lines scaled to 480 mix the fields: only NTSC shows its combing there.)
        if (c.disc == "pictures-ntsc") {
            const Idet combed = Interlacing(Convert(c.disc, c.title, {"--edition", "0", "--profile", kXvid720, "--deinterlace", "off"}));
            EXPECT_GT(combed.interlaced * 2, combed.total);
        }
        const Idet forced = Interlacing(Convert(c.disc, c.title, {"--edition", "0", "--profile", kXvid720, "--deinterlace", "on"}));
        EXPECT_LE(forced.interlaced * 50, forced.total);
    }
}

// A title that changes from hard-telecined film to interlaced video comes out clean throughout
// and keeps every picture of the video: the title is seen to mix film and video before the
// run, and written at 29.97 (at the film's 23.976 the video lost one picture in five).
TEST_F(Pictures, FilmThenVideoComesOutCleanWithEveryVideoPicture)
{
    for (const QStringList& options : {QStringList{"--edition", "0", "--profile", kXvid720}, QStringList{}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const std::string file = Convert("pictures-ntsc", 4, options);
        const test::ProbedFile probed = test::Probe(file);
        ASSERT_TRUE(probed.Video());
        EXPECT_NEAR(probed.Video()->durationS, 8.0, 0.2);
        EXPECT_NEAR(probed.Video()->frameRate, 30000.0 / 1001, 0.01);
        // The barcode counts the disc's pictures: the video half is 120 to 239.
        const std::vector<int>& codes = probed.Video()->frameCodes;
        const std::set<int> shown(codes.begin(), codes.end());
        int missing = 0;
        for (int code = 120; code <= 239; ++code) missing += shown.count(code) == 0;
        EXPECT_EQ(missing, 0) << "of the video half's 120 pictures";
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << "in order";
        const Idet idet = Interlacing(file);
        EXPECT_LE(idet.interlaced * 50, idet.total) << "of " << idet.total;  // at most 2 %
    }
}

// Film with pulldown flags, then interlaced video, then film again, in one title: written at 29.97
// so that every picture the disc shows stays (the film's repeated as the disc shows them), none
// out of order, none combed; at the film's 23.976 the video lost one picture in five.
TEST_F(Pictures, FilmBetweenVideoKeepsEveryPicture)
{
    for (const QStringList& options : {QStringList{}, QStringList{"--edition", "3"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const std::string file = Convert("pictures-ntsc", 9, options);
        const test::ProbedFile probed = test::Probe(file);
        ASSERT_TRUE(probed.Video()) << file;
        EXPECT_NEAR(probed.Video()->frameRate, 30000.0 / 1001, 0.01);
        const std::vector<int>& codes = probed.Video()->frameCodes;
        std::set<int> shown(codes.begin(), codes.end());
        for (const auto& [first, last] : {std::pair{0, 95}, std::pair{1000, 1119}, std::pair{2000, 2095}}) {
            int missing = 0;
            for (int code = first; code <= last; ++code) missing += shown.count(code) == 0;
            EXPECT_EQ(missing, 0) << "of " << first << ".." << last;
        }
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << "in order";
        EXPECT_NEAR(probed.Video()->durationS, 12.0, 0.2);
        const Idet idet = Interlacing(file);
        EXPECT_LE(idet.interlaced * 50, idet.total) << "of " << idet.total;
    }
}

// A still cell's picture is in the file for its still time; an AVI's pictures start at 0 and
// follow each other one frame period apart.
TEST_F(Pictures, AStillCellIsHeldAndPicturesStartAtZero)
{
    const std::string file = Convert("pictures-ntsc", 5);
    const test::ProbedFile probed = test::Probe(file);
    ASSERT_TRUE(probed.Video());
    std::map<int, int> shown;
    for (int code : probed.Video()->frameCodes) ++shown[code];
    EXPECT_NEAR(shown[0], 60, 2) << "the still's picture, held 2 s at 29.97";
    for (int i = 1; i <= 150; ++i) EXPECT_EQ(shown[i], 1) << i;

    const std::string film = Convert("pictures-ntsc", 1);
    const std::string packets = Capture("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=pts",
                                                    "-of", "csv=p=0", QString::fromStdString(film)});
    EXPECT_EQ(packets.substr(0, 6), "0\n1\n2\n") << packets.substr(0, 40);
}

}  // namespace
}  // namespace quarn
