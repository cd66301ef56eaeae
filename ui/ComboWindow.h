#pragma once

// The drop-down list of a SkComboBox: a popup of its own (it closes on a click outside, like
// every Qt list), faded in, tiled and framed from the skin, with a highlight that follows the
// mouse or the arrow keys and a scroll bar when the items do not fit.

#include <optional>

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include "ui/SkScrollBar.h"

namespace quarn {

class SkComboBox;

class ComboWindow : public QWidget {
    Q_OBJECT

public:
    explicit ComboWindow(SkComboBox& owner);

    // Lays the items out for a combo box comboWidth wide: the list's size, its items' places,
    // whether it scrolls.
    void Measure(int comboWidth);
    // Opens under (or above) the combo box's rectangle on the screen; pressedAt is where the
    // mouse press that opens it happened (on the screen), none when a key opens it.
    void DropDown(std::optional<QPoint> pressedAt = std::nullopt);
    void CloseList();
    // An arrow key: the highlight moves one item, wrapping at the ends.
    void MoveHover(int delta);
    void ScrollTo(int offset);

    bool Shown() const { return shown_; }
    int Hover() const { return hover_; }
    int ListWidth() const { return listWidth_; }
    int ListHeight() const { return listHeight_; }
    int ItemPitch() const { return itemPitch_; }
    int VisibleCount() const { return visibleCount_; }
    bool NeedsScroll() const { return needsScroll_; }
    int ScrollOffset() const { return scrollOffset_; }
    const QVector<QRect>& Items() const { return items_; }
    SkScrollBar* ScrollBar() { return &scrollBar_; }
    int Alpha() const { return alpha_; }
    // The item under a point of the list, -1 none.
    int ItemAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Choose(int item);

    SkComboBox& owner_;
    SkScrollBar scrollBar_;
    QTimer fade_;
    QVector<QRect> items_;
    int hover_ = -1;
    bool shown_ = false;
    int itemCount_ = 0, visibleCount_ = 0;
    int listWidth_ = 0, listHeight_ = 0, itemPitch_ = 0;
    int ignoreMoves_ = 0;
    int alpha_ = 0;
    bool needsScroll_ = false;
    int scrollOffset_ = 0;
    std::optional<QPoint> openingPress_;
    bool pressedInList_ = false;  // a press on the list since it opened
};

}  // namespace quarn
