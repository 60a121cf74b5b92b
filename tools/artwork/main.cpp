// Paints the built-in skin pictures of the setup wizard into a folder:
//   qlm-artwork <output folder>
// Backgrounds are written as JPEG, button faces as 24-bit BMP in which fuchsia (255, 0, 255) marks
// the pixels cut away by the shaped buttons.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Family that font() builds every caption font from. It starts at the fallback, and loadFonts may
// switch it, so loadFonts has to run before any painting. main prints the final choice.
QString g_family = QStringLiteral("DejaVu Sans");

// Key colour for the shaped faces. shapedFace writes it only where a pixel is cut away, and moves
// any kept pixel of exactly this colour to (254, 0, 254).
const QColor kTransparent(255, 0, 255);
// Shared palette for the backgrounds and captions. The header, footer and launcher art mix these
// with their own colours.
const QColor kNavy(0x0b, 0x2e, 0x59);
const QColor kBlue(0x1b, 0x5f, 0xa8);
const QColor kInk(0x16, 0x3d, 0x68);
const QColor kPage(0xf3, 0xf6, 0xfa);

// Tries to register the two font files from a fixed folder. If at least one is registered, or the
// font database already lists the family, g_family switches to it. Otherwise the fallback family
// stays.
void loadFonts()
{
    const QString dir = QStringLiteral("/usr/share/wine/fonts/");
    bool tahoma = false;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        // addApplicationFont returns -1 on failure, so only an id of 0 or above counts as loaded.
        // The file is checked for existence first, so a missing file is skipped quietly.
        if (QFile::exists(dir + QLatin1String(file)) && QFontDatabase::addApplicationFont(dir + QLatin1String(file)) >= 0)
            tahoma = true;
    }
    if (tahoma || QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        g_family = QStringLiteral("Tahoma");
}

