#pragma once

// Every push button and check box of the windows: flat, drawn over the window's picture (or a
// fill of its state colour), with a pair of pictures (one under the mouse or pressed, one at
// rest), a caption in the skin's font and state colours, a tooltip and, where the window asks,
// the hand cursor. A check box latches on each click and shows its "hover" picture while
// ticked. The click is the ordinary clicked() signal; Space and Enter work with the focus.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace quarn {

class CButtonST : public QAbstractButton {
    Q_OBJECT

public:
    enum ColourSlot { BackHover = 0, TextHover = 1, BackNormal = 2, TextNormal = 3, BackFocus = 4, TextFocus = 5 };
    enum ImageLayout { ImageLeft = 0, ImageAbove = 1, ImageRight = 2, ImageNone = 3 };
    // A normalNumber that makes the rest picture a grey copy of the hover picture.
    static constexpr int kGreyCopy = -2;

    explicit CButtonST(QWidget* parent = nullptr, bool checkBox = false);

    // From now on the window's picture shows behind the button instead of a colour fill.
    void UseParentBackground(bool repaint = false);
    // The pair by picture number; normalNumber 0: none, kGreyCopy: a grey copy of the hover one.
    // A hover picture that does not load clears both.
    int SetIconPair(int hoverNumber, int normalNumber);
    int SetIconPair(const QPixmap& hover, const QPixmap& normal);
    int SetHoverFrame(bool on, bool repaint = false);
    // 0 done, 4 for a layout above 3.
    int SetImageLayout(int layout, bool repaint = false);
    // 0 done, 3 for a slot above 5.
    int SetStateColor(int slot, const QColor& colour, bool repaint = false);
    QColor StateColor(int slot) const;
    void SetChecked(bool on, bool repaint = true);
    bool IsChecked() const { return isChecked(); }
    void SetTipText(const QString& text, bool activate = true);
    void SetHandCursor(bool on);
    bool IsCheckBox() const { return checkBox_; }
    bool Hovered() const { return hover_; }

    // The picture the button shows now: 0 the hover one, 1 the rest one, -1 none.
    int ShownIcon() const;
    // Where the picture and the caption go (client coordinates).
    QRect ImageRect() const;
    QRect TextArea() const;
    // Where the caption itself is drawn: the text area less a check box's tick.
    QRect CaptionArea() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool Pressed() const;
    const QPixmap* ShownPixmap() const;
    QSize IconSize() const;

    bool checkBox_;
    bool hover_ = false;
    bool useParentBackground_ = false;
    bool hoverFrame_ = true;
    int imageLayout_ = ImageLeft;
    QColor colours_[6];
    QPoint pressedShift_{1, 1};
    QPoint gap_{3, 3};
    QPixmap hoverIcon_, normalIcon_;
};

}  // namespace quarn
