// Paints every picture of the program's skin, at 1x and 2x, into a folder: NNN.png and
// NNN@2x.png by resource number. The committed pictures in resources/skin/png come from here
// (resources/skin/make-skin.sh); change a picture by changing its painting below.
//
// One visual language: a light silver body and light dialogs (the labels draw dark text), one
// slate-blue for everything shared by the editions, and a palette per edition for the main
// window's bands, the idle and edition pictures and the program icon. Pictures carry no text:
// captions are drawn by the program.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// ---- colours ----

const QColor kSlate(49, 66, 97);          // shared accent (the message box's close button colours)
// The upper end of the gradients that finish in kSlate, such as the hovered round button, the
// ticked check box and the selection tile.
const QColor kSlateLight(92, 118, 163);
const QColor kInk(58, 62, 70);            // glyphs at rest
const QColor kSilverTop(248, 249, 251);
const QColor kSilverBottom(214, 219, 227);
const QColor kGreen(0, 255, 0);           // outside the main window's shape

struct Edition {
    const char* name;
    QColor accent;  // bands, rings, device bodies
    QColor deep;    // the idle picture's stage
};

// The row index is the edition number. It selects the device in DrawDevice and is added to the
// base numbers 301, 310, 319 and 328, so the order of the rows is fixed. The four number ranges
// touch: a tenth row would make icon 301 + 9 = 310 and collide with the first main window picture.
const Edition kEditions[9] = {
    {"AVI", QColor(40, 112, 204), QColor(10, 26, 56)},
    {"iPod", QColor(128, 134, 146), QColor(26, 28, 34)},
    {"iPhone", QColor(52, 54, 62), QColor(14, 14, 18)},
    {"PSP", QColor(34, 62, 140), QColor(8, 14, 40)},
    {"3GP", QColor(232, 118, 22), QColor(52, 22, 6)},
    {"Zune", QColor(132, 76, 40), QColor(36, 18, 10)},
    {"WMV", QColor(36, 148, 72), QColor(8, 38, 20)},
    {"PocketPC", QColor(0, 128, 150), QColor(4, 34, 42)},
    {"FLV", QColor(200, 38, 38), QColor(48, 8, 10)},
};

// Blends each channel in a straight line: t = 0 gives a, t = 1 gives b, and callers stay between
// the two. Mixing the first accent (40, 112, 204) with black at 0.45 keeps 55 percent of each
// channel, about (22, 62, 112). Alpha is blended too, so two opaque colours give an opaque one.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Works on a copy, so the shared colour constants keep their own alpha.
QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// ---- output ----

QString outFolder;
// Counts pictures, not files: Save adds one after both scales are on disk.
int written = 0;

using Paint = std::function<void(QPainter&)>;

// The picture at 1x and 2x. masked: a window shape, whatever is less than half covered
// becomes pure green (the program cuts its window's shape along it), the rest opaque.
void Save(int number, int width, int height, const Paint& paint, bool masked = false)
{
    // The painting runs once for each scale in the same 1x coordinates, so the 2x picture is drawn
    // afresh with real detail and not enlarged. A painting must therefore give the same result
    // when called twice and must not change what it captures.
    for (int scale : {1, 2}) {
        QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is read, converted or replaced below; a
            // QPainter still active on the image would forbid that.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(scale, scale);
            paint(p);
        }
        if (masked) {
            // This format has no alpha, so after the loop green is the only sign of what lies
            // outside the shape.
            QImage opaque(image.size(), QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                QRgb* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int a = qAlpha(in[x]);
                    // The cut is at half coverage: alpha 127 becomes green, alpha 128 stays and is
                    // made opaque.
                    if (a < 128) {
                        out[x] = kGreen.rgb();
                    } else {
                        // Edge pixels are finished against the frame's dark outline.
                        const QColor c = QColor::fromRgba(qUnpremultiply(in[x]));
                        // The colour was unpremultiplied first, since a premultiplied one already
                        // carries the darkening of its alpha and would be darkened twice by the
                        // mix. With alpha 255 the pixel keeps its own colour; with 128 it is about
                        // half outline grey.
                        const QColor edge(70, 74, 82);
                        out[x] = Mix(edge, QColor(c.red(), c.green(), c.blue()), a / 255.0).rgb();
                        // A painted pixel that happens to be pure green would be taken for outside
                        // and cut a hole in the window, so it is moved one step away, which the
                        // eye cannot see.
                        if (QColor(out[x]) == kGreen) out[x] = QColor(0, 254, 0).rgb();
                    }
                }
            }
            image = opaque;
        } else {
            // Turns premultiplied colours into the straight alpha that PNG stores; the transparent
            // parts stay transparent.
            image = image.convertToFormat(QImage::Format_ARGB32);
        }
        const QString name = QString("%1/%2%3.png").arg(outFolder).arg(number).arg(scale == 2 ? "@2x" : "");
        // One failed file ends the whole run with status 1, so a calling script notices. Pictures
        // saved before it stay in the folder.
        if (!image.save(name)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            std::exit(1);
        }
    }
    ++written;
}

// ---- shapes ----

