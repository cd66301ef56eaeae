#pragma once

// The video area's keys and mouse over a DVD menu: the arrow keys move the highlight, Enter
// activates it, the pointer highlights the button under it and a left click activates that one.
// Installed on the widget the core shows its video in.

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
    CDvdMpcCore& core_;
};

}  // namespace quarn
