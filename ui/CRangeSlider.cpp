/*
 * Maps a selection held as values onto a track whose usable length is the width less 18 pixels, 9
 * for each thumb. Painting places the thumbs and records their rectangles. A press tests against
 * those rectangles to pick a drag mode, moves turn the pointer back into values, and the release
 * ends the drag. The mode numbers double as the codes of the final signal. Arrow keys work on the
 * same pixel grid without the mouse state.
 */
#include "ui/CRangeSlider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

namespace {

// A rectangle that excludes its right and bottom edges, as the hit test reads it.
bool Hits(const QRect& r, const QPoint& p)
{
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

// left, top, right, bottom with right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

CRangeSlider::CRangeSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// Takes the bounds in either order. The selection keeps its values, not its place on the track,
// and is only moved where it falls outside the new bounds.
void CRangeSlider::SetBounds(double a, double b)
{
    minimum_ = std::min(a, b);
    maximum_ = std::max(a, b);
    ClampSelection();
    update();
}

void CRangeSlider::SetSelection(double left, double right)
{
    left_ = left;
    right_ = right;
    ClampSelection();
    update();
}

void CRangeSlider::GetSelection(double& left, double& right) const
{
    left = left_;
    right = right_;
}

// Pulls each end back inside the bounds and takes the other end along if the two would cross, with
// a signal for each value changed. With bounds 0 to 60, a selection of 70 to 80 first gets right
// 60, then left 60.
void CRangeSlider::ClampSelection()
{
    if (left_ < minimum_) {
        left_ = minimum_;
        Q_EMIT rangeChanged(0, false);
        if (left_ > right_) {
            right_ = left_;
            Q_EMIT rangeChanged(1, false);
        }
    }
    if (right_ > maximum_) {
        right_ = maximum_;
        Q_EMIT rangeChanged(1, false);
        if (right_ < left_) {
            left_ = right_;
            Q_EMIT rangeChanged(0, false);
        }
    }
}

// Offset of a value along the usable track, rounded to the nearest pixel. In a slider 318 wide
// with bounds 0 to 60, the value 15 gives 15 / 60 * 300 = 75. It divides by the range, so the
// bounds must differ; paintEvent returns before calling it when they are equal.
int CRangeSlider::PixelOf(double value) const
{
    const double range = maximum_ - minimum_;
    return static_cast<int>((value - minimum_) / range * PixelRange() + 0.5);
}

void CRangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    thumbWidth_ = 9;
    const int w = thumbWidth_;
    const int height = this->height();
    const QPixmap track = SkinPixmap(191);
    painter.drawPixmap(QRectF(0, 0, width(), 11), track, QRectF(track.rect()));
    // Without a drawable selection only the track appears, and the thumb rectangles keep their
    // values from the last full paint.
    if (!(minimum_ <= left_ && left_ <= right_ && right_ <= maximum_) || maximum_ == minimum_) return;
    const int l = PixelOf(left_);
    const int r = PixelOf(right_);
    painter.drawPixmap(QRectF(l, 1, 9, 9), SkinPixmap(192), QRectF(SkinPixmap(192).rect()));
    // The left thumb starts at l and the right one a thumb width after r, so they stand side by
    // side, not on top of each other, when both values are equal.
    leftThumbRect_ = Edges(l, 0, l + w, height);
    painter.drawPixmap(QRectF(r + w + 1, 1, 9, 9), SkinPixmap(193), QRectF(SkinPixmap(193).rect()));
    rightThumbRect_ = Edges(r + w, 0, r + 2 * w, height);
    const QPixmap bar = SkinPixmap(194);
    // The bar starts on the left thumb's last column and ends where the right thumb's picture
    // begins, so no gap shows; with equal values it is still 2 pixels wide.
    painter.drawPixmap(QRectF(l + w - 1, 2, r - l + 2, 7), bar, QRectF(bar.rect()));
    if (hasFocus()) {
        painter.setPen(QPen(QColor(49, 66, 97, 120), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CRangeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    update();
    if (dragging_) return;
    const QPoint p = event->position().toPoint();
    QRect hit;
    const QRect bar = Edges(leftThumbRect_.left() + leftThumbRect_.width() + 1, 0, rightThumbRect_.left() - 1, height());
    if (!leftThumbRect_.isNull() && Hits(leftThumbRect_, p)) {
        trackMode_ = 0;
        hit = leftThumbRect_;
    } else if (!rightThumbRect_.isNull() && Hits(rightThumbRect_, p)) {
        trackMode_ = 1;
        hit = rightThumbRect_;
    } else if (!leftThumbRect_.isNull() && Hits(bar, p)) {
        trackMode_ = 2;
        hit = bar;
    } else {
        return;
    }
    dragging_ = true;
    const int right = hit.left() + hit.width(), bottom = hit.top() + hit.height();
    // Remembers how far from the middle of the part it was grabbed, so that the first move does
    // not make it jump. A left thumb at 75 has its middle at 79; a press at 77 stores -2.
    grabOffset_ = p - QPoint((hit.left() + right) / 2, (hit.top() + bottom) / 2);
}

void CRangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    const double x = event->position().toPoint().x() - grabOffset_.x();
    const int w = thumbWidth_;
    const double pixels = PixelRange();
    const double range = maximum_ - minimum_;
    int code = 0;
    switch (trackMode_) {
    case 0:
        // Takes the middle of the thumb back to its left edge, the inverse of PixelOf. With the
        // offset -2, a move to 87 gives x = 89 and pixel 85, which is the value 17 for bounds 0 to
        // 60 over 300 pixels.
        left_ = minimum_ + (x - w / 2) / pixels * range;
        if (left_ >= right_) left_ = right_;
        if (left_ <= minimum_) left_ = minimum_;
        code = 0;
        break;
    case 1: {
        const double before = right_;
        // The right thumb's middle lies one and a half thumb widths after its pixel offset: 13 in
        // whole numbers for a width of 9.
        right_ = minimum_ + (x - 3 * w / 2) / pixels * range;
        if (right_ <= left_) right_ = left_;
        if (right_ >= maximum_) right_ = maximum_;
        code = right_ != before ? 1 : 0;
        break;
    }
    default: {
        // Moving the bar keeps the length d. The end that reaches a bound stops there and the
        // other is set from it, so the selection is never squeezed against the edge.
        const double d = right_ - left_;
        const double c = minimum_ + (x - w) / pixels * range;
        left_ = c - d / 2;
        right_ = c + d / 2;
        if (left_ <= minimum_) {
            left_ = minimum_;
            right_ = minimum_ + d;
        }
        if (right_ >= maximum_) {
            right_ = maximum_;
            left_ = maximum_ - d;
        }
        code = 2;
        break;
    }
    }
    Q_EMIT rangeChanged(code, false);
    update();
}

void CRangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    Q_EMIT rangeChanged(trackMode_, true);
    update();
}

void CRangeSlider::keyPressEvent(QKeyEvent* event)
{
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (!arrow || (event->modifiers() & Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // One key press moves by the value of one pixel: 0.2 for bounds 0 to 60 over 300 pixels. Equal
    // bounds give a step of 0, which must not reach the divisions below.
    const double step = (maximum_ - minimum_) / PixelRange();
    if (step == 0) return;
    int l = static_cast<int>((left_ - minimum_) / step + 0.5);
    int r = static_cast<int>((right_ - minimum_) / step + 0.5);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int delta = event->key() == Qt::Key_Left ? -1 : 1;
    r += delta;
    if (!shift) l += delta;
    // Both ends move or neither does. At the far right r would become 301 of 300, so l stays as
    // well and the length is kept.
    if (0 <= l && l <= r && r <= PixelRange()) {
        left_ = minimum_ + l * step;
        right_ = minimum_ + r * step;
    }
    Q_EMIT rangeChanged(shift ? 0 : 2, false);
    update();
}

void CRangeSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CRangeSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace quarn