QPainterPath RoundRect(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The gradient is tied to r, not to the shape filled with it. A shape that covers only the top of
// r shows only the upper part of the blend, and beyond r the end colours continue.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A bevelled, recessed area: a dark line above, a light one below.
void Recess(QPainter& p, const QRectF& r, double radius, const QBrush& fill)
{
    // Three shapes are stacked, each covering most of the one before. The light one reaches 1.5
    // below r and the dark one 0.5, which leaves one unit of light at the bottom; the fill then
    // leaves the dark rim, one unit wide at the top and sides. The radius grows by one with the
    // outset so the corners stay parallel. The painter is left without a pen and with the fill as
    // its brush.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(RoundRect(r.adjusted(-1, -1, 1, 1.5), radius + 1));
    p.setBrush(QColor(90, 96, 108));
    p.drawPath(RoundRect(r.adjusted(-1, -1, 1, 0.5), radius + 1));
    p.setBrush(fill);
    p.drawPath(RoundRect(r, radius));
}

// ---- glyphs, drawn into a square box ----

enum class Glyph {
    // Several names share a drawing in DrawGlyph: About with Information, Help with Question,
    // Close with Cross, and Error is the same cross in a thicker stroke. A new name needs a case
    // there, because the switch has no default and would draw nothing for it.
    Play, Pause, Stop, Next, Previous, Forward, Backward, Step, TitleMenu, RootMenu, About, Minimise, Close,
    Help, Eject, SoundOn, SoundOff, Check, Cross, Reload, Folder, Convert, Question, Warning, Error, Information
};

// Shapes are given as fractions of the box, with u to the right and v downwards, and both are
// multiplied by the box's width. The height is not read, so a box taller than it is wide holds its
// glyph in the upper square. The painter's state is saved and restored, so the caller's pen and
// brush survive the call.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour)
{
    const double s = box.width();
    const double x = box.left(), y = box.top();
    auto at = [&](double u, double v) { return QPointF(x + u * s, y + v * s); };
    QPen pen(colour, std::max(1.2, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.save();
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // Fills a closed outline with the brush current at the time of the call, which lets the folder
    // use two shades.
    auto polygon = [&](std::initializer_list<QPointF> points) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : points) {
            if (first) path.moveTo(pt);
            else path.lineTo(pt);
            first = false;
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    // Draws a path as a line and then puts the filling state back, because some cases go on with
    // filled parts, such as the question mark's dot. The pen is captured by reference, so a width
    // set in a case just before the call takes effect.
    auto stroke = [&](const QPainterPath& path) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    };
    switch (glyph) {
    case Glyph::Play:
        // The triangle sits right of the middle on purpose of balance: its corners average (0.30 +
        // 0.84 + 0.30) / 3 = 0.48, near the centre of the box. Centred by its extent, from 0.23 to
        // 0.77, it would average 0.41 and look pushed to the left.
        polygon({at(0.30, 0.18), at(0.84, 0.5), at(0.30, 0.82)});
        break;
    case Glyph::Pause:
        p.drawRoundedRect(QRectF(at(0.24, 0.2), at(0.43, 0.8)), s * 0.04, s * 0.04);
        p.drawRoundedRect(QRectF(at(0.57, 0.2), at(0.76, 0.8)), s * 0.04, s * 0.04);
        break;
    case Glyph::Stop:
        p.drawRoundedRect(QRectF(at(0.24, 0.24), at(0.76, 0.76)), s * 0.06, s * 0.06);
        break;
    case Glyph::Next:
        polygon({at(0.2, 0.22), at(0.66, 0.5), at(0.2, 0.78)});
        p.drawRect(QRectF(at(0.68, 0.22), at(0.8, 0.78)));
        break;
    case Glyph::Previous:
        // The Next glyph mirrored about the middle: 0.66 there is 0.34 here, 0.68 is 0.32. Change
        // the two together; Forward and Backward are paired in the same way.
        polygon({at(0.8, 0.22), at(0.34, 0.5), at(0.8, 0.78)});
        p.drawRect(QRectF(at(0.2, 0.22), at(0.32, 0.78)));
        break;
    case Glyph::Forward:
        polygon({at(0.14, 0.24), at(0.5, 0.5), at(0.14, 0.76)});
        polygon({at(0.5, 0.24), at(0.86, 0.5), at(0.5, 0.76)});
        break;
    case Glyph::Backward:
        polygon({at(0.86, 0.24), at(0.5, 0.5), at(0.86, 0.76)});
        polygon({at(0.5, 0.24), at(0.14, 0.5), at(0.5, 0.76)});
        break;
    case Glyph::Step:
        p.drawRect(QRectF(at(0.2, 0.24), at(0.32, 0.76)));
        polygon({at(0.42, 0.24), at(0.8, 0.5), at(0.42, 0.76)});
        break;
    case Glyph::TitleMenu:
        // Three rows centred at 0.26, 0.50 and 0.74, each a bullet and a bar on the same centre
        // line.
        for (int i = 0; i < 3; ++i) {
            const double v = 0.26 + i * 0.24;
            p.drawEllipse(QRectF(at(0.18, v - 0.06), at(0.3, v + 0.06)));
            p.drawRoundedRect(QRectF(at(0.38, v - 0.05), at(0.82, v + 0.05)), s * 0.03, s * 0.03);
        }
        break;
    case Glyph::RootMenu:
        // Tiles are 0.27 wide at a pitch of 0.33, so a gap of 0.06 stays between them and the
        // block runs from 0.20 to 0.80, centred in the box.
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                p.drawRoundedRect(QRectF(at(0.2 + i * 0.33, 0.2 + j * 0.33), at(0.47 + i * 0.33, 0.47 + j * 0.33)),
                                  s * 0.05, s * 0.05);
            }
        }
        break;
    case Glyph::About:
    case Glyph::Information:
        p.drawEllipse(QRectF(at(0.43, 0.14), at(0.57, 0.28)));
        p.drawRoundedRect(QRectF(at(0.43, 0.38), at(0.57, 0.86)), s * 0.04, s * 0.04);
        // The serif reaches to 0.5, well into the stem that starts at 0.43, so no seam shows where
        // they join.
        p.drawRect(QRectF(at(0.34, 0.38), at(0.5, 0.47)));
        p.drawRect(QRectF(at(0.34, 0.79), at(0.66, 0.86)));
        break;
    case Glyph::Minimise:
        p.drawRoundedRect(QRectF(at(0.2, 0.64), at(0.8, 0.78)), s * 0.05, s * 0.05);
        break;
    case Glyph::Close:
    case Glyph::Cross:
    case Glyph::Error: {
        QPainterPath path;
        // The second moveTo starts a separate line; without it the two strokes would be joined
        // along the side.
        path.moveTo(at(0.26, 0.26));
        path.lineTo(at(0.74, 0.74));
        path.moveTo(at(0.74, 0.26));
        path.lineTo(at(0.26, 0.74));
        pen.setWidthF(s * (glyph == Glyph::Error ? 0.14 : 0.13));
        stroke(path);
        break;
    }
    case Glyph::Help:
    case Glyph::Question: {
        QPainterPath path;
        // The hook is two curves meeting at (0.68, 0.34), ending above the dot, which is filled
        // after the stroke.
        path.moveTo(at(0.34, 0.36));
        path.cubicTo(at(0.34, 0.12), at(0.7, 0.12), at(0.68, 0.34));
        path.cubicTo(at(0.66, 0.48), at(0.5, 0.48), at(0.5, 0.62));
        pen.setWidthF(s * 0.13);
        stroke(path);
        p.drawEllipse(QRectF(at(0.42, 0.74), at(0.58, 0.9)));
        break;
    }
    case Glyph::Warning:
        p.drawRoundedRect(QRectF(at(0.43, 0.18), at(0.57, 0.64)), s * 0.05, s * 0.05);
        p.drawEllipse(QRectF(at(0.42, 0.72), at(0.58, 0.88)));
        break;
    case Glyph::Eject:
        polygon({at(0.5, 0.18), at(0.84, 0.58), at(0.16, 0.58)});
        p.drawRoundedRect(QRectF(at(0.16, 0.68), at(0.84, 0.8)), s * 0.03, s * 0.03);
        break;
    case Glyph::SoundOn:
    case Glyph::SoundOff: {
        // The speaker ends at 0.48, leaving the right half free for either the two sound waves or
        // the small cross.
        polygon({at(0.08, 0.38), at(0.26, 0.38), at(0.48, 0.16), at(0.48, 0.84), at(0.26, 0.62), at(0.08, 0.62)});
        pen.setWidthF(s * 0.09);
        QPainterPath path;
        if (glyph == Glyph::SoundOn) {
            path.moveTo(at(0.6, 0.34));
            path.quadTo(at(0.7, 0.5), at(0.6, 0.66));
            path.moveTo(at(0.7, 0.22));
            path.quadTo(at(0.88, 0.5), at(0.7, 0.78));
        } else {
            path.moveTo(at(0.6, 0.36));
            path.lineTo(at(0.88, 0.64));
            path.moveTo(at(0.88, 0.36));
            path.lineTo(at(0.6, 0.64));
        }
        stroke(path);
        break;
    }
    case Glyph::Check: {
        QPainterPath path;
        path.moveTo(at(0.2, 0.52));
        path.lineTo(at(0.42, 0.74));
        path.lineTo(at(0.8, 0.28));
        pen.setWidthF(s * 0.15);
        stroke(path);
        break;
    }
    case Glyph::Reload: {
        QPainterPath path;
        // Angles run anticlockwise from three o'clock, so the arc goes from 60 to 340 degrees and
        // leaves a gap of 80 on the right. arcMoveTo is needed to begin at the arc itself;
        // otherwise arcTo would draw a line to it from the path's origin. The arrowhead lies on
        // the start of the arc, at about (0.65, 0.24), so the arrow points clockwise.
        path.arcMoveTo(QRectF(at(0.2, 0.2), at(0.8, 0.8)), 60);
        path.arcTo(QRectF(at(0.2, 0.2), at(0.8, 0.8)), 60, 280);
        pen.setWidthF(s * 0.11);
        stroke(path);
        polygon({at(0.6, 0.08), at(0.84, 0.26), at(0.56, 0.36)});
        break;
    }
    case Glyph::Folder: {
        QPainterPath back;
        back.moveTo(at(0.1, 0.26));
        back.lineTo(at(0.38, 0.26));
        back.lineTo(at(0.46, 0.34));
        back.lineTo(at(0.9, 0.34));
        back.lineTo(at(0.9, 0.8));
        back.lineTo(at(0.1, 0.8));
        back.closeSubpath();
        // The back of the folder is lighter than the flap, which is painted over it afterwards;
        // the brush has to return to the full colour in between.
        p.setBrush(Mix(colour, Qt::white, 0.35));
        p.drawPath(back);
        p.setBrush(colour);
        polygon({at(0.1, 0.8), at(0.2, 0.44), at(0.98, 0.44), at(0.9, 0.8)});
        break;
    }
    case Glyph::Convert: {
        // A disc turning into a file: the program's one job.
        const QRectF disc(at(0.1, 0.24), at(0.6, 0.74));
        QPainterPath ring;
        ring.addEllipse(disc);
        // With the odd-even rule the inner circle becomes a hole, so whatever lies under the
        // glyph, such as the button's cap, shows through.
        ring.addEllipse(disc.center(), s * 0.07, s * 0.07);
        ring.setFillRule(Qt::OddEvenFill);
        p.drawPath(ring);
        polygon({at(0.6, 0.36), at(0.9, 0.49), at(0.6, 0.62)});
        break;
    }
    }
    p.restore();
}

