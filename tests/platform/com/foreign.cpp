// A library that is nobody's to load: as it is loaded, it writes "foreign" to the file $KCOM_FOREIGN_MARKER.
#include <cstdio>
#include <cstdlib>

namespace {
__attribute__((constructor)) void Mark()
{
    if (const char* marker = std::getenv("KCOM_FOREIGN_MARKER"))
        if (std::FILE* file = std::fopen(marker, "w")) {
            std::fputs("foreign", file);
            std::fclose(file);
        }
}
}  // namespace

extern "C" int ktestforeign_answer()
{
    return -1;
}
