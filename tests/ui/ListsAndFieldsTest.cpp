// The drop-down list, the digit field and the range slider under QTest's mouse and keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "ui/CRangeSlider.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"
#include "ui/SkinResources.h"

namespace quarn {
namespace {

// A signal that arrives through the event queue reaches a QSignalSpy only here, so the tests read
// the new state right after a key or click but count signals after this call. The second pass
// takes what the handlers of the first one posted.
void Drain()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class ComboTest : public testing::Test {
protected:
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) combo->AddString(QString("Item %1").arg(i + 1));
    }
    void SetUp() override
    {
        window.resize(400, 300);
        window.move(50, 50);
        combo = new SkComboBox(&window);
        combo->setGeometry(20, 20, 120, 18);
        combo->SetDropHeight(200);
        window.show();
    }
    // A failed ASSERT leaves a test early, perhaps with the list still open, so it is closed here
    // before the window is destroyed.
    void TearDown() override { combo->List().CloseList(); }
    int ItemHeight() const { return QFontMetrics(combo->font()).height(); }

    QWidget window;
    SkComboBox* combo = nullptr;
};

TEST_F(ComboTest, ThreeItemsFitAndThirtyScroll)
{
    Fill(3);
    combo->List().DropDown();
    EXPECT_TRUE(combo->ListShown());
    EXPECT_FALSE(combo->List().NeedsScroll());
    // A row is the font height plus 4, and 5 more pixels belong to the list outside its rows: with
    // a 14 pixel font, 3 * 18 + 5 = 59.
    EXPECT_EQ(combo->List().ListHeight(), 3 * (ItemHeight() + 4) + 5);
    EXPECT_EQ(combo->List().ListWidth(), 120) << "as wide as the combo box";
    combo->List().CloseList();

    combo->ResetContent();
    Fill(30);
    combo->List().DropDown();
    ComboWindow& list = combo->List();
    ASSERT_TRUE(list.NeedsScroll());
    const int visible = list.VisibleCount();
    EXPECT_GT(visible, 3);
    EXPECT_LT(visible, 30);
    EXPECT_LE(list.ListHeight(), 200);
    SkScrollBar* bar = list.ScrollBar();
    // The bar counts 100 units to an item, so 30 items make 3000 and, with 10 rows in view, a page
    // is 1000.
    EXPECT_EQ(bar->Total(), 3000);
    EXPECT_EQ(bar->Page(), visible * 100);
    EXPECT_EQ(bar->geometry(), QRect(list.ListWidth() - 13, 3, 10, list.ListHeight() - 6));
    // Nine pixels of the bar's height are not available to the thumb, and the fraction is cut off:
    // a bar 189 high with page 1000 of 3000 gives 180 / 3 = 60.
    EXPECT_EQ(bar->ThumbLength(), static_cast<int>(double(bar->height() - 9) * bar->Page() / bar->Total()));

    // Dragging the thumb by h - 16 pixels moves a whole list's worth, clamped to the last page.
    const QPoint thumb(5, bar->ThumbTop() + 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    ASSERT_TRUE(bar->Dragging());
    // A drag step has no button that changes, only the left one held, so the event carries
    // NoButton and then LeftButton. It is sent rather than posted, so the bar has handled it when
    // the release follows.
    QMouseEvent move(QEvent::MouseMove, thumb + QPoint(0, bar->height() - 16),
                     bar->mapToGlobal(QPointF(thumb + QPoint(0, bar->height() - 16))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, bar->height() - 16));
    // The last position is the total less a page: with 10 rows in view, 3000 - 1000 = 2000. The
    // list counts pixels instead, so its offset is then 20 rows times the row pitch.
    EXPECT_EQ(bar->Position(), 3000 - visible * 100);
    Drain();
    EXPECT_EQ(list.ScrollOffset(), (30 - visible) * list.ItemPitch()) << "the list follows its bar";
}

TEST_F(ComboTest, ArrowsChooseWithWrapAroundAndNotifyOncePerChoice)
{
    Fill(4);
    combo->SetCurSel(0);
    combo->setFocus();
    QSignalSpy chosen(combo, &SkComboBox::selectionChanged);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->GetCurSel(), 3) << "Up on the first item wraps to the last";
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 0) << "Down on the last wraps to the first";
    QTest::keyClick(combo, Qt::Key_Right);
    EXPECT_EQ(combo->GetCurSel(), 1);
    QTest::keyClick(combo, Qt::Key_A);
    EXPECT_EQ(combo->GetCurSel(), 1) << "other keys are swallowed";
    Drain();
    // The selection went 0, 3, 0, 1, and the letter key added no signal. The signal's argument is
    // the new index, hence 3 first.
    ASSERT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 3);

    // Open: the arrows move the highlight (wrapping), Enter takes it, Escape leaves things be.
    chosen.clear();
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(combo->ListShown());
    ComboWindow& list = combo->List();
    EXPECT_EQ(list.Hover(), -1);
    combo->ListKey(Qt::Key_Up);
    EXPECT_EQ(list.Hover(), 3) << "Up from nothing highlights the last";
    combo->ListKey(Qt::Key_Down);
    EXPECT_EQ(list.Hover(), 0);
    combo->ListKey(Qt::Key_Down);
    combo->ListKey(Qt::Key_Down);
    combo->ListKey(Qt::Key_Return);
    EXPECT_FALSE(combo->ListShown());
    EXPECT_EQ(combo->GetCurSel(), 2);
    // One Down puts the highlight on a row other than 2, whether it starts again from none or from
    // where it was, so an Escape that chose it would show.
    combo->List().DropDown();
    combo->ListKey(Qt::Key_Down);
    combo->ListKey(Qt::Key_Escape);
    EXPECT_FALSE(combo->ListShown());
    EXPECT_EQ(combo->GetCurSel(), 2) << "Escape chooses nothing";
    Drain();
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(ComboTest, AClickOnAnItemChoosesItAndTheListOpensWhereItFits)
{
    Fill(5);
    QSignalSpy chosen(combo, &SkComboBox::selectionChanged);
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, 9));
    ASSERT_TRUE(combo->ListShown());
    ComboWindow& list = combo->List();
    const QRect comboOnScreen(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    EXPECT_EQ(list.geometry().top(), comboOnScreen.top() + 18) << "below the combo box";
    const QPoint third = list.Items()[2].center();
    QTest::mouseClick(&list, Qt::LeftButton, {}, third);
    EXPECT_FALSE(combo->ListShown());
    EXPECT_EQ(combo->GetCurSel(), 2);
    Drain();
    EXPECT_EQ(chosen.count(), 1);

    // Near the screen's bottom edge the list opens upwards.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The box sits 20 pixels down in the window, which leaves about 40 under it, while five rows
    // need 5 * 18 + 5 = 95 with a 14 pixel font.
    window.move(50, screen.bottom() - 80);
    QApplication::processEvents();
    combo->List().DropDown();
    const QRect placed(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    EXPECT_LT(list.geometry().bottom(), placed.top()) << "above the combo box";
    // The box's height of 18 cancels the added 18, so the list ends 2 pixels short of the box's
    // top.
    EXPECT_EQ(list.geometry().top(), placed.top() + 18 - placed.height() - list.ListHeight() - 2);
    combo->List().CloseList();

    // A list wider than its combo box keeps its right edge aligned with the box's.
    combo->AddString("A much longer item than the box is wide");
    window.move(400, 50);
    QApplication::processEvents();
    combo->List().DropDown();
    const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    EXPECT_GT(list.ListWidth(), 120);
    EXPECT_EQ(list.geometry().left() + list.ListWidth(), box.left() + box.width());
}

// A window manager that places the list itself can put it over its own field: the release of
// the click that opened it then lands on a row the user never saw, and must choose nothing.
TEST_F(ComboTest, TheClickThatOpensTheListChoosesNothingWhereverTheListStands)
{
    Fill(5);
    QSignalSpy chosen(combo, &SkComboBox::selectionChanged);
    combo->SetCurSel(0);
    const QPoint press(10, 9);
    QTest::mousePress(combo, Qt::LeftButton, {}, press);
    ComboWindow& list = combo->List();
    ASSERT_TRUE(combo->ListShown());
    // Moving the list up by the second row's top puts that row level with the box's top edge; the
    // press point, 9 pixels down, then falls inside it, which the ASSERT below confirms before the
    // release is sent.
    list.move(combo->mapToGlobal(QPoint(0, 0)) - QPoint(0, list.Items()[1].top()));  // row 2 under the pointer
    const QPoint onList = list.mapFromGlobal(combo->mapToGlobal(press));
    ASSERT_EQ(list.ItemAt(onList), 1);
    QTest::mouseRelease(&list, Qt::LeftButton, {}, onList);
    EXPECT_TRUE(combo->ListShown());
    EXPECT_EQ(combo->GetCurSel(), 0);
    Drain();
    // The spy is older than SetCurSel(0), so a count of 0 also says that a selection made from
    // code sends no signal.
    EXPECT_EQ(chosen.count(), 0);
    // A click on a row chooses it.
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.Items()[3].center());
    EXPECT_EQ(combo->GetCurSel(), 3);

    // Pressed on the field, dragged onto a row and released there: that row.
    QTest::mousePress(combo, Qt::LeftButton, {}, press);
    ASSERT_TRUE(combo->ListShown());
    // The list gets a release without a press of its own, as above, but away from the point where
    // the field was pressed, and that is enough to choose.
    QTest::mouseRelease(&list, Qt::LeftButton, {}, list.Items()[2].center());
    EXPECT_FALSE(combo->ListShown());
    EXPECT_EQ(combo->GetCurSel(), 2);
}

class EditTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 60);
        field = new SkEdit(&window);
        field->setGeometry(10, 10, 280, 18);
        window.show();
        field->setFocus();
        QApplication::processEvents();
    }
    QWidget window;
    SkEdit* field = nullptr;
};

TEST_F(EditTest, KeepsOnlyTheCharactersItAccepts)
{
    struct Case {
        QString accepted;
        const char* typed;
        const char* kept;
    };
    for (const Case& c : {Case{SkEdit::kDigitsPointMinus, "A7.-", "7.-"}, Case{"0123456789", "A7.-", "7"},
                          Case{"", "A7.-", "A7.-"}}) {
        field->SetAccepted(c.accepted);
        field->SetEditText("");
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->GetEditText(), c.kept) << c.typed << " into \"" << c.accepted.toStdString() << '"';
    }
    field->SetAccepted(SkEdit::kDigitsPointMinus);
    field->SetEditText("");
    QTest::keyClick(field, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(field, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(field->GetEditText(), ".5") << "the numeric pad's point and digits";

    // A paste and an input method's text keep only what the field takes.
    Drain();
    // The spy comes after the Drain, so signals still queued from the typing above are not
    // counted.
    QSignalSpy changes(field, &SkEdit::changed);
    field->SetEditText("");
    QApplication::clipboard()->setText("12a3");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->GetEditText(), "123");
    QInputMethodEvent commit;
    commit.setCommitString("x4五6");
    // Committed text reaches a widget as an event of its own, not as key presses, so it needs the
    // filter too. Of its four characters the 4 and the 6 stay.
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(field->GetEditText(), "12346");
    Drain();
    EXPECT_EQ(changes.count(), 2) << "one change each";
}