// The shared round button of the transport row: at rest a light cap with a dark glyph, under
// the mouse a slate cap with a white one.
void RoundButton(QPainter& p, const QRectF& r, Glyph glyph, bool hover, double glyphShare = 0.5)
{
    // The inset of one keeps everything inside the picture: the outline reaches half a unit beyond
    // the cap, and the shadow, shifted down by 0.8, ends 0.2 above the lower edge.
    const QRectF cap = r.adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(cap.translated(0, 0.8));
    p.setBrush(hover ? QBrush(Vertical(cap, kSlateLight, kSlate)) : QBrush(Vertical(cap, QColor(255, 255, 255), QColor(222, 227, 234))));
    p.setPen(QPen(hover ? Mix(kSlate, Qt::black, 0.25) : QColor(150, 158, 170), 1));
    p.drawEllipse(cap);
    // A soft sheen on the upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(cap, QColor(255, 255, 255, hover ? 70 : 150), QColor(255, 255, 255, 0)));
    // The ellipse covers the upper part of the cap, but its gradient spans the whole cap, so the
    // sheen is only half faded at its lower edge. On a 36 button the cap is 34 high and the
    // ellipse ends about 17 down, where the resting alpha of 150 has fallen to about 74.
    p.drawEllipse(QRectF(cap.left() + cap.width() * 0.14, cap.top() + 1.5, cap.width() * 0.72, cap.height() * 0.46));
    // The glyph's side is a share of the cap, not of the button: a 40 button with share 0.46 gives
    // 38 * 0.46, about 17.5.
    const double g = cap.width() * glyphShare;
    DrawGlyph(p, glyph, QRectF(cap.center().x() - g / 2, cap.center().y() - g / 2, g, g),
              hover ? QColor(255, 255, 255) : kInk);
}

// A small glyph without a cap (title bars, close buttons): grey at rest, dark under the mouse.
void PlainGlyph(QPainter& p, const QRectF& r, Glyph glyph, bool hover, const QColor& hoverColour = kSlate)
{
    // The mouse adds a faint wash in the glyph's own hover colour, so a button with another hover
    // colour needs no second setting.
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(WithAlpha(hoverColour, 36));
        p.drawRoundedRect(r, r.width() * 0.25, r.width() * 0.25);
    }
    // The margin of 12 percent on each side leaves 76 percent for the glyph: about 12 of a 16
    // picture.
    DrawGlyph(p, glyph, r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12),
              hover ? hoverColour : QColor(96, 102, 114));
}

// ---- devices of the editions ----

