// The eight pictures of the program, drawn as metafile scenes.
#include "scenes.h"

#include <cmath>

namespace wmfgen {

namespace {

// Composes the pictures from helpers for landscape, track and rolling stock, and lists them in a
// table with their file names and sizes. A scene paints from back to front, so the order of its
// calls is its depth: sky, hills, ground, track, train, foreground. Scenes place things by
// fractions of the canvas width and height, while vehicles are drawn in their own units, with the
// rail top at y = 0, and are put in place with Push and Pop. Helpers set the pen and brush they
// need and leave them changed, so each step chooses its own colours before drawing.
constexpr double kPi = 3.14159265358979323846;

// Colours.
const Color kBlack = Rgb(28, 28, 32);
const Color kWhite = Rgb(250, 250, 250);
const Color kSteel = Rgb(175, 178, 186);
const Color kSteelDark = Rgb(96, 98, 106);
const Color kBrass = Rgb(214, 172, 64);
const Color kGold = Rgb(236, 196, 90);
const Color kRed = Rgb(178, 34, 34);
const Color kLocoGreen = Rgb(26, 98, 64);
const Color kSmokebox = Rgb(46, 46, 52);
const Color kWindowGlow = Rgb(252, 228, 150);
const Color kBallast = Rgb(140, 128, 112);
const Color kSleeper = Rgb(92, 64, 44);
const Color kTrunk = Rgb(96, 66, 40);

// ---- Landscape ----

double Wave(double x, double wavelength, double phase)
{
    // The weights add up to 1, so the result stays between -1 and 1. The second, shorter wave
    // keeps the ridge from repeating at each wavelength.
    return std::sin(2 * kPi * x / wavelength + phase) * 0.6 +
           std::sin(2 * kPi * x / (wavelength * 0.43) + phase * 1.7) * 0.4;
}

void Hills(Canvas& c, double y, double amplitude, double wavelength, double phase, Color color, double bottom,
           double x0 = -10, double x1 = -1)
{
    // A negative x1 stands for "10 pixels past the right edge", because a default argument cannot
    // refer to the canvas.
    if (x1 < 0)
        x1 = c.Width() + 10;
    std::vector<P> pts;
    // Samples the ridge at steps of 8; the 0.1 keeps a last point that rounding has pushed
    // slightly past x1. On an 800-pixel canvas the samples end at 806, beyond the visible edge. A
    // positive wave raises the ridge, since y grows downwards.
    for (double x = x0; x <= x1 + 0.1; x += 8)
        pts.push_back({x, y - amplitude * Wave(x, wavelength, phase)});
    // Closes the shape down to `bottom`; what is drawn later covers the part that should not be
    // seen.
    pts.push_back({x1, bottom});
    pts.push_back({x0, bottom});
    c.Fill(color);
    c.Poly(pts);
}

void Cloud(Canvas& c, double x, double y, double s, Color light = kWhite, Color shade = Rgb(214, 222, 234))
{
    // The cloud is built around its own origin, about 94 units wide at scale 1. The shaded
    // ellipses come first and lie lower, so a strip of them shows under the light ones.
    c.Push(x, y, s);
    c.Fill(shade);
    c.Ellipse(0, 6, 38, 12);
    c.Ellipse(-26, 8, 20, 9);
    c.Ellipse(26, 7, 22, 10);
    c.Fill(light);
    c.Ellipse(0, 2, 34, 12);
    c.Ellipse(-24, 5, 18, 9);
    c.Ellipse(24, 4, 20, 10);
    c.Ellipse(-8, -7, 17, 13);
    c.Ellipse(11, -9, 19, 15);
    c.Pop();
}

void Tree(Canvas& c, double x, double base, double h, Color leaf)
{
    c.Fill(kTrunk);
    // The trunk reaches up to half of h, but the crown painted next comes down to 0.3 h and hides
    // its upper end.
    c.Poly(
        {{x - h * 0.05, base}, {x - h * 0.03, base - h * 0.5}, {x + h * 0.03, base - h * 0.5}, {x + h * 0.05, base}});
    // Three layers give the crown its depth: a dark one behind, the leaf colour, then a light
    // patch at the upper left. The top lies 0.9 h above the base, so a tree of 100 is 90 high.
    c.Fill(Shade(leaf, 0.72));
    c.Ellipse(x + h * 0.04, base - h * 0.58, h * 0.3, h * 0.28);
    c.Ellipse(x - h * 0.16, base - h * 0.5, h * 0.18, h * 0.16);
    c.Fill(leaf);
    c.Ellipse(x - h * 0.03, base - h * 0.64, h * 0.26, h * 0.26);
    c.Ellipse(x + h * 0.16, base - h * 0.52, h * 0.14, h * 0.13);
    c.Fill(Shade(leaf, 1.25));
    c.Ellipse(x - h * 0.1, base - h * 0.76, h * 0.12, h * 0.1);
}

void Pine(Canvas& c, double x, double base, double h, Color leaf)
{
    c.Fill(kTrunk);
    c.Rect(x - h * 0.035, base - h * 0.25, x + h * 0.035, base);
    for (int i = 0; i < 3; ++i) {
        // Tiers run from the top down and overlap: with h = 100 they span 100 to 42, 78 to 22 and
        // 56 to 2 above the base. Each lower tier is wider and covers the foot of the one above.
        const double top = base - h * (1.0 - i * 0.22);
        const double bottom = base - h * (0.18 + (2 - i) * 0.2) + h * 0.16;
        const double half = h * (0.16 + i * 0.07);
        // The right half of a tier is darker than the left, as if lit from the left.
        c.Fill(Shade(leaf, 0.75));
        c.Poly({{x, top}, {x + half, bottom}, {x, bottom}});
        c.Fill(leaf);
        c.Poly({{x, top}, {x, bottom}, {x - half, bottom}});
    }
}

void Sky(Canvas& c, double y0, double y1, Color top, Color horizon, int bands = 36)
{
    c.Bands(0, y0, c.Width(), y1, top, horizon, bands);
}

// Puffs of smoke rising from (x, y) and drifting by `drift` per puff.
void Smoke(Canvas& c, double x, double y, double s, double drift, int puffs = 8, Color dark = Rgb(88, 88, 94),
           Color light = Rgb(232, 234, 238))
{
    // Draws the farthest and largest puff first, so the ones near the chimney lie in front. At
    // least two puffs are needed, because t divides by puffs - 1.
    for (int i = puffs - 1; i >= 0; --i) {
        const double t = static_cast<double>(i) / (puffs - 1);
        // A negative drift carries the smoke to the left. The extra factor spreads distant puffs
        // further: with 8 puffs and a drift of 16, the last one lies 16 x 7 x 1.8 = 202 units away
        // at scale 1.
        const double cx = x + drift * i * s * (1 + t * 0.8);
        // Each puff rises 15 units, less a share that grows with the square of t, so the plume
        // flattens: the last of 8 puffs is 105 - 40 = 65 units up.
        const double cy = y - i * 15 * s + t * t * 40 * s;
        const double r = (9 + i * 5.5) * s;
        // The mix starts at 0.25, so even the puff at the chimney is lighter than `dark`.
        const Color col = Mix(dark, light, 0.25 + t * 0.75);
        c.Fill(Shade(col, 0.86));
        c.Ellipse(cx + r * 0.15, cy + r * 0.12, r, r * 0.78);
        c.Fill(col);
        c.Ellipse(cx, cy, r * 0.92, r * 0.72);
        c.Fill(Shade(col, 1.08));
        c.Ellipse(cx - r * 0.25, cy - r * 0.22, r * 0.45, r * 0.32);
    }
}

// Track seen from the side: ballast, sleepers and the near rail, with the rail's top at `y`.
void TrackSide(Canvas& c, double x0, double x1, double y, double s)
{
    c.Fill(Shade(kBallast, 0.8));
    c.Poly({{x0, y + 3 * s}, {x1, y + 3 * s}, {x1, y + 16 * s}, {x0, y + 16 * s}});
    c.Fill(kBallast);
    c.Rect(x0, y + 3 * s, x1, y + 10 * s);
    c.Fill(kSleeper);
    // Sleepers are 14 wide at a pitch of 24 and start a little before x0, so the left edge does
    // not begin with a gap. The last one may reach past x1.
    for (double x = x0 - 4 * s; x < x1; x += 24 * s)
        c.Rect(x, y + 2 * s, x + 14 * s, y + 7 * s);
    // Painted after the sleepers, so the rail covers their tops. The bright strip that follows
    // marks its upper edge.
    c.Fill(kSteelDark);
    c.Rect(x0, y, x1, y + 3.2 * s);
    c.Fill(Rgb(214, 214, 220));
    c.Rect(x0, y, x1, y + 1 * s);
}

// Track running into the distance: rails from (xl, yBottom)-(xr, yBottom) to the vanishing point.
void TrackPerspective(Canvas& c, P vanish, double xl, double xr, double yBottom, double yTop, Color ballast)
{
    // Gives the point a share t of the way from the front edge to the vanishing point. The height
    // depends on t alone, so points with the same t lie on one level.
    auto at = [&](double x, double t) { return P{x + (vanish.x - x) * t, yBottom + (vanish.y - yBottom) * t}; };
    const double total = (yBottom - vanish.y);
    // The share at which the track stops, just short of the point where its edges would meet. In
    // the sunset picture that is 264 / 266, about 0.99.
    const double tTop = (yBottom - yTop) / total;
    const double spread = (xr - xl) * 0.45;
    c.Fill(Shade(ballast, 0.85));
    {
        const P a = at(xl - spread, 0), b = at(xr + spread, 0), d = at(xl - spread, tTop), e = at(xr + spread, tTop);
        c.Poly({a, b, e, d});
    }
    c.Fill(ballast);
    {
        const P a = at(xl - spread * 0.6, 0), b = at(xr + spread * 0.6, 0);
        const P d = at(xl - spread * 0.6, tTop), e = at(xr + spread * 0.6, tTop);
        c.Poly({a, b, e, d});
    }
    // Sleepers: equal spacing on the ground, closer and closer on the picture.
    c.Fill(kSleeper);
    for (int i = 0; i < 60; ++i) {
        // Distance along the ground: a sleeper covers 0.45 of each 0.9 step, so sleeper and gap
        // are equal before the perspective is applied.
        const double d0 = i * 0.9, d1 = d0 + 0.45;
        // Turns ground distance into t, approaching 1 but not reaching it. The first two sleepers
        // start at t = 0 and 0.126, the eleventh and twelfth at 0.590 and 0.613, so they crowd
        // together with distance.
        const double t0 = 1 - 1 / (1 + d0 * 0.16), t1 = 1 - 1 / (1 + d1 * 0.16);
        if (t1 > tTop)
            break;
        const double over = (xr - xl) * 0.22;
        const P a = at(xl - over, t0), b = at(xr + over, t0), e = at(xr + over, t1), d = at(xl - over, t1);
        c.Poly({a, b, e, d});
    }
    // Rails: a dark side and a bright top.
    const double w = (xr - xl) * 0.05;
    for (double x : {xl, xr}) {
        c.Fill(kSteelDark);
        // The rail is 2w wide at the front and narrows with the perspective. The bright strip
        // takes its left 40 percent, from -w to -0.2w.
        c.Poly({at(x - w, 0), at(x + w, 0), at(x + w, tTop), at(x - w, tTop)});
        c.Fill(Rgb(226, 226, 232));
        c.Poly({at(x - w, 0), at(x - w * 0.2, 0), at(x - w * 0.2, tTop), at(x - w, tTop)});
    }
}

// ---- Rolling stock (facing right, rail top at y = 0, 1 unit = 1 pixel at scale 1) ----

void SpokedWheel(Canvas& c, double cx, double cy, double r, Color centre, double crankAngle, int spokes = 14)
{
    // Rings are made by painting ever smaller full discs: the steel tyre stays visible only
    // between 0.88 and 0.93 of the radius. The order of the discs therefore matters.
    c.Fill(kBlack);
    c.Circle(cx, cy, r);
    c.Fill(Shade(kSteel, 0.8));
    c.Circle(cx, cy, r * 0.93);
    c.Fill(kBlack);
    c.Circle(cx, cy, r * 0.88);
    c.Fill(centre);
    c.Circle(cx, cy, r * 0.8);
    c.Fill(kBlack);
    c.Circle(cx, cy, r * 0.62);
    c.Fill(centre);
    c.Circle(cx, cy, r * 0.58);
    // The width is at least 1 in wheel units; the placement scales it again when the pen is set.
    c.Pen(Shade(centre, 0.55), std::max(1.0, r * 0.07));
    for (int i = 0; i < spokes; ++i) {
        const double a = 2 * kPi * i / spokes;
        c.Segment(cx + std::cos(a) * r * 0.2, cy + std::sin(a) * r * 0.2, cx + std::cos(a) * r * 0.8,
                  cy + std::sin(a) * r * 0.8);
    }
    c.Fill(kBlack);
    c.Circle(cx, cy, r * 0.2);
    c.Fill(kSteel);
    c.Circle(cx, cy, r * 0.1);
    // Carrying wheels pass -1001 to say they have no crank; an ordinary angle in degrees is far
    // above the limit.
    if (crankAngle > -1000) {
        c.Fill(kBlack);
        const double a = crankAngle * kPi / 180;
        // The counterweight sits opposite the crank pin, 50 degrees to each side: for a crank at
        // -35 it runs from 95 to 195.
        c.Chord(cx, cy, r * 0.78, r * 0.78, crankAngle + 180 - 50, crankAngle + 180 + 50);
        c.Fill(kSteel);
        // Uses the same 0.42 of the radius as Crank, so the pin drawn here and the rod ends
        // computed there coincide. Change both together.
        c.Circle(cx + std::cos(a) * r * 0.42, cy - std::sin(a) * r * 0.42, r * 0.1);
    }
}

P Crank(double cx, double cy, double r, double angle)
{
    // Degrees run anticlockwise with y downwards, hence the minus below. A driver at (130, -31)
    // with radius 31 and angle -35 has its pin at about (140.7, -23.5), to the lower right.
    const double a = angle * kPi / 180;
    return {cx + std::cos(a) * r * 0.42, cy - std::sin(a) * r * 0.42};
}

// A steam locomotive, 0 (back of the cab) to 352 (tip of the pilot).
void Locomotive(Canvas& c, double x, double y, double s, Color body = kLocoGreen, const std::string& number = "1501",
                bool mirror = false)
{
    // From here x runs from the back of the cab to the pilot, and heights are negative numbers
    // above the rail. When mirrored, the engine extends to the left of x instead.
    c.Push(x, y, s, mirror);
    // One angle serves all three drivers, which keeps their pins level and the coupling rod
    // horizontal.
    const double crank = -35;
    // Dome and safety valves first: the boiler covers their lower halves.
    c.Outline(kBrass, Shade(kBrass, 0.6), 1);
    c.Ellipse(216, -140, 16, 19);
    c.Fill(Shade(kBrass, 1.2));
    c.Ellipse(211, -150, 5, 5);
    c.Outline(kBrass, Shade(kBrass, 0.6), 1);
    c.Rect(120, -154, 132, -138);
    c.Ellipse(126, -155, 6, 3);
    c.Fill(kBlack);
    c.Rect(186, -148, 190, -138);  // sand dome pipe
    c.Outline(body, Shade(body, 0.6), 1);
    c.Ellipse(250, -140, 11, 12);
    // Chimney.
    c.Fill(kBlack);
    c.Poly({{296, -140}, {298, -170}, {312, -170}, {314, -140}});
    c.Rect(292, -178, 318, -168);
    c.Fill(Rgb(70, 70, 76));
    c.Rect(294, -178, 300, -170);
    // Boiler: lighter towards the top, a dark underside.
    c.Bands(95, -141, 287, -72, Shade(body, 1.35), Shade(body, 0.7), 12);
    c.Fill(Shade(body, 1.5));
    c.Rect(95, -134, 287, -130);
    // Brass bands and the hand rail.
    c.Fill(kBrass);
    for (double bx : {128.0, 170.0, 240.0, 280.0})
        c.Rect(bx, -141, bx + 3, -72);
    c.Pen(kSteel, 1.6);
    c.Segment(100, -116, 288, -116);
    c.Fill(kSteel);
    for (double hx : {130.0, 180.0, 230.0, 275.0})
        c.Circle(hx, -116, 1.8);
    // Smokebox with its front ring.
    c.Fill(kSmokebox);
    // Starts at 285 while the boiler ends at 287, so the overlap hides the joint. The cab does the
    // same at the other end, covering the boiler from 95 to 100.
    c.RoundRect(285, -144, 324, -70, 8);
    c.Fill(Shade(kSmokebox, 1.5));
    c.Rect(286, -138, 322, -134);
    c.Fill(kBlack);
    c.Rect(318, -144, 326, -70);
    // Head lamp.
    c.Fill(kBlack);
    c.Rect(314, -160, 332, -146);
    c.Fill(kWindowGlow);
    c.Ellipse(332, -153, 3, 6);
    // Cab: side sheet, lining, window, roof, number plate.
    c.Fill(body);
    c.Rect(20, -194, 100, -72);
    c.Fill(Shade(body, 0.78));
    c.Rect(20, -194, 26, -72);
    c.Pen(kGold, 1.2);
    // Without this the lining would be filled with the last brush; only its gold outline is wanted
    // over the side sheet.
    c.NoBrush();
    c.RoundRect(30, -130, 92, -80, 5);
    c.Outline(kWindowGlow, kBlack, 2);
    c.RoundRect(36, -180, 84, -140, 6);
    c.Pen(kBlack, 2);
    c.Segment(60, -180, 60, -140);
    c.Fill(kBlack);
    c.Poly({{12, -192}, {108, -192}, {104, -202}, {16, -202}});
    c.Fill(Shade(kBlack, 2.4));
    c.Rect(14, -194, 106, -191);
    c.Outline(kBrass, Shade(kBrass, 0.6), 1);
    c.RoundRect(42, -116, 82, -96, 3);
    // A mirrored placement moves the reference point but does not turn the letters round, so the
    // number stays readable on an engine facing left. Centred alignment keeps it on the plate
    // either way.
    c.Text(62, -106, number, 13, kBlack, TA_CENTER | TA_BASELINE, FW_BOLD, "Arial");
    c.Outline(kBrass, Shade(kBrass, 0.6), 0.8);
    c.Rect(100, -166, 105, -146);  // whistle
    c.Ellipse(102.5, -167, 4, 3);
    // Running board with red valance.
    c.Fill(kBlack);
    c.Rect(12, -74, 330, -66);
    c.Fill(kRed);
    c.Rect(100, -66, 284, -60);
    // Wheels: trailing, drivers, leading.
    SpokedWheel(c, 58, -18, 18, kRed, -1001, 10);
    // The wheel centres lie one radius above the rail: 31 for the drivers, 18 and 16 for the
    // others. A new radius needs a matching y.
    const double drivers[] = {130, 195, 260};
    for (double dx : drivers)
        SpokedWheel(c, dx, -31, 31, kRed, crank);
    SpokedWheel(c, 312, -16, 16, kRed, -1001, 10);
    // Coupling rod between the crank pins, connecting rod from the crosshead to the middle driver.
    const P pin0 = Crank(drivers[0], -31, 31, crank), pin2 = Crank(drivers[2], -31, 31, crank);
    const P pin1 = Crank(drivers[1], -31, 31, crank);
    c.Outline(kSteel, Shade(kSteel, 0.55), 1);
    // pin0 and pin2 have the same height, so a plain rounded box 7 units deep will do for the rod;
    // it reaches 5 units past each pin.
    c.RoundRect(pin0.x - 5, pin0.y - 3.5, pin2.x + 5, pin2.y + 3.5, 3.5);
    // The crosshead end of the connecting rod, midway between the two slide bars drawn below at
    // -56 and -46.
    const P cross{262, -51};
    const double dx = pin1.x - cross.x, dy = pin1.y - cross.y, len = std::sqrt(dx * dx + dy * dy);
    // A vector at right angles to the rod, 3.2 long, added on one side and taken off on the other
    // to make a bar 6.4 thick. Here the rod runs by about (-56.3, 27.5), which gives (-1.4, -2.9).
    const double nx = -dy / len * 3.2, ny = dx / len * 3.2;
    c.Poly({{cross.x + nx, cross.y + ny},
            {pin1.x + nx, pin1.y + ny},
            {pin1.x - nx, pin1.y - ny},
            {cross.x - nx, cross.y - ny}});
    c.Fill(kSteel);
    for (const P& p : {pin0, pin1, pin2})
        c.Circle(p.x, p.y, 3.2);
    // Slide bars, crosshead and cylinder.
    c.Fill(Shade(kSteel, 0.9));
    c.Rect(248, -56, 292, -53);
    c.Rect(248, -49, 292, -46);
    c.Fill(kSteelDark);
    c.Rect(256, -55, 270, -47);
    c.Fill(kBlack);
    c.RoundRect(286, -66, 334, -36, 4);
    c.Fill(Shade(body, 0.9));
    c.Rect(290, -62, 330, -40);
    c.Fill(kBrass);
    c.Rect(290, -62, 293, -40);
    c.Rect(327, -62, 330, -40);
    // Buffer beam, buffers and the pilot.
    c.Fill(kRed);
    c.Rect(324, -82, 336, -52);
    c.Fill(kBlack);
    c.Rect(336, -76, 344, -70);
    c.Rect(343, -79, 346, -67);
    c.Outline(kRed, kBlack, 1.2);
    c.Poly({{322, -52}, {334, -52}, {356, -4}, {322, -4}});
    c.Pen(kBlack, 1.4);
    for (int i = 1; i < 5; ++i)
        c.Segment(322 + i * 4, -52, 322 + i * 4 + i * 4.4, -4);
    c.Pop();
}

// The tender, 0 to 134 long.
void Tender(Canvas& c, double x, double y, double s, Color body = kLocoGreen, bool mirror = false)
{
    c.Push(x, y, s, mirror);
    // Coal.
    c.Fill(Rgb(34, 34, 38));
    // The flat lower edge of the coal ends at -150 and is hidden by the tank rim, which is painted
    // later from -156 to -150.
    c.Poly({{6, -150}, {18, -166}, {40, -172}, {62, -165}, {80, -174}, {104, -168}, {124, -156}, {128, -150}});
    c.Fill(Rgb(70, 70, 78));
    for (const P& p : std::vector<P>{{30, -166}, {52, -164}, {78, -170}, {98, -163}, {116, -158}})
        c.Ellipse(p.x, p.y, 4, 2);
    // Tank with lining and lettering.
    c.Bands(2, -152, 132, -66, Shade(body, 1.18), Shade(body, 0.78), 8);
    c.Fill(kBlack);
    c.Rect(0, -156, 134, -150);
    c.Pen(kGold, 1.2);
    c.NoBrush();
    c.RoundRect(10, -144, 124, -76, 6);
    c.Text(67, -103, "KESTROVA", 15, kGold, TA_CENTER | TA_BASELINE, FW_BOLD, "Times New Roman");
    // Frame, axle boxes, wheels, buffers.
    c.Fill(kBlack);
    c.Rect(-4, -68, 138, -58);
    c.Rect(-10, -66, 0, -60);
    c.Rect(-12, -69, -9, -57);
    for (double wx : {26.0, 67.0, 108.0}) {
        // The wheels come before the axle boxes and the frame beam, which cover their upper parts.
        SpokedWheel(c, wx, -17, 17, kRed, -1001, 10);
        c.Fill(kBlack);
        c.Rect(wx - 6, -40, wx + 6, -28);
    }
    c.Fill(kBlack);
    c.Rect(4, -46, 130, -40);
    c.Pop();
}

void Truck(Canvas& c, double cx)
{
    // Works in the units of the car, so it has to be called between that car's Push and Pop. Cars
    // draw their trucks first, and the frame then covers the tops.
    c.Fill(kBlack);
    c.Poly({{cx - 38, -34}, {cx + 38, -34}, {cx + 32, -20}, {cx - 32, -20}});
    // Wheels of radius 14 stand 21 to each side of the centre, which leaves a gap of 14 between
    // them.
    for (double wx : {cx - 21, cx + 21}) {
        c.Fill(kBlack);
        c.Circle(wx, -14, 14);
        c.Fill(Rgb(70, 70, 76));
        c.Circle(wx, -14, 11.5);
        c.Fill(kBlack);
        c.Circle(wx, -14, 4);
    }
    c.Fill(Rgb(60, 60, 66));
    c.Rect(cx - 8, -36, cx + 8, -22);
    c.Pen(kSteel, 1.2);
    for (int i = -1; i <= 1; ++i)
        c.Segment(cx - 5, -33 + (i + 1) * 4.5, cx + 5, -33 + (i + 1) * 4.5);
}

void Couplers(Canvas& c, double x0, double x1)
{
    // The coupler heads reach 15 units beyond x0 and x1. The distances between cars in the scenes
    // have to allow for that.
    c.Fill(kBlack);
    c.Rect(x0 - 12, -44, x0 + 2, -36);
    c.Rect(x0 - 15, -46, x0 - 11, -34);
    c.Rect(x1 - 2, -44, x1 + 12, -36);
    c.Rect(x1 + 11, -46, x1 + 15, -34);
}

// A boxcar, 0 to 300 long.
void Boxcar(Canvas& c, double x, double y, double s, Color body, const std::string& road, const std::string& number)
{
    c.Push(x, y, s);
    Truck(c, 56);
    Truck(c, 244);
    c.Fill(kBlack);
    c.Rect(8, -46, 292, -36);
    Couplers(c, 8, 292);
    // Body with ribs.
    c.Bands(10, -172, 290, -44, Shade(body, 1.12), Shade(body, 0.86), 6);
    // Ribs stand every 19 units. Those that would fall behind the door, at 117, 136, 155 and 174,
    // are left out, so the nearest ones are at 98 and 193.
    for (double rx = 22; rx < 288; rx += 19) {
        if (rx > 112 && rx < 188)
            continue;
        // A dark strip 3 wide with a light one on its left edge makes the rib look raised.
        c.Fill(Shade(body, 0.7));
        c.Rect(rx, -170, rx + 3, -46);
        c.Fill(Shade(body, 1.3));
        c.Rect(rx, -170, rx + 1, -46);
    }
    // Door on its rails.
    c.Fill(Shade(body, 0.9));
    c.Rect(116, -166, 184, -48);
    c.Pen(Shade(body, 0.6), 1.5);
    // The two door panels are outlines; with a brush they would cover the shaded door.
    c.NoBrush();
    c.Rect(120, -160, 180, -108);
    c.Rect(120, -104, 180, -54);
    c.Fill(kBlack);
    c.Rect(108, -170, 192, -166);
    c.Rect(108, -48, 192, -45);
    c.Fill(kSteel);
    c.Rect(174, -116, 178, -96);
    // Roof and running board.
    c.Fill(Rgb(60, 58, 58));
    c.Rect(4, -178, 296, -170);
    c.Fill(Rgb(120, 92, 60));
    c.Rect(14, -183, 286, -178);
    // Ladders at both ends.
    c.Pen(kWhite, 1.2);
    for (double lx : {16.0, 276.0}) {
        c.Segment(lx, -166, lx, -60);
        c.Segment(lx + 8, -166, lx + 8, -60);
        for (double ly = -160; ly <= -66; ly += 12)
            c.Segment(lx, ly, lx + 8, ly);
    }
    // Lettering and herald.
    c.Text(66, -128, road, 15, kWhite, TA_CENTER | TA_BASELINE, FW_BOLD, "Arial");
    c.Text(66, -108, number, 12, kWhite, TA_CENTER | TA_BASELINE, FW_NORMAL, "Arial");
    c.Text(66, -70, "CAPY 80000", 7, kWhite, TA_CENTER | TA_BASELINE, FW_NORMAL, "Arial");
    c.Outline(body, kWhite, 2);
    c.Circle(234, -112, 22);
    c.Text(234, -103, "K", 24, kWhite, TA_CENTER | TA_BASELINE, FW_BOLD, "Times New Roman");
    c.Pop();
}

// A tank car, 0 to 270 long.
void TankCar(Canvas& c, double x, double y, double s, Color tank, const std::string& text)
{
    c.Push(x, y, s);
    Truck(c, 52);
    Truck(c, 218);
    c.Fill(kBlack);
    c.Rect(6, -46, 264, -36);
    Couplers(c, 6, 264);
    c.Fill(Shade(tank, 0.85));
    // The foot of the dome runs down to -126, below the barrel's top at -132, so the barrel
    // painted next closes the joint.
    c.Rect(118, -150, 152, -126);
    c.Fill(tank);
    c.Ellipse(135, -152, 19, 5);
    // The barrel is a flat box; light bands at the top and dark ones below make it look round.
    c.Bands(12, -132, 258, -50, Shade(tank, 1.6), Shade(tank, 0.8), 10);
    c.Fill(Shade(tank, 0.8));
    // The end ellipses span -91 plus or minus 41, exactly the barrel's height from -132 to -50,
    // and so round off its square ends.
    c.Ellipse(16, -91, 10, 41);
    c.Ellipse(254, -91, 10, 41);
    c.Fill(Shade(tank, 1.2));
    c.Ellipse(14, -91, 8, 39);
    c.Ellipse(256, -91, 8, 39);
    c.Pen(kSteel, 1.2);
    c.Segment(20, -112, 250, -112);
    c.Fill(kBlack);
    c.Rect(10, -50, 260, -46);
    c.Text(135, -82, text, 14, kWhite, TA_CENTER | TA_BASELINE, FW_BOLD, "Arial");
    c.Pop();
}

// A caboose, 0 to 220 long.
void Caboose(Canvas& c, double x, double y, double s, Color body)
{
    c.Push(x, y, s);
    Truck(c, 50);
    Truck(c, 170);
    c.Fill(kBlack);
    c.Rect(0, -46, 220, -36);
    Couplers(c, 0, 220);
    // Cupola.
    c.Fill(Shade(body, 0.9));
    // Goes down to -140, into the height of the main roof, which is drawn later and hides its
    // lower edge.
    c.Rect(80, -176, 140, -140);
    c.Fill(kBlack);
    c.Rect(76, -180, 144, -175);
    c.Outline(kWindowGlow, kBlack, 1.5);
    c.Rect(88, -170, 104, -150);
    c.Rect(116, -170, 132, -150);
    // Body, roof, windows, end platforms.
    c.Bands(18, -142, 202, -46, Shade(body, 1.15), Shade(body, 0.85), 6);
    c.Fill(kBlack);
    c.Rect(12, -146, 208, -140);
    c.Outline(kWindowGlow, kBlack, 1.5);
    for (double wx : {38.0, 72.0, 148.0, 182.0 - 12})
        c.RoundRect(wx, -126, wx + 20, -100, 3);
    c.Pen(kGold, 1);
    c.NoBrush();
    c.Rect(24, -90, 196, -56);
    c.Text(110, -66, "KESTROVA", 13, kGold, TA_CENTER | TA_BASELINE, FW_BOLD, "Arial");
    c.Pen(kBlack, 1.6);
    for (double px : {2.0, 218.0}) {
        c.Segment(px, -46, px, -96);
        // The rails run inwards from each end post: from 2 to 18 on the left and from 218 to 202
        // on the right, where the body begins.
        c.Segment(px, -96, px + (px < 100 ? 16 : -16), -96);
        c.Segment(px, -72, px + (px < 100 ? 16 : -16), -72);
    }
    c.Fill(kWhite);
    c.Circle(8, -56, 3);
    c.Pop();
}

// A passenger coach, 0 to 300 long.
void Coach(Canvas& c, double x, double y, double s, Color lower, Color upper)
{
    c.Push(x, y, s);
    Truck(c, 50);
    Truck(c, 250);
    c.Fill(kBlack);
    c.Rect(6, -48, 294, -38);
    Couplers(c, 6, 294);
    c.Fill(Rgb(70, 66, 66));
    // The upper half of a wide, flat ellipse makes the curved roof. Its straight edge at -160 is
    // covered by the body, which starts at -162.
    c.Chord(150, -160, 148, 24, 0, 180);
    c.Fill(upper);
    c.Rect(6, -162, 294, -112);
    c.Fill(lower);
    c.Rect(6, -112, 294, -46);
    c.Fill(kGold);
    c.Rect(6, -114, 294, -111);
    c.Outline(kWindowGlow, Shade(upper, 0.6), 1.2);
    // Eight windows 24 wide at a pitch of 34, from 22 up to 284, inside the body's 6 to 294.
    for (int i = 0; i < 8; ++i)
        c.RoundRect(22 + i * 34, -152, 46 + i * 34, -122, 4);
    c.Fill(Shade(lower, 0.85));
    c.Rect(8, -104, 20, -50);
    c.Rect(280, -104, 292, -50);
    c.Text(150, -76, "KESTROVA", 14, kGold, TA_CENTER | TA_BASELINE, FW_BOLD, "Times New Roman");
    c.Pop();
}

// A semaphore signal on a post `h` high from (x, base); the arm raised when `clear`.
void Semaphore(Canvas& c, double x, double base, double h, bool clear, double s = 1)
{
    // Half the width of the post; the cap, the foot and the ladder are measured from it.
    const double w = 5 * s;
    // Post with its finial and foot.
    c.Fill(Rgb(236, 236, 230));
    c.Rect(x - w, base - h, x + w, base);
    c.Fill(Rgb(180, 180, 174));
    c.Rect(x + w * 0.3, base - h, x + w, base);
    c.Fill(kBlack);
    c.Rect(x - w * 1.8, base - h * 0.12, x + w * 1.8, base);
    c.Poly({{x - w * 1.4, base - h}, {x, base - h - 9 * s}, {x + w * 1.4, base - h}});
    c.Rect(x - w * 1.6, base - h - 1 * s, x + w * 1.6, base - h + 2 * s);
    // Ladder.
    c.Pen(kBlack, 1 * s);
    const double lx = x + w + 4 * s;
    c.Segment(lx, base, lx, base - h * 0.8);
    c.Segment(lx + 6 * s, base, lx + 6 * s, base - h * 0.8);
    for (double ly = base - 8 * s; ly > base - h * 0.8; ly -= 9 * s)
        c.Segment(lx, ly, lx + 6 * s, ly);
    // Lamp.
    const double ay = base - h * 0.86;
    c.Fill(kBlack);
    c.Rect(x + w, ay - 8 * s, x + w + 9 * s, ay + 8 * s);
    c.Fill(Rgb(255, 246, 200));
    c.Circle(x + w + 9 * s, ay, 3 * s);
    // Arm: pivot on the post, red with a white band, pointing left.
    const double a = clear ? 45 * kPi / 180 : 0;
    // Turns a point about the pivot at (x, ay), with px to the right and py upwards. At 45 degrees
    // a tip 60 units to the left ends up 42.4 to the left and 42.4 higher, so the arm rises. At 0
    // the point stays where it is.
    auto rot = [&](double px, double py) {
        return P{x + px * std::cos(a) + py * std::sin(a), ay - (-px * std::sin(a) + py * std::cos(a))};
    };
    // (px along the arm towards the left, py upwards)
    auto arm = [&](double from, double to, double lo, double hi) {
        c.Poly({rot(-from * s, lo * s), rot(-to * s, lo * s), rot(-to * s, hi * s), rot(-from * s, hi * s)});
    };
    c.Fill(kBlack);
    // A slightly larger black shape under the red one serves as the border, since the pen is off:
    // 2 units longer at each end and 1.5 wider on each side. Negative distances lie to the right
    // of the pivot.
    arm(-2, 62, -6, 6);
    c.Fill(Rgb(210, 30, 30));
    arm(0, 60, -4.5, 4.5);
    c.Fill(kWhite);
    arm(46, 52, -4.5, 4.5);
    // Spectacle with its red and green glasses.
    c.Fill(kBlack);
    arm(-14, 0, -14, 4);
    const P red = rot(-7 * s, -4 * s);
    c.Fill(Rgb(230, 60, 50));
    c.Circle(red.x, red.y, 3.5 * s);
    c.Fill(kBlack);
    c.Circle(x, ay, 2.5 * s);
}

void Fence(Canvas& c, double x0, double x1, double y, double h, Color col)
{
    c.Pen(col, 1.4);
    c.Segment(x0, y - h * 0.7, x1, y - h * 0.7);
    c.Segment(x0, y - h * 0.3, x1, y - h * 0.3);
    c.Fill(col);
    // Posts stand every 18 pixels from x0; unless the length is a multiple of 18, the rails run on
    // past the last post.
    for (double x = x0; x <= x1; x += 18)
        c.Rect(x - 1.5, y - h, x + 1.5, y);
}

void TelegraphPoles(Canvas& c, double x0, double x1, double y, double h, double spacing)
{
    // The spacing must be positive, or the loop would not end. Poles stand at x0 and at each
    // spacing up to x1.
    for (double x = x0; x <= x1; x += spacing) {
        c.Fill(Rgb(96, 74, 52));
        c.Rect(x - 2, y - h, x + 2, y);
        c.Rect(x - 12, y - h + 6, x + 12, y - h + 9);
        // A wire is drawn only if another pole follows. With x0 equal to x1, as in the sunset
        // picture, there is one pole without wires.
        if (x + spacing <= x1) {
            c.Pen(Rgb(60, 60, 60), 0.8);
            c.NoBrush();
            for (double ox : {-10.0, 10.0}) {
                std::vector<P> wire;
                for (int i = 0; i <= 10; ++i) {
                    const double t = i / 10.0;
                    // Half a sine wave makes the wire sag: 0 at both poles and 6 pixels in the
                    // middle.
                    wire.push_back({x + ox + spacing * t, y - h + 6 + std::sin(t * kPi) * 6});
                }
                c.Line(wire);
            }
        }
    }
}

// ---- The pictures ----

// Sunday, and the splash: a semaphore at sunset, the line running off to the hills where a train
// is coming.
void SunsetSignal(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double horizon = h * 0.55;
    c.Gradient(0, 0, w, horizon + 2,
               {{0, Rgb(40, 44, 110)}, {0.5, Rgb(150, 80, 124)}, {0.8, Rgb(232, 132, 104)}, {1, Rgb(252, 184, 96)}},
               48);
    // The glow starts at the sun's radius of 26 and spreads to 120, flattened to 84 in height. The
    // disc is painted over its middle, and the hills then cover the lower part.
    c.Rings(w * 0.34, horizon - 6, 26, 120, Rgb(255, 232, 150), Rgb(246, 160, 96), 12, 0.7);
    c.Fill(Rgb(255, 246, 210));
    c.Circle(w * 0.34, horizon - 6, 26);
    Cloud(c, w * 0.72, horizon * 0.32, 1.3, Rgb(236, 150, 140), Rgb(170, 96, 124));
    Cloud(c, w * 0.18, horizon * 0.2, 0.9, Rgb(220, 140, 150), Rgb(150, 86, 124));
    Cloud(c, w * 0.6, horizon * 0.62, 0.8, Rgb(252, 196, 140), Rgb(222, 150, 120));
    Hills(c, horizon - 10, 14, 260, 0.6, Rgb(120, 86, 120), h);
    Hills(c, horizon + 4, 9, 180, 2.1, Rgb(86, 70, 96), h);
    c.Bands(0, horizon + 8, w, h, Rgb(70, 96, 60), Rgb(44, 84, 36), 16);
    // The line coming towards us, a train far away on it.
    const P vanish{w * 0.46, horizon + 8};
    // The front edge lies 4 pixels below the picture, so the cut end of the track is not seen. The
    // vanishing point is on the upper edge of the field.
    TrackPerspective(c, vanish, w * 0.08, w * 0.68, h + 4, horizon + 10, Rgb(120, 104, 96));
    Smoke(c, w * 0.462, horizon - 4, 0.36, 16, 7, Rgb(90, 80, 90), Rgb(220, 190, 190));
    c.Fill(kBlack);
    // The distant train is a dark block with a lamp, centred on 0.46 of the width like the
    // vanishing point, so it stands on the track.
    c.Rect(w * 0.44, horizon - 2, w * 0.48, horizon + 10);
    c.Fill(Rgb(255, 240, 170));
    c.Circle(w * 0.46, horizon + 4, 2.5);
    // Fields and trees at the sides.
    for (int i = 0; i < 5; ++i)
        Pine(c, w * (0.02 + i * 0.05), horizon + 16 + i * 4, 40 + i * 8, Rgb(36, 70, 40));
    Tree(c, w * 0.9, horizon + 40, 70, Rgb(52, 96, 44));
    Tree(c, w * 0.78, horizon + 18, 36, Rgb(60, 100, 50));
    TelegraphPoles(c, w * 0.6, w * 0.6, horizon + 30, 40, 100);
    Fence(c, w * 0.7, w, h * 0.74, 14, Rgb(110, 80, 56));
    // The signal in the foreground, lit, arm raised.
    Semaphore(c, w * 0.86, h * 0.97, h * 0.62, true, 1.6);
}

// Monday, and the locomotive forms: a locomotive and tender on the line.
void LocomotivePicture(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double rail = h * 0.83;
    Sky(c, 0, rail, Rgb(88, 146, 214), Rgb(214, 232, 244));
    Cloud(c, w * 0.15, h * 0.15, 1.2);
    Cloud(c, w * 0.56, h * 0.09, 0.9);
    Cloud(c, w * 0.86, h * 0.22, 1.1);
    Hills(c, h * 0.62, 18, 340, 0.3, Rgb(150, 178, 196), rail);
    Hills(c, h * 0.7, 12, 240, 1.9, Rgb(118, 160, 96), rail);
    for (int i = 0; i < 8; ++i)
        Tree(c, w * (0.04 + i * 0.13) + (i % 2) * 18, h * 0.74, 40 + (i % 3) * 10, Rgb(60, 116, 52));
    // The field starts 8 pixels above the foot of the trees at this height of 400, so it covers
    // the ends of their trunks and the lower part of the hills.
    c.Bands(0, h * 0.72, w, h, Rgb(118, 170, 80), Rgb(82, 136, 56), 8);
    TelegraphPoles(c, 30, w, rail - 6, 110, 200);
    TrackSide(c, 0, w, rail, 1.3);
    // Tender and locomotive coupled: 480 units, centred.
    const double s = w * 0.82 / 480.0;
    // The locomotive starts 124 units along and is 356 long, together 480. At a width of 840 the
    // scale is 1.435 and the train starts at 75.6.
    const double x = (w - 480 * s) / 2;
    // In locomotive units the chimney is centred at 305 and its top is at -178. The smoke is drawn
    // before the engine, so the lowest puff lies behind the chimney; the drift is negative because
    // the engine faces right.
    Smoke(c, x + 124 * s + 305 * s, rail - 178 * s, s * 0.8, -26, 7);
    Tender(c, x, rail, s);
    // The offset is 124 although the tender is 134 long: the engine's running board starts at 12,
    // so the two bodies close up. Drawn last, the engine covers the joint.
    Locomotive(c, x + 124 * s, rail, s);
}

// Saturday, and the rolling-stock forms: a boxcar with a tank car behind it.
void RollingStockPicture(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double rail = h * 0.84;
    Sky(c, 0, rail, Rgb(104, 158, 210), Rgb(234, 230, 214));
    Cloud(c, w * 0.3, h * 0.12, 1.0);
    Cloud(c, w * 0.8, h * 0.18, 1.3);
    Hills(c, h * 0.6, 16, 300, 1.2, Rgb(178, 160, 140), rail);
    Hills(c, h * 0.68, 10, 200, 0.2, Rgb(198, 178, 120), rail);
    // A grain elevator behind the siding.
    c.Fill(Rgb(206, 200, 188));
    // Four silos, each 32 wide at a pitch of 34. Their feet at 0.76 of the height are covered by
    // the field, which starts at 0.74.
    for (int i = 0; i < 4; ++i)
        c.RoundRect(w * 0.04 + i * 34, h * 0.22, w * 0.04 + i * 34 + 32, h * 0.76, 12);
    c.Fill(Rgb(176, 170, 160));
    c.Rect(w * 0.04 + 20, h * 0.12, w * 0.04 + 100, h * 0.24);
    c.Fill(Rgb(150, 144, 136));
    c.Poly({{w * 0.04 + 16, h * 0.12}, {w * 0.04 + 60, h * 0.06}, {w * 0.04 + 104, h * 0.12}});
    c.Bands(0, h * 0.74, w, h, Rgb(196, 180, 112), Rgb(150, 140, 90), 6);
    TrackSide(c, 0, w, rail, 1.3);
    // Boxcar (300) and tank car (270) coupled: 590 units, centred.
    const double s = w * 0.86 / 590.0;
    // 590 is the tank car's offset of 320 plus its length of 270; at a width of 840 that gives a
    // scale of about 1.22 and equal margins of 58.8.
    const double x = (w - 590 * s) / 2;
    TankCar(c, x + 320 * s, rail, s, Rgb(40, 42, 48), "KESTROVA OIL");
    Boxcar(c, x, rail, s, Rgb(150, 54, 36), "KESTROVA", "KSR 2041");
}

// The full train set: locomotive, tender, boxcar, tank car and caboose across the country.
void TrainSetPicture(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double rail = h * 0.82;
    Sky(c, 0, rail, Rgb(120, 170, 226), Rgb(226, 238, 246));
    Cloud(c, w * 0.12, h * 0.16, 0.8);
    Cloud(c, w * 0.5, h * 0.1, 1.0);
    Cloud(c, w * 0.9, h * 0.14, 0.7);
    Hills(c, h * 0.5, 26, 420, 2.5, Rgb(150, 176, 200), rail);
    Hills(c, h * 0.6, 16, 260, 0.9, Rgb(110, 160, 90), rail);
    for (int i = 0; i < 12; ++i)
        Pine(c, w * (0.02 + i * 0.085), h * 0.7 + (i % 3) * 3, 34 + (i % 4) * 8, Rgb(44, 100, 56));
    c.Bands(0, h * 0.68, w, h, Rgb(124, 178, 84), Rgb(88, 140, 60), 8);
    TrackSide(c, 0, w, rail, 1.0);
    // Caboose, tank car, boxcar, tender and locomotive: about 1350 units.
    const double s = w * 0.96 / 1350.0;
    // Moves along the train from the rear. Each step is the distance in vehicle units from one
    // origin to the next, times the scale.
    double x = w * 0.02;
    Caboose(c, x, rail, s, Rgb(186, 40, 36));
    x += 236 * s;
    TankCar(c, x, rail, s, Rgb(200, 200, 206), "KESTROVA");
    // The tank car's coupler reaches 279 and the boxcar's starts at 286 - 7 = 279, so the two
    // heads just meet. Changing a car's length means changing its step too.
    x += 286 * s;
    Boxcar(c, x, rail, s, Rgb(44, 86, 150), "KESTROVA", "KSR 3310");
    x += 318 * s;
    Tender(c, x + 12 * s, rail, s);
    // 136 is the tender's 12 plus the usual 124 to the engine; 305 and -178 are again the top of
    // the chimney. The steps and the engine add up to 236 + 286 + 318 + 136 + 356 = 1332 units.
    Smoke(c, x + 136 * s + 305 * s, rail - 178 * s, s * 0.9, -20, 9);
    Locomotive(c, x + 136 * s, rail, s);
}

// Tuesday: a level crossing with its signal box, gates and a road.
void LevelCrossing(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double horizon = h * 0.5;
    Sky(c, 0, horizon + 2, Rgb(96, 150, 210), Rgb(220, 234, 242));
    Cloud(c, w * 0.2, h * 0.12, 1.1);
    Cloud(c, w * 0.66, h * 0.2, 0.8);
    Cloud(c, w * 0.9, h * 0.06, 0.9);
    Cloud(c, w * 0.45, h * 0.32, 0.6);
    Hills(c, horizon, 20, 360, 0.4, Rgb(150, 180, 160), h);
    Hills(c, horizon + 14, 12, 250, 2.2, Rgb(110, 160, 84), h);
    c.Bands(0, horizon + 20, w, h, Rgb(120, 172, 80), Rgb(86, 142, 58), 10);
    // A line of distant trees, a cottage and trees beside the road.
    for (int i = 0; i < 14; ++i)
        Tree(c, w * (0.3 + i * 0.05), horizon + 22 + (i % 2) * 2, 22 + (i % 3) * 5, Rgb(84, 130, 70));
    c.Fill(Rgb(236, 226, 200));
    c.Rect(w * 0.03, horizon + 4, w * 0.13, horizon + 44);
    c.Fill(Rgb(150, 70, 50));
    c.Poly({{w * 0.02, horizon + 6}, {w * 0.08, horizon - 18}, {w * 0.14, horizon + 6}});
    c.Fill(Rgb(120, 60, 44));
    c.Rect(w * 0.1, horizon - 20, w * 0.115, horizon - 4);
    c.Fill(Rgb(70, 90, 120));
    c.Rect(w * 0.05, horizon + 16, w * 0.07, horizon + 28);
    c.Rect(w * 0.095, horizon + 16, w * 0.115, horizon + 28);
    Tree(c, w * 0.27, horizon + 44, 60, Rgb(58, 112, 50));
    Tree(c, w * 0.33, horizon + 36, 44, Rgb(70, 124, 58));
    // The road from the front to the crossing.
    c.Fill(Rgb(126, 122, 116));
    // The road narrows from 0.32 of the width at the front to 0.04 at its far end. The line and
    // crossing are painted across it afterwards.
    c.Poly({{w * 0.3, h}, {w * 0.62, h}, {w * 0.5, horizon + 24}, {w * 0.46, horizon + 24}});
    c.Fill(Rgb(236, 230, 200));
    for (int i = 0; i < 6; ++i) {
        // Six dashes at equal steps, each 0.08 of the way long, with gaps of about the same
        // length.
        const double t0 = i / 6.0, t1 = t0 + 0.08;
        // Follows the middle of the road, from 0.46 of the width at the front to 0.48 at the far
        // end. The dashes narrow by the same share, from 6 pixels to almost nothing.
        auto cx = [&](double t) { return w * 0.46 + (w * 0.48 - w * 0.46) * t; };
        auto cy = [&](double t) { return h - (h - horizon - 24) * t; };
        c.Poly({{cx(t0) - 3 * (1 - t0), cy(t0)},
                {cx(t0) + 3 * (1 - t0), cy(t0)},
                {cx(t1) + 3 * (1 - t1), cy(t1)},
                {cx(t1) - 3 * (1 - t1), cy(t1)}});
    }
    // The line across, with its crossing.
    const double rail = h * 0.7;
    TrackSide(c, 0, w, rail, 1.2);
    c.Fill(Rgb(110, 106, 100));
    // The crossing surface hides ballast, sleepers and rail where the road passes, so the rail is
    // drawn again on top of it.
    c.Rect(w * 0.3, rail - 2, w * 0.62, rail + 14);
    c.Fill(kSteelDark);
    c.Rect(w * 0.3, rail, w * 0.62, rail + 3);
    // Signal box.
    const double bx = w * 0.68, by = rail - 18;
    c.Fill(Rgb(150, 70, 50));
    c.Rect(bx, by - 60, bx + 140, by);
    c.Pen(Rgb(120, 56, 40), 1);
    // Brick courses 8 pixels apart on the lower storey; the one at `by` itself is left out, as
    // that is the wall's foot.
    for (double yy = by - 56; yy < by; yy += 8)
        c.Segment(bx, yy, bx + 140, yy);
    c.Fill(Rgb(236, 226, 196));
    c.Rect(bx - 4, by - 130, bx + 144, by - 60);
    c.Outline(Rgb(200, 226, 240), Rgb(60, 80, 60), 2);
    // Four panes 28 wide at a pitch of 34, from 6 to 136 within the 140 of the building.
    for (int i = 0; i < 4; ++i)
        c.Rect(bx + 6 + i * 34, by - 116, bx + 34 + i * 34, by - 74);
    c.Fill(Rgb(70, 90, 70));
    c.Poly({{bx - 16, by - 128}, {bx + 156, by - 128}, {bx + 120, by - 170}, {bx + 20, by - 170}});
    c.Fill(Rgb(50, 70, 50));
    c.Rect(bx - 16, by - 130, bx + 156, by - 126);
    c.Fill(Rgb(236, 226, 196));
    c.Rect(bx + 10, by - 60, bx + 130, by - 50);
    c.Text(bx + 70, by - 52, "KESTROVA", 10, Rgb(40, 40, 40), TA_CENTER | TA_BASELINE, FW_BOLD, "Arial");
    // Outside stair up to the door.
    c.Fill(Rgb(96, 80, 60));
    // Each step goes 5 to the right and 7.5 down, so the eight of them come down the 60 pixels
    // from the upper floor to the ground.
    for (int i = 0; i < 8; ++i)
        c.Rect(bx + 140 + i * 5, by - 60 + i * 7.5, bx + 150 + i * 5, by - 56 + i * 7.5);
    c.Pen(Rgb(70, 56, 40), 2);
    c.Segment(bx + 144, by - 62, bx + 190, by);
    c.Segment(bx + 144, by - 78, bx + 190, by - 16);
    c.Segment(bx + 190, by - 16, bx + 190, by);
    // Gates closed across the road, white with red discs.
    for (const double gx : {w * 0.29, w * 0.63}) {
        // The black post is one pixel larger on each side than the white one over it, which leaves
        // a thin border.
        c.Fill(kBlack);
        c.Rect(gx - 4, rail - 60, gx + 4, rail + 10);
        c.Fill(kWhite);
        c.Rect(gx - 3, rail - 58, gx + 3, rail + 8);
    }
    c.Outline(kWhite, kBlack, 1.2);
    // Two leaves hang on the posts at 0.29 and 0.63 of the width and end at 0.455 and 0.465, so a
    // narrow gap shows in the middle.
    c.Rect(w * 0.29, rail - 50, w * 0.455, rail - 40);
    c.Rect(w * 0.465, rail - 50, w * 0.63, rail - 40);
    c.Pen(kBlack, 1);
    for (double gx = w * 0.3; gx < w * 0.45; gx += 14)
        c.Segment(gx, rail - 40, gx + 14, rail - 24);
    for (double gx = w * 0.475; gx < w * 0.62; gx += 14)
        c.Segment(gx, rail - 40, gx + 14, rail - 24);
    c.Segment(w * 0.29, rail - 24, w * 0.455, rail - 24);
    c.Segment(w * 0.465, rail - 24, w * 0.63, rail - 24);
    c.Outline(Rgb(210, 30, 30), kBlack, 1);
    c.Circle(w * 0.37, rail - 45, 9);
    c.Circle(w * 0.55, rail - 45, 9);
    // Signals either side.
    Semaphore(c, w * 0.2, rail + 6, 170, false, 1.1);
    Semaphore(c, w * 0.95, rail + 6, 150, true, 1.0);
    Fence(c, 0, w * 0.27, h * 0.93, 20, Rgb(120, 90, 60));
    Fence(c, w * 0.66, w, h * 0.93, 20, Rgb(120, 90, 60));
    for (int i = 0; i < 3; ++i)
        Tree(c, w * (0.76 + i * 0.1), h * 0.99, 80 + i * 14, Rgb(50, 104, 46));
}

// Wednesday: a stone viaduct over a river valley with a train crossing.
void Viaduct(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double deck = h * 0.42;
    Sky(c, 0, h * 0.7, Rgb(80, 140, 208), Rgb(222, 236, 246));
    Cloud(c, w * 0.12, h * 0.1, 1.0);
    Cloud(c, w * 0.45, h * 0.2, 0.7);
    Cloud(c, w * 0.82, h * 0.08, 1.2);
    Hills(c, h * 0.5, 30, 420, 1.1, Rgb(140, 168, 190), h);
    Hills(c, h * 0.62, 18, 300, 2.8, Rgb(112, 150, 110), h);
    // Valley sides, the river.
    c.Fill(Rgb(96, 146, 70));
    // Both sides run 10 pixels past the edges of the picture, so no gap shows at the border. The
    // river and the near banks are laid over their lower ends.
    c.Poly({{-10, deck + 10}, {w * 0.12, deck + 14}, {w * 0.24, h * 0.86}, {w * 0.3, h + 10}, {-10, h + 10}});
    c.Poly({{w + 10, deck + 10}, {w * 0.88, deck + 14}, {w * 0.76, h * 0.86}, {w * 0.7, h + 10}, {w + 10, h + 10}});
    c.Bands(w * 0.2, h * 0.86, w * 0.8, h, Rgb(100, 150, 196), Rgb(60, 110, 160), 6);
    c.Fill(Rgb(76, 130, 56));
    c.Poly({{-10, h * 0.84}, {w * 0.3, h * 0.88}, {w * 0.34, h + 10}, {-10, h + 10}});
    c.Poly({{w + 10, h * 0.84}, {w * 0.7, h * 0.88}, {w * 0.66, h + 10}, {w + 10, h + 10}});
    c.Pen(Rgb(200, 224, 240), 1.5);
    for (int i = 0; i < 6; ++i) {
        const double rx = w * (0.36 + i * 0.05), ry = h * (0.9 + (i % 3) * 0.03);
        c.Segment(rx, ry, rx + 16, ry);
    }
    // The viaduct: one outline of stone with the arches cut up into it from below, so that the
    // valley shows through them.
    const Color stone = Rgb(176, 154, 126), stoneDark = Rgb(136, 114, 90);
    const double x0 = w * 0.06, x1 = w * 0.94, foot = h * 0.93;
    const int arches = 7;
    // At a width of 800 an arch bay is 100.6 wide and the opening 2 x 34.2, which leaves piers of
    // about 32. The two outer piers are half as wide.
    const double span = (x1 - x0) / arches;
    const double r = span * 0.34;
    // The level where the curve begins. The crown lies r above it, so 30 pixels of stone remain
    // between arch and deck.
    const double spring = deck + 30 + r;
    auto archCentre = [&](int i) { return x0 + (i + 0.5) * span; };
    std::vector<P> outline{{x0, deck}, {x1, deck}, {x1, foot}};
    // The outline has gone along the deck and down the right end, so the arches are taken from
    // right to left; another order would make it cross itself.
    for (int i = arches - 1; i >= 0; --i) {
        const double cx = archCentre(i);
        outline.push_back({cx + r, foot});
        // Half a circle in 19 points, from the right springing over the crown at k = 9 to the left
        // one. The points before and after it carry the sides down to the foot.
        for (int k = 0; k <= 18; ++k) {
            const double a = kPi * k / 18;
            outline.push_back({cx + std::cos(a) * r, spring - std::sin(a) * r});
        }
        outline.push_back({cx - r, foot});
    }
    outline.push_back({x0, foot});
    c.Fill(stone);
    c.Poly(outline);
    // Shadowed sides of the piers, inside the arches.
    c.Fill(Shade(stone, 0.82));
    for (int i = 0; i < arches; ++i) {
        const double cx = archCentre(i);
        // A strip 7 pixels wide along the right side of each opening, from the springing down,
        // shows the depth of the pier.
        c.Rect(cx + r - 7, spring, cx + r, foot);
    }
    // Courses of stone: only where there is stone.
    c.Pen(stoneDark, 0.8);
    // Each course is drawn in pieces: `from` is where the current piece starts, and it jumps past
    // each opening the course meets.
    for (double yy = deck + 24; yy < foot; yy += 13) {
        double from = x0;
        for (int i = 0; i < arches; ++i) {
            const double cx = archCentre(i);
            // Half the opening's width at this height: r below the springing, less within the
            // curve, and -1 above the crown, where the stone is unbroken. 20 pixels above the
            // springing it is about 27.7.
            double half = -1;
            if (yy >= spring)
                half = r;
            else if (spring - yy < r)
                half = std::sqrt(r * r - (spring - yy) * (spring - yy));
            if (half > 0) {
                // Ends one pixel short of the opening and goes on one pixel beyond it, so the line
                // does not touch the edge.
                c.Segment(from, yy, cx - half - 1, yy);
                from = cx + half + 1;
            }
        }
        // The last piece, from the final opening to the right end; above the crowns it is the
        // whole line.
        c.Segment(from, yy, x1, yy);
    }
    // Arch rings, the string course under the parapet, the parapet.
    for (int i = 0; i < arches; ++i) {
        const double cx = archCentre(i);
        c.Pen(stoneDark, 1.6);
        c.NoBrush();
        c.Arc(cx, spring, r + 7, r + 7, 0, 180);
        // Nine joints at steps of 18 degrees divide the ring into ten stones; the ends at 0 and
        // 180 degrees are left out.
        for (int k = 1; k < 10; ++k) {
            const double a = kPi * k / 10;
            c.Segment(cx + std::cos(a) * r, spring - std::sin(a) * r, cx + std::cos(a) * (r + 7),
                      spring - std::sin(a) * (r + 7));
        }
    }
    c.Fill(stoneDark);
    c.Rect(x0, deck + 8, x1, deck + 13);
    c.Fill(Rgb(150, 128, 100));
    c.Rect(x0 - 4, deck - 6, x1 + 4, deck + 2);
    // Water round the feet of the piers.
    c.Fill(Rgb(84, 132, 180));
    c.Rect(w * 0.3, foot - 2, w * 0.7, foot + 3);
    // The train on the deck, small, with its smoke trailing.
    const double s = 0.34;
    // The upper edge of the parapet band just painted, so the train stands on top of it.
    const double rail = deck - 6;
    c.Fill(kBallast);
    c.Rect(x0 - 4, rail - 1, x1 + 4, rail + 1);
    c.Fill(kSteelDark);
    c.Rect(x0 - 4, rail - 1.5, x1 + 4, rail);
    double x = w * 0.18;
    Coach(c, x, rail, s, Rgb(120, 30, 30), Rgb(236, 222, 190));
    // Coaches follow every 304 units. Their couplers reach from -9 to 309, so neighbouring ones
    // overlap by 14 and no gap shows.
    x += 304 * s;
    Coach(c, x, rail, s, Rgb(120, 30, 30), Rgb(236, 222, 190));
    x += 304 * s;
    Coach(c, x, rail, s, Rgb(120, 30, 30), Rgb(236, 222, 190));
    x += 304 * s;
    Tender(c, x + 10 * s, rail, s);
    // The engine is 124 units ahead of the tender's 10, hence 134; the smoke starts at its chimney
    // and drifts back over the coaches.
    Smoke(c, x + 134 * s + 305 * s, rail - 178 * s, s * 1.4, -22, 10);
    Locomotive(c, x + 134 * s, rail, s);
    // Trees on the valley sides hide where the viaduct meets them.
    for (int i = 0; i < 2; ++i) {
        Tree(c, w * (0.015 + i * 0.035), deck + 70 + i * 30, 80 + i * 16, Rgb(56, 108, 48));
        Tree(c, w * (0.985 - i * 0.035), deck + 70 + i * 30, 80 + i * 16, Rgb(56, 108, 48));
    }
}

// Thursday: the station with its building, canopy, platform, clock and a coach at the platform.
void Station(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    const double platform = h * 0.74;
    Sky(c, 0, h * 0.7, Rgb(100, 150, 210), Rgb(226, 236, 240));
    Cloud(c, w * 0.84, h * 0.1, 1.0);
    Cloud(c, w * 0.1, h * 0.07, 0.7);
    Hills(c, h * 0.5, 20, 300, 0.8, Rgb(150, 176, 196), h);
    Tree(c, w * 0.04, h * 0.56, 90, Rgb(60, 112, 52));
    Tree(c, w * 0.96, h * 0.56, 100, Rgb(60, 112, 52));
    // Building: brick with stone dressings, slate roof, chimneys, clock.
    const double bx0 = w * 0.1, bx1 = w * 0.9, top = h * 0.24;
    c.Fill(Rgb(70, 74, 90));
    // The chimneys come before the roof, whose slope covers their lower ends.
    c.Rect(w * 0.2, top - 58, w * 0.24, top - 20);
    c.Rect(w * 0.76, top - 58, w * 0.8, top - 20);
    c.Fill(Rgb(88, 92, 110));
    c.Poly({{bx0 - 12, top + 4}, {bx1 + 12, top + 4}, {bx1 - 40, top - 40}, {bx0 + 40, top - 40}});
    c.Fill(Rgb(104, 108, 128));
    c.Poly({{bx0 + 40, top - 40}, {bx1 - 40, top - 40}, {bx1 - 30, top - 30}, {bx0 + 30, top - 30}});
    c.Fill(Rgb(168, 84, 58));
    c.Rect(bx0, top, bx1, platform - 2);
    c.Pen(Rgb(146, 70, 48), 0.8);
    for (double yy = top + 8; yy < platform; yy += 8)
        c.Segment(bx0, yy, bx1, yy);
    // Gable over the entrance with the clock.
    const double mid = (bx0 + bx1) / 2;
    c.Fill(Rgb(168, 84, 58));
    c.Poly({{mid - 70, top + 2}, {mid, top - 60}, {mid + 70, top + 2}});
    c.Fill(Rgb(88, 92, 110));
    // An angled band in one polygon: up the outer edge to the peak, down the right side, then back
    // along the inner edge 10 pixels below.
    c.Poly({{mid - 80, top + 4},
            {mid, top - 66},
            {mid + 80, top + 4},
            {mid + 70, top + 4},
            {mid, top - 56},
            {mid - 70, top + 4}});
    c.Outline(kWhite, kBlack, 2);
    c.Circle(mid, top - 16, 18);
    c.Pen(kBlack, 1);
    // Twelve marks 30 degrees apart, between 14 and 16.5 pixels from the centre and so inside the
    // face of radius 18.
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12;
        c.Segment(mid + std::cos(a) * 14, top - 16 + std::sin(a) * 14, mid + std::cos(a) * 16.5,
                  top - 16 + std::sin(a) * 16.5);
    }
    c.Pen(kBlack, 2);
    // The longer hand points straight up and the shorter one down to the right, which reads as
    // about four o'clock.
    c.Segment(mid, top - 16, mid, top - 28);
    c.Segment(mid, top - 16, mid + 8, top - 12);
    // Windows and doors: arched, cream surrounds.
    const int bays = 9;
    for (int i = 0; i < bays; ++i) {
        // Nine bays at a pitch of 75 pixels on an 800-pixel picture; taking off 14 turns the
        // centre of a bay into the left edge of its 28-wide opening.
        const double wx = bx0 + 20 + i * ((bx1 - bx0 - 40) / (bays - 1)) - 14;
        const bool door = i == bays / 2;
        // The middle bay is the door and runs down to the platform; the others end as windows 96
        // below the eaves.
        const double wy0 = top + 28, wy1 = door ? platform - 2 : top + 96;
        c.Fill(Rgb(236, 226, 196));
        c.Rect(wx - 4, wy0 + 10, wx + 32, wy1 + (door ? 0 : 6));
        // The upper half of a circle of radius 18 fits the 36-wide surround, and the one of radius
        // 14 below fits the opening, so a cream border of 4 is left all round the arch.
        c.Chord(wx + 14, wy0 + 10, 18, 18, 0, 180);
        c.Fill(door ? Rgb(90, 56, 36) : Rgb(60, 78, 104));
        c.Rect(wx, wy0 + 10, wx + 28, wy1);
        c.Chord(wx + 14, wy0 + 10, 14, 14, 0, 180);
        if (!door) {
            c.Pen(kWhite, 1.2);
            c.Segment(wx + 14, wy0 - 4, wx + 14, wy1);
            c.Segment(wx, wy0 + 34, wx + 28, wy0 + 34);
        }
    }
    // Canopy on columns with a fringe of valance boards.
    const double cy = top + 120;
    c.Fill(Rgb(226, 218, 190));
    c.Poly({{bx0 - 30, cy}, {bx1 + 30, cy}, {bx1 + 10, cy - 22}, {bx0 - 10, cy - 22}});
    c.Fill(Rgb(36, 88, 64));
    // Five-sided boards 10 wide, each ending in a point, set side by side along the canopy's edge.
    for (double vx = bx0 - 30; vx < bx1 + 30; vx += 10)
        c.Poly({{vx, cy}, {vx + 10, cy}, {vx + 10, cy + 10}, {vx + 5, cy + 16}, {vx, cy + 10}});
    c.Fill(Rgb(36, 88, 64));
    // Six columns in five equal steps. The extra 1 in the limit keeps the last one when the added
    // steps come out slightly above bx1.
    for (double px = bx0; px <= bx1 + 1; px += (bx1 - bx0) / 5) {
        c.Rect(px - 3, cy, px + 3, platform);
        c.Rect(px - 6, platform - 8, px + 6, platform);
    }
    // Name board.
    c.Outline(kWhite, Rgb(36, 88, 64), 3);
    c.Rect(mid - 86, cy + 22, mid + 86, cy + 50);
    c.Text(mid, cy + 44, "KESTROVA", 22, Rgb(36, 88, 64), TA_CENTER | TA_BASELINE, FW_BOLD, "Times New Roman");
    // Platform with its edge, benches and a lamp.
    c.Fill(Rgb(196, 186, 170));
    c.Rect(0, platform, w, platform + 22);
    c.Fill(kWhite);
    c.Rect(0, platform + 18, w, platform + 22);
    c.Fill(Rgb(120, 110, 100));
    c.Rect(0, platform + 22, w, platform + 36);
    for (double benchX : {w * 0.18, w * 0.7}) {
        c.Fill(Rgb(120, 70, 40));
        c.Rect(benchX, platform - 16, benchX + 50, platform - 12);
        c.Rect(benchX, platform - 26, benchX + 50, platform - 22);
        c.Fill(kBlack);
        c.Rect(benchX + 4, platform - 16, benchX + 7, platform);
        c.Rect(benchX + 43, platform - 16, benchX + 46, platform);
    }
    for (double lampX : {w * 0.06, w * 0.94}) {
        c.Fill(Rgb(36, 88, 64));
        c.Rect(lampX - 2, platform - 110, lampX + 2, platform);
        c.Poly({{lampX - 9, platform - 112},
                {lampX + 9, platform - 112},
                {lampX + 5, platform - 126},
                {lampX - 5, platform - 126}});
        c.Fill(kWindowGlow);
        c.Rect(lampX - 6, platform - 124, lampX + 6, platform - 113);
    }
    // The line and a coach standing at the platform.
    const double rail = h * 0.97;
    c.Fill(Rgb(110, 100, 90));
    c.Rect(0, platform + 36, w, h);
    TrackSide(c, 0, w, rail, 1.0);
    Coach(c, w * 0.36, rail, 0.8, Rgb(36, 88, 64), Rgb(236, 222, 190));
    // The second coach follows at the same 304 units as on the viaduct, here at scale 0.8. Both
    // stand in front of the platform and hide part of it.
    Coach(c, w * 0.36 + 304 * 0.8, rail, 0.8, Rgb(36, 88, 64), Rgb(236, 222, 190));
}

// Friday: a mountain line at a tunnel mouth above a lake, a train coming out.
void MountainTunnel(Canvas& c)
{
    const double w = c.Width(), h = c.Height();
    Sky(c, 0, h * 0.6, Rgb(70, 120, 196), Rgb(206, 224, 240));
    Cloud(c, w * 0.3, h * 0.08, 0.9);
    Cloud(c, w * 0.72, h * 0.14, 0.7);
    // Mountains with snow caps.
    auto mountain = [&](double px, double peak, double half, Color rock, Color shade) {
        c.Fill(rock);
        c.Poly({{px - half, h * 0.62}, {px, peak}, {px + half, h * 0.62}});
        c.Fill(shade);
        c.Poly({{px, peak}, {px + half, h * 0.62}, {px + half * 0.2, h * 0.62}});
        c.Fill(kWhite);
        // The cap takes 28 percent of the height, and its half width is the same share of the
        // mountain's, so its corners lie on the slopes: for a half width of 240 that is 67.
        const double snow = (h * 0.62 - peak) * 0.28;
        const double sw = half * snow / (h * 0.62 - peak);
        c.Poly({{px - sw, peak + snow},
                {px, peak},
                {px + sw, peak + snow},
                {px + sw * 0.5, peak + snow * 0.8},
                {px + sw * 0.1, peak + snow * 1.1},
                {px - sw * 0.4, peak + snow * 0.85}});
    };
    mountain(w * 0.18, h * 0.16, w * 0.26, Rgb(130, 140, 160), Rgb(104, 112, 132));
    mountain(w * 0.5, h * 0.06, w * 0.3, Rgb(120, 128, 150), Rgb(94, 100, 122));
    mountain(w * 0.84, h * 0.2, w * 0.24, Rgb(134, 144, 164), Rgb(108, 116, 136));
    Hills(c, h * 0.6, 14, 220, 0.4, Rgb(70, 116, 76), h);
    // The lake with reflections.
    c.Bands(0, h * 0.66, w, h, Rgb(120, 160, 206), Rgb(60, 100, 150), 10);
    // The mountains' reflections.
    auto reflection = [&](double px, double peak, double half) {
        // The waterline. The shape hangs down from it at 0.55 of the mountain's height; the middle
        // one ends at about 515 of 520, still inside the picture.
        const double base = h * 0.66;
        c.Fill(Rgb(96, 128, 168));
        c.Poly({{px - half, base}, {px, base + (base - peak) * 0.55}, {px + half, base}});
    };
    reflection(w * 0.18, h * 0.16, w * 0.26);
    reflection(w * 0.5, h * 0.06, w * 0.3);
    c.Pen(Rgb(200, 222, 240), 1.2);
    for (int i = 0; i < 14; ++i) {
        // Steps of 137 wrapped at the width scatter the glints without random numbers, so each run
        // gives the same picture: at 800 wide, the seventh lands at 822 - 800 = 22.
        const double lx = std::fmod(i * 137.0, w), ly = h * (0.7 + (i % 5) * 0.055);
        c.Segment(lx, ly, lx + 14 + (i % 3) * 8, ly);
    }
    // Pine forest down to the water on the left.
    c.Fill(Rgb(60, 104, 60));
    c.Poly({{-10, h * 0.6}, {w * 0.3, h * 0.62}, {w * 0.26, h * 0.68}, {w * 0.12, h * 0.72}, {-10, h * 0.73}});
    for (int i = 0; i < 9; ++i)
        Pine(c, w * (0.01 + i * 0.03), h * (0.66 + (i % 3) * 0.02), 50 + (i % 4) * 10, Rgb(32, 84, 48));
    // The rock face with the tunnel on the right, the line on a ledge along it.
    const double rail = h * 0.62;
    c.Fill(Rgb(112, 104, 96));
    c.Poly({{w * 0.58, rail + 20}, {w * 0.64, h * 0.3}, {w * 0.78, h * 0.22}, {w + 10, h * 0.24}, {w + 10, rail + 20}});
    c.Fill(Rgb(92, 86, 80));
    c.Poly({{w * 0.7, rail}, {w * 0.78, h * 0.22}, {w + 10, h * 0.24}, {w + 10, rail}});
    // Portal: dressed stone with a dark mouth.
    const double tx = w * 0.8, tw = 70;
    c.Fill(Rgb(170, 156, 136));
    c.Rect(tx - tw - 16, rail - 120, tx + tw + 16, rail);
    c.Fill(Rgb(150, 136, 116));
    c.Rect(tx - tw - 22, rail - 128, tx + tw + 22, rail - 118);
    c.Fill(Rgb(24, 22, 24));
    // The mouth is a box with the upper half of an ellipse on top, both as wide as 2 x tw. The
    // train is painted over it afterwards.
    c.Rect(tx - tw, rail - 70, tx + tw, rail);
    c.Chord(tx, rail - 70, tw, 36, 0, 180);
    c.Pen(Rgb(130, 116, 98), 1.5);
    c.NoBrush();
    c.Arc(tx, rail - 70, tw + 10, 46, 0, 180);
    c.Fill(kBallast);
    c.Poly({{-10, rail + 2}, {w + 10, rail + 2}, {w + 10, rail + 16}, {-10, rail + 24}});
    TrackSide(c, -10, w + 10, rail, 0.7);
    // The train out of the tunnel heading left: locomotive, tender, then a coach still half inside.
    const double s = 0.42;
    // Where the tip of the engine is to stand, 190 pixels in front of the mouth; the other
    // positions follow from it.
    const double front = tx - tw - 190;
    const double loco = front + 352 * s;  // the mirrored locomotive's origin is the back of its cab
    // The train faces left, so the following vehicle lies to the right and the 124 units are
    // added. The tender is mirrored too and extends leftwards from here.
    const double tender = loco + 124 * s;
    // The chimney is 305 units from the cab end and so 352 - 305 = 47 behind `front`. The drift is
    // positive, back towards the tunnel.
    Smoke(c, front + 47 * s, rail - 178 * s, s * 1.3, 18, 9);
    Locomotive(c, loco, rail, s, Rgb(120, 30, 30), "1501", true);
    Tender(c, tender, rail, s, Rgb(120, 30, 30), true);
    // The coach is not mirrored and runs to the right, from about 586 to 712, while the mouth ends
    // at 710.
    Coach(c, tender + 14 * s, rail, s, Rgb(120, 30, 30), Rgb(236, 222, 190));
    // The portal's face and the rock beyond, in front of the coach's end.
    c.Fill(Rgb(170, 156, 136));
    // Paints the right side of the portal again, over the coach's end and its coupler, so that the
    // coach seems to go on inside. It has to follow the train.
    c.Rect(tx + tw, rail - 120, tx + tw + 16, rail);
    c.Fill(Rgb(92, 86, 80));
    c.Rect(tx + tw + 16, rail - 118, w + 10, rail);
    // The near shore: grass, rocks and pines.
    c.Fill(Rgb(72, 116, 64));
    c.Poly({{-10, h * 0.9}, {w * 0.18, h * 0.88}, {w * 0.34, h * 0.94}, {w * 0.5, h + 10}, {-10, h + 10}});
    c.Poly({{w + 10, h * 0.92}, {w * 0.84, h * 0.94}, {w * 0.72, h + 10}, {w + 10, h + 10}});
    c.Fill(Rgb(130, 124, 118));
    c.Ellipse(w * 0.3, h * 0.95, 26, 12);
    c.Ellipse(w * 0.86, h * 0.97, 30, 12);
    c.Fill(Rgb(156, 150, 142));
    c.Ellipse(w * 0.295, h * 0.945, 16, 7);
    // The nearest pines come last and are the largest; their feet lie at or near the lower edge of
    // the picture.
    for (int i = 0; i < 4; ++i)
        Pine(c, w * (0.04 + i * 0.06), h * (0.99 + (i % 2) * 0.01), 70 + (i % 3) * 16, Rgb(28, 76, 42));
    Pine(c, w * 0.94, h * 1.0, 90, Rgb(28, 76, 42));
}

}  // namespace

