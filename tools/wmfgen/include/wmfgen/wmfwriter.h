#pragma once
// A small writer of Windows metafiles (.wmf), placeable or plain: one call per metafile record, with
// the parameters in the order the drawing functions take them. Used by the picture generator and by
// the tests of the pictures layer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wmfgen {

struct Color {
    uint8_t r = 0, g = 0, b = 0;
};
constexpr Color Rgb(int r, int g, int b)
{
    return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

struct Point {
    int x = 0, y = 0;
};

// Record function numbers.
enum Function : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_REALIZEPALETTE = 0x0035,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_RESTOREDC = 0x0127,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ESCAPE = 0x0626,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

// Pen styles, brush styles, hatches, modes and alignment flags as the records carry them.
enum PenStyle : uint16_t {
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
    PS_ENDCAP_SQUARE = 0x0100, PS_ENDCAP_FLAT = 0x0200, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000,
};
enum BrushStyle : uint16_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum HatchStyle : uint16_t {
    HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5,
};
enum MapMode : uint16_t {
    MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
    MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};
enum BkMode : uint16_t { TRANSPARENT = 1, OPAQUE = 2 };
enum PolyFillMode : uint16_t { ALTERNATE = 1, WINDING = 2 };
enum Rop2 : uint16_t { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16 };
enum TextAlign : uint16_t {
    TA_TOP = 0, TA_LEFT = 0, TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24,
};
enum ExtTextOutOptions : uint16_t { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };
enum RasterOperation : uint32_t {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    PATCOPY = 0x00F00021, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};
enum FontWeight : int { FW_NORMAL = 400, FW_BOLD = 700 };

struct Font {
    int height = -12;  // negative: character height; positive: cell height
    int width = 0;
    int escapement = 0;  // tenths of a degree, anticlockwise
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strikeOut = false;
    std::string face = "Arial";
};

class WmfWriter {
public:
    // A placeable metafile whose picture covers (left, top)-(right, bottom) in logical units, with
    // `unitsPerInch` logical units to the inch.
    WmfWriter(int left, int top, int right, int bottom, int unitsPerInch);
    // A plain metafile (no placeable header).
    WmfWriter();

    // Objects: each takes the lowest free slot of the object table; the slot is returned.
    int CreatePen(uint16_t style, int width, Color color);
    int CreateBrush(uint16_t style, Color color, uint16_t hatch = 0);
    int CreateFont(const Font& font);
    int CreatePalette(const std::vector<Color>& entries);
    int CreatePatternBrush(const std::vector<uint8_t>& dib);  // DIB pattern brush
    void SelectObject(int index);
    void SelectPalette(int index);
    void DeleteObject(int index);

    void SetWindowOrg(int x, int y);
    void SetWindowExt(int width, int height);
    void SetViewportOrg(int x, int y);
    void SetViewportExt(int width, int height);
    void SetMapMode(uint16_t mode);
    void SetBkMode(uint16_t mode);
    void SetBkColor(Color color);
    void SetTextColor(Color color);
    void SetTextAlign(uint16_t align);
    void SetPolyFillMode(uint16_t mode);
    void SetROP2(uint16_t mode);
    void SaveDC();
    void RestoreDC(int which = -1);
    void IntersectClipRect(int left, int top, int right, int bottom);
    void ExcludeClipRect(int left, int top, int right, int bottom);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polygon(const std::vector<Point>& points);
    void PolyPolygon(const std::vector<std::vector<Point>>& polygons);
    void Polyline(const std::vector<Point>& points);
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    void Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    void Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    void SetPixel(int x, int y, Color color);
    void TextOut(int x, int y, const std::string& text);  // text in the Windows Latin-1 code page
    // `dx`, when not empty, holds the advance of each character.
    void ExtTextOut(int x, int y, uint16_t options, const int* rect /* left, top, right, bottom */,
                    const std::string& text, const std::vector<int>& dx = {});
    void PatBlt(int left, int top, int width, int height, uint32_t rop);
    // A device-independent bitmap (as MakeDib gives) drawn into (x, y, width, height) from the source
    // rectangle (xSrc, ySrc, srcWidth, srcHeight) of the bitmap.
    void StretchDib(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    const std::vector<uint8_t>& dib, uint32_t rop = SRCCOPY);
    void DibStretchBlt(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const std::vector<uint8_t>& dib, uint32_t rop = SRCCOPY);

    // Any record: the function and its parameter words.
    void Record(uint16_t function, const std::vector<uint16_t>& words);
    void RecordBytes(uint16_t function, const std::vector<uint8_t>& bytes);  // padded to whole words

    // The finished file: header(s), records and the end record.
    std::vector<uint8_t> Finish() const;
    bool Save(const std::string& path) const;

    size_t ObjectCount() const { return slots_.size(); }

private:
    int Allocate();
    void Words(std::vector<uint8_t>& out, std::initializer_list<int> words);

    bool placeable_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, unitsPerInch_ = 0;
    std::vector<uint8_t> records_;
    std::vector<bool> slots_;
    uint32_t maxRecordWords_ = 3;
};

// Device-independent bitmaps (BITMAPINFOHEADER, bottom-up rows). `pixel(x, y)` gives the colour of a
// pixel counted from the top left; for the indexed forms it gives a palette index.
std::vector<uint8_t> MakeDib24(int width, int height, const std::function<Color(int x, int y)>& pixel);
std::vector<uint8_t> MakeDibIndexed(int bitsPerPixel, int width, int height, const std::vector<Color>& palette,
                                    const std::function<int(int x, int y)>& index);

}  // namespace wmfgen
