#pragma once
// A small writer of Windows metafiles (.wmf), placeable or plain: one call per metafile record, with
// the parameters in the order the drawing functions take them. Used by the picture generator and by
// the tests of the pictures layer.
#include "pictures/wmfrecords.h"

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

// The numbers of the format, shared with the pictures layer that reads what this writes.
using namespace ::pictures::wmf;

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
