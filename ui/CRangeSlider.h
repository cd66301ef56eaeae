#pragma once

// A horizontal track with two thumbs that selects left … right of minimum … maximum (the range
// dialog's start and end, in seconds). The user drags either thumb, drags the bar between them
// to move the whole selection, or moves it with the arrow keys (Shift moves the right end
// only). Every change is reported with rangeChanged(code, endOfDrag): code 0 the left value,
// 1 the right one, 2 both; endOfDrag only on the release that ends a drag.

#include <QRect>
#include <QWidget>

namespace quarn {

class CRangeSlider : public QWidget {
    Q_OBJECT

public:
    explicit CRangeSlider(QWidget* parent = nullptr);

    void SetBounds(double a, double b);
    void SetSelection(double left, double right);
    void GetSelection(double& left, double& right) const;
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Left() const { return left_; }
    double Right() const { return right_; }

    // The thumbs' hit rectangles as the last paint that drew them left them.
    QRect LeftThumbRect() const { return leftThumbRect_; }
    QRect RightThumbRect() const { return rightThumbRect_; }
    bool Dragging() const { return dragging_; }

Q_SIGNALS:
    void rangeChanged(int code, bool endOfDrag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ClampSelection();
    int PixelOf(double value) const;
    int PixelRange() const { return width() - 18; }

    double minimum_ = 0.0, maximum_ = 1.0;
    double left_ = 0.0, right_ = 1.0;
    int thumbWidth_ = 10;
    bool dragging_ = false;
    int trackMode_ = 0;
    QRect leftThumbRect_, rightThumbRect_;
    QPoint grabOffset_;
};

}  // namespace quarn
