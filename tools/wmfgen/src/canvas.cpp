// The drawing canvas the scenes are written with.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace wmfgen {

namespace {
// Turns drawing calls in picture pixels into metafile records in whole logical units. Each shape
// maps its coordinates through the placement on top of the stack, multiplies by the units per
// pixel and hands one record to the writer. Pen and brush are lasting state: they are set before a
// shape, stay in force for the next ones and are written again only when they change. Text brings
// its own font and colour and leaves that state alone. Placements nest, so each Push needs a
// matching Pop.
constexpr double kPi = 3.14159265358979323846;

// Compares the colours channel by channel, as Color has no equality operator. Two empty values
// count as equal, which is how a repeated NoPen or NoBrush is recognised.
bool Same(const std::optional<std::pair<Color, int>>& a, const std::optional<std::pair<Color, int>>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->first.r == b->first.r && a->first.g == b->first.g && a->first.b == b->first.b && a->second == b->second;
}
}  // namespace

Color Mix(Color a, Color b, double t)
{
    // Callers may pass a factor outside 0 to 1; clamping keeps the channels in byte range.
    t = std::clamp(t, 0.0, 1.0);
    // Rounds to the nearest level: half way from 10 to 15 is 12.5, which gives 13.
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return Rgb(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b));
}

Color Shade(Color c, double factor)
{
    // Up to 1 the factor scales the colour down from itself to black: a channel of 200 at 0.8
    // gives 160.
    if (factor <= 1)
        return Mix(Rgb(0, 0, 0), c, factor);
    // Above 1 the excess is the share of white mixed in: 100 at 1.5 gives 178. From factor 2
    // upwards the result is plain white.
    return Mix(c, Rgb(255, 255, 255), factor - 1);
}

// A 420 x 600 picture at 10 units per pixel gets a 4200 x 6000 frame at 960 units to the inch.
// Metafile coordinates are signed 16-bit words, so the size times the units must stay within
// 32767.
Canvas::Canvas(int width, int height, int unitsPerPixel)
    : writer_(0, 0, width * unitsPerPixel, height * unitsPerPixel, 96 * unitsPerPixel),
      width_(width),
      height_(height),
      unit_(unitsPerPixel)
{
    // Must come before the window extent, which GDI ignores in the fixed mapping modes.
    writer_.SetMapMode(MM_ANISOTROPIC);
    writer_.SetWindowOrg(0, 0);
    writer_.SetWindowExt(width * unitsPerPixel, height * unitsPerPixel);
    writer_.SetBkMode(TRANSPARENT);
    writer_.SetPolyFillMode(WINDING);
    // The identity placement stays at the bottom of the stack, so places_.back() is valid in the
    // mapping methods.
    places_.push_back(Place{0, 0, 1, false});
}

void Canvas::Push(double x, double y, double scale, bool mirror)
{
    // The new placement is computed in the current one: after Push(10, 0, 2), a Push(5, 0, 3)
    // lands at x = 20 with scale 6. Two mirrors cancel out. The reference must not be used after
    // push_back, which may move the elements.
    const Place& p = places_.back();
    places_.push_back(
        Place{p.x + (p.mirror ? -x : x) * p.scale, p.y + y * p.scale, p.scale * scale, p.mirror != mirror});
}

void Canvas::Pop()
{
    // A surplus Pop is ignored, so the base placement survives.
    if (places_.size() > 1)
        places_.pop_back();
}

int Canvas::X(double x) const
{
    const Place& p = places_.back();
    // Rounds once, after placement and units are applied. Under a mirror a larger x gives a
    // smaller result, so the box shapes below sort their left and right edges.
    return static_cast<int>(std::lround((p.x + (p.mirror ? -x : x) * p.scale) * unit_));
}

int Canvas::Y(double y) const
{
    const Place& p = places_.back();
    return static_cast<int>(std::lround((p.y + y * p.scale) * unit_));
}

int Canvas::L(double length) const
{
    // Lengths take the scale but neither the offset nor the mirror. Small ones can round to 0,
    // which Pen and Text guard against.
    return static_cast<int>(std::lround(length * places_.back().scale * unit_));
}