TEST_F(EditTest, SelectsWithShiftArrowsAndMovesByWordsWithCtrl)
{
    field->SetEditText("12.345-6");
    // A click past the text puts the caret at the end.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(270, 9));
    EXPECT_EQ(field->Caret(), 8);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(field->SelectionStart(), 6);
    EXPECT_EQ(field->SelectionEnd(), 8);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->GetEditText(), "12.345");
    QTest::keyClick(field, Qt::Key_Home);
    // A word step passes the digits and the point after them: from 0 to 3, then over 345 to the
    // end at 6. The step back goes from 6 to 3, and with Shift it selects those three digits.
    QTest::keyClick(field, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(field->Caret(), 3) << "past \"12.\"";
    QTest::keyClick(field, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(field->Caret(), 6);
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->SelectionStart(), 3);
    EXPECT_EQ(field->SelectionEnd(), 6);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->GetEditText(), "12.");
    EXPECT_EQ(QApplication::clipboard()->text(), "345");
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->GetEditText(), "2.");
    // A double click selects everything.
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_EQ(field->SelectionStart(), 0);
    EXPECT_EQ(field->SelectionEnd(), 2);
}

TEST_F(EditTest, RefusesTheFiveHundredAndTwelfthCharacterButStillNotifies)
{
    field->SetEditText(QString(511, QChar('9')));
    QTest::keyClick(field, Qt::Key_End);
    QSignalSpy changes(field, &SkEdit::changed);
    QSignalSpy keys(field, &SkEdit::keyHandled);
    QTest::keyClick(field, Qt::Key_1);
    EXPECT_EQ(field->GetEditText().size(), 511);
    Drain();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(keys.count(), 1);
    char small[16];
    EXPECT_FALSE(field->GetEditText(small, sizeof small)) << "the text does not fit";
    field->SetEditText("42");
    // ASSERT, since small is not initialised and must not be compared unless the text was written.
    // 42 and its closing zero take 3 of the 16 bytes.
    ASSERT_TRUE(field->GetEditText(small, sizeof small));
    EXPECT_STREQ(small, "42");
}