// Every caption font comes from here. Sizes are set in pixels, not points, so text on these
// fixed-size images has a known height in image pixels. Full hinting and antialiasing keep small
// captions sharp on the light faces.
QFont font(int pixels, bool bold = false)
{
    QFont f(g_family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Large titles: the bold of the bundled dialog font is meant for small sizes, so headlines use a
// bold face drawn for display sizes.
QFont headline(int pixels)
{
    // Uses the condensed face if it is installed and the plain one otherwise. If neither is
    // present, Qt picks a substitute for the requested family.
    QFont f(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Condensed")) ? QStringLiteral("DejaVu Sans Condensed")
                                                                                        : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Returns the colour with only its alpha replaced. Radial glows use it so they fade to transparent
// in the same hue, with no grey fringe.
QColor alpha(const QColor& c, int a)
{
    QColor r = c;
    r.setAlpha(a);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Shaped faces.

using Painter = std::function<void(QPainter&, const QRectF&)>;

// A rounded face: pixels less than half inside the outline become fuchsia; the rest take the
// border colour at the edge and the painted inside within it, so the cut edge stays crisp whatever
// lies behind the button.
QImage shapedFace(QSize size, qreal radius, const QColor& border, const Painter& inside)
{
    // Works in three passes. It measures how much of each pixel the rounded outline covers, paints
    // the button colours into a separate image, and then picks per pixel between the key colour
    // and the painted colour.
    const QRectF outer(0, 0, size.width(), size.height());
    QPainterPath outerPath;
    outerPath.addRoundedRect(outer, radius, radius);

    // Antialiased white fill of the outline on a transparent image. Each pixel's alpha then
    // measures how much of it lies inside: fully inside gives 255, a corner pixel about half
    // covered gives about 128.
    QImage coverage(size, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outerPath, Qt::white);
    }

    // The content image starts wholly in the border colour. Only the inner path below is
    // overwritten, so a ring about one pixel wide keeps the border colour.
    QImage content(size, QImage::Format_ARGB32_Premultiplied);
    content.fill(border);
    {
        // The caller paints on a transparent image covering the whole face. That image is then
        // used as a brush for the inner path, so anything the caller draws outside the inner
        // rounded rectangle is dropped.
        QImage fill(size, QImage::Format_ARGB32_Premultiplied);
        fill.fill(Qt::transparent);
        {
            QPainter p(&fill);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            inside(p, outer);
        }
        QPainterPath innerPath;
        // Insetting by 1 on every side and shrinking the radius by 1 keeps the border ring about
        // the same width along the straight edges and round the corners.
        innerPath.addRoundedRect(outer.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        QPainter p(&content);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(innerPath, QBrush(fill));
    }

    // RGB888 has no alpha channel, so the key colour alone carries the cut-out.
    QImage face(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Pixels less than half covered (alpha below 128 of 255) are cut away, and the rest
            // show the content. For example, an alpha of 127 becomes fuchsia while 128 keeps its
            // painted colour.
            if (qAlpha(coverage.pixel(x, y)) < 128)
                face.setPixelColor(x, y, kTransparent);
            else
                face.setPixelColor(x, y, QColor(content.pixel(x, y)).toRgb());
        }
    }
    // Fuchsia is reserved for the cut-away parts.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A kept pixel whose colour happens to equal the key would be cut out like the
            // corners. Moving it one step, to 254, keeps it visible and nearly the same shade.
            if (qAlpha(coverage.pixel(x, y)) >= 128 && face.pixelColor(x, y) == kTransparent)
                face.setPixelColor(x, y, QColor(254, 0, 254));
        }
    }
    return face;
}

// Fills r from the top colour along its top edge to the bottom colour along its bottom edge. Most
// faces and backgrounds are built on this.
void verticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Page buttons (Back, Next, Exit): blank faces, the caption is drawn by the button.
QImage pageButton(int kind)
{
    // Every page button is 85 x 21 with corner radius 4. Kind 0 is normal, 1 is mouse-over, and
    // any other value falls to the pressed face.
    const QSize size(85, 21);
    switch (kind) {
    case 0: // normal
        return shapedFace(size, 4, QColor(0x7a, 0x93, 0xb0), [](QPainter& p, const QRectF& r) {
            verticalGradient(p, r, QColor(0xff, 0xff, 0xff), QColor(0xdc, 0xe5, 0xef));
            // A white line one pixel below the top, and a darker line at r.bottom() - 2. With
            // height 21 that darker line is row 19, just inside the border ring.
            p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), QColor(255, 255, 255));
            p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 1), QColor(0xcc, 0xd7, 0xe4));
        });
    case 1: // mouse over: a blue glow inside the edge
        return shapedFace(size, 4, QColor(0x2d, 0x6d, 0xb0), [](QPainter& p, const QRectF& r) {
            verticalGradient(p, r, QColor(0xf4, 0xfa, 0xff), QColor(0xc4, 0xdf, 0xf8));
            QPainterPath glow;
            // The path is inset 1.5 so the one-pixel pen lies on pixel centres just inside the
            // border ring. That gives a single crisp glow line rather than a two-pixel blur.
            glow.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
            p.setPen(QPen(QColor(0x8e, 0xc3, 0xf0), 1));
            p.drawPath(glow);
        });
    default: // pressed: sunken, darker at the top
        return shapedFace(size, 4, QColor(0x28, 0x55, 0x86), [](QPainter& p, const QRectF& r) {
            verticalGradient(p, r, QColor(0xbf, 0xd0, 0xe3), QColor(0xe9, 0xef, 0xf6));
            p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), QColor(0xa6, 0xbb, 0xd3));
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Launcher buttons: caption and a small symbol on the face.

enum class Symbol { Start, Guide, Register, Exit };

