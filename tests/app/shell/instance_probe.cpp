// Takes part in the single-instance check as a start of the program would, on the collection whose lock file is
// its second argument: prints "won" and holds the instance until its standard input ends (with "hold"; else it ends
// at once), or prints "lost" and ends.
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool hold = argc > 1 && std::string_view(argv[1]) == "hold";
    SingleInstance instance(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    const bool another = instance.AnotherIsRunning();
    std::printf("%s\n", another ? "lost" : "won");
    std::fflush(stdout);
    if (!another && hold)
        while (std::getchar() != EOF) { }
    return 0;
}