TEST_F(EditTest, TheCaretBlinksWhileFocusedAndStopsWithoutFocus)
{
    EXPECT_TRUE(field->CaretVisible());
    const bool before = field->CaretVisible();
    // 650 ms lies between the first toggle at 500 and the second at 1000, so exactly one change is
    // expected.
    QTest::qWait(650);
    EXPECT_NE(field->CaretVisible(), before) << "toggled after 500 ms";
    field->SetEditText("123");
    // A selection has to exist before the focus goes, or the last check would pass without testing
    // anything.
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    field->clearFocus();
    EXPECT_FALSE(field->CaretVisible());
    EXPECT_EQ(field->SelectionStart(), field->SelectionEnd()) << "the selection goes with the focus";
}

class RangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(600, 40);
        slider = new CRangeSlider(&window);
        slider->setGeometry(10, 10, 560, 11);
        window.show();
        connect();
    }
    void connect()
    {
        QObject::connect(slider, &CRangeSlider::rangeChanged, [this](int code, bool end) { notes.push_back({code, end}); });
    }
    // Draws the slider at once instead of at the next paint event. The drag test calls it after a
    // new selection and before it reads the thumb rectangles, so that these belong to the new
    // values.
    void Paint() { slider->grab(); }
    void Move(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    double Left() const { return slider->Left(); }
    double Right() const { return slider->Right(); }

    QWidget window;
    CRangeSlider* slider = nullptr;
    // One pair for each rangeChanged, in order: the code, and whether it ended a drag. The left
    // thumb gives 0, a clamped right value 1, the bar and the plain arrows 2.
    std::vector<std::pair<int, bool>> notes;
};

TEST_F(RangeTest, BoundsAndSelectionsAreClampedWithOneNotificationEach)
{
    slider->SetBounds(5, 2);
    EXPECT_EQ(slider->Minimum(), 2);
    EXPECT_EQ(slider->Maximum(), 5);
    slider->SetBounds(0, 10);
    notes.clear();
    slider->SetSelection(-1, 3);
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(notes, (std::vector<std::pair<int, bool>>{{0, false}}));
    notes.clear();
    slider->SetSelection(4, 12);
    EXPECT_EQ(Right(), 10);
    EXPECT_EQ(notes, (std::vector<std::pair<int, bool>>{{1, false}}));
    notes.clear();
    slider->SetSelection(8, 3);
    EXPECT_EQ(Left(), 8);
    EXPECT_EQ(Right(), 3);
    EXPECT_TRUE(notes.empty()) << "no reordering, nothing to clamp";
}