// Draws a disc of radius 12.5 centred on c, shaded lighter toward the upper left, then the
// symbol's mark in the mark colour. save/restore returns the caller's pen and brush, which
// launcherButton needs before it draws the caption.
void drawSymbol(QPainter& p, Symbol symbol, const QPointF& c, const QColor& disc, const QColor& mark)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The gradient centre sits 3 left and 4 above the disc centre with radius 16. That puts the
    // highlight off-centre, as if lit from the upper left.
    QRadialGradient g(c + QPointF(-3, -4), 16);
    g.setColorAt(0, disc.lighter(135));
    g.setColorAt(1, disc);
    p.setBrush(g);
    p.drawEllipse(c, 12.5, 12.5);
    QPen pen(mark, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (symbol) {
    // A filled triangle pointing right. The pen is turned off so its outline does not make the
    // triangle look heavier than the other marks.
    case Symbol::Start: {
        QPainterPath tri;
        tri.moveTo(c + QPointF(-3.5, -6));
        tri.lineTo(c + QPointF(6, 0));
        tri.lineTo(c + QPointF(-3.5, 6));
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawPath(tri);
        break;
    }
    // An open book: two pages curve out from a spine at x = 0, drawn with a thinner 1.6 pen, and a
    // final stroke draws the spine down the middle.
    case Symbol::Guide: {
        pen.setWidthF(1.6);
        p.setPen(pen);
        QPainterPath book;
        book.moveTo(c + QPointF(0, -4));
        book.cubicTo(c + QPointF(-2.5, -6), c + QPointF(-5.5, -6), c + QPointF(-7, -5));
        book.lineTo(c + QPointF(-7, 5));
        book.cubicTo(c + QPointF(-5.5, 4), c + QPointF(-2.5, 4), c + QPointF(0, 6));
        book.cubicTo(c + QPointF(2.5, 4), c + QPointF(5.5, 4), c + QPointF(7, 5));
        book.lineTo(c + QPointF(7, -5));
        book.cubicTo(c + QPointF(5.5, -6), c + QPointF(2.5, -6), c + QPointF(0, -4));
        book.lineTo(c + QPointF(0, 6));
        p.drawPath(book);
        break;
    }
    // A sheet outline with a tick on it. The sheet is drawn at 1.6 width and the tick at 2.0 so
    // the tick stands out.
    case Symbol::Register: {
        pen.setWidthF(1.6);
        p.setPen(pen);
        p.drawRoundedRect(QRectF(c.x() - 5.5, c.y() - 7, 11, 14), 1.5, 1.5);
        pen.setWidthF(2.0);
        p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(c + QPointF(-2.8, 0.3));
        tick.lineTo(c + QPointF(-0.6, 2.6));
        tick.lineTo(c + QPointF(3.2, -2.6));
        p.drawPath(tick);
        break;
    }
    // Qt arc angles are in 1/16 degree, counter-clockwise from three o'clock. Starting at 120° and
    // spanning 300° ends at 60°, which leaves a 60° gap centred on the top, where the vertical
    // stroke goes.
    case Symbol::Exit: {
        pen.setWidthF(2.0);
        p.setPen(pen);
        p.drawArc(QRectF(c.x() - 6, c.y() - 5.5, 12, 12), 120 * 16, 300 * 16);
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, -0.5));
        break;
    }
    }
    p.restore();
}

// Launcher faces are 193 x 39 with radius 7. The active face swaps roles: a dark blue face with a
// white disc and white caption, against a light face with a blue disc and dark caption.
QImage launcherButton(Symbol symbol, const QString& caption, bool active)
{
    const QSize size(193, 39);
    const QColor border = active ? QColor(0x0e, 0x3c, 0x72) : QColor(0x86, 0xa2, 0xc2);
    return shapedFace(size, 7, border, [&](QPainter& p, const QRectF& r) {
        if (active) {
            verticalGradient(p, r, QColor(0x4a, 0x98, 0xe6), QColor(0x17, 0x58, 0xa6));
            // Gloss on the upper half.
            QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.center().y()));
            // The gloss covers only the top half, fading from 70 to 10 alpha. The lower half
            // therefore shows the plain gradient.
            gloss.setColorAt(0, QColor(255, 255, 255, 70));
            gloss.setColorAt(1, QColor(255, 255, 255, 10));
            p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), gloss);
        } else {
            verticalGradient(p, r, QColor(0xff, 0xff, 0xff), QColor(0xdf, 0xe8, 0xf2));
            p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), Qt::white);
        }
        // The symbol centre sits 22 pixels from the left edge. The caption box starts at 43 and is
        // width - 50 wide, which leaves a 7-pixel right margin (43 + 143 = 186 of 193).
        const QPointF centre(r.left() + 22, r.center().y());
        if (active)
            drawSymbol(p, symbol, centre, QColor(255, 255, 255), QColor(0x1b, 0x5f, 0xa8));
        else
            drawSymbol(p, symbol, centre, QColor(0x24, 0x6c, 0xba), Qt::white);
        p.setFont(font(13, true));
        const QRectF text(r.left() + 43, r.top(), r.width() - 50, r.height());
        if (active) {
            // On the active face a half-transparent dark copy of the caption goes one pixel lower
            // first. The white caption drawn next then seems to sit above a shadow.
            p.setPen(QColor(0x0b, 0x33, 0x66, 150));
            p.drawText(text.translated(0, 1), Qt::AlignVCenter | Qt::AlignLeft, caption);
        }
        p.setPen(active ? QColor(Qt::white) : kInk);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, caption);
    });
}

// ---------------------------------------------------------------------------------------------
// Illustrations.

// Radio waves rising from a point: concentric arcs.
void waves(QPainter& p, const QPointF& c, int count, qreal first, qreal step, const QColor& color, qreal width, int startDeg = 45, int spanDeg = 90)
{
    // Ring i has radius first + i * step, and its alpha falls by 22% of the base per ring: ring 0
    // at 100%, ring 3 at 34%, ring 4 at 12%. The default span of 90° from 45° makes an upward fan.
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const qreal radius = first + i * step;
        QColor col = color;
        col.setAlphaF(color.alphaF() * (1.0 - 0.22 * i));
        p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), startDeg * 16, spanDeg * 16);
    }
    p.restore();
}

