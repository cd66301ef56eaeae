#pragma once

// The skin: the program's pictures by resource number (":/skin/NNN.png", with a 2x version Qt
// picks on high-density screens), the two dialog-frame pictures and the class-wide defaults of
// the drop-down list and the digit field, loaded once by InitSkin. GUI thread only.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <string_view>

class QPainter;

namespace quarn {

// The eight class-wide defaults of the skinned drop-down list, in the order of its fields.
struct ComboDefaults {
    QColor frameLight{200, 200, 200}, frameDark{180, 180, 180};
    QColor text{0, 0, 0}, selectedText{0, 0, 0};
    QPixmap face, listTile, arrow, itemTile;  // 177, 180, 179, 180
};

// The class-wide defaults of the skinned digit field.
struct EditDefaults {
    QColor caret{0, 0, 0}, disabledText{0, 0, 0}, text{0, 0, 0};
    QPixmap face, selectionTile;  // 177, 178
};

struct SkinResources {
    QPixmap dialogBackground;  // 176
    QPixmap dialogHeader;      // 175
    ComboDefaults comboDefaults;
    EditDefaults editDefaults;
    bool loaded = false;
};

// The skin of the process (made on first use: pictures need the application object).
SkinResources& Skin();

// Loads the pictures above; a picture that does not load stays empty, silently.
void InitSkin();
void FreeSkin();

// A picture of the skin by its number; an empty pixmap when there is none.
QPixmap SkinPixmap(int number);

// A face whose width follows the control: the picture stretched over width × height, its left
// and right columns redrawn from its top-left pixel (one-pixel end caps).
void DrawSkinFace(QPainter& painter, const QPixmap& face, int width, int height);

// A text of the program's tables (UTF-8) for a widget.
inline QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The controls' font: 13 pixels high, Tahoma's metrics where it exists, with a sans-serif that
// has the interface's Chinese glyphs after it; bold for titles.
QFont SkinFont(bool bold = false);

}  // namespace quarn
