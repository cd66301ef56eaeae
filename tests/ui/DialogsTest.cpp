// The dialog frame, the message box, links and the about dialog, as real widgets: sizes and
// answers of the message box, the frame's pictures where it puts them, the main skin's shape,
// and links opened through a recording URL handler (no program is started).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QBitmap>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "base/Edition.h"
#include "base/Settings.h"
#include "ui/CAboutDlg.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkIcon.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace quarn {

// Receives the addresses the desktop would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // In order of arrival; the tests read it directly.
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices finds this slot by the name given as a string in Links::SetUp, so renaming
    // it here alone still compiles but no address arrives.
    void open(const QUrl& url) { urls << url; }
};

namespace {

// Finds a control by its number, which is its object name in decimal. The answer is null when no
// child has both that name and the type T, and the callers use it unchecked, so a wrong number or
// type crashes the test instead of failing it.
template <typename T>
T* Control(QWidget& dialog, int number)
{
    return dialog.findChild<T*>(QString::number(number));
}

TEST(MessageBox, LaysOutItsTextAndOffersTheButtonsOfItsType)
{
    struct Case {
        QString text, title;
        uint32_t type;
        QString caption, first, second;  // second empty: hidden
        int icon;
    };
    // A title that is given becomes the caption as it stands. With an empty title the caption
    // follows the icon flag, and without a flag it is the one for information, with icon 132. The
    // button texts depend only on the button type.
    const Case cases[] = {
        {"转换已成功完成!", "信息", kMbOk, "信息", "确定", "", 132},
        {"正在转换中，确定真的要停止转换吗?", "问题", kMbYesNo, "问题", "是", "否", 132},
        {"x", "", kMbOk, "信息", "确定", "", 132},
        {"x", "", kMbYesNo | kMbIconInformation, "信息", "是", "否", 132},
        {"x", "", kMbIconError, "错误", "确定", "", 131},
        {"x", "", kMbIconWarning, "警告", "确定", "", 129},
        {"x", "", kMbIconQuestion | kMbOkCancel, "问题", "确定", "取消", 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.type));
        MessageBoxDlg box(c.text, c.title, c.type);
        EXPECT_EQ(Control<SkStatic>(box, 1049)->text(), c.caption);
        EXPECT_EQ(Control<CButtonST>(box, 1)->text(), c.first);
        // The box is not shown in this test, so isVisible would be false for each control;
        // isHidden tells whether the button itself was hidden.
        EXPECT_EQ(Control<CButtonST>(box, 2)->isHidden(), c.second.isEmpty());
        if (!c.second.isEmpty()) {
            EXPECT_EQ(Control<CButtonST>(box, 2)->text(), c.second);
        }
        // QPixmap has no comparison of its own, so both are turned into images and compared by
        // their pixels.
        EXPECT_EQ(Control<SkIcon>(box, 1052)->Icon().toImage(), SkinPixmap(c.icon).toImage());
    }

    // The layout arithmetic: width = widest line + 70 (at least 180), height = lines + 102.
    const MessageBoxDlg small("OK?", "信息", kMbOk);
    EXPECT_EQ(small.width(), 180) << "a short line gives the narrowest box";
    const QString twoLines = "A line of some length here\nand a longer second line, much longer than the first";
    const MessageBoxDlg two(twoLines, "信息", kMbOk);
    const QFontMetrics metrics(SkinFont());
    // Ten of the 70 extra pixels are counted into w here, because the label below is sized from
    // the same value; the box adds the other 60.
    const int w = metrics.horizontalAdvance("and a longer second line, much longer than the first") + 10;
    EXPECT_EQ(two.width(), std::max(180, w + 60));
    // Each line takes the font's height plus one. With a font 14 high, two lines make 2 x 15 + 102
    // = 132.
    EXPECT_EQ(two.height(), 2 * (metrics.height() + 1) + 102);
    // Control takes a widget that is not const, hence the cast; the lookup changes nothing in the
    // box.
    const auto* label = Control<SkStatic>(const_cast<MessageBoxDlg&>(two), 1051);
    // The label is centred in the box's height. The lines cancel out, (lines + 102 - lines - 2) /
    // 2, so its top is at 50 whatever the font.
    EXPECT_EQ(label->geometry(), QRect(36, (two.height() - (2 * (metrics.height() + 1) + 2)) / 2, w + 10,
                                       2 * (metrics.height() + 1) + 2));
    // The only button is 70 wide and centred, so it starts 35 left of the middle.
    EXPECT_EQ(Control<CButtonST>(const_cast<MessageBoxDlg&>(two), 1)->geometry(),
              QRect(two.width() / 2 - 35, two.height() - 40, 70, 20));
    EXPECT_EQ(Control<CButtonST>(const_cast<MessageBoxDlg&>(two), 1050)->geometry(), QRect(two.width() - 32, 5, 18, 18));
}

