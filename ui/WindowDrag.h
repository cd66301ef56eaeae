#pragma once

// Moving a frameless window by pressing on its surface: the window manager moves it where it
// offers that; elsewhere (no window manager) the window follows the pointer itself.

#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace quarn {

class WindowDrag {
public:
    void Press(QWidget& window, const QMouseEvent& event)
    {
        if (window.windowHandle() && window.windowHandle()->startSystemMove()) return;
        dragging_ = true;
        offset_ = event.globalPosition().toPoint() - window.pos();
    }
    void Move(QWidget& window, const QMouseEvent& event)
    {
        if (dragging_) window.move(event.globalPosition().toPoint() - offset_);
    }
    void Release() { dragging_ = false; }

private:
    bool dragging_ = false;
    QPoint offset_;
};

}  // namespace quarn
