// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "paint_kit.h"

namespace slydra::artwork {

namespace {

// Paints five square pictures with QPainter and lists them with their draw functions. Each draw
// function fills a white canvas, scales the painter so that coordinates stay in S units at any
// output size, seeds its own Dice and paints from back to front, so the order of the statements is
// the depth order. Helpers share the caller's painter and often leave their pen and brush on it,
// so state carries over from one step to the next. Random values are taken in sequence from the
// one Dice, so an added or removed draw changes the random details that follow it in that picture.
constexpr double S = kPictureSize;

// A new QImage has undefined pixels, so it is filled before a painter opens on it. The white also
// serves as the background for whatever a picture leaves unpainted.
QImage canvas(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Every picture is drawn in its own 350-unit square; the painter scales
// that to the size asked for, so a larger picture is the same drawing with
// finer detail.
void begin(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // S is a double, so the division below keeps its fraction although size is an int: 525 gives
    // 1.5 and 700 gives 2.
    if (size != kPictureSize) {
        // Left out at the base size, where it would move edges by rounding
        // alone and churn every committed tile.
        p.scale(size / S, size / S);
    }
}

// One cubic segment in the order start, first control, second control, end. The direction matters
// to callers: bark and tapered take their first width at a, and positions along the path count
// from there.
QPainterPath curve(QPointF a, QPointF c1, QPointF c2, QPointF b) {
    QPainterPath path(a);
    path.cubicTo(c1, c2, b);
    return path;
}

// ---------------------------------------------------------------- bird ---

void bark(QPainter& p, const QPainterPath& centre, double w0, double w1) {
    const QPainterPath shape = tapered(centre, w0, w1);
    // The gradient spans the whole picture height instead of the shape, so two branches that meet
    // at the same height have the same brown and the joint does not show.
    QLinearGradient g(0, 0, 0, S);
    g.setColorAt(0, QColor(122, 84, 52));
    g.setColorAt(1, QColor(86, 56, 34));
    fillOutlined(p, shape, g, QColor(40, 24, 14), 1.6);
    // A lighter streak along the top reads as light falling on the bark.
    p.setPen(
        QPen(QColor(170, 128, 88, 150), std::max(1.0, w1 * 0.35), Qt::SolidLine, Qt::RoundCap));
    // The brush still holds the bark gradient from fillOutlined. Without NoBrush, drawPath would
    // fill the area between the open curve and its chord.
    p.setBrush(Qt::NoBrush);
    // The shift and the streak width depend on the end width w1 alone. A branch ending 20 wide
    // gets a streak 7 wide moved up by 4; one ending 2 wide would get 0.7, which the minimum
    // raises to 1.
    p.drawPath(centre.translated(0, -w1 * 0.2));
}

// Shared by the tail and the body, which are painted at different times, so that both still look
// like parts of one bird.
const QColor kBirdLine(70, 86, 110);

// The tail hangs down behind the branch: a fan of broad feathers with round
// tips, drawn before the branch so the bark and leaves lie in front of it.
void birdTail(QPainter& p) {
    // Each feather is drawn pointing right and then turned about the root at (150, 224). QPainter
    // turns clockwise on screen, so 90 is down and 180 is left: at 140 degrees the tip, about 64
    // units out, lands near (101, 265). The feather at 126 is drawn last and lies on top of the
    // others.
    for (double angle : {154.0, 140.0, 126.0}) {
        p.save();
        p.translate(150, 224);
        p.rotate(angle);
        QPainterPath feather;
        feather.moveTo(0, -6);
        feather.cubicTo(24, -10, 50, -11, 60, -4);
        feather.cubicTo(66, 0, 66, 4, 60, 7);
        feather.cubicTo(50, 11, 24, 10, 0, 6);
        feather.closeSubpath();
        QLinearGradient g(0, 0, 64, 0);
        g.setColorAt(0, QColor(246, 249, 255));
        g.setColorAt(1, QColor(200, 210, 228));
        fillOutlined(p, feather, g, kBirdLine, 1.3);
        p.setPen(QPen(kBirdLine, 0.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 0), QPointF(54, 1));
        p.restore();
    }
}

// Uses fixed picture coordinates, so the parts fit each other and the main branch only where they
// are. Body, head and beak come first, then the eye on the head and the wing over the body, with
// the feet last to lie in front of the bark.
void birdBody(QPainter& p) {
    const QColor line = kBirdLine;
    // Body.
    QPainterPath body;
    body.moveTo(136, 214);
    body.cubicTo(140, 170, 190, 150, 222, 168);
    body.cubicTo(250, 184, 244, 232, 212, 250);
    body.cubicTo(186, 264, 150, 252, 136, 214);
    QRadialGradient bg(QPointF(205, 185), 80);
    bg.setColorAt(0, QColor(255, 255, 255));
    bg.setColorAt(0.7, QColor(236, 240, 248));
    bg.setColorAt(1, QColor(196, 206, 224));
    fillOutlined(p, body, bg, line, 1.6);

    // Head.
    QRadialGradient hg(QPointF(226, 138), 34);
    // The light centre is about 9 units up and left of the head's centre. Adding the head's radius
    // of about 25 gives the gradient radius of 34, so the shading reaches its darkest just at the
    // far edge.
    hg.setColorAt(0, QColor(255, 255, 255));
    hg.setColorAt(1, QColor(214, 222, 236));
    QPainterPath head;
    head.addEllipse(QPointF(230, 146), 27, 25);
    fillOutlined(p, head, hg, line, 1.6);

    // Beak.
    QPainterPath beak;
    beak.moveTo(252, 138);
    beak.cubicTo(264, 140, 276, 146, 282, 152);
    beak.cubicTo(272, 156, 262, 156, 252, 154);
    beak.closeSubpath();
    QLinearGradient kg(252, 138, 252, 156);
    kg.setColorAt(0, QColor(255, 190, 60));
    kg.setColorAt(1, QColor(230, 120, 30));
    fillOutlined(p, beak, kg, QColor(140, 70, 20), 1.2);
    p.setPen(QPen(QColor(140, 70, 20), 1.0));
    p.drawLine(QPointF(254, 148), QPointF(276, 151));

    // Eye with a catch light, so the bird looks alive.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 24, 34));
    p.drawEllipse(QPointF(238, 140), 4.6, 4.6);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(239.6, 138.4), 1.6, 1.6);

    // Wing: layered feathers, outlined so they stay visible white on white.
    QPainterPath wing;
    wing.moveTo(178, 182);
    wing.cubicTo(210, 176, 228, 196, 220, 218);
    wing.cubicTo(200, 240, 160, 246, 120, 250);
    wing.cubicTo(140, 232, 150, 196, 178, 182);
    QLinearGradient wg(150, 180, 200, 250);
    wg.setColorAt(0, QColor(250, 252, 255));
    wg.setColorAt(1, QColor(200, 210, 228));
    fillOutlined(p, wing, wg, line, 1.5);
    p.setPen(QPen(line, 1.1, Qt::SolidLine, Qt::RoundCap));
    // Clears the wing gradient left by fillOutlined; the open quill curves below would otherwise
    // be filled as well as stroked.
    p.setBrush(Qt::NoBrush);
    // Four quill lines fan out because their points shift by different amounts. The controls move
    // left by the full t, the start by 0.4 t and the end by 0.6 t: for i = 3, t is 42 and the line
    // starts at (189.2, 212.4).
    for (int i = 0; i < 4; ++i) {
        const double t = i * 14.0;
        p.drawPath(curve(QPointF(206 - t * 0.4, 204 + t * 0.2), QPointF(190 - t, 222 + t * 0.2),
                         QPointF(170 - t, 236), QPointF(140 - t * 0.6, 246 - t * 0.05)));
    }

    // Feet gripping the branch.
    p.setPen(QPen(QColor(200, 110, 80), 3.0, Qt::SolidLine, Qt::RoundCap));
    // Each foot is a leg from y 252 to 264 and two toes down to 268. The main branch passes this
    // spot at about y 261, so a change to its curve needs the same shift here.
    for (double x : {190.0, 210.0}) {
        p.drawLine(QPointF(x, 252), QPointF(x - 2, 264));
        p.drawLine(QPointF(x - 2, 264), QPointF(x + 6, 268));
        p.drawLine(QPointF(x - 2, 264), QPointF(x - 8, 268));
    }
}

// A bright star with four long rays and a soft halo.
void sparkle(QPainter& p, QPointF c, double r) {
    // The halo fades to zero alpha at 1.8 r, the same radius as the ellipse that paints it, so it
    // has no visible rim.
    QRadialGradient halo(c, r * 1.8);
    halo.setColorAt(0, QColor(255, 250, 220, 130));
    halo.setColorAt(1, QColor(255, 250, 220, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.8, r * 1.8);
    QPolygonF star;
    // Eight corners 45 degrees apart alternate between the full radius and 0.22 of it. With r = 8
    // the rays reach 8 units along the axes and the notches between them lie 1.76 from the centre.
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        star << c + QPointF(std::cos(a), std::sin(a)) * ((i % 2 == 0) ? r : r * 0.22);
    }
    p.setBrush(QColor(255, 252, 232));
    p.drawPolygon(star);
}

// Stars joined by faint lines, as on a star chart.
void constellation(QPainter& p, const QList<QPointF>& stars) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 196, 255, 110), 0.9));
    p.drawPolyline(QPolygonF(stars));
    // The dots come after the line so that they cover its corners. The pen has to go first, or
    // each dot would get a pale blue ring.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 226));
    for (QPointF s : stars) {
        p.drawEllipse(s, 2.2, 2.2);
    }
}

