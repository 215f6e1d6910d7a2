#pragma once
// The program's icon: a small locomotive drawn at 16, 32 and 48 pixels, written as an .ico file.
#include <QImage>
#include <QString>

namespace wmfgen {

QImage IconImage(int size);
bool WriteIcon(const QString& path);

}  // namespace wmfgen
