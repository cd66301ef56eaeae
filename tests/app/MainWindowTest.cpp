// The main window against a real core on the fixture discs: its layout, the core's reports on
// its labels and bars, the commands and their guards, the DVD popup, a conversion started from
// it, and closing.

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "app/CQuarnMediaDlg.h"
#include "app/CStatusDlg.h"
#include "desktop/IDriveList.h"
#include "app/dialogs/COpenDlg.h"
#include "base/Edition.h"
#include "base/Settings.h"
#include "conversion/ConversionSession.h"
#include "player/CDvdMpcCore.h"
#include "profiles/OutputSettings.h"
#include "tests/support/ConversionSettings.h"
#include "tests/support/FakeConversionOwner.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestDiscs.h"
#include "tests/support/WaitFor.h"
#include "ui/CBitSlider.h"
#include "ui/CButtonST.h"
#include "ui/SkStatic.h"

namespace quarn {
namespace {

using test::WaitFor;
using namespace std::chrono_literals;

// Answers every modal dialog shown while it lives: message boxes with their first or second
// button, the range dialog with OK; keeps what the message boxes said.
class Answerer {
public:
    explicit Answerer(bool yes = true, bool rangeOk = true) : yes_(yes), rangeOk_(rangeOk)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (modal->objectName() == "105") {
                if (auto* label = modal->findChild<SkStatic*>("1051")) said.push_back(label->text());
                QTest::mouseClick(modal->findChild<CButtonST*>(yes_ ? "1" : "2"), Qt::LeftButton);
            } else if (modal->objectName() == "112") {
                ++rangeDialogs;
                QTest::keyClick(modal, rangeOk_ ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        timer_.start(20);
    }
    std::vector<QString> said;
    int rangeDialogs = 0;

private:
    bool yes_;
    bool rangeOk_;
    QTimer timer_;
};

class MainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseEdition(7, home.path() + "/out/");
        needFast = 0;
        autoLoad = 0;
        window = std::make_unique<CQuarnMediaDlg>(&power);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        editionIndex = kBuildEditionIndex;
    }
    template <typename T>
    T* Control(int number)
    {
        return window->findChild<T*>(QString::number(number));
    }
    void OpenTitle(const std::string& disc, int title)
    {
        ASSERT_TRUE(window->OpenDvdPath(test::DiscPath(disc)));
        CDvdMpcCore* core = window->Core();
        ASSERT_TRUE(WaitFor([&] { return core->Status().domain != 0; }));
        ASSERT_TRUE(core->PlayChapterInTitle(static_cast<uint32_t>(title), 1));
        ASSERT_TRUE(WaitFor([&] { return core->Status().title == title && core->Status().currentTime != 0; }));
    }

