// The metafile writer: records of a placeable .wmf.
#include "wmfgen/wmfwriter.h"

#include <algorithm>
#include <fstream>

namespace wmfgen {

namespace {

// Appends the low 16 bits of value, low byte first, as the format requires. Negative numbers come
// out in two's complement, so -2 becomes FE FF. Anything outside 16 bits wraps silently, so
// callers must keep coordinates and counts in range.
void Put16(std::vector<uint8_t>& out, int value)
{
    const auto v = static_cast<uint16_t>(value & 0xFFFF);
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low word first, so with Put16 the result is little-endian: 0x00CC0020 is stored as 20 00 CC 00.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<int>(value & 0xFFFF));
    Put16(out, static_cast<int>(value >> 16));
}

// Red comes first and a zero byte fills the fourth place. This is the order for drawing records
// and palettes; bitmap pixels and bitmap colour tables use blue first and don't go through here.
void PutColor(std::vector<uint8_t>& out, Color c)
{
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
    out.push_back(0);
}

// Pads odd-length text with a zero byte so that the fields after it start on a word boundary. The
// caller writes the true length itself: "abc" takes four bytes here while its count stays 3.
void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    if (text.size() % 2)
        out.push_back(0);
}

}  // namespace

// The box and the units per inch are only kept here; Finish puts them in the placeable header.
WmfWriter::WmfWriter(int left, int top, int right, int bottom, int unitsPerInch)
    : placeable_(true), left_(left), top_(top), right_(right), bottom_(bottom), unitsPerInch_(unitsPerInch)
{
}

// Without the placeable flag, Finish starts straight at the standard header and reads neither the
// box nor the units.
WmfWriter::WmfWriter() : placeable_(false)
{
}

// Every record except the closing one passes through here. The size field counts 16-bit words and
// includes itself (2 words) and the function number (1 word). Five bytes of parameters give 3 + 3
// = 6 words: 4 + 2 + 5 bytes and one of padding. The padding keeps records_ at an even length,
// which the total in Finish relies on.
void WmfWriter::RecordBytes(uint16_t function, const std::vector<uint8_t>& bytes)
{
    const uint32_t words = 3 + static_cast<uint32_t>((bytes.size() + 1) / 2);
    Put32(records_, words);
    Put16(records_, function);
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2)
        records_.push_back(0);
    // The standard header has to state the size of the largest record, so it is tracked as records
    // arrive.
    maxRecordWords_ = std::max(maxRecordWords_, words);
}

void WmfWriter::Record(uint16_t function, const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words)
        Put16(bytes, w);
    RecordBytes(function, bytes);
}

void WmfWriter::Words(std::vector<uint8_t>& out, std::initializer_list<int> words)
{
    for (int w : words)
        Put16(out, w);
}

// Picks the index a player will give the object just created. Create records carry no index; the
// player puts each object in its lowest free slot, so this table must follow the same rule. After
// creating 0, 1 and 2 and deleting 1, the next object is 1 again. Call it exactly once per create
// record, in the order the records are written.
int WmfWriter::Allocate()
{
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = true;
            return static_cast<int>(i);
        }
    }
    slots_.push_back(true);
    return static_cast<int>(slots_.size() - 1);
}

// The width is stored as a point whose second coordinate is unused, hence the extra zero word. The
// returned index is what SelectObject and DeleteObject take.
int WmfWriter::CreatePen(uint16_t style, int width, Color color)
{
    std::vector<uint8_t> p;
    Words(p, {style, width, 0});
    PutColor(p, color);
    RecordBytes(META_CREATEPENINDIRECT, p);
    return Allocate();
}

int WmfWriter::CreateBrush(uint16_t style, Color color, uint16_t hatch)
{
    std::vector<uint8_t> p;
    Words(p, {style});
    PutColor(p, color);
    Words(p, {hatch});
    RecordBytes(META_CREATEBRUSHINDIRECT, p);
    return Allocate();
}

