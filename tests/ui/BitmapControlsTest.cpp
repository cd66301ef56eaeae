// Strips, the bitmap window and the bitmap slider: frames by state, the slider's geometry,
// clicks and drags, and its tooltip texts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/HoverEvents.h"
#include "ui/BitmapStrip.h"
#include "ui/CBitSlider.h"
#include "ui/CBitWnd.h"

namespace quarn {
namespace {

// A strip of frames, each a plain colour: red, green, blue, ...
QPixmap ColourStrip(int frames, int frameWidth, int frameHeight, bool vertical = false)
{
    // The colours repeat after four frames, so a test that tells frames apart by colour needs four
    // of them at most.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // The strip grows along one axis only: three 10 x 8 frames make 30 x 8 across, or 10 x 24 when
    // stacked.
    QPixmap strip(vertical ? frameWidth : frames * frameWidth, vertical ? frames * frameHeight : frameHeight);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i) {
        painter.fillRect(vertical ? QRect(0, i * frameHeight, frameWidth, frameHeight)
                                  : QRect(i * frameWidth, 0, frameWidth, frameHeight),
                         colours[i % 4]);
    }
    return strip;
}

TEST(BitmapStrip, CutsFramesAcrossOrDownAndDrawsTheOneAsked)
{
    struct Case {
        const char* what;
        BitmapStrip strip;
        int frames, frameWidth, frameHeight;
        bool vertical;
    };
    // A frame size of 0 x 0 takes the whole picture as one frame, and its own shape then decides
    // Vertical(): 34 x 25 is not vertical, 16 x 67 is. A picture that does not load has no frames
    // but keeps the frame size it was asked for.
    const Case cases[] = {
        {"seek thumb 137, 45 x 9 in 15 x 9", BitmapStrip(137, 15, 9), 3, 15, 9, false},
        {"seek track 138, whole", BitmapStrip(138, 0, 0), 1, 34, 25, false},
        {"16 x 67, no frame size", BitmapStrip(QPixmap(16, 67)), 1, 16, 67, true},
        {"three frames stacked", BitmapStrip(ColourStrip(3, 10, 8, true), 10, 8), 3, 10, 8, true},
        {"a picture that is not there", BitmapStrip(9999, 15, 9), 0, 15, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.strip.FrameCount(), c.frames);
        EXPECT_EQ(c.strip.FrameWidth(), c.frameWidth);
        EXPECT_EQ(c.strip.FrameHeight(), c.frameHeight);
        EXPECT_EQ(c.strip.Vertical(), c.vertical);
    }

    // Three frames across give a 30 x 8 strip, so frame 2 starts at x = 20 and is the blue one.
    const BitmapStrip strip(ColourStrip(3, 10, 8), 10, 8);
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QPoint at(0, 0);
    EXPECT_TRUE(strip.DrawFrame(&painter, 2, false, &at));
    EXPECT_FALSE(strip.DrawFrame(&painter, 3, false, &at)) << "past the last frame";
    EXPECT_FALSE(strip.DrawFrame(nullptr, 0));
    // The painter has to finish before the image is read or goes out of scope.
    painter.end();
    // Blue in the middle of the frame shows that frame 2 was cut from the right place, and that
    // the refused frame 3 painted nothing over it.
    EXPECT_EQ(image.pixelColor(5, 4), QColor(Qt::blue));
}

void Enter(QWidget& w)
{
    test::Hover(w, true);
}

void Leave(QWidget& w)
{
    test::Hover(w, false);
}

TEST(CBitWnd, ShowsTheFrameOfItsStateAndLatchesInToggleMode)
{
    struct Step {
        const char* action;
        int frame;
    };
    struct Case {
        int frames;
        bool toggle;
        std::vector<Step> steps;
    };
    // Frame 0 is rest, 1 hover and 2 pressed. With two frames there is no pressed picture, so a
    // press falls back to 0. In toggle mode the first press latches frame 2 through release, leave
    // and hover; the second press unlatches at once and shows 0 until the release, when the
    // pointer still over the window gives 1.
    const Case cases[] = {
        {2, false, {{"hover", 1}, {"press", 0}, {"release", 1}, {"leave", 0}}},
        {3, false, {{"hover", 1}, {"press", 2}, {"release", 1}, {"leave", 0}}},
        {3, true, {{"hover", 1}, {"press", 2}, {"release", 2}, {"leave", 2}, {"hover", 2}, {"press", 0}, {"release", 1}, {"leave", 0}}},
        {1, false, {{"hover", 0}, {"press", 0}, {"release", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames" << (c.toggle ? ", toggle" : ""));
        // A new window for each case, so that neither a latch nor a hover carries over from the
        // case before.
        CBitWnd window;
        window.SetStrip(std::make_unique<BitmapStrip>(ColourStrip(c.frames, 15, 9), 15, 9));
        window.toggle = c.toggle;
        EXPECT_EQ(window.size(), QSize(15, 9)) << "one frame in size";
        QSignalSpy clicks(&window, &CBitWnd::clicked);
        int releases = 0;
        for (const Step& s : c.steps) {
            // Copied into a std::string so that == compares the characters and not the addresses
            // of two literals.
            const std::string action = s.action;
            if (action == "hover") Enter(window);
            if (action == "leave") Leave(window);
            if (action == "press") QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(5, 4));
            if (action == "release") {
                QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(5, 4));
                ++releases;
            }
            EXPECT_EQ(window.Frame(), s.frame) << "after " << s.action;
        }
        // Toggle mode counts the same way: its two releases, the one that stays latched and the
        // one after unlatching, give two clicks.
        EXPECT_EQ(clicks.count(), releases) << "a click on each release";
    }
}

class SliderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // With 8 pixels kept free at each end, a width of 470 leaves a channel of 454 pixels; the
        // distances in the tests below are worked out from that.
        slider.setGeometry(0, 0, 470, 25);
        slider.CreateThumb(137, 15, 9);
        slider.SetTrackBitmaps(138, 139);
        slider.thumbOffset = 8;
        slider.SetRange(0, 100);
    }
    CBitSlider slider;
};

