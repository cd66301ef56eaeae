/*
 * Turns presses, drags and page keys into a position between 0 and total_ minus page_, and draws
 * the thumb from it. Create sets the range and geometry for each use; after that ScrollTo is the
 * one place where pos_ moves, and it posts scrolled() so the owner can follow. Painting and hit
 * testing share ThumbTop and ThumbLength. A press beside the thumb starts the repeat timer, a
 * press on it starts a drag, and the release ends both.
 */
#include "ui/SkScrollBar.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quarn {

namespace {

QColor Mid(const QColor& a, const QColor& b)
{
    // The added 1 rounds halves up: 10 and 13 give 12. Alpha is not carried over, so the result is
    // opaque.
    return QColor((a.red() + b.red() + 1) / 2, (a.green() + b.green() + 1) / 2, (a.blue() + b.blue() + 1) / 2);
}

}  // namespace

SkScrollBar::SkScrollBar(QWidget* parent) : QWidget(parent)
{
    // Held on the track, the page clicks repeat: slowly first, then quicker.
    connect(&repeat_, &QTimer::timeout, this, [this] {
        repeat_.setInterval(60);
        PageAt(repeatY_);
    });
}

void SkScrollBar::Create(int x, int y, int width, int height, int total, int page)
{
    tileOrigin_ = QPoint(x, y);
    pos_ = 0;
    dragging_ = false;
    // At least 1, because the thumb calculations divide by it.
    total_ = std::max(1, total);
    page_ = page;
    setGeometry(x, y, width, height);
    show();
}

void SkScrollBar::ScrollTo(int position)
{
    // The outer max() matters when the page is larger than the total: the upper bound is then
    // negative and the position must still be 0. With 300 and 100 the last position is 200.
    pos_ = std::max(0, std::min(position, total_ - page_));
    const int at = pos_;
    QMetaObject::invokeMethod(this, [this, at] { Q_EMIT scrolled(at); }, Qt::QueuedConnection);
    update();
}

int SkScrollBar::ThumbTop() const
{
    // With a height of 110, a total of 300 and a page of 100, position 150 puts the thumb at 0.5 *
    // 100 + 5 = 55, and its length is 101 * 100 / 300, cut to 33.
    return static_cast<int>(double(pos_) / total_ * (height() - 10)) + 5;
}

int SkScrollBar::ThumbLength() const
{
    return static_cast<int>(double(height() - 9) * page_ / total_);
}

void SkScrollBar::PageAt(int y)
{
    const int top = ThumbTop();
    if (y > top + ThumbLength() + 3) ScrollTo(pos_ + page_);
    else if (y < top - 3) ScrollTo(pos_ - page_);
    else repeat_.stop();  // the thumb has reached the pointer
}

void SkScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int y = event->position().toPoint().y();
    const int top = ThumbTop();
    if (y > top + ThumbLength() + 3 || y <= top - 3) {
        repeatY_ = y;
        PageAt(y);
        // The first page moves at once; the timer starts afterwards because PageAt may stop it.
        // The first repeat comes after 400 ms and the following ones every 60.
        repeat_.start(400);
    } else {
        dragging_ = true;
        lastY_ = event->globalPosition().toPoint().y();
        update();
    }
}

void SkScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        // While the track is held, paging heads for the pointer's latest place.
        repeatY_ = event->position().toPoint().y();
        return;
    }
    const int y = event->globalPosition().toPoint().y();
    const int dy = y - lastY_;
    if (dy == 0) return;
    // Pixels are scaled to content units: at a height of 116 and a total of 300, moving 10 pixels
    // scrolls by 30.
    ScrollTo(pos_ + static_cast<int>(double(dy) / (height() - 16) * total_));
    lastY_ = y;
}

void SkScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    repeat_.stop();
    dragging_ = false;
    update();
}

void SkScrollBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageUp) ScrollTo(pos_ - page_);
    else if (event->key() == Qt::Key_PageDown) ScrollTo(pos_ + page_);
    else Q_EMIT keyForwarded(event->key());
}

void SkScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!tile.isNull()) {
        // The tile lines up with the list's background.
        painter.setBrushOrigin(-tileOrigin_);
        painter.fillRect(rect(), QBrush(tile));
    }
    painter.setPen(Mid(colour1, colour2));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int top = ThumbTop(), length = ThumbLength();
    // Drawn at least 4 pixels high, so the thumb stays visible when the content is very long.
    const QRect thumb(1, top, width() - 2, std::max(length, 4));
    painter.fillRect(thumb, Mid(colour1, Mid(colour1, colour2)));
    // Light above and left, dark below and right; exchanged while dragged (pressed).
    const QColor light = dragging_ ? colour2 : colour1;
    const QColor dark = dragging_ ? colour1 : colour2;
    painter.setPen(light);
    painter.drawLine(thumb.topLeft(), thumb.topRight());
    painter.drawLine(thumb.topLeft(), thumb.bottomLeft());
    painter.setPen(dark);
    painter.drawLine(thumb.bottomLeft(), thumb.bottomRight());
    painter.drawLine(thumb.topRight(), thumb.bottomRight());
    painter.setPen(Mid(colour1, colour2));
    const int middle = thumb.center().y();
    for (int d = -2; d <= 2; d += 2) painter.drawLine(thumb.left() + 2, middle + d, thumb.right() - 2, middle + d);
}

}  // namespace quarn
