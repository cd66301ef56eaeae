// The command-line converter as users run it: a separate process on the authored discs, its
// output files probed, its exit statuses checked.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/avutil.h>
}

#include "base/Edition.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PictureNumbers.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryBoundMb = 800;
#else
constexpr long kMemoryBoundMb = 250;
#endif

struct Result {
    int exit = -1;
    std::string out;
    std::string err;
    // The last line of standard output: the file written.
    std::string LastLine() const
    {
        const QStringList lines = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? std::string() : lines.last().toStdString();
    }
};

class QuarnConvert : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        // The program's own (Chinese) texts; a test that wants another language sets LANG.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) environment.remove(name);
        environment.insert("LANG", "zh_CN.UTF-8");
        output = home.path().toStdString() + "/out";
    }
    QProcess* Launch(const QStringList& args)
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(environment);
        p->start(QUARN_CONVERT, args);
        return p;
    }
    Result Run(QStringList args, int timeoutMs = 120000)
    {
        std::unique_ptr<QProcess> p(Launch(args));
        p->waitForFinished(timeoutMs);
        return Finish(*p);
    }
    static Result Finish(QProcess& p)
    {
        Result r;
        r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    QString Iso() const { return QString::fromStdString(test::DiscRoot() + "/menu-ntsc.iso"); }
    // The titles `--list --json` gives of a disc (a test failure when the listing fails).
    QJsonArray ListedTitles(const QString& disc)
    {
        const Result list = Run({"--list", "--json", disc});
        EXPECT_EQ(list.exit, 0) << list.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(list.out)).object()["titles"].toArray();
    }
    QString Out() const { return QString::fromStdString(output); }

    QTemporaryDir home;
    QProcessEnvironment environment;
    std::string output;
};

// --version: the program's version (the About box's and the update check's own), its edition,
// and the FFmpeg and libdvdnav it runs on; the conventional option forms convert as the old ones.
TEST_F(QuarnConvert, SaysItsVersionAndTakesTheConventionalOptionForms)
{
    const Result version = Run({"--version"});
    ASSERT_EQ(version.exit, 0) << version.err;
    const QStringList lines = QString::fromStdString(version.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << version.out;
    EXPECT_EQ(lines[0], "quarn-convert 2009.01.01") << "the version every part of the program shows";
    EXPECT_TRUE(lines[1].startsWith(QString("edition %1 ").arg(kBuildEditionIndex))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QString("FFmpeg ") + av_version_info())) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("libdvdnav ")) << lines[3].toStdString();
    const Result r = Run({"-t", "1", "--from=00:00:01", "--to=00:00:03", "--output=" + Out(), "--", Iso()});
    ASSERT_EQ(r.exit, 0) << r.err;
    const test::ProbedFile file = test::Probe(r.LastLine());
    ASSERT_TRUE(file.ok && file.Video());
    EXPECT_NEAR(file.Video()->durationS, 2.0, 0.1);
}

TEST_F(QuarnConvert, ListsTitlesAndStreamsAsTextAndJson)
{
    const Result text = Run({"--list", Iso()});
    ASSERT_EQ(text.exit, 0) << text.err;
    EXPECT_NE(text.out.find("Disc MENU_NTSC: 2 title(s)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("audio 1: fr MPEG1, 2 channel(s)"), std::string::npos) << text.out;

    const Result json = Run({"--list", "--json", Iso()});
    ASSERT_EQ(json.exit, 0) << json.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(root["disc_name"].toString(), "MENU_NTSC");
    EXPECT_EQ(root["version"].toInt(), 2) << "the shape a script checks";
    EXPECT_EQ(root["main_movie"].toInt(), 2) << "the title a run without --title converts";
    EXPECT_NE(text.out.find("Title 2: 00:01:00.0, 3 chapter(s), the main movie"), std::string::npos) << text.out;
    const QJsonArray titles = root["titles"].toArray();
    const QJsonArray manifest = test::DiscManifest("menu-ntsc")["titles"].toArray();
    ASSERT_EQ(titles.size(), manifest.size());
    for (int i = 0; i < titles.size(); ++i) {
        const QJsonObject t = titles[i].toObject();
        const QJsonObject m = manifest[i].toObject();
        EXPECT_EQ(t["number"].toInt(), i + 1);
        EXPECT_EQ(t["main_movie"].toBool(), i + 1 == 2);
        EXPECT_EQ(t["angles"].toInt(), 1);
        const QJsonObject video = t["video"].toObject();
        EXPECT_EQ(video["width"].toInt(), 720);
        EXPECT_EQ(video["height"].toInt(), 480);
        EXPECT_EQ(video["frame_rate"].toDouble(), 29.97);
        EXPECT_EQ(video["display_aspect"].toString(), "4:3");
        EXPECT_TRUE(video.contains("film") && video.contains("interlaced"));
        EXPECT_NEAR(t["duration_seconds"].toDouble(), m["duration_s"].toDouble(), 0.5);
        EXPECT_EQ(t["chapters"].toInt(), m["chapters_s"].toArray().size());
        const QJsonArray audio = t["audio"].toArray();
        ASSERT_EQ(audio.size(), 2);
        EXPECT_EQ(audio[0].toObject()["language"].toString(), "en");
        EXPECT_EQ(audio[0].toObject()["format"].toString(), "AC3");
        EXPECT_EQ(audio[1].toObject()["format"].toString(), "MPEG1");
        EXPECT_EQ(audio[1].toObject()["channels"].toInt(), 2);
        // Only the title that carries subtitles lists them.
        const QJsonArray subtitles = t["subtitles"].toArray();
        ASSERT_EQ(subtitles.size(), m["subtitles"].toArray().size());
        for (int s = 0; s < subtitles.size(); ++s) {
            EXPECT_EQ(subtitles[s].toObject()["language"].toString(), m["subtitles"][s]["language"].toString());
        }
    }
    const QJsonObject noAudio = QJsonDocument::fromJson(
        QByteArray::fromStdString(Run({"--list", "--json", QString::fromStdString(test::DiscPath("no-audio"))}).out)).object();
    EXPECT_EQ(noAudio["disc_name"].toString(), "no-audio") << "a folder without a label is named after itself";
    EXPECT_TRUE(noAudio["titles"].toArray()[0].toObject()["audio"].toArray().isEmpty());
}

TEST_F(QuarnConvert, ConvertsAWholeTitleARangeWithChosenStreamsAndAProfile)
{
    const Result whole = Run({"--title", "1", "--output", Out(), Iso()});
    ASSERT_EQ(whole.exit, 0) << whole.err;
    EXPECT_EQ(whole.LastLine(), output + "/MENU_NTSC_Title01.avi");
    const test::ProbedFile a = test::Probe(whole.LastLine());
    ASSERT_TRUE(a.ok);
    // A whole title is converted to its end, and the last progress line says so.
    EXPECT_NEAR(a.Video()->durationS, 12.0, 0.1);
    EXPECT_NE(whole.err.rfind("100.0% "), std::string::npos) << whole.err;
    EXPECT_EQ(a.Video()->width, 320);

    const Result range = Run({"--title", "2", "--from", "00:00:10", "--to", "00:00:16", "--audio", "1",
                              "--subtitle", "1", "--aspect", "pad", "--output", Out(), Iso()});
    ASSERT_EQ(range.exit, 0) << range.err;
    const test::ProbedFile b = test::Probe(range.LastLine());
    ASSERT_TRUE(b.ok);
    EXPECT_NEAR(b.Video()->durationS, 6.0, 1.0);
    EXPECT_NEAR(b.Audio()->toneHz, 880, 30);

    const Result psp = Run({"--edition", "3", "--profile", "PSP 视频 MPEG-4 (320x240)", "--title", "1", "--output",
                            Out(), Iso()});
    ASSERT_EQ(psp.exit, 0) << psp.err;
    EXPECT_EQ(psp.LastLine(), output + "/M4V10001.MP4") << "MPEG-4 PSP movies are named M4V";
    const test::ProbedFile c = test::Probe(psp.LastLine());
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.Video()->codec, "mpeg4");
    EXPECT_EQ(c.Video()->width, 320);
    EXPECT_TRUE(fs::exists(output + "/M4V10001.THM"));
}

// A profile is chosen by its key or by its name in either language, whatever the terminal's
// language; --list-profiles lists every edition's, in the terminal's language.
TEST_F(QuarnConvert, AProfileIsFoundByItsKeyOrItsNameInEitherLanguage)
{
    struct Case {
        const char* lang;
        const char* profile;
    };
    for (const Case& c : {Case{"zh_CN.UTF-8", "PSP 视频 MPEG-4 (320x240)"}, Case{"zh_CN.UTF-8", "PSP video MPEG-4 (320x240)"},
                          Case{"en_US.UTF-8", "PSP 视频 MPEG-4 (320x240)"}, Case{"en_US.UTF-8", "psp_mpeg4"}}) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.profile);
        environment.insert("LANG", c.lang);
        fs::remove_all(output);
        const Result r = Run({"--edition", "3", "--profile", c.profile, "--title", "1", "--from", "00:00:01", "--to",
                              "00:00:03", "--output", Out(), Iso()});
        ASSERT_EQ(r.exit, 0) << r.err;
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video());
        EXPECT_EQ(file.Video()->codec, "mpeg4") << "the MPEG-4 profile, not the edition's default H.264";
        EXPECT_EQ(file.Video()->width, 320);
    }

    environment.insert("LANG", "en_US.UTF-8");
    const Result english = Run({"--list-profiles"});
    ASSERT_EQ(english.exit, 0) << english.err;
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    EXPECT_FALSE(QString::fromStdString(english.out).contains(cjk)) << english.out;
    for (const char* line : {"3 PSP\n", "  psp_mpeg4          PSP video MPEG-4 (320x240)\n", "7 Pocket PC\n",
                             "  mp3_audio          MP3 audio\n",
                             "  wmv9_qvga          WMV (Windows Media 8 compatible) video (320x240)\n"}) {
        EXPECT_NE(english.out.find(line), std::string::npos) << line << english.out;
    }
    environment.insert("LANG", "zh_CN.UTF-8");
    const Result chinese = Run({"--list-profiles"});
    ASSERT_EQ(chinese.exit, 0) << chinese.err;
    EXPECT_NE(chinese.out.find("  psp_mpeg4          PSP 视频 MPEG-4 (320x240)\n"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("  wmv9_qvga          WMV (兼容 Windows Media 8) 视频 (320x240)\n"), std::string::npos)
        << chinese.out;

    // The Windows Media profiles are named by what they write: Windows Media 8 video.
    environment.insert("LANG", "en_US.UTF-8");
    fs::remove_all(output);
    const Result wmv = Run({"--edition", "6", "--profile", "WMV (Windows Media 8 compatible) video (320x240)", "--title",
                            "1", "--from", "00:00:01", "--to", "00:00:02", "--output", Out(), Iso()});
    ASSERT_EQ(wmv.exit, 0) << wmv.err;
    const test::ProbedFile written = test::Probe(wmv.LastLine());
    ASSERT_TRUE(written.ok && written.Video());
    EXPECT_EQ(written.Video()->codec, "wmv2");
    environment.insert("LANG", "zh_CN.UTF-8");

    // An unknown profile is refused with the edition's profiles, keys and names.
    const Result unknown = Run({"--edition", "3", "--profile", "PSP", "--title", "1", Iso()});
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_NE(unknown.err.find("psp_h264  PSP 视频 H.264 (480x272)"), std::string::npos) << unknown.err;
}