TEST_F(SliderTest, TheThumbSitsOnThePositionAndTheTrackTakesTheLeftPicturesHeight)
{
    // The slider is made too tall first, so that the height of 25 can only come from setting the
    // track pictures again.
    slider.resize(470, 40);
    slider.SetTrackBitmaps(138, 139);
    EXPECT_EQ(slider.height(), 25) << "the height of the left track picture";
    for (int position : {0, 50, 100}) {
        slider.SetPosition(position);
        const QRect thumb = slider.ThumbRect();
        EXPECT_EQ(thumb.size(), QSize(15, 9));
        EXPECT_EQ(thumb.top(), 8) << "thumb offset";
        // The native thumb is 11 across on a channel with 8 pixels at each end; the picture
        // sits (15 - 11) / 2 to its right.
        const int centre = 8 + position * (470 - 16) / 100;
        // At position 50 the centre is 8 + 227 = 235 and the picture's left edge 232; the ends
        // give 5 and 459.
        EXPECT_EQ(thumb.left(), centre - 5 + 2) << position;
        // The thumb is a widget of its own, so the computed rectangle and the place it really has
        // are compared.
        EXPECT_EQ(slider.Thumb()->geometry(), thumb);
    }
}

TEST_F(SliderTest, AClickPutsTheThumbThereAndADragMovesItAndReleasesOnce)
{
    QSignalSpy moved(&slider, &CBitSlider::moved);
    QSignalSpy released(&slider, &CBitSlider::released);
    // A click on the track, three quarters along the channel.
    const int x = 8 + (470 - 16) * 3 / 4;
    // The click is at x = 348, which is 340 of 454 pixels or 74.9 percent: the position must be
    // rounded to reach 75, not cut off.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(x, 12));
    EXPECT_EQ(slider.Position(), 75);
    // Fatal, because takeFirst below needs an entry. Taking it also empties the spy, so the count
    // after the drag starts from zero again.
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.takeFirst().at(0).toInt(), 75);

    // A drag of the thumb by a tenth of the channel, grabbed off its centre: it does not jump.
    slider.SetPosition(20);
    const QPoint grab = slider.ThumbRect().center() + QPoint(3, 0);
    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    EXPECT_EQ(slider.Position(), 20) << "pressing the thumb does not move it";
    // Built by hand so that the event carries the held left button. The 45 pixels are 9.9
    // positions, which take the thumb from 20 to 30.
    QMouseEvent move(QEvent::MouseMove, grab + QPoint(454 / 10, 0), slider.mapToGlobal(grab + QPoint(454 / 10, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_EQ(slider.Position(), 30);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, grab + QPoint(454 / 10, 0));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.takeFirst().at(0).toInt(), 30);
    EXPECT_GE(moved.count(), 2);

    // Keys move by the line and page sizes; the wheel does nothing.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.Position(), 31);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.Position(), 100);
    QWheelEvent wheel(QPointF(10, 10), slider.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(slider.Position(), 100);
}

// The playing time keeps arriving while the user drags: it must not pull the thumb from under
// the pointer, nor, just after the release, back to where playing was before the seek lands.
TEST_F(SliderTest, TheThumbStaysWithTheUserWhileTheTimeReportsArrive)
{
    QSignalSpy released(&slider, &CBitSlider::released);
    slider.SetPosition(20);
    const QPoint grab = slider.ThumbRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, grab);
    EXPECT_EQ(released.count(), 0) << "a click on the thumb that never moved it asks for no seek";

    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    // Half the channel is 227 pixels or 50 positions, so the drag goes from 20 to 70.
    const QPoint to = grab + QPoint(454 / 2, 0);
    QMouseEvent move(QEvent::MouseMove, to, slider.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    ASSERT_EQ(slider.Position(), 70);
    // The reports carry on from the old position 20, far from the thumb, so one that got through
    // would show at once.
    for (int playing : {21, 22, 25}) {
        slider.ShowPlayingPosition(playing);  // the user rests; the title plays on
        EXPECT_EQ(slider.Position(), 70);
        EXPECT_EQ(slider.ThumbRect(), slider.Thumb()->geometry());
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, to);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.takeFirst().at(0).toInt(), 70);
    slider.ShowPlayingPosition(25);
    EXPECT_EQ(slider.Position(), 70) << "a report from before the seek landed";
    // The report that reaches the released position ends the waiting; from then on reports are
    // followed, backwards too, as the 10 below shows.
    slider.ShowPlayingPosition(70);
    slider.ShowPlayingPosition(75);
    EXPECT_EQ(slider.Position(), 75) << "once there, the reports move it again";
    slider.ShowPlayingPosition(10);
    EXPECT_EQ(slider.Position(), 10);
}

