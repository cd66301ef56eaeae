#pragma once

// The drop-down list's vertical scroll bar: a tiled track, a thumb sized to the visible share
// of the list, a click above or below the thumb pages (repeating while the button is held),
// dragging the thumb scrolls, Page Up/Down page. Positions are hundredths of an item;
// scrolled(position) reports each new position (queued, like a posted message).

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

namespace quarn {

class SkScrollBar : public QWidget {
    Q_OBJECT

public:
    explicit SkScrollBar(QWidget* parent = nullptr);

    void Create(int x, int y, int width, int height, int total, int page);
    void ScrollTo(int position);
    int Position() const { return pos_; }
    int Total() const { return total_; }
    int Page() const { return page_; }
    bool Dragging() const { return dragging_; }
    int ThumbTop() const;
    int ThumbLength() const;

    QColor colour1{200, 200, 200}, colour2{20, 20, 20};
    QPixmap tile;

Q_SIGNALS:
    void scrolled(int position);
    // Keys other than the Page keys, for the list.
    void keyForwarded(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PageAt(int y);

    QPoint tileOrigin_;
    int pos_ = 0, total_ = 1, page_ = 1;
    bool dragging_ = false;
    int lastY_ = 0;
    int repeatY_ = 0;
    QTimer repeat_;
};

}  // namespace quarn
