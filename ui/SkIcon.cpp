/*
 * Holds one picture and paints it scaled from its full size into a fixed 32 by 32 square;
 * replacing it schedules a repaint, and a null picture paints nothing.
 */
#include "ui/SkIcon.h"

#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

SkIcon::SkIcon(QWidget* parent) : QWidget(parent)
{
    resize(32, 32);
}

void SkIcon::ReplaceIcon(const QPixmap& icon)
{
    icon_ = icon;
    update();
}

void SkIcon::ReplaceIcon(int pictureNumber)
{
    ReplaceIcon(SkinPixmap(pictureNumber));
}

void SkIcon::paintEvent(QPaintEvent*)
{
    if (icon_.isNull()) return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.drawPixmap(QRectF(0, 0, 32, 32), icon_, QRectF(QPointF(0, 0), QSizeF(icon_.size())));
}

}  // namespace quarn
