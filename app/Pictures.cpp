/*
 * Draws every picture the program shows, in code, with QPainter. Toolbar pictures are drawn by key
 * into a transparent 32 x 32 pixmap, and each helper works in that 32-unit space. drawHandset
 * instead maps its own 32-unit square onto any box, so the same handset serves the toolbar, the
 * program picture and, at 260 units, the background. toolbarIcon wraps a key in an icon engine
 * that calls toolbarPicture only when the icon is first painted or asked for a pixmap, then keeps
 * the result.
 */
#include "app/Pictures.h"

#include <QFont>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace app {

namespace {

const QColor Ink(40, 40, 40);
const QColor Navy(0, 0, 128);

// A new QPixmap's content is undefined, so it is filled transparent; otherwise the area outside
// the drawn shapes would show leftover pixels.
QPixmap blank(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Round caps and joins keep the short strokes of these small pictures from looking clipped; the
// width defaults to 1.5 units.
void setPen(QPainter& p, const QColor& colour, qreal width = 1.5) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A telephone handset, drawn in a 32 x 32 square scaled to the given box.
void drawHandset(QPainter& p, const QRectF& box, const QColor& colour) {
    // save and restore keep the translate, scale and rotate from leaking into the caller's later
    // drawing. For a 14 x 14 box at (9, 9), the origin moves to (16, 16) and the scale is 0.4375,
    // so the 20-unit handle spans 8.75 units.
    p.save();
    p.translate(box.center());
    p.scale(box.width() / 32.0, box.height() / 32.0);
    p.rotate(-30);
    QPainterPath handle;
    handle.moveTo(-10, 0);
    handle.quadTo(0, -9, 10, 0);
    p.setPen(QPen(colour, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(handle);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The two ear and mouth pieces sit symmetrically at -15..-5 and 5..15, below the arc of the
    // handle.
    p.drawRoundedRect(QRectF(-15, -2, 10, 7), 3, 3);
    p.drawRoundedRect(QRectF(5, -2, 10, 7), 3, 3);
    p.restore();
}

// A sheet of paper with a folded corner.
void drawSheet(QPainter& p, const QRectF& r, const QColor& paper) {
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    // The top-right corner is cut 7 units both ways; the two lines drawn below mark the fold.
    sheet.lineTo(r.right() - 7, r.top());
    sheet.lineTo(r.right(), r.top() + 7);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    setPen(p, Ink, 1);
    p.setBrush(paper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7));
    p.drawLine(QPointF(r.right() - 7, r.top() + 7), QPointF(r.right(), r.top() + 7));
}

// A listing: a sheet with lines and a text in its head.
void drawListing(QPainter& p, const QString& head, const QColor& accent) {
    drawSheet(p, QRectF(4.5, 2.5, 23, 27), Qt::white);
    setPen(p, QColor(150, 150, 150), 1);
    // Four text lines at y = 16, 19, 22 and 25, below the head.
    for (int y = 16; y <= 26; y += 3)
        p.drawLine(QPointF(8, y), QPointF(24, y));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Heads longer than two characters get the smaller 8 px font: "123" uses 8 px, while "#" and
    // "Ab" use 10 px.
    font.setPixelSize(head.size() > 2 ? 8 : 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRectF(5, 4, 18, 10), Qt::AlignCenter, head);
}

void drawAgenda(QPainter& p) {
    p.setBrush(QColor(150, 40, 40));
    setPen(p, QColor(90, 20, 20), 1);
    p.drawRoundedRect(QRectF(6.5, 3.5, 21, 25), 2, 2);
    p.setBrush(QColor(245, 240, 220));
    p.drawRect(QRectF(9.5, 6.5, 15, 19));
    setPen(p, Ink, 1.5);
    // Binding rings on the spine, at y = 7, 11, 15, 19 and 23.
    for (int y = 7; y <= 25; y += 4)
        p.drawLine(QPointF(5, y), QPointF(8, y));
    drawHandset(p, QRectF(9, 9, 14, 14), QColor(30, 30, 30));
}

void drawLancer(QPainter& p) {
    p.setBrush(QColor(0, 160, 0));
    setPen(p, QColor(0, 90, 0), 1);
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    drawHandset(p, QRectF(6, 6, 20, 20), Qt::white);
}

void drawRapport(QPainter& p) {
    drawSheet(p, QRectF(5.5, 2.5, 21, 27), QColor(255, 255, 210));
    setPen(p, Navy, 1);
    for (int y = 9; y <= 25; y += 4)
        p.drawLine(QPointF(9, y), QPointF(y % 8 ? 22 : 18, y));
    // The handset sits in the lower right and overlaps the sheet's edge.
    drawHandset(p, QRectF(15, 17, 14, 14), QColor(0, 0, 160));
}

void drawContenu(QPainter& p) {
    drawSheet(p, QRectF(5.5, 2.5, 21, 27), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Navy);
    p.drawText(QRectF(6, 5, 18, 9), Qt::AlignCenter, QStringLiteral("TXT"));
    setPen(p, QColor(120, 120, 120), 1);
    // Text lines at y = 17, 20, 23 and 26, under the "TXT" head.
    for (int y = 17; y <= 26; y += 3)
        p.drawLine(QPointF(9, y), QPointF(23, y));
}

void drawApropos(QPainter& p) {
    p.setBrush(QColor(30, 90, 200));
    setPen(p, QColor(10, 40, 120), 1);
    p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // A dot and a bar in white form an information sign on the blue disc.
    p.drawEllipse(QRectF(14, 7.5, 4, 4));
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1.5, 1.5);
}

void drawAide(QPainter& p) {
    p.setBrush(QColor(255, 210, 0));
    setPen(p, QColor(150, 110, 0), 1);
    p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Navy);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

void drawQuitter(QPainter& p) {
    // An open door with an arrow leaving through it.
    p.setBrush(QColor(120, 70, 30));
    setPen(p, QColor(70, 40, 10), 1);
    p.drawRect(QRectF(5.5, 3.5, 15, 25));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(8.5, 6.5, 9, 19));
    setPen(p, QColor(200, 0, 0), 3);
    // A red arrow points right, from inside the door to past its frame.
    p.drawLine(QPointF(12, 16), QPointF(26, 16));
    p.drawLine(QPointF(21, 11), QPointF(26, 16));
    p.drawLine(QPointF(21, 21), QPointF(26, 16));
}

void drawDates(QPainter& p) {
    p.setBrush(Qt::white);
    setPen(p, Ink, 1);
    p.drawRect(QRectF(4.5, 5.5, 23, 23));
    p.setBrush(QColor(200, 0, 0));
    p.drawRect(QRectF(4.5, 5.5, 23, 6));
    setPen(p, Ink, 2);
    // Two binding pegs stick up through the calendar's red header.
    p.drawLine(QPointF(10, 3), QPointF(10, 8));
    p.drawLine(QPointF(22, 3), QPointF(22, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    // Three rows of four 3 x 3 day squares, 5 units apart, covering x 7..22 and y 14..24.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            p.drawRect(QRectF(7 + column * 5, 14 + row * 5, 3, 3));
}

void drawHeures(QPainter& p) {
    p.setBrush(Qt::white);
    setPen(p, Ink, 2);
    p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
    setPen(p, Ink, 1);
    // Twelve hour ticks, 30 degrees apart, each running from radius 10 to 11.5 around the centre
    // (16, 16).
    for (int hour = 0; hour < 12; ++hour) {
        p.save();
        p.translate(16, 16);
        p.rotate(hour * 30);
        p.drawLine(QPointF(0, -10), QPointF(0, -11.5));
        p.restore();
    }
    setPen(p, Ink, 2);
    // The short hand points straight up and the long one toward (22, 19).
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(22, 19));
}

void drawSelections(QPainter& p) {
    drawSheet(p, QRectF(3.5, 2.5, 19, 24), Qt::white);
    setPen(p, QColor(150, 150, 150), 1);
    for (int y = 8; y <= 22; y += 4)
        p.drawLine(QPointF(6, y), QPointF(18, y));
    // A magnifying glass over the sheet.
    p.setBrush(QColor(200, 230, 255, 200));
    setPen(p, Navy, 2);
    p.drawEllipse(QRectF(12, 12, 11, 11));
    setPen(p, QColor(90, 50, 20), 3.5);
    p.drawLine(QPointF(22, 22), QPointF(29, 29));
}

} // namespace

// A key not in the chain below gets the blank transparent pixmap.
QPixmap toolbarPicture(const QString& key) {
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (key == QLatin1String("agenda"))
        drawAgenda(p);
    else if (key == QLatin1String("lancer"))
        drawLancer(p);
    else if (key == QLatin1String("rapport"))
        drawRapport(p);
    else if (key == QLatin1String("contenu"))
        drawContenu(p);
    else if (key == QLatin1String("apropos"))
        drawApropos(p);
    else if (key == QLatin1String("aide"))
        drawAide(p);
    else if (key == QLatin1String("quitter"))
        drawQuitter(p);
    else if (key == QLatin1String("index"))
        drawListing(p, QStringLiteral("#"), QColor(0, 110, 0));
    else if (key == QLatin1String("numeros"))
        drawListing(p, QStringLiteral("123"), QColor(0, 0, 170));
    else if (key == QLatin1String("noms"))
        drawListing(p, QStringLiteral("Ab"), QColor(160, 0, 0));
    else if (key == QLatin1String("dates"))
        drawDates(p);
    else if (key == QLatin1String("heures"))
        drawHeures(p);
    else if (key == QLatin1String("selections"))
        drawSelections(p);
    return pixmap;
}

namespace {

// Draws its toolbar picture when first asked for it, then serves it as a plain icon does (the
// disabled and selected looks included).
class DrawnIcon : public QIconEngine {
public:
    // Only the key is stored; nothing is drawn until paint or pixmap is called.
    explicit DrawnIcon(const QString& key)
        : key_(key) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Both calls go through a cached QIcon, so Qt derives the disabled and selected looks from
        // the drawn pixmap.
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize full(32, 32);
        // A request of at least 32 x 32 in both directions returns 32 x 32, so the icon is never
        // enlarged. A smaller request scales down with the ratio kept: 16 x 16 gives 16 x 16, and
        // 48 x 24 gives 24 x 24.
        return full.boundedTo(size) == full ? full : full.scaled(size, Qt::KeepAspectRatio);
    }
    // The clone gets the key but not the cache, so it draws again on its first use.
    QIconEngine* clone() const override { return new DrawnIcon(key_); }

private:
    // toolbarPicture always returns a 32 x 32 pixmap, so after the first call drawn_ is no longer
    // null and is never drawn again.
    const QIcon& drawn() {
        if (drawn_.isNull())
            drawn_ = QIcon(toolbarPicture(key_));
        return drawn_;
    }

