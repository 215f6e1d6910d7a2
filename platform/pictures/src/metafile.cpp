// The metafile player: records of a .wmf drawn with QPainter.
#include "metafile.h"

#include "pictures/wmfrecords.h"
#include "rt/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pictures::detail {

namespace {

using namespace ::pictures::wmf;

// Builds the value byte by byte, low byte first, so the data may lie at an odd address and the
// machine's own byte order does not matter: bytes 34 12 give 0x1234. Both bytes must be readable;
// the callers check the length.
quint16 Word(const uchar* p)
{
    return static_cast<quint16>(p[0] | (p[1] << 8));
}
// The low word comes first. The upper word is widened to 32 unsigned bits before the shift; as a
// plain int a value such as 0x9AC6 would be shifted into the sign bit. Bytes D7 CD C6 9A give
// 0x9AC6CDD7.
quint32 DWord(const uchar* p)
{
    return Word(p) | (static_cast<quint32>(Word(p + 2)) << 16);
}

// One record's parameters; reads past the end give 0, and the handlers check Has() first.
struct Record {
    int function = 0;
    const uchar* params = nullptr;
    // Number of 16-bit words in `params`, without the three words of size and function that
    // precede them.
    int words = 0;

    bool Has(int n) const { return words >= n; }
    // Sign-extended, for coordinates and extents: the word 0xFFFF is -1 here and 65535 from U().
    // Counts, styles and handles are read with U().
    int S(int i) const { return i < words ? static_cast<qint16>(Word(params + 2 * i)) : 0; }
    int U(int i) const { return i < words ? Word(params + 2 * i) : 0; }
    // Two words, the low one first: 0x0020 followed by 0x00CC is 0x00CC0020, which is SRCCOPY.
    quint32 U32(int i) const { return static_cast<quint32>(U(i)) | (static_cast<quint32>(U(i + 1)) << 16); }
    // Unlike S() and U() this makes no range check. A caller first proves with Has() that the
    // bytes exist, or passes BytesFrom() of the same word along as the limit.
    const uchar* Bytes(int i) const { return params + 2 * i; }
    qsizetype BytesFrom(int i) const { return i < words ? 2 * (words - i) : 0; }
};

// Walks the records from `offset`; `visit` returns false to stop. Stops at the end record or at a
// record whose size does not fit the data.
template <typename Visit>
void ForEachRecord(const QByteArray& data, int offset, Visit visit)
{
    const auto* base = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    qsizetype at = offset;
    // Six bytes are the smallest record: a double word for the size and a word for the function.
    // Fewer bytes left at the end of the data end the walk.
    while (at + 6 <= size) {
        const quint32 sizeWords = DWord(base + at);
        // The size counts words and includes the record's own three-word head. A size of 0 would
        // keep the loop on the same spot for ever, and 1 or 2 would make the parameter count
        // negative. The other test compares with the words that remain, so a handler gets a record
        // that lies wholly inside the data.
        if (sizeWords < 3 || static_cast<qsizetype>(sizeWords) > (size - at) / 2)
            return;
        Record r;
        r.function = Word(base + at + 4);
        if (r.function == META_EOF)
            return;
        // Points into `data` and copies nothing, so a record is good only while the byte array
        // lives and stays unchanged.
        r.params = base + at + 6;
        r.words = static_cast<int>(sizeWords - 3);
        if (!visit(r))
            return;
        // The step depends on the stated size alone, so a function number that the visitor does
        // not know is passed over without losing the place.
        at += static_cast<qsizetype>(sizeWords) * 2;
    }
}

// Text of the records: the Windows Western code page.
QString DecodeText(const uchar* p, qsizetype n)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s;
    s.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = p[i];
        // Bytes 0x80 to 0x9F go through the table at c - 0x80, so 0x9F takes entry 31, the last of
        // the 32. Other byte values are their own code point.
        s.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    }
    return s;
}

// A pen as the record gives it. `style` holds the line style in its low four bits with the cap and
// join flags above them; `width` is in logical units and is scaled only in MakePen(), so a mapping
// set after the pen was selected still affects it.
struct PenDef {
    int style = PS_SOLID;
    int width = 0;
    QColor color = Qt::black;
};

// `pattern` counts only with style BS_PATTERN, and when it is null MakeBrush() falls back to
// `color`. `hatch` counts only with BS_HATCHED.
struct BrushDef {
    int style = BS_SOLID;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

// The sign of `height` matters: negative is the em height, positive the cell height, and 0 asks
// for the default of 16 target pixels. `escapement` is in tenths of a degree, and the upper four
// bits of `pitchAndFamily` choose the style hint when the text is drawn.
struct FontDef {
    int height = 0, width = 0, escapement = 0, weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int pitchAndFamily = 0;
    QString face;
};

// One entry of the object table. `kind` tells which of the members is filled in; the others keep
// their defaults. Kind Other does nothing when selected and merely occupies its number.
struct Object {
    enum Kind { Pen, Brush, Font, Palette, Other } kind = Other;
    PenDef pen;
    BrushDef brush;
    FontDef font;
    QList<QRgb> palette;
};

// The drawing state that SaveDC keeps.
struct DcState {
    PenDef pen;
    BrushDef brush;
    FontDef font;
    // The colours that ColorAt() and DecodeDib() look up when a record gives an index instead of a
    // colour.
    QList<QRgb> palette;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = OPAQUE;
    int textAlign = 0;
    int polyFill = ALTERNATE;
    int rop2 = R2_COPYPEN;
    int mapMode = MM_ANISOTROPIC;
    // Window values are in logical units, viewport values in the device units of the picture's
    // bounds. Transform() reads them afresh at each use, so records may change them in any order.
    QPointF winOrg, winExt, vpOrg, vpExt;
    // The pen position in logical units. Lines start from it, and so does text with TA_UPDATECP.
    QPointF current;
    // While this is false `clip` has no meaning and the painter draws unclipped. An empty path
    // together with true is something else: it hides everything.
    bool clipped = false;
    QPainterPath clip;  // in target coordinates
};

// Plays one metafile, record by record. State and object records change only `dc_` and the object
// table; a drawing record then turns that state into a transform, pen, brush and mode on the
// painter just before it draws. The clip is the exception: it is given to the painter as soon as
// it changes. Transforms are set on the painter, not combined with its own, so `target` is taken
// in untransformed painter coordinates.
class Player {
public:
    Player(QPainter& painter, const QRectF& bounds, double unitsPerInch, const QRectF& target)
        : p_(painter), bounds_(bounds), unitsPerInch_(unitsPerInch), target_(target)
    {
        // Window and viewport both start as the picture's bounds, so the logical scale is 1 and
        // the bounds fill the target. With bounds 1000 wide, a file that then sets a window 2000
        // wide is drawn at scale 0.5 and still fits. The bounds must not be empty, as Transform()
        // divides by their width and height.
        dc_.winOrg = dc_.vpOrg = bounds.topLeft();
        dc_.winExt = dc_.vpExt = QPointF(bounds.width(), bounds.height());
        p_.setClipping(false);
    }