    test::TempHome home;
    test::FakePowerControl power;
    std::unique_ptr<CQuarnMediaDlg> window;
};

TEST_F(MainWindow, IsCutFromItsSkinWithEveryControlAtItsPlace)
{
    EXPECT_EQ(window->geometry(), QRect(0, 0, 612, 496));
    const QRegion shape = window->mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "the corner is outside the shape";
    EXPECT_TRUE(shape.contains(QPoint(306, 248)));
    struct Place {
        int number;
        QRect place;
        bool visible;
    };
    for (const Place& p : {Place{1003, QRect(25, 62, 70, 16), true}, Place{1016, QRect(350, 62, 70, 16), true},
                           Place{1012, QRect(574, 11, 20, 20), true}, Place{1000, QRect(16, 96, 580, 275), false},
                           Place{1056, QRect(15, 95, 581, 276), true}, Place{1046, QRect(22, 380, 470, 25), true},
                           Place{1014, QRect(105, 409, 40, 40), true}, Place{1015, QRect(105, 409, 40, 40), false},
                           Place{1089, QRect(270, 422, 19, 19), true}, Place{1047, QRect(290, 416, 100, 25), true},
                           Place{1006, QRect(434, 417, 63, 63), true}, Place{1007, QRect(434, 417, 63, 63), false}}) {
        QWidget* control = window->findChild<QWidget*>(QString::number(p.number));
        ASSERT_NE(control, nullptr) << p.number;
        EXPECT_EQ(control->geometry(), p.place) << p.number;
        EXPECT_EQ(control->isVisible(), p.visible) << p.number;
    }
    EXPECT_EQ(Control<SkStatic>(1057)->text(), "版本 2009.01.01");
}

TEST_F(MainWindow, TheVolumeBarFollowsTheLogarithm)
{
    struct Case {
        int position;
        int32_t volume;
    };
    for (const Case& c : {Case{100, 0}, Case{10, -5000}, Case{1, -10000}, Case{0, -10000}, Case{50, -1505}}) {
        EXPECT_EQ(CQuarnMediaDlg::VolumeFor(c.position), c.volume) << c.position;
    }
}

TEST_F(MainWindow, WithoutADvdTheCommandsDoNothingAndEscapeDoesNotClose)
{
    for (int command : {1014, 1015, 16, 1083, 1084, 1085, 32801, 32900}) window->Command(command);
    EXPECT_EQ(window->Core(), nullptr);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->close()) << "the window manager's close does nothing";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindow, OpeningShowsTheDiscAndTheReportsFillTheLabelsAndBars)
{
    OpenTitle("menu-ntsc", 2);
    ASSERT_NE(window->StatusView(), nullptr);
    EXPECT_TRUE(window->StatusViewShown());
    CStatusDlg& status = *window->StatusView();
    EXPECT_EQ(status.geometry(), QRect(612, 1, 220, 340)) << "docked at the right edge";
    EXPECT_EQ(status.Line(1159), "[menu-ntsc]") << "a folder without a label: its name";
    EXPECT_FALSE(Control<QWidget>(1056)->isVisible()) << "the idle picture gives way to the video";
    EXPECT_EQ(Control<CBitSlider>(1046)->Maximum(), 60);
    EXPECT_TRUE(WaitFor([&] { return status.Line(1116) == "标题: 02/02 [章节: 01/03]"; }));
    EXPECT_TRUE(status.Line(1102).startsWith("720x480"));
    EXPECT_TRUE(WaitFor([&] { return Control<SkStatic>(1080)->text().endsWith("/00:01:00"); }));
    EXPECT_TRUE(WaitFor([&] { return status.Line(1158) == "正在播放"; }));
    // The seek bar moves in 5-second steps.
    ASSERT_TRUE(window->Core()->PlayAtTime(PackHmsf(0, 0, 21, 1)));
    ASSERT_TRUE(WaitFor([&] { return Control<CBitSlider>(1046)->Position() >= 25; }, 15s));
    EXPECT_EQ(Control<CBitSlider>(1046)->Position() % 5, 0);

    // A path that is no DVD is refused with the message, and the DVD that was open plays on.
    {
        Answerer answer;
        EXPECT_FALSE(window->OpenDvdPath(home.path()));
        ASSERT_EQ(answer.said.size(), 1u);
        EXPECT_EQ(answer.said[0], "打开的目录不是一个有效的DVD电影目录");
        // An empty image is said to be an image.
        QFile empty(QString::fromStdString(home.path() + "/x.iso"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        EXPECT_FALSE(window->OpenDvdPath(empty.fileName().toStdString()));
        ASSERT_EQ(answer.said.size(), 2u);
        EXPECT_EQ(answer.said[1], "打开的映像文件不是一个有效的DVD电影映像");
    }
    ASSERT_NE(window->Core(), nullptr);
    EXPECT_EQ(window->Core()->Status().title, 2);

    // Another disc opened: nothing of the title that played stays on show.
    ASSERT_TRUE(window->OpenDvdPath(test::DiscPath("streams-ntsc")));
    EXPECT_EQ(Control<SkStatic>(1080)->text(), "00:00:00/00:00:00");
    EXPECT_EQ(Control<CBitSlider>(1046)->Position(), 0);
    EXPECT_EQ(status.Line(1116), "-");

    // The status window moves with the main window.
    window->move(40, 30);
    QApplication::processEvents();
    EXPECT_EQ(status.geometry(), QRect(40 + 612, 31, 220, 340));
}

// Drag the seek thumb as a person does: press it, drag, rest while the title plays on, release.
TEST_F(MainWindow, DraggingTheSeekThumbWithARestSeeksWhereItWasLetGo)
{
    OpenTitle("menu-ntsc", 2);
    auto* seek = Control<CBitSlider>(1046);
    ASSERT_EQ(seek->Maximum(), 60);
    CDvdMpcCore* core = window->Core();
    const QPoint grab = seek->ThumbRect().center();
    const QPoint to(seek->width() * 3 / 4, grab.y());
    QTest::mousePress(seek->Thumb(), Qt::LeftButton, {}, seek->Thumb()->mapFrom(seek, grab));
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = grab + (to - grab) * step / 4;
        QMouseEvent move(QEvent::MouseMove, seek->Thumb()->mapFrom(seek, at), seek->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(seek->Thumb(), &move);
    }
    const int target = seek->Position();
    ASSERT_GE(target, 40);
    // The rest: time reports arrive all the while.
    const int playedBefore = HmsfSeconds(core->Status().currentTime);
    ASSERT_TRUE(WaitFor([&] { return HmsfSeconds(core->Status().currentTime) >= playedBefore + 1; }, 10s));
    QTest::qWait(300);
    EXPECT_EQ(seek->Position(), target) << "the thumb stays under the pointer";
    QTest::mouseRelease(seek->Thumb(), Qt::LeftButton, {}, seek->Thumb()->mapFrom(seek, to));
    ASSERT_TRUE(WaitFor([&] { return HmsfSeconds(core->Status().currentTime) >= target; }, 10s))
        << "playing from " << target << " s";
    EXPECT_LE(HmsfSeconds(core->Status().currentTime), target + 3);
    EXPECT_GE(seek->Position(), target - 5);

    // Pressed at the track's left end and dragged from there: the same.
    QTest::mousePress(seek, Qt::LeftButton, {}, QPoint(2, grab.y()));
    QMouseEvent move(QEvent::MouseMove, QPoint(seek->width() / 4, grab.y()),
                     seek->mapToGlobal(QPoint(seek->width() / 4, grab.y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(seek, &move);
    const int early = seek->Position();
    QTest::qWait(600);
    EXPECT_EQ(seek->Position(), early);
    QTest::mouseRelease(seek, Qt::LeftButton, {}, QPoint(seek->width() / 4, grab.y()));
    ASSERT_TRUE(WaitFor([&] { return HmsfSeconds(core->Status().currentTime) < target; }, 10s));
    EXPECT_NEAR(HmsfSeconds(core->Status().currentTime), early, 3);
}

// At a menu the arrows move the highlight and Return activates it with the focus on a text button
// of the window (the video area seldom has it); elsewhere the keys stay the widgets' own.
TEST_F(MainWindow, AtAMenuTheArrowsAndReturnDriveItWhereverTheFocusIs)
{
    ASSERT_TRUE(window->OpenDvdPath(test::DiscPath("menu-ntsc")));
    CDvdMpcCore* core = window->Core();
    ASSERT_TRUE(WaitFor([&] { return core->Status().domain == DVD_DOMAIN_VideoManagerMenu; }));
    uint32_t buttons = 0, current = 0;
    ASSERT_TRUE(WaitFor([&] { return core->CurrentButton(buttons, current) && buttons > 0; }));
    {
        // Convert at a menu says what to do instead of nothing.
        Answerer answer;
        window->Command(1006);
        ASSERT_EQ(answer.said.size(), 1u);
        EXPECT_EQ(answer.said[0], "请先播放要转换的标题, 然后再开始转换。");
        EXPECT_FALSE(window->Converting());
    }
    QWidget* button = Control<QWidget>(1006);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Down);
    ASSERT_TRUE(WaitFor([&] { return core->CurrentButton(buttons, current) && current == 2; }));
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return core->Status().title == 2 && core->Status().domain == DVD_DOMAIN_Title; }));
    EXPECT_FALSE(window->Converting()) << "Return went to the menu, not to the focused button";
}

TEST_F(MainWindow, ThePopupOffersTheTitlesStreamsAndItsItemsReachTheDvd)
{
    OpenTitle("menu-ntsc", 2);
    window->RebuildDvdPopup();
    QMenu* audio = window->DvdPopup().actions().at(0)->menu();
    QMenu* subtitles = window->DvdPopup().actions().at(1)->menu();
    ASSERT_EQ(audio->actions().size(), 2);
    EXPECT_EQ(subtitles->actions().at(0)->text(), "隐藏字幕");
    EXPECT_EQ(subtitles->actions().size(), 4) << "hide, a separator and the two streams";
    audio->actions().at(1)->trigger();
    EXPECT_TRUE(WaitFor([&] { return window->Core()->Status().audioStream == 1; }));
    subtitles->actions().at(3)->trigger();
    EXPECT_TRUE(WaitFor([&] {
        return window->Core()->Status().subpictureDisabled == 0 && window->Core()->Status().subpictureStream == 1;
    }));
}

TEST_F(MainWindow, AConversionStartedFromTheWindowEndsWithItsMessageAndAFile)
{
    OpenTitle("menu-ntsc", 2);
    recordMode = 0;
    Answerer answer;
    window->Command(1006);
    ASSERT_TRUE(window->Converting());
    EXPECT_FALSE(Control<QWidget>(1006)->isVisible());
    EXPECT_TRUE(Control<QWidget>(1007)->isVisible());
    for (int ignored : {1003, 1019, 1004, 16}) EXPECT_FALSE(Control<QWidget>(ignored)->isEnabled()) << ignored;
    // Transport is ignored while converting; Pause holds the delivery instead, and says so.
    window->Command(16);
    EXPECT_NE(window->Core()->Status().state, DvdCoreState::Ready);
    window->Command(1015);
    EXPECT_EQ(window->StatusView()->Line(1158), "暂停中");
    window->Command(1014);
    EXPECT_TRUE(window->StatusView()->Line(1158).startsWith("正在转换"));
    ASSERT_TRUE(WaitFor([&] { return !window->Converting(); }, 120s));
    ASSERT_TRUE(WaitFor([&] { return !answer.said.empty(); }, 5s));
    EXPECT_EQ(answer.said.back(), "转换已成功完成!");
    EXPECT_TRUE(window->StatusView()->Line(1093).endsWith("100.00%")) << window->StatusView()->Line(1093).toStdString();
    EXPECT_TRUE(Control<QWidget>(1006)->isVisible());
    for (int ignored : {1003, 1019, 1004, 16}) EXPECT_TRUE(Control<QWidget>(ignored)->isEnabled()) << ignored;
    const test::ProbedFile file = test::Probe(window->Session().Run().Plan().path);
    ASSERT_TRUE(file.ok) << window->Session().Run().Plan().path;
    EXPECT_GT(file.Video()->durationS, 50);
}

// The title ends behind the open range dialog (the disc goes back to its menu): OK still
// converts the chosen title, played again from its start.
TEST_F(MainWindow, OkAfterTheTitleEndedBehindTheRangeDialogConvertsTheTitle)
{
    OpenTitle("menu-ntsc", 2);
    ASSERT_TRUE(window->Core()->PlayAtTime(PackHmsf(0, 0, 57, 0)));
    recordMode = 0;
    CDvdMpcCore* core = window->Core();
    bool ended = false;
    QTimer okLate;
    QObject::connect(&okLate, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "112") return;
        if (core->Status().domain == DVD_DOMAIN_Title) return;
        ended = true;
        QTest::keyClick(modal, Qt::Key_Return);
    });
    okLate.start(50);
    window->Command(1006);
    okLate.stop();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(window->Converting()) << "OK started nothing";
    Answerer answer;
    ASSERT_TRUE(WaitFor([&] { return !window->Converting(); }, 120s));
    ASSERT_TRUE(WaitFor([&] { return !answer.said.empty(); }, 5s));
    EXPECT_EQ(answer.said.back(), "转换已成功完成!");
    const test::ProbedFile file = test::Probe(window->Session().Run().Plan().path);
    ASSERT_TRUE(file.ok && file.Video()) << window->Session().Run().Plan().path;
    EXPECT_NEAR(file.Video()->durationS, 60.06, 0.2) << "the whole title, from its start";
}