// An output folder whose name is not UTF-8 (a Latin-1 "café") is the folder named by those
// bytes: the file lands there and no look-alike folder appears.
TEST_F(QuarnConvert, AnOutputFolderNamedInOtherBytesIsThatFolder)
{
    const std::string parent = output + "/parent";
    fs::create_directories(parent);
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start("/bin/sh", {"-c", "exec \"$0\" --quiet --title 1 --from 00:00:01 --to 00:00:02 --output \"$1/$(printf 'caf\\351')\" \"$2\"",
                        QUARN_CONVERT, QString::fromStdString(parent), Iso()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const Result r = Finish(p);
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::string folder = parent + "/caf\xE9";
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator()), 1) << "one folder";
    EXPECT_TRUE(fs::exists(folder + "/MENU_NTSC_Title01.avi"));
}

// The two profiles for today's players, in every edition: an MP4 of the DVD's full height in
// square pixels, H.264 High 3.1 or HEVC, AAC stereo, with the chapters that play in the range
// (shifted to the file's start) and the disc's and the title's names.
TEST_F(QuarnConvert, TodaysProfilesWriteAnMp4WithChaptersInEveryEdition)
{
    for (int edition = 0; edition < kEditionCount; ++edition) {
        for (const char* key : {"mp4_h264", "mp4_h265"}) {
            SCOPED_TRACE(std::to_string(edition) + " " + key);
            fs::remove_all(output);
            const Result r = Run({"--edition", QString::number(edition), "--profile", key, "--title", "2", "--from",
                                  "00:00:17", "--to", "00:00:23", "--output", Out(), Iso()});
            ASSERT_EQ(r.exit, 0) << r.err;
            EXPECT_EQ(r.err.find("x265"), std::string::npos) << "no encoder's own report on the terminal: " << r.err;
            EXPECT_EQ(fs::path(r.LastLine()).extension(), ".mp4");
            const test::ProbedFile file = test::Probe(r.LastLine());
            ASSERT_TRUE(file.ok && file.Video() && file.Audio());
            const bool hevc = std::string(key) == "mp4_h265";
            EXPECT_EQ(file.Video()->codec, hevc ? "hevc" : "h264");
            if (!hevc) {
                EXPECT_EQ(file.Video()->profile, "High");
                EXPECT_EQ(file.Video()->level, 31);
            }
            EXPECT_EQ(file.Video()->width, 640);
            EXPECT_EQ(file.Video()->height, 480);
            EXPECT_EQ(file.Video()->sarNum, 1);
            EXPECT_EQ(file.Video()->sarDen, 1);
            EXPECT_EQ(file.Audio()->codec, "aac");
            EXPECT_EQ(file.Audio()->channels, 2);
            EXPECT_NEAR(file.Audio()->bitRate, 160000, 20000);
            // Chapter 2 starts about 20 s into the title: 3 s into the file.
            ASSERT_EQ(file.chapters.size(), 2u);
            EXPECT_EQ(file.chapters[0].title, "Chapter 1");
            EXPECT_EQ(file.chapters[0].startS, 0);
            EXPECT_EQ(file.chapters[1].title, "Chapter 2");
            EXPECT_NEAR(file.chapters[1].startS, 3.0, 0.5);
            EXPECT_NEAR(file.chapters[1].endS, 6.0, 0.1);
            EXPECT_EQ(file.tags.count("title") ? file.tags.at("title") : "", "MENU_NTSC - Title 2");
            EXPECT_EQ(file.tags.count("album") ? file.tags.at("album") : "", "MENU_NTSC");
        }
    }
}

// Every shipped profile of every edition through the converter, as a user picks it: the file
// holds the streams the profile promises (the sound-only profiles, keys "*_audio", a sound
// stream alone; every other a picture and a sound stream) and lasts as long as the range.
class QuarnConvertEveryProfile : public QuarnConvert, public testing::WithParamInterface<int> {};

