#pragma once
// What the probes loaded into the real program share: each is installed at the program's start as an event
// filter that writes its lines to the file KESTROVA_PROBE names, and does nothing where no file is named.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace probekit {

// Installs a Probe (an event filter made from the open file it writes to) when KESTROVA_PROBE names a file.
template <class Probe>
void Install()
{
    const char* path = std::getenv("KESTROVA_PROBE");
    if (!path || !*path)
        return;
    if (std::FILE* out = std::fopen(path, "a"))
        QCoreApplication::instance()->installEventFilter(new Probe(out));
}

}  // namespace probekit
