#pragma once
// The libraries a shared library names as needed, read from its file, and whether it looks for them in its own
// folder.
#include <QStringList>
#include <optional>

namespace com::detail {

struct NeededLibraries {
    QStringList names;               // as the library names them (libkado.so), in its order
    bool searchesOwnFolder = false;  // its search path holds $ORIGIN
};

// What the library open as `fd` (any descriptor that names it) needs; nothing when the file is no shared library of
// this machine's kind or cannot be read.
std::optional<NeededLibraries> ReadNeededLibraries(int fd);

}  // namespace com::detail
