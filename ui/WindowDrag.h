#pragma once

// Moving a frameless window by pressing on its surface. The move starts only once the pointer
// has gone a drag's distance with the button held: a window manager asked to move the window
// at the press itself would often see the button already up after a quick click and leave the
// window glued to the pointer until the next click. Then the window manager moves it where it
// offers that; elsewhere (no window manager) the window follows the pointer itself until the
// release.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace quarn {

class WindowDrag {
public:
    void Press(QWidget& window, const QMouseEvent& event)
    {
        pressed_ = true;
        following_ = false;
        pressAt_ = event.globalPosition().toPoint();
        offset_ = pressAt_ - window.pos();
    }
    void Move(QWidget& window, const QMouseEvent& event)
    {
        if (!pressed_) return;
        if (!(event.buttons() & Qt::LeftButton)) {
            Release();  // the release went elsewhere
            return;
        }
        const QPoint at = event.globalPosition().toPoint();
        if (!following_) {
            if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
            if (window.windowHandle() && window.windowHandle()->startSystemMove()) {
                pressed_ = false;  // the window manager has it until the release
                return;
            }
            following_ = true;
        }
        window.move(at - offset_);
    }
    void Release()
    {
        pressed_ = false;
        following_ = false;
    }
    bool Moving() const { return following_; }

private:
    bool pressed_ = false;
    bool following_ = false;
    QPoint pressAt_;
    QPoint offset_;
};

}  // namespace quarn
