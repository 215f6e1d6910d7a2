#pragma once
// The libraries a shared library names as needed, read from its file, and whether it looks for them in its own
// folder.
#include <QStringList>
#include <optional>

namespace com {
class TrustedFile;
}

namespace com::detail {

struct NeededLibraries {
    QStringList names;               // as the library names them (libkado.so), in its order
    bool searchesOwnFolder = false;  // its search path holds $ORIGIN
};

// What the library open as `fd` (any descriptor that names it) needs; nothing when the file is no shared library of
// this machine's kind or cannot be read.
std::optional<NeededLibraries> ReadNeededLibraries(int fd);

// The libraries that the system's loader takes from the folder of `file` (a library or program that passed the
// check) by their names: those it needs, where its search path holds its own folder, and that lie in that folder,
// as full paths by the name beside it (not the file a link there leads to), in its order. Names with a '/' are
// taken from where they say, not from its folder. Empty when it takes none, or cannot be read.
QStringList OwnFolderLibraries(const TrustedFile& file);

}  // namespace com::detail
