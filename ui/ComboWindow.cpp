/*
 * A popup that draws and operates the list of its owning combo box, which supplies the texts,
 * colours and font. DropDown closes any earlier showing, measures the items, places the window,
 * resets the state of the last showing and fades it in. Item rectangles are stored as if
 * unscrolled; painting and hit testing both subtract scrollOffset_, which is in pixels, while the
 * scroll bar counts 100 per item. A choice closes the list first and then goes to the owner, as do
 * the keys the list does not handle itself.
 */
#include "ui/ComboWindow.h"

#include <algorithm>

#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "ui/SkComboBox.h"
#include "ui/SkinResources.h"

namespace quarn {

// The scroll bar is both a member and a child widget. As a member it is destroyed before the
// QWidget base, and so has left the child list by the time the base deletes its children.
ComboWindow::ComboWindow(SkComboBox& owner)
    : QWidget(&owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), owner_(owner), scrollBar_(this)
{
    // Without tracking, moves would arrive only with a button held and the highlight could not
    // follow the mouse.
    setMouseTracking(true);
    scrollBar_.hide();
    connect(&scrollBar_, &SkScrollBar::scrolled, this, [this](int position) {
        // Bar units to pixels: with a pitch of 20, position 250 is two and a half items, so 50
        // pixels.
        scrollOffset_ = static_cast<int>(itemPitch_ * position / 100.0);
        repaint();
    });
    connect(&scrollBar_, &SkScrollBar::keyForwarded, this, [this](int key) { owner_.ListKey(key); });
    connect(&fade_, &QTimer::timeout, this, [this] {
        // From 0 it takes 13 ticks of 20 ms: twelve reach 240, the thirteenth passes 255 and is
        // cut to it.
        alpha_ += 20;
        if (alpha_ > 255) {
            alpha_ = 255;
            fade_.stop();
        }
        setWindowOpacity(alpha_ / 255.0);
    });
}

void ComboWindow::Measure(int comboWidth)
{
    const QFontMetrics metrics(owner_.font());
    const int th = metrics.height();
    const int maxHeight = owner_.DropHeight();
    itemCount_ = owner_.Count();
    items_.resize(itemCount_);
    int y = 0, widest = 0;
    visibleCount_ = 0;
    int visibleBottom = 0;
    for (int i = 0; i < itemCount_; ++i) {
        // With a font height of 16 the pitch is 20: the first row covers y 3 to 21, the second 23
        // to 41. The free pixel row between them belongs to no item.
        items_[i].setTop(y + 3);
        items_[i].setBottom(y + th + 6 - 1);
        y += th + 4;
        widest = std::max(widest, metrics.horizontalAdvance(owner_.GetLBText(i)) + 3);
        // Counts the items that fit completely. With a limit of 100 and a pitch of 20, the fourth
        // ends at 85 and counts, the fifth would end at 105. A fifth item therefore makes the list
        // scroll, at a height of 85.
        if (y + 5 < maxHeight) {
            ++visibleCount_;
            visibleBottom = y + 5;
        }
    }
    if (y + 6 > maxHeight) {
        needsScroll_ = true;
        listHeight_ = visibleBottom;
    } else {
        needsScroll_ = false;
        listHeight_ = y + 5;
    }
    listWidth_ = std::max(widest + 10 * (1 + (needsScroll_ ? 1 : 0)), comboWidth);
    // An empty list, or one whose first item does not fit, still gets a visible height.
    if (visibleCount_ == 0) listHeight_ = 24;
    for (QRect& item : items_) {
        item.setLeft(5);
        // A scrolling list keeps 15 pixels free at the right, where DropDown puts the bar.
        item.setRight((needsScroll_ ? listWidth_ - 15 : listWidth_ - 5) - 1);
    }
    itemPitch_ = th + 4;
}

void ComboWindow::DropDown(std::optional<QPoint> pressedAt)
{
    CloseList();
    const QRect combo(owner_.mapToGlobal(QPoint(0, 0)), owner_.size());
    Measure(combo.width());
    const QScreen* screen = owner_.screen() ? owner_.screen() : QGuiApplication::primaryScreen();
    // The screen less its panels.
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    int x = combo.left();
    if (listWidth_ > combo.width()) x -= listWidth_ - combo.width();  // right edges aligned
    int y = combo.top() + 18;
    // Upwards only when it does not fit below and there is more room above.
    const int above = y - combo.height() - listHeight_ - 2;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 for the edge, here and
    // for the right side below.
    if (y + listHeight_ > desk.bottom() + 1 && combo.top() - desk.top() > desk.bottom() + 1 - y) y = above;
    const int unadjusted = x;
    if (x + listWidth_ > desk.right() + 1) x = desk.right() + 1 - listWidth_;
    if (unadjusted < desk.left()) x = desk.left();
    setGeometry(x, y, listWidth_ + 1, listHeight_ + 1);
    if (needsScroll_) {
        scrollBar_.tile = owner_.scrollTile;
        // Relies on the counts Measure has just set. Range and page are both in hundredths of an
        // item.
        scrollBar_.Create(listWidth_ - 13, 3, 10, listHeight_ - 6, itemCount_ * 100, visibleCount_ * 100);
    } else {
        scrollBar_.hide();
    }
    shown_ = true;
    scrollOffset_ = 0;
    // The next three mouse moves are dropped, so that moves arriving as the list appears do not
    // set a highlight.
    ignoreMoves_ = 3;
    openingPress_ = pressedAt;
    pressedInList_ = false;
    hover_ = -1;
    // Rounded corners, 5 × 5.
    QBitmap shape(listWidth_ + 1, listHeight_ + 1);
    shape.fill(Qt::color0);
    {
        QPainter painter(&shape);
        painter.setBrush(Qt::color1);
        painter.setPen(Qt::color1);
        painter.drawRoundedRect(QRect(0, 0, listWidth_, listHeight_), 2.5, 2.5);
    }
    setMask(shape);
    alpha_ = 0;
    // Transparent before show(), so the list does not flash up at the opacity of its last showing.
    setWindowOpacity(0.0);
    fade_.start(20);
    show();
}

void ComboWindow::CloseList()
{
    fade_.stop();
    const bool wasShown = shown_;
    // Cleared before hide(), which runs hideEvent at once; the list already counts as closed
    // there.
    shown_ = false;
    hover_ = -1;
    if (wasShown && isVisible()) hide();
}

void ComboWindow::hideEvent(QHideEvent* event)
{
    // Closed by Qt (a click outside): the combo box learns it the same way.
    fade_.stop();
    shown_ = false;
    hover_ = -1;
    owner_.update();
    QWidget::hideEvent(event);
}

int ComboWindow::ItemAt(const QPoint& point) const
{
    for (int i = 0; i < items_.size(); ++i) {
        const QRect r = items_[i].translated(0, -scrollOffset_);
        if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() && point.y() <= r.bottom()) return i;
    }
    return -1;
}