void Canvas::SetPen(std::optional<std::pair<Color, int>> pen)
{
    // penNow_ starts empty, which also means "no pen"; without penSet_ the first NoPen would be
    // taken for a repeat and write nothing.
    if (penSet_ && Same(pen, penNow_))
        return;
    // The order matters: the new pen is created and selected first, and only then is the old one
    // deleted, so the deleted pen is no longer the selected one.
    const int old = pen_;
    pen_ = pen ? writer_.CreatePen(PS_SOLID, pen->second, pen->first) : writer_.CreatePen(PS_NULL, 0, Rgb(0, 0, 0));
    writer_.SelectObject(pen_);
    if (old >= 0)
        writer_.DeleteObject(old);
    penNow_ = pen;
    penSet_ = true;
}

void Canvas::SetBrush(std::optional<std::pair<Color, int>> brush)
{
    // Same scheme as SetPen. The second value chooses the kind: -1 is solid, and 0 and up is a
    // hatch style, as 0 is itself a valid style.
    if (brushSet_ && Same(brush, brushNow_))
        return;
    const int old = brush_;
    if (!brush)
        brush_ = writer_.CreateBrush(BS_NULL, Rgb(0, 0, 0));
    else if (brush->second < 0)
        brush_ = writer_.CreateBrush(BS_SOLID, brush->first);
    else
        brush_ = writer_.CreateBrush(BS_HATCHED, brush->first, static_cast<uint16_t>(brush->second));
    writer_.SelectObject(brush_);
    if (old >= 0)
        writer_.DeleteObject(old);
    brushNow_ = brush;
    brushSet_ = true;
}

void Canvas::Pen(Color c, double width)
{
    // The width is scaled when the pen is set, so a later Push does not change it. The minimum of
    // 1 avoids width 0, which GDI draws one device pixel wide at any scale.
    SetPen(std::make_pair(c, std::max(1, L(width))));
}
void Canvas::NoPen()
{
    SetPen(std::nullopt);
}
void Canvas::Brush(Color c)
{
    SetBrush(std::make_pair(c, -1));
}
void Canvas::Hatch(Color c, uint16_t style)
{
    SetBrush(std::make_pair(c, static_cast<int>(style)));
}
void Canvas::NoBrush()
{
    SetBrush(std::nullopt);
}

void Canvas::Rect(double x0, double y0, double x1, double y1)
{
    writer_.Rectangle(std::min(X(x0), X(x1)), std::min(Y(y0), Y(y1)), std::max(X(x0), X(x1)), std::max(Y(y0), Y(y1)));
}

void Canvas::RoundRect(double x0, double y0, double x1, double y1, double radius)
{
    // The record takes the full width and height of the corner ellipse, hence twice the radius.
    writer_.RoundRect(std::min(X(x0), X(x1)), std::min(Y(y0), Y(y1)), std::max(X(x0), X(x1)), std::max(Y(y0), Y(y1)),
                      L(2 * radius), L(2 * radius));
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry)
{
    writer_.Ellipse(std::min(X(cx - rx), X(cx + rx)), Y(cy - ry), std::max(X(cx - rx), X(cx + rx)), Y(cy + ry));
}

void Canvas::Poly(const std::vector<P>& points)
{
    std::vector<Point> out;
    for (const P& p : points)
        out.push_back(Pt(p.x, p.y));
    writer_.Polygon(out);
}

void Canvas::Line(const std::vector<P>& points)
{
    std::vector<Point> out;
    for (const P& p : points)
        out.push_back(Pt(p.x, p.y));
    writer_.Polyline(out);
}

Canvas::ArcBox Canvas::Arcs(double cx, double cy, double rx, double ry, double from, double to) const
{
    // A mirrored placement turns anticlockwise into clockwise: mirror the angles and swap them.
    const bool m = places_.back().mirror;
    // Mirroring maps an angle a to 180 - a: an arc from 10 to 60 degrees becomes 120 to 170, still
    // anticlockwise.
    const double a0 = (m ? 180 - to : from) * kPi / 180, a1 = (m ? 180 - from : to) * kPi / 180;
    ArcBox box;
    box.l = std::min(X(cx - rx), X(cx + rx));
    box.r = std::max(X(cx - rx), X(cx + rx));
    box.t = Y(cy - ry);
    box.b = Y(cy + ry);
    // The centre and half axes come from the rounded box, so the end points fit the ellipse that
    // is really written.
    const double mx = (box.l + box.r) / 2.0, my = (box.t + box.b) / 2.0;
    const double hx = (box.r - box.l) / 2.0, hy = (box.b - box.t) / 2.0;
    box.xs = static_cast<int>(std::lround(mx + std::cos(a0) * hx));
    // Minus, because y grows downwards: 90 degrees gives the top of the box.
    box.ys = static_cast<int>(std::lround(my - std::sin(a0) * hy));
    box.xe = static_cast<int>(std::lround(mx + std::cos(a1) * hx));
    box.ye = static_cast<int>(std::lround(my - std::sin(a1) * hy));
    return box;
}