TEST_P(QuarnConvertEveryProfile, WritesTheStreamsItPromises)
{
    const int edition = GetParam();
    const Result list = Run({"--list-profiles"});
    ASSERT_EQ(list.exit, 0) << list.err;
    // "N EDITION" heads each edition's block of "  key  name" lines.
    std::vector<std::string> keys;
    bool inEdition = false;
    for (const QString& line : QString::fromStdString(list.out).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(' ')) {
            inEdition = line.section(' ', 0, 0) == QString::number(edition);
        } else if (inEdition) {
            keys.push_back(line.trimmed().section(' ', 0, 0).toStdString());
        }
    }
    ASSERT_GE(keys.size(), 3u) << list.out;
    for (const std::string& key : keys) {
        SCOPED_TRACE("edition " + std::to_string(edition) + " " + key);
        fs::remove_all(output);
        const Result r = Run({"--edition", QString::number(edition), "--profile", QString::fromStdString(key), "--title",
                              "2", "--from", "00:00:17", "--to", "00:00:20", "--output", Out(), Iso()});
        ASSERT_EQ(r.exit, 0) << r.err;
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok) << r.LastLine();
        const bool soundOnly = key.ends_with("_audio");
        ASSERT_EQ(file.Video() != nullptr, !soundOnly);
        ASSERT_TRUE(file.Audio());
        EXPECT_GT(file.Audio()->rms, 0.01) << "the title's tone";
        if (key == "mkv_copy") {
            // The disc as it is: from the key frame at or before the start to the group that
            // shows the end (groups of 0.6 s).
            EXPECT_EQ(file.Video()->codec, "mpeg2video");
            for (double length : {file.Audio()->durationS, file.Video()->durationS}) {
                EXPECT_GE(length, 2.95);
                EXPECT_LE(length, 4.3);
            }
            continue;
        }
        EXPECT_NEAR(file.Audio()->durationS, 3.0, 0.25);
        if (!soundOnly) EXPECT_NEAR(file.Video()->durationS, 3.0, 0.25);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, QuarnConvertEveryProfile, testing::Range(0, kEditionCount));

// The disc whose pictures carry their numbers, whose two audio streams share the number 0 and
// whose titles carry different streams.
class QuarnConvertStreams : public QuarnConvert {
protected:
    QString Disc() const { return QString::fromStdString(test::DiscPath("streams-ntsc")); }
};

// Several titles in one run, the disc opened once: one file each, on a line each of standard
// output in the order asked, each the whole of its own title; "all" takes the titles of at
// least --min-length seconds.
TEST_F(QuarnConvertStreams, SeveralTitlesInOneRunWriteAFileEach)
{
    struct Case {
        QStringList titles;
        std::vector<int> written;
    };
    for (const Case& c : {Case{{"--title", "3,1"}, {3, 1}}, Case{{"--title", "1-2"}, {1, 2}},
                          Case{{"--title", "all"}, {1, 2}}, Case{{"--title", "all", "--min-length", "15"}, {1}},
                          Case{{"--title=all", "--min-length=5"}, {1, 2, 3}}}) {
        SCOPED_TRACE(c.titles.join(' ').toStdString());
        fs::remove_all(output);
        const Result r = Run(c.titles + QStringList{"--quiet", "--output", Out(), Disc()});
        ASSERT_EQ(r.exit, 0) << r.err;
        const QStringList files = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(files.size(), static_cast<qsizetype>(c.written.size())) << r.out;
        for (size_t i = 0; i < c.written.size(); ++i) {
            const int title = c.written[i];
            EXPECT_TRUE(files[static_cast<qsizetype>(i)].endsWith(QString("_Title%1.avi").arg(title, 2, 10, QChar('0'))));
            const test::ProbedFile file = test::Probe(files[static_cast<qsizetype>(i)].toStdString());
            ASSERT_TRUE(file.ok && file.Video());
            const int seconds = title == 1 ? 20 : title == 2 ? 10 : 8;
            test::ExpectEveryPictureOnce(file.Video()->frameCodes, 0, seconds * 30 - 1);
            EXPECT_EQ(file.Audio() != nullptr, title != 3) << "title 3 has no sound";
        }
        if (c.written.size() > 1) EXPECT_NE(r.err.find("Titles written: "), std::string::npos) << r.err;
    }
    const Result bad = Run({"--title", "2-1", Disc()});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("--title"), std::string::npos) << bad.err;
}

// For scripts: --progress json writes one JSON object a line on standard error, even with
// --quiet; each title's percent only goes up and the title ends with its state and its file;
// the run ends with the titles written. Standard output keeps its files, a line each.
TEST_F(QuarnConvertStreams, JsonProgressLinesParseAndEndEachTitleDone)
{
    const Result r = Run({"--progress", "json", "--quiet", "--title", "1,2", "--output", Out(), Disc()});
    ASSERT_EQ(r.exit, 0) << r.err;
    const QStringList files = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 2);
    std::vector<QJsonObject> lines;
    for (const QString& line : QString::fromStdString(r.err).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith('{')) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        lines.push_back(doc.object());
    }
    std::map<int, double> percent;
    std::vector<QString> ends;
    for (const QJsonObject& o : lines) {
        const QString state = o["state"].toString();
        const int title = o["title"].toInt();
        if (state == "converting") {
            EXPECT_GE(o["percent"].toDouble(), percent[title]) << "title " << title;
            percent[title] = o["percent"].toDouble();
            EXPECT_TRUE(o.contains("speed") && o.contains("left") && o.contains("position"));
        } else if (state == "done") {
            ends.push_back(o["file"].toString());
            EXPECT_EQ(percent[title], 100.0) << "title " << title;
        }
    }
    EXPECT_EQ(ends, (std::vector<QString>{files[0], files[1]}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["state"].toString(), "finished");
    EXPECT_EQ(lines.back()["written"].toArray().size(), 2);
}

// -o names the one file (the profile's extension added or checked, a taken name made _2);
// --name names each title's file from its fields.
TEST_F(QuarnConvertStreams, TheFilesAreNamedAsAsked)
{
    const QStringList range{"--from", "00:00:01", "--to", "00:00:02", "--quiet"};
    const QString film = Out() + "/film";
    const Result first = Run(range + QStringList{"-t", "1", "-o", film + ".avi", Disc()});
    ASSERT_EQ(first.exit, 0) << first.err;
    EXPECT_EQ(first.LastLine(), (film + ".avi").toStdString());
    const Result taken = Run(range + QStringList{"-t", "1", "-o", film, Disc()});
    ASSERT_EQ(taken.exit, 0) << taken.err;
    EXPECT_EQ(taken.LastLine(), (film + "_2.avi").toStdString()) << "never over an existing file";
    const Result wrong = Run(range + QStringList{"-t", "1", "-o", film + ".mkv", Disc()});
    EXPECT_EQ(wrong.exit, 2);
    EXPECT_NE(wrong.err.find("writes .avi files"), std::string::npos) << wrong.err;
    const Result named = Run(range + QStringList{"--title", "1,2", "--name", "{disc} {title:02} {lang}", "--output", Out(), Disc()});
    ASSERT_EQ(named.exit, 0) << named.err;
    EXPECT_EQ(named.out, (Out() + "/streams-ntsc 01 eng.avi\n" + Out() + "/streams-ntsc 02 eng.avi\n").toStdString());
    for (const QString& file : QString::fromStdString(named.out).split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(test::Probe(file.toStdString()).ok) << file.toStdString();
    }
}

