#include "ui/SkinDialog.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QScreen>
#include <QGuiApplication>

#include "ui/SkinResources.h"

namespace quarn {

void PaintDialogBackground(QPainter& painter, const QSize& size)
{
    const SkinResources& skin = Skin();
    const QRectF whole(0, 0, size.width(), size.height());
    if (!skin.dialogBackground.isNull()) painter.drawPixmap(whole, skin.dialogBackground, QRectF(skin.dialogBackground.rect()));
    if (!skin.dialogHeader.isNull()) {
        const double height = skin.dialogHeader.deviceIndependentSize().height();
        painter.drawPixmap(QRectF(0, 0, size.width(), height), skin.dialogHeader, QRectF(skin.dialogHeader.rect()));
    }
    painter.setPen(QColor(96, 96, 96));
    painter.drawLine(0, 0, size.width() - 1, 0);
    painter.drawLine(0, 0, 0, size.height() - 1);
    painter.setPen(QColor(179, 179, 179));
    painter.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    painter.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
}

QFont TemplateFont()
{
    QFont font = SkinFont();
    font.setPixelSize(11);  // 8 points at 96 dots per inch
    return font;
}

QSize DialogUnitsToPixels(const QSize& units, const QFont& font)
{
    // A dialog unit is a quarter of the font's average character width across, an eighth of
    // its height down.
    const QFontMetricsF metrics(font);
    const double average = metrics.horizontalAdvance(
                               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    const double height = metrics.height();
    return QSize(static_cast<int>(units.width() * average / 4.0 + 0.5), static_cast<int>(units.height() * height / 8.0 + 0.5));
}

SkinDialog::SkinDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFont(SkinFont());
}

void SkinDialog::setVisible(bool visible)
{
    // Placed before the window is shown: a move from within its show event leaves the native
    // window's idea of where it stands at the screen's corner, and every popup opened from
    // it (a drop-down list) lands there.
    if (visible && !isVisible()) Place();
    QDialog::setVisible(visible);
}

void SkinDialog::Place()
{
    // Named in the task bar and the window manager's lists after what it is (else the program's
    // name stands there, cut).
    if (windowTitle().isEmpty() && !accessibleName().isEmpty()) setWindowTitle(accessibleName());
    // Centred on the shown window it belongs to (else on the screen), placed as the program's
    // own choice so a window manager keeps it there instead of at the screen's corner. Where the
    // user dragged it (which marks it moved) is left alone.
    if (!testAttribute(Qt::WA_Moved)) {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area;
        if (owner && owner->isVisible()) area = owner->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
        if (area.isValid()) {
            QPoint at = area.center() - QPoint(width() / 2, height() / 2);
            // A dialog wider than its window, beside the screen's edge, stays on the screen.
            QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                const QRect room = screen->availableGeometry();
                at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
                at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - height())));
            }
            move(at);
        }
    }
}

void SkinDialog::CloseDialog()
{
    reject();
}

void SkinDialog::keyPressEvent(QKeyEvent* event)
{
    if (enterAction_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        enterAction_();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SkinDialog::SetBackgroundPicture(int number)
{
    background_ = SkinPixmap(number);
    update();
}

void SkinDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull()) painter.drawPixmap(QRectF(rect()), background_, QRectF(background_.rect()));
    else PaintDialogBackground(painter, size());
}

void SkinDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    drag_.Press(*this, *event);
}

void SkinDialog::mouseMoveEvent(QMouseEvent* event)
{
    drag_.Move(*this, *event);
    QDialog::mouseMoveEvent(event);
}

void SkinDialog::mouseReleaseEvent(QMouseEvent* event)
{
    drag_.Release();
    QDialog::mouseReleaseEvent(event);
}

}  // namespace quarn
