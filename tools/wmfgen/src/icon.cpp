// The program's icon, drawn and written as .ico.
#include "icon.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace wmfgen {

namespace {

// Draws a small locomotive at several sizes and packs three of them into one icon file. IconImage
// chooses between a hand-set pixel map for 16 pixels and below and a painter drawing in a 48 x 48
// design that is scaled to the size asked for. WriteIcon turns each image into bitmap bytes first,
// since the directory at the head of the file needs their lengths and offsets, and then appends
// the bytes in the same order. Numbers are written low byte first throughout.
const QColor kOutline(20, 24, 28);
const QColor kGreen(28, 120, 70);
const QColor kRed(196, 36, 36);
const QColor kBrass(226, 180, 60);
const QColor kWindow(255, 226, 120);
const QColor kSmoke(200, 204, 212);

void Wheel(QPainter& p, QPointF c, double r, bool spokes)
{
    p.setPen(QPen(kOutline, r > 3 ? 1.2 : 1));
    p.setBrush(kRed);
    p.drawEllipse(c, r, r);
    if (spokes) {
        p.setPen(QPen(kOutline, 0.8));
        // Four lines through the centre, 45 degrees apart, make eight spokes; the factor 0.8 keeps
        // them inside the rim.
        for (int i = 0; i < 4; ++i) {
            const double a = i * 3.14159265 / 4;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 0.8,
                       c - QPointF(std::cos(a), std::sin(a)) * r * 0.8);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(c, r * 0.28, r * 0.28);
}

// The locomotive in a 48 x 48 design, facing right.
void DrawLocomotive(QPainter& p, bool detail)
{
    // Widths are in design units and scale with the painter: 1.2 becomes 0.8 of a pixel in a
    // 32-pixel icon.
    const QPen outline(kOutline, detail ? 1.2 : 1.0);
    if (detail) {
        // Smoke.
        p.setPen(Qt::NoPen);
        p.setBrush(kSmoke);
        p.drawEllipse(QPointF(35, 5), 4.5, 3.5);
        p.drawEllipse(QPointF(27, 3.5), 3.5, 2.8);
        p.setBrush(kSmoke.lighter(110));
        p.drawEllipse(QPointF(20, 3), 2.6, 2.1);
    }
    // Rail.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 96));
    p.drawRect(QRectF(0, 44, 48, 3));
    // Chimney, dome.
    p.setPen(outline);
    p.setBrush(kOutline);
    p.drawRect(QRectF(37.5, 9, 5, 9));
    p.drawRect(QRectF(36.5, 7.5, 7, 2.5));
    p.setBrush(kBrass);
    // Qt counts angles in sixteenths of a degree, anticlockwise from the right, so this is the
    // upper half of the ellipse.
    p.drawChord(QRectF(24, 12, 8, 10), 0, 180 * 16);
    // Boiler and smokebox.
    p.setBrush(kGreen);
    p.drawRect(QRectF(17, 17, 20, 14));
    if (detail) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen.lighter(135));
        p.drawRect(QRectF(18, 18.5, 18.5, 3));
        p.setBrush(kBrass);
        p.drawRect(QRectF(24, 17.6, 1.4, 13));
        p.drawRect(QRectF(31, 17.6, 1.4, 13));
        // Puts back the outline that the highlights and bands switched off; the smokebox and cab
        // rely on it.
        p.setPen(outline);
    }
    p.setBrush(QColor(50, 52, 58));
    p.drawRoundedRect(QRectF(37, 16, 7.5, 16), 2, 2);
    // Cab with its window and roof.
    p.setBrush(kGreen);
    p.drawRect(QRectF(4.5, 10, 13, 22));
    p.setBrush(kWindow);
    p.drawRect(QRectF(8, 13.5, 6.5, 6.5));
    p.setBrush(kOutline);
    p.drawRect(QRectF(2.5, 8, 17, 3));
    // Running board, buffer beam and pilot.
    p.drawRect(QRectF(2.5, 31, 43, 3));
    p.setBrush(kRed);
    p.drawPolygon(QPolygonF({QPointF(44, 33), QPointF(48, 43.5), QPointF(42, 43.5)}));
    // Wheels.
    Wheel(p, QPointF(13, 38.5), 5.5, detail);
    Wheel(p, QPointF(25, 38.5), 5.5, detail);
    // The smaller wheel has a lower centre: 39.5 + 4.5 and 38.5 + 5.5 both end at 44, the top of
    // the rail.
    Wheel(p, QPointF(37, 39.5), 4.5, detail);
    if (detail) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 190, 200));
        p.drawRoundedRect(QRectF(12, 39.5, 14.5, 2), 1, 1);
    }
}