int WmfWriter::CreateFont(const Font& font)
{
    std::vector<uint8_t> p;
    // Escapement is written twice because the second field is the character orientation, so the
    // glyphs turn together with their baseline.
    Words(p, {font.height, font.width, font.escapement, font.escapement, font.weight});
    p.push_back(font.italic ? 1 : 0);
    p.push_back(font.underline ? 1 : 0);
    p.push_back(font.strikeOut ? 1 : 0);
    p.push_back(0);     // ANSI character set
    p.push_back(0);     // default output precision
    p.push_back(0);     // default clip precision
    p.push_back(0);     // default quality
    p.push_back(0x22);  // variable pitch, Swiss family
    // The face name field is a fixed 32 bytes including its terminating zero, so at most 31
    // characters survive and shorter names are filled up with zeros.
    std::string face = font.face.substr(0, 31);
    face.resize(32, '\0');
    p.insert(p.end(), face.begin(), face.end());
    RecordBytes(META_CREATEFONTINDIRECT, p);
    return Allocate();
}

// The entries follow a version word and their count. A palette takes a slot from the same table as
// pens, brushes and fonts, though it is selected with SelectPalette.
int WmfWriter::CreatePalette(const std::vector<Color>& entries)
{
    std::vector<uint8_t> p;
    Words(p, {0x0300, static_cast<int>(entries.size())});
    for (const Color& c : entries)
        PutColor(p, c);
    RecordBytes(META_CREATEPALETTE, p);
    return Allocate();
}

// The bitmap must be one packed block of header, colour table if any, and pixels, the layout
// MakeDib24 and MakeDibIndexed return.
int WmfWriter::CreatePatternBrush(const std::vector<uint8_t>& dib)
{
    std::vector<uint8_t> p;
    Words(p, {5 /* DIB pattern */, 0 /* RGB colours */});
    p.insert(p.end(), dib.begin(), dib.end());
    RecordBytes(META_DIBCREATEPATTERNBRUSH, p);
    return Allocate();
}

void WmfWriter::SelectObject(int index)
{
    Record(META_SELECTOBJECT, {static_cast<uint16_t>(index)});
}
void WmfWriter::SelectPalette(int index)
{
    Record(META_SELECTPALETTE, {static_cast<uint16_t>(index)});
}

// Frees the slot here just as the record frees it in the player, so the next create call may
// return this index again. An index outside the table still produces a record but leaves the slots
// alone.
void WmfWriter::DeleteObject(int index)
{
    Record(META_DELETEOBJECT, {static_cast<uint16_t>(index)});
    if (index >= 0 && static_cast<size_t>(index) < slots_.size())
        slots_[static_cast<size_t>(index)] = false;
}

namespace {
// Turns signed values into parameter words for Record. The mask keeps the low 16 bits, so -1
// becomes 0xFFFF.
std::vector<uint16_t> W(std::initializer_list<int> values)
{
    std::vector<uint16_t> out;
    for (int v : values)
        out.push_back(static_cast<uint16_t>(v & 0xFFFF));
    return out;
}
}  // namespace

