/*
 * Turns mouse and key input into a clamped position and keeps the thumb, the track and the tooltip
 * in step with it. User input goes through UserMove(), which reports moved(), and ends in
 * Release(), which reports released(); positions set by the program go through SetPosition() and
 * report nothing. NativeThumb() maps a position to pixels and PositionAt() maps pixels back, both
 * over the same channel, so a change to one needs the same change in the other. CreateThumb() and
 * SetTrackBitmaps() must both have run before anything is painted.
 */
#include "ui/CBitSlider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace quarn {

namespace {

constexpr int kNativeThumb = 11;
constexpr int kChannelMargin = 8;
// How near a report must come to the place let go to count as having got there (the seek bar
// moves in 5-second steps), and how long the thumb waits for it.
constexpr int kArrivedWithin = 5;
constexpr qint64 kReleaseHoldMs = 2000;

}  // namespace

CBitSlider::CBitSlider(QWidget* parent, Qt::Orientation orientation) : QWidget(parent), orientation_(orientation)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button down too: mouseMoveEvent() refreshes the tooltip on them.
    setMouseTracking(true);
}

void CBitSlider::CreateThumb(int pictureNumber, int frameWidth, int frameHeight)
{
    if (thumb_ || pictureNumber == 0) return;
    thumb_ = new CBitWnd(this);
    thumb_->SetBitmap(pictureNumber, frameWidth, frameHeight);
    // The thumb covers part of the slider and would keep its mouse to itself. Forwarded events
    // arrive here in the slider's coordinates, so the handlers below treat a press on the thumb
    // and one on the track alike.
    thumb_->forwardMouse = true;
    thumb_->show();
    UpdateTip();
    PlaceThumb();
}

void CBitSlider::SetTrackBitmaps(int rightNumber, int leftNumber)
{
    rightTrack_ = std::make_unique<BitmapStrip>(rightNumber, 0, 0);
    leftTrack_ = std::make_unique<BitmapStrip>(leftNumber, 0, 0);
    if (!leftTrack_->IsEmpty()) resize(width(), leftTrack_->PictureSize().height());
    update();
}

void CBitSlider::SetRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds. The
    // position is then brought into the new range without a signal.
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
    PlaceThumb();
    update();
}

void CBitSlider::ShowPlayingPosition(int position)
{
    // While the user holds the thumb it stays under the pointer; after a release, until the
    // reports reach the place let go (or give up on it), they would pull it back for a moment.
    if (dragging_) return;
    if (releasedAt_) {
        // With the thumb let go at 100, a report of 60 is dropped during the first 2000 ms, while
        // 96 is 4 away, counts as arrived and ends the hold. After the 2000 ms the next report is
        // taken whatever it is.
        const bool arrived = std::abs(position - *releasedAt_) <= kArrivedWithin;
        if (!arrived && sinceRelease_.elapsed() < kReleaseHoldMs) return;
        releasedAt_.reset();
    }
    SetPosition(position);
}

void CBitSlider::SetPosition(int position)
{
    // A position set directly overrides a release still being waited for, so later reports are
    // followed at once.
    releasedAt_.reset();
    update();
    UpdateTip();  // the tip shows the position from before this call until the next mouse event
    position_ = std::clamp(position, minimum_, maximum_);
    PlaceThumb();
}

void CBitSlider::SetTipMode(TipMode mode)
{
    tipMode_ = mode;
    UpdateTip();
}

void CBitSlider::UpdateTip()
{
    if (tipMode_ == PercentTip) {
        tip_ = maximum_ != 0 ? QString("%1%").arg(position_ * 100 / maximum_) : QString();
    } else if (position_ > 0) {
        // For example, 3725 gives 1 hour, (3725 - 3600) / 60 = 2 minutes and 3725 % 60 = 5
        // seconds, shown as 01:02:05.
        const int hours = position_ / 3600;
        const int minutes = (position_ - hours * 3600) / 60;
        tip_ = QString::asprintf("%02d:%02d:%02d", hours, minutes, position_ % 60);
    }
    setToolTip(tip_);
    if (thumb_) thumb_->setToolTip(tip_);
}

QRect CBitSlider::NativeThumb() const
{
    const int span = (orientation_ == Qt::Horizontal ? width() : height()) - 2 * kChannelMargin;
    const int range = maximum_ - minimum_;
    // With a width of 216 the span is 200; position 25 in a range of 0 to 100 gives offset 50,
    // centre 58 and a left edge at 53. An empty range puts the thumb at the start instead of
    // dividing by zero, and a slider shorter than its margins counts as span 0.
    const int offset = range > 0 ? static_cast<int>(std::lround(double(position_ - minimum_) * std::max(0, span) / range)) : 0;
    const int centre = kChannelMargin + offset;
    if (orientation_ == Qt::Horizontal) return QRect(centre - kNativeThumb / 2, 0, kNativeThumb, height());
    return QRect(0, centre - kNativeThumb / 2, width(), kNativeThumb);
}