TEST_F(QuarnConvertStreams, EachTitleListsOnlyTheStreamsItCarries)
{
    const Result r = Run({"--list", "--json", Disc()});
    ASSERT_EQ(r.exit, 0) << r.err;
    const QJsonArray titles = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["titles"].toArray();
    const QJsonArray manifest = test::DiscManifest("streams-ntsc")["titles"].toArray();
    ASSERT_EQ(titles.size(), 3);
    for (int i = 0; i < titles.size(); ++i) {
        const QJsonObject t = titles[i].toObject();
        const QJsonObject m = manifest[i].toObject();
        ASSERT_EQ(t["audio"].toArray().size(), m["audio"].toArray().size()) << "title " << i + 1;
        for (int a = 0; a < t["audio"].toArray().size(); ++a) {
            EXPECT_EQ(t["audio"][a]["language"].toString(), m["audio"][a]["language"].toString());
        }
        EXPECT_EQ(t["subtitles"].toArray().size(), m["subtitles"].toArray().size()) << "title " << i + 1;
        // To a tenth: NTSC's whole seconds of frames last 1.001 s.
        EXPECT_EQ(t["length"].toString(), QString("00:00:%1.0").arg(m["duration_s"].toInt(), 2, 10, QChar('0')));
    }
    const Result text = Run({"--list", Disc()});
    EXPECT_NE(text.out.find("Title 2: 00:00:10.0, 1 chapter(s)\n  audio 0: en AC3, 2 channel(s)\nTitle 3"),
              std::string::npos) << text.out;

    for (const QStringList& refused : {QStringList{"--title", "2", "--audio", "1"},
                                       QStringList{"--title", "3", "--audio", "0"},
                                       QStringList{"--title", "2", "--subtitle", "0"},
                                       QStringList{"--title", "1", "--from", "00:00:05", "--to", "00:00:22"}}) {
        const Result no = Run(refused + QStringList{"--output", Out(), Disc()});
        EXPECT_EQ(no.exit, 2) << refused.join(' ').toStdString() << no.err;
    }
}

// Every picture of the range, once and in order, with the chosen stream's tone alone from the
// start: the pictures' barcodes give their numbers in the title (29.97 a second).
TEST_F(QuarnConvertStreams, ConversionsHoldExactlyTheChosenRangeAndStream)
{
    struct Case {
        QStringList args;
        int firstFrame;
        int lastFrame;
        double toneHz;  // 0: no sound
    };
    for (const Case& c : {Case{{"--title", "1"}, 0, 599, 440},
                          Case{{"--title", "1", "--audio", "1"}, 0, 599, 660},
                          Case{{"--title", "1", "--audio", "1", "--from", "00:00:05", "--to", "00:00:15"}, 150, 449, 660},
                          Case{{"--title", "1", "--from", "00:00:12", "--to", "00:00:20"}, 360, 599, 440},
                          Case{{"--title", "2"}, 0, 299, 440},
                          Case{{"--title", "3"}, 0, 239, 0}}) {
        const std::string what = c.args.join(' ').toStdString();
        const Result r = Run(c.args + QStringList{"--output", Out(), Disc()});
        ASSERT_EQ(r.exit, 0) << what << "\n" << r.err;
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video()) << what;
        const std::vector<int>& codes = file.Video()->frameCodes;
        ASSERT_FALSE(codes.empty()) << what;
        EXPECT_NEAR(codes.front(), c.firstFrame, 1) << what;
        EXPECT_NEAR(codes.back(), c.lastFrame, 1) << what;
        int gaps = 0;
        for (size_t i = 1; i < codes.size(); ++i) gaps += codes[i] != codes[i - 1] + 1;
        EXPECT_EQ(gaps, 0) << what << ": every picture once, in order";
        if (c.toneHz == 0) {
            EXPECT_EQ(file.Audio(), nullptr) << what;
            continue;
        }
        ASSERT_NE(file.Audio(), nullptr) << what;
        const std::vector<double>& tones = file.Audio()->windowToneHz;
        ASSERT_GT(tones.size(), 10u) << what;
        // The first 50 ms hold the codec's start-up silence; from then on the tone alone.
        int wrong = 0;
        for (size_t i = 1; i < tones.size() - 1; ++i) wrong += std::abs(tones[i] - c.toneHz) > 30;
        EXPECT_EQ(wrong, 0) << what;
        EXPECT_NEAR(file.Audio()->durationS, file.Video()->durationS, 0.15) << what;
    }
}

TEST_F(QuarnConvertStreams, TheChosenSubtitleIsBurntInFromItsFirstCue)
{
    // Subtitle 0 is drawn near the top, subtitle 1 near the bottom; the first cue shows from
    // 0.5 s to 4.5 s.
    const QJsonArray tracks = test::DiscManifest("streams-ntsc")["titles"][0]["subtitles"].toArray();
    std::map<QString, test::ProbedFile> files;
    for (const QString& subtitle : {QString("off"), QString("0"), QString("1")}) {
        const Result r = Run({"--title", "1", "--subtitle", subtitle, "--from", "00:00:00", "--to", "00:00:03",
                              "--output", Out(), Disc()});
        ASSERT_EQ(r.exit, 0) << r.err;
        files[subtitle] = test::Probe(r.LastLine(), 1.0);
        ASSERT_TRUE(files[subtitle].ok && !files[subtitle].luma.empty());
    }
    // Output pixels (320x240 from 720x480) of an area that differ clearly from the plain file.
    auto differing = [&](const test::ProbedFile& f, const QJsonObject& area) {
        const test::ProbedFile& plain = files["off"];
        int count = 0;
        for (int y = area["y0"].toInt() / 2; y <= area["y1"].toInt() / 2; ++y)
            for (int x = area["x0"].toInt() * 4 / 9; x <= area["x1"].toInt() * 4 / 9; ++x)
                count += std::abs(f.luma[static_cast<size_t>(y) * 320 + x] - plain.luma[static_cast<size_t>(y) * 320 + x]) > 60;
        return count;
    };
    const QJsonObject top = tracks[0]["area"].toObject();
    const QJsonObject bottom = tracks[1]["area"].toObject();
    EXPECT_GT(differing(files["0"], top), 30);
    EXPECT_EQ(differing(files["0"], bottom), 0);
    EXPECT_GT(differing(files["1"], bottom), 30);
    EXPECT_EQ(differing(files["1"], top), 0);
}

// From a slow disc (each read waits 25 ms, as on a busy machine or a seeking drive) the first cue
// is in the picture it starts in, 0.5 s into the title (picture 15), and not in the one before:
// pictures let out while the reader was slow went before their subpicture was read.
TEST_F(QuarnConvertStreams, ASubtitleCueStartsOnItsPictureFromASlowDisc)
{
    environment.insert("LD_PRELOAD", SLOW_READS);
    environment.insert("QUARN_SLOW_PATH", Disc());
    environment.insert("QUARN_SLOW_READ_MS", "25");
    environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    std::map<QString, std::string> files;
    for (const QString& subtitle : {QString("off"), QString("0")}) {
        const Result r = Run({"--title", "1", "--subtitle", subtitle, "--from", "00:00:00", "--to", "00:00:02",
                              "--output", Out(), Disc()});
        ASSERT_EQ(r.exit, 0) << r.err;
        files[subtitle] = r.LastLine();
    }
    const QJsonObject top = test::DiscManifest("streams-ntsc")["titles"][0]["subtitles"][0]["area"].toObject();
    // Output pixels (320x240 from 720x480) of the cue's area that differ clearly from the plain file.
    auto differing = [&](double atS) {
        const test::ProbedFile plain = test::Probe(files["off"], atS);
        const test::ProbedFile cue = test::Probe(files["0"], atS);
        int count = 0;
        for (int y = top["y0"].toInt() / 2; y <= top["y1"].toInt() / 2; ++y)
            for (int x = top["x0"].toInt() * 4 / 9; x <= top["x1"].toInt() * 4 / 9; ++x)
                count += std::abs(cue.luma[static_cast<size_t>(y) * 320 + x] - plain.luma[static_cast<size_t>(y) * 320 + x]) > 60;
        return count;
    };
    EXPECT_EQ(differing(14 * 1001 / 30000.0), 0) << "picture 14, before the cue";
    EXPECT_GT(differing(15 * 1001 / 30000.0), 30) << "picture 15, the cue's first";
}

