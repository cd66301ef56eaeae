/*
 * Keeps the latest picture with its display aspect and, at each repaint, centres it over black
 * bars.
 */
#include "media/output/DvdVideoSurface.h"

#include <QPainter>

namespace quarn {

DvdVideoSurface::DvdVideoSurface(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then skips erasing the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void DvdVideoSurface::SetPicture(const QImage& picture, double displayAspect)
{
    picture_ = picture;
    if (displayAspect > 0) displayAspect_ = displayAspect;
    update();
}

QRect DvdVideoSurface::PictureRect() const
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) return {};
    // A surface wider than the picture gets bars at the sides, otherwise above and below: 1000x600
    // at 4:3 gives 800x600 at x = 100.
    if (w >= h * displayAspect_) {
        const int pw = static_cast<int>(h * displayAspect_);
        return {(w - pw) / 2, 0, pw, h};
    }
    const int ph = static_cast<int>(w / displayAspect_);
    return {0, (h - ph) / 2, w, ph};
}

void DvdVideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(PictureRect(), picture_);
    }
}

}  // namespace quarn