TEST(MessageBox, WrapsALongLineWithoutLosingAnyOfIt)
{
    // The run of 120 letters has no space to break at, so wrapping must also be able to cut inside
    // a word.
    const QString path = "/home/user/Videos/" + QString(120, QChar('x')) + "/MOVIE_Title01.avi";
    const QString text = "输出文件: " + path + "\n\n" + QString("很长的一句话").repeated(30);
    const MessageBoxDlg box(text, "错误", kMbIconError);
    EXPECT_LE(box.width(), MessageBoxDlg::kMaxLineWidth + 70);
    EXPECT_GT(box.Lines().size(), 4);
    QString joined = box.Lines().join("");
    // Spaces are taken out of both sides because a wrapped line may lose the one it breaks at, and
    // line feeds because they are already turned into separate lines.
    joined.remove(' ');
    QString expected = text;
    expected.remove('\n').remove(' ');
    EXPECT_EQ(joined, expected) << "every character is shown";
}

TEST(MessageBox, AnswersByButtonKeyAndClose)
{
    struct Case {
        uint32_t type;
        const char* how;
        int result;
    };
    // Enter gives the first button's answer. Escape and the close button give Cancel on a box with
    // OK alone, though it offers no such button, and No on a Yes/No box.
    for (const Case& c : {Case{kMbOk, "enter", kIdOk}, Case{kMbOk, "escape", kIdCancel}, Case{kMbOk, "close", kIdCancel},
                          Case{kMbOk, "first", kIdOk}, Case{kMbYesNo, "enter", kIdYes}, Case{kMbYesNo, "first", kIdYes},
                          Case{kMbYesNo, "second", kIdNo}, Case{kMbYesNo, "escape", kIdNo}, Case{kMbYesNo, "close", kIdNo},
                          Case{kMbYesNo | kMbIconInformation, "space on second", kIdNo}}) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.type));
        MessageBoxDlg box("Really?", "问题", c.type);
        // Shown without a modal loop, so the test keeps control and can send the key or click
        // itself.
        box.show();
        const std::string how = c.how;
        if (how == "enter") QTest::keyClick(&box, Qt::Key_Return);
        if (how == "escape") QTest::keyClick(&box, Qt::Key_Escape);
        if (how == "close") QTest::mouseClick(Control<CButtonST>(box, 1050), Qt::LeftButton);
        if (how == "first") QTest::mouseClick(Control<CButtonST>(box, 1), Qt::LeftButton);
        if (how == "second") QTest::mouseClick(Control<CButtonST>(box, 2), Qt::LeftButton);
        if (how == "space on second") {
            Control<CButtonST>(box, 2)->setFocus();
            QTest::keyClick(Control<CButtonST>(box, 2), Qt::Key_Space);
        }
        EXPECT_EQ(box.Result(), c.result);
        EXPECT_FALSE(box.isVisible());
    }
    // ShowMessage runs the box modally and returns its answer.
    QTimer::singleShot(50, [] {
        // Set up before ShowMessage is called, since that call does not return until the box is
        // answered; the timer fires inside the box's own event loop and presses Return there.
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessage(std::string("转换已成功完成!"), std::string("信息"), kMbOk), kIdOk);
}

