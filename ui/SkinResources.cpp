/*
 * Keeps one set of skin pictures for the whole process and gives widgets their font and face
 * drawing. InitSkin fills the set that Skin() hands out, loading each picture by number through
 * SkinPixmap; before that the pictures are null.
 */
#include "ui/SkinResources.h"

#include <QPainter>

namespace quarn {

SkinResources& Skin()
{
    static SkinResources resources;
    return resources;
}

void InitSkin()
{
    SkinResources& skin = Skin();
    skin.dialogBackground = SkinPixmap(176);
    skin.dialogHeader = SkinPixmap(175);
    skin.comboDefaults.face = SkinPixmap(177);
    skin.comboDefaults.listTile = SkinPixmap(180);
    skin.comboDefaults.arrow = SkinPixmap(179);
    skin.comboDefaults.itemTile = SkinPixmap(180);
    skin.editDefaults.face = SkinPixmap(177);
    skin.editDefaults.selectionTile = SkinPixmap(178);
    skin.loaded = true;
}

void FreeSkin()
{
    SkinResources& skin = Skin();
    skin.dialogBackground = QPixmap();
    skin.dialogHeader = QPixmap();
    skin.loaded = false;
}

QPixmap SkinPixmap(int number)
{
    // QPixmap finds the "@2x" file itself when the screen asks for it.
    return QPixmap(QString(":/skin/%1.png").arg(number));
}

void DrawSkinFace(QPainter& painter, const QPixmap& face, int width, int height)
{
    // A picture that did not load draws nothing.
    if (face.isNull()) return;
    painter.drawPixmap(QRectF(0, 0, width, height), face, QRectF(QPointF(0, 0), QSizeF(face.size())));
    const qreal ratio = face.devicePixelRatio();
    // The source rectangle counts the picture's real pixels: at ratio 2 the cap is a 2 by 2
    // square, drawn one logical pixel wide.
    const QRectF cap(0, 0, ratio, ratio);
    painter.drawPixmap(QRectF(0, 0, 1, height), face, cap);
    painter.drawPixmap(QRectF(width - 1, 0, 1, height), face, cap);
}

QFont SkinFont(bool bold)
{
    QFont font;
    // Tried in order; later families also supply glyphs the earlier ones lack.
    font.setFamilies({"Tahoma", "Liberation Sans", "Arial", "WenQuanYi Micro Hei", "DejaVu Sans", "sans-serif"});
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

}  // namespace quarn