// Conversions started together into one folder each get a name of their own, and each file
// holds its own conversion whole.
TEST_F(QuarnConvertStreams, ConversionsStartedTogetherNeverShareAFile)
{
    const QStringList whole{"--title", "2"};
    const QStringList range{"--title", "2", "--from", "00:00:00", "--to", "00:00:05"};
    const std::vector<QStringList> runs{whole, range, whole, range};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : runs) processes.emplace_back(Launch(args + QStringList{"--output", Out(), Disc()}));
    std::set<std::string> paths;
    for (size_t i = 0; i < processes.size(); ++i) {
        ASSERT_TRUE(processes[i]->waitForFinished(120000));
        const Result r = Finish(*processes[i]);
        ASSERT_EQ(r.exit, 0) << r.err;
        paths.insert(r.LastLine());
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video()) << r.LastLine();
        const int frames = runs[i] == whole ? 300 : 150;
        EXPECT_EQ(file.Video()->frames, frames) << r.LastLine();
        EXPECT_EQ(file.Video()->frameCodes.back(), frames - 1) << r.LastLine();
    }
    EXPECT_EQ(paths.size(), runs.size()) << "every run names a file of its own";
}

// PSP movies started together, each into a folder of its own, share one counter: every run
// takes a number of its own, the stored counter ends after the highest, and the settings'
// lock, only ever held by live writers here, is never said to be taken over.
TEST_F(QuarnConvertStreams, PspRunsStartedTogetherTakeNumbersOfTheirOwn)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < 6; ++i) {
        processes.emplace_back(Launch({"--edition", QString::number(kPspEdition), "--title", "2", "--from", "00:00:00",
                                       "--to", "00:00:02", "--output", Out() + QString::number(i), Disc()}));
    }
    std::set<std::string> names;
    int highest = 0;
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(120000));
        const Result r = Finish(*process);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.err.find("took over"), std::string::npos) << r.err;
        const std::string name = fs::path(r.LastLine()).filename().string();
        ASSERT_TRUE(name.starts_with("MAQ")) << name;
        names.insert(name);
        highest = std::max(highest, std::stoi(name.substr(3)));
    }
    EXPECT_EQ(names.size(), 6u) << "six numbers";
    EXPECT_EQ(highest, 10006);
    const std::string_view product = kEditionRows[kPspEdition].productName;
    QSettings store(home.path() + "/config/Quarn/" + QString::fromUtf8(product.data(), static_cast<qsizetype>(product.size())) +
                        ".conf",
                    QSettings::IniFormat);
    EXPECT_EQ(store.value("Output/PSP File Number").toString().toStdString(), std::to_string(highest + 1));
}

// The Windows Media editions fit the picture as chosen, like the others: 16:9 into 320x240.
TEST_F(QuarnConvertStreams, WindowsMediaPadsAndCropsAsChosen)
{
    const QString wide = QString::fromStdString(test::DiscPath("pal-wide"));
    std::map<std::string, test::ProbedFile> files;
    for (const char* edition : {"5", "6", "7"}) {
        for (const char* aspect : {"stretch", "pad", "crop"}) {
            const Result r = Run({"--edition", edition, "--aspect", aspect, "--output", Out(), wide});
            ASSERT_EQ(r.exit, 0) << edition << aspect << r.err;
            files[std::string(edition) + aspect] = test::Probe(r.LastLine(), 2.0);
            ASSERT_TRUE(files[std::string(edition) + aspect].ok) << r.LastLine();
        }
    }
    // Mean difference of two pictures' luma (the same size).
    auto distance = [](const test::ProbedFile& a, const test::ProbedFile& b) {
        double sum = 0;
        for (size_t i = 0; i < a.luma.size() && i < b.luma.size(); ++i) sum += std::abs(a.luma[i] - b.luma[i]);
        return sum / static_cast<double>(a.luma.size());
    };
    for (const char* edition : {"5", "6"}) {
        SCOPED_TRACE(edition);
        const test::ProbedFile& pad = files[std::string(edition) + "pad"];
        ASSERT_EQ(pad.lumaWidth, 320);
        ASSERT_EQ(pad.lumaHeight, 240);
        // Black bars of 30 rows above and below the 320x180 picture.
        EXPECT_LT(pad.MeanLuma(0, 2, 320, 24), 20);
        EXPECT_LT(pad.MeanLuma(0, 214, 320, 24), 20);
        EXPECT_GT(pad.MeanLuma(0, 60, 320, 120), 40);
        // Each mode gives the picture the Pocket PC edition gives, not the stretched one.
        for (const char* mode : {"pad", "crop"}) {
            const double same = distance(files[std::string(edition) + mode], files[std::string("7") + mode]);
            const double stretched = distance(files[std::string(edition) + mode], files["7stretch"]);
            EXPECT_LT(same * 3, stretched) << mode;
        }
    }
}

// Copies of the counting disc damaged as scratched discs and bad copies are: every case ends
// quickly, with a playable file of what could be read and a word about the rest.
class QuarnConvertDamaged : public QuarnConvert {};

using test::ExpectEveryPictureOnce;

TEST_F(QuarnConvertDamaged, ADamagedDiscEndsQuicklyWithWhatCouldBeRead)
{
    const std::string root = test::DiscRoot() + "/damaged/";
    QFile casesFile(QString::fromStdString(root + "cases.json"));
    ASSERT_TRUE(casesFile.open(QIODevice::ReadOnly));
    const QJsonObject facts = QJsonDocument::fromJson(casesFile.readAll()).object();
    struct Case {
        const char* name;
        int exit;
        const char* says;  // on standard error; "a|b": either (the converter's words or the run's)
    };
    for (const Case& c : {Case{"zeroed-run", 0, "已被跳过"}, Case{"random-run", 0, "已被跳过"},
                          Case{"cut-vob", 0, "其余部分无法读取"}, Case{"cut-iso.iso", 0, "无法读取"},
                          Case{"cell-past-end", 0, ""}, Case{"empty-vob", 1, "could be read|无法读取"},
                          Case{"missing-vob", 1, "could be read|无法读取"}, Case{"fifo-ifo", 2, "not a readable DVD"},
                          Case{"dir-vob", 2, "not a readable DVD"}, Case{"bad-titles", 0, ""},
                          Case{"no-titles", 2, "not a readable DVD"}}) {
        SCOPED_TRACE(c.name);
        const QJsonObject fact = facts[QString(c.name).remove(".iso")].toObject();
        const QString title = QString::number(fact["title"].toInt(1));
        const auto started = std::chrono::steady_clock::now();
        const Result r = Run({"--title", title, "--output", Out(), QString::fromStdString(root + c.name)}, 30000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%-14s exit %d in %.1f s\n", c.name, r.exit, seconds);
        EXPECT_LT(seconds, 15.0) << "nothing waits on what cannot be read";
        ASSERT_EQ(r.exit, c.exit) << r.err;
        bool said = false;
        for (const QString& words : QString(c.says).split('|')) said |= r.err.find(words.toStdString()) != std::string::npos;
        EXPECT_TRUE(said) << r.err;
        if (c.exit != 0) {
            EXPECT_TRUE(r.out.empty()) << "no file is named: " << r.out;
            continue;
        }
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video()) << r.LastLine();
        // Everything before the damage, in order (the encoder holds the last picture before a
        // gap until the next one; it never goes back).
        const std::vector<int>& codes = file.Video()->frameCodes;
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), 0);
        int backwards = 0;
        for (size_t i = 1; i < codes.size(); ++i) backwards += codes[i] < codes[i - 1];
        EXPECT_EQ(backwards, 0);
        if (fact.contains("damage_from_s")) {
            const int before = static_cast<int>(fact["damage_from_s"].toDouble() * 29.97);
            int present = 0;
            for (int code : codes) present += code < before;
            EXPECT_GE(present, before - 1) << "every picture before the damage";
        }
        if (fact.contains("damage_to_s")) {
            // The reading went on after the damage, to the title's end.
            EXPECT_NEAR(codes.back(), 599, 1);
        }
    }
}