QRect CBitSlider::ThumbRect() const
{
    const QRect native = NativeThumb();
    // Until CreateThumb() has run, a size of 15 by 9 is used, so the press handler still has a
    // rectangle to test against.
    const QSize thumb = thumb_ ? thumb_->size() : QSize(15, 9);
    if (orientation_ == Qt::Horizontal) {
        const int left = native.left() + (thumb.width() - native.width()) / 2;
        return QRect(left, thumbOffset, thumb.width(), thumb.height());
    }
    const int top = native.top() + (thumb.height() - native.height()) / 2;
    return QRect(thumbOffset, top, thumb.width(), thumb.height());
}

int CBitSlider::PositionAt(const QPoint& point) const
{
    const int span = (orientation_ == Qt::Horizontal ? width() : height()) - 2 * kChannelMargin;
    const int along = (orientation_ == Qt::Horizontal ? point.x() : point.y()) - kChannelMargin;
    if (span <= 0) return minimum_;
    // The inverse of NativeThumb(): at a width of 216, x = 58 lies 50 along a span of 200, a share
    // of 0.25, which is position 25 in 0 to 100. Clamping the share lets a drag run past either
    // end and stay at the limit.
    const double share = std::clamp(double(along) / span, 0.0, 1.0);
    return minimum_ + static_cast<int>(std::lround(share * (maximum_ - minimum_)));
}

void CBitSlider::PlaceThumb()
{
    if (thumb_) thumb_->setGeometry(ThumbRect());
}

void CBitSlider::resizeEvent(QResizeEvent*)
{
    PlaceThumb();
}

void CBitSlider::paintEvent(QPaintEvent*)
{
    if (!thumb_ || !leftTrack_ || !rightTrack_) return;
    QPainter painter(this);
    const QRect thumb = ThumbRect();
    // Horizontally the two pieces stop at the thumb's edges and leave its columns unpainted.
    // Vertically the left picture runs on under the thumb to its lower edge, and the right one
    // starts just below.
    if (orientation_ == Qt::Horizontal) {
        rightTrack_->DrawStretched(&painter, thumb.right() + 1, 0, width() - thumb.right() - 1, height(), 0, 0, true);
        leftTrack_->DrawStretched(&painter, 0, 0, thumb.left(), height(), 0, 0, true);
    } else {
        leftTrack_->DrawStretched(&painter, 0, 0, width(), thumb.bottom() + 1, 0, 0, true);
        rightTrack_->DrawStretched(&painter, 0, thumb.bottom() + 1, width(), height() - thumb.bottom() - 1, 0,
                                   thumb.bottom() + 1, true);
    }
}

void CBitSlider::UserMove(int position)
{
    position = std::clamp(position, minimum_, maximum_);
    // Pointer moves that round to the same position end here, so moved() is sent for real changes
    // only and movedSincePress_ stays false for a plain click on the thumb.
    if (position == position_) return;
    position_ = position;
    movedSincePress_ = true;
    PlaceThumb();
    update();
    Q_EMIT moved(position_);
}

void CBitSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const QRect thumb = ThumbRect();
    dragging_ = true;
    movedSincePress_ = false;
    if (thumb.contains(at)) {
        // Grabbed where it was: the thumb does not jump under the pointer.
        grab_ = orientation_ == Qt::Horizontal ? at.x() - NativeThumb().center().x() : at.y() - NativeThumb().center().y();
    } else {
        // A press on the track centres the thumb on the pointer, and the drag goes on from there
        // with no offset. This UserMove() already sends moved(), before any mouse move.
        grab_ = 0;
        UserMove(PositionAt(at));
    }
    UpdateTip();
}

void CBitSlider::mouseMoveEvent(QMouseEvent* event)
{
    update();
    if (dragging_) {
        const QPoint at = event->position().toPoint() - (orientation_ == Qt::Horizontal ? QPoint(grab_, 0) : QPoint(0, grab_));
        UserMove(PositionAt(at));
        UpdateTip();
        if (!tip_.isEmpty()) QToolTip::showText(event->globalPosition().toPoint(), tip_, this);
    } else {
        UpdateTip();
    }
}

void CBitSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    update();
    UpdateTip();
    // A click on the thumb that never moved it asks for nothing (the playing time goes on).
    if (movedSincePress_) Release();
}

void CBitSlider::Release()
{
    // The hold is set up before the signal, so a playing position reported from inside a connected
    // slot is already checked against it. A slot that calls SetPosition() ends the hold again.
    releasedAt_ = position_;
    sinceRelease_.start();
    Q_EMIT released(position_);
}

void CBitSlider::keyPressEvent(QKeyEvent* event)
{
    int target = position_;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        target -= lineSize_;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target += lineSize_;
        break;
    case Qt::Key_PageUp:
        target -= pageSize_;
        break;
    case Qt::Key_PageDown:
        target += pageSize_;
        break;
    case Qt::Key_Home:
        target = minimum_;
        break;
    case Qt::Key_End:
        target = maximum_;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // UserMove() clamps, so a page step beyond the end stops at the limit. Release() follows
    // without a test for movement, unlike after a click: a key pressed at the limit still sends
    // released(), but no moved().
    UserMove(target);
    UpdateTip();
    Release();
}

void CBitSlider::wheelEvent(QWheelEvent* event)
{
    // An accepted event is not passed on to the parent widget either.
    event->accept();  // swallowed: the slider never sees it
}

}  // namespace quarn
