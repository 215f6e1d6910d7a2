#pragma once
// The program's pictures: icons (.ico) and Windows metafiles (.wmf, placeable or plain), played by our
// own metafile player over QPainter with antialiasing; other image files Qt reads (.bmp, .gif, .jpg)
// load as they are.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pictures {

// `LoadPicture`: reads a picture file (a path under the program folder such as "\images\tmp-01.wmf",
// resolved without regard to case, or a full path). A metafile is drawn at its own size (from its
// header: inches at 96 dots per inch) unless `size` is given, in which case it is drawn stretched to
// `size`; a metafile leaves transparent what it does not draw. An icon file gives its largest image,
// scaled to `size` when one is given. Raises rt::RuntimeError 53 when the file does not exist and 481
// ("Invalid picture") when it cannot be read or is not a picture. An empty path gives an empty picture.
QPixmap LoadPicture(const QString& path, QSize size = {});
// The same picture drawn into a QImage (for tests and printing).
QImage LoadImage(const QString& path, QSize size = {});
// An icon file as a window icon, with every size the file holds (raises as LoadPicture).
QIcon LoadIcon(const QString& path);

}  // namespace pictures
