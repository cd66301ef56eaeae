#pragma once

// A label drawn over the skin: no background of its own (the window's picture shows through),
// one line per newline, left, centred or right, dark grey text, bold dark text in the title
// style, and a shadow under the text when disabled.

#include <QColor>
#include <QString>
#include <QWidget>

namespace quarn {

class SkStatic : public QWidget {
    Q_OBJECT

public:
    // alignment: Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    explicit SkStatic(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft);

    void SetBold(bool bold);
    bool Bold() const { return bold_; }
    void setText(const QString& text);
    QString text() const { return text_; }
    int LineCount() const { return lineCount_; }
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return alignment_; }
    // The x where a line of the given width starts.
    int LineX(int lineWidth) const;

    QColor shadowColour{0, 0, 0};
    // The text's colour while enabled; unset, the skin's dark grey.
    QColor textColour;
    // Above 0: a line wider than this many pixels ends in "…" (the whole text in the tooltip).
    void SetElideWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int lineCount_ = 1;
    bool bold_ = false;
    int elideWidth_ = 0;
    Qt::Alignment alignment_;
};

}  // namespace quarn