TEST_F(MainWindow, ClosingWhileConvertingAsksAndNoKeepsBoth)
{
    OpenTitle("menu-ntsc", 2);
    {
        Answerer start;
        window->Command(1006);
    }
    ASSERT_TRUE(window->Converting());
    {
        Answerer no(false);
        window->Command(1012);
        ASSERT_TRUE(WaitFor([&] { return !no.said.empty(); }, 5s));
        EXPECT_TRUE(no.said.front().endsWith("正在转换中, 确定取消转换,退出程序?"));
    }
    EXPECT_TRUE(window->Converting());
    EXPECT_TRUE(window->isVisible());
    Answerer yes;
    window->Command(1012);
    EXPECT_FALSE(window->Converting());
    EXPECT_FALSE(window->isVisible());
}

// The window as a new user has it: the fast run to the main movie on opening.
class FastRunWindow : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseEdition(7, home.path() + "/out/");
        needFast = 1;
        autoLoad = 0;
        window.show();
    }
    void TearDown() override
    {
        needFast = 0;
        editionIndex = kBuildEditionIndex;
    }
    test::TempHome home;
    test::FakePowerControl power;
    CQuarnMediaDlg window{&power};
};

class MainWindowLong : public FastRunWindow {};
class MainWindowFastRun : public FastRunWindow {};
class MainWindowDamaged : public FastRunWindow {};