    void Play(const Record& r);

private:
    QColor ColorAt(const Record& r, int word) const;
    QTransform Transform() const;
    // Takes the word numbers of x and y separately because many records store y first; those
    // callers pass (1, 0).
    QPointF Pt(const Record& r, int xWord, int yWord) const { return QPointF(r.S(xWord), r.S(yWord)); }
    // The rectangle stored as bottom, right, top, left from word `first`.
    QRectF BoxAt(const Record& r, int first) const
    {
        // Normalised, so corners stored in reverse order still give a rectangle with positive
        // width and height.
        return QRectF(QPointF(r.S(first + 3), r.S(first + 2)), QPointF(r.S(first + 1), r.S(first))).normalized();
    }
    QPen MakePen() const;
    QBrush MakeBrush() const;
    // Call it right before drawing and draw only when it returns true. The shape's coordinates are
    // then logical ones.
    bool Prepare(bool withPen, bool withBrush);
    void ApplyClip();
    void ClipRect(const QRectF& logical, bool exclude);
    void ArcShape(const Record& r, int kind);
    void DrawText(QPointF at, const QString& text, int options, std::optional<QRectF> rect, const std::vector<int>& dx);
    void Blit(const QRectF& dest, const QImage& image, QRectF source, quint32 rop);
    void FillRop(const QRectF& dest, quint32 rop);
    int AddObject(Object object);
    QList<QPointF> Points(const Record& r, int first, int count) const;