TEST_F(RangeTest, DraggingAThumbOrTheBarStaysInsideAndTheReleaseEndsTheDrag)
{
    slider->SetBounds(0, 542);  // one value per pixel: 560 - 18
    slider->SetSelection(100, 200);
    Paint();
    const QRect leftThumb = slider->LeftThumbRect();
    EXPECT_EQ(leftThumb, QRect(100, 0, 9, 11));
    // The right thumb is placed past the left one's 9 pixels: 200 + 9 = 209. Equal values
    // therefore put the thumbs side by side, not on top of each other.
    EXPECT_EQ(slider->RightThumbRect(), QRect(209, 0, 9, 11));
    notes.clear();

    // The left thumb dragged past the right one stops on it.
    const QPoint grab = leftThumb.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, grab);
    ASSERT_TRUE(slider->Dragging());
    // The press was at x 104, the middle of the thumb, so 50 pixels further mean 150; 300 further
    // would mean 400 and is stopped at 200.
    Move(grab + QPoint(50, 0));
    EXPECT_NEAR(Left(), 150, 1);
    Move(grab + QPoint(300, 0));
    EXPECT_EQ(Left(), 200) << "stopped on the right thumb's value";
    Move(grab + QPoint(300, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, grab + QPoint(300, 0));
    EXPECT_FALSE(slider->Dragging());
    ASSERT_EQ(notes.size(), 4u) << "every move notifies, and the release once more";
    EXPECT_EQ(notes[0], std::make_pair(0, false));
    EXPECT_EQ(notes[2], std::make_pair(0, false)) << "also when nothing changed";
    EXPECT_EQ(notes[3], std::make_pair(0, true));

    // The bar dragged against the top end keeps its width.
    slider->SetSelection(100, 200);
    Paint();
    notes.clear();
    // Halfway between the thumbs: (108 + 209) / 2 = 158. Both moves below are measured from this
    // point, so the second carries the selection of width 100 from the top end straight to the
    // bottom one.
    const QPoint bar((slider->LeftThumbRect().right() + slider->RightThumbRect().left()) / 2, 5);
    QTest::mousePress(slider, Qt::LeftButton, {}, bar);
    Move(bar + QPoint(1000, 0));
    EXPECT_EQ(Right(), 542);
    EXPECT_EQ(Left(), 442);
    Move(bar - QPoint(1000, 0));
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(Right(), 100);
    // The release is back at the press point, yet Left() is still 0 at the end: the release ends
    // the drag and moves nothing.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, bar);
    EXPECT_EQ(notes.back(), std::make_pair(2, true));

    // A press outside the thumbs and the bar changes nothing.
    notes.clear();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(550, 5));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(Left(), 0);
}

TEST_F(RangeTest, ArrowsMoveTheSelectionAndShiftMovesItsEnd)
{
    slider->SetBounds(0, 542);
    slider->SetSelection(100, 103);
    slider->setFocus();
    notes.clear();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(Left(), 101);
    EXPECT_EQ(Right(), 104);
    QTest::keyClick(slider, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Left(), 101) << "Ctrl + arrow does not move it";
    for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Right(), 101);
    EXPECT_EQ(Left(), 101);
    QTest::keyClick(slider, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Right(), 101) << "the end cannot pass the start";
    // One for the Right key, three for the steps, one for the step that was stopped; Ctrl + arrow
    // sent none.
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0].first, 2);
    EXPECT_EQ(notes[4], std::make_pair(0, false)) << "still notified";
}

}  // namespace
}  // namespace quarn
