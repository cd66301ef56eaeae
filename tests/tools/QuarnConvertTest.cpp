// The command-line converter as users run it: a separate process on the authored discs, its
// output files probed, its exit statuses checked.

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/MediaProbe.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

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
    QString Out() const { return QString::fromStdString(output); }

    QTemporaryDir home;
    QProcessEnvironment environment;
    std::string output;
};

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
    const QJsonArray titles = root["titles"].toArray();
    const QJsonArray manifest = test::DiscManifest("menu-ntsc")["titles"].toArray();
    ASSERT_EQ(titles.size(), manifest.size());
    for (int i = 0; i < titles.size(); ++i) {
        const QJsonObject t = titles[i].toObject();
        const QJsonObject m = manifest[i].toObject();
        EXPECT_EQ(t["number"].toInt(), i + 1);
        EXPECT_NEAR(t["duration_seconds"].toDouble(), m["duration_s"].toDouble(), 0.5);
        EXPECT_EQ(t["chapters"].toInt(), m["chapters_s"].toArray().size());
        const QJsonArray audio = t["audio"].toArray();
        ASSERT_EQ(audio.size(), 2);
        EXPECT_EQ(audio[0].toObject()["language"].toString(), "en");
        EXPECT_EQ(audio[0].toObject()["format"].toString(), "AC3");
        EXPECT_EQ(audio[1].toObject()["format"].toString(), "MPEG1");
        EXPECT_EQ(audio[1].toObject()["channels"].toInt(), 2);
        EXPECT_EQ(t["subtitles"].toArray().size(), 2);
        EXPECT_EQ(t["subtitles"].toArray()[1].toObject()["language"].toString(), "fr");
    }
    const QJsonObject noAudio = QJsonDocument::fromJson(
        QByteArray::fromStdString(Run({"--list", "--json", QString::fromStdString(test::DiscPath("no-audio"))}).out)).object();
    EXPECT_EQ(noAudio["disc_name"].toString(), "unknow");
    EXPECT_TRUE(noAudio["titles"].toArray()[0].toObject()["audio"].toArray().isEmpty());
}

TEST_F(QuarnConvert, ConvertsAWholeTitleARangeWithChosenStreamsAndAProfile)
{
    const Result whole = Run({"--title", "1", "--output", Out(), Iso()});
    ASSERT_EQ(whole.exit, 0) << whole.err;
    EXPECT_EQ(whole.LastLine(), output + "/MENU_NTSC_Title01.avi");
    const test::ProbedFile a = test::Probe(whole.LastLine());
    ASSERT_TRUE(a.ok);
    // A whole title is converted up to its last whole second (11 of its 11.97 s).
    EXPECT_NEAR(a.Video()->durationS, 11.0, 1.0);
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

TEST_F(QuarnConvert, AnInterruptStopsTheRunAndKeepsAPlayableFile)
{
    std::unique_ptr<QProcess> p(Launch({"--title", "2", "--output", Out(), Iso()}));
    ASSERT_TRUE(p->waitForStarted());
    // Progress lines (plain, as standard error is no terminal, one per 10 %) show the run is
    // under way: the second one comes once something has been converted.
    QByteArray err;
    while (err.count("elapsed") < 2 && p->state() == QProcess::Running) {
        p->waitForReadyRead(100);
        err += p->readAllStandardError();
    }
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    ASSERT_TRUE(p->waitForFinished(30000));
    Result r = Finish(*p);
    EXPECT_EQ(r.exit, 130) << err.toStdString() << r.err;
    const test::ProbedFile file = test::Probe(r.LastLine());
    ASSERT_TRUE(file.ok) << r.LastLine();
    EXPECT_GT(file.Video()->frames, 0);
    EXPECT_LT(file.Video()->durationS, 58.0);
}

TEST_F(QuarnConvert, FindsTheMainMovieBehindTheIntroductionAndTheMenu)
{
    const Result r = Run({"--from", "00:00:00", "--to", "00:00:05", "--output", Out(),
                          QString::fromStdString(test::DiscPath("long-main"))}, 300000);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("Main movie: title 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.LastLine(), output + "/unknow_Title02.avi");
}

}  // namespace
}  // namespace quarn

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
