#pragma once

// The keys and mouse over a DVD menu: while a menu with buttons shows, the arrow keys move the
// highlight and Return/Enter activates it, wherever the focus is in the video area's window;
// the pointer highlights the button under it and a left click activates that one.

#include <QObject>

namespace quarn {

class CDvdMpcCore;

class VideoAreaInput : public QObject {
public:
    // Watches core's host window (which must exist) for as long as this object lives.
    explicit VideoAreaInput(CDvdMpcCore& core);
    ~VideoAreaInput() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MenuKey(int key);  // true when the key was the menu's
    CDvdMpcCore& core_;
};

}  // namespace quarn