// Profile data that cannot be read, or that gives no video, is refused with the reason (exit 2)
// before anything is written, never converted into a file of sound alone. The program reads its
// data beside itself: a copy of it runs beside a folder of broken data.
TEST_F(QuarnConvert, ProfileDataThatIsBrokenOrGivesNoVideoIsRefused)
{
    const std::string bin = home.path().toStdString() + "/bin";
    const std::string data = bin + "/dvd setting";
    fs::create_directories(data);
    fs::copy_file(QUARN_CONVERT, bin + "/quarn-convert");
    fs::permissions(bin + "/quarn-convert", fs::perms::owner_all);
    const QString xvid = QString::fromUtf8("XviD AVI 高清晰度视频 (720x480)");
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QString::fromStdString(bin + "/quarn-convert"), args + QStringList{"--output", Out(), Iso()});
        EXPECT_TRUE(p.waitForFinished(60000));
        return Finish(p);
    };
    // Data.xml a folder: no profiles, and why.
    fs::create_directories(data + "/Data.xml");
    Result r = run({"--edition", "0", "--profile", xvid, "--title", "1"});
    EXPECT_EQ(r.exit, 2) << r.err;
    EXPECT_NE(r.err.find("no profiles"), std::string::npos) << r.err;
    r = run({"--list-profiles"});
    EXPECT_EQ(r.exit, 2) << r.err;
    EXPECT_NE(r.err.find("no profiles: the profile data"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // The profiles without their options (Data2.xml missing): no video codec comes of them.
    fs::remove_all(data + "/Data.xml");
    fs::copy_file(std::string(QUARN_SHIPPED_PROFILES) + "/Data.xml", data + "/Data.xml");
    r = run({"--edition", "0", "--profile", xvid, "--title", "1"});
    EXPECT_EQ(r.exit, 2) << r.err;
    EXPECT_NE(r.err.find("no playable video"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(fs::exists(output) && !fs::is_empty(output));
    // With both files the same profile converts.
    fs::copy_file(std::string(QUARN_SHIPPED_PROFILES) + "/Data2.xml", data + "/Data2.xml");
    r = run({"--edition", "0", "--profile", xvid, "--title", "1"});
    EXPECT_EQ(r.exit, 0) << r.err;
    // A folder whose name breaks lines cannot be named on standard output.
    const Result newline = Run({"--title", "1", "--output", Out() + "/a\nb", Iso()});
    EXPECT_EQ(newline.exit, 2) << newline.err;
}

// Damage at the very start of a title is reported like any other: the run re-reads it after its
// jump to the start, and that reading counts.
TEST_F(QuarnConvertDamaged, DamageAtATitlesStartIsReported)
{
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const Result r = Run({"--title", "1", "--output", Out(), QString::fromStdString(test::DiscRoot() + "/damaged/damaged-start")});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.err.find("已被跳过"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("约 0.0 秒"), std::string::npos) << r.err;
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video());
        EXPECT_EQ(file.Video()->frameCodes.back(), 599);
    }
}

// A title whose cell table is damaged (in the backup, read as the IFO's header is gone) is left
// out: not listed, refused by number, passed over by the main-movie search; libdvdnav, which
// aborts the process on such cells, never plays them.
TEST_F(QuarnConvertDamaged, ATitleWithDamagedCellsIsLeftOutAndNothingAborts)
{
    // Among several: that title fails, the others are written, and the run says which (exit 1).
    {
        const Result several = Run({"--title", "2,1,3", "--quiet", "--output", Out(),
                                    QString::fromStdString(test::DiscRoot() + "/damaged/bad-cells")}, 60000);
        EXPECT_EQ(several.exit, 1) << several.err;
        const QStringList files = QString::fromStdString(several.out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(files.size(), 2) << several.out;
        EXPECT_TRUE(files[0].endsWith("_Title02.avi") && files[1].endsWith("_Title03.avi")) << several.out;
        EXPECT_NE(several.err.find("Titles written: 2, 3; failed: 1"), std::string::npos) << several.err;
    }
    const QString disc = QString::fromStdString(test::DiscRoot() + "/damaged/bad-cells");
    const QJsonArray titles = ListedTitles(disc);
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]["number"].toInt(), 2);
    const Result refused = Run({"--title", "1", "--output", Out(), disc});
    EXPECT_EQ(refused.exit, 2) << refused.err;
    EXPECT_NE(refused.err.find("cell table"), std::string::npos) << refused.err;
    const auto started = std::chrono::steady_clock::now();
    const Result main = Run({"--output", Out(), disc}, 60000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    ASSERT_EQ(main.exit, 0) << main.err;
    EXPECT_NE(main.LastLine().find("_Title02"), std::string::npos) << main.LastLine();
}

// A copy whose title VOB ends inside a title's second cell of three: the title is still listed,
// and it converts as far as the copy holds it, with a warning, by number and as the main movie.
TEST_F(QuarnConvertDamaged, ATitleCutShortIsListedAndConvertsWhatIsThere)
{
    const QString disc = QString::fromStdString(test::DiscRoot() + "/damaged/cut-cells");
    const QJsonArray titles = ListedTitles(disc);
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1]["number"].toInt(), 2);
    EXPECT_DOUBLE_EQ(titles[1]["duration_seconds"].toDouble(), 60.0);
    for (const QStringList& which : {QStringList{"--title", "2"}, QStringList{}}) {
        SCOPED_TRACE(which.join(' ').toStdString());
        fs::remove_all(output);
        const auto started = std::chrono::steady_clock::now();
        const Result r = Run(which + QStringList{"--output", Out(), disc}, 60000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.err.find("其余部分无法读取"), std::string::npos) << r.err;
        EXPECT_NE(r.LastLine().find("_Title02"), std::string::npos) << r.LastLine();
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video() && file.Audio());
        // The cut lies near 30 s: everything before it, nothing of what is not there.
        EXPECT_NEAR(file.Video()->durationS, 30.0, 2.0);
        EXPECT_NEAR(file.Audio()->durationS, file.Video()->durationS, 1.0);
    }
}

