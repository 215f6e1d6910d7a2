#pragma once
// The libraries a shared library names as needed, read from its file, and where it looks for them.
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <optional>

namespace com {
class TrustedFile;
}

namespace com::detail {

struct NeededLibraries {
    QStringList names;          // as the library names them (libkado.so), in its order
    QByteArrayList searchPath;  // the entries of its search path (RUNPATH and RPATH), in its order; empty: none
};

// What the library open as `fd` (any descriptor that names it) needs; nothing when the file is no shared library of
// this machine's kind or cannot be read.
std::optional<NeededLibraries> ReadNeededLibraries(int fd);

// What a program or library takes from its own folder, or why that cannot be told.
struct OwnFolderNeeds {
    QStringList libraries;  // full paths by the name beside it (not the file a link there leads to), in its order
    QString problem;        // why it may not be loaded or run, in words that can follow "is not loaded: "; "" when none
};

// The libraries that the system's loader takes from the folder of `file` (a library or program that passed the
// check) by their names: those it needs that lie in that folder. Names with a '/' are taken from where they say, not
// from its folder. A file that needs libraries must look for them in its own folder alone (its search path exactly
// "$ORIGIN"): any other place would give it libraries that nobody checked. A script takes nothing from its folder
// (its interpreter is named by a full path); any other file whose needs cannot be read is refused, as is one that
// needs libraries and looks for them elsewhere: a check that cannot be made refuses.
OwnFolderNeeds OwnFolderLibraries(const TrustedFile& file);

}  // namespace com::detail
