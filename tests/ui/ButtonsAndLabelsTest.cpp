// Buttons and labels: which picture a button shows in each state, its set-up answers, the
// keyboard, and the labels' alignment, lines and repainting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/HoverEvents.h"
#include "ui/CAlphaCtrl.h"
#include "ui/CButtonST.h"
#include "ui/CReadOnlyEdit.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace quarn {
namespace {

using test::Hover;

TEST(CButtonST, ShowsTheHoverPictureUnderTheMouseWhilePressedAndWhileTicked)
{
    struct Case {
        const char* state;
        bool checkBox;
        int shown;  // 0 the hover picture, 1 the rest picture
    };
    // A push button shows the hover picture when hovered or pressed; a check box goes by its tick
    // alone, so hovering an unticked one changes nothing.
    for (const Case& c : {Case{"normal", false, 1}, Case{"hover", false, 0}, Case{"pressed", false, 0},
                          Case{"disabled", false, 1}, Case{"unticked", true, 1}, Case{"hovered unticked", true, 1},
                          Case{"ticked", true, 0}}) {
        SCOPED_TRACE(c.state);
        QWidget window;
        auto* button = new CButtonST(&window, c.checkBox);
        // The hover picture comes first and the rest picture second, in the order of the indexes
        // that ShownIcon answers.
        button->SetIconPair(241, 240);
        button->setGeometry(0, 0, 40, 40);
        window.show();
        const std::string state = c.state;
        if (state == "hover" || state == "hovered unticked") Hover(*button, true);
        if (state == "pressed") button->setDown(true);
        if (state == "disabled") {
            // Hovered before it is disabled, so the rest picture shows that disabling outweighs a
            // hover already under way.
            Hover(*button, true);
            button->setEnabled(false);
        }
        if (state == "ticked") QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(button->ShownIcon(), c.shown);
        // And the pixels say the same: the rest picture is a light cap, the hover one slate.
        if (state != "disabled") {
            // ShownIcon only tells which picture was chosen; grabbing the widget checks that this
            // one is really painted.
            const QImage shot = button->grab().toImage();
            const QColor centreLeft = shot.pixelColor(8, 20);
            EXPECT_EQ(centreLeft.lightness() > 150, c.shown == 1) << centreLeft.name().toStdString();
        }
    }
}

TEST(CButtonST, RefusesUnknownSlotsAndLayoutsAndMakesAGreyCopy)
{
    CButtonST button;
    // Zero means accepted. Colour slots run from 0 to 5 and a slot outside them answers 3; layouts
    // run from 0 to 3 and a wrong one answers 4.
    EXPECT_EQ(button.SetStateColor(5, Qt::red), 0);
    EXPECT_EQ(button.StateColor(5), QColor(Qt::red));
    EXPECT_EQ(button.SetStateColor(6, Qt::red), 3);
    EXPECT_EQ(button.SetImageLayout(3), 0);
    EXPECT_EQ(button.SetImageLayout(4), 4);
    EXPECT_EQ(button.StateColor(CButtonST::TextNormal), QColor(80, 80, 80)) << "the default rest text";

    // Given in place of a rest picture number, kGreyCopy makes the button derive its rest picture
    // from the hover one.
    button.SetIconPair(241, CButtonST::kGreyCopy);
    button.resize(40, 40);
    EXPECT_EQ(button.ShownIcon(), 1);
    const QImage grey = button.grab().toImage();
    const QColor c = grey.pixelColor(8, 20);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue()) << "a grey copy of the slate picture";
    // Picture 240 does load, yet nothing is shown: a failed hover picture drops the whole pair,
    // including the one set before.
    button.SetIconPair(9999, 240);
    EXPECT_EQ(button.ShownIcon(), -1) << "a hover picture that does not load clears both";
}

TEST(CButtonST, PlacesThePictureBesideAboveOrRightOfTheCaption)
{
    CButtonST button;
    button.resize(92, 40);
    button.setText("确定");
    button.SetIconPair(211, 210);  // 18 x 18
    struct Case {
        int layout;
        QRect image;
    };
    // The margin is 3 pixels and the other axis is centred: (40 - 18) / 2 = 11 down for the side
    // layouts, (92 - 18) / 2 = 37 across for the one above. On the right the picture starts at 92
    // - 3 - 18 = 71.
    for (const Case& c : {Case{CButtonST::ImageLeft, QRect(3, 11, 18, 18)}, Case{CButtonST::ImageAbove, QRect(37, 3, 18, 18)},
                          Case{CButtonST::ImageRight, QRect(92 - 3 - 18, 11, 18, 18)}}) {
        button.SetImageLayout(c.layout);
        EXPECT_EQ(button.ImageRect(), c.image) << c.layout;
    }
    button.setText("");
    button.SetImageLayout(CButtonST::ImageAbove);
    EXPECT_EQ(button.ImageRect(), QRect(37, 11, 18, 18)) << "without a caption: centred both ways";
}

