/*
 * Draws the toolbar art in code. Each button gets one vector glyph from a shared palette. Each
 * glyph is combined with an optional hover or press tile and a soft shadow into a button picture,
 * and the pictures are laid out in strips. Glyphs draw in logical units on images whose device
 * pixel ratio equals the scale, so one set of coordinates serves every scale. ToolbarStrip places
 * each button's Pressed, Hovered and Normal pictures side by side in that order. ToolbarTile draws
 * the repeated toolbar background.
 */
#include "features/toolbar/ToolbarArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <functional>

namespace vz {

namespace {

// The palette every glyph draws from.
const QColor kInk(0x24, 0x35, 0x4d);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kMist(0xdd, 0xe6, 0xf3);
const QColor kBlue(0x2f, 0x74, 0xd0);
const QColor kSky(0x8c, 0xbd, 0xf2);
const QColor kGreen(0x2e, 0x9e, 0x5b);
const QColor kRed(0xd6, 0x45, 0x41);
const QColor kGold(0xf2, 0xa8, 0x1d);

constexpr qreal kOutline = 2.2; // every outline
constexpr qreal kStroke = 2.8;  // free-standing strokes (tracks, signs)

// Round caps and joins soften stroke ends and corners. Shape draws every outline with this pen.
QPen InkPen(qreal width = kOutline, const QColor& colour = kInk) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled shape with the common outline.
void Shape(QPainter& p, const QPainterPath& path, const QBrush& fill) {
    p.setPen(InkPen());
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath RoundRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closed so that the outline also joins the last point back to the first.
    path.closeSubpath();
    return path;
}

// A top-to-bottom gradient between y0 and y1 in glyph units, so its ends line up with the shape it
// fills.
QBrush Vertical(const QColor& top, const QColor& bottom, qreal y0, qreal y1) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return QBrush(g);
}

void Line(QPainter& p, QPointF a, QPointF b, qreal width = kStroke, const QColor& c = kInk) {
    p.setPen(InkPen(width, c));
    p.drawLine(a, b);
}

// --- the glyphs, in a 32 x 32 box from (8, 7) ---

void Tuning(QPainter& p) {
    // Three slider tracks at x 15, 24 and 33, with knobs centred at y 27, 14 and 21. Knobs are
    // drawn after all tracks, so each knob covers its track.
    const qreal xs[] = {15, 24, 33};
    const qreal knobs[] = {27, 14, 21};
    for (int i = 0; i < 3; ++i)
        Line(p, {xs[i], 9}, {xs[i], 37});
    for (int i = 0; i < 3; ++i)
        Shape(p, RoundRect(xs[i] - 4.5, knobs[i] - 3.5, 9, 7, 2.5),
              Vertical(kSky, kBlue, knobs[i] - 3.5, knobs[i] + 3.5));
}

void Save(QPainter& p) {
    // A rectangle from (9,8) to (39,38) with its top-right corner cut from (33,8) to (39,14). Each
    // of the other corners is rounded by a quadratic curve three units deep.
    QPainterPath body;
    body.moveTo(12, 8);
    body.lineTo(33, 8);
    body.lineTo(39, 14);
    body.lineTo(39, 35);
    body.quadTo(39, 38, 36, 38);
    body.lineTo(12, 38);
    body.quadTo(9, 38, 9, 35);
    body.lineTo(9, 11);
    body.quadTo(9, 8, 12, 8);
    Shape(p, body, Vertical(kSky, kBlue, 8, 38));
    // The upper label carries a dark slot. The paper label drawn later holds two ruled lines.
    Shape(p, RoundRect(15, 8, 16, 10, 1.5), kMist);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(25.5, 10.5, 3, 5));
    Shape(p, RoundRect(14, 24, 20, 14, 1.5), kPaper);
    Line(p, {18, 29}, {30, 29}, 1.6, kSky.darker(120));
    Line(p, {18, 33}, {30, 33}, 1.6, kSky.darker(120));
}

