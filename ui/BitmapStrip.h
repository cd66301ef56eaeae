#pragma once

// A picture of the skin cut into equal frames, side by side, or stacked when the picture is
// taller than wide; the frame index is the look (0 normal, 1 hover, 2 pressed or latched).
// Sizes are logical pixels: a 2x picture cuts the same frames.

#include <QPixmap>
#include <QPoint>

class QPainter;

namespace quarn {

class BitmapStrip {
public:
    // frameWidth, frameHeight: 0 for the whole picture's width or height.
    BitmapStrip(int pictureNumber, int frameWidth, int frameHeight);
    explicit BitmapStrip(const QPixmap& picture, int frameWidth = 0, int frameHeight = 0);

    int FrameCount() const { return frameCount_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    bool Vertical() const { return vertical_; }
    QSize PictureSize() const { return size_; }
    bool IsEmpty() const { return picture_.isNull(); }

    // The default place of DrawFrame.
    QPoint origin;

    // Draws frame index at origin (the default origin when none is given), moved by the
    // frame's own offset in the strip when relative; false for a missing painter or frame.
    bool DrawFrame(QPainter* painter, int index, bool relative = false, const QPoint* at = nullptr) const;
    // Draws the picture into x, y, width × height (0: the picture's size). centre: placed in
    // the middle of that area (at 0 when the area is smaller). stretch: the whole picture
    // stretched into the area shifted 3 pixels right; otherwise a width × height piece from
    // srcX, srcY.
    bool DrawStretched(QPainter* painter, int x, int y, int width, int height, int srcX = 0, int srcY = 0,
                       bool stretch = false, bool centre = false) const;

private:
    void Cut(int frameWidth, int frameHeight);

    QPixmap picture_;
    QSize size_;
    int frameWidth_ = 0, frameHeight_ = 0;
    int frameCount_ = 0;
    bool vertical_ = false;
};

}  // namespace quarn