TEST(CButtonST, WorksFromTheKeyboardAndLatchesAsACheckBox)
{
    QWidget window;
    // The window owns both buttons as their parent and deletes them when it goes out of scope.
    auto* button = new CButtonST(&window);
    auto* box = new CButtonST(&window, true);
    button->setText("打开");
    button->SetTipText("Open dvd movie");
    box->SetIconPair(342, 343);
    box->SetTipText("Sound");
    window.show();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(box->accessibleName(), "Sound") << "a picture button by its tooltip";
    EXPECT_FALSE(box->IsChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->IsChecked());
    box->SetChecked(false);
    EXPECT_FALSE(box->IsChecked());
    button->SetChecked(true);
    EXPECT_FALSE(button->IsChecked()) << "a push button does not latch";
}

TEST(SkStatic, AlignsEachLineAndLeavesNothingOfALongerText)
{
    struct Case {
        Qt::Alignment alignment;
        int x;  // for a 40-pixel line in 200 pixels
    };
    // The margin is 2 pixels at either side: a 40-pixel line in 200 starts at 2 on the left, at
    // (200 - 40) / 2 = 80 centred and at 200 - 40 - 2 = 158 on the right.
    for (const Case& c : {Case{Qt::AlignLeft, 2}, Case{Qt::AlignHCenter, 80}, Case{Qt::AlignRight, 158}}) {
        SkStatic label(nullptr, c.alignment);
        label.resize(200, 15);
        EXPECT_EQ(label.LineX(40), c.x);
    }
    QWidget window;
    window.resize(300, 60);
    window.setAutoFillBackground(true);
    QPalette colours;
    // The background has a lightness of 220, well above the 150 below which a pixel counts as ink.
    colours.setColor(QPalette::Window, QColor(200, 220, 240));
    window.setPalette(colours);
    auto* label = new SkStatic(&window);
    label->setGeometry(10, 10, 280, 40);
    window.show();
    label->setText("一二三\nsecond line\nthird");
    EXPECT_EQ(label->LineCount(), 3);
    label->setText(QString(40, QChar('W')));
    // Counts the dark pixels along one row of the first text line, from x = 150 on: the long text
    // reaches that far, a single W does not. The whole window is grabbed, so what lies behind the
    // label is in the picture too.
    auto inked = [&] {
        const QImage shot = window.grab().toImage();
        int dark = 0;
        for (int x = 150; x < 290; ++x) dark += shot.pixelColor(x, 16).lightness() < 150;
        return dark;
    };
    // This has to hold first: if the row missed the letters, the zero expected after the short
    // text would prove nothing.
    EXPECT_GT(inked(), 10);
    label->setText("W");
    EXPECT_EQ(label->LineCount(), 1);
    EXPECT_EQ(inked(), 0) << "the window's background shows where the longer text was";
}

TEST(CReadOnlyEdit, ShowsItsTextOnItsOwnBackground)
{
    CReadOnlyEdit field;
    field.resize(300, 18);
    field.setReadOnly(true);
    field.setText("/home/user/Videos/");
    field.SetBackColour(QColor(255, 255, 255));
    field.show();
    const QImage shot = field.grab().toImage();
    // Sampled near the right end, past the text, so the colour must fill the whole field and not
    // just the part behind the letters.
    EXPECT_EQ(shot.pixelColor(290, 9), QColor(255, 255, 255)) << "white behind the text";
    EXPECT_EQ(field.BackColour(), QColor(255, 255, 255));
}

TEST(CAlphaCtrl, FadesThePictureInAndRefusesAMissingOne)
{
    QWidget window;
    auto* picture = new CAlphaCtrl(&window);
    picture->move(15, 95);
    window.show();
    EXPECT_FALSE(picture->SetBitmap(9999, 1));
    ASSERT_TRUE(picture->SetBitmap(319, 1));
    EXPECT_EQ(picture->geometry(), QRect(15, 95, 581, 276)) << "the picture's size, in place";
    EXPECT_FALSE(picture->Faded());
    QSignalSpy finished(picture, &CAlphaCtrl::fadeFinished);
    // The wait runs the event loop that the fade needs and returns as soon as the signal comes;
    // 5000 ms is only the limit.
    EXPECT_TRUE(finished.wait(5000));
    EXPECT_TRUE(picture->Faded());
    EXPECT_EQ(picture->Alpha(), 255);
    const QImage shot = picture->grab().toImage();
    const QImage source = SkinPixmap(319).toImage();
    // The control has taken the picture's own size, so the same point can be compared in both
    // without any scaling.
    EXPECT_EQ(shot.pixelColor(160, 138), source.pixelColor(160, 138)) << "opaque once faded";
}

}  // namespace
}  // namespace quarn
