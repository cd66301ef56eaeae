/*
 * Paints push buttons and check boxes from a few pieces of state: hover, pressed or ticked, focus
 * and enabled. The events only update that state and ask for a repaint; ShownIcon() then picks the
 * picture, and the rectangle methods place picture and caption from its size. Checking and
 * clicking themselves are left to QAbstractButton. Painting and layout both rest on Pressed(),
 * which also holds for a ticked check box, so code that means a button physically held down has to
 * exclude check boxes.
 */
#include "ui/CButtonST.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "ui/SkinResources.h"

namespace quarn {

namespace {

QPixmap Grey(const QPixmap& source)
{
    // In this format each pixel is one QRgb whose colour is not multiplied by its alpha, so the
    // grey value can be computed directly and the alpha put back unchanged.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    QPixmap grey = QPixmap::fromImage(image);
    // Set again so that the copy has the same logical size as its source on a scaled display.
    grey.setDevicePixelRatio(source.devicePixelRatio());
    return grey;
}

}  // namespace

CButtonST::CButtonST(QWidget* parent, bool checkBox) : QAbstractButton(parent), checkBox_(checkBox)
{
    setCheckable(checkBox);
    setFont(SkinFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    const QPalette colours = QApplication::palette();
    colours_[BackHover] = colours.color(QPalette::Button);
    colours_[TextHover] = colours.color(QPalette::ButtonText);
    colours_[BackNormal] = colours.color(QPalette::Button);
    colours_[TextNormal] = QColor(80, 80, 80);
    colours_[BackFocus] = colours.color(QPalette::Button);
    colours_[TextFocus] = colours.color(QPalette::ButtonText);
    // The accessible name follows the caption; a picture-only button takes its tooltip.
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void CButtonST::UseParentBackground(bool repaint)
{
    useParentBackground_ = true;
    if (repaint) update();
}

int CButtonST::SetIconPair(int hoverNumber, int normalNumber)
{
    const QPixmap hover = SkinPixmap(hoverNumber);
    QPixmap normal;
    if (normalNumber == kGreyCopy) normal = hover.isNull() ? QPixmap() : Grey(hover);
    else if (normalNumber != 0) normal = SkinPixmap(normalNumber);
    return SetIconPair(hover, normal);
}

int CButtonST::SetIconPair(const QPixmap& hover, const QPixmap& normal)
{
    // The hover picture is the one the others fall back on, so without it a valid rest picture is
    // dropped as well.
    if (hover.isNull()) {
        hoverIcon_ = normalIcon_ = QPixmap();
        update();
        return 0;
    }
    hoverIcon_ = hover;
    normalIcon_ = normal;
    update();
    return 0;
}

int CButtonST::SetHoverFrame(bool on, bool repaint)
{
    hoverFrame_ = on;
    if (repaint) update();
    return 0;
}

int CButtonST::SetImageLayout(int layout, bool repaint)
{
    if (layout > ImageNone) return 4;
    imageLayout_ = layout;
    if (repaint) update();
    return 0;
}

int CButtonST::SetStateColor(int slot, const QColor& colour, bool repaint)
{
    // Guards the six-element array: a slot outside 0 to 5 changes nothing and returns 3.
    if (slot < 0 || slot > TextFocus) return 3;
    colours_[slot] = colour;
    if (repaint) update();
    return 0;
}

QColor CButtonST::StateColor(int slot) const
{
    return slot >= 0 && slot <= TextFocus ? colours_[slot] : QColor();
}

void CButtonST::SetChecked(bool on, bool repaint)
{
    // A plain button has no tick, so the call does nothing for it.
    if (!checkBox_) return;
    setChecked(on);
    if (repaint) update();
}

void CButtonST::SetTipText(const QString& text, bool activate)
{
    setToolTip(activate ? text : QString());
    // A button with no caption gets its accessible name from the tip text, even when activate is
    // false and no tooltip is shown. The caption has to be set first for this test to see it.
    if (this->text().isEmpty()) setAccessibleName(text);
}

void CButtonST::SetHandCursor(bool on)
{
    if (on) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

bool CButtonST::Pressed() const
{
    // A ticked check box counts as pressed for as long as it is ticked, which gives it the hover
    // picture and the hover colours.
    return checkBox_ ? (isDown() || isChecked()) : isDown();
}

int CButtonST::ShownIcon() const
{
    // A push button shows the rest picture until it is hovered or pressed. A check box ignores the
    // mouse here, so that its picture tells only whether it is ticked or held down. Without a rest
    // picture the hover one serves every state.
    const bool useNormal = !Pressed() && (checkBox_ || !hover_) && !normalIcon_.isNull();
    if (useNormal) return 1;
    return hoverIcon_.isNull() ? -1 : 0;
}

const QPixmap* CButtonST::ShownPixmap() const
{
    switch (ShownIcon()) {
    case 0:
        return &hoverIcon_;
    case 1:
        return &normalIcon_;
    default:
        return nullptr;
    }
}

QSize CButtonST::IconSize() const
{
    const QPixmap* icon = ShownPixmap();
    return icon ? icon->deviceIndependentSize().toSize() : QSize();
}

QRect CButtonST::ImageRect() const
{
    const QSize size = IconSize();
    if (size.isEmpty()) return {};
    const QRect client = rect();
    const bool hasText = !text().isEmpty();
    // Starts centred; the layout then moves one axis, and only when there is a caption to make
    // room for. In a button of 100 by 30 with a 16 by 16 picture this gives (42, 7); ImageLeft
    // with a caption changes x to 3.
    int x = (client.width() - size.width()) / 2;
    int y = (client.height() - size.height()) / 2;
    switch (imageLayout_) {
    case ImageLeft:
        if (hasText) x = client.left() + gap_.x();
        break;
    case ImageAbove:
        if (hasText) y = gap_.y();
        break;
    case ImageRight:
        // QRect::right() is the last column inside, hence the + 1: for a width of 100 the picture
        // starts at 99 + 1 - 3 - 16 = 81.
        if (hasText) x = client.right() + 1 - gap_.x() - size.width();
        break;
    default:
        break;
    }
    QRect r(QPoint(x, y), size);
    // Push buttons move picture and caption by the same shift while held down. A check box is left
    // out because a ticked one would otherwise stay shifted.
    if (Pressed() && !checkBox_) r.translate(pressedShift_);
    return r;
}

QRect CButtonST::TextArea() const
{
    QRect area = rect();
    const QSize size = IconSize();
    // Takes the picture's strip off the side it sits on. With a width of 100 and a 16 pixel
    // picture, ImageLeft starts the text at 19 and ImageRight ends it at 99 - 3 - 16 = 80, one
    // column before the picture. The press shift is not included; paintEvent() adds it.
    if (!size.isEmpty()) {
        switch (imageLayout_) {
        case ImageLeft:
            area.setLeft(gap_.x() + size.width());
            break;
        case ImageAbove:
            area.setTop(gap_.y() + size.height());
            break;
        case ImageRight:
            area.setRight(rect().right() - gap_.x() - size.width());
            break;
        default:
            break;
        }
    }
    return area;
}

QRect CButtonST::CaptionArea() const
{
    QRect area = TextArea();
    // Keeps the caption clear of the tick: with a 16 pixel picture on the left, it starts at 19 +
    // 3 + 2 = 24.
    if (checkBox_) area.setLeft(area.left() + gap_.x() + 2);
    return area;
}

QSize CButtonST::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize icon = IconSize();
    // A 16 pixel picture and a caption 40 wide ask for 16 + 40 + 6 + 4 = 66 pixels. The width
    // never goes below 20.
    return QSize(std::max(icon.width() + metrics.horizontalAdvance(text()) + 2 * gap_.x() + 4, 20),
                 std::max(icon.height(), metrics.height()) + 6);
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool pressed = Pressed();
    const bool focused = hasFocus();
    if (!useParentBackground_) {
        // Hover or pressed comes before focus, and focus before rest. The caption colour below
        // follows the same order, so that text and fill come from the same pair.
        const QColor back = (hover_ || pressed) ? colours_[BackHover] : focused ? colours_[BackFocus] : colours_[BackNormal];
        painter.fillRect(rect(), back);
    }
    if (hoverFrame_) {
        // A thin raised frame under the mouse, a sunken one while pressed.
        const QPalette colours = palette();
        // Both colours stay invalid when the button is neither hovered nor held, and then no frame
        // is drawn. A ticked check box never gets the sunken frame, only the raised one under the
        // mouse.
        QColor topLeft, bottomRight;
        if (pressed && !checkBox_) {
            topLeft = colours.color(QPalette::Dark);
            bottomRight = colours.color(QPalette::Light);
        } else if (hover_) {
            topLeft = colours.color(QPalette::Light);
            bottomRight = colours.color(QPalette::Dark);
        }
        if (topLeft.isValid()) {
            painter.setPen(topLeft);
            painter.drawLine(0, 0, width() - 1, 0);
            painter.drawLine(0, 0, 0, height() - 1);
            painter.setPen(bottomRight);
            painter.drawLine(0, height() - 1, width() - 1, height() - 1);
            painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        }
    }
    if (const QPixmap* icon = ShownPixmap()) {
        const QRect target = ImageRect();
        if (isEnabled()) {
            painter.drawPixmap(target, *icon);
        } else {
            // A disabled button's picture is drawn as a faint grey copy, made anew at each paint.
            // The opacity is put back afterwards because the caption uses the same painter.
            painter.setOpacity(0.45);
            painter.drawPixmap(target, Grey(*icon));
            painter.setOpacity(1.0);
        }
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        QRect area = CaptionArea();
        if (pressed && !checkBox_) area.translate(pressedShift_);
        // A check box's caption reads from its tick, as in every other program.
        const int flags = (checkBox_ ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextWordWrap;
        if (isEnabled()) {
            painter.setPen((hover_ || pressed) ? colours_[TextHover] : focused ? colours_[TextFocus] : colours_[TextNormal]);
            painter.drawText(area, flags, text());
        } else {
            // The light text, one pixel down and right, has to come first: the dark text over it
            // leaves a light edge that makes the caption look engraved.
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(area.translated(1, 1), flags, text());
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawText(area, flags, text());
        }
    }
    if (focused && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Keyboard users see where the focus is; mouse users are not shown a frame.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(49, 66, 97, 160), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The half pixel inset puts the one pixel pen in the middle of the border pixels, so the
        // line is not cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void CButtonST::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CButtonST::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CButtonST::focusOutEvent(QFocusEvent* event)
{
    // Read from where the pointer really is, so a button that lost the focus without a leave event
    // does not stay lit.
    hover_ = underMouse();
    update();
    QAbstractButton::focusOutEvent(event);
}

void CButtonST::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Cleared when the button is disabled, so its fill and picture go back to rest even with
        // the mouse still over it.
        hover_ = false;
        update();
    }
    QAbstractButton::changeEvent(event);
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is two clicks.
    mousePressEvent(event);
}

}  // namespace quarn