void ComboWindow::MoveHover(int delta)
{
    if (itemCount_ == 0) return;
    // With nothing highlighted, Down starts at the first item and Up at the last.
    if (hover_ < 0) hover_ = delta > 0 ? 0 : itemCount_ - 1;
    else hover_ = (hover_ + delta + itemCount_) % itemCount_;
    ignoreMoves_ = 3;
    // Keep the highlight in sight.
    if (hover_ * itemPitch_ < scrollOffset_) {
        scrollOffset_ = hover_ * itemPitch_;
    } else if ((hover_ + 1) * itemPitch_ > scrollOffset_ + visibleCount_ * itemPitch_) {
        // Scrolls just far enough to make the item the last visible one. With 4 visible and a
        // pitch of 20, item 4 gives an offset of 20.
        scrollOffset_ = std::max(0, (hover_ - visibleCount_ + 1) * itemPitch_);
    }
    // The inverse of the conversion in the scrolled handler: 20 pixels at a pitch of 20 are
    // position 100.
    if (needsScroll_) scrollBar_.ScrollTo(scrollOffset_ * 100 / itemPitch_);
    update();
}

void ComboWindow::ScrollTo(int offset)
{
    scrollOffset_ = offset;
    update();
}

void ComboWindow::Choose(int item)
{
    // Closed before the owner is told, so whatever the choice sets off does not run behind an open
    // popup.
    CloseList();
    owner_.SelectAndNotify(item);
}

void ComboWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area(0, 0, listWidth_, listHeight_);
    if (!owner_.listTile.isNull()) painter.fillRect(area, QBrush(owner_.listTile));
    else painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    painter.setPen(owner_.frameColour2);
    painter.drawPath(frame);
    painter.save();
    // The whole frame is drawn in one colour, then its upper left quarter again in the other.
    painter.setClipRect(QRect(0, 0, listWidth_ / 2, listHeight_ / 2));
    painter.setPen(owner_.frameColour1);
    painter.drawPath(frame);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect inner(4, 4, (needsScroll_ ? listWidth_ - 15 : listWidth_ - 4) - 4, listHeight_ - 8);
    // Keeps half-scrolled rows off the frame and the scroll bar.
    painter.setClipRect(inner);
    painter.setFont(owner_.font());
    for (int i = 0; i < items_.size(); ++i) {
        const QRect r = items_[i].translated(0, -scrollOffset_);
        if (!r.intersects(inner)) continue;
        if (i == hover_) {
            // The highlight is the selection tile, its rows aligned to the scrolled list.
            const QPixmap& tile = Skin().editDefaults.selectionTile;
            // With a tile 8 high and an offset of 20, the pattern starts at -4. The max() avoids a
            // remainder by zero when there is no tile.
            painter.setBrushOrigin(0, -(scrollOffset_ % std::max(1, int(tile.deviceIndependentSize().height()))));
            painter.fillRect(r, tile.isNull() ? QBrush(QColor(49, 66, 97)) : QBrush(tile));
            painter.setPen(owner_.frameColour2);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(owner_.frameColour1);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
            painter.setPen(Qt::white);
            painter.drawText(r.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, owner_.GetLBText(i));
        } else {
            painter.setPen(owner_.textColour);
            painter.drawText(r.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, owner_.GetLBText(i));
        }
    }
}

void ComboWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (ignoreMoves_ > 0) {
        --ignoreMoves_;
        return;
    }
    const int item = ItemAt(event->position().toPoint());
    // Between rows or outside them the last highlight stays.
    if (item != hover_ && item >= 0) {
        hover_ = item;
        update();
    }
}

void ComboWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) {
        // A click outside closes the list; on the combo box itself it does nothing more
        // (it would open the list again).
        const QPoint global = event->globalPosition().toPoint();
        const QRect combo(owner_.mapToGlobal(QPoint(0, 0)), owner_.size());
        // Qt normally replays the press that closed a popup to the widget below. The attribute
        // persists, so it is written both ways: a click elsewhere must still get through.
        setAttribute(Qt::WA_NoMouseReplay, combo.contains(global));
        CloseList();
        return;
    }
    pressedInList_ = true;
    const int item = ItemAt(at);
    if (item >= 0) Choose(item);
}

void ComboWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of the click that opened the list chooses nothing, wherever the list came to
    // stand; pressing on the field and dragging onto a row does.
    const bool dragged = openingPress_ && (event->globalPosition().toPoint() - *openingPress_).manhattanLength() >=
                                              QApplication::startDragDistance();
    // A list opened by a key has no opening press, so there a release counts only after a press
    // inside the list.
    if (!pressedInList_ && !dragged) return;
    const int item = ItemAt(event->position().toPoint());
    // A press on a row has already chosen and closed; shown_ keeps its release from choosing a
    // second time.
    if (item >= 0 && shown_) Choose(item);
}

void ComboWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        if (needsScroll_) {
            const int page = scrollBar_.Page();
            scrollBar_.ScrollTo(scrollBar_.Position() + (event->key() == Qt::Key_PageUp ? -page : page));
        }
        // Page keys end here even when nothing scrolls, and they leave the highlight where it is.
        return;
    }
    owner_.ListKey(event->key());
}

void ComboWindow::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls a list that scrolls, one item a notch.
    if (needsScroll_) scrollBar_.ScrollTo(scrollBar_.Position() - event->angleDelta().y() / 120 * 100);
    event->accept();
}

}  // namespace quarn