TEST(DialogFrame, PaintsTheHeaderAndBackgroundPicturesAndTheTwoColouredFrame)
{
    MessageBoxDlg box("Some text for the frame", "信息", kMbOk);
    box.show();
    const QImage shot = box.grab().toImage();
    const int w = shot.width(), h = shot.height();
    // The frame is dark along the top and left and light along the bottom and right; two points
    // are taken on each of the two colours.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(96, 96, 96));
    EXPECT_EQ(shot.pixelColor(0, h / 2), QColor(96, 96, 96));
    EXPECT_EQ(shot.pixelColor(w - 1, h - 1), QColor(179, 179, 179));
    EXPECT_EQ(shot.pixelColor(w / 2, h - 1), QColor(179, 179, 179));
    // The header picture over the top 25 rows (its slate line on row 23), the background below.
    const QImage header = SkinPixmap(175).toImage();
    const QImage background = SkinPixmap(176).toImage();
    const int x = w - 60;  // clear of the caption and the close button
    // Row 23 is compared with row 23 and row 2 with row 2, so the header must be drawn at its own
    // height, starting at the top edge.
    EXPECT_EQ(shot.pixelColor(x, 23), header.pixelColor(186, 23));
    EXPECT_EQ(shot.pixelColor(x, 2), header.pixelColor(186, 2));
    const QColor below = shot.pixelColor(x, h - 5);
    const QColor expected = background.pixelColor(186, background.height() - 3);
    // Only lightness is compared, with a little room, because stretching the picture blends
    // neighbouring rows.
    EXPECT_LE(std::abs(below.lightness() - expected.lightness()), 4) << "the background, stretched";
}

// A message box shown at (100, 100), and a point of its surface with no control on it.
class DialogSurface : public testing::Test {
protected:
    void SetUp() override
    {
        box.show();
        box.move(100, 100);
        QApplication::processEvents();
        // Read back instead of taken as (100, 100), since the window system may put the box
        // elsewhere.
        start = box.pos();
        // If a control lay under this point, the presses would not be on the bare surface; a fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_EQ(box.childAt(grab), nullptr);
    }
    MessageBoxDlg box{"Drag me", "信息", kMbOk};
    QPoint start;
    // Worked out from the size of the box, so it must stay declared after it: members are
    // initialised in the order of their declaration.
    const QPoint grab{box.width() - 20, box.height() / 2};
};

TEST_F(DialogSurface, DraggingTheEmptySurfaceMovesTheDialog)
{
    QTest::mousePress(&box, Qt::LeftButton, {}, grab);
    // The global position is worked out before the event is sent, while the dialog is still at its
    // start.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)), box.mapToGlobal(QPointF(grab + QPoint(30, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    // By now the dialog has moved, so this point lies further along on the screen; the release
    // must not move the dialog again.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, grab + QPoint(30, 20));
    EXPECT_EQ(box.pos(), start + QPoint(30, 20));
}

// A click a pixel off a field, or a press that barely moves, is no move: and once the button is
// up the dialog stays put wherever the pointer goes.
TEST_F(DialogSurface, AClickOnTheSurfaceLeavesTheDialogWhereItIs)
{
    // The global position follows from where the box is at the time of the call, so after a drag
    // the same local point means another place on the screen.
    auto moveTo = [&](QPoint at, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), box.mapToGlobal(QPointF(at)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
    };
    QTest::mousePress(&box, Qt::LeftButton, {}, grab);
    moveTo(grab + QPoint(1, 0), Qt::LeftButton);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, grab + QPoint(1, 0));
    EXPECT_EQ(box.pos(), start) << "a pixel is a click";
    moveTo(grab + QPoint(60, 40), Qt::NoButton);
    EXPECT_EQ(box.pos(), start) << "after the release the pointer moves alone";
    // A release the dialog never saw (it went to another window): the first move without the
    // button ends the drag.
    QTest::mousePress(&box, Qt::LeftButton, {}, grab);
    // Twenty pixels are past the distance that counts as a click, and the dialog then moves by all
    // twenty: the first pixels are not lost.
    moveTo(grab + QPoint(20, 0), Qt::LeftButton);
    const QPoint dragged = box.pos();
    EXPECT_EQ(dragged, start + QPoint(20, 0));
    // No release was sent before this; the event's empty button state is the only sign that the
    // drag is over.
    moveTo(grab + QPoint(80, 50), Qt::NoButton);
    EXPECT_EQ(box.pos(), dragged);
}