// Navigation packets with garbage for times, garbage throughout (every other one), one copied
// from elsewhere in the title, and a video packet from later in the title placed early: every
// picture of the title comes once and in order, and the warning says what was damaged.
// Standard output holds the file's path alone, never a library's words.
TEST_F(QuarnConvertDamaged, DamagedNavigationAndMisplacedPacketsKeepEveryPicture)
{
    const std::string root = test::DiscRoot() + "/damaged/";
    struct Case {
        const char* disc;
        int title;
        const char* says;
        int damagedPictures;  // whose data the damage replaced (and those predicted from them)
        int pictures;
        double soundS;        // 0: the title has none
    };
    for (const Case& c : {Case{"garbled-nav-times", 1, "导航包已损坏", 0, 600, 20.0},
                          Case{"garbled-nav", 1, "导航包已损坏", 0, 600, 20.0},
                          Case{"garbled-nav-all", 1, "导航包已损坏", 0, 600, 20.0},
                          Case{"copied-nav", 1, "1 个导航包已损坏", 0, 600, 20.0},
                          Case{"foreign-nav", 3, "1 个导航包已损坏", 0, 240, 0.0},
                          Case{"moved-video", 1, "1 个数据包不在其应在的位置", 15, 600, 20.0}}) {
        SCOPED_TRACE(c.disc);
        const auto started = std::chrono::steady_clock::now();
        const Result r = Run({"--title", QString::number(c.title), "--output", Out(), QString::fromStdString(root + c.disc)},
                             60000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 30.0) << "the reading always moves forward";
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video());
        const std::vector<int>& codes = file.Video()->frameCodes;
        if (c.damagedPictures == 0) {
            ExpectEveryPictureOnce(codes, 0, c.pictures - 1);
        } else {
            // Every place in the title has its picture; a few of them show the damage.
            ASSERT_EQ(codes.size(), static_cast<size_t>(c.pictures));
            int unreadable = 0;
            for (size_t i = 0; i < codes.size(); ++i) unreadable += codes[i] != static_cast<int>(i);
            EXPECT_LE(unreadable, c.damagedPictures);
        }
        if (c.soundS > 0) {
            ASSERT_TRUE(file.Audio());
            EXPECT_NEAR(file.Audio()->durationS, c.soundS, 0.1);
        }
        // No run's memory grows with the damage (a normal run peaks near 100 MB; under the
        // address sanitizer near 400; runs away, it took gigabytes).
        rusage children{};
        ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
        EXPECT_LT(children.ru_maxrss, kMemoryBoundMb * 1024) << "kB at the peak of a run";
    }
    // Damage all through the title, converted from 8 s: the file's damage begins at its start.
    const Result range = Run({"--title", "1", "--from", "00:00:08", "--to", "00:00:12", "--output", Out(),
                              QString::fromStdString(root + "garbled-nav-all")}, 60000);
    ASSERT_EQ(range.exit, 0) << range.err;
    EXPECT_NE(range.err.find("约从 00:00:08 起"), std::string::npos) << range.err;
    // In English, one damaged packet is one.
    environment.insert("LANG", "en_US.UTF-8");
    const Result english = Run({"--title", "1", "--output", Out(), QString::fromStdString(root + "copied-nav")}, 60000);
    ASSERT_EQ(english.exit, 0) << english.err;
    EXPECT_NE(english.err.find("1 of the DVD's navigation packs was damaged"), std::string::npos) << english.err;
    environment.insert("LANG", "zh_CN.UTF-8");
    // The intact title after that intro is judged by its own data (the intro's garbage said
    // that playing a title was prohibited), every time.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const Result intact = Run({"--title", "2", "--output", Out(), QString::fromStdString(root + "garbled-nav")}, 60000);
        ASSERT_EQ(intact.exit, 0) << intact.err;
        const test::ProbedFile whole = test::Probe(intact.LastLine());
        ASSERT_TRUE(whole.ok && whole.Video());
        ExpectEveryPictureOnce(whole.Video()->frameCodes, 0, 299);
    }
}

TEST_F(QuarnConvertDamaged, AnUnreadableMenuDoesNotKeepAnIntactTitleFromConverting)
{
    const auto started = std::chrono::steady_clock::now();
    const Result r = Run({"--title", "1", "--output", Out(), QString::fromStdString(test::DiscRoot() + "/damaged/empty-menu")});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err.find("无法读取"), std::string::npos) << "the title itself lost nothing: " << r.err;
    const test::ProbedFile file = test::Probe(r.LastLine());
    ASSERT_TRUE(file.ok && file.Video());
    EXPECT_EQ(file.Video()->frames, 360) << "all 12 s of the title";
}

TEST_F(QuarnConvertDamaged, AnAudioStreamTheDiscRefusesFailsWithAMessageNotAnotherTrack)
{
    const QString disc = QString::fromStdString(test::DiscRoot() + "/damaged/locked-audio");
    const Result refused = Run({"--title", "1", "--audio", "1", "--output", Out(), disc});
    EXPECT_EQ(refused.exit, 1) << refused.err;
    EXPECT_NE(refused.err.find("转换没有开始"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    // On an English terminal the same message is English, with nothing Chinese left.
    environment.insert("LANG", "en_US.UTF-8");
    const Result english = Run({"--title", "1", "--audio", "1", "--output", Out(), disc});
    EXPECT_EQ(english.exit, 1) << english.err;
    EXPECT_NE(english.err.find("The DVD refused the chosen audio track (1); the conversion did not start."),
              std::string::npos)
        << english.err;
    EXPECT_FALSE(QString::fromStdString(english.err).contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]"))) << english.err;
    environment.insert("LANG", "zh_CN.UTF-8");
    // The disc's own stream is converted as usual.
    EXPECT_EQ(Run({"--title", "1", "--from", "00:00:00", "--to", "00:00:02", "--output", Out(), disc}).exit, 0);
}

TEST_F(QuarnConvertDamaged, ADamagedTitleTableListsOnlyRealTitlesAndTheSearchEndsSoon)
{
    const QString disc = QString::fromStdString(test::DiscRoot() + "/damaged/bad-titles");
    const QJsonArray titles = ListedTitles(disc);
    ASSERT_EQ(titles.size(), 3);
    for (const QJsonValue& t : titles) EXPECT_LT(t["chapters"].toInt(), 100);
    EXPECT_EQ(Run({"--title", "50", disc}).exit, 2) << "an entry of the damage is no title to convert";

    const auto started = std::chrono::steady_clock::now();
    const Result search = Run({"--from", "00:00:00", "--to", "00:00:02", "--output", Out(), disc}, 60000);
    ASSERT_EQ(search.exit, 0) << search.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(35)) << "the search's budget";
    // The search ran the title into the disc's stop; played again, it is still the run's title.
    const test::ProbedFile file = test::Probe(search.LastLine());
    ASSERT_TRUE(file.ok && file.Video()) << search.LastLine();
    EXPECT_EQ(file.Video()->frames, 60);
}

TEST_F(QuarnConvert, ExitStatusesTellWhatWentWrong)
{
    struct Case {
        QStringList args;
        int exit;
        const char* says;
    };
    const QString notDvd = home.path();
    for (const Case& c : {Case{{}, 2, "no SOURCE"},
                          Case{{"--bogus", Iso()}, 2, "unknown option"},
                          Case{{"--title", "0", Iso()}, 2, "--title"},
                          Case{{"--title", "3", Iso()}, 2, "2 title(s)"},
                          Case{{"--from", "00:00:10", Iso()}, 2, "go together"},
                          Case{{"--title", "1", "--from", "00:00:10", "--to", "00:00:05", Iso()}, 2, "before"},
                          Case{{"--title", "1", "--audio", "5", Iso()}, 2, "audio stream"},
                          Case{{"--profile", "No such profile", Iso()}, 2, "no profile"},
                          Case{{notDvd}, 2, "not a readable DVD"},
                          Case{{"--title", "1", "--output", "/proc/no/such/folder", Iso()}, 1, "/proc/no/such/folder"}}) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args.join(' ').toStdString() << "\n" << r.err;
    }
}

