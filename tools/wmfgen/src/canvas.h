#pragma once
// Drawing on a placeable metafile in picture pixels (doubles), with a stack of placements so that
// one drawing (a locomotive, a tree) can be put anywhere at any size.
#include "wmfgen/wmfwriter.h"

#include <optional>
#include <string>
#include <vector>

namespace wmfgen {

struct P {
    double x = 0, y = 0;
};

Color Mix(Color a, Color b, double t);  // t = 0: a, t = 1: b
Color Shade(Color c, double factor);    // < 1 darker, > 1 lighter

class Canvas {
public:
    // A picture `width` x `height` pixels at 96 dots per inch, written with `unitsPerPixel` logical
    // units to the pixel.
    Canvas(int width, int height, int unitsPerPixel = 10);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Placement: later coordinates are scaled by `scale` (x mirrored when `mirror`) and moved to
    // (x, y) of the current placement.
    void Push(double x, double y, double scale, bool mirror = false);
    void Pop();

    // Pen and brush for the following shapes.
    void Pen(Color c, double width = 1);
    void NoPen();
    void Brush(Color c);
    void Hatch(Color c, uint16_t style);
    void NoBrush();
    void Fill(Color c)
    {
        NoPen();
        Brush(c);
    }  // filled, no outline
    void Outline(Color fill, Color line, double width = 1)
    {
        Pen(line, width);
        Brush(fill);
    }

    void Rect(double x0, double y0, double x1, double y1);
    void RoundRect(double x0, double y0, double x1, double y1, double radius);
    void Ellipse(double cx, double cy, double rx, double ry);
    void Circle(double cx, double cy, double r) { Ellipse(cx, cy, r, r); }
    void Poly(const std::vector<P>& points);
    void Line(const std::vector<P>& points);  // open polyline
    void Segment(double x0, double y0, double x1, double y1) { Line({{x0, y0}, {x1, y1}}); }
    // Pie and chord of the ellipse around (cx, cy), anticlockwise from `from` to `to` degrees.
    void Pie(double cx, double cy, double rx, double ry, double from, double to);
    void Chord(double cx, double cy, double rx, double ry, double from, double to);
    void Arc(double cx, double cy, double rx, double ry, double from, double to);
    // Text with its reference point at (x, y) and `align` flags; `height` is the character height.
    void Text(double x, double y, const std::string& text, double height, Color color, uint16_t align,
              int weight = FW_NORMAL, const std::string& face = "Arial", bool italic = false);

    // Horizontal bands from `top` to `bottom` shading from one colour to the other.
    void Bands(double x0, double y0, double x1, double y1, Color top, Color bottom, int count);
    // The same through several colours: `stops` hold (position from 0 at the top to 1, colour).
    void Gradient(double x0, double y0, double x1, double y1, const std::vector<std::pair<double, Color>>& stops,
                  int count);
    // Rings around (cx, cy) from radius r0 (colour inner) out to r1 (colour outer), drawn outer first.
    void Rings(double cx, double cy, double r0, double r1, Color inner, Color outer, int count, double squash = 1);

    WmfWriter& Writer() { return writer_; }
    bool Save(const std::string& path) const { return writer_.Save(path); }

private:
    struct Place {
        double x, y, scale;
        bool mirror;
    };
    int X(double x) const;
    int Y(double y) const;
    int L(double length) const;  // a length
    Point Pt(double x, double y) const { return Point{X(x), Y(y)}; }
    struct ArcBox {
        int l = 0, t = 0, r = 0, b = 0, xs = 0, ys = 0, xe = 0, ye = 0;
    };
    ArcBox Arcs(double cx, double cy, double rx, double ry, double from, double to) const;
    void SetPen(std::optional<std::pair<Color, int>> pen);
    void SetBrush(std::optional<std::pair<Color, int>> brush);  // second: hatch style, -1 solid

    WmfWriter writer_;
    int width_, height_, unit_;
    std::vector<Place> places_;
    int pen_ = -1, brush_ = -1;
    std::optional<std::pair<Color, int>> penNow_, brushNow_;
    bool penSet_ = false, brushSet_ = false;
};

}  // namespace wmfgen
