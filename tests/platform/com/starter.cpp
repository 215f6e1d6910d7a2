// kcom_starter <program> [arguments]: starts the program as start-up starts the registration program (a child it
// could wait for), passes on the first line the program writes, then ends at once without waiting or tidying up,
// as the program's own end does.
#include "com/trust.h"

#include <QCoreApplication>
#include <QProcess>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        ::_exit(2);
    const QString program = arguments.takeFirst();
    auto* process = new QProcess;  // never deleted: nothing of ours ends it
    const com::ProgramStart start = com::StartTrustedProgram(*process, program, arguments);
    if (!start.started || !process->waitForStarted() || !process->waitForReadyRead())
        ::_exit(1);
    const QByteArray line = process->readLine();
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
    ::_exit(0);
}