// At 16 pixels: the same locomotive drawn pixel by pixel.
void DrawSmall(QImage& image)
{
    // One character per pixel, 16 rows of 16. Case matters: R and r are different colours.
    static const char* const rows[16] = {
        "................", "...........KKKK.", "KKKKKKK.....KK..", ".KGGGGK.....KK..",
        ".KYYYGK.BB.KSSK.", ".KYYYGKKKKKKSSK.", ".KGGGGKLLLLLSSK.", ".KGGGGKGGBGGSSK.",
        ".KGGGGKGGBGGSSK.", ".KGGGGKGGBGGSSK.", "KKKKKKKKKKKKKKKK", ".KKK..KKK...KKRR",
        "KRRRKKRRRK.KRRKR", "KRKRKKRKRK.KRRK.", ".KKK..KKK...KK..", "rrrrrrrrrrrrrrrr",
    };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QColor c;
            switch (rows[y][x]) {
            case 'K': c = kOutline; break;
            case 'G': c = kGreen; break;
            case 'L': c = kGreen.lighter(140); break;
            case 'Y': c = kWindow; break;
            case 'B': c = kBrass; break;
            case 'S': c = QColor(60, 62, 70); break;
            case 'R': c = kRed; break;
            case 'r': c = QColor(110, 110, 118); break;
            // A dot goes straight to the next x, so the pixel keeps the transparent fill from
            // IconImage.
            default: continue;
            }
            image.setPixelColor(x, y, c);
        }
    }
}

void PutWord(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void PutDWord(QByteArray& out, quint32 value)
{
    // Low word first, so 9640 (hex 25A8) is written as A8 25 00 00.
    PutWord(out, static_cast<int>(value & 0xFFFF));
    PutWord(out, static_cast<int>(value >> 16));
}

// One icon image: a 32-bit bitmap of twice the height (colours, then the transparency mask).
QByteArray IconBitmap(const QImage& source)
{
    // Converts the premultiplied pixels back to plain colour values with separate alpha, the form
    // the bytes below are written in.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Mask rows hold one bit per pixel and are padded to 32 bits: 48 pixels need 8 bytes, 16
    // pixels need 4.
    const int maskStride = (w + 31) / 32 * 4;
    QByteArray out;
    PutDWord(out, 40);
    PutDWord(out, static_cast<quint32>(w));
    // The header counts the colour rows and the mask rows together, hence twice the height.
    PutDWord(out, static_cast<quint32>(h * 2));
    PutWord(out, 1);
    PutWord(out, 32);
    PutDWord(out, 0);
    PutDWord(out, static_cast<quint32>(w * h * 4 + maskStride * h));
    // The four remaining header fields, resolution and palette counts, are left at zero.
    for (int i = 0; i < 4; ++i)
        PutDWord(out, 0);
    // Rows are stored from the bottom up, in the colours and in the mask alike.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // A set bit marks a transparent pixel, with the leftmost pixel in the high bit: x = 10
            // sets hex 20 in byte 1. Alpha below 128 counts as transparent.
            if (qAlpha(line[x]) < 128)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

}  // namespace

QImage IconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before drawing.
    image.fill(Qt::transparent);
    if (size <= 16) {
        DrawSmall(image);
        return image;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    // The 32 and 48 pixel icons get smoke, spokes and rods; sizes from 17 to 31 are drawn without
    // them.
    DrawLocomotive(p, size >= 32);
    return image;
}

bool WriteIcon(const QString& path)
{
    const int sizes[] = {16, 32, 48};
    QList<QByteArray> bitmaps;
    for (int s : sizes)
        bitmaps.append(IconBitmap(IconImage(s)));
    QByteArray out;
    PutWord(out, 0);
    PutWord(out, 1);  // icon
    PutWord(out, 3);
    // The data starts after the 6-byte header and three 16-byte entries, at 54. The 16-pixel image
    // takes 40 + 1024 + 64 = 1128 bytes, so the next one starts at 1182.
    quint32 offset = 6 + 16 * 3;
    for (int i = 0; i < 3; ++i) {
        // Width and height are single bytes here, enough for sizes up to 255.
        out.append(static_cast<char>(sizes[i]));
        out.append(static_cast<char>(sizes[i]));
        out.append('\0');  // no colour table
        out.append('\0');
        PutWord(out, 1);
        PutWord(out, 32);
        PutDWord(out, static_cast<quint32>(bitmaps[i].size()));
        PutDWord(out, offset);
        offset += static_cast<quint32>(bitmaps[i].size());
    }
    for (const QByteArray& b : bitmaps)
        out.append(b);
    QFile file(path);
    // Fails when the file cannot be opened or when fewer bytes than expected are accepted.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

}  // namespace wmfgen