// The access point seen from the front and a little above: a flat body, two antennas, LEDs.
void accessPoint(QPainter& p, const QPointF& origin, qreal scale, bool onDark)
{
    // Drawn in its own unit space around origin and scaled as a whole. The body spans x from -100
    // to 100, the antennas rise to y = -62, and the shadow sits at y = 50, so the scale sets the
    // final size directly.
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    // Shadow.
    QRadialGradient shadow(QPointF(0, 50), 110);
    // Over a dark background the shadow needs more alpha (110 rather than 45) to show at all.
    shadow.setColorAt(0, QColor(0, 0, 0, onDark ? 110 : 45));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(0, 50), 110, 12);
    // Antennas.
    for (int side : {-1, 1}) {
        // The gradient runs across the antenna's 8-pixel width, dark-light-dark, so the flat
        // rectangle reads as a round rod.
        QLinearGradient ag(QPointF(side * 70 - 4, 0), QPointF(side * 70 + 4, 0));
        ag.setColorAt(0, QColor(0x2b, 0x2f, 0x36));
        ag.setColorAt(0.5, QColor(0x5a, 0x61, 0x6c));
        ag.setColorAt(1, QColor(0x22, 0x25, 0x2b));
        p.setBrush(ag);
        p.drawRoundedRect(QRectF(side * 70 - 4, -62, 8, 70), 4, 4);
        p.setBrush(QColor(0x1d, 0x20, 0x25));
        p.drawRoundedRect(QRectF(side * 70 - 6, 2, 12, 8), 2, 2);
    }
    // Body: top face and front face.
    QPainterPath top;
    // The top face is narrower at the back (±92) than at the front (±100). The device is drawn as
    // a trapezoid so it looks seen from a little above.
    top.moveTo(-92, 10);
    top.lineTo(92, 10);
    top.lineTo(100, 24);
    top.lineTo(-100, 24);
    top.closeSubpath();
    QLinearGradient tg(QPointF(0, 10), QPointF(0, 24));
    tg.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    tg.setColorAt(1, QColor(0xdc, 0xe3, 0xeb));
    p.setBrush(tg);
    p.drawPath(top);
    QPainterPath front;
    front.addRoundedRect(QRectF(-100, 24, 200, 22), 4, 4);
    QLinearGradient fg(QPointF(0, 24), QPointF(0, 46));
    fg.setColorAt(0, QColor(0xc9, 0xd3, 0xde));
    fg.setColorAt(1, QColor(0x9c, 0xa9, 0xb8));
    p.setBrush(fg);
    p.drawPath(front);
    // Front strip with the LEDs.
    p.setBrush(QColor(0x2a, 0x33, 0x3f));
    p.drawRoundedRect(QRectF(-70, 31, 140, 8), 3, 3);
    const QColor leds[] = {QColor(0x4c, 0xe0, 0x6a), QColor(0x4c, 0xe0, 0x6a), QColor(0x3b, 0xb0, 0xff),
                           QColor(0x4c, 0xe0, 0x6a), QColor(0xff, 0xb4, 0x3a)};
    // Five LEDs 25 apart, from x = -50 to 50. Each is a soft glow fading to transparent, with a
    // small brighter dot at its centre.
    for (int i = 0; i < 5; ++i) {
        const QPointF c(-50 + i * 25, 35);
        QRadialGradient glow(c, 5);
        glow.setColorAt(0, leds[i]);
        glow.setColorAt(1, alpha(leds[i], 0));
        p.setBrush(glow);
        p.drawEllipse(c, 5, 5);
        p.setBrush(leds[i].lighter(130));
        p.drawEllipse(c, 1.8, 1.8);
    }
    p.setPen(QColor(0x22, 0x3a, 0x57));
    p.setFont(font(7, true));
    // The label is right-aligned in a box ending at x = 96, so it sits at the right end of the
    // front face, clear of the LED strip.
    p.drawText(QRectF(60, 26, 36, 8), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("QLM"));
    p.restore();
}

