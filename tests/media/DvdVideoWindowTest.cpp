// The graph's pictures in a host widget, under the offscreen platform: shown scaled with their
// display aspect, and mouse positions over the host reaching the menu's buttons.

#include <chrono>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "media/compat/DecoderLibrary.h"
#include "media/output/QtMediaOutputs.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

class VideoWindowTest : public testing::Test {
protected:
    void Open(const std::string& disc)
    {
        UseQtMediaOutputs();
        ASSERT_EQ(fpCreateDVDGraph(test::DiscPath(disc).c_str()), 1);
        control = gpIMCptr;
        events = gpIMEptr;
        window = gpIVWptr;
        dvd = gpIDvdC2ptr;
        info = gpIDvdI2ptr;
        others = {gpIFSptr, gpIMFptr, gpIBAptr};
    }
    void TearDown() override
    {
        if (!control) return;
        control->Stop();
        window->put_Owner(nullptr);
        for (IGraphUnknown* i : others) i->Release();
        for (IGraphUnknown* i : std::initializer_list<IGraphUnknown*>{info, dvd, window, events, control}) i->Release();
    }
    // Runs the GUI loop until the event arrives (or fails after a while).
    bool WaitFor(int32_t code, intptr_t param1)
    {
        for (int i = 0; i < 500; ++i) {
            QApplication::processEvents();
            int32_t c = 0;
            intptr_t p1 = 0;
            intptr_t p2 = 0;
            while (events->GetEvent(&c, &p1, &p2, 0) == S_OK) {
                if (c == code && p1 == param1) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void Pump(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
    }

    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* window = nullptr;
    IDvdControl2* dvd = nullptr;
    IDvdInfo2* info = nullptr;
    std::vector<IGraphUnknown*> others;
};

TEST_F(VideoWindowTest, WidePictureShowsLetterboxedInAFourByThreeHost)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    Open("pal-wide");
    ASSERT_EQ(window->put_Owner(&host), S_OK);
    ASSERT_EQ(window->SetWindowPosition(0, 0, 400, 300), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitFor(EC_DVD_TITLE_CHANGE, 1));
    // The first picture shows soon after the title starts (later on a loaded machine).
    QImage shot;
    int lit = 0;
    for (int tries = 0; tries < 50 && lit <= 20; ++tries) {
        Pump(100ms);
        shot = host.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(400, 300));
        lit = 0;
        for (int x = 0; x < 400; x += 8) lit += qGray(shot.pixel(x, 150)) > 30;
    }
    EXPECT_GT(lit, 20) << "the picture between the bars";
    // 16:9 in 400x300: a 400x225 picture with bars of 37 rows above and below.
    EXPECT_EQ(qGray(shot.pixel(200, 10)), 0) << "bar above";
    EXPECT_EQ(qGray(shot.pixel(200, 290)), 0) << "bar below";
}

TEST_F(VideoWindowTest, MousePositionsOverTheHostSelectAndActivateButtons)
{
    QWidget host;
    host.resize(360, 240);  // half the menu's 720x480
    host.show();
    Open("menu-ntsc");
    ASSERT_EQ(window->put_Owner(&host), S_OK);
    ASSERT_EQ(window->SetWindowPosition(0, 0, 360, 240), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitFor(EC_DVD_STILL_ON, 0));
    Pump(100ms);
    // The second button covers 200..519 x 280..339 of the picture: 100..259 x 140..169 here.
    ASSERT_EQ(dvd->SelectAtPosition(180, 155), S_OK);
    uint32_t buttons = 0;
    uint32_t current = 0;
    for (int i = 0; i < 100 && current != 2; ++i) {
        Pump(10ms);
        info->GetCurrentButton(&buttons, &current);
    }
    EXPECT_EQ(current, 2u);
    ASSERT_EQ(dvd->ActivateAtPosition(180, 155), S_OK);
    EXPECT_TRUE(WaitFor(EC_DVD_TITLE_CHANGE, 2));
}

TEST_F(VideoWindowTest, TheHighlightedMenuButtonIsDrawnAndFollowsTheSelection)
{
    QWidget host;
    host.resize(720, 480);  // the menu's own size: one host pixel per picture pixel
    host.show();
    Open("menu-ntsc");
    ASSERT_EQ(window->put_Owner(&host), S_OK);
    ASSERT_EQ(window->SetWindowPosition(0, 0, 720, 480), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitFor(EC_DVD_STILL_ON, 0));
    // The highlight is a yellow frame, 4 pixels wide, around the button: look at its top edge.
    auto framed = [&](int top) {
        const QImage shot = host.grab().toImage();
        int yellow = 0;
        for (int x = 210; x < 510; x += 4) {
            const QRgb p = shot.pixel(x, top + 1);
            yellow += qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 100;
        }
        return yellow;
    };
    Pump(200ms);
    EXPECT_GT(framed(180), 50) << "the first button starts highlighted";
    EXPECT_EQ(framed(280), 0);
    ASSERT_EQ(dvd->SelectRelativeButton(DVD_Relative_Lower), S_OK);
    Pump(300ms);
    EXPECT_EQ(framed(180), 0);
    EXPECT_GT(framed(280), 50) << "the still menu is shown again with the second button highlighted";
}

}  // namespace
}  // namespace quarn

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