// An interrupt, a hang-up or a quit stops the run and keeps a playable file (exit 130).
TEST_F(QuarnConvert, AnInterruptHangUpOrQuitStopsTheRunAndKeepsAPlayableFile)
{
    for (int signal : {SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        std::unique_ptr<QProcess> p(Launch({"--title", "2", "--output", Out(), Iso()}));
        ASSERT_TRUE(p->waitForStarted());
        // Progress lines (plain, as standard error is no terminal, one per 10 %) show the run is
        // under way: the second one comes once something has been converted.
        QByteArray err;
        while (err.count("elapsed") < 2 && p->state() == QProcess::Running) {
            p->waitForReadyRead(100);
            err += p->readAllStandardError();
        }
        ::kill(static_cast<pid_t>(p->processId()), signal);
        ASSERT_TRUE(p->waitForFinished(30000));
        const Result r = Finish(*p);
        EXPECT_EQ(r.exit, 130) << err.toStdString() << r.err;
        const test::ProbedFile file = test::Probe(r.LastLine());
        ASSERT_TRUE(file.ok && file.Video()) << r.LastLine();
        EXPECT_GT(file.Video()->frames, 0);
        EXPECT_LT(file.Video()->durationS, 58.0);
    }
}

// An interrupt while the program starts is not lost, and a reader of standard error that goes
// away does not end the run: the whole title is written.
TEST_F(QuarnConvert, AnEarlyInterruptEndsAtOnceAndAClosedPipeDoesNotEndTheRun)
{
    // An interrupt while the program starts and opens the disc is not lost: the run ends at
    // once, leaving no file or a playable one that it names.
    for (int ms : {50, 150, 400}) {
        SCOPED_TRACE(ms);
        const QString folder = Out() + "/early" + QString::number(ms);
        std::unique_ptr<QProcess> p(Launch({"--title", "2", "--output", folder, Iso()}));
        ASSERT_TRUE(p->waitForStarted());
        QThread::msleep(static_cast<unsigned long>(ms));
        ::kill(static_cast<pid_t>(p->processId()), SIGINT);
        ASSERT_TRUE(p->waitForFinished(1500));
        const Result r = Finish(*p);
        if (p->exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(r.exit, 130) << r.err;
        }
        if (fs::exists(folder.toStdString()) && !fs::is_empty(folder.toStdString())) {
            const test::ProbedFile file = test::Probe(r.LastLine());
            EXPECT_TRUE(file.ok && file.Video()) << r.LastLine();
        }
    }
    // Standard error into a pipe whose reader has gone.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setChildProcessModifier([fd = pipe[1]] { ::dup2(fd, STDERR_FILENO); });
    p.start(QUARN_CONVERT, {"--title", "1", "--output", Out(), Iso()});
    ASSERT_TRUE(p.waitForFinished(120000));
    ::close(pipe[1]);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const test::ProbedFile file = test::Probe(lines.last().toStdString());
    ASSERT_TRUE(file.ok && file.Video());
    EXPECT_NEAR(file.Video()->durationS, 12.0, 0.2);
}

// A disc on a slow file system (a quarter of a second a read) takes many seconds to open: an
// interrupt, a termination or a quit in that time ends the program at once, with nothing written.
TEST_F(QuarnConvert, ASignalWhileASlowDiscOpensEndsAtOnce)
{
    const std::string disc = test::DiscPath("streams-ntsc");
    environment.insert("LD_PRELOAD", SLOW_READS);
    environment.insert("QUARN_SLOW_PATH", QString::fromStdString(disc));
    environment.insert("QUARN_SLOW_READ_MS", "250");
    environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    for (int signal : {SIGINT, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signal);
        std::unique_ptr<QProcess> p(Launch({"--title", "1", "--output", Out(), QString::fromStdString(disc)}));
        ASSERT_TRUE(p->waitForStarted());
        QThread::msleep(1500);
        ASSERT_EQ(p->state(), QProcess::Running) << "the disc opened too fast to show anything";
        ::kill(static_cast<pid_t>(p->processId()), signal);
        ASSERT_TRUE(p->waitForFinished(2000)) << "still opening after the signal";
        const Result r = Finish(*p);
        EXPECT_EQ(r.exit, 130) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(QuarnConvert, AnInterruptDuringTheMainMovieSearchEndsAtOnceWithNothingWritten)
{
    std::unique_ptr<QProcess> p(Launch({"--output", Out(), QString::fromStdString(test::DiscPath("long-main"))}));
    ASSERT_TRUE(p->waitForStarted());
    QThread::msleep(1000);
    const auto interrupted = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    ASSERT_TRUE(p->waitForFinished(10000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - interrupted).count();
    const Result r = Finish(*p);
    EXPECT_EQ(r.exit, 130) << r.err;
    EXPECT_LT(seconds, 3.0) << "at once, not at the end of the search's 30 s budget";
    EXPECT_TRUE(r.out.empty()) << "no path for a file that was not written: " << r.out;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(output) && !fs::is_empty(output));
}

// Without --title the run converts the title the search found, whole and from its start, the
// same in every run, whatever position and speed the search left: a disc with a menu, and one
// whose first play starts its longest title.
TEST_F(QuarnConvert, TheRunWithoutATitleTakesTheWholeFoundTitleEveryTime)
{
    struct Case {
        const char* disc;
        const char* title;  // in the file's name
        double seconds;
    };
    for (const Case& c : {Case{"menu-ntsc", "_Title02", 60.06}, Case{"streams-ntsc", "_Title01", 20.02}}) {
        for (int run = 1; run <= 5; ++run) {
            SCOPED_TRACE(std::string(c.disc) + " run " + std::to_string(run));
            const Result r = Run({"--output", Out(), QString::fromStdString(test::DiscPath(c.disc))}, 120000);
            ASSERT_EQ(r.exit, 0) << r.err;
            EXPECT_NE(r.LastLine().find(c.title), std::string::npos) << r.LastLine();
            const test::ProbedFile file = test::Probe(r.LastLine());
            ASSERT_TRUE(file.Video());
            EXPECT_NEAR(file.Video()->durationS, c.seconds, 0.1);
            if (std::string(c.disc) == "streams-ntsc") {
                EXPECT_EQ(file.Video()->frameCodes.front(), 0);
            }
        }
    }
}

// Where the long disc's moving word starts in each of a video's first pictures (its leftmost
// bright column where it is drawn), for pictures of 320x240.
std::vector<int> WordPlaces(const QStringList& input, int pictures)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error"} + input +
                          QStringList{"-map", "0:v", "-frames:v", QString::number(pictures), "-fps_mode", "passthrough",
                                      "-vf", "scale=320:240", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(60000);
    const QByteArray raw = p.readAllStandardOutput();
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    std::vector<int> places;
    for (qsizetype at = 0; at + kWidth * kHeight <= raw.size(); at += kWidth * kHeight) {
        int left = -1;
        for (int x = 0; x < kWidth && left < 0; ++x) {
            for (int y = 95; y < 140; ++y) {
                if (static_cast<uint8_t>(raw[at + y * kWidth + x]) > 200) {
                    left = x;
                    break;
                }
            }
        }
        places.push_back(left);
    }
    return places;
}

// Late ranges of the 45-minute main title start with the picture shown at their start and run
// at its pace: the word in the first pictures stands where the disc's own drawing puts it at
// those times. (The jump to such a time lands seconds early; the pictures read before the time
// once passed for later ones, so ranges from 42 minutes on began 2 s early and then ran fast.)
TEST_F(QuarnConvert, LateRangesOfALongMainMovieStartAtTheirTime)
{
    const QJsonObject disc = test::DiscManifest("long-main");
    const QString word = disc["moving_word"].toString();
    ASSERT_FALSE(word.isEmpty());
    for (const char* from : {"00:30:00", "00:42:00", "00:43:17", "00:44:50"}) {
        SCOPED_TRACE(from);
        fs::remove_all(output);
        const Result r = Run({"--title", "2", "--from", from, "--to", "00:44:59", "--output", Out(),
                              QString::fromStdString(test::DiscPath("long-main"))}, 300000);
        ASSERT_EQ(r.exit, 0) << r.err;
        const QStringList hms = QString(from).split(':');
        const int seconds = hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt();
        // The picture shown at the start and those after it, drawn again at their own times.
        const int64_t first = (int64_t{seconds} * 30000 + 1000) / 1001;
        const QString at = QString::number(static_cast<double>(first) * 1001 / 30000, 'f', 6);
        const QString drawing = "color=c=0x204060:s=352x240:r=30000/1001:d=1," + QString(word).replace("%(t)s", "t+" + at);
        const std::vector<int> expected = WordPlaces({"-f", "lavfi", "-i", drawing}, 12);
        ASSERT_EQ(expected.size(), 12u);
        const std::vector<int> got = WordPlaces({"-i", QString::fromStdString(r.LastLine())}, 12);
        ASSERT_EQ(got.size(), expected.size());
        // A pixel either way for the coding; a picture's step is 3 to 4 pixels.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1) << "picture " << i;
    }
}

TEST_F(QuarnConvert, FindsTheMainMovieBehindTheIntroductionAndTheMenu)
{
    const Result r = Run({"--from", "00:00:00", "--to", "00:00:05", "--output", Out(),
                          QString::fromStdString(test::DiscPath("long-main"))}, 300000);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("Main movie: title 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.LastLine(), output + "/long-main_Title02.avi");
}

}  // namespace
}  // namespace quarn

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