TEST(DialogFrame, ADialogIsCentredOnItsWindowAndKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* where;
        QPoint windowAt;
        bool inside;  // a centred dialog fits on the screen there
    };
    // The first window is placed half its own size, 150 by 100, up and left of the screen's
    // centre, so both centres agree. In the second case a dialog wider than 300, centred on its
    // window, would begin left of the screen.
    for (const Case& c : {Case{"the window in the middle", screen.center() - QPoint(150, 100), true},
                          Case{"the window at the screen's left edge", screen.topLeft(), false}}) {
        SCOPED_TRACE(c.where);
        QWidget window;
        window.setGeometry(QRect(c.windowAt, QSize(300, 200)));
        window.show();
        MessageBoxDlg box("A message wider than its window: " + QString(60, 'x'), "信息", kMbOk, &window);
        box.show();
        QApplication::processEvents();
        // The width depends on the font, and the second case proves something only if the dialog
        // is wider than its window, so this is checked first.
        ASSERT_GT(box.width(), window.width());
        EXPECT_TRUE(screen.contains(box.frameGeometry().topLeft())) << "on the screen";
        if (c.inside) {
            // One pixel of room, because halving an odd and an even width rounds differently.
            EXPECT_NEAR(box.frameGeometry().center().x(), window.frameGeometry().center().x(), 1) << "centred on its window";
        } else {
            EXPECT_EQ(box.frameGeometry().left(), screen.left()) << "as close to centred as the screen lets it";
        }
    }
}

TEST(MainSkin, EveryEditionsSkinIsCutAlongPureGreen)
{
    for (int edition = 0; edition < kEditionCount; ++edition) {
        SCOPED_TRACE(edition);
        // The pictures are numbered from 310 in the order of the editions, so each edition added
        // needs its skin at the next number.
        const QImage skinImage = SkinPixmap(310 + edition).toImage();
        ASSERT_EQ(skinImage.size(), QSize(612, 496));
        // The match is exact: a green that is off by one stays part of the window. Pixels of the
        // colour end up outside the region, and the other mask mode would swap inside and outside.
        const QBitmap mask = QBitmap::fromImage(skinImage.createMaskFromColor(qRgb(0, 255, 0), Qt::MaskInColor));
        const QRegion shape(mask);
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "a rounded corner is outside";
        EXPECT_FALSE(shape.contains(QPoint(611, 495)));
        // The points lie in the middle and close to the top, bottom and left edges, to show that
        // only the corners are cut.
        for (const QPoint& inside : {QPoint(306, 248), QPoint(20, 2), QPoint(300, 494), QPoint(1, 250)}) {
            EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
        }
        // The picture's 2x version is there for high-density screens.
        EXPECT_EQ(QImage(QString(":/skin/%1@2x.png").arg(310 + edition)).size(), QSize(1224, 992));
    }
}

class Links : public testing::Test {
protected:
    void SetUp() override
    {
        // The links go to the test's own handlers; the desktop is told it has a browser.
        browser_ = qgetenv("BROWSER");
        qputenv("BROWSER", "true");
        // The handlers are registered for a scheme and for the whole process, so a link of any
        // other scheme would not reach the recorder.
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        QDesktopServices::setUrlHandler("mailto", &recorder, "open");
    }
    void TearDown() override
    {
        // Left in place, the handlers would go on taking the links that later tests open.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
        // A null array means the variable was not set before, so it is removed again instead of
        // being left behind with an empty value.
        if (browser_.isNull()) qunsetenv("BROWSER");
        else qputenv("BROWSER", browser_);
    }
    QByteArray browser_;
    UrlRecorder recorder;
};

TEST_F(Links, OpenLinkHandsWebAndMailAddressesToTheDesktop)
{
    // Answers above 32 mean success, as with ShellExecute on Windows; the smaller ones are error
    // codes, which OpenLinkError turns into a text.
    EXPECT_GT(OpenLink("www.quarn-media.example"), 32);
    EXPECT_GT(OpenLink("support@quarn-media.example"), 32);
    EXPECT_GT(OpenLink("https://www.quarn-media.example/dvd-to-pocketpc/"), 32);
    ASSERT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(recorder.urls[0], QUrl("https://www.quarn-media.example"));
    EXPECT_EQ(recorder.urls[1], QUrl("mailto:support@quarn-media.example"));
    EXPECT_EQ(recorder.urls[2], QUrl("https://www.quarn-media.example/dvd-to-pocketpc/"));
    EXPECT_EQ(OpenLink("/no/such/file.html"), 2) << "a local file that is not there";
    EXPECT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(OpenLinkError(2, "/no/such/file.html"), "无法打开链接:\n\n找不到 file:///no/such/file.html");
}

