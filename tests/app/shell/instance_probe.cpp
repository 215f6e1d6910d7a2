// Takes part in the single-instance check as a start of the program would: prints "won" and holds the
// instance for the given milliseconds, or prints "lost" and ends.
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int holdMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    SingleInstance instance;
    const bool another = instance.AnotherIsRunning();
    std::printf("%s\n", another ? "lost" : "won");
    std::fflush(stdout);
    if (!another)
        QThread::msleep(static_cast<unsigned long>(holdMs));
    return 0;
}