// The device an edition converts for, filling box, in the edition's colour.
void DrawDevice(QPainter& p, int edition, const QRectF& box)
{
    // The edition indexes the table directly and must be 0 to 8. Sizes and positions follow the
    // box, so the same drawing serves the idle picture (180 x 184) and the edition picture (128 x
    // 128), while outlines and some corner radii are fixed. In each case later parts cover earlier
    // ones, so the shell comes before the screen and the controls.
    const QColor body = kEditions[edition].accent;
    const QColor bodyDark = Mix(body, Qt::black, 0.45);
    const QColor bodyLight = Mix(body, Qt::white, 0.35);
    const QColor screenTop(40, 70, 110), screenBottom(8, 14, 26);
    // Draws the display, the play mark and the glass in that order, so the reflection lies over
    // the mark. The mark takes 42 percent of the shorter side, which makes it fit wide and tall
    // screens alike. Pen and brush are changed on return, so the cases set their own before
    // drawing on.
    auto screen = [&](const QRectF& r, double radius) {
        p.setPen(QPen(QColor(0, 0, 0, 160), 1));
        p.setBrush(Vertical(r, screenTop, screenBottom));
        p.drawRoundedRect(r, radius, radius);
        // A play mark on every screen: the movie is on it.
        const double g = std::min(r.width(), r.height()) * 0.42;
        DrawGlyph(p, Glyph::Play, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), QColor(255, 255, 255, 200));
        // Glass.
        QPainterPath glass;
        // The reflection is a white wash whose lower edge slants from 55 percent of the height on
        // the left to 25 percent on the right.
        glass.moveTo(r.topLeft());
        glass.lineTo(r.topRight());
        glass.lineTo(QPointF(r.right(), r.top() + r.height() * 0.25));
        glass.lineTo(QPointF(r.left(), r.top() + r.height() * 0.55));
        glass.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawPath(glass);
    };
    // The gradient runs from corner to corner, which puts the light at the upper left of each body
    // drawn with it. Like screen, it leaves its own pen and brush behind.
    auto shell = [&](const QRectF& r, double radius) {
        p.setPen(QPen(bodyDark, 1.2));
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, bodyLight);
        g.setColorAt(0.5, body);
        g.setColorAt(1, bodyDark);
        p.setBrush(g);
        p.drawRoundedRect(r, radius, radius);
    };
    const double w = box.width(), h = box.height();
    const double cx = box.center().x(), cy = box.center().y();
    switch (edition) {
    case 0: {  // AVI: a monitor on a stand
        const QRectF frame(cx - w * 0.46, cy - h * 0.36, w * 0.92, h * 0.58);
        shell(frame, w * 0.03);
        screen(frame.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.06), w * 0.01);
        p.setBrush(bodyDark);
        p.setPen(Qt::NoPen);
        // The neck is 0.12 of the height long and the foot starts after 0.11, so the two overlap
        // and no gap opens between them.
        p.drawRect(QRectF(cx - w * 0.05, frame.bottom(), w * 0.1, h * 0.12));
        p.drawRoundedRect(QRectF(cx - w * 0.2, frame.bottom() + h * 0.11, w * 0.4, h * 0.05), 3, 3);
        break;
    }
    case 1: {  // iPod: a player with a click wheel
        const QRectF r(cx - w * 0.26, cy - h * 0.44, w * 0.52, h * 0.88);
        shell(r, w * 0.07);
        screen(QRectF(r.left() + r.width() * 0.1, r.top() + r.width() * 0.1, r.width() * 0.8, r.height() * 0.4), 3);
        const double d = r.width() * 0.62;
        // The wheel's centre is measured up from the lower edge, by a margin of a tenth of the
        // body's width plus the wheel's radius, so that it keeps equal distance from the edge at
        // other sizes.
        const QPointF c(cx, r.bottom() - r.width() * 0.1 - d / 2);
        p.setPen(QPen(bodyDark, 1));
        p.setBrush(Mix(body, Qt::white, 0.75));
        p.drawEllipse(c, d / 2, d / 2);
        p.setBrush(bodyLight);
        p.drawEllipse(c, d / 5, d / 5);
        break;
    }
    case 2: {  // iPhone: a slab of glass
        const QRectF r(cx - w * 0.25, cy - h * 0.45, w * 0.5, h * 0.9);
        shell(r, w * 0.08);
        screen(r.adjusted(r.width() * 0.08, r.height() * 0.1, -r.width() * 0.08, -r.height() * 0.13), 2);
        p.setPen(QPen(Mix(body, Qt::white, 0.5), 1));
        p.setBrush(Qt::NoBrush);
        const double b = r.width() * 0.13;
        // The screen leaves 13 percent of the height free below it; 6.5 percent up is the middle
        // of that strip.
        p.drawEllipse(QPointF(cx, r.bottom() - r.height() * 0.065), b / 2, b / 2);
        break;
    }
    case 3: {  // PSP: a wide handheld with grips
        const QRectF r(cx - w * 0.48, cy - h * 0.22, w * 0.96, h * 0.44);
        // A radius of 0.48 of the height is nearly half of it, which turns the two ends into
        // almost full half circles.
        shell(r, r.height() * 0.48);
        screen(QRectF(cx - r.width() * 0.27, r.top() + r.height() * 0.14, r.width() * 0.54, r.height() * 0.72), 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(body, Qt::white, 0.6));
        // Four buttons at quarter turns around a point 11 percent in from the right end; the
        // single disc drawn after them lies 11 percent in from the left.
        for (int i = 0; i < 4; ++i) {
            const double a = i * M_PI / 2;
            p.drawEllipse(QPointF(r.right() - r.width() * 0.11 + std::cos(a) * r.height() * 0.15,
                                  cy + std::sin(a) * r.height() * 0.15),
                          r.height() * 0.055, r.height() * 0.055);
        }
        p.drawEllipse(QPointF(r.left() + r.width() * 0.11, cy), r.height() * 0.14, r.height() * 0.14);
        break;
    }
    case 4: {  // 3GP: a phone with keys
        const QRectF r(cx - w * 0.24, cy - h * 0.45, w * 0.48, h * 0.9);
        shell(r, w * 0.07);
        screen(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.08, r.width() * 0.76, r.height() * 0.4), 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(body, Qt::white, 0.6));
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Keys are 0.20 of the width at a pitch of 0.26, so three of them run from 0.14 to
                // 0.86 and leave equal margins. The last row ends at 0.54 + 0.3 + 0.065 = 0.905 of
                // the height, above the rounded end of the body.
                p.drawRoundedRect(QRectF(r.left() + r.width() * (0.14 + col * 0.26), r.top() + r.height() * (0.54 + row * 0.1),
                                         r.width() * 0.2, r.height() * 0.065),
                                  2, 2);
            }
        }
        break;
    }
    case 5: {  // Zune: a player with a square pad
        const QRectF r(cx - w * 0.26, cy - h * 0.44, w * 0.52, h * 0.88);
        shell(r, w * 0.05);
        screen(QRectF(r.left() + r.width() * 0.1, r.top() + r.width() * 0.1, r.width() * 0.8, r.height() * 0.52), 2);
        const double d = r.width() * 0.42;
        p.setPen(QPen(bodyDark, 1));
        p.setBrush(Mix(body, Qt::white, 0.55));
        p.drawRoundedRect(QRectF(cx - d / 2, r.bottom() - r.width() * 0.12 - d, d, d), d * 0.3, d * 0.3);
        break;
    }
    case 6: {  // WMV: a wide screen with a media bar
        const QRectF frame(cx - w * 0.47, cy - h * 0.34, w * 0.94, h * 0.6);
        shell(frame, w * 0.04);
        // The larger inset at the bottom, 0.14 of the height, makes room for the media bar, which
        // lies 0.04 below the view and is 0.035 high.
        const QRectF view = frame.adjusted(w * 0.04, w * 0.04, -w * 0.04, -h * 0.14);
        screen(view, w * 0.01);
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(body, Qt::white, 0.6));
        p.drawRoundedRect(QRectF(view.left(), view.bottom() + h * 0.04, view.width() * 0.7, h * 0.035), 2, 2);
        p.setBrush(Mix(body, Qt::white, 0.85));
        // Drawn over the same left end as the bar before it, so the bright part covers 0.3 of 0.7,
        // about 43 percent of the bar.
        p.drawRoundedRect(QRectF(view.left(), view.bottom() + h * 0.04, view.width() * 0.3, h * 0.035), 2, 2);
        break;
    }
    case 7: {  // Pocket PC: a handheld computer with its stylus
        const QRectF r(cx - w * 0.3, cy - h * 0.45, w * 0.6, h * 0.9);
        p.setPen(QPen(QColor(60, 60, 66), 1));
        p.setBrush(Vertical(r, QColor(210, 212, 218), QColor(150, 154, 162)));
        // Drawn before the shell, which then hides its left part: only 0.03 of the width stands
        // out on the right, and 0.02 of the height at the top.
        p.drawRoundedRect(QRectF(r.right() - w * 0.02, r.top() - h * 0.02, w * 0.05, h * 0.55), 2, 2);
        shell(r, w * 0.06);
        screen(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.08, r.width() * 0.8, r.height() * 0.6), 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(body, Qt::white, 0.6));
        for (int i = 0; i < 4; ++i) {
            // The pitch of 0.227 puts the last button at 0.16 + 0.681 = 0.841, so both margins are
            // 0.16.
            p.drawEllipse(QPointF(r.left() + r.width() * (0.16 + i * 0.227), r.bottom() - r.height() * 0.12),
                          r.width() * 0.06, r.width() * 0.06);
        }
        break;
    }
    case 8: {  // FLV: a browser window playing a video
        const QRectF frame(cx - w * 0.47, cy - h * 0.38, w * 0.94, h * 0.76);
        p.setPen(QPen(bodyDark, 1.2));
        p.setBrush(QColor(244, 246, 250));
        p.drawRoundedRect(frame, w * 0.03, w * 0.03);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(frame.left(), frame.top(), frame.width(), h * 0.14), w * 0.03, w * 0.03);
        // The gradient is laid over the whole window, of which the bar is the top 0.14 / 0.76,
        // about 18 percent; the bar therefore shows little but the light end.
        p.setBrush(Vertical(frame, bodyLight, body));
        p.drawPath(bar);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(frame.left() + w * (0.05 + i * 0.05), frame.top() + h * 0.07), w * 0.015, w * 0.015);
        p.drawRoundedRect(QRectF(frame.left() + w * 0.22, frame.top() + h * 0.04, w * 0.6, h * 0.06), 3, 3);
        screen(QRectF(frame.left() + w * 0.08, frame.top() + h * 0.2, frame.width() - w * 0.16, frame.height() - h * 0.28), 2);
        break;
    }
    }
}