    QString key_;
    QIcon drawn_;
};

} // namespace

QIcon toolbarIcon(const QString& key) {
    return QIcon(new DrawnIcon(key));
}

void paintBackground(QPainter& p, const QPoint& origin) {
    p.save();
    // All coordinates below are in an 800 x 600 space whose top-left corner is origin.
    p.translate(origin);
    // Pale blue rings behind a large handset and the program's name, on white.
    p.setPen(Qt::NoPen);
    const std::array<QColor, 3> rings{QColor(244, 248, 253), QColor(233, 241, 251),
                                      QColor(222, 234, 249)};
    // Radii 300, 225 and 150, widened 1.3 times horizontally, all centred at (400, 290). The
    // largest ring is drawn first, so each smaller, darker ring covers its centre.
    for (int ring = 0; ring < 3; ++ring) {
        const qreal radius = 300 - ring * 75;
        p.setBrush(rings[ring]);
        p.drawEllipse(QPointF(400, 290), radius * 1.3, radius);
    }
    // The rings are drawn before antialiasing is turned on; restore at the end also resets these
    // hints.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The 260-unit box centres the handset at (400, 280), inside the rings.
    drawHandset(p, QRectF(270, 150, 260, 260), QColor(190, 210, 238));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(170, 195, 230));
    // The name is centred in a band 80 units high, at y 400 to 480, across the full width.
    p.drawText(QRectF(0, 400, 800, 80), Qt::AlignCenter, QStringLiteral("CALVORA"));
    p.restore();
}

QPixmap programPicture() {
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs vertically, light yellow at the top and amber at the bottom.
    QLinearGradient face(0, 0, 0, 32);
    face.setColorAt(0, QColor(255, 255, 120));
    face.setColorAt(1, QColor(230, 170, 0));
    p.setBrush(face);
    setPen(p, QColor(120, 80, 0), 1);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    drawHandset(p, QRectF(4, 4, 24, 24), QColor(0, 0, 150));
    return pixmap;
}

} // namespace app