// Parameters in most of these records are stored last argument first, so y precedes x and height
// precedes width. Swapping them would still give a valid record, but a wrong picture.
void WmfWriter::SetWindowOrg(int x, int y)
{
    Record(META_SETWINDOWORG, W({y, x}));
}
void WmfWriter::SetWindowExt(int width, int height)
{
    Record(META_SETWINDOWEXT, W({height, width}));
}
void WmfWriter::SetViewportOrg(int x, int y)
{
    Record(META_SETVIEWPORTORG, W({y, x}));
}
void WmfWriter::SetViewportExt(int width, int height)
{
    Record(META_SETVIEWPORTEXT, W({height, width}));
}
void WmfWriter::SetMapMode(uint16_t mode)
{
    Record(META_SETMAPMODE, {mode});
}
void WmfWriter::SetBkMode(uint16_t mode)
{
    Record(META_SETBKMODE, {mode});
}
void WmfWriter::SetPolyFillMode(uint16_t mode)
{
    Record(META_SETPOLYFILLMODE, {mode});
}
void WmfWriter::SetROP2(uint16_t mode)
{
    Record(META_SETROP2, {mode});
}
void WmfWriter::SetTextAlign(uint16_t align)
{
    Record(META_SETTEXTALIGN, {align, 0});
}
void WmfWriter::SaveDC()
{
    Record(META_SAVEDC, {});
}
// A negative value counts back from the current state: -1 restores the most recent SaveDC.
void WmfWriter::RestoreDC(int which)
{
    Record(META_RESTOREDC, W({which}));
}

void WmfWriter::SetBkColor(Color color)
{
    std::vector<uint8_t> p;
    PutColor(p, color);
    RecordBytes(META_SETBKCOLOR, p);
}

void WmfWriter::SetTextColor(Color color)
{
    std::vector<uint8_t> p;
    PutColor(p, color);
    RecordBytes(META_SETTEXTCOLOR, p);
}

// The rectangle is stored in reverse, from bottom to left; the shape records below do the same.
void WmfWriter::IntersectClipRect(int left, int top, int right, int bottom)
{
    Record(META_INTERSECTCLIPRECT, W({bottom, right, top, left}));
}

void WmfWriter::ExcludeClipRect(int left, int top, int right, int bottom)
{
    Record(META_EXCLUDECLIPRECT, W({bottom, right, top, left}));
}

void WmfWriter::MoveTo(int x, int y)
{
    Record(META_MOVETO, W({y, x}));
}
void WmfWriter::LineTo(int x, int y)
{
    Record(META_LINETO, W({y, x}));
}

// Unlike the single-point records, point lists keep x before y. The count is a 16-bit word ahead
// of the points, so three points give 2 + 12 bytes, a record of 10 words.
void WmfWriter::Polygon(const std::vector<Point>& points)
{
    std::vector<uint8_t> p;
    Put16(p, static_cast<int>(points.size()));
    for (const Point& pt : points)
        Words(p, {pt.x, pt.y});
    RecordBytes(META_POLYGON, p);
}

void WmfWriter::Polyline(const std::vector<Point>& points)
{
    std::vector<uint8_t> p;
    Put16(p, static_cast<int>(points.size()));
    for (const Point& pt : points)
        Words(p, {pt.x, pt.y});
    RecordBytes(META_POLYLINE, p);
}

// All the point counts come before any of the points, hence the two passes. A triangle and a
// square are written as 2, 3, 4 and then seven points.
void WmfWriter::PolyPolygon(const std::vector<std::vector<Point>>& polygons)
{
    std::vector<uint8_t> p;
    Put16(p, static_cast<int>(polygons.size()));
    for (const auto& poly : polygons)
        Put16(p, static_cast<int>(poly.size()));
    for (const auto& poly : polygons)
        for (const Point& pt : poly)
            Words(p, {pt.x, pt.y});
    RecordBytes(META_POLYPOLYGON, p);
}

void WmfWriter::Rectangle(int left, int top, int right, int bottom)
{
    Record(META_RECTANGLE, W({bottom, right, top, left}));
}

void WmfWriter::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    Record(META_ROUNDRECT, W({cornerHeight, cornerWidth, bottom, right, top, left}));
}

void WmfWriter::Ellipse(int left, int top, int right, int bottom)
{
    Record(META_ELLIPSE, W({bottom, right, top, left}));
}

// The start and end points need not lie on the curve; they set the directions from the centre of
// the box at which the arc begins and ends. Pie and Chord take the same parameters.
void WmfWriter::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    Record(META_ARC, W({yEnd, xEnd, yStart, xStart, bottom, right, top, left}));
}