void Wallpaper(QPainter& p) {
    // The stand is drawn first. The monitor body ends at y 32 and covers the stand's top end,
    // which starts at 31.
    Line(p, {24, 31}, {24, 37});
    Line(p, {17, 38}, {31, 38});
    Shape(p, RoundRect(8, 9, 32, 23, 3), kInk);
    // Save and restore keep the screen clip from spreading to later drawing. The hill polygon
    // reaches x 10 to 38, beyond the 11 to 37 screen, and the clip trims it.
    p.save();
    const QPainterPath screen = RoundRect(11, 12, 26, 17, 1.5);
    p.setClipPath(screen);
    p.fillPath(screen, Vertical(kSky.lighter(115), kSky, 12, 29));
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(31, 17), 2.8, 2.8);
    p.setBrush(kGreen);
    p.drawPath(Polygon({{10, 30}, {18, 19}, {23, 25}, {27, 21}, {38, 30}}));
    p.restore();
}

void Print(QPainter& p) {
    // The sheet is drawn before the body, so only its top shows above it. The front sheet comes
    // last, over the body.
    Shape(p, RoundRect(15, 8, 18, 12, 1.5), kPaper);
    Shape(p, RoundRect(8, 17, 32, 15, 3.5), Vertical(kMist, kMist.darker(115), 17, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(34.5, 22), 1.8, 1.8);
    Shape(p, RoundRect(14, 26, 20, 12, 1.5), kPaper);
    Line(p, {18, 31}, {30, 31}, 1.6, kBlue);
    Line(p, {18, 34.5}, {26, 34.5}, 1.6, kBlue);
}

void Bin(QPainter& p) {
    // A trapezoid body, 22 wide at the top and 17 at the bottom. Lid and handle are drawn after
    // it, so they overlap its top.
    Shape(p, Polygon({{13, 15}, {35, 15}, {32.5, 38}, {15.5, 38}}),
          Vertical(kMist, kMist.darker(112), 15, 38));
    for (qreal x : {19.5, 24.0, 28.5})
        Line(p, {x, 20}, {x, 33.5}, 1.8, kInk);
    Shape(p, RoundRect(19, 8, 10, 4.5, 1.5), kRed);
    Shape(p, RoundRect(10, 11.5, 28, 4.5, 2), Vertical(kRed.lighter(120), kRed, 11.5, 16));
}

// The tip sits at mid-height, y 23, and the back edge runs from y 10 to 36. For example, right
// with 14 and 36 gives its back at x 14 and its tip at x 36.
QPainterPath Triangle(bool right, qreal x0, qreal x1) {
    // A rounded play sign between x0 and x1.
    const qreal tip = right ? x1 : x0;
    const qreal back = right ? x0 : x1;
    return Polygon({{back, 10}, {tip, 23}, {back, 36}});
}

void Play(QPainter& p, bool right) {
    Shape(p, Triangle(right, 14, 36), Vertical(kGreen.lighter(135), kGreen, 10, 36));
}

// Right draws a triangle from 11 to 31 with a bar at 32 to 37. Left mirrors this, with a bar at 11
// to 16 and a triangle at 17 to 37.
void Skip(QPainter& p, bool right) {
    const QBrush fill = Vertical(kSky, kBlue, 10, 36);
    if (right) {
        Shape(p, Triangle(true, 11, 31), fill);
        Shape(p, RoundRect(32, 10, 5, 26, 1.5), fill);
    } else {
        Shape(p, RoundRect(11, 10, 5, 26, 1.5), fill);
        Shape(p, Triangle(false, 17, 37), fill);
    }
}

void Stop(QPainter& p) {
    Shape(p, RoundRect(12, 11, 24, 24, 4), Vertical(kRed.lighter(130), kRed, 11, 35));
}

void OneToOne(QPainter& p) {
    Shape(p, RoundRect(8, 10, 32, 26, 3), Vertical(kPaper, kMist, 10, 36));
    // Each one is a vertical stroke from y 16 to 30 with a short flag to its upper left. Colon
    // dots at x 24 sit between them.
    for (qreal x : {16.0, 32.0}) {
        Line(p, {x, 16}, {x, 30}, kStroke, kBlue);
        Line(p, {x - 3, 18.5}, {x, 16}, kStroke, kBlue);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(24, 19.5), 1.9, 1.9);
    p.drawEllipse(QPointF(24, 27), 1.9, 1.9);
}

// A magnifying glass whose lens shows `inside`.
void Magnifier(QPainter& p, const std::function<void(QPainter&)>& inside) {
    // The handle is drawn first so the lens covers its inner end: a thick dark stroke with a thin
    // lighter core as a highlight.
    Line(p, {28.5, 28.5}, {37.5, 37.5}, 6.0, kInk);
    Line(p, {29.5, 29.5}, {36.5, 36.5}, 2.5, kInk.lighter(190));
    QPainterPath lens;
    lens.addEllipse(QPointF(20.5, 19.5), 11, 11);
    // The lens has centre (20.5, 19.5) and radius 11, so the gradient from 8.5 to 30.5 spans
    // exactly its height. After filling, the lens is stroked again, slightly thicker and without a
    // brush.
    Shape(p, lens, Vertical(kPaper, kSky.lighter(125), 8.5, 30.5));
    p.setPen(InkPen(kOutline + 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lens);
    inside(p);
}

void ZoomIn(QPainter& p) {
    Magnifier(p, [](QPainter& q) {
        // Both strokes are centred on the lens centre: 15 to 26 averages 20.5, and 14 to 25
        // averages 19.5.
        Line(q, {15, 19.5}, {26, 19.5}, kStroke + 0.4, kBlue);
        Line(q, {20.5, 14}, {20.5, 25}, kStroke + 0.4, kBlue);
    });
}

void ZoomOut(QPainter& p) {
    Magnifier(p, [](QPainter& q) { Line(q, {15, 19.5}, {26, 19.5}, kStroke + 0.4, kBlue); });
}

void AutoZoom(QPainter& p) {
    Magnifier(p, [](QPainter& q) {
        // A frame's four corners: the picture fitted to the window.
        const qreal l = 14.5, t = 14, r = 26.5, b = 25, k = 3.5;
        q.setPen(InkPen(kStroke - 0.4, kBlue));
        q.setBrush(Qt::NoBrush);
        // Each tuple gives a corner and the inward direction of its two legs. For the top-left
        // one, (14.5, 14, 1, 1) draws from (18, 14) to (14.5, 14) and on to (14.5, 17.5).
        for (auto [x, y, dx, dy] :
             {std::array<qreal, 4>{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}}) {
            QPainterPath corner;
            corner.moveTo(x + dx * k, y);
            corner.lineTo(x, y);
            corner.lineTo(x, y + dy * k);
            q.drawPath(corner);
        }
    });
}

void FullScreen(QPainter& p) {
    Shape(p, RoundRect(14, 13.5, 20, 19, 2), Vertical(kSky.lighter(115), kSky, 13.5, 32.5));
    // The same corner scheme at the edges of the glyph box with legs 8 long, pointing inward
    // towards the screen shape.
    const qreal l = 8.5, t = 8, r = 39.5, b = 38, k = 8;
    p.setPen(InkPen(kStroke + 0.6, kBlue));
    p.setBrush(Qt::NoBrush);
    for (auto [x, y, dx, dy] :
         {std::array<qreal, 4>{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}}) {
        QPainterPath corner;
        corner.moveTo(x + dx * k, y);
        corner.lineTo(x, y);
        corner.lineTo(x, y + dy * k);
        p.drawPath(corner);
    }
}

// A four-pointed sparkle.
QPainterPath Sparkle(QPointF c, qreal r) {
    // The four tips lie at r on the axes and the four waist points at w on the diagonals. For r
    // 7.5, w is 2.1.
    const qreal w = r * 0.28;
    return Polygon({{c.x(), c.y() - r},
                    {c.x() + w, c.y() - w},
                    {c.x() + r, c.y()},
                    {c.x() + w, c.y() + w},
                    {c.x(), c.y() + r},
                    {c.x() - w, c.y() + w},
                    {c.x() - r, c.y()},
                    {c.x() - w, c.y() - w}});
}

void Effects(QPainter& p) {
    // Each wand section is a wide dark stroke under a narrower coloured one, which leaves a dark
    // rim. The body is blue and the tip white.
    Line(p, {11, 37}, {28, 20}, 6.5, kInk);
    Line(p, {12, 36}, {27, 21}, 3.0, kBlue);
    Line(p, {25.5, 22.5}, {29, 19}, 6.5, kInk);
    Line(p, {26, 22}, {28.5, 19.5}, 3.0, kPaper);
    // One gradient from y 4 to 30 serves all three sparkles, so each one's shade depends on its
    // height.
    const QBrush gold = Vertical(kGold.lighter(130), kGold, 4, 30);
    p.setPen(InkPen(1.6));
    p.setBrush(gold);
    p.drawPath(Sparkle({33, 14}, 7.5));
    p.drawPath(Sparkle({18, 11}, 4.5));
    p.drawPath(Sparkle({37, 28}, 4.5));
}

void Mail(QPainter& p) {
    Shape(p, RoundRect(8, 12, 32, 23, 3), Vertical(kPaper, kMist, 12, 35));
    QPainterPath flap;
    flap.moveTo(9.5, 14);
    flap.lineTo(24, 25);
    flap.lineTo(38.5, 14);
    p.setPen(InkPen());
    p.setBrush(Vertical(kSky.lighter(120), kSky, 14, 25));
    p.drawPath(flap);
    Line(p, {10, 33.5}, {19.5, 25}, 1.6, kInk);
    Line(p, {38, 33.5}, {28.5, 25}, 1.6, kInk);
}

using TGlyph = std::function<void(QPainter&)>;

const std::array<TGlyph, kToolbarArtButtons>& Glyphs() {
    // Built once, on first use. Entry i draws button i, and the array holds kToolbarArtButtons
    // entries.
    static const std::array<TGlyph, kToolbarArtButtons> glyphs = {
        Tuning,
        Save,
        Wallpaper,
        Print,
        Bin,
        [](QPainter& p) { Play(p, false); },
        [](QPainter& p) { Skip(p, false); },
        Stop,
        [](QPainter& p) { Skip(p, true); },
        [](QPainter& p) { Play(p, true); },
        OneToOne,
        ZoomIn,
        ZoomOut,
        AutoZoom,
        FullScreen,
        Effects,
        Mail,
    };
    return glyphs;
}

// A clear picture of the button size drawn at `scale` device pixels per unit: painters
// on it take the same coordinates at every scale.
QImage Blank(int scale) {
    // The pixel size is multiplied by scale and the ratio set to scale, so the logical size stays
    // one picture. For example, at scale 2 the image has twice as many pixels in each direction.
    QImage image(kToolbarPictureWidth * scale, kToolbarPictureHeight * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QImage Glyph(int button, int scale) {
    QImage image = Blank(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The index selects the glyph from the table, with no check against the table size.
    Glyphs()[std::size_t(button)](p);
    return image;
}

// The glyph's soft shadow: its coverage in black, spread over a box of 3 x 3 units.
QImage Shadow(const QImage& glyph, int strength, int scale) {
    QImage shadow = Blank(scale);
    const int w = glyph.width(), h = glyph.height();
    // reach is one logical unit in device pixels. box counts the samples per pixel: 9 at scale 1
    // and 25 at scale 2.
    const int reach = scale, box = (2 * reach + 1) * (2 * reach + 1);
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    // Samples past the edge repeat the nearest edge pixel.
                    const int sx = std::clamp(x + dx, 0, w - 1);
                    const int sy = std::clamp(y + dy, 0, h - 1);
                    sum += qAlpha(reinterpret_cast<const QRgb*>(glyph.constScanLine(sy))[sx]);
                }
            // Integer division happens before scaling by strength. Full coverage, 255, at strength
            // 30 gives 255 * 30 / 100 = 76. Black with only alpha set is a valid premultiplied
            // pixel.
            out[x] = qRgba(0, 0, 0, sum / box * strength / 100);
        }
    }
    return shadow;
}

// The rounded tile behind a hovered or pressed button.
void Tile(QPainter& p, TButtonLook look) {
    // A 43 by 44 rounded tile with radius 9, placed inside the picture.
    const QRectF box(2.5, 1.5, 43, 44);
    QPainterPath tile;
    tile.addRoundedRect(box, 9, 9);
    if (look == TButtonLook::Hovered) {
        p.fillPath(tile, Vertical(QColor(255, 255, 255, 245), QColor(0xe2, 0xec, 0xfa, 245),
                                  box.top(), box.bottom()));
        p.setPen(QPen(QColor(0x6f, 0x94, 0xc8), 1.2));
    } else {
        // Darker at the top than at the bottom, so the pressed tile looks sunken. The hovered tile
        // is near-white and almost opaque.
        p.fillPath(tile, Vertical(QColor(0xa9, 0xbd, 0xdc), QColor(0xcd, 0xda, 0xee), box.top(),
                                  box.bottom()));
        p.setPen(QPen(QColor(0x4e, 0x6f, 0xa0), 1.2));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
}

} // namespace

QImage ToolbarPicture(int button, TButtonLook look, int scale) {
    const QImage glyph = Glyph(button, scale);
    QImage image = Blank(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Normal gets no tile, so the glyph sits directly on transparency.
    if (look != TButtonLook::Normal) Tile(p, look);
    if (look == TButtonLook::Pressed) {
        // Pushed in: one pixel down and right, no shadow.
        p.drawImage(QPointF(1, 1), glyph);
    } else {
        // The shadow is offset half a unit right and 1.5 down. Hovered buttons get a stronger
        // shadow, 45 against 30, and their glyph is lifted half a unit.
        p.drawImage(QPointF(0.5, 1.5),
                    Shadow(glyph, look == TButtonLook::Hovered ? 45 : 30, scale));
        p.drawImage(QPointF(0, look == TButtonLook::Hovered ? -0.5 : 0), glyph);
    }
    p.end();
    // Returned as non-premultiplied ARGB32, the format of the strip it is drawn into.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage ToolbarStrip(int scale) {
    // Three pictures per button across and one picture high, in pixels.
    QImage strip(kToolbarPictureWidth * 3 * kToolbarArtButtons * scale,
                 kToolbarPictureHeight * scale, QImage::Format_ARGB32);
    strip.setDevicePixelRatio(scale);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Source mode copies each picture's pixels, alpha included, instead of blending them over the
    // transparent fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int button = 0; button < kToolbarArtButtons; ++button) {
        const TButtonLook looks[] = {TButtonLook::Pressed, TButtonLook::Hovered,
                                     TButtonLook::Normal};
        for (int i = 0; i < 3; ++i)
            p.drawImage((button * 3 + i) * kToolbarPictureWidth, 0,
                        ToolbarPicture(button, looks[i], scale));
    }
    return strip;
}

QImage ToolbarTile(int scale) {
    // A gentle vertical sheen over the panel's blue-grey, 49 high like the toolbar.
    QImage tile(16 * scale, 49 * scale, QImage::Format_ARGB32);
    tile.setDevicePixelRatio(scale);
    QPainter p(&tile);
    // The gradient and the fill use logical units, which the tile's device pixel ratio scales to
    // pixels.
    QLinearGradient g(0, 0, 0, 49);
    g.setColorAt(0, QColor(0xf1, 0xf5, 0xfb));
    g.setColorAt(0.45, QColor(0xdb, 0xe3, 0xf0));
    g.setColorAt(1, QColor(0xc3, 0xce, 0xe1));
    p.fillRect(QRect(0, 0, 16, 49), g);
    p.setPen(QColor(255, 255, 255, 180));
    // A light, partly transparent highlight along the top edge.
    p.drawLine(0, 0, 15, 0);
    return tile;
}

} // namespace vz