// A DVD seen from above: a rainbow-tinted silver disc.
void DrawDisc(QPainter& p, const QPointF& c, double radius)
{
    // The colours turn around the centre, starting at 30 degrees. The first and last stops must be
    // the same colour, or a hard line would show where the turn closes.
    QConicalGradient shine(c, 30);
    shine.setColorAt(0.0, QColor(236, 238, 244));
    shine.setColorAt(0.12, QColor(190, 214, 240));
    shine.setColorAt(0.25, QColor(250, 250, 252));
    shine.setColorAt(0.4, QColor(214, 196, 236));
    shine.setColorAt(0.55, QColor(244, 246, 250));
    shine.setColorAt(0.7, QColor(200, 232, 214));
    shine.setColorAt(0.85, QColor(250, 236, 206));
    shine.setColorAt(1.0, QColor(236, 238, 244));
    QPainterPath ring;
    ring.addEllipse(c, radius, radius);
    // The centre hole is left unpainted by the odd-even rule, so the background shows through it.
    ring.addEllipse(c, radius * 0.16, radius * 0.16);
    ring.setFillRule(Qt::OddEvenFill);
    // Outlines grow with the disc but never fall below one unit: radius 86 gives 1.29, radius 12
    // gives 1.
    p.setPen(QPen(QColor(120, 126, 140), std::max(1.0, radius * 0.015)));
    p.setBrush(shine);
    p.drawPath(ring);
    p.setPen(QPen(QColor(255, 255, 255, 140), std::max(1.0, radius * 0.02)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius * 0.33, radius * 0.33);
}

// ---- the pictures ----

void MainSkin(int edition)
{
    const Edition& e = kEditions[edition];
    // Painted in layers from the body up. The opaque silver has to come first: the translucent
    // whites laid on it then only tint it, whereas over nothing they could fall under the half
    // coverage that Save turns green.
    Save(310 + edition, 612, 496, [&](QPainter& p) {
        // The inset of one leaves room for the outline, half of whose 1.5 width lies outside the
        // rectangle.
        const QRectF body(1, 1, 610, 494);
        // Body: brushed silver.
        p.setPen(QPen(QColor(70, 74, 82), 1.5));
        p.setBrush(Vertical(body, kSilverTop, kSilverBottom));
        p.drawPath(RoundRect(body, 18));
        // Title band in the edition's colour, with a light plate on its right for the version
        // text and the window buttons.
        QPainterPath band = RoundRect(body.adjusted(1, 1, -1, 0), 17).intersected(QPainterPath([&] {
            // The band is the body's rounded outline, one unit smaller with radius 17 to match,
            // cut by this rectangle. That gives round upper corners and a straight lower edge at
            // 50.
            QPainterPath r;
            r.addRect(QRectF(0, 0, 612, 50));
            return r;
        }()));
        QLinearGradient bandFill(0, 0, 0, 50);
        bandFill.setColorAt(0, Mix(e.accent, Qt::white, 0.35));
        bandFill.setColorAt(0.5, e.accent);
        bandFill.setColorAt(1, Mix(e.accent, Qt::black, 0.3));
        p.setPen(Qt::NoPen);
        p.setBrush(bandFill);
        p.drawPath(band);
        p.setBrush(QColor(255, 255, 255, 60));
        // The same cut at 20 lays a lighter strip on the band without leaving its rounded corners.
        p.drawPath(band.intersected([&] {
            QPainterPath r;
            r.addRect(QRectF(0, 0, 612, 20));
            return r;
        }()));
        Recess(p, QRectF(408, 8, 192, 34), 8, Vertical(QRectF(408, 8, 192, 34), QColor(252, 253, 254), QColor(226, 230, 236)));
        // The logo mark: a disc in a ring of the edition's colour.
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.setBrush(Mix(e.accent, Qt::black, 0.35));
        p.drawEllipse(QPointF(34, 25), 17, 17);
        DrawDisc(p, QPointF(34, 25), 12);
        // Menu row for the six text buttons.
        Recess(p, QRectF(18, 57, 412, 24), 6, Vertical(QRectF(18, 57, 412, 24), QColor(255, 255, 255), QColor(232, 236, 241)));
        p.setPen(QPen(QColor(200, 205, 213), 1));
        // Five lines separate six cells of 65, starting at 24: x is 88.5, 153.5 and so on to
        // 348.5. A line one unit wide centred on a half covers exactly one pixel column at 1x and
        // stays sharp.
        for (int i = 1; i < 6; ++i) p.drawLine(QPointF(24 + i * 65 - 0.5, 61), QPointF(24 + i * 65 - 0.5, 77));
        // A thin edition line under the menu row.
        p.setPen(Qt::NoPen);
        p.setBrush(WithAlpha(e.accent, 170));
        p.drawRoundedRect(QRectF(440, 67, 154, 4), 2, 2);
        // The video well.
        Recess(p, QRectF(13, 93, 586, 281), 4, QColor(6, 8, 12));
        // Transport panel: a soft lighter tray, the slider grooves sit on it.
        Recess(p, QRectF(14, 378, 592, 30), 6, Vertical(QRectF(14, 378, 592, 30), QColor(236, 239, 244), QColor(250, 251, 253)));
        // The radius of 21 is half the height of 42, so the ends are full half circles.
        Recess(p, QRectF(26, 410, 380, 42), 21, Vertical(QRectF(26, 410, 380, 42), QColor(232, 236, 242), QColor(250, 251, 253)));
        // The start button's socket, ringed in the edition's colour.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        // Three discs, each smaller than the last, leave a white rim and a ring of colour about
        // three units wide. The first lies half a unit lower than the others, so more of the white
        // shows below, as light on a lower edge would.
        p.drawEllipse(QPointF(465.5, 449), 38, 38);
        p.setBrush(Vertical(QRectF(428, 411, 75, 75), Mix(e.accent, Qt::white, 0.25), Mix(e.accent, Qt::black, 0.35)));
        p.drawEllipse(QPointF(465.5, 448.5), 37, 37);
        p.setBrush(Vertical(QRectF(431, 414, 69, 69), QColor(70, 76, 88), QColor(220, 224, 231)));
        p.drawEllipse(QPointF(465.5, 448.5), 34, 34);
        // Grip dots at the bottom right.
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 3; ++row) {
            // Row 0 has one dot, row 1 two and row 2 three, all ending at the right, which fills
            // the corner with a triangle. Each dot has a white one beneath it, shifted by 0.7,
            // that makes it look pressed in.
            for (int col = 2 - row; col < 3; ++col) {
                const QPointF dot(578 + col * 6, 466 + row * 6);
                p.setBrush(QColor(255, 255, 255, 220));
                p.drawEllipse(dot + QPointF(0.7, 0.7), 1.3, 1.3);
                p.setBrush(QColor(150, 156, 168));
                p.drawEllipse(dot, 1.3, 1.3);
            }
        }
    }, true);
}

