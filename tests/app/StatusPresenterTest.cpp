// The status window's presenter: how a run's range, progress and speed are worded, and that
// each lands on its own line (and nowhere without a status window).

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>

#include "app/CStatusDlg.h"
#include "app/StatusPresenter.h"
#include "ui/SkStatic.h"

namespace quarn {
namespace {

TEST(StatusPresenter, WordsTheRunsRangeProgressAndSpeed)
{
    EXPECT_EQ(StatusPresenter::RangeText(10, 5400), "00:00:10 -> 01:30:00");
    EXPECT_EQ(StatusPresenter::ProgressText(2690, 2690 * 100.0 / 5390), "00:44:50   49.91%");
    EXPECT_EQ(StatusPresenter::ProgressText(0, 0.0), "00:00:00   0.00%") << "an empty range";
    EXPECT_EQ(StatusPresenter::StateText("正在转换", 0, 0), "正在转换") << "no speed known yet";
    EXPECT_EQ(StatusPresenter::StateText("正在转换", 2.5, 3725), "正在转换  2.5x, 剩余 01:02:05");
}

TEST(StatusPresenter, PutsEachOnItsLineAndWritesNothingWithoutAWindow)
{
    StatusPresenter presenter;
    presenter.ShowRange(0, 60);  // no status window yet: nothing to write into

    QWidget owner;
    CStatusDlg view(&owner);
    presenter.SetView(&view);
    presenter.ShowRange(1, 61);
    presenter.ShowProgress(30, 50.0);
    presenter.ShowTitle(2, 3, 1, 4);
    presenter.ShowDiscName("MOVIE");
    EXPECT_EQ(view.Line(1094), "00:00:01 -> 00:01:01");
    EXPECT_EQ(view.Line(1093), "00:00:30   50.00%");
    EXPECT_EQ(view.Line(1116), "标题: 02/03 [章节: 01/04]");
    EXPECT_EQ(view.Line(1159), "[MOVIE]");
    presenter.ClearDisc();
    EXPECT_EQ(view.Line(1116), "-");
    EXPECT_EQ(view.Line(1094), "") << "the last run's range belongs to the disc before";
    EXPECT_EQ(view.Line(1093), "");
    EXPECT_EQ(view.Line(1159), "[MOVIE]") << "the disc's name stays until the next one's";
}

// A state longer than the window is wide ends in "…" inside the edge, whole in its tooltip.
TEST(StatusPresenter, ALineLongerThanTheWindowEndsInsideIt)
{
    QWidget owner;
    CStatusDlg view(&owner);
    StatusPresenter presenter;
    presenter.SetView(&view);
    auto* line = view.findChild<SkStatic*>("1158");
    ASSERT_NE(line, nullptr);
    presenter.ShowState("正在播放");
    EXPECT_TRUE(line->toolTip().isEmpty());
    const QString longest = "没有找到主电影, 正在播放最长的标题 (还有更多的字)";
    presenter.ShowState(longest);
    EXPECT_EQ(view.Line(1158), longest) << "the text itself stays whole";
    EXPECT_EQ(line->toolTip(), longest);
    const QImage drawn = line->grab().toImage();
    int rightmost = -1;
    for (int x = 0; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            if (qAlpha(drawn.pixel(x, y)) > 0 && qGray(drawn.pixel(x, y)) < 128) rightmost = std::max(rightmost, x);
        }
    }
    ASSERT_GT(rightmost, 0);
    EXPECT_LE(line->x() + rightmost, view.width() - 8) << "drawn inside the window's edge";
}

}  // namespace
}  // namespace quarn
