// Loading pictures: metafiles and icons.
#include "pictures/pictures.h"

#include "metafile.h"
#include "rt/app.h"
#include "rt/errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace pictures {

namespace {

constexpr int kInvalidPicture = 481;

[[noreturn]] void RaiseInvalid()
{
    rt::Raise(kInvalidPicture, QStringLiteral("Invalid picture"));
}

// The file's bytes; raises 53 when there is no such file and 481 when it cannot be read.
QByteArray ReadPictureFile(const QString& path)
{
    const QString resolved = rt::ResolvePath(path);
    const QFileInfo info(resolved);
    // A directory counts as a missing file and raises 53, not 481.
    if (!info.exists() || info.isDir())
        rt::Raise(rt::errFileNotFound);
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly))
        RaiseInvalid();
    return file.readAll();
}

// Every image of a raster picture file (an icon file holds several sizes).
QList<QImage> ReadRaster(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QList<QImage> images;
    // imageCount() is 0 for formats that don't report a count, so at least one read is still
    // tried.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        // The first image is read without a jump, since a format that can't seek between images
        // would refuse it.
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        // A bad later image ends the loop but keeps those already read; an empty list tells
        // callers that nothing was readable.
        if (image.isNull())
            break;
        images.append(image);
    }
    return images;
}

QImage Draw(const detail::Metafile& metafile, QSize size)
{
    if (!size.isValid() || size.isEmpty())
        size = metafile.NaturalSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        RaiseInvalid();
    // A new QImage holds uninitialised pixels, so areas the records don't paint would otherwise
    // show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    metafile.Play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting must finish before the image is handed out.
    painter.end();
    return image;
}

// Picks by pixel count: of 16x16 (256), 48x48 (2304) and 32x32 (1024) it returns the 48x48. On a
// tie the earlier image stays; an empty list gives a null image.
QImage Largest(const QList<QImage>& images)
{
    QImage best;
    for (const QImage& image : images) {
        if (best.isNull() || image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    return best;
}

}  // namespace

// An empty path means no picture and gives a null image; any other failure raises.
QImage LoadImage(const QString& path, QSize size)
{
    if (path.isEmpty())
        return {};
    const QByteArray bytes = ReadPictureFile(path);
    if (detail::Metafile::LooksLike(bytes)) {
        const detail::Metafile metafile(bytes);
        if (!metafile.IsValid())
            RaiseInvalid();
        return Draw(metafile, size);
    }
    QImage image = Largest(ReadRaster(bytes));
    if (image.isNull())
        RaiseInvalid();
    // Only raster pictures are rescaled, as metafiles are played at the requested size.
    // Proportions aren't kept: 32x32 asked for as 64x16 comes out stretched.
    if (size.isValid() && !size.isEmpty() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QPixmap LoadPicture(const QString& path, QSize size)
{
    const QImage image = LoadImage(path, size);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon LoadIcon(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QByteArray bytes = ReadPictureFile(path);
    QIcon icon;
    if (detail::Metafile::LooksLike(bytes)) {
        const detail::Metafile metafile(bytes);
        if (!metafile.IsValid())
            RaiseInvalid();
        // The default QSize is invalid, so Draw falls back to the natural size.
        icon.addPixmap(QPixmap::fromImage(Draw(metafile, {})));
        return icon;
    }
    const QList<QImage> images = ReadRaster(bytes);
    if (images.isEmpty())
        RaiseInvalid();
    // Every size goes in, unlike LoadImage, so QIcon can choose the best match when drawn.
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace pictures
