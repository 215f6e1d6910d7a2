#pragma once
// Windows metafiles (.wmf, placeable or plain) played over a QPainter, and the device-independent
// bitmaps they carry.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

class QPainter;

namespace pictures::detail {

class Metafile {
public:
    // True when `data` begins like a metafile (placeable key or a metafile header).
    static bool LooksLike(const QByteArray& data);

    explicit Metafile(QByteArray data);
    bool IsValid() const { return valid_; }
    // The picture's own size in pixels at 96 dots per inch.
    QSize NaturalSize() const;
    // Plays the records so that the picture's bounds fill `target`.
    void Play(QPainter& painter, const QRectF& target) const;

private:
    bool ReadHeader(int offset);
    void FindBounds();

    QByteArray data_;
    int firstRecord_ = 0;
    QRectF bounds_;
    double unitsPerInch_ = 96;
    bool valid_ = false;
};

// A device-independent bitmap (BITMAPINFOHEADER or BITMAPCOREHEADER, colour table, rows) as an image
// with rows from the top; a null image when the bitmap cannot be read. `colorUsage` 1 takes the colour
// table as indexes into `palette`.
QImage DecodeDib(const uchar* data, qsizetype size, int colorUsage = 0, const QList<QRgb>& palette = {});

}  // namespace pictures::detail