const std::vector<Scene>& Scenes()
{
    // Built on the first call and kept for the rest of the run, so the reference returned stays
    // valid. The size in each row fixes the canvas, and the drawing functions fit themselves to it
    // through its width and height, though details given in pixels keep their size.
    static const std::vector<Scene> scenes = {
        {"tmp-01.wmf", "a semaphore signal at sunset, the line running off to the hills", 420, 600, SunsetSignal},
        {"tmp-03.wmf", "the station: building, clock, canopy, platform and coaches", 800, 520, Station},
        {"tmp-04.wmf", "a stone viaduct over a river valley with a train crossing", 800, 520, Viaduct},
        {"tmp-06.wmf", "a mountain line: a train out of a tunnel above a lake", 800, 520, MountainTunnel},
        {"tmp-07.wmf", "rolling stock: a boxcar and a tank car on a siding", 840, 400, RollingStockPicture},
        {"tmp-08.wmf", "a full train set: locomotive, tender, boxcar, tank car and caboose", 840, 380, TrainSetPicture},
        {"tmp-09.wmf", "a steam locomotive and tender on the line", 840, 400, LocomotivePicture},
        {"tmp-10.wmf", "a level crossing with its signal box, gates and signals", 800, 520, LevelCrossing},
    };
    return scenes;
}

}  // namespace wmfgen