void IdlePicture(int edition)
{
    const Edition& e = kEditions[edition];
    // The stage fills the whole rectangle before anything else, so this picture has no transparent
    // parts although it is not masked.
    Save(319 + edition, 581, 276, [&](QPainter& p) {
        QRadialGradient stage(QPointF(290, 120), 360);
        stage.setColorAt(0, Mix(e.deep, e.accent, 0.55));
        stage.setColorAt(0.55, e.deep);
        stage.setColorAt(1, QColor(2, 3, 6));
        p.fillRect(QRectF(0, 0, 581, 276), stage);
        // Light rays from the disc.
        p.setPen(Qt::NoPen);
        // Nine narrow wedges fan out from a point in the disc, from -0.9 to 0.94 radians in steps
        // of 0.23, each 0.08 wide. Their length of 600 takes them past the picture's border, so no
        // ends show. They come before the disc, which lies over the start of the fan.
        for (int i = 0; i < 9; ++i) {
            QPainterPath ray;
            const double a0 = -0.9 + i * 0.23, a1 = a0 + 0.08;
            ray.moveTo(160, 140);
            ray.lineTo(160 + std::cos(a0) * 600, 140 + std::sin(a0) * 600);
            ray.lineTo(160 + std::cos(a1) * 600, 140 + std::sin(a1) * 600);
            ray.closeSubpath();
            p.setBrush(QColor(255, 255, 255, 10));
            p.drawPath(ray);
        }
        // Floor reflection line.
        QLinearGradient floor(0, 230, 0, 276);
        floor.setColorAt(0, QColor(255, 255, 255, 18));
        floor.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRectF(0, 230, 581, 46), floor);
        DrawDisc(p, QPointF(160, 138), 86);
        // The arrow from disc to device.
        QPainterPath arrow;
        // The arrow is symmetrical about y = 138, the height of the disc's centre and the middle
        // of the device's box (46 to 230). Its tip at 360 stays short of the box, which begins at
        // 378.
        arrow.moveTo(266, 128);
        arrow.lineTo(330, 128);
        arrow.lineTo(330, 114);
        arrow.lineTo(360, 138);
        arrow.lineTo(330, 162);
        arrow.lineTo(330, 148);
        arrow.lineTo(266, 148);
        arrow.closeSubpath();
        QLinearGradient arrowFill(266, 0, 360, 0);
        // The tail is nearly transparent and the tip opaque, so the arrow seems to grow out of the
        // disc.
        arrowFill.setColorAt(0, WithAlpha(Mix(e.accent, Qt::white, 0.5), 40));
        arrowFill.setColorAt(1, Mix(e.accent, Qt::white, 0.45));
        p.setBrush(arrowFill);
        p.drawPath(arrow);
        DrawDevice(p, edition, QRectF(378, 46, 180, 184));
    });
}