// A desktop computer: monitor with a blue screen on a stand.
void computer(QPainter& p, const QRectF& screen)
{
    // screen is the lit area. The bezel extends 6 pixels past it on every side, and the stand
    // hangs below screen.bottom(), so callers must leave room under the rectangle.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x45, 0x52));
    p.drawRoundedRect(screen.adjusted(-6, -6, 6, 6), 5, 5);
    QLinearGradient sg(screen.topLeft(), screen.bottomRight());
    sg.setColorAt(0, QColor(0x5f, 0xa8, 0xee));
    sg.setColorAt(1, QColor(0x1c, 0x5c, 0xa6));
    p.setBrush(sg);
    p.drawRect(screen);
    // A wizard window on the screen.
    const QRectF win(screen.left() + 12, screen.top() + 10, screen.width() - 24, screen.height() - 20);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(win);
    p.setBrush(QColor(0x16, 0x4a, 0x86));
    p.drawRect(QRectF(win.left(), win.top(), win.width(), 9));
    p.setBrush(QColor(0xc9, 0xd6, 0xe5));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(win.left() + 6, win.top() + 15 + i * 7, win.width() * (0.75 - 0.15 * i), 3));
    p.setBrush(QColor(0x2d, 0x6d, 0xb0));
    p.drawRoundedRect(QRectF(win.right() - 22, win.bottom() - 9, 17, 6), 2, 2);
    // Stand.
    p.setBrush(QColor(0x4a, 0x53, 0x60));
    QPainterPath neck;
    neck.moveTo(screen.center().x() - 8, screen.bottom() + 6);
    neck.lineTo(screen.center().x() + 8, screen.bottom() + 6);
    neck.lineTo(screen.center().x() + 12, screen.bottom() + 20);
    neck.lineTo(screen.center().x() - 12, screen.bottom() + 20);
    neck.closeSubpath();
    p.drawPath(neck);
    p.drawRoundedRect(QRectF(screen.center().x() - 30, screen.bottom() + 19, 60, 6), 3, 3);
    p.restore();
}

// Adds a small random offset, the same for all three channels, to every pixel. A fixed seed means
// each run writes identical images. The scanline is read as QRgb, so callers pass 32-bit images.
void noise(QImage& image, int strength, quint32 seed)
{
    // A faint grain keeps large gradients from banding once compressed.
    quint32 s = seed;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so no overflow
            // check is needed.
            s = s * 1664525u + 1013904223u;
            // The top 8 bits give 0 to 255. Taking them modulo 2 * strength + 1 and subtracting
            // strength gives an offset from -strength to strength. With strength 1 that is -1, 0
            // or 1, clamped to 0 to 255 below.
            const int d = int((s >> 24) % (2 * strength + 1)) - strength;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Backgrounds.

void headerBand(QPainter& p, const QRectF& r)
{
    // Left-to-right gradient from navy to blue, then a light sheen fading downward, then two faint
    // sweeping shapes. Their low alphas of 14 and 12 add up where they overlap.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, kNavy);
    g.setColorAt(0.65, QColor(0x15, 0x4c, 0x8c));
    g.setColorAt(1, kBlue);
    p.fillRect(r, g);
    // A soft light from above.
    QLinearGradient shine(r.topLeft(), r.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, 26));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, shine);
    // Sweeping curves.
    p.save();
    // The sweeps are clipped to the band, and save/restore drops the clip again so later drawing
    // on the same painter is not cut off.
    p.setClipRect(r);
    p.setPen(Qt::NoPen);
    QPainterPath sweep;
    sweep.moveTo(r.left() + r.width() * 0.35, r.bottom());
    sweep.cubicTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.45, r.left() + r.width() * 0.8, r.top() + r.height() * 0.2,
                  r.right(), r.top() + r.height() * 0.3);
    sweep.lineTo(r.right(), r.bottom());
    sweep.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawPath(sweep);
    QPainterPath sweep2;
    sweep2.moveTo(r.left() + r.width() * 0.5, r.bottom());
    sweep2.cubicTo(r.left() + r.width() * 0.68, r.top() + r.height() * 0.65, r.left() + r.width() * 0.85, r.top() + r.height() * 0.5,
                   r.right(), r.top() + r.height() * 0.55);
    sweep2.lineTo(r.right(), r.bottom());
    sweep2.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawPath(sweep2);
    p.restore();
}

