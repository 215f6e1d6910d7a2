// kcom_marker [arguments]: writes how it was started to the file $KCOM_MARKER, one a line: its first argument, the
// file it runs (/proc/self/exe), then its further arguments. The file is written whole as $KCOM_MARKER.part and then
// takes its name: once it is there, every line is.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#ifdef KCOM_MARKER_NEEDS
// Built so too with a library it takes from its own folder.
extern "C" int ktestneeds_answer();
#endif

int main(int argc, char** argv)
{
    const char* marker = std::getenv("KCOM_MARKER");
    if (!marker)
        return 2;
#ifdef KCOM_MARKER_NEEDS
    if (ktestneeds_answer() != 42)
        return 4;
#endif
    const std::string part = std::string(marker) + ".part";
    std::FILE* file = std::fopen(part.c_str(), "w");
    if (!file)
        return 3;
    char exe[4096];
    const ssize_t size = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[size > 0 ? size : 0] = '\0';
    std::fprintf(file, "%s\n%s\n", argv[0], exe);
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    if (std::fclose(file) != 0)
        return 3;
    return std::rename(part.c_str(), marker) == 0 ? 0 : 3;
}
