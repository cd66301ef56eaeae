/*
 * Cuts a skin picture into frames by arithmetic and paints one frame, or a piece of the whole,
 * with QPainter. Both constructors end in Cut, which fixes the frame size, direction and count
 * that drawing relies on. Positions stay in logical pixels until the source rectangle is formed;
 * there they are multiplied by the device pixel ratio.
 */
#include "ui/BitmapStrip.h"

#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

BitmapStrip::BitmapStrip(int pictureNumber, int frameWidth, int frameHeight)
    : BitmapStrip(SkinPixmap(pictureNumber), frameWidth, frameHeight)
{
}

BitmapStrip::BitmapStrip(const QPixmap& picture, int frameWidth, int frameHeight) : picture_(picture)
{
    Cut(frameWidth, frameHeight);
}

void BitmapStrip::Cut(int frameWidth, int frameHeight)
{
    size_ = picture_.isNull() ? QSize() : (picture_.deviceIndependentSize().toSize());
    frameWidth_ = frameWidth > 0 ? frameWidth : size_.width();
    frameHeight_ = frameHeight > 0 ? frameHeight : size_.height();
    vertical_ = size_.height() > size_.width();
    // Tested before the division below, which a frame size of 0 would break. With no frames,
    // DrawFrame refuses every index.
    if (picture_.isNull() || frameWidth_ <= 0 || frameHeight_ <= 0) {
        frameCount_ = 0;
        return;
    }
    // Whole frames only: a strip 100 wide with frames of 32 has 3, and the last 4 pixels are never
    // drawn. A square picture counts as side by side.
    frameCount_ = vertical_ ? size_.height() / frameHeight_ : size_.width() / frameWidth_;
}

bool BitmapStrip::DrawFrame(QPainter* painter, int index, bool relative, const QPoint* at) const
{
    if (!painter || index < 0 || index >= frameCount_) return false;
    const QPoint source = vertical_ ? QPoint(0, index * frameHeight_) : QPoint(index * frameWidth_, 0);
    QPoint target = at ? *at : origin;
    // Frame 2 of a strip with 20 pixel frames lands 40 pixels to the right of the target.
    if (relative) target += source;
    const qreal ratio = picture_.devicePixelRatio();
    painter->drawPixmap(QRectF(target, QSizeF(frameWidth_, frameHeight_)), picture_,
                        QRectF(source.x() * ratio, source.y() * ratio, frameWidth_ * ratio, frameHeight_ * ratio));
    return true;
}

bool BitmapStrip::DrawStretched(QPainter* painter, int x, int y, int width, int height, int srcX, int srcY, bool stretch,
                                bool centre) const
{
    if (!painter) return false;
    // An empty picture counts as drawn; only a missing painter gives false.
    if (picture_.isNull()) return true;
    if (width == 0) width = size_.width();
    if (height == 0) height = size_.height();
    if (centre) {
        // Replaces the x passed in: an area 100 wide and a picture 40 wide give 30.
        x = width > size_.width() ? (width - size_.width()) / 2 : 0;
        y = height > size_.height() ? (height - size_.height()) / 2 : 0;
    }
    const qreal ratio = picture_.devicePixelRatio();
    if (stretch) {
        // QPixmap::size() is already in device pixels, so no ratio is applied here.
        painter->drawPixmap(QRectF(x + 3, y, width, height), picture_, QRectF(QPointF(0, 0), QSizeF(picture_.size())));
    } else {
        painter->drawPixmap(QRectF(x, y, width, height), picture_,
                            QRectF(srcX * ratio, srcY * ratio, width * ratio, height * ratio));
    }
    return true;
}

}  // namespace quarn