QImage wizardBackground()
{
    // A 600 x 450 image in layers: header band from 0 to 101, a three-pixel accent from 101 to
    // 104, and the footer from 427 to 450. The middle keeps the page colour.
    QImage img(600, 450, QImage::Format_RGB32);
    img.fill(kPage);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF header(0, 0, 600, 101);
    headerBand(p, header);
    // The product's symbol on the right: the access point with its waves.
    waves(p, QPointF(520, 62), 4, 14, 11, QColor(255, 255, 255, 90), 3);
    accessPoint(p, QPointF(520, 60), 0.32, true);

    // The dark title goes one pixel right and down, then the white title over it, giving a drop
    // shadow.
    p.setPen(QColor(0, 0, 0, 70));
    p.setFont(headline(30));
    p.drawText(QPointF(28, 52), QStringLiteral("QLM-205WX"));
    p.setPen(Qt::white);
    p.drawText(QPointF(27, 51), QStringLiteral("QLM-205WX"));
    p.setPen(QColor(0xbf, 0xd8, 0xf3));
    p.setFont(font(16));
    p.drawText(QPointF(29, 77), QStringLiteral("Setup Wizard"));

    // Accent under the band.
    QLinearGradient accent(QPointF(0, 0), QPointF(600, 0));
    accent.setColorAt(0, QColor(0x2a, 0xa9, 0xe6));
    accent.setColorAt(1, QColor(0x7b, 0xd0, 0xf5));
    p.fillRect(QRectF(0, 101, 600, 3), accent);

    // Footer band.
    const QRectF footer(0, 427, 600, 23);
    QLinearGradient fg(footer.topLeft(), footer.bottomLeft());
    fg.setColorAt(0, QColor(0x14, 0x3f, 0x70));
    fg.setColorAt(1, kNavy);
    p.fillRect(footer, fg);
    p.fillRect(QRectF(0, 427, 600, 1), QColor(0x2a, 0xa9, 0xe6));
    p.setFont(font(11));
    p.setPen(QColor(0xa8, 0xc4, 0xe4));
    p.drawText(footer.adjusted(28, 1, -28, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QLM-205WX Wireless Access Point"));
    p.drawText(footer.adjusted(28, 1, -28, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Setup Wizard"));
    // The painter must end before noise writes scanlines directly, or those writes and the
    // painter's would mix.
    p.end();
    noise(img, 1, 7);
    return img;
}

QImage pageBackground()
{
    // A 600 x 323 image: the page area from 0 to 278, then the button bar below it. A dark line at
    // 278 and a light line at 279 make an engraved edge.
    QImage img(600, 323, QImage::Format_RGB32);
    QPainter p(&img);
    verticalGradient(p, QRectF(0, 0, 600, 278), QColor(0xf6, 0xf8, 0xfb), QColor(0xed, 0xf2, 0xf8));
    // The button bar.
    verticalGradient(p, QRectF(0, 278, 600, 45), QColor(0xe6, 0xec, 0xf4), QColor(0xdc, 0xe4, 0xee));
    p.fillRect(QRectF(0, 278, 600, 1), QColor(0xc6, 0xd3, 0xe2));
    p.fillRect(QRectF(0, 279, 600, 1), QColor(0xfb, 0xfc, 0xfe));
    p.end();
    noise(img, 1, 11);
    return img;
}

QImage progressBackground()
{
    QImage img(190, 50, QImage::Format_RGB32);
    QPainter p(&img);
    verticalGradient(p, QRectF(0, 0, 190, 50), QColor(0xff, 0xff, 0xff), QColor(0xe8, 0xef, 0xf7));
    p.fillRect(QRectF(0, 0, 190, 3), QColor(0x1b, 0x5f, 0xa8));
    p.setPen(QColor(0x2a, 0x5a, 0x8e));
    // A non-antialiased integer rectangle drawn with a one-pixel pen covers width + 1 by height +
    // 1 pixels. So 189 x 49 outlines exactly the 190 x 50 image.
    p.drawRect(QRect(0, 0, 189, 49));
    p.end();
    return img;
}

QImage tutorialPicture()
{
    // A white card with a 6-pixel radius on a pale fill. The half-pixel offset puts the one-pixel
    // outline on pixel centres so it stays sharp.
    QImage img(332, 275, QImage::Format_RGB32);
    img.fill(QColor(0xf6, 0xf8, 0xfb));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The card.
    QPainterPath card;
    card.addRoundedRect(QRectF(0.5, 0.5, 331, 274), 6, 6);
    p.fillPath(card, Qt::white);
    p.setPen(QColor(0xc6, 0xd3, 0xe2));
    p.drawPath(card);

    p.setPen(kInk);
    p.setFont(headline(15));
    p.drawText(QPointF(18, 28), QStringLiteral("Before you begin"));
    p.fillRect(QRectF(18, 36, 296, 1), QColor(0xdd, 0xe5, 0xef));

    // The scene: the computer and the access point joined by a network cable.
    QRectF floor(14, 46, 304, 118);
    QLinearGradient fl(floor.topLeft(), floor.bottomLeft());
    fl.setColorAt(0, QColor(0xf2, 0xf7, 0xfd));
    fl.setColorAt(1, QColor(0xe3, 0xee, 0xf9));
    QPainterPath scene;
    scene.addRoundedRect(floor, 5, 5);
    p.fillPath(scene, fl);

    computer(p, QRectF(36, 64, 88, 58));
    // At scale 0.55 the body spans about 238 ± 55 in x. The waves above are centred at y = 96,
    // over the antennas.
    accessPoint(p, QPointF(238, 124), 0.55, false);
    waves(p, QPointF(238, 96), 3, 12, 9, QColor(0x2a, 0x7c, 0xd0, 160), 2.2);

    // The cable curves from below the computer to a small plug near the device's left end.
    QPainterPath cable;
    cable.moveTo(80, 148);
    cable.cubicTo(120, 160, 170, 160, 196, 142);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x1f, 0x9b, 0xd8), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1c, 0x6f, 0xa0));
    p.drawRoundedRect(QRectF(191, 138, 8, 7), 1.5, 1.5);
    p.setPen(QColor(0x5a, 0x6c, 0x80));
    p.setFont(font(10));
    p.drawText(QRectF(128, 126, 56, 14), Qt::AlignCenter, QStringLiteral("LAN cable"));

    // The steps.
    const QString steps[] = {
        QStringLiteral("Connect the access point to your network."),
        QStringLiteral("Power on the access point and wait a moment."),
        QStringLiteral("Click Next to search for the device."),
    };
    // Steps sit at y = 186, 214 and 242. Each number is centred in an 18-pixel square over its
    // disc at x = 30, and its text starts at x = 48.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 186 + i * 28;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1b, 0x5f, 0xa8));
        p.drawEllipse(QPointF(30, y), 9, 9);
        p.setPen(Qt::white);
        p.setFont(font(11, true));
        p.drawText(QRectF(21, y - 9, 18, 18), Qt::AlignCenter, QString::number(i + 1));
        p.setPen(QColor(0x2b, 0x35, 0x42));
        p.setFont(font(11));
        p.drawText(QRectF(48, y - 9, 272, 18), Qt::AlignVCenter | Qt::AlignLeft, steps[i]);
    }
    p.end();
    return img;
}