void WmfWriter::Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    Record(META_PIE, W({yEnd, xEnd, yStart, xStart, bottom, right, top, left}));
}

void WmfWriter::Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    Record(META_CHORD, W({yEnd, xEnd, yStart, xStart, bottom, right, top, left}));
}

void WmfWriter::SetPixel(int x, int y, Color color)
{
    std::vector<uint8_t> p;
    PutColor(p, color);
    Words(p, {y, x});
    RecordBytes(META_SETPIXEL, p);
}

// Here the position follows the text, so the padding from PutText is what keeps y and x aligned.
void WmfWriter::TextOut(int x, int y, const std::string& text)
{
    std::vector<uint8_t> p;
    Put16(p, static_cast<int>(text.size()));
    PutText(p, text);
    Words(p, {y, x});
    RecordBytes(META_TEXTOUT, p);
}

// The position comes first here, in contrast to TextOut. The rectangle is written only when rect
// is not null, in the order left, top, right, bottom, and a reader learns of it from options, so
// the two must agree. The optional dx values, one advance per character, follow the padded text.
void WmfWriter::ExtTextOut(int x, int y, uint16_t options, const int* rect, const std::string& text,
                           const std::vector<int>& dx)
{
    std::vector<uint8_t> p;
    Words(p, {y, x, static_cast<int>(text.size()), options});
    if (rect)
        Words(p, {rect[0], rect[1], rect[2], rect[3]});
    PutText(p, text);
    for (int d : dx)
        Put16(p, d);
    RecordBytes(META_EXTTEXTOUT, p);
}

void WmfWriter::PatBlt(int left, int top, int width, int height, uint32_t rop)
{
    std::vector<uint8_t> p;
    Put32(p, rop);
    Words(p, {height, width, top, left});
    RecordBytes(META_PATBLT, p);
}

// The raster operation leads, then the source and destination in reverse order, then the packed
// bitmap. The colour usage word is what sets this layout apart from DibStretchBlt, which has none.
void WmfWriter::StretchDib(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                           const std::vector<uint8_t>& dib, uint32_t rop)
{
    std::vector<uint8_t> p;
    Put32(p, rop);
    Words(p, {0 /* RGB colours */, srcHeight, srcWidth, ySrc, xSrc, height, width, y, x});
    p.insert(p.end(), dib.begin(), dib.end());
    RecordBytes(META_STRETCHDIB, p);
}

void WmfWriter::DibStretchBlt(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                              const std::vector<uint8_t>& dib, uint32_t rop)
{
    std::vector<uint8_t> p;
    Put32(p, rop);
    Words(p, {srcHeight, srcWidth, ySrc, xSrc, height, width, y, x});
    p.insert(p.end(), dib.begin(), dib.end());
    RecordBytes(META_DIBSTRETCHBLT, p);
}

// Assembles the file from the optional placeable header, the standard header, the collected
// records and the closing record. It changes no member, so it can be called again after more
// records have been added.
std::vector<uint8_t> WmfWriter::Finish() const
{
    std::vector<uint8_t> out;
    if (placeable_) {
        std::vector<uint8_t> head;
        Put32(head, kPlaceableKey);
        for (int v : {0, left_, top_, right_, bottom_, unitsPerInch_})
            Put16(head, v);
        Put32(head, 0);
        // The checksum is the XOR of the ten words before it, so it must be computed before it is
        // appended; with it the placeable header is 22 bytes.
        uint16_t sum = 0;
        for (size_t i = 0; i < head.size(); i += 2)
            sum ^= static_cast<uint16_t>(head[i] | (head[i + 1] << 8));
        Put16(head, sum);
        out = head;
    }
    // The total counts the 9-word header, the records and the 3-word closing record, but not the
    // placeable header. A file holding just one SaveDC has 9 + 3 + 3 = 15 words.
    const uint32_t totalWords = 9 + static_cast<uint32_t>(records_.size() / 2) + 3;
    Put16(out, 1);       // memory metafile
    Put16(out, 9);       // header words
    Put16(out, 0x0300);  // version
    Put32(out, totalWords);
    // Slots are reused but never removed, so the table size is the highest number of objects alive
    // at one time, which is what a player needs to reserve.
    Put16(out, static_cast<int>(slots_.size()));
    Put32(out, maxRecordWords_);
    Put16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    Put32(out, 3);
    Put16(out, META_EOF);
    return out;
}

