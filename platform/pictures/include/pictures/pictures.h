#pragma once
// The program's pictures: icons (.ico) and placeable Windows metafiles (.wmf).
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pictures {

// `LoadPicture`: reads a picture file (a path under the program folder such as "\images\tmp-01.wmf",
// resolved without regard to case, or a full path). A metafile is drawn at its own size (from its
// header: inches at 96 dots per inch) unless `size` is given, in which case it is drawn stretched to
// `size`. Raises rt::RuntimeError 53 when the file does not exist and 481 ("Invalid picture") when it
// cannot be read.
QPixmap LoadPicture(const QString& path, QSize size = {});
// The same picture drawn into a QImage (for tests and printing).
QImage LoadImage(const QString& path, QSize size = {});
// An icon file as a window icon (raises as LoadPicture).
QIcon LoadIcon(const QString& path);

}  // namespace pictures
