#pragma once
// The check of one open file or folder that TrustedFile::Open makes, for the other checks of the trust layer.
#include <QString>

namespace com::detail {

// Why `what` ("the file", "the folder"), named `path` and open as `fd` (a descriptor that may only name it), may not be
// trusted: it belongs to another user, or another user may write it by its mode bits or through its access control
// list (a group only where it is not the owner's private group); in words that can follow "is not loaded: ". "" when
// it may.
QString OpenFileProblem(const QString& what, const QString& path, int fd);

}  // namespace com::detail
