/*
 * Draws a label line by line, with no background of its own. setText keeps the line count,
 * accessible name and tooltip in step with the stored text; paintEvent splits that text again on
 * each paint and asks LineX where every line starts.
 */
#include "ui/SkStatic.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

SkStatic::SkStatic(QWidget* parent, Qt::Alignment alignment) : QWidget(parent), alignment_(alignment)
{
    setFont(SkinFont());
}

void SkStatic::SetBold(bool bold)
{
    bold_ = bold;
    setFont(SkinFont(bold));
    update();
}

void SkStatic::setText(const QString& text)
{
    text_ = text;
    // An empty text counts as one line and "a\nb" as two, the same number of pieces paintEvent
    // gets from its split.
    lineCount_ = 1 + static_cast<int>(text.count(QLatin1Char('\n')));
    setAccessibleName(text);
    if (elideWidth_ > 0) {
        const QFontMetrics metrics(font());
        bool cut = false;
        // One line over the limit is enough for the tooltip; when none is, the empty string clears
        // an earlier one.
        for (const QString& line : text.split(QLatin1Char('\n'))) cut = cut || metrics.horizontalAdvance(line) > elideWidth_;
        setToolTip(cut ? text : QString());
    }
    // Not opaque: the window repaints its picture behind the label, so a shorter text leaves
    // nothing of a longer one.
    update();
}

void SkStatic::SetElideWidth(int width)
{
    elideWidth_ = width;
    // Goes through setText again so the tooltip is judged against the new width.
    setText(text_);
}

void SkStatic::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

int SkStatic::LineX(int lineWidth) const
{
    // For a label 100 wide and a line of 40: centred starts at 30, right at 58.
    if (alignment_ & Qt::AlignHCenter) return (width() - lineWidth) / 2;
    if (alignment_ & Qt::AlignRight) return width() - lineWidth - 2;
    return 2;
}

void SkStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QColor ink = textColour.isValid() ? textColour : bold_ ? QColor(32, 32, 32) : QColor(40, 40, 40);
    int y = 0;
    for (QString line : text_.split(QLatin1Char('\n'))) {
        if (elideWidth_ > 0) line = metrics.elidedText(line, Qt::ElideRight, elideWidth_);
        const int x = LineX(metrics.horizontalAdvance(line));
        const QRect box(x, y, metrics.horizontalAdvance(line) + 1, metrics.height());
        if (!isEnabled()) {
            // The shadow goes first, so the text covers it where they overlap.
            painter.setPen(shadowColour);
            painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, line);
        }
        painter.setPen(isEnabled() ? ink : QColor(128, 128, 128));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, line);
        y += metrics.height() + 1;
    }
}

}  // namespace quarn