TEST_F(MainWindowLong, TheFastRunReachesTheMainMovieAndAsksForItsRange)
{
    Answerer answer(true, false);  // the range dialog is cancelled: nothing is converted
    ASSERT_TRUE(window.OpenDvdPath(test::DiscPath("long-main")));
    EXPECT_TRUE(window.Session().SeekingMainMovie());
    ASSERT_TRUE(WaitFor([&] { return answer.rangeDialogs > 0; }, 60s)) << "the conversion start after the fast run";
    EXPECT_FALSE(window.Session().SeekingMainMovie());
    EXPECT_EQ(window.Session().ClockFlags(), kClockNormal);
    EXPECT_EQ(window.Core()->Status().title, 2);
    EXPECT_FALSE(window.Converting());
    // The main movie plays on in real time (no sound device here: the clock alone paces it).
    const int from = HmsfSeconds(window.Core()->Status().currentTime);
    const auto started = std::chrono::steady_clock::now();
    WaitFor([] { return false; }, 3s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(HmsfSeconds(window.Core()->Status().currentTime) - from, static_cast<int>(wall) + 1);
}

// A disc of short titles only (20, 10 and 8 s, no menu): the fast run finds no main movie and
// ends in normal play of the longest title, from its start, saying so.
TEST_F(MainWindowFastRun, OnADiscOfShortTitlesItEndsInNormalPlayOfTheLongest)
{
    Answerer answer(true, false);
    ASSERT_TRUE(window.OpenDvdPath(test::DiscPath("streams-ntsc")));
    ASSERT_TRUE(WaitFor([&] { return !window.Session().SeekingMainMovie(); }, 60s)) << "the fast run's end";
    ASSERT_TRUE(WaitFor([&] {
        const DvdStatus s = window.Core()->Status();
        return s.title == 1 && s.domain == DVD_DOMAIN_Title && HmsfSeconds(s.currentTime) >= 1;
    }, 10s));
    EXPECT_EQ(window.Session().ClockFlags(), kClockNormal);
    EXPECT_LE(HmsfSeconds(window.Core()->Status().currentTime), 4) << "from its start, in real time";
    EXPECT_EQ(window.StatusView()->Line(1158), "没有找到主电影, 正在播放最长的标题");
    // The buttons answer: Pause pauses.
    window.Command(1015);
    EXPECT_EQ(window.Core()->Status().state, DvdCoreState::Paused);
}

// A disc whose first play starts a title with a damaged cell table (in the IFO and its backup):
// the fast run finds no main movie, nothing aborts, and the window plays the longest title that
// can be read from its start at normal speed, and says so.
TEST_F(MainWindowDamaged, WithoutAMainMovieTheFastRunEndsInTheLongestReadableTitle)
{
    Answerer answer(true, false);
    ASSERT_TRUE(window.OpenDvdPath(test::DiscRoot() + "/damaged/bad-cells"));
    ASSERT_TRUE(WaitFor([&] { return !window.Session().SeekingMainMovie(); }, 60s)) << "the fast run's end";
    ASSERT_TRUE(WaitFor([&] {
        const DvdStatus s = window.Core()->Status();
        return s.title == 2 && s.domain == DVD_DOMAIN_Title && HmsfSeconds(s.currentTime) >= 1;
    }, 10s));
    EXPECT_EQ(window.FallbackTitle(), 2);
    EXPECT_EQ(window.Session().ClockFlags(), kClockNormal);
    EXPECT_LE(HmsfSeconds(window.Core()->Status().currentTime), 4) << "from its start, in real time";
    EXPECT_EQ(window.StatusView()->Line(1158), "没有找到主电影, 正在播放最长的标题");
    EXPECT_EQ(answer.rangeDialogs, 0);
}

// A disc whose first-play title cannot be read stops: the status says so, not "Playing".
TEST_F(MainWindowDamaged, AStopAtDamageShowsAsStopped)
{
    needFast = 0;
    Answerer answer;  // the warning about the damage
    ASSERT_TRUE(window.OpenDvdPath(test::DiscRoot() + "/damaged/bad-cells"));
    ASSERT_TRUE(WaitFor([&] { return window.Core()->Status().domain == DVD_DOMAIN_Stop; }, 20s));
    EXPECT_TRUE(WaitFor([&] { return window.StatusView()->Line(1158) == "停止中"; }, 2s)) << window.StatusView()->Line(1158).toStdString();
}

// Drives of the test's own: "drives" that are the fixture discs' folders.
class FolderDrives : public IDriveList {
public:
    std::vector<std::string> Drives() override { return order; }
    std::string Label(const std::string& drive) override { return labels[drive]; }
    int DiscState(const std::string& drive) override { return labels[drive].empty() ? 1 : 4; }
    std::vector<std::string> order;
    std::map<std::string, std::string> labels;
};

TEST(MainWindowDrives, StartUpOpensTheFirstDriveThatOpensAndADiscArrivingReopensTheLastOne)
{
    test::TempHome home;
    test::UseEdition(7, home.path() + "/out/");
    needFast = 0;
    autoLoad = 1;
    test::FakePowerControl power;
    FolderDrives drives;
    const std::string empty = home.path() + "/no-disc";
    const std::string disc = test::DiscPath("menu-ntsc");
    drives.order = {empty, disc};
    drives.labels = {{empty, ""}, {disc, "MENU"}};
    {
        Answerer answer;  // the empty drive's warning
        CQuarnMediaDlg window(&power, &drives);
        window.show();
        window.StartUpScan();
        EXPECT_NE(window.Core(), nullptr) << "the second drive opened";
        EXPECT_EQ(window.Core()->Status().dvdPath, disc);
        ASSERT_EQ(answer.said.size(), 1u);
        EXPECT_EQ(answer.said[0], "打开的目录不是一个有效的DVD电影目录");
    }
    {
        CQuarnMediaDlg window(&power, &drives);
        window.SetLastDvdPath(disc);
        drives.labels[disc] = "";
        window.WatchDrives();
        EXPECT_EQ(window.Core(), nullptr);
        drives.labels[disc] = "MENU";  // the disc goes in
        autoLoad = 0;
        window.WatchDrives();
        EXPECT_EQ(window.Core(), nullptr) << "only with AutoLoad on";
        drives.labels[disc] = "";
        window.WatchDrives();
        autoLoad = 1;
        drives.labels[disc] = "MENU";
        window.WatchDrives();
        EXPECT_NE(window.Core(), nullptr) << "the last DVD's drive opens again";
    }
    autoLoad = 0;
    editionIndex = kBuildEditionIndex;
}

}  // namespace
}  // namespace quarn
