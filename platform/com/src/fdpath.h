#pragma once
// The name by which this process reaches one of its open descriptors: /proc/self/fd/N.
#include <QByteArray>

namespace com::detail {

// "/proc/self/fd/N": opens, reads the attributes of, loads or runs the very file the descriptor `fd` holds, even one
// opened only to name it (O_PATH).
inline QByteArray FdPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

}  // namespace com::detail
