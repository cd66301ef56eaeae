#pragma once

// The main window's seek and volume sliders: a track drawn from two pictures (the part left of
// the thumb and the part right of it, each stretched), a thumb that is a CBitWnd, and a tooltip
// that shows the position as a time (the position counts seconds) or as a percentage.
//
// The user drags the thumb, clicks the track to put the thumb there, or uses the arrow, Page
// and Home/End keys; the wheel does nothing (a seek bar that jumps under a scrolling wheel
// loses the user's place). Every move by the user is reported with moved(); the end of a drag
// or click with released(), which the main window seeks on. While a drag lasts, positions set
// from outside (the playing time) do not move the thumb.

#include <memory>
#include <optional>

#include <QElapsedTimer>

#include <QWidget>

#include "ui/BitmapStrip.h"
#include "ui/CBitWnd.h"

namespace quarn {

class CBitSlider : public QWidget {
    Q_OBJECT

public:
    enum TipMode { TimeTip = 0, PercentTip = 1 };

    explicit CBitSlider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // Creates the thumb from a strip of frames (nothing when it exists or the number is 0).
    void CreateThumb(int pictureNumber, int frameWidth, int frameHeight);
    // The two track pictures; the slider takes the height of the left one.
    void SetTrackBitmaps(int rightNumber, int leftNumber);
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    // Sets the position without reporting it (the tooltip keeps the text it had).
    void SetPosition(int position);
    // The same for a position the player reports: ignored while the user drags the thumb, and
    // for a moment after a release until the reports near the place let go.
    void ShowPlayingPosition(int position);
    int Position() const { return position_; }
    void SetTipMode(TipMode mode);
    void SetPageSize(int size) { pageSize_ = size; }
    void SetLineSize(int size) { lineSize_ = size; }
    QString TipText() const { return tip_; }

    // The thumb's picture sits this many pixels from the slider's top (horizontal) or left.
    int thumbOffset = 0;

    CBitWnd* Thumb() const { return thumb_; }
    // Where the thumb's picture goes for the current position.
    QRect ThumbRect() const;
    // The position a point of the track stands for.
    int PositionAt(const QPoint& point) const;

Q_SIGNALS:
    void moved(int position);
    void released(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The native slider's thumb: 11 pixels across, centred on the position's point of the
    // channel, which leaves 8 pixels at each end.
    QRect NativeThumb() const;
    void UpdateTip();
    void UserMove(int position);
    void PlaceThumb();
    void Release();

    Qt::Orientation orientation_;
    CBitWnd* thumb_ = nullptr;
    std::unique_ptr<BitmapStrip> leftTrack_, rightTrack_;
    int minimum_ = 0, maximum_ = 100, position_ = 0;
    int pageSize_ = 1, lineSize_ = 1;
    TipMode tipMode_ = TimeTip;
    QString tip_;
    bool dragging_ = false;
    bool movedSincePress_ = false;
    int grab_ = 0;  // pointer minus the thumb's centre at the press on the thumb
    std::optional<int> releasedAt_;
    QElapsedTimer sinceRelease_;
};

}  // namespace quarn