TEST_F(SliderTest, TheTooltipTellsTheTimeOrThePercentage)
{
    slider.SetRange(0, 7200);
    struct Case {
        CBitSlider::TipMode mode;
        int position;
        const char* tip;
    };
    // The order of the rows matters because they share one slider: position 0 leaves the time tip
    // unchanged, so the second row still expects the text of the first. 3725 seconds are 1 x 3600
    // + 2 x 60 + 5.
    for (const Case& c : {Case{CBitSlider::TimeTip, 3725, "01:02:05"}, Case{CBitSlider::TimeTip, 0, "01:02:05"},
                          Case{CBitSlider::TimeTip, 59, "00:00:59"}}) {
        slider.SetPosition(c.position);
        slider.SetTipMode(c.mode);  // the tip follows the position now
        EXPECT_EQ(slider.TipText(), c.tip) << c.position;
        EXPECT_EQ(slider.toolTip(), c.tip);
        EXPECT_EQ(slider.Thumb()->toolTip(), c.tip) << "the thumb says the same";
    }
    slider.SetRange(0, 100);
    slider.SetPosition(50);
    slider.SetTipMode(CBitSlider::PercentTip);
    EXPECT_EQ(slider.TipText(), "50%");
    slider.SetPosition(80);
    EXPECT_EQ(slider.TipText(), "50%") << "SetPosition leaves the tip as it was until the next mouse event";
    // No button is held, so this move refreshes the tip without dragging the thumb away from 80.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_EQ(slider.TipText(), "80%");
}

}  // namespace
}  // namespace quarn