void Canvas::Pie(double cx, double cy, double rx, double ry, double from, double to)
{
    const ArcBox a = Arcs(cx, cy, rx, ry, from, to);
    writer_.Pie(a.l, a.t, a.r, a.b, a.xs, a.ys, a.xe, a.ye);
}

void Canvas::Chord(double cx, double cy, double rx, double ry, double from, double to)
{
    const ArcBox a = Arcs(cx, cy, rx, ry, from, to);
    writer_.Chord(a.l, a.t, a.r, a.b, a.xs, a.ys, a.xe, a.ye);
}

void Canvas::Arc(double cx, double cy, double rx, double ry, double from, double to)
{
    const ArcBox a = Arcs(cx, cy, rx, ry, from, to);
    writer_.Arc(a.l, a.t, a.r, a.b, a.xs, a.ys, a.xe, a.ye);
}

void Canvas::Text(double x, double y, const std::string& text, double height, Color color, uint16_t align, int weight,
                  const std::string& face, bool italic)
{
    Font font;
    // At least 1, because a font height of 0 asks GDI for a default size.
    font.height = -std::max(1, L(height));
    font.weight = weight;
    font.face = face;
    font.italic = italic;
    const int f = writer_.CreateFont(font);
    writer_.SelectObject(f);
    writer_.SetTextColor(color);
    writer_.SetTextAlign(align);
    writer_.TextOut(X(x), Y(y), text);
    writer_.DeleteObject(f);
}

void Canvas::Bands(double x0, double y0, double x1, double y1, Color top, Color bottom, int count)
{
    NoPen();
    const double step = (y1 - y0) / count;
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 gives the first band exactly the top colour and the last exactly
        // the bottom one; a single band takes the top colour.
        Brush(Mix(top, bottom, count > 1 ? static_cast<double>(i) / (count - 1) : 0));
        // Each band reaches into the next so that no seam shows between them.
        Rect(x0, y0 + i * step, x1, std::min(y1, y0 + (i + 1) * step + step * 0.5));
    }
}

void Canvas::Gradient(double x0, double y0, double x1, double y1, const std::vector<std::pair<double, Color>>& stops,
                      int count)
{
    NoPen();
    const double step = (y1 - y0) / count;
    for (int i = 0; i < count; ++i) {
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        Color color = stops.empty() ? Rgb(0, 0, 0) : stops.front().second;
        // Finds the first stop at or beyond t, so the stops must be in ascending order. With stops
        // at 0, 0.5 and 0.8, t = 0.65 lies half way between the second and third.
        for (size_t k = 1; k < stops.size(); ++k) {
            if (t <= stops[k].first) {
                // Two stops at one position have no span; u = 1 then takes the later colour and
                // avoids a division by zero.
                const double span = stops[k].first - stops[k - 1].first;
                // Smoothed between the stops so that no crease shows where two of them meet.
                double u = span > 0 ? (t - stops[k - 1].first) / span : 1;
                u = u * u * (3 - 2 * u);
                color = Mix(stops[k - 1].second, stops[k].second, u);
                break;
            }
            // Keeps the latest stop passed, so positions beyond the last stop take its colour.
            color = stops[k].second;
        }
        Brush(color);
        Rect(x0, y0 + i * step, x1, std::min(y1, y0 + (i + 1) * step + step * 0.5));
    }
}

void Canvas::Rings(double cx, double cy, double r0, double r1, Color inner, Color outer, int count, double squash)
{
    NoPen();
    // Runs from the outermost ring inwards, because each ring is a full ellipse that covers the
    // middle of the one before.
    for (int i = count - 1; i >= 0; --i) {
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        Brush(Mix(inner, outer, t));
        const double r = r0 + (r1 - r0) * t;
        Ellipse(cx, cy, r, r * squash);
    }
}

}  // namespace wmfgen