QImage launcherBackground()
{
    // The 551 x 407 launcher image is fully covered by the diagonal gradient first, so it needs no
    // fill.
    QImage img(551, 407, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF all(0, 0, 551, 407);
    QLinearGradient g(all.topLeft(), all.bottomRight());
    g.setColorAt(0, QColor(0x0d, 0x33, 0x63));
    g.setColorAt(1, QColor(0x12, 0x4a, 0x88));
    p.fillRect(all, g);
    // Light falling on the device.
    QRadialGradient light(QPointF(160, 250), 220);
    light.setColorAt(0, QColor(0x5a, 0xa6, 0xf0, 90));
    light.setColorAt(1, QColor(0x5a, 0xa6, 0xf0, 0));
    p.fillRect(all, light);
    // A thin frame for the borderless window.
    p.setPen(QColor(0x06, 0x1c, 0x38));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 550, 406));

    // Product name.
    p.setFont(headline(36));
    p.setPen(QColor(0, 0, 0, 80));
    p.drawText(QPointF(29, 64), QStringLiteral("QLM-205WX"));
    p.setPen(Qt::white);
    p.drawText(QPointF(28, 63), QStringLiteral("QLM-205WX"));
    p.setPen(QColor(0xa9, 0xcb, 0xef));
    p.setFont(font(15));
    p.drawText(QPointF(30, 88), QStringLiteral("Wireless Access Point"));
    QLinearGradient accent(QPointF(30, 0), QPointF(210, 0));
    accent.setColorAt(0, QColor(0x2a, 0xa9, 0xe6));
    accent.setColorAt(1, QColor(0x2a, 0xa9, 0xe6, 0));
    p.fillRect(QRectF(30, 100, 180, 2), accent);

    // The device with its waves.
    waves(p, QPointF(160, 214), 5, 26, 20, QColor(255, 255, 255, 120), 4);
    accessPoint(p, QPointF(160, 250), 1.0, true);

    // The panel that holds the four buttons (335, 89 / 134 / 181 / 228; 193 x 39).
    const QRectF panel(320, 56, 223, 228);
    QPainterPath panelPath;
    panelPath.addRoundedRect(panel, 10, 10);
    p.fillPath(panelPath, QColor(255, 255, 255, 22));
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.drawPath(panelPath);
    p.setPen(Qt::white);
    p.setFont(font(13, true));
    p.drawText(QRectF(336, 62, 190, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Getting Started"));
    p.setPen(QColor(255, 255, 255, 50));
    p.drawLine(QPointF(336, 83.5), QPointF(528, 83.5));

    p.setPen(QColor(0xa9, 0xcb, 0xef));
    p.setFont(font(11));
    // The text has an explicit line break and also allows word wrap, so it stays inside the
    // 223-wide box even if the font runs wider.
    p.drawText(QRectF(320, 292, 223, 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Start the Setup Wizard to connect\nand configure your access point."));

    // Footer.
    const QRectF footer(0, 378, 551, 29);
    // The dark footer fill is inset one pixel left, right and bottom so the frame line drawn
    // earlier stays visible.
    p.fillRect(footer.adjusted(1, 0, -1, -1), QColor(0x06, 0x1f, 0x3f, 150));
    p.fillRect(QRectF(1, 378, 549, 1), QColor(0x2a, 0xa9, 0xe6, 160));
    p.setPen(QColor(0x8f, 0xb2, 0xd9));
    p.setFont(font(11));
    p.drawText(footer.adjusted(28, 0, -28, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QLM-205WX  \u00b7  Setup and Documentation"));
    p.end();
    noise(img, 1, 3);
    return img;
}

// Converts to RGB888 first, so a JPEG writer never sees an alpha channel. Quality 93 together with
// the grain from noise keeps the gradients smooth.
bool writeJpeg(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(93);
    writer.setOptimizedWrite(true);
    return writer.write(image.convertToFormat(QImage::Format_RGB888));
}

// Writing RGB888 gives a 24-bit BMP with no alpha, which is what the fuchsia key needs.
bool writeBitmap(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "bmp");
    return writer.write(image.convertToFormat(QImage::Format_RGB888));
}

} // namespace

int main(int argc, char** argv)
{
    // A GUI application object is created rather than a core one because the font database and
    // text drawing need it. It comes before the argument check only because Qt may take its own
    // options from argv.
    QGuiApplication app(argc, argv);
    // Exit code 2 means a usage error, 1 a failure to create the folder or write a file, and 0
    // success.
    if (argc < 2) {
        std::fprintf(stderr, "usage: qlm-artwork <output folder>\n");
        return 2;
    }
    loadFonts();
    QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders. Only if creation fails does the program stop.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // Each write runs before && ok, so a failed file never skips the later ones. ok just remembers
    // that at least one write failed.
    auto jpeg = [&](const char* name, const QImage& image) { ok = writeJpeg(image, out.filePath(QLatin1String(name))) && ok; };
    auto bitmap = [&](const char* name, const QImage& image) { ok = writeBitmap(image, out.filePath(QLatin1String(name))) && ok; };

    jpeg("ImgBGMain.jpg", wizardBackground());
    jpeg("ImgFrameBG.jpg", pageBackground());
    bitmap("ImgBtnN.bmp", pageButton(0));
    bitmap("ImgBtnH.bmp", pageButton(1));
    bitmap("ImgBtnD.bmp", pageButton(2));
    jpeg("ImgBGProgress.jpg", progressBackground());
    jpeg("ImgTutorial.jpg", tutorialPicture());
    jpeg("ImgBGAutorun.jpg", launcherBackground());
    // Each entry pairs a normal and an active face that share a symbol and caption, so the two
    // states always match.
    const struct
    {
        const char* normal;
        const char* active;
        Symbol symbol;
        const char* caption;
    } launcher[] = {
        {"ImgBtnSetupWizardN.bmp", "ImgBtnSetupWizardD.bmp", Symbol::Start, "Setup Wizard"},
        {"ImgBtnUGN.bmp", "ImgBtnUGD.bmp", Symbol::Guide, "User Guide"},
        {"ImgBtnProductRegN.bmp", "ImgBtnProductRegD.bmp", Symbol::Register, "Product Registration"},
        {"ImgBtnExitN.bmp", "ImgBtnExitD.bmp", Symbol::Exit, "Exit"},
    };
    for (const auto& b : launcher) {
        bitmap(b.normal, launcherButton(b.symbol, QString::fromLatin1(b.caption), false));
        bitmap(b.active, launcherButton(b.symbol, QString::fromLatin1(b.caption), true));
    }
    // Printing the family shows whether the bundled font was found or the fallback was used.
    std::printf("font: %s\n", qPrintable(g_family));
    return ok ? 0 : 1;
}