    QPainter& p_;
    QRectF bounds_;
    double unitsPerInch_;
    QRectF target_;
    DcState dc_;
    // Copies of the whole state, oldest first. Objects are not part of it: what was created after
    // a save still exists after the restore.
    std::vector<DcState> saved_;
    // The position is the number by which records name an object. A deleted object leaves an empty
    // place; removing the place would shift the numbers of all objects behind it.
    std::vector<std::optional<Object>> objects_;
};

// The colour takes two words: red, green, blue and a type byte. Type 1 makes the first two bytes
// an index into the selected palette. A colour cut off by the end of the record, or an index
// beyond the palette, comes out black.
QColor Player::ColorAt(const Record& r, int word) const
{
    if (!r.Has(word + 2))
        return Qt::black;
    const uchar* b = r.Bytes(word);
    if (b[3] == 1) {  // palette index
        const int index = b[0] | (b[1] << 8);
        return index < dc_.palette.size() ? QColor(dc_.palette[index]) : QColor(Qt::black);
    }
    return QColor(b[0], b[1], b[2]);
}

// Worked example for x: window origin 100, scale 0.5, viewport origin 20, bounds from 0, target
// twice the bounds and starting at 10. dx is (-50 + 20 - 0) * 2 + 10 = -50, so logical 100 lands
// at 100 * 0.5 * 2 - 50 = 50. That is the viewport origin carried to the target: 20 * 2 + 10.
QTransform Player::Transform() const
{
    // Logical to device (the units of the picture's bounds), then device to target.
    double sx = 1, sy = 1;
    const double wx = dc_.winExt.x(), wy = dc_.winExt.y();
    const double vx = dc_.vpExt.x(), vy = dc_.vpExt.y();
    switch (dc_.mapMode) {
    case MM_TEXT: break;
    // The metric, inch and twip modes have fixed units, so the extents play no part: 254 tenths of
    // a millimetre, 1000 thousandths or 1440 twips make an inch. Their y axis points up, hence the
    // negative sy.
    case MM_LOMETRIC:
        sx = unitsPerInch_ / 254.0;
        sy = -sx;
        break;
    case MM_HIMETRIC:
        sx = unitsPerInch_ / 2540.0;
        sy = -sx;
        break;
    case MM_LOENGLISH:
        sx = unitsPerInch_ / 100.0;
        sy = -sx;
        break;
    case MM_HIENGLISH:
        sx = unitsPerInch_ / 1000.0;
        sy = -sx;
        break;
    case MM_TWIPS:
        sx = unitsPerInch_ / 1440.0;
        sy = -sx;
        break;
    case MM_ISOTROPIC:
        if (wx != 0 && wy != 0) {
            // One scale for both axes, the smaller, so that shapes keep their proportions. Window
            // 100 by 100 and viewport 200 by 50 give ratios 2 and 0.5, and both axes use 0.5. Each
            // axis keeps its own sign, so a flipped axis stays flipped.
            const double s = std::min(std::abs(vx / wx), std::abs(vy / wy));
            sx = (vx / wx < 0) ? -s : s;
            sy = (vy / wy < 0) ? -s : s;
        }
        break;
    // MM_ANISOTROPIC and unknown modes scale each axis by itself. A zero window extent leaves the
    // scale at 1 instead of dividing by it.
    default:
        if (wx != 0)
            sx = vx / wx;
        if (wy != 0)
            sy = vy / wy;
        break;
    }
    const double kx = target_.width() / bounds_.width();
    const double ky = target_.height() / bounds_.height();
    const double dx = (-dc_.winOrg.x() * sx + dc_.vpOrg.x() - bounds_.left()) * kx + target_.left();
    const double dy = (-dc_.winOrg.y() * sy + dc_.vpOrg.y() - bounds_.top()) * ky + target_.top();
    return QTransform(sx * kx, 0, 0, sy * ky, dx, dy);
}

QPen Player::MakePen() const
{
    const PenDef& d = dc_.pen;
    const int style = d.style & 0x0F;
    if (style == PS_NULL)
        return Qt::NoPen;
    // The width is scaled here by the horizontal scale, and the pen is made cosmetic so that the
    // painter's transform does not scale it a second time. Width 20 at scale 0.1 is 2 target
    // pixels; width 0, or anything that would come out thinner than a pixel, is drawn 1 pixel
    // wide.
    const double scale = std::abs(Transform().m11());
    const double width = std::max(1.0, d.width * scale);
    QPen pen(d.color, width);
    pen.setCosmetic(true);
    switch (style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    // PS_INSIDEFRAME and unknown styles arrive here too and are drawn solid.
    default: pen.setStyle(Qt::SolidLine); break;
    }
    switch (d.style & 0x0F00) {
    case 0x0100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x0200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (d.style & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

QBrush Player::MakeBrush() const
{
    const BrushDef& d = dc_.brush;
    switch (d.style) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED: {
        // The order follows the HatchStyle numbers 0 to 5, which serve as the index. A number
        // outside that range gives the cross hatch.
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Qt draws hatches in device pixels, as the metafile's hatches are.
        return QBrush(d.color, d.hatch >= 0 && d.hatch < 6 ? hatches[d.hatch] : Qt::CrossPattern);
    }
    case BS_PATTERN:
        if (!d.pattern.isNull()) {
            QBrush brush(d.pattern);
            const QTransform t = Transform();
            // Prepare() and FillRop() set a scaling transform that would stretch the pattern along
            // with the shape. The inverse scale keeps one pattern pixel on one target pixel: at
            // 0.1 the brush is enlarged 10 times. A zero scale has no inverse and is left out.
            if (t.m11() != 0 && t.m22() != 0)
                brush.setTransform(QTransform::fromScale(1 / std::abs(t.m11()), 1 / std::abs(t.m22())));
            return brush;
        }
        return QBrush(d.color);
    default: return QBrush(d.color);
    }
}

// Sets the painter up for one drawing operation; false when the raster operation draws nothing.
bool Player::Prepare(bool withPen, bool withBrush)
{
    QPen pen = withPen ? MakePen() : QPen(Qt::NoPen);
    QBrush brush = withBrush ? MakeBrush() : QBrush(Qt::NoBrush);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    auto recolour = [&](const QColor& c) {
        if (pen.style() != Qt::NoPen)
            pen.setColor(c);
        if (brush.style() != Qt::NoBrush)
            brush.setColor(c);
    };
    switch (dc_.rop2) {
    // Returns before the painter is touched. Callers must still do what does not depend on
    // drawing, as META_LINETO does when it moves the current point.
    case R2_NOP: return false;
    case R2_BLACK: recolour(Qt::black); break;
    case R2_WHITE: recolour(Qt::white); break;
    case R2_NOTCOPYPEN:
        if (pen.style() != Qt::NoPen) {
            const QColor c = pen.color();
            pen.setColor(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
        }
        if (brush.style() != Qt::NoBrush) {
            const QColor c = brush.color();
            brush.setColor(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
        }
        break;
    case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
    case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
    case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
    case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
    // R2_COPYPEN and the operations without a case of their own paint the pen and brush colours
    // plainly.
    default: break;
    }
    // Transform, mode, pen and brush are set again for every operation. ApplyClip() and the pixel
    // record leave the painter without a transform, so nothing may count on what the previous
    // record left behind.
    p_.setTransform(Transform());
    p_.setCompositionMode(mode);
    p_.setPen(pen);
    p_.setBrush(brush);
    // In opaque mode the gaps of dashed lines and hatches are filled with the background colour;
    // in transparent mode what lies beneath shows through.
    p_.setBackgroundMode(dc_.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p_.setBackground(dc_.bkColor);
    return true;
}

void Player::ApplyClip()
{
    if (!dc_.clipped) {
        p_.setClipping(false);
        return;
    }
    // The path is already in target coordinates, so the transform has to go before it is set, or
    // it would be applied twice. It is not put back: the next drawing operation sets its own.
    p_.resetTransform();
    p_.setClipPath(dc_.clip);
}

void Player::ClipRect(const QRectF& logical, bool exclude)
{
    QPainterPath rect;
    // The rectangle is mapped with the scale that holds now. A later change of window or viewport
    // therefore does not move a clip that is already set.
    rect.addRect(Transform().mapRect(logical));
    if (exclude) {
        QPainterPath all;
        if (dc_.clipped) {
            all = dc_.clip;
        } else {
            // With no clip set there is nothing to cut the rectangle out of, so the whole target
            // stands in, one pixel larger on each side so that its own edge does not trim the
            // drawing.
            all.addRect(target_.adjusted(-1, -1, 1, 1));
        }
        dc_.clip = all.subtracted(rect);
    } else {
        dc_.clip = dc_.clipped ? dc_.clip.intersected(rect) : rect;
    }
    // Must come before ApplyClip(), which would otherwise take the state as unclipped and switch
    // clipping off.
    dc_.clipped = true;
    ApplyClip();
}

// Reads x, y pairs, x first, from word `first`. The caller limits `count` to what the record
// holds; pairs beyond its end would come out as points at 0, 0.
QList<QPointF> Player::Points(const Record& r, int first, int count) const
{
    QList<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(Pt(r, first + 2 * i, first + 2 * i + 1));
    return points;
}

void Player::ArcShape(const Record& r, int kind)
{
    if (!r.Has(8))
        return;
    // Words 0 to 3 are the end point and the start point, each with y first; the box follows from
    // word 4.
    const QRectF box = BoxAt(r, 4);
    const QPointF start = Pt(r, 3, 2), end = Pt(r, 1, 0);
    const QPointF c = box.center();
    // Angles on the ellipse where the rays from its centre through the two points cross it.
    auto angle = [&](const QPointF& pt) {
        // Multiplying dy by the width and dx by the height turns the ellipse into a circle before
        // the angle is taken, and the minus makes angles grow counterclockwise, as Qt counts them.
        // In a box of 200 by 100 the top right corner is 100 right of and 50 above the centre:
        // atan2(10000, 10000) is 45 degrees.
        return qRadiansToDegrees(std::atan2(-(pt.y() - c.y()) * box.width(), (pt.x() - c.x()) * box.height()));
    };
    const double a0 = angle(start);
    double span = angle(end) - a0;
    // The arc runs counterclockwise from start to end, so the span has to be positive: from 90 to
    // 0 degrees is -90, which becomes 270. Equal angles give 360, the complete ellipse.
    while (span <= 0)
        span += 360;
    if (!Prepare(true, kind != META_ARC))
        return;
    // Qt's arc functions take sixteenths of a degree: 45 degrees is 720.
    const int a = qRound(a0 * 16), s = qRound(span * 16);
    if (kind == META_ARC)
        p_.drawArc(box, a, s);
    else if (kind == META_PIE)
        p_.drawPie(box, a, s);
    else
        p_.drawChord(box, a, s);
}

void Player::DrawText(QPointF at, const QString& text, int options, std::optional<QRectF> rect,
                      const std::vector<int>& dx)
{
    if (dc_.rop2 == R2_NOP)
        return;
    const QTransform t = Transform();
    const bool updateCp = dc_.textAlign & TA_UPDATECP;
    // With TA_UPDATECP the position in the record is ignored; the text starts at the current
    // point, which is moved on at the end.
    if (updateCp)
        at = dc_.current;
    const double sx = std::abs(t.m11()), sy = std::abs(t.m22());
    const FontDef& fd = dc_.font;

    // Windows faces come out as their installed stand-ins.
    const QString face = fd.face.isEmpty() ? QStringLiteral("Arial") : fd.face;
    // The size 10 given here is provisional; the pixel size worked out below replaces it.
    QFont font = rt::MakeFont(face, 10, false, fd.italic, fd.underline);
    switch (fd.pitchAndFamily & 0xF0) {
    case 0x10: font.setStyleHint(QFont::Serif); break;
    case 0x20: font.setStyleHint(QFont::SansSerif); break;
    case 0x30: font.setStyleHint(QFont::TypeWriter); break;
    case 0x40: font.setStyleHint(QFont::Cursive); break;
    case 0x50: font.setStyleHint(QFont::Decorative); break;
    default: break;
    }
    int weight = std::clamp(fd.weight > 0 ? fd.weight : 400, 100, 900);
    if (face.compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0)
        weight = 900;
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStrikeOut(fd.strikeOut);
    // Height in target pixels: a negative height is the character (em) height, a positive one the
    // cell height.
    double em = fd.height == 0 ? 16.0 : std::abs(fd.height) * sy;
    // A cell height covers ascent plus descent, while a font is set by its em. The probe at 100
    // pixels supplies the ratio: if its ascent and descent add up to 115, a cell of 23 pixels
    // needs an em of 23 * 100 / 115 = 20.
    if (fd.height > 0) {
        QFont probe = font;
        probe.setPixelSize(100);
        const QFontMetricsF pm(probe);
        if (pm.height() > 0)
            em = em * 100.0 / (pm.ascent() + pm.descent());
    }
    // Text under half a pixel high is not drawn, and the current point stays where it is.
    if (em < 0.5)
        return;
    const int pixelSize = std::max(1, qRound(em));
    font.setPixelSize(pixelSize);
    // Fonts are set in whole pixels, and `k` carries the remainder as a scale: an em of 10.4 gives
    // a font of 10 pixels and k = 1.04.
    const double k = em / pixelSize;
    const QFontMetricsF fm(font);
    double hs = 1;
    // A given character width stretches the line sideways. With width 6 at scale 1, an average
    // character of 5 and k = 1.04, hs is 6 / 5.2 and unitX is 1.2, so the average character comes
    // out 5 * 1.2 = 6 pixels wide.
    if (fd.width != 0 && fm.averageCharWidth() > 0)
        hs = std::abs(fd.width) * sx / (fm.averageCharWidth() * k);
    const double unitX = hs * k;  // target pixels per local unit along the line

    double width = 0;
    std::vector<double> positions;
    // The record's own spacing, converted from logical to local units so that scaling by unitX
    // gives it back exactly: 12 at scale 0.5 and unitX 1.2 is 5 local units, drawn as 6 pixels.
    // Each position is the sum of the advances before it.
    if (!dx.empty()) {
        for (int i = 0; i < text.size(); ++i) {
            positions.push_back(width);
            width += (i < static_cast<int>(dx.size()) ? dx[static_cast<size_t>(i)] : 0) * sx / unitX;
        }
    } else {
        width = fm.horizontalAdvance(text);
    }
    double x0 = 0;
    // The centre test compares the whole mask and has to come first: TA_CENTER is 6 and contains
    // the bit of TA_RIGHT, 2. The same holds below for TA_BASELINE, 24, which contains TA_BOTTOM,
    // 8.
    if ((dc_.textAlign & TA_CENTER) == TA_CENTER)
        x0 = -width / 2;
    else if (dc_.textAlign & TA_RIGHT)
        x0 = -width;
    double baseline = fm.ascent();
    if ((dc_.textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (dc_.textAlign & TA_BOTTOM)
        baseline = -fm.descent();

    p_.save();
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The rectangle is mapped without the escapement, so it stays upright when the text is turned.
    // Its clip narrows the one in force, and the restore at the end removes it again.
    if (rect) {
        const QRectF box = t.mapRect(*rect);
        p_.resetTransform();
        if (options & ETO_OPAQUE)
            p_.fillRect(box, dc_.bkColor);
        if (options & ETO_CLIPPED)
            p_.setClipRect(box, dc_.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    // Points pass through these steps in reverse: scaled first, then turned about the reference
    // point, then moved there. Scaling after the turn would skew slanted text. Escapement counts
    // counterclockwise and Qt's rotate() clockwise, hence the minus: 900 gives -90 degrees.
    QTransform local;
    const QPointF ref = t.map(at);
    local.translate(ref.x(), ref.y());
    if (fd.escapement != 0)
        local.rotate(-fd.escapement / 10.0);
    local.scale(unitX, k);
    p_.setTransform(local);
    p_.setFont(font);
    p_.setBackgroundMode(Qt::TransparentMode);
    // The opaque background covers just the line's own cell. With ETO_OPAQUE the record's
    // rectangle has been filled already, and the cell is not painted over it.
    if (dc_.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        p_.fillRect(QRectF(x0, baseline - fm.ascent(), width, fm.ascent() + fm.descent()), dc_.bkColor);
    QColor colour = dc_.textColor;
    if (dc_.rop2 == R2_BLACK)
        colour = Qt::black;
    else if (dc_.rop2 == R2_WHITE)
        colour = Qt::white;
    p_.setPen(colour);
    if (positions.empty()) {
        p_.drawText(QPointF(x0, baseline), text);
    } else {
        for (int i = 0; i < text.size(); ++i)
            p_.drawText(QPointF(x0 + positions[static_cast<size_t>(i)], baseline), QString(text.at(i)));
    }
    p_.restore();
    // From local units to target pixels to logical units: a width of 50 at unitX 1.2 and m11 0.5
    // moves the point by 120. Only x moves, whatever the escapement.
    if (updateCp && t.m11() != 0)
        dc_.current.rx() += width * unitX / t.m11();
}

// `dest` is logical, and a negative width or height in it asks for a mirrored picture. `from` is
// in pixels of `source`.
void Player::Blit(const QRectF& dest, const QImage& source, QRectF from, quint32 rop)
{
    if (source.isNull() || dest.width() == 0 || dest.height() == 0)
        return;
    QImage image = source;
    if (dest.width() < 0 || dest.height() < 0) {
        // After mirroring, the wanted part lies on the opposite side, so `from` moves too: in an
        // image 100 wide the part from 10 to 30 is found from 70 to 90.
        image = image.mirrored(dest.width() < 0, dest.height() < 0);
        if (dest.width() < 0)
            from.moveLeft(image.width() - from.right());
        if (dest.height() < 0)
            from.moveTop(image.height() - from.bottom());
    }
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    // Works on the local copy, so the caller's image keeps its pixels. Operations without a case
    // are drawn as a plain copy.
    case NOTSRCCOPY: image.invertPixels(); break;
    default: break;
    }
    const QTransform t = Transform();
    const QRectF box = t.mapRect(dest.normalized());
    p_.save();
    p_.resetTransform();
    p_.setCompositionMode(mode);
    // Enlarged bitmaps keep sharp pixels, as on the screen; reduced ones are smoothed.
    p_.setRenderHint(QPainter::SmoothPixmapTransform, box.width() < from.width() || box.height() < from.height());
    p_.drawImage(box, image, from);
    p_.restore();
}

// Fills without a source bitmap and without an outline. Whatever is not listed, PATCOPY included,
// is painted with the current brush.
void Player::FillRop(const QRectF& dest, quint32 rop)
{
    const QRectF box = dest.normalized();
    switch (rop) {
    case BLACKNESS:
    case WHITENESS:
        p_.setTransform(Transform());
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p_.fillRect(box, rop == BLACKNESS ? Qt::black : Qt::white);
        break;
    case DSTINVERT:
        p_.setTransform(Transform());
        p_.setCompositionMode(QPainter::RasterOp_NotDestination);
        // The mode inverts what is there and pays no attention to the fill colour.
        p_.fillRect(box, Qt::white);
        break;
    case PATINVERT:
        p_.setTransform(Transform());
        p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p_.fillRect(box, MakeBrush());
        break;
    default:
        p_.setTransform(Transform());
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p_.fillRect(box, MakeBrush());
        break;
    }
}

// Takes the lowest free number, since the records name objects by numbers counted in this way:
// with 0, 1 and 2 in use and 1 deleted, the next object becomes 1. Picking another place would
// make later selections fetch the wrong object.
int Player::AddObject(Object object)
{
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) {
            objects_[i] = std::move(object);
            return static_cast<int>(i);
        }
    }
    objects_.push_back(std::move(object));
    return static_cast<int>(objects_.size() - 1);
}

// Carries out one record. Too short a record is mostly skipped whole, but records that create
// objects still add one, because a missing entry would shift the numbers of those that follow.
void Player::Play(const Record& r)
{
    switch (r.function) {
    // Objects.
    case META_CREATEPENINDIRECT: {
        Object o;
        o.kind = Object::Pen;
        o.pen.style = r.U(0);
        o.pen.width = std::abs(r.S(1));
        // Word 2 is the second half of a width stored as a point, and is not used; the colour
        // starts at word 3.
        o.pen.color = ColorAt(r, 3);
        AddObject(o);
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        Object o;
        o.kind = Object::Brush;
        o.brush.style = r.U(0);
        o.brush.color = ColorAt(r, 1);
        o.brush.hatch = r.U(3);
        if (o.brush.style == BS_PATTERN)  // a pattern needs a bitmap this record cannot carry
            o.brush.style = BS_SOLID;
        AddObject(o);
        break;
    }
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH: {
        Object o;
        o.kind = Object::Brush;
        o.brush.style = BS_PATTERN;
        o.brush.color = Qt::gray;
        // Word 0 is the brush style, word 1 the colour usage, and the bitmap starts at word 2.
        // When no pattern is decoded the brush stays null inside and MakeBrush() paints the grey
        // set above.
        if (r.function == META_DIBCREATEPATTERNBRUSH && r.U(0) != BS_PATTERN)
            o.brush.pattern = DecodeDib(r.Bytes(2), r.BytesFrom(2), r.U(1), dc_.palette);
        AddObject(o);
        break;
    }
    case META_CREATEFONTINDIRECT: {
        Object o;
        o.kind = Object::Font;
        FontDef& f = o.font;
        f.height = r.S(0);
        f.width = r.S(1);
        f.escapement = r.S(2);
        f.weight = r.S(4);
        // Words 5 to 8 hold eight single-byte fields, so nine words must be there before they are
        // read. The face name follows, at most 32 bytes, and ends at a zero byte or with the
        // record. With no name, DrawText() takes Arial.
        if (r.Has(9)) {
            const uchar* b = r.Bytes(5);
            f.italic = b[0];
            f.underline = b[1];
            f.strikeOut = b[2];
            f.pitchAndFamily = b[7];
            const uchar* face = r.Bytes(9);
            const qsizetype room = std::min<qsizetype>(32, r.BytesFrom(9));
            qsizetype n = 0;
            while (n < room && face[n])
                ++n;
            f.face = DecodeText(face, n);
        }
        AddObject(o);
        break;
    }
    case META_CREATEPALETTE: {
        Object o;
        o.kind = Object::Palette;
        // An entry is two words: red, green, blue and a flag byte. The stated count is cut down to
        // the entries that fit, and a record without room for one gives an empty palette.
        const int count = std::min(r.U(1), (r.words - 2) / 2);
        for (int i = 0; i < count; ++i) {
            const uchar* e = r.Bytes(2 + 2 * i);
            o.palette.append(qRgb(e[0], e[1], e[2]));
        }
        AddObject(o);
        break;
    }
    // Adds an object of kind Other so that the region takes up its number.
    case META_CREATEREGION: AddObject(Object{}); break;
    case META_SELECTOBJECT: {
        const int i = r.U(0);
        if (i >= static_cast<int>(objects_.size()) || !objects_[static_cast<size_t>(i)])
            break;
        const Object& o = *objects_[static_cast<size_t>(i)];
        // The definition is copied into the state, so deleting the object later does not disturb
        // what is selected. Palettes have their own record, and other kinds change nothing here.
        if (o.kind == Object::Pen)
            dc_.pen = o.pen;
        else if (o.kind == Object::Brush)
            dc_.brush = o.brush;
        else if (o.kind == Object::Font)
            dc_.font = o.font;
        break;
    }
    case META_SELECTPALETTE: {
        const int i = r.U(0);
        if (i < static_cast<int>(objects_.size()) && objects_[static_cast<size_t>(i)] &&
            objects_[static_cast<size_t>(i)]->kind == Object::Palette)
            dc_.palette = objects_[static_cast<size_t>(i)]->palette;
        break;
    }
    case META_DELETEOBJECT: {
        const int i = r.U(0);
        // Empties the place but keeps it, for AddObject() to fill again.
        if (i < static_cast<int>(objects_.size()))
            objects_[static_cast<size_t>(i)].reset();
        break;
    }

    // State.
    case META_SETBKMODE: dc_.bkMode = r.U(0); break;
    case META_SETBKCOLOR: dc_.bkColor = ColorAt(r, 0); break;
    case META_SETTEXTCOLOR: dc_.textColor = ColorAt(r, 0); break;
    case META_SETTEXTALIGN: dc_.textAlign = r.U(0); break;
    case META_SETPOLYFILLMODE: dc_.polyFill = r.U(0); break;
    case META_SETROP2: dc_.rop2 = r.U(0); break;
    case META_SETMAPMODE: dc_.mapMode = r.U(0); break;
    case META_SETWINDOWORG:
        if (r.Has(2))
            dc_.winOrg = Pt(r, 1, 0);
        break;
    case META_SETWINDOWEXT:
        if (r.Has(2))
            dc_.winExt = Pt(r, 1, 0);
        break;
    case META_SETVIEWPORTORG:
        if (r.Has(2))
            dc_.vpOrg = Pt(r, 1, 0);
        break;
    case META_SETVIEWPORTEXT:
        if (r.Has(2))
            dc_.vpExt = Pt(r, 1, 0);
        break;
    case META_OFFSETWINDOWORG:
        if (r.Has(2))
            dc_.winOrg += Pt(r, 1, 0);
        break;
    case META_OFFSETVIEWPORTORG:
        if (r.Has(2))
            dc_.vpOrg += Pt(r, 1, 0);
        break;
    case META_SCALEWINDOWEXT:
        // yDenom, yNum, xDenom, xNum
        if (r.Has(4) && r.S(0) != 0 && r.S(2) != 0)
            dc_.winExt = QPointF(dc_.winExt.x() * r.S(3) / r.S(2), dc_.winExt.y() * r.S(1) / r.S(0));
        break;
    case META_SCALEVIEWPORTEXT:
        if (r.Has(4) && r.S(0) != 0 && r.S(2) != 0)
            dc_.vpExt = QPointF(dc_.vpExt.x() * r.S(3) / r.S(2), dc_.vpExt.y() * r.S(1) / r.S(0));
        break;
    case META_SAVEDC: saved_.push_back(dc_); break;
    case META_RESTOREDC: {
        const int n = r.S(0);
        // A negative number counts back from the newest save, a positive one from the oldest,
        // starting at 1. With three saves, -1 means index 2 and 1 means index 0. Zero or a number
        // out of range is ignored.
        const long index = n < 0 ? static_cast<long>(saved_.size()) + n : n - 1;
        if (n == 0 || index < 0 || index >= static_cast<long>(saved_.size()))
            break;
        dc_ = saved_[static_cast<size_t>(index)];
        // Drops the restored state and the newer ones, so each save can be restored once.
        saved_.resize(static_cast<size_t>(index));
        // The painter keeps its clip between operations, so it has to be told. The rest of the
        // state is read again at the next drawing.
        ApplyClip();
        break;
    }
    case META_INTERSECTCLIPRECT:
        if (r.Has(4))
            ClipRect(BoxAt(r, 0), false);
        break;
    case META_EXCLUDECLIPRECT:
        if (r.Has(4))
            ClipRect(BoxAt(r, 0), true);
        break;
    case META_SELECTCLIPREGION:
        dc_.clipped = false;
        dc_.clip = QPainterPath();
        ApplyClip();
        break;
    case META_OFFSETCLIPRGN:
        if (r.Has(2) && dc_.clipped) {
            const QTransform t = Transform();
            // A shift has only to be scaled, not moved by the origin, before it is added to a path
            // in target coordinates.
            dc_.clip.translate(r.S(1) * t.m11(), r.S(0) * t.m22());
            ApplyClip();
        }
        break;

    // Lines and shapes.
    case META_MOVETO:
        if (r.Has(2))
            dc_.current = Pt(r, 1, 0);
        break;
    case META_LINETO:
        if (r.Has(2)) {
            const QPointF to = Pt(r, 1, 0);
            if (Prepare(true, false))
                p_.drawLine(dc_.current, to);
            // Moves the point even when the raster operation draws nothing, as the next line
            // starts here.
            dc_.current = to;
        }
        break;
    case META_RECTANGLE:
        if (r.Has(4) && Prepare(true, true))
            p_.drawRect(BoxAt(r, 0));
        break;
    case META_ELLIPSE:
        if (r.Has(4) && Prepare(true, true))
            p_.drawEllipse(BoxAt(r, 0));
        break;
    case META_ROUNDRECT:
        if (r.Has(6) && Prepare(true, true)) {
            const QRectF box = BoxAt(r, 2);
            // Words 1 and 0 are the width and height of the corner ellipse, so the radii are half
            // of them, limited to half the box: a corner width of 40 gives 20, but only 15 in a
            // box 30 wide.
            const double rx = std::min(std::abs(r.S(1)) / 2.0, box.width() / 2);
            const double ry = std::min(std::abs(r.S(0)) / 2.0, box.height() / 2);
            p_.drawRoundedRect(box, rx, ry, Qt::AbsoluteSize);
        }
        break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: ArcShape(r, r.function); break;
    case META_POLYGON:
    case META_POLYLINE: {
        // The stated count is limited to the pairs that fit after the count word. Fewer than two
        // points draw nothing.
        const int count = std::min(r.U(0), (r.words - 1) / 2);
        if (count < 2)
            break;
        const QPolygonF poly(Points(r, 1, count));
        if (r.function == META_POLYGON) {
            if (Prepare(true, true))
                p_.drawPolygon(poly, dc_.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        } else if (Prepare(true, false)) {
            p_.drawPolyline(poly);
        }
        break;
    }
    case META_POLYPOLYGON: {
        const int polygons = r.U(0);
        if (polygons <= 0 || !r.Has(1 + polygons))
            break;
        // All the polygons go into one path, so the fill rule works across them and an inner one
        // can be a hole. Drawn one at a time they would cover each other.
        QPainterPath path;
        path.setFillRule(dc_.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        // The points start behind the list of counts. Two polygons of 3 and 4 points have theirs
        // from word 3 and from word 3 + 6 = 9. If a polygon runs past the record, those before it
        // are still drawn.
        int at = 1 + polygons;
        for (int i = 0; i < polygons; ++i) {
            const int count = r.U(1 + i);
            if (!r.Has(at + 2 * count))
                break;
            if (count > 0) {
                const QPolygonF poly(Points(r, at, count));
                path.addPolygon(poly);
                path.closeSubpath();
            }
            at += 2 * count;
        }
        if (Prepare(true, true))
            p_.drawPath(path);
        break;
    }
    case META_SETPIXEL:
        if (r.Has(4) && dc_.rop2 != R2_NOP) {
            // The point is mapped first and then painted without a transform, so it covers one
            // whole target pixel at any scale.
            const QPointF at = Transform().map(Pt(r, 3, 2));
            p_.resetTransform();
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), ColorAt(r, 0));
        }
        break;

    // Text.
    case META_TEXTOUT: {
        const int length = r.U(0);
        // The string is padded to whole words, and the position follows it, y first. Five
        // characters take 3 words, so y is word 4 and x word 5.
        const int stringWords = (length + 1) / 2;
        if (length <= 0 || !r.Has(1 + stringWords + 2))
            break;
        const QString text = DecodeText(r.Bytes(1), length);
        DrawText(Pt(r, 2 + stringWords, 1 + stringWords), text, 0, std::nullopt, {});
        break;
    }
    case META_EXTTEXTOUT: {
        if (!r.Has(4))
            break;
        const int length = r.U(2);
        const int options = r.U(3);
        int at = 4;
        std::optional<QRectF> rect;
        // The rectangle is present only when one of these two options is set. It moves the string
        // from word 4 to word 8.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            if (!r.Has(8))
                break;
            rect = QRectF(QPointF(r.S(4), r.S(5)), QPointF(r.S(6), r.S(7))).normalized();
            at = 8;
        }
        const int stringWords = (length + 1) / 2;
        if (!r.Has(at + stringWords))
            break;
        const QString text = DecodeText(r.Bytes(at), length);
        std::vector<int> dx;
        // The spacing is used only when there is a value for every character; otherwise the font's
        // own advances apply.
        if (length > 0 && r.Has(at + stringWords + length)) {
            for (int i = 0; i < length; ++i)
                dx.push_back(r.S(at + stringWords + i));
        }
        // An empty string with ETO_OPAQUE is a way to draw a filled rectangle, so it is not simply
        // skipped.
        if (length == 0) {
            if (rect && (options & ETO_OPAQUE)) {
                p_.setTransform(Transform());
                p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p_.fillRect(*rect, dc_.bkColor);
            }
            break;
        }
        DrawText(Pt(r, 1, 0), text, options, rect, dx);
        break;
    }

    // Bitmaps.
    case META_STRETCHDIB: {
        if (!r.Has(11))
            break;
        const quint32 rop = r.U32(0);
        const QImage image = DecodeDib(r.Bytes(11), r.BytesFrom(11), r.U(2), dc_.palette);
        if (image.isNull())
            break;
        // The source rectangle is counted from the bitmap's lower left corner.
        const int srcH = r.S(3), srcW = r.S(4), ySrc = r.S(5), xSrc = r.S(6);
        // Turns the count from the bottom into one from the top, as QImage has it: in an image 100
        // high, 20 rows starting at 10 from the bottom begin at row 100 - 10 - 20 = 70.
        const QRectF from(xSrc, image.height() - ySrc - srcH, srcW, srcH);
        Blit(QRectF(r.S(10), r.S(9), r.S(8), r.S(7)), image, from, rop);
        break;
    }
    case META_DIBSTRETCHBLT: {
        // The form without a bitmap is recognised by its exact length. It has one extra word
        // before the destination, so the rectangle is read one word later than in the form with a
        // bitmap.
        if (r.words == 11) {  // no bitmap: a pattern fill
            FillRop(QRectF(r.S(10), r.S(9), r.S(8), r.S(7)), r.U32(0));
            break;
        }
        if (!r.Has(10))
            break;
        const QImage image = DecodeDib(r.Bytes(10), r.BytesFrom(10), 0, dc_.palette);
        if (image.isNull())
            break;
        const QRectF from(r.S(5), r.S(4), r.S(3), r.S(2));
        Blit(QRectF(r.S(9), r.S(8), r.S(7), r.S(6)), image, from, r.U32(0));
        break;
    }
    case META_DIBBITBLT: {
        // Here too the exact length marks the form without a bitmap, with the destination one word
        // further on.
        if (r.words == 9) {
            FillRop(QRectF(r.S(8), r.S(7), r.S(6), r.S(5)), r.U32(0));
            break;
        }
        if (!r.Has(8))
            break;
        const QImage image = DecodeDib(r.Bytes(8), r.BytesFrom(8), 0, dc_.palette);
        if (image.isNull())
            break;
        const int height = r.S(4), width = r.S(5);
        Blit(QRectF(r.S(7), r.S(6), width, height), image, QRectF(r.S(3), r.S(2), width, height), r.U32(0));
        break;
    }
    case META_PATBLT:
        if (r.Has(6))
            FillRop(QRectF(r.S(5), r.S(4), r.S(3), r.S(2)), r.U32(0));
        break;
    default: break;  // records without a visible effect here
    }
}

}  // namespace

// A cheap test on the first bytes. The placeable key alone is enough; without it the plain
// header's type, size and version must fit. Data that passes can still make an invalid Metafile,
// for instance when it is cut off after the key.
bool Metafile::LooksLike(const QByteArray& data)
{
    if (data.size() >= 4 && DWord(reinterpret_cast<const uchar*>(data.constData())) == kPlaceableKey)
        return true;
    if (data.size() < kMetaHeaderBytes)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const int type = Word(p), headerWords = Word(p + 2), version = Word(p + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// Leaves `valid_` false unless the header is readable and the bounds have an area. NaturalSize()
// and Play() rely on that, since they and Player divide by the units per inch or by the bounds'
// sides.
Metafile::Metafile(QByteArray data) : data_(std::move(data))
{
    const auto* p = reinterpret_cast<const uchar*>(data_.constData());
    if (data_.size() >= 4 && DWord(p) == kPlaceableKey) {
        if (data_.size() < kPlaceableHeaderBytes + kMetaHeaderBytes)
            return;
        const auto s = [&](int offset) { return static_cast<qint16>(Word(p + offset)); };
        // The placeable header gives left, top, right and bottom as signed words from byte 6, then
        // the units per inch at byte 14, for which 0 is replaced by 1440.
        bounds_ = QRectF(QPointF(s(6), s(8)), QPointF(s(10), s(12))).normalized();
        const int inch = Word(p + 14);
        unitsPerInch_ = inch > 0 ? inch : 1440;
        if (!ReadHeader(kPlaceableHeaderBytes) || bounds_.width() <= 0 || bounds_.height() <= 0)
            return;
        valid_ = true;
    } else {
        if (!ReadHeader(0))
            return;
        FindBounds();
        valid_ = bounds_.width() > 0 && bounds_.height() > 0;
    }
}

bool Metafile::ReadHeader(int offset)
{
    if (data_.size() < offset + kMetaHeaderBytes)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data_.constData()) + offset;
    const int type = Word(p), headerWords = Word(p + 2), version = Word(p + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return false;
    // The records start right behind the header: at byte 18 in a plain file, and at 22 + 18 = 40
    // in a placeable one.
    firstRecord_ = offset + headerWords * 2;
    return true;
}

// A plain metafile has no bounds of its own: they are its window when it sets one, else the
// extent of what it draws.
void Metafile::FindBounds()
{
    // Only the first window origin and the first extent count; later ones usually map parts of the
    // picture.
    std::optional<QPointF> org, ext;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    // The first point sets all four limits. Starting from 0 instead would stretch the bounds to
    // the origin for a drawing that lies far from it.
    auto add = [&](double x, double y) {
        x0 = any ? std::min(x0, x) : x;
        y0 = any ? std::min(y0, y) : y;
        x1 = any ? std::max(x1, x) : x;
        y1 = any ? std::max(y1, y) : y;
        any = true;
    };
    ForEachRecord(data_, firstRecord_, [&](const Record& r) {
        switch (r.function) {
        case META_SETWINDOWORG:
            if (!org && r.Has(2))
                org = QPointF(r.S(1), r.S(0));
            break;
        case META_SETWINDOWEXT:
            if (!ext && r.Has(2))
                ext = QPointF(r.S(1), r.S(0));
            break;
        case META_MOVETO:
        case META_LINETO:
            if (r.Has(2))
                add(r.S(1), r.S(0));
            break;
        case META_RECTANGLE:
        case META_ELLIPSE:
            if (r.Has(4)) {
                add(r.S(3), r.S(2));
                add(r.S(1), r.S(0));
            }
            break;
        case META_ROUNDRECT:
            if (r.Has(6)) {
                add(r.S(5), r.S(4));
                add(r.S(3), r.S(2));
            }
            break;
        case META_ARC:
        case META_PIE:
        case META_CHORD:
            if (r.Has(8)) {
                add(r.S(7), r.S(6));
                add(r.S(5), r.S(4));
            }
            break;
        case META_POLYGON:
        case META_POLYLINE: {
            const int count = std::min(r.U(0), (r.words - 1) / 2);
            for (int i = 0; i < count; ++i)
                add(r.S(1 + 2 * i), r.S(2 + 2 * i));
            break;
        }
        default: break;
        }
        return true;
    });
    // An extent decides the bounds, with origin 0, 0 if none was set. Otherwise the collected
    // points do, and when they span no area the constructor leaves the metafile invalid.
    if (ext) {
        const QPointF o = org.value_or(QPointF());
        bounds_ = QRectF(o, QSizeF(ext->x(), ext->y())).normalized();
        // Large windows are in twips; small ones in pixels.
        unitsPerInch_ = std::max(std::abs(ext->x()), std::abs(ext->y())) > 3000 ? 1440 : 96;
    } else {
        bounds_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        unitsPerInch_ = 96;
    }
}

// Converts to pixels at 96 per inch: 2880 units at 1440 per inch are 2 inches, so 192 pixels. A
// very thin picture still gets 1 pixel, and an invalid one gives an empty size.
QSize Metafile::NaturalSize() const
{
    if (!valid_)
        return {};
    const int w = std::max(1, qRound(bounds_.width() * 96.0 / unitsPerInch_));
    const int h = std::max(1, qRound(bounds_.height() * 96.0 / unitsPerInch_));
    return QSize(w, h);
}

void Metafile::Play(QPainter& painter, const QRectF& target) const
{
    if (!valid_ || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Each call gets a new Player, so state and objects from one playing do not reach the next.
    // The save and restore around it give the caller back its clip, transform and pen.
    Player player(painter, bounds_, unitsPerInch_, target);
    ForEachRecord(data_, firstRecord_, [&](const Record& r) {
        player.Play(r);
        return true;
    });
    painter.restore();
}

// Decodes an uncompressed bitmap without a file header: the info header, then masks or a colour
// table, then the rows. `at` moves over these parts in that order. Any failure gives a null image,
// which the callers test for. With `colorUsage` 1 the table holds indexes into `palette`.
QImage DecodeDib(const uchar* data, qsizetype size, int colorUsage, const QList<QRgb>& palette)
{
    if (!data || size < 12)
        return {};
    const quint32 headerSize = DWord(data);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0, coloursUsed = 0;
    bool core = false;
    if (headerSize == 12) {
        core = true;
        width = Word(data + 4);
        height = static_cast<qint16>(Word(data + 6));
        bits = Word(data + 10);
    } else if (headerSize >= 40 && headerSize <= static_cast<quint32>(size)) {
        width = static_cast<qint32>(DWord(data + 4));
        height = static_cast<qint32>(DWord(data + 8));
        bits = Word(data + 14);
        compression = DWord(data + 16);
        coloursUsed = DWord(data + 32);
    } else {
        return {};
    }
    // A negative height means that the rows are stored from the top down; otherwise the bottom row
    // comes first.
    const bool topDown = height < 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return {};
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
        return {};  // run-length and embedded compressed bitmaps are not read
    qsizetype at = headerSize;

    // Channel masks for 16 and 32 bits per pixel.
    quint32 masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (compression == 3) {
        // Behind a 40-byte header the three masks are extra data, so `at` has to pass their 12
        // bytes to reach what follows.
        if (headerSize == 40) {
            if (at + 12 > size)
                return {};
            for (int i = 0; i < 3; ++i)
                masks[i] = DWord(data + at + 4 * i);
            at += 12;
        } else {
            for (int i = 0; i < 3; ++i)
                masks[i] = DWord(data + 40 + 4 * i);
        }
    }

    QList<QRgb> table;
    if (bits == 1 || bits == 4 || bits == 8) {
        // A count of 0 stands for the full table, 16 colours at 4 bits.
        qsizetype colours = coloursUsed ? coloursUsed : (1u << bits);
        colours = std::min<qsizetype>(colours, 256);
        // Bytes per entry: 2 for a palette index, 3 for a colour behind the 12-byte header, 4
        // behind the larger ones. Colours are stored blue first.
        const int entry = colorUsage == 1 ? 2 : (core ? 3 : 4);
        if (at + colours * entry > size)
            return {};
        for (qsizetype i = 0; i < colours; ++i) {
            const uchar* e = data + at + i * entry;
            if (colorUsage == 1) {
                const int index = Word(e);
                table.append(index < palette.size() ? palette[index] : qRgb(0, 0, 0));
            } else {
                table.append(qRgb(e[2], e[1], e[0]));
            }
        }
        at += colours * entry;
    } else if (bits != 16 && bits != 24 && bits != 32) {
        return {};
    }

    // Rows are padded to whole double words: 10 pixels of 24 bits are 240 bits, which take 8
    // double words, 32 bytes. The test below covers all the rows at once, so the pixel loop needs
    // no check of its own.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    if (at + stride * height > size)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Moves the masked bits down to 0 and stretches their range to 0..255. With mask 0x03E0 the
    // shift is 5 and the maximum 31, so a field value of 16 becomes 16 * 255 / 31 = 131. An empty
    // mask gives 0, and the shift loop would not end on one.
    auto channel = [](quint32 value, quint32 mask) -> int {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const quint32 max = mask >> shift;
        return static_cast<int>(((value & mask) >> shift) * 255 / max);
    };
    for (qint64 row = 0; row < height; ++row) {
        const uchar* line = data + at + row * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(topDown ? row : height - 1 - row)));
        for (qint64 x = 0; x < width; ++x) {
            QRgb c = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const qint64 bit = x * bits;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits pixel 3 starts
                // at bit 12, which is byte 1 shifted by 8 - 4 - 4 = 0, its low half. An index
                // beyond the table is black.
                const int index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                c = index < table.size() ? table[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const quint32 v = Word(line + x * 2);
                c = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
                break;
            }
            case 24: c = qRgb(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]); break;
            case 32: {
                const quint32 v = DWord(line + x * 4);
                c = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
                break;
            }
            default: break;
            }
            out[x] = c;
        }
    }
    return image;
}

}  // namespace pictures::detail
