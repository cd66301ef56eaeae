/*
 * Draws one skin picture at an opacity that a timer raises. SetBitmap() restarts the fade, each
 * tick goes through Step(), and paintEvent() reads the alpha_ it leaves.
 */
#include "ui/CAlphaCtrl.h"

#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

CAlphaCtrl::CAlphaCtrl(QWidget* parent) : QWidget(parent)
{
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

bool CAlphaCtrl::SetBitmap(int pictureNumber, int stepDelay)
{
    // Stopped before the load, so that a picture that fails leaves no earlier fade running.
    timer_.stop();
    picture_ = SkinPixmap(pictureNumber);
    if (picture_.isNull()) return false;
    resize(picture_.deviceIndependentSize().toSize());
    raise();
    bitmapId_ = pictureNumber;
    stepDelay_ = stepDelay;
    alpha_ = 0;
    faded_ = false;
    timer_.start(stepDelay);
    update();
    return true;
}

void CAlphaCtrl::Step()
{
    alpha_ += 5;
    if (alpha_ >= 255) {
        alpha_ = 255;
        faded_ = true;
        timer_.stop();
        Q_EMIT fadeFinished();
    }
    update();
}

void CAlphaCtrl::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || alpha_ == 0) return;
    QPainter painter(this);
    painter.setOpacity(alpha_ / 255.0);
    painter.drawPixmap(QPointF(0, 0), picture_);
}

}  // namespace quarn
