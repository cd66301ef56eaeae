#pragma once

// A picture that fades in: from transparent to opaque in 52 steps of 5, one step every
// stepDelay milliseconds, on the GUI thread's timer. The main window's idle picture and the
// output settings dialog's edition picture.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace quarn {

class CAlphaCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CAlphaCtrl(QWidget* parent = nullptr);

    // Loads the picture, makes the control its size (its place unchanged) and starts the fade;
    // false, and no fade, when the picture does not load.
    bool SetBitmap(int pictureNumber, int stepDelay);
    bool Faded() const { return faded_; }
    int Alpha() const { return alpha_; }
    int BitmapId() const { return bitmapId_; }

Q_SIGNALS:
    void fadeFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Step();

    QPixmap picture_;
    QTimer timer_;
    int bitmapId_ = 0;
    int stepDelay_ = 0;
    int alpha_ = 0;
    bool faded_ = false;
};

}  // namespace quarn
