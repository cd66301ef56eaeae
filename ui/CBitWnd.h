#pragma once

// A window that is one frame of a strip: frame 0 at rest, 1 under the mouse, 2 pressed or
// latched. It can latch (toggle), repeat its mouse to its parent (the slider's thumb), and
// report a click on release or on press.

#include <memory>

#include <QWidget>

#include "ui/BitmapStrip.h"

namespace quarn {

class CBitWnd : public QWidget {
    Q_OBJECT

public:
    explicit CBitWnd(QWidget* parent = nullptr);

    // Replaces the strip and makes the window one frame in size (its place unchanged).
    void SetBitmap(int pictureNumber, int frameWidth, int frameHeight);
    void SetStrip(std::unique_ptr<BitmapStrip> strip);
    const BitmapStrip* Strip() const { return strip_.get(); }

    int Frame() const { return frame_; }
    bool Latched() const { return latched_; }

    bool toggle = false;          // every press flips the latch
    bool forwardMouse = false;    // moves, presses and releases are repeated to the parent
    bool commandOnPress = false;  // clicked on press instead of on release

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Forward(QMouseEvent* event);
    void Show(int frame);

    std::unique_ptr<BitmapStrip> strip_;
    int frame_ = 0;
    bool latched_ = false;
};

}  // namespace quarn
