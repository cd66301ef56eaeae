#pragma once

// Where the graph shows its pictures: a child of the owner widget that paints the latest
// presented picture scaled to its size, keeping the picture's display aspect. Mouse input goes
// through it to the owner. Lives on the GUI thread; pictures arrive from the video thread as
// queued calls.

#include <QImage>
#include <QWidget>

namespace quarn {

class DvdVideoSurface : public QWidget {
public:
    explicit DvdVideoSurface(QWidget* owner);

    // GUI thread.
    void SetPicture(const QImage& picture, double displayAspect);
    const QImage& Picture() const { return picture_; }
    // The rectangle the picture fills inside the surface.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    double displayAspect_ = 4.0 / 3.0;
};

}  // namespace quarn