bool WmfWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Finish();
    // Binary mode stops Windows from expanding every 0x0A byte into two, which would break the
    // record sizes. If the file can't be opened, the write does nothing and the result is false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

namespace {

// Builds the 40-byte bitmap header. A positive height means that rows are stored bottom-up, and
// both bitmap makers rely on that. A colour count of 0 at 24 bits means no colour table follows.
std::vector<uint8_t> InfoHeader(int width, int height, int bits, int colours, uint32_t imageBytes)
{
    std::vector<uint8_t> h;
    Put32(h, 40);
    Put32(h, static_cast<uint32_t>(width));
    Put32(h, static_cast<uint32_t>(height));
    Put16(h, 1);
    Put16(h, bits);
    Put32(h, 0);  // uncompressed
    Put32(h, imageBytes);
    Put32(h, 3780);  // 96 dots per inch
    Put32(h, 3780);
    Put32(h, static_cast<uint32_t>(colours));
    Put32(h, 0);
    return h;
}

}  // namespace

// Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16. The
// callback sees y = 0 as the top row, but is called from the bottom row up, which matters if it
// keeps state.
std::vector<uint8_t> MakeDib24(int width, int height, const std::function<Color(int x, int y)>& pixel)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib = InfoHeader(width, height, 24, 0, static_cast<uint32_t>(stride * height));
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        std::vector<uint8_t> line(static_cast<size_t>(stride), 0);
        for (int x = 0; x < width; ++x) {
            const Color c = pixel(x, y);
            line[static_cast<size_t>(x * 3)] = c.b;
            line[static_cast<size_t>(x * 3 + 1)] = c.g;
            line[static_cast<size_t>(x * 3 + 2)] = c.r;
        }
        dib.insert(dib.end(), line.begin(), line.end());
    }
    return dib;
}

// bitsPerPixel must divide 8, since whole pixels are packed into each byte. The palette may be
// shorter than the depth allows because its size goes into the header.
std::vector<uint8_t> MakeDibIndexed(int bitsPerPixel, int width, int height, const std::vector<Color>& palette,
                                    const std::function<int(int x, int y)>& index)
{
    // Rounds the row up to whole 32-bit units: nine pixels at 4 bits are 36 bits, so the row takes
    // 8 bytes.
    const int stride = (width * bitsPerPixel + 31) / 32 * 4;
    std::vector<uint8_t> dib = InfoHeader(width, height, bitsPerPixel, static_cast<int>(palette.size()),
                                          static_cast<uint32_t>(stride * height));
    for (const Color& c : palette) {
        dib.push_back(c.b);
        dib.push_back(c.g);
        dib.push_back(c.r);
        dib.push_back(0);
    }
    const int perByte = 8 / bitsPerPixel;
    const int mask = (1 << bitsPerPixel) - 1;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        std::vector<uint8_t> line(static_cast<size_t>(stride), 0);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts by 4
            // and x = 1 by 0; at 1 bit, x = 0 shifts by 7. The mask keeps a too-large index from
            // spilling into its neighbour, so 17 at 4 bits is stored as 1.
            const int shift = 8 - bitsPerPixel * (x % perByte + 1);
            line[static_cast<size_t>(x / perByte)] |= static_cast<uint8_t>((index(x, y) & mask) << shift);
        }
        dib.insert(dib.end(), line.begin(), line.end());
    }
    return dib;
}

}  // namespace wmfgen
