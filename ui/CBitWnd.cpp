/*
 * Shows one frame of a strip and picks that frame from the mouse and the latch. The mouse handlers
 * set the frame through Show(), then report the click and repeat the event to the parent if asked.
 * The number of frames in the strip decides which states can be shown.
 */
#include "ui/CBitWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace quarn {

CBitWnd::CBitWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void CBitWnd::SetBitmap(int pictureNumber, int frameWidth, int frameHeight)
{
    SetStrip(std::make_unique<BitmapStrip>(pictureNumber, frameWidth, frameHeight));
}

void CBitWnd::SetStrip(std::unique_ptr<BitmapStrip> strip)
{
    strip_ = std::move(strip);
    if (strip_) resize(strip_->FrameWidth(), strip_->FrameHeight());
    update();
}

void CBitWnd::Show(int frame)
{
    frame_ = frame;
    update();
}

void CBitWnd::paintEvent(QPaintEvent*)
{
    if (!strip_) return;
    QPainter painter(this);
    const QPoint at(0, 0);
    strip_->DrawFrame(&painter, frame_, false, &at);
}

void CBitWnd::enterEvent(QEnterEvent*)
{
    const int count = strip_ ? strip_->FrameCount() : 0;
    Show(latched_ ? 2 : count > 1 ? 1 : 0);
}

void CBitWnd::leaveEvent(QEvent*)
{
    const int count = strip_ ? strip_->FrameCount() : 0;
    Show(latched_ && count > 1 ? 2 : 0);
}

void CBitWnd::Forward(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (!forwardMouse || !parent) return;
    const QPointF at = mapToParent(event->position());
    // The copy carries the position in the parent's coordinates, and sendEvent() delivers it
    // before returning, so the parent has finished with it when the handler here goes on.
    QMouseEvent copy(event->type(), at, parent->mapToGlobal(at), event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(parent, &copy);
}

void CBitWnd::mouseMoveEvent(QMouseEvent* event)
{
    Forward(event);
}

void CBitWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int count = strip_ ? strip_->FrameCount() : 0;
    // Chosen from the latch as it was before this press: with toggle on and three frames, the
    // first press shows 2 and the next shows 0. The latch flips before clicked() is sent, so a
    // slot reads the new state from Latched().
    Show(!latched_ && count > 2 ? 2 : 0);
    if (toggle) latched_ = !latched_;
    if (commandOnPress) Q_EMIT clicked();
    Forward(event);
}

void CBitWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int count = strip_ ? strip_->FrameCount() : 0;
    if (!latched_) Show(count > 1 ? 1 : 0);
    if (!commandOnPress) Q_EMIT clicked();
    Forward(event);
}

}  // namespace quarn