void shootingStar(QPainter& p, QPointF from, QPointF to) {
    // Colour and width both grow towards the second point: the trail starts transparent and 0.4
    // wide and ends nearly opaque and 3.2 wide. The sparkle is painted last and hides the round
    // end of the trail.
    QLinearGradient trail(from, to);
    trail.setColorAt(0, QColor(255, 255, 255, 0));
    trail.setColorAt(1, QColor(255, 252, 230, 230));
    QPainterPath line(from);
    line.lineTo(to);
    p.setPen(Qt::NoPen);
    p.setBrush(trail);
    p.drawPath(tapered(line, 0.4, 3.2));
    sparkle(p, to, 4.5);
}

void firefly(QPainter& p, QPointF c) {
    QRadialGradient glow(c, 8);
    glow.setColorAt(0, QColor(230, 255, 140, 210));
    glow.setColorAt(1, QColor(230, 255, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 8, 8);
    p.setBrush(QColor(250, 255, 210));
    p.drawEllipse(c, 1.8, 1.8);
}

// A cluster of berries, each on a short stalk from where it grows.
void berries(QPainter& p, QPointF stalk, QPointF at) {
    const QPointF offsets[] = {{0, 0}, {6, 3}, {-3, 6}};
    p.setPen(QPen(QColor(70, 44, 24), 1.2, Qt::SolidLine, Qt::RoundCap));
    // The stalks have a loop of their own so that they all lie below the berries. In a single loop
    // the stalk of a later berry could cross one already painted.
    for (QPointF o : offsets) {
        p.drawLine(stalk, at + o);
    }
    for (QPointF o : offsets) {
        const QPointF b = at + o;
        QRadialGradient g(b - QPointF(1.5, 1.5), 5);
        g.setColorAt(0, QColor(255, 120, 110));
        g.setColorAt(1, QColor(190, 20, 40));
        QPainterPath c;
        c.addEllipse(b, 4.2, 4.2);
        fillOutlined(p, c, g, QColor(100, 10, 20), 0.9);
    }
}

// The night scene goes from sky, stars and moon to the tail, the branches with their leaves and
// blossoms, and finally the bird. The tail and the body are separate calls because the branch has
// to pass between them.
QImage drawBird(int size) {
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    Dice dice(1);

    // The far corner at (0, 350) is about 262 units from the centre at (190, 170), so with a
    // radius of 260 the darkest blue is reached only right at the corners.
    QRadialGradient sky(QPointF(190, 170), 260);
    sky.setColorAt(0, QColor(34, 70, 140));
    sky.setColorAt(0.6, QColor(18, 40, 96));
    sky.setColorAt(1, QColor(8, 16, 52));
    p.fillRect(QRectF(0, 0, S, S), sky);

    // Stars: small and sparse so the sky tiles still differ from each other.
    p.setPen(Qt::NoPen);
    // Each star takes four values from the dice. The leaves draw from the same sequence later, so
    // changing the number of stars also changes the angle, length and colour of the leaves.
    for (int i = 0; i < 70; ++i) {
        const QPointF at(dice.uniform(0, S), dice.uniform(0, S));
        const double r = dice.uniform(0.6, 1.8);
        p.setBrush(QColor(255, 250, 220, int(dice.uniform(120, 255))));
        p.drawEllipse(at, r, r);
    }

    // Crescent moon in the top-left corner, its glow reaching well into the
    // tiles around it.
    QPainterPath moon;
    moon.addEllipse(QPointF(52, 50), 28, 28);
    // Cutting a disc of radius 24, moved 12 right and 8 up, from one of radius 28 leaves the
    // crescent. It is about 18 units thick at the lower left and open at the upper right, where
    // the cut reaches past the moon's edge.
    QPainterPath bite;
    bite.addEllipse(QPointF(64, 42), 24, 24);
    QRadialGradient glow(QPointF(52, 50), 125);
    glow.setColorAt(0, QColor(255, 240, 180, 120));
    glow.setColorAt(0.35, QColor(255, 240, 180, 50));
    glow.setColorAt(1, QColor(255, 240, 180, 0));
    // Only the brush is set, since the pen is still off from the stars. A fillOutlined call placed
    // before this would leave a pen behind and draw a ring round the glow.
    p.setBrush(glow);
    p.drawEllipse(QPointF(52, 50), 125, 125);
    fillOutlined(p, moon.subtracted(bite), QColor(255, 236, 160), QColor(200, 170, 90), 1.2);

    // The open sky would leave several tiles of plain blue that a player
    // cannot tell apart; each gets a mark of its own.
    sparkle(p, QPointF(108, 30), 8);
    shootingStar(p, QPointF(146, 14), QPointF(198, 44));
    // The first point is repeated at the end because the helper draws an open polyline; this
    // closes the triangle.
    constellation(p, {QPointF(218, 18), QPointF(246, 12), QPointF(236, 40), QPointF(218, 18)});
    sparkle(p, QPointF(28, 116), 5);
    constellation(p, {QPointF(78, 86), QPointF(92, 102), QPointF(106, 90), QPointF(120, 106),
                      QPointF(134, 92)});
    sparkle(p, QPointF(172, 98), 6);
    for (QPointF f : {QPointF(92, 168), QPointF(118, 186), QPointF(106, 150)}) {
        firefly(p, f);
    }

    birdTail(p);

    // Branches: the main one the bird sits on, one from the top right and
    // one across the bottom so the corner tiles carry detail too.
    const QPainterPath mainBranch =
        curve(QPointF(-10, 300), QPointF(100, 262), QPointF(220, 262), QPointF(360, 240));
    // Branches that come in from the side start outside the picture so that their round ends stay
    // out of sight. This one starts at x 362 with a half width of 8, so its wood still reaches to
    // 354, beyond the edge at 350.
    const QPainterPath topBranch =
        curve(QPointF(362, 20), QPointF(320, 40), QPointF(290, 70), QPointF(250, 86));
    const QPainterPath lowBranch =
        curve(QPointF(362, 336), QPointF(320, 320), QPointF(280, 322), QPointF(230, 340));
    const QPainterPath twig1 =
        curve(QPointF(90, 276), QPointF(80, 250), QPointF(60, 230), QPointF(30, 214));
    const QPainterPath twig2 =
        curve(QPointF(300, 248), QPointF(310, 220), QPointF(330, 200), QPointF(352, 190));
    const QPainterPath twig3 =
        curve(QPointF(300, 60), QPointF(300, 100), QPointF(310, 120), QPointF(318, 140));
    const QPainterPath hanging =
        curve(QPointF(160, 266), QPointF(158, 290), QPointF(172, 312), QPointF(190, 330));
    // The twigs are painted before the thicker branches they grow from, so their blunt, outlined
    // starts disappear under the bark.
    bark(p, twig1, 7, 2);
    bark(p, twig2, 7, 2);
    bark(p, twig3, 6, 2);
    bark(p, hanging, 6, 2);
    // The widths follow the direction of each curve. The main branch runs from left to right and
    // thickens from 8 to 20, while the other two start at the right edge and thin out to 4.
    bark(p, mainBranch, 8, 20);
    bark(p, topBranch, 16, 4);
    bark(p, lowBranch, 14, 4);

    // Leaves in several greens plus a few autumn ones, so tiles are told
    // apart by colour as well as by shape.
    const QColor greens[] = {QColor(46, 140, 62), QColor(92, 176, 72), QColor(150, 196, 60),
                             QColor(34, 110, 80), QColor(214, 140, 40)};
    // A run of leaves on one branch: from and to are positions between 0 and 1 along the path, and
    // count leaves are spread between them. The path is only pointed to, so the curves above have
    // to outlive the table.
    struct Sprig {
        const QPainterPath* path;
        double from, to;
        int count;
    };
    // The main branch appears twice, with a gap from 0.35 to 0.72 where the bird sits, so that no
    // leaf is wasted behind its body.
    const Sprig sprigs[] = {{&mainBranch, 0.02, 0.35, 6}, {&mainBranch, 0.72, 0.98, 5},
                            {&topBranch, 0.1, 0.95, 6},   {&lowBranch, 0.05, 0.95, 6},
                            {&twig1, 0.2, 1.0, 4},        {&twig2, 0.2, 1.0, 4},
                            {&twig3, 0.3, 1.0, 3},        {&hanging, 0.25, 0.9, 3}};
    for (const Sprig& s : sprigs) {
        for (int i = 0; i < s.count; ++i) {
            // Places each leaf in the middle of its share of the range, so none sits on either
            // limit. For 6 leaves from 0.02 to 0.35 the first is at 0.0475 and the last at 0.3225.
            const double t = s.from + (s.to - s.from) * (i + 0.5) / s.count;
            // The path reports angles counter-clockwise but the painter turns clockwise, hence the
            // minus. Without it, leaves on a rising branch would be laid out as if it were
            // falling.
            const double along = -s.path->angleAtPercent(t);
            // Leaves alternate between the two sides of the branch. The random 15 degrees added
            // below keeps each one between 45 and 75 degrees from the direction of the wood.
            const double side = (i % 2 == 0) ? -60.0 : 60.0;
            leaf(p, s.path->pointAtPercent(t), along + side + dice.uniform(-15, 15),
                 dice.uniform(22, 34), greens[dice.pick(5)]);
        }
    }

    // Pink blossoms and red berries for colour accents.
    const QPointF flowers[] = {{30, 210},  {120, 268}, {330, 44},  {262, 86},
                               {350, 186}, {312, 324}, {246, 336}, {80, 252}};
    for (QPointF f : flowers) {
        blossom(p, f, 11, QColor(246, 170, 200), QColor(250, 210, 70));
    }
    // This stalk starts at the end point of twig3, and the last of the four at the end point of
    // hanging. If either curve moves, its berries have to move along.
    berries(p, QPointF(318, 140), QPointF(319, 148));
    berries(p, QPointF(292, 326), QPointF(292, 336));
    berries(p, QPointF(58, 281), QPointF(60, 298));
    berries(p, QPointF(190, 330), QPointF(189, 339));

    birdBody(p);
    return img;
}

// ------------------------------------------------------------ elephant ---

void grass(QPainter& p, Dice& dice, int count, double top, double bottom) {
    for (int i = 0; i < count; ++i) {
        const double x = dice.uniform(-5, 355);
        const double y = dice.uniform(top, bottom);
        // Blades get taller towards the bottom of the picture, which gives the ground its depth. A
        // tuft at y 244 is about 6.6 high and one at y 334 about 19.2.
        const double h = 6 + (y - 240) * 0.14;
        const QColor c = (i % 3 == 0) ? QColor(150, 130, 40) : QColor(120, 96, 30);
        p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
        // Five blades leave the same root, with tips spread sideways by 0.3 of the height for each
        // step of k. A tuft 10 high is therefore 12 wide at the top.
        for (int k = -2; k <= 2; ++k) {
            p.drawLine(QPointF(x, y), QPointF(x + k * h * 0.3, y - h));
        }
    }
}

// The evening scene is stacked from the sky through hills, ground and tree to the elephant. Grass
// is painted twice, behind the animal and again over its feet, and both passes take values from
// the same dice.
QImage drawElephant(int size) {
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    Dice dice(2);

    // The sky stops at y 240, which is enough: the upper edge of the ground painted later lies
    // nowhere below that line, so no white canvas shows between them.
    p.fillRect(QRectF(0, 0, S, 240), vertical(0, QColor(232, 96, 56), 240, QColor(253, 214, 130)));

    // Low evening sun with a soft halo.
    QRadialGradient halo(QPointF(262, 150), 120);
    halo.setColorAt(0, QColor(255, 250, 200, 200));
    halo.setColorAt(1, QColor(255, 230, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(262, 150), 120, 120);
    QRadialGradient sun(QPointF(255, 140), 52);
    sun.setColorAt(0, QColor(255, 252, 220));
    sun.setColorAt(1, QColor(255, 196, 60));
    fillOutlined(
        p,
        [] {
            QPainterPath c;
            c.addEllipse(QPointF(262, 150), 46, 46);
            return c;
        }(),
        sun, QColor(240, 160, 50), 1.5);

    // Flying birds far away.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 40, 40), 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF flock[] = {{40, 40}, {70, 28}, {96, 52}, {300, 36}, {326, 54}, {180, 30}};
    for (QPointF b : flock) {
        // Two mirrored curves meet at the bird's position, each 8 units wide. Their controls lie 3
        // and 4 units higher, which arches the wings.
        p.drawPath(curve(b - QPointF(8, 0), b - QPointF(4, 4), b - QPointF(1, 3), b));
        p.drawPath(curve(b, b + QPointF(1, -3), b + QPointF(4, -4), b + QPointF(8, 0)));
    }

    // Distant hills.
    QPainterPath hills(QPointF(0, 236));
    hills.cubicTo(50, 200, 110, 204, 150, 222);
    hills.cubicTo(200, 196, 280, 194, 350, 226);
    // Carries the hills below the horizon so that the ground, painted next, hides their flat lower
    // edge and its outline.
    hills.lineTo(350, 260);
    hills.lineTo(0, 260);
    hills.closeSubpath();
    fillOutlined(p, hills, vertical(195, QColor(176, 110, 130), 250, QColor(150, 96, 110)),
                 QColor(120, 70, 90), 1.0);

    // Savanna ground.
    QPainterPath ground(QPointF(0, 238));
    ground.cubicTo(120, 228, 240, 232, 350, 240);
    ground.lineTo(350, 350);
    ground.lineTo(0, 350);
    ground.closeSubpath();
    fillOutlined(p, ground, vertical(230, QColor(222, 172, 70), 350, QColor(166, 112, 40)),
                 QColor(140, 90, 30), 1.0);

    // Acacia tree with its flat crown on the left.
    bark(p, curve(QPointF(62, 262), QPointF(58, 220), QPointF(70, 160), QPointF(58, 110)), 14, 6);
    // Both side boughs start inside the trunk and, like it, end at y 110. The crown is painted
    // afterwards and covers all three blunt ends.
    bark(p, curve(QPointF(64, 190), QPointF(80, 160), QPointF(100, 130), QPointF(120, 110)), 7, 3);
    bark(p, curve(QPointF(62, 170), QPointF(40, 150), QPointF(24, 126), QPointF(10, 110)), 6, 3);
    QPainterPath crown;
    crown.moveTo(-10, 112);
    crown.cubicTo(0, 84, 40, 74, 70, 80);
    crown.cubicTo(110, 72, 160, 84, 166, 108);
    crown.cubicTo(130, 118, 40, 122, -10, 112);
    fillOutlined(p, crown, vertical(74, QColor(110, 140, 60), 120, QColor(60, 86, 40)),
                 QColor(36, 54, 24), 1.6);
    for (int i = 0; i < 14; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(140, 170, 80, 160));
        p.drawEllipse(QPointF(dice.uniform(5, 150), dice.uniform(86, 104)), 7, 3.5);
    }

    // Grass behind the elephant; a few tufts in front come last.
    grass(p, dice, 80, 244, 334);

    // Elephant facing left: far legs, body, near legs, head, ear, trunk.
    const QColor hide(142, 146, 156);
    const QColor hideDark(104, 108, 118);
    const QColor outline(52, 54, 62);
    // Draws one leg at a given place and shade, with its toenails. The three nails sit at 0.22,
    // 0.50 and 0.78 of the width, so for a leg 32 wide at x 160 they are centred at about 167, 176
    // and 185.
    auto leg = [&](double x, double top, double w, double h, const QColor& c) {
        QPainterPath l;
        l.addRoundedRect(QRectF(x, top, w, h), 8, 8);
        fillOutlined(p, l, vertical(top, c, top + h, c.darker(125)), outline, 1.6);
        p.setPen(QPen(QColor(230, 226, 210), 1.2));
        p.setBrush(QColor(222, 216, 196));
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(x + w * (0.22 + 0.28 * i), top + h - 3), 3.2, 2.4);
        }
    };
    // The far legs are darker and come before the body, which hides their tops. Their feet end at
    // y 326 and 322, higher than the near ones at 336 and 334, as suits legs that stand further
    // away.
    leg(178, 262, 27, 64, hideDark);
    leg(284, 258, 27, 64, hideDark);

    // Tail with a tuft.
    p.setPen(QPen(outline, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The tail starts inside the body's ellipse, so the body painted next covers its root.
    p.drawPath(curve(QPointF(318, 230), QPointF(330, 250), QPointF(328, 270), QPointF(330, 288)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 44, 44));
    p.drawEllipse(QPointF(330, 292), 4, 7);

    QPainterPath body;
    body.addEllipse(QRectF(148, 182, 178, 112));
    QRadialGradient bodyShade(QPointF(230, 210), 120);
    bodyShade.setColorAt(0, hide.lighter(118));
    bodyShade.setColorAt(1, hide.darker(118));
    fillOutlined(p, body, bodyShade, outline, 1.8);

    // Painted after the body, so that the near legs overlap its lower edge and stand in front of
    // it.
    leg(160, 270, 32, 66, hide);
    leg(258, 268, 32, 66, hide);

    // Head and trunk as one outline, so the trunk grows out of the face.
    const QPainterPath trunkLine =
        curve(QPointF(112, 228), QPointF(92, 262), QPointF(96, 300), QPointF(76, 318));
    QPainterPath head;
    head.addEllipse(QPointF(134, 214), 44, 46);
    // The trunk starts inside the head, so uniting the two leaves a single outline with no line
    // across the face. The widths 34 and 12 are used again for the wrinkles below.
    head = head.united(tapered(trunkLine, 34, 12));
    QRadialGradient headShade(QPointF(124, 196), 90);
    headShade.setColorAt(0, hide.lighter(122));
    headShade.setColorAt(1, hide.darker(115));
    fillOutlined(p, head, headShade, outline, 1.8);
    // Wrinkles across the trunk.
    p.setPen(QPen(outline, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Six wrinkles sit at t from 0.3 to 0.8. Each is drawn in coordinates moved to the trunk's
    // centre line and turned to its direction, so that it runs nearly straight across.
    for (int i = 1; i < 7; ++i) {
        const double t = 0.2 + i * 0.1;
        const QPointF c = trunkLine.pointAtPercent(t);
        const double a = -trunkLine.angleAtPercent(t);
        p.save();
        p.translate(c);
        p.rotate(a);
        // Repeats the width calculation of tapered for 34 to 12 and stays 2 units inside the edge.
        // At t = 0.3 the trunk is 27.4 wide, so half is 11.7. A change to the trunk's widths has
        // to be made here too.
        const double half = (34 + (12 - 34) * t) / 2 - 2;
        p.drawLine(QPointF(-2, -half), QPointF(2, half));
        p.restore();
    }

    // Tusk.
    QPainterPath tusk;
    tusk.moveTo(118, 246);
    tusk.cubicTo(104, 262, 84, 268, 68, 262);
    tusk.cubicTo(84, 262, 102, 252, 110, 238);
    tusk.closeSubpath();
    fillOutlined(p, tusk, vertical(238, QColor(255, 252, 236), 268, QColor(226, 214, 180)),
                 QColor(130, 110, 80), 1.3);

    // Ear over the neck.
    QPainterPath ear;
    ear.moveTo(150, 180);
    ear.cubicTo(196, 160, 226, 190, 214, 228);
    ear.cubicTo(204, 262, 176, 270, 158, 256);
    ear.cubicTo(146, 236, 140, 204, 150, 180);
    QRadialGradient earShade(QPointF(186, 214), 56);
    earShade.setColorAt(0, QColor(196, 164, 170));
    earShade.setColorAt(1, hide.darker(108));
    fillOutlined(p, ear, earShade, outline, 1.8);
    p.setPen(QPen(outline, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve(QPointF(160, 190), QPointF(190, 184), QPointF(202, 216), QPointF(184, 248)));

    // Eye.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 26, 26));
    p.drawEllipse(QPointF(122, 204), 4, 4.4);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(123.4, 202.6), 1.3, 1.3);
    p.setPen(QPen(outline, 1.0));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, counter-clockwise from the right. This runs from
    // 30 to 150 degrees, the upper part of the ellipse, and makes a brow over the eye.
    p.drawArc(QRectF(114, 194, 16, 10), 30 * 16, 120 * 16);

    // These tufts come after the legs and hide the soles, so the elephant stands in the grass
    // instead of on top of it.
    grass(p, dice, 30, 334, 352);
    // Rocks and flowers near the front corners.
    fillOutlined(
        p,
        [] {
            QPainterPath r;
            r.addEllipse(QRectF(292, 318, 44, 26));
            r.addEllipse(QRectF(318, 326, 36, 22));
            // The two stones overlap. Under the default odd-even rule the shared part would become
            // a hole; with the winding rule simplified merges them into one outline.
            r.setFillRule(Qt::WindingFill);
            return r.simplified();
        }(),
        vertical(318, QColor(170, 150, 130), 348, QColor(110, 94, 80)), QColor(70, 58, 50), 1.4);
    for (QPointF f : {QPointF(20, 330), QPointF(246, 344), QPointF(140, 346), QPointF(290, 306)}) {
        blossom(p, f, 8, QColor(250, 240, 250), QColor(240, 180, 40));
    }
    return img;
}

// ---------------------------------------------------------- lighthouse ---

void gull(QPainter& p, QPointF at, double span) {
    p.setPen(QPen(QColor(50, 60, 80), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The wings mirror each other about the given point. With both controls raised by a quarter of
    // the span, a curve rises by three quarters of that: a gull 22 wide arches about 4.1 units.
    const double h = span * 0.25;
    p.drawPath(curve(at - QPointF(span / 2, 0), at - QPointF(span * 0.35, h),
                     at - QPointF(span * 0.1, h), at));
    p.drawPath(curve(at, at + QPointF(span * 0.1, -h), at + QPointF(span * 0.35, -h),
                     at + QPointF(span / 2, 0)));
}

// The sea is laid over the lower edge of the sky, then boat, rocks and foam over the sea, and the
// lighthouse last. Within the tower, the lamp room comes after the beams so that it covers the
// point where they start.
QImage drawLighthouse(int size) {
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    Dice dice(3);

    p.fillRect(QRectF(0, 0, S, 200), vertical(0, QColor(60, 150, 222), 200, QColor(200, 236, 252)));
    cloud(p, QPointF(70, 70), 110);
    cloud(p, QPointF(170, 40), 70);
    cloud(p, QPointF(150, 150), 90, QColor(250, 250, 255));
    cloud(p, QPointF(330, 120), 80);
    gull(p, QPointF(40, 120), 22);
    gull(p, QPointF(110, 106), 16);
    gull(p, QPointF(320, 30), 20);

    // Sea with rows of waves that get bigger towards the viewer.
    p.fillRect(QRectF(0, 196, S, S - 196),
               vertical(196, QColor(40, 130, 190), 350, QColor(12, 56, 110)));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 9; ++row) {
        // The squared term widens the distance between rows towards the viewer. Row 0 lies at y
        // 206 with arcs 10 wide, row 1 at 213.8, and row 7 at 336.2 with arcs 31 wide.
        const double y = 206 + row * row * 1.8 + row * 6;
        const double len = 10 + row * 3;
        p.setPen(QPen(QColor(190, 230, 250, 200), 1.0 + row * 0.25, Qt::SolidLine, Qt::RoundCap));
        // A row begins up to 20 units left of the picture so that the waves do not line up at the
        // edge. The step is drawn anew for each arc and is over twice its length, so arcs never
        // touch.
        for (double x = dice.uniform(-20, 0); x < S; x += len * dice.uniform(2.2, 3.2)) {
            p.drawArc(QRectF(x, y, len, len * 0.5), 20 * 16, 140 * 16);
        }
    }

    // A sailing boat to the left.
    QPainterPath hull;
    hull.moveTo(40, 262);
    hull.lineTo(112, 262);
    hull.lineTo(100, 278);
    hull.lineTo(52, 278);
    hull.closeSubpath();
    fillOutlined(p, hull, vertical(262, QColor(200, 60, 50), 278, QColor(130, 30, 30)),
                 QColor(70, 20, 20), 1.4);
    p.setPen(QPen(QColor(80, 50, 30), 2.5));
    // The mast stands at x 76 between the jib, which ends at 73, and the sail, which starts at 79,
    // so it stays visible. It is drawn after the hull and meets its upper edge at y 262.
    p.drawLine(QPointF(76, 262), QPointF(76, 196));
    QPainterPath sail;
    sail.moveTo(79, 198);
    sail.cubicTo(100, 216, 108, 240, 108, 256);
    sail.lineTo(79, 256);
    sail.closeSubpath();
    fillOutlined(p, sail, vertical(198, QColor(255, 255, 250), 256, QColor(220, 220, 210)),
                 QColor(120, 120, 110), 1.2);
    QPainterPath jib;
    jib.moveTo(73, 206);
    jib.lineTo(73, 256);
    jib.lineTo(46, 256);
    jib.closeSubpath();
    fillOutlined(p, jib, vertical(206, QColor(255, 220, 90), 256, QColor(236, 170, 40)),
                 QColor(140, 100, 20), 1.2);

    // Rocks under the lighthouse, spreading to the bottom-right corner.
    const QColor stone(128, 116, 104);
    const QRectF rocks[] = {{180, 240, 110, 70}, {250, 226, 110, 80}, {200, 290, 90, 70},
                            {270, 280, 100, 80}, {150, 300, 70, 50},  {320, 250, 50, 60}};
    for (const QRectF& r : rocks) {
        QPainterPath rock;
        // Each rectangle becomes a boulder: up from the lower left corner to the middle of the top
        // side, then down to the lower right. The differing control points make the two shoulders
        // uneven. Later entries in the list lie in front of earlier ones.
        rock.moveTo(r.left(), r.bottom());
        rock.cubicTo(r.left(), r.top() + r.height() * 0.3, r.left() + r.width() * 0.3, r.top(),
                     r.center().x(), r.top());
        rock.cubicTo(r.right() - r.width() * 0.2, r.top(), r.right(), r.top() + r.height() * 0.4,
                     r.right(), r.bottom());
        rock.closeSubpath();
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, stone.lighter(140));
        g.setColorAt(1, stone.darker(150));
        fillOutlined(p, rock, g, QColor(56, 48, 44), 1.6);
    }
    // Seaweed and foam where the waves break on the rocks.
    p.setPen(Qt::NoPen);
    // The foam is scattered over the lowest 20 units, where it covers the flat lower edges of the
    // boulders. The pen is off, so the spots have no outline.
    for (int i = 0; i < 40; ++i) {
        const double x = dice.uniform(140, 350);
        const double y = 330 + dice.uniform(0, 22);
        p.setBrush(QColor(250, 252, 255, 220));
        p.drawEllipse(QPointF(x, y), dice.uniform(3, 8), dice.uniform(2, 4));
    }
    for (int i = 0; i < 16; ++i) {
        p.setBrush(QColor(70, 120, 60));
        p.drawEllipse(QPointF(dice.uniform(190, 350), dice.uniform(300, 330)), 4, 2);
    }

    // The tower: a tapered shape with red bands.
    const double baseY = 252;
    // The foot of the tower at y 252 lies below the tops of the first two rocks, at 240 and 226,
    // so the wall ends on stone and not in the water.
    const double topY = 92;
    QPainterPath tower;
    tower.moveTo(236, baseY);
    tower.lineTo(248, topY);
    tower.lineTo(278, topY);
    tower.lineTo(290, baseY);
    tower.closeSubpath();
    QLinearGradient wall(236, 0, 290, 0);
    wall.setColorAt(0, QColor(255, 255, 255));
    wall.setColorAt(1, QColor(200, 204, 214));
    fillOutlined(p, tower, wall, QColor(70, 70, 80), 1.6);
    p.save();
    // The bands are plain rectangles from x 220 to 310, wider than the tower, and the clip trims
    // them to its sloping sides. The restore below has to follow, or the lamp room and roof above
    // the tower would be cut away.
    p.setClipPath(tower);
    QLinearGradient red(236, 0, 290, 0);
    red.setColorAt(0, QColor(230, 50, 50));
    red.setColorAt(1, QColor(150, 20, 30));
    // Red bands 20 high alternate with white gaps of the same height. The first starts at y 106
    // and the last at 226, so it ends at 246, just above the foot.
    for (int band = 0; band < 4; ++band) {
        p.fillRect(QRectF(220, topY + 14 + band * 40, 90, 20), red);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 70, 80), 1.6));
    // Strokes the outline a second time, because the bands have painted over its inner half.
    p.drawPath(tower);
    // Door and a window.
    fillOutlined(
        p,
        [] {
            QPainterPath d;
            d.addRoundedRect(QRectF(256, 230, 14, 22), 6, 6);
            return d;
        }(),
        QColor(90, 60, 40), QColor(40, 26, 20), 1.2);
    fillOutlined(
        p,
        [] {
            QPainterPath w;
            w.addRoundedRect(QRectF(258, 182, 10, 14), 4, 4);
            return w;
        }(),
        QColor(60, 80, 110), QColor(30, 30, 40), 1.0);

    // Light beams, then the lantern room, gallery and roof.
    QPainterPath beams;
    beams.moveTo(263, 74);
    beams.lineTo(150, 40);
    beams.lineTo(150, 98);
    beams.closeSubpath();
    beams.moveTo(263, 74);
    beams.lineTo(362, 46);
    beams.lineTo(362, 96);
    beams.closeSubpath();
    // The glow fades out at 120 units from the lamp. The corners of the left beam are about 118
    // and 116 units away, so its cut end is almost invisible.
    QRadialGradient beamGlow(QPointF(263, 74), 120);
    beamGlow.setColorAt(0, QColor(255, 250, 170, 200));
    beamGlow.setColorAt(1, QColor(255, 250, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(beamGlow);
    p.drawPath(beams);
    QRadialGradient lamp(QPointF(263, 76), 16);
    lamp.setColorAt(0, QColor(255, 255, 230));
    lamp.setColorAt(1, QColor(255, 200, 60));
    fillOutlined(p, box(QRectF(250, 62, 26, 28)), lamp, QColor(40, 40, 50), 1.6);
    p.setPen(QPen(QColor(40, 40, 50), 1.4));
    p.drawLine(QPointF(263, 62), QPointF(263, 90));
    // The gallery runs from y 88 to 94 and covers both the lower edge of the lamp room at 90 and
    // the top of the tower at 92. The roof overlaps the room's upper edge in the same way.
    fillOutlined(p, box(QRectF(242, 88, 42, 6)), QColor(50, 50, 60), QColor(20, 20, 30), 1.2);
    QPainterPath roof;
    roof.moveTo(246, 63);
    roof.lineTo(263, 42);
    roof.lineTo(280, 63);
    roof.closeSubpath();
    fillOutlined(p, roof, vertical(42, QColor(220, 50, 50), 63, QColor(140, 20, 30)),
                 QColor(60, 10, 10), 1.4);
    p.setPen(QPen(QColor(40, 40, 50), 2));
    p.drawLine(QPointF(263, 42), QPointF(263, 32));
    return img;
}

// -------------------------------------------------------------- tulips ---

void tulip(QPainter& p, QPointF bottom, double size, const QColor& colour, double lean) {
    const QColor stemGreen(60, 140, 50);
    // All measures scale with size, and lean moves the head sideways. With size 25 and lean 0.25
    // the head is 6.25 right of the foot and 60 above it, and the cup adds about 30 more.
    const QPointF head = bottom + QPointF(lean * size, -size * 2.4);
    QPainterPath stem(bottom);
    stem.cubicTo(bottom + QPointF(0, -size), head + QPointF(0, size * 0.8), head);
    p.setBrush(Qt::NoBrush);
    // The stem is stroked twice, first dark and 1.2 wider, then green. The dark rest forms an
    // outline 0.6 wide on each side, which a single pen could not give an open curve.
    p.setPen(QPen(stemGreen.darker(140), size * 0.16 + 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stem);
    p.setPen(QPen(stemGreen, size * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stem);
    // Two broad leaves at the foot of the stem.
    for (int side : {-1, 1}) {
        QPainterPath l(bottom);
        l.cubicTo(bottom + QPointF(side * size * 0.6, -size * 0.4),
                  bottom + QPointF(side * size * 0.7, -size * 1.2),
                  bottom + QPointF(side * size * 0.5, -size * 1.7));
        l.cubicTo(bottom + QPointF(side * size * 0.2, -size * 1.0),
                  bottom + QPointF(side * size * 0.1, -size * 0.5), bottom);
        fillOutlined(p, l,
                     vertical(bottom.y() - size * 1.7, QColor(110, 180, 70), bottom.y(),
                              QColor(40, 110, 40)),
                     QColor(26, 70, 26), 1.0);
    }
    // The cup: two outer petals with a zig-zag rim and a brighter one in front.
    const double w = size * 0.95;
    const double h = size * 1.15;
    const double x = head.x();
    const double y = head.y();
    QPainterPath cup;
    // Starting from the left tip, the path goes down round the base and up to the right tip. The
    // rim then dips to 0.72 of the height, peaks at 1.05 in the middle and dips again. The base
    // lies on the stem's end and covers it.
    cup.moveTo(x - w / 2, y - h);
    cup.cubicTo(x - w * 0.62, y - h * 0.3, x - w * 0.3, y, x, y);
    cup.cubicTo(x + w * 0.3, y, x + w * 0.62, y - h * 0.3, x + w / 2, y - h);
    cup.lineTo(x + w * 0.2, y - h * 0.72);
    cup.lineTo(x, y - h * 1.05);
    cup.lineTo(x - w * 0.2, y - h * 0.72);
    cup.closeSubpath();
    // Both ends have the same y, so the colour changes only from left to right. The right side is
    // darkened more, as if the light came from the left.
    QLinearGradient g(x - w / 2, 0, x + w / 2, 0);
    g.setColorAt(0, colour.darker(115));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, colour.darker(140));
    fillOutlined(p, cup, g, colour.darker(220), 1.2);
    QPainterPath front;
    front.moveTo(x, y - h * 0.02);
    front.cubicTo(x - w * 0.34, y - h * 0.2, x - w * 0.32, y - h * 0.7, x, y - h * 0.95);
    front.cubicTo(x + w * 0.32, y - h * 0.7, x + w * 0.34, y - h * 0.2, x, y - h * 0.02);
    QLinearGradient fg(x, y - h, x, y);
    fg.setColorAt(0, colour.lighter(135));
    fg.setColorAt(1, colour);
    fillOutlined(p, front, fg, colour.darker(200), 1.0);
}

void windmill(QPainter& p, QPointF base, double h) {
    QPainterPath body;
    body.moveTo(base.x() - h * 0.22, base.y());
    body.lineTo(base.x() - h * 0.13, base.y() - h);
    body.lineTo(base.x() + h * 0.13, base.y() - h);
    body.lineTo(base.x() + h * 0.22, base.y());
    body.closeSubpath();
    fillOutlined(p, body,
                 vertical(base.y() - h, QColor(160, 100, 70), base.y(), QColor(110, 64, 44)),
                 QColor(50, 30, 20), 1.4);
    QPainterPath cap;
    cap.moveTo(base.x() - h * 0.18, base.y() - h);
    // A quadratic curve reaches only halfway to its control point, so the cap's top is at 1.175 h
    // and not 1.35 h. The hub at 1.05 h therefore lies within the cap.
    cap.quadTo(base.x(), base.y() - h * 1.35, base.x() + h * 0.18, base.y() - h);
    cap.closeSubpath();
    fillOutlined(p, cap, QColor(70, 80, 90), QColor(30, 30, 40), 1.4);
    fillOutlined(
        p,
        [&] {
            QPainterPath d;
            // The door measures 10 by 16 whatever h is, so it looks larger on a smaller mill.
            d.addRoundedRect(QRectF(base.x() - 5, base.y() - 16, 10, 16), 4, 4);
            return d;
        }(),
        QColor(240, 240, 230), QColor(60, 40, 30), 1.0);
    const QPointF hub(base.x(), base.y() - h * 1.05);
    for (int i = 0; i < 4; ++i) {
        // Each arm is drawn pointing right and turned into place. The save and restore keep the
        // turn and the shift to the hub from adding up over the four arms.
        p.save();
        p.translate(hub);
        p.rotate(25 + i * 90);
        p.setPen(QPen(QColor(60, 40, 30), 2.2));
        p.drawLine(QPointF(0, 0), QPointF(h * 0.95, 0));
        QPainterPath sail;
        sail.addRect(QRectF(h * 0.18, 1, h * 0.75, h * 0.16));
        fillOutlined(p, sail, QColor(250, 246, 236, 230), QColor(90, 70, 60), 1.0);
        p.setPen(QPen(QColor(120, 100, 90), 0.8));
        for (int k = 1; k < 5; ++k) {
            // The sail is 0.75 h long, and slats every 0.15 h divide it into five equal fields; k
            // stops at 4 because the fifth line would be the sail's own edge.
            const double sx = h * 0.18 + k * h * 0.15;
            p.drawLine(QPointF(sx, 1), QPointF(sx, 1 + h * 0.16));
        }
        p.restore();
    }
    p.setBrush(QColor(60, 40, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(hub, 3.5, 3.5);
}

// The sky and the fields meet at the horizon, where trees and a windmill stand. The large tulips
// come last, from the farthest row to the nearest, so that closer flowers cover those behind.
QImage drawTulips(int size) {
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    Dice dice(4);

    p.fillRect(QRectF(0, 0, S, 170), vertical(0, QColor(70, 150, 230), 170, QColor(210, 238, 255)));
    QRadialGradient sun(QPointF(300, 46), 30);
    sun.setColorAt(0, QColor(255, 255, 220));
    sun.setColorAt(1, QColor(255, 216, 70));
    fillOutlined(
        p,
        [] {
            QPainterPath c;
            c.addEllipse(QPointF(300, 46), 26, 26);
            return c;
        }(),
        sun, QColor(230, 170, 40), 1.4);
    cloud(p, QPointF(180, 56), 100);
    cloud(p, QPointF(40, 40), 70);
    cloud(p, QPointF(250, 112), 64);
    // Birds over the middle of the sky, where the clouds leave a gap.
    gull(p, QPointF(160, 100), 16);
    gull(p, QPointF(186, 86), 12);
    gull(p, QPointF(200, 112), 14);

    // Fields: coloured strips meeting at a point on the horizon, the way
    // bulb fields run away from the viewer.
    const QColor strips[] = {QColor(220, 40, 50),  QColor(250, 210, 40), QColor(236, 120, 170),
                             QColor(140, 70, 180), QColor(250, 140, 40), QColor(90, 170, 70),
                             QColor(220, 40, 50),  QColor(250, 210, 40)};
    const QPointF vanish(175, 120);
    const double horizon = 160;
    auto atY = [&](double x, double y) {
        // The x passed in is the position at the lower edge, and t pulls it towards the vanishing
        // point for smaller y. At the horizon t is 40 / 230, about 0.17, so x = 0 ends up near
        // 145.
        const double t = (y - vanish.y()) / (S - vanish.y());
        return QPointF(vanish.x() + (x - vanish.x()) * t, y);
    };
    // The strips fan out so steeply that, to reach the picture's lower
    // corners at the horizon, they must span far beyond its sides below;
    // a green ground underneath fills any hairline between them.
    p.fillRect(QRectF(0, horizon - 2, S, S - horizon + 2), QColor(70, 130, 60));
    const int n = int(std::size(strips));
    const double width = 950.0 / n;
    // Eight colours give strips 118.75 wide, and five more on each side make them run from about
    // -894 to 1244 at the lower edge. At the horizon this shrinks to about -11 to 361, just past
    // both sides of the picture.
    for (int i = -5; i < n + 5; ++i) {
        const double x0 = -300 + i * width;
        const double x1 = x0 + width;
        // The remainder of a negative number is not positive in C++, so n is added first. For i =
        // -5 this picks colour 3.
        const QColor& colour = strips[(i + n) % n];
        QPainterPath strip;
        strip.moveTo(atY(x0, horizon));
        strip.lineTo(atY(x1, horizon));
        strip.lineTo(atY(x1, S));
        strip.lineTo(atY(x0, S));
        strip.closeSubpath();
        fillOutlined(p, strip, vertical(horizon, colour.lighter(110), S, colour.darker(115)),
                     QColor(40, 90, 40), 1.4);
    }
    // Trees and a windmill on the horizon.
    p.setPen(QPen(QColor(30, 70, 30), 1.0));
    for (int i = 0; i < 12; ++i) {
        const double x = 120 + i * 21 + dice.uniform(-4, 4);
        // A factor below 100 makes lighter return a darker colour, so the trees vary to both sides
        // of the base green.
        p.setBrush(QColor(50, 110, 50).lighter(int(dice.uniform(90, 120))));
        p.drawEllipse(QPointF(x, horizon - 6), dice.uniform(6, 10), dice.uniform(6, 9));
    }
    // A thin green strip covers the line where trees and fields meet. The mill is painted after it
    // and keeps its foot.
    p.fillRect(QRectF(0, horizon - 3, S, 4), QColor(70, 130, 60));
    windmill(p, QPointF(70, horizon), 66);

    // Big tulips in front, in rows that grow as they come closer.
    const QColor colours[] = {QColor(226, 34, 48),  QColor(252, 206, 30), QColor(240, 110, 170),
                              QColor(150, 70, 190), QColor(252, 130, 30), QColor(250, 250, 244),
                              QColor(200, 30, 90)};
    // One row of flowers: y is the foot of the stems, size scales the whole flower, and spacing is
    // the distance between stems before the random shift.
    struct Row {
        double y, size, spacing;
    };
    // The order from far to near has to stay, since each row is painted over the one before. The
    // last row stands at y 356, below the picture's edge, so its stems run out of view.
    const Row rows[] = {{214, 10, 26}, {252, 14, 34}, {300, 19, 44}, {356, 25, 56}};
    int k = 0;
    for (const Row& r : rows) {
        for (double x = dice.uniform(-10, 10); x < S + r.spacing; x += r.spacing) {
            // Steps of 3 through 7 colours give 0, 3, 6, 2, 5, 1, 4, so each colour comes up once
            // before any repeats and neighbours differ. The count goes on across rows, and the 7
            // has to match the length of the colour list.
            tulip(p, QPointF(x + dice.uniform(-5, 5), r.y), r.size, colours[(k++ * 3) % 7],
                  dice.uniform(-0.25, 0.25));
        }
    }
    return img;
}

// ------------------------------------------------------------ balloons ---

void balloon(QPainter& p, QPointF centre, double r, const QColor& a, const QColor& b) {
    const double cx = centre.x();
    const double cy = centre.y();
    QPainterPath env;
    env.moveTo(cx - r * 0.32, cy + r * 1.3);
    env.cubicTo(cx - r * 0.8, cy + r * 0.9, cx - r * 1.02, cy + r * 0.4, cx - r, cy);
    // A half circle from the left side over the top to the right: the arc starts at 180 degrees
    // and the negative sweep runs clockwise. It begins exactly where the curve before it ended, so
    // no extra line joins them.
    env.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 180, -180);
    env.cubicTo(cx + r * 1.02, cy + r * 0.4, cx + r * 0.8, cy + r * 0.9, cx + r * 0.32,
                cy + r * 1.3);
    env.closeSubpath();

    // Ropes and basket first, so the envelope's mouth covers the rope ends.
    const QRectF basket(cx - r * 0.22, cy + r * 1.62, r * 0.44, r * 0.34);
    // The width follows the size of the balloon but never drops below 0.8. A radius of 56 gives
    // 1.68, while a radius of 11 would give only 0.33.
    p.setPen(QPen(QColor(70, 50, 30), std::max(0.8, r * 0.03)));
    p.drawLine(QPointF(cx - r * 0.3, cy + r * 1.28), basket.topLeft());
    p.drawLine(QPointF(cx + r * 0.3, cy + r * 1.28), basket.topRight());
    fillOutlined(
        p,
        [&] {
            QPainterPath bp;
            bp.addRoundedRect(basket, r * 0.05, r * 0.05);
            return bp;
        }(),
        vertical(basket.top(), QColor(200, 140, 70), basket.bottom(), QColor(130, 80, 40)),
        QColor(70, 40, 20), 1.2);

    // Gores: nested ellipses cut by the envelope give curved vertical bands.
    p.save();
    // The flat colour, the bands and the shading are simple shapes larger than they need to be;
    // the clip cuts them all to the envelope. The restore below ends it before the outline is
    // drawn.
    p.setClipPath(env);
    p.fillRect(QRectF(cx - r, cy - r, 2 * r, 2.4 * r), a);
    p.setPen(Qt::NoPen);
    const int bands = 4;
    for (int i = 0; i < bands; ++i) {
        // Half widths shrink from 0.86 r to 0.645, 0.43 and 0.215 r. Each ellipse covers the
        // middle of the one before, so from the rim to the centre the colours run a, b, a, b, a.
        const double k = 1.0 - double(i) / bands;
        p.setBrush((i % 2 == 0) ? b : a);
        p.drawEllipse(QRectF(cx - k * r * 0.86, cy - r * 1.2, 2 * k * r * 0.86, r * 2.9));
    }
    // Sunlight from the upper left.
    QRadialGradient shade(QPointF(cx - r * 0.4, cy - r * 0.5), r * 2.0);
    shade.setColorAt(0, QColor(255, 255, 255, 110));
    shade.setColorAt(0.45, QColor(255, 255, 255, 0));
    shade.setColorAt(1, QColor(0, 0, 40, 120));
    p.setBrush(shade);
    p.drawRect(QRectF(cx - r, cy - r, 2 * r, 2.4 * r));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 30, 40), 1.6));
    // Drawn outside the clip, which would have cut off the outer half of the line. It also covers
    // the edge where the bands and shading were trimmed.
    p.drawPath(env);
}

QImage drawBalloons(int size) {
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    Dice dice(5);

    QLinearGradient sky = vertical(0, QColor(40, 110, 200), 300, QColor(255, 214, 160));
    // Adds a third colour to the two that the helper set. At 0.6 of 300 it lies at y 180; below y
    // 300 the last colour simply continues.
    sky.setColorAt(0.6, QColor(150, 190, 236));
    p.fillRect(QRectF(0, 0, S, S), sky);
    cloud(p, QPointF(60, 130), 90);
    cloud(p, QPointF(250, 40), 80);
    cloud(p, QPointF(300, 210), 100, QColor(255, 246, 236));
    cloud(p, QPointF(140, 240), 70, QColor(255, 244, 230));

    // Rolling hills with fields and trees along the bottom.
    auto hill = [&](double y, double amp, double phase, const QColor& c) {
        QPainterPath h(QPointF(0, y));
        // Samples the wave every 10 units, close enough that the straight pieces look curved.
        // Phase shifts the crests sideways so the hills do not run parallel. The shape then goes
        // down to the lower edge, and each later hill covers the foot of the one behind it.
        for (double x = 0; x <= S; x += 10) {
            h.lineTo(x, y - amp * std::sin(x / 60.0 + phase));
        }
        h.lineTo(S, S);
        h.lineTo(0, S);
        h.closeSubpath();
        fillOutlined(p, h, vertical(y - amp, c.lighter(115), S, c.darker(120)), c.darker(170), 1.2);
    };
    hill(292, 10, 0.5, QColor(120, 170, 90));
    hill(310, 12, 2.0, QColor(90, 150, 60));
    hill(330, 8, 4.0, QColor(160, 180, 60));
    for (int i = 0; i < 18; ++i) {
        const double x = dice.uniform(0, S);
        const double y = dice.uniform(300, 346);
        p.setPen(QPen(QColor(80, 50, 30), 1.6));
        p.drawLine(QPointF(x, y), QPointF(x, y - 5));
        p.setPen(QPen(QColor(20, 60, 20), 1.0));
        p.setBrush(QColor(40, 110, 40).lighter(int(dice.uniform(90, 130))));
        p.drawEllipse(QPointF(x, y - 9), 5, 6);
    }
    // A farmhouse in the bottom-right corner.
    fillOutlined(p, box(QRectF(296, 316, 34, 22)), QColor(250, 240, 220), QColor(80, 60, 50), 1.2);
    QPainterPath roof;
    roof.moveTo(290, 317);
    roof.lineTo(313, 300);
    roof.lineTo(336, 317);
    roof.closeSubpath();
    // The roof follows the wall, so its lower edge at y 317 covers the wall's top line at 316. It
    // also sticks out by 6 units on each side.
    fillOutlined(p, roof, QColor(190, 60, 40), QColor(90, 30, 20), 1.2);
    fillOutlined(p, box(QRectF(309, 326, 9, 12)), QColor(110, 70, 40), QColor(60, 40, 20), 1.0);

    // Balloons from far (small) to near (large); the two tiny ones keep the
    // top corners from being plain sky.
    balloon(p, QPointF(38, 34), 13, QColor(250, 200, 40), QColor(40, 160, 200));
    balloon(p, QPointF(322, 30), 11, QColor(160, 60, 200), QColor(250, 250, 250));
    balloon(p, QPointF(300, 110), 20, QColor(60, 180, 90), QColor(250, 250, 240));
    balloon(p, QPointF(40, 230), 18, QColor(250, 140, 30), QColor(80, 60, 170));
    balloon(p, QPointF(190, 40), 24, QColor(230, 40, 140), QColor(250, 230, 60));
    balloon(p, QPointF(260, 200), 38, QColor(40, 100, 210), QColor(250, 250, 250));
    balloon(p, QPointF(110, 120), 56, QColor(220, 30, 40), QColor(255, 210, 30));
    return img;
}

}  // namespace

const std::vector<Picture>& pictures() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Only the draw functions are stored; no image is painted until one of them is
    // called with a size.
    static const std::vector<Picture> all = {
        {QStringLiteral("bird"), QStringLiteral("Bird"), drawBird},
        {QStringLiteral("elephant"), QStringLiteral("Elephant"), drawElephant},
        {QStringLiteral("lighthouse"), QStringLiteral("Lighthouse"), drawLighthouse},
        {QStringLiteral("tulips"), QStringLiteral("Tulips"), drawTulips},
        {QStringLiteral("balloons"), QStringLiteral("Balloons"), drawBalloons},
    };
    return all;
}

}  // namespace slydra::artwork
