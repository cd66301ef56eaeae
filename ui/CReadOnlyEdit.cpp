/*
 * A line edit in the skin's font that keeps its two colours in fields and writes them into the
 * palette together.
 */
#include "ui/CReadOnlyEdit.h"

#include "ui/SkinResources.h"

namespace quarn {

CReadOnlyEdit::CReadOnlyEdit(QWidget* parent) : QLineEdit(parent)
{
    setFont(SkinFont());
}

void CReadOnlyEdit::SetBackColour(const QColor& colour)
{
    backColour_ = colour;
    ApplyColours();
}

void CReadOnlyEdit::SetTextColour(const QColor& colour)
{
    textColour_ = colour;
    ApplyColours();
}

void CReadOnlyEdit::ApplyColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, textColour_);
    // Until a valid background is set, the palette's own one stays.
    if (backColour_.isValid()) {
        colours.setColor(QPalette::Base, backColour_);
        colours.setColor(QPalette::Window, backColour_);
    }
    setPalette(colours);
    update();
}

}  // namespace quarn