void EditionPicture(int edition)
{
    const Edition& e = kEditions[edition];
    // Not masked, so the corners outside the rounded card stay transparent and take on the
    // background they are laid on.
    Save(328 + edition, 156, 159, [&](QPainter& p) {
        const QRectF r(1, 1, 154, 157);
        p.setPen(QPen(QColor(176, 184, 196), 1));
        p.setBrush(Vertical(r, QColor(255, 255, 255), Mix(QColor(236, 240, 246), e.accent, 0.08)));
        p.drawRoundedRect(r, 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(WithAlpha(e.accent, 40));
        // The shadow spans 132 to 148 and is painted before the device, whose box ends at 138, so
        // the device seems to stand on it.
        p.drawEllipse(QPointF(78, 140), 56, 8);
        DrawDevice(p, edition, QRectF(14, 10, 128, 128));
    });
}

void ProgramIcon(int number, int size, const QColor& accent)
{
    // Everything is a fraction of the size, so one drawing gives both the 48 and the 32 icon. Only
    // the outline has a lower limit: 48 / 40 = 1.2 is used as it is, 32 / 40 = 0.8 is raised to 1.
    Save(number, size, size, [&](QPainter& p) {
        const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
        p.setPen(QPen(Mix(accent, Qt::black, 0.45), std::max(1.0, size / 40.0)));
        p.setBrush(Vertical(r, Mix(accent, Qt::white, 0.3), Mix(accent, Qt::black, 0.25)));
        p.drawRoundedRect(r, size * 0.2, size * 0.2);
        DrawDisc(p, QPointF(size * 0.44, size * 0.5), size * 0.3);
        const double g = size * 0.36;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(QRectF(size * 0.56, size * 0.52, g, g));
        // The mark's box is 80 percent of the badge. A left margin of 0.1 would centre it; 0.12
        // moves it slightly to the right.
        DrawGlyph(p, Glyph::Play, QRectF(size * 0.56 + g * 0.12, size * 0.52 + g * 0.1, g * 0.8, g * 0.8),
                  Mix(accent, Qt::black, 0.3));
    });
}

void KindIcon(int number, Glyph glyph, const QColor& colour, bool triangle)
{
    Save(number, 32, 32, [&](QPainter& p) {
        p.setPen(QPen(Mix(colour, Qt::black, 0.3), 1));
        p.setBrush(Vertical(QRectF(0, 0, 32, 32), Mix(colour, Qt::white, 0.3), colour));
        if (triangle) {
            QPainterPath t;
            t.moveTo(16, 2.5);
            t.lineTo(30.5, 28.5);
            t.lineTo(1.5, 28.5);
            t.closeSubpath();
            p.drawPath(t);
            // DrawGlyph scales by the width, so the mark fills 16 x 16 from y = 9, low in the
            // triangle where it is wide enough. It is dark here because white would be hard to
            // read on the yellow.
            DrawGlyph(p, glyph, QRectF(8, 9, 16, 18), QColor(40, 30, 0));
        } else {
            p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
            DrawGlyph(p, glyph, QRectF(7, 7, 18, 18), Qt::white);
        }
    });
}

// A horizontal band of a slider's groove: plain columns, so stretching keeps its look.
void Groove(int number, int width, int height, bool filled, const QColor& fill)
{
    // For a height of 25 top is 9.5: the dark bed runs from 8.5 to 15.5, the fill over it from 9.5
    // to 14.5, and the light line from 15.5 to 16.5. The order matters, since the fill leaves the
    // bed visible as one unit of edge above and below. The rest stays transparent. The fill colour
    // is read only when filled is set.
    Save(number, width, height, [&](QPainter& p) {
        const double top = height / 2.0 - 3;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(QRectF(0, top + 6, width, 1));
        p.setBrush(QColor(120, 128, 140));
        p.drawRect(QRectF(0, top - 1, width, 7));
        p.setBrush(filled ? QBrush(Vertical(QRectF(0, top, width, 6), Mix(fill, Qt::white, 0.3), fill))
                          : QBrush(Vertical(QRectF(0, top, width, 6), QColor(196, 202, 211), QColor(232, 235, 240))));
        p.drawRect(QRectF(0, top, width, 5));
    });
}

void ThumbStrip(int number)
{
    Save(number, 45, 9, [&](QPainter& p) {
        // Three frames of 15 x 9 side by side in one picture: silver, slate and dark slate.
        // Whoever changes the frame width must keep the picture's 45 in step. The half-unit inset
        // puts the outline on whole pixels.
        for (int frame = 0; frame < 3; ++frame) {
            const QRectF r(frame * 15 + 0.5, 0.5, 14, 8);
            const QColor top = frame == 0 ? QColor(255, 255, 255) : frame == 1 ? kSlateLight : Mix(kSlate, Qt::black, 0.2);
            const QColor bottom = frame == 0 ? QColor(196, 202, 212) : frame == 1 ? kSlate : Mix(kSlate, Qt::black, 0.4);
            p.setPen(QPen(frame == 0 ? QColor(110, 118, 130) : Mix(kSlate, Qt::black, 0.4), 1));
            p.setBrush(Vertical(r, top, bottom));
            p.drawRoundedRect(r, 4, 4);
        }
    });
}

void Pictures()
{
    // One pass gives each edition its four pictures, with the table index as the offset into each
    // number range.
    for (int e = 0; e < 9; ++e) {
        MainSkin(e);
        IdlePicture(e);
        EditionPicture(e);
        ProgramIcon(301 + e, 48, kEditions[e].accent);
    }
    // This icon belongs to no edition, so it takes the shared slate.
    ProgramIcon(128, 32, kSlate);

    KindIcon(129, Glyph::Warning, QColor(242, 176, 28), true);
    KindIcon(130, Glyph::Question, QColor(58, 118, 204), false);
    KindIcon(131, Glyph::Error, QColor(206, 48, 42), false);
    KindIcon(132, Glyph::Information, QColor(46, 128, 200), false);

    // Browse for a folder (133 hover, 134 normal) and reload (215 hover, 214 normal).
    for (bool hover : {true, false}) {
        // Capturing the loop variable by reference is sound here because Save calls the painting
        // before it returns and does not keep it.
        Save(hover ? 133 : 134, 20, 20, [&](QPainter& p) {
            DrawGlyph(p, Glyph::Folder, QRectF(1, 1, 18, 18), hover ? QColor(226, 160, 40) : QColor(196, 150, 70));
        });
        Save(hover ? 215 : 214, 20, 20, [&](QPainter& p) { PlainGlyph(p, QRectF(1, 1, 18, 18), Glyph::Reload, hover); });
    }

    ThumbStrip(137);
    Groove(138, 34, 25, false, kSlate);
    Groove(139, 23, 25, true, kSlate);
    // A second slider with the same thumb and empty groove as the first; only its filled groove
    // differs, in green.
    ThumbStrip(346);
    Groove(344, 34, 25, false, kSlate);
    Groove(345, 23, 25, true, QColor(70, 150, 90));

    // Help (141 hover, 142 normal), 36 x 36.
    for (bool hover : {true, false}) {
        Save(hover ? 141 : 142, 36, 36, [&](QPainter& p) { RoundButton(p, QRectF(0, 0, 36, 36), Glyph::Help, hover, 0.5); });
    }
    // Start converting (147 hover, 148 normal) and stop converting (146 hover, 145 normal), 63 x 63.
    for (bool hover : {true, false}) {
        Save(hover ? 147 : 148, 63, 63, [&](QPainter& p) { RoundButton(p, QRectF(0, 0, 63, 63), Glyph::Convert, hover, 0.55); });
        Save(hover ? 146 : 145, 63, 63, [&](QPainter& p) {
            RoundButton(p, QRectF(0, 0, 63, 63), Glyph::Stop, hover, 0.5);
            // The red square is laid over the dark one RoundButton has already drawn. That one
            // runs from about 23.6 to 39.4 and this one from 24.5 to 38.5, so a dark rim of nearly
            // one unit remains. Under the mouse the glyph stays white.
            if (!hover) DrawGlyph(p, Glyph::Stop, QRectF(18, 18, 27, 27), QColor(196, 40, 36));
        });
    }
    // Title-bar glyphs, 16 x 16: close (149 hover, 150 normal), minimise (151, 152), about (260, 261).
    for (bool hover : {true, false}) {
        // Close turns red under the mouse, where the other two take the default slate.
        Save(hover ? 149 : 150, 16, 16, [&](QPainter& p) { PlainGlyph(p, QRectF(0, 0, 16, 16), Glyph::Close, hover, QColor(196, 40, 36)); });
        Save(hover ? 151 : 152, 16, 16, [&](QPainter& p) { PlainGlyph(p, QRectF(0, 0, 16, 16), Glyph::Minimise, hover); });
        Save(hover ? 260 : 261, 16, 16, [&](QPainter& p) { PlainGlyph(p, QRectF(0, 0, 16, 16), Glyph::About, hover); });
    }
    // Check boxes: 157 ticked, 158 empty (15 x 15); the sound box: 342 on, 343 muted (19 x 19).
    Save(157, 15, 15, [&](QPainter& p) {
        p.setPen(QPen(Mix(kSlate, Qt::black, 0.3), 1));
        p.setBrush(Vertical(QRectF(0, 0, 15, 15), kSlateLight, kSlate));
        p.drawRoundedRect(QRectF(0.5, 0.5, 14, 14), 3, 3);
        DrawGlyph(p, Glyph::Check, QRectF(1, 1, 13, 13), Qt::white);
    });
    Save(158, 15, 15, [&](QPainter& p) {
        p.setPen(QPen(QColor(130, 138, 150), 1));
        // Darker at the top than at the bottom, the reverse of the ticked box, so the empty box
        // looks sunk.
        p.setBrush(Vertical(QRectF(0, 0, 15, 15), QColor(236, 239, 243), QColor(255, 255, 255)));
        p.drawRoundedRect(QRectF(0.5, 0.5, 14, 14), 3, 3);
    });
    Save(342, 19, 19, [&](QPainter& p) { DrawGlyph(p, Glyph::SoundOn, QRectF(0, 0, 19, 19), kSlate); });
    Save(343, 19, 19, [&](QPainter& p) { DrawGlyph(p, Glyph::SoundOff, QRectF(0, 0, 19, 19), QColor(150, 60, 56)); });

    // Dialog frame: header 175 (372 x 25) and background 176 (372 x 279); status window 208;
    // output settings 349. Vertical gradients only: the frame stretches them.
    Save(175, 372, 25, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 372, 25), Vertical(QRectF(0, 0, 372, 25), QColor(255, 255, 255), QColor(222, 228, 237)));
        // A slate line with a light one beneath it closes the header and sets it off from the
        // background below.
        p.fillRect(QRectF(0, 23, 372, 1), WithAlpha(kSlate, 110));
        p.fillRect(QRectF(0, 24, 372, 1), QColor(255, 255, 255, 200));
    });
    Save(176, 372, 279, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 372, 279), Vertical(QRectF(0, 0, 372, 279), QColor(246, 248, 251), QColor(226, 231, 238)));
    });
    Save(208, 220, 340, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 220, 340), Vertical(QRectF(0, 0, 220, 340), QColor(246, 248, 251), QColor(224, 229, 236)));
        // The header is painted over the top of the background, so it has to follow it.
        p.fillRect(QRectF(0, 0, 220, 22), Vertical(QRectF(0, 0, 220, 22), QColor(255, 255, 255), QColor(222, 228, 237)));
        p.fillRect(QRectF(0, 21, 220, 1), WithAlpha(kSlate, 110));
        p.setPen(QPen(QColor(96, 96, 96), 1));
        p.setBrush(Qt::NoBrush);
        // The half-unit inset makes the one-unit frame cover exactly the outermost pixels; on
        // whole coordinates half of it would fall outside the picture.
        p.drawRect(QRectF(0.5, 0.5, 219, 339));
    });
    // The panel is 172 wide and the edition pictures 156, which leaves 8 on each side of a centred
    // one.
    Save(349, 690, 360, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 690, 360), Vertical(QRectF(0, 0, 690, 360), QColor(246, 248, 251), QColor(224, 229, 236)));
        p.fillRect(QRectF(0, 0, 690, 25), Vertical(QRectF(0, 0, 690, 25), QColor(255, 255, 255), QColor(222, 228, 237)));
        p.fillRect(QRectF(0, 24, 690, 1), WithAlpha(kSlate, 110));
        // The panel the edition picture sits on.
        Recess(p, QRectF(16, 60, 172, 220), 10, Vertical(QRectF(16, 60, 172, 220), QColor(236, 240, 245), QColor(250, 251, 253)));
        p.setPen(QPen(QColor(96, 96, 96), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 689, 359));
    });
    // Drop-down list and digit field (177 face, 178 selection tile, 179 arrow, 180 list tile).
    Save(177, 9, 18, [&](QPainter& p) {
        // All columns are alike, so the face can be repeated or stretched sideways without a
        // visible joint.
        p.fillRect(QRectF(0, 0, 9, 18), Vertical(QRectF(0, 0, 9, 18), QColor(255, 255, 255), QColor(232, 236, 242)));
        p.fillRect(QRectF(0, 0, 9, 1), QColor(138, 146, 160));
        p.fillRect(QRectF(0, 17, 9, 1), QColor(190, 196, 206));
    });
    Save(178, 86, 28, [&](QPainter& p) { p.fillRect(QRectF(0, 0, 86, 28), Vertical(QRectF(0, 0, 86, 28), kSlateLight, kSlate)); });
    Save(179, 18, 18, [&](QPainter& p) {
        p.setPen(QPen(QColor(138, 146, 160), 1));
        p.setBrush(Vertical(QRectF(0, 0, 18, 18), QColor(250, 251, 253), QColor(214, 220, 229)));
        p.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
        QPainterPath chevron;
        chevron.moveTo(5, 7);
        chevron.lineTo(9, 11);
        chevron.lineTo(13, 7);
        p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    });
    Save(180, 143, 28, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 143, 28), QColor(255, 255, 255));
        // Only the bottom row is grey, so tiles laid under one another show a thin line between
        // list rows.
        p.fillRect(QRectF(0, 27, 143, 1), QColor(236, 239, 243));
    });
    // Range slider: 191 track (6 x 11), 192/193 thumbs (9 x 9), 194 selection (3 x 7).
    Save(191, 6, 11, [&](QPainter& p) {
        // One dark row, four rows of groove and one light row, with three and two transparent rows
        // around them. As all columns are alike, the track can be widened freely.
        p.fillRect(QRectF(0, 3, 6, 1), QColor(120, 128, 140));
        p.fillRect(QRectF(0, 4, 6, 4), Vertical(QRectF(0, 4, 6, 4), QColor(200, 205, 214), QColor(236, 239, 243)));
        p.fillRect(QRectF(0, 8, 6, 1), QColor(255, 255, 255));
    });
    for (int number : {192, 193}) {
        Save(number, 9, 9, [&](QPainter& p) {
            QPainterPath t;
            // The two thumbs are mirror images: 192 has its upright edge on the right and 193 on
            // the left, and the slanted sides end at 4 and at 9 - 4 = 5. Change both shapes
            // together.
            if (number == 192) {
                t.moveTo(0.5, 0.5);
                t.lineTo(8.5, 0.5);
                t.lineTo(8.5, 8.5);
                t.lineTo(4, 8.5);
                t.closeSubpath();
            } else {
                t.moveTo(0.5, 0.5);
                t.lineTo(8.5, 0.5);
                t.lineTo(5, 8.5);
                t.lineTo(0.5, 8.5);
                t.closeSubpath();
            }
            p.setPen(QPen(Mix(kSlate, Qt::black, 0.3), 1));
            p.setBrush(Vertical(QRectF(0, 0, 9, 9), kSlateLight, kSlate));
            p.drawPath(t);
        });
    }
    Save(194, 3, 7, [&](QPainter& p) { p.fillRect(QRectF(0, 0, 3, 7), Vertical(QRectF(0, 0, 3, 7), QColor(244, 170, 60), QColor(214, 120, 20))); });
    // OK (211 hover, 210 normal) and Cancel (213 hover, 212 normal), beside their captions.
    for (bool hover : {true, false}) {
        // The tick is a dull green at rest and a stronger one under the mouse; the background
        // stays transparent for the dialog to show through.
        Save(hover ? 211 : 210, 18, 18, [&](QPainter& p) {
            DrawGlyph(p, Glyph::Check, QRectF(0, 0, 18, 18), hover ? QColor(30, 140, 60) : QColor(70, 130, 86));
        });
        Save(hover ? 213 : 212, 18, 18, [&](QPainter& p) {
            DrawGlyph(p, Glyph::Cross, QRectF(1, 1, 16, 16), hover ? QColor(196, 40, 36) : QColor(150, 70, 66));
        });
    }
    // The transport row: play, pause, stop (40 x 40), the others 32 x 32; hover / normal.
    struct Transport {
        // Resource numbers of the two states, then the side of the square picture at 1x.
        int hover, normal, size;
        Glyph glyph;
    };
    // In these rows the hover number is the normal one plus one, but elsewhere it is not (133 is
    // hover, 134 normal), so both are written out.
    for (const Transport& t : {Transport{241, 240, 40, Glyph::Play}, Transport{243, 242, 40, Glyph::Pause},
                               Transport{245, 244, 40, Glyph::Stop}, Transport{247, 246, 32, Glyph::Next},
                               Transport{249, 248, 32, Glyph::Previous}, Transport{251, 250, 32, Glyph::Forward},
                               Transport{253, 252, 32, Glyph::Backward}, Transport{255, 254, 32, Glyph::Step},
                               Transport{257, 256, 32, Glyph::TitleMenu}, Transport{259, 258, 32, Glyph::RootMenu},
                               Transport{341, 340, 32, Glyph::Eject}}) {
        for (bool hover : {true, false}) {
            Save(hover ? t.hover : t.normal, t.size, t.size,
                 [&](QPainter& p) { RoundButton(p, QRectF(0, 0, t.size, t.size), t.glyph, hover, 0.46); });
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform when it is constructed.
    // The offscreen platform lets the program run on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because Qt removes the options it recognises
    // from argc and argv; what remains must be the program name and the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-painter OUTPUT_FOLDER\n");
        return 2;
    }
    outFolder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too and accepts a folder that already exists. If it cannot be
    // made, the first Save fails and ends the run.
    QDir().mkpath(outFolder);
    Pictures();
    // A complete run reports 105 pictures, which are 210 files.
    std::printf("%d pictures painted at 1x and 2x into %s\n", written, argv[1]);
    return 0;
}