TEST_F(Links, ALinkOpensItsTargetOnAClickAndShowsItVisited)
{
    QWidget window;
    window.resize(400, 100);
    auto* link = new CHyperLink(&window);
    // The geometry comes before the text, because the link shrinks from the rectangle it has when
    // the text is set.
    link->setGeometry(20, 20, 300, 30);
    link->setText("主页: www.quarn-media.example");
    EXPECT_EQ(link->LinkTarget(), "主页: www.quarn-media.example") << "without a target, the text";
    link->SetLinkTarget("www.quarn-media.example");
    EXPECT_EQ(link->toolTip(), "www.quarn-media.example");
    EXPECT_EQ(link->geometry().left(), 20) << "a left-aligned link keeps its left edge";
    EXPECT_LT(link->width(), 300) << "and is as wide as its text";
    auto* centred = new CHyperLink(&window, Qt::AlignHCenter);
    centred->setGeometry(20, 60, 300, 30);
    centred->setText("centred");
    // The rectangle runs 300 pixels from x = 20, so its middle is at 170 and has to stay there.
    EXPECT_NEAR(centred->geometry().center().x(), 170, 1) << "a centred one shrinks equally on both sides";
    window.show();
    EXPECT_EQ(link->CurrentColour(), QColor(0, 0, 238));
    // Clicked close to the corner, so the point is still on the link after it has shrunk to its
    // text.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl("https://www.quarn-media.example"));
    EXPECT_TRUE(link->Visited());
    EXPECT_EQ(link->CurrentColour(), QColor(85, 26, 139));
}

// A desktop without a browser: the link is not marked visited, and the failure is said.
TEST(LinksWithoutABrowser, AFailedOpenIsSaidAndTheLinkStaysUnvisited)
{
    // Skipping leaves the test at once, so it comes before the environment is touched and nothing
    // needs putting back.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-utils is not installed";
    QTemporaryDir nothing;
    const char* names[] = {"BROWSER", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
    std::vector<QByteArray> kept;
    // Saved before anything is changed and in the order of names, so that kept[i] belongs to
    // names[i] when they are restored.
    for (const char* name : names) kept.push_back(qgetenv(name));
    qunsetenv("BROWSER");
    // Starts at 1 because BROWSER, the first name, is removed and not redirected. The others point
    // to an empty directory, where no program is registered for a link.
    for (size_t i = 1; i < std::size(names); ++i) qputenv(names[i], nothing.path().toUtf8());
    EXPECT_EQ(OpenLink("www.quarn-media.example"), 31);
    QWidget window;
    auto* link = new CHyperLink(&window);
    link->setGeometry(20, 20, 300, 30);
    link->setText("www.quarn-media.example");
    window.show();
    QString said;
    // Set up before the click, which does not return while the message box is open. Return closes
    // the box and lets the click finish; 1051 is the label with the message.
    QTimer::singleShot(100, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* label = box->findChild<SkStatic*>("1051")) said = label->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(said, "无法打开链接:\n\n这台电脑上没有程序能打开 https://www.quarn-media.example") << "the address, not a file's extension";
    EXPECT_FALSE(link->Visited());
    // Later tests run in the same process, so each variable gets its old value back, or is removed
    // if it had none.
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].isNull()) qunsetenv(names[i]);
        else qputenv(names[i], kept[i]);
    }
}

TEST_F(Links, TheAboutDialogNamesTheProductAndLinksToTheMaker)
{
    // The edition and the version are global and must be set before the dialog is built, whose
    // title and product line are checked right after.
    editionIndex = 7;
    versionText = "2009.01.01";
    CAboutDlg about;
    EXPECT_EQ(Control<SkStatic>(about, 1074)->text(), "关于...");
    EXPECT_EQ(Control<SkStatic>(about, 1075)->text(), "Quarn DVD to PPC Converter 2009.01.01");
    EXPECT_EQ(about.HomeLink()->LinkTarget(), "www.quarn-media.example");
    EXPECT_TRUE(about.HomeLink()->text().startsWith("主页: "));
    EXPECT_EQ(about.SupportLink()->LinkTarget(), "support@quarn-media.example");
    EXPECT_TRUE(about.SupportLink()->text().startsWith("技术支持 : "));
    about.show();
    QTest::mouseClick(about.SupportLink(), Qt::LeftButton, {}, QPoint(3, 3));
    // The click is near the left edge of the support link, and the one address recorded must be
    // the mail address, not the home page.
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl("mailto:support@quarn-media.example"));
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    // Puts the edition back to the one the program was built for, so that later tests do not see
    // edition 7.
    editionIndex = kBuildEditionIndex;
}

}  // namespace
}  // namespace quarn

#include "DialogsTest.moc"
