// Programs started from the open file that passed the trust check: exec of that file, never of its name again.
#include "com/trust.h"
#include "fdpath.h"
#include "needed.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace com {

namespace {

// A command line and environment made ready before the fork: the child only reads them.
class ExecArguments {
public:
    // Without `environment`, the program gets this process's own.
    ExecArguments(const QString& program, const QStringList& arguments,
                  const std::optional<QStringList>& environment = std::nullopt)
    {
        strings_.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments)
            strings_.push_back(argument.toLocal8Bit());
        for (QByteArray& s : strings_)
            argv_.push_back(s.data());
        argv_.push_back(nullptr);
        inherits_ = !environment.has_value();
        if (inherits_)
            return;
        for (const QString& variable : *environment)
            variables_.push_back(variable.toLocal8Bit());
        for (QByteArray& v : variables_)
            envp_.push_back(v.data());
        envp_.push_back(nullptr);
    }
    char** argv() { return argv_.data(); }
    char** envp() { return inherits_ ? environ : envp_.data(); }

private:
    std::vector<QByteArray> strings_;
    std::vector<QByteArray> variables_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
    bool inherits_ = true;
};

// Why a library that `file` (a program or library that passed the check) takes from its own folder ($ORIGIN) may not
// be run, checked as `file` was, and so on for what those libraries take from theirs, or why what one of them takes
// cannot be told (detail::OwnFolderLibraries); "" when none stands in the way. The system's loader loads them by name
// in the new process: a library beside the program that another user may change would run as this user. One already
// checked (in `checked`) is not checked again.
QString OwnFolderLibraryProblem(const TrustedFile& file, QSet<QString>& checked)
{
    const detail::OwnFolderNeeds needs = detail::OwnFolderLibraries(file);
    if (!needs.problem.isEmpty())
        return needs.problem;
    for (const QString& beside : needs.libraries) {
        if (checked.contains(beside))
            continue;
        checked.insert(beside);
        const TrustedFile library = TrustedFile::Open(beside);
        if (!library.trusted())
            return library.problem();
        if (const QString problem = OwnFolderLibraryProblem(library, checked); !problem.isEmpty())
            return problem;
    }
    return {};
}

// Why the program `file` may not be run: its own problem, or that of a library it takes from its own folder; "" when
// it may. Libraries in `checked` are not checked again.
QString RunProblem(const TrustedFile& file, QSet<QString>& checked)
{
    if (!file.trusted())
        return file.problem();
    return OwnFolderLibraryProblem(file, checked);
}

// Checks `path` and the libraries it takes from its own folder; the file to start, or why not in `start`.
TrustedFile Checked(const QString& path, ProgramStart& start)
{
    TrustedFile file = TrustedFile::Open(path);
    QSet<QString> checked;
    if (file.verdict() == TrustedFile::Verdict::Missing)
        start.error = file.problem();
    else if (const QString problem = RunProblem(file, checked); !problem.isEmpty())
        start.refusal = problem;
    else if (detail::AfterTrustCheck)
        detail::AfterTrustCheck(file.path());
    return file;
}

}  // namespace

QString OwnFolderLibrariesProblem(const QStringList& paths)
{
    QSet<QString> checked;
    for (const QString& path : paths) {
        const TrustedFile file = TrustedFile::Open(path);
        if (file.verdict() == TrustedFile::Verdict::Missing)
            continue;
        if (const QString problem = RunProblem(file, checked); !problem.isEmpty())
            return problem;
    }
    return {};
}

ProgramStart StartTrustedProgram(QProcess& process, const QString& path, const QStringList& arguments)
{
    ProgramStart start;
    const TrustedFile file = Checked(path, start);
    if (!file.trusted() || !start.refusal.isEmpty())
        return start;
    const int fd = file.fd();
    const QProcessEnvironment environment = process.processEnvironment();
    auto exec = std::make_shared<ExecArguments>(file.path(), arguments,
                                                environment.inheritsFromParent()
                                                    ? std::nullopt
                                                    : std::optional<QStringList>(environment.toStringList()));
    // The child runs the open file with the real path as its first argument. Should that exec fail, QProcess's
    // own exec of /proc/self/fd/N (the same open file, the child's copy of the descriptor) fails alike and reports
    // it.
    process.setProgram(QString::fromLatin1(detail::FdPath(fd)));
    process.setArguments(arguments);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([exec, fd, parent] {
        // The program is this process's own child: it ends when the thread that started it ends (the main thread,
        // so when this process ends, whichever way).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        // A process group of its own, led by the program: ending the group ends what it started too.
        ::setpgid(0, 0);
        // A script's interpreter reads the script by this descriptor (/dev/fd/N): it stays open across the exec.
        ::fcntl(fd, F_SETFD, 0);
        ::fexecve(fd, exec->argv(), exec->envp());
    });
    process.start();
    process.setChildProcessModifier({});
    // The child has a descriptor of its own by now: this one closes with `file`.
    start.started = process.state() != QProcess::NotRunning;
    return start;
}

ProgramStart StartTrustedProgramDetached(const QString& path, const QStringList& arguments)
{
    ProgramStart start;
    const TrustedFile file = Checked(path, start);
    if (!file.trusted() || !start.refusal.isEmpty())
        return start;
    ExecArguments exec(file.path(), arguments);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        start.error = QString::fromLocal8Bit(std::strerror(errno));
        return start;
    }
    // A child that starts the program in a grandchild and ends at once: the program belongs to nobody here. Only
    // calls safe after a fork in a process with threads are made there; a failed exec is written to `report`,
    // which a successful one closes.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::fcntl(file.fd(), F_SETFD, 0);
        ::fexecve(file.fd(), exec.argv(), exec.envp());
        const int failure = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    const int forkFailure = errno;
    ::close(report[1]);
    int failure = 0;
    bool failed = child < 0;
    if (child < 0) {
        failure = forkFailure;
    } else {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        ssize_t got = 0;
        do
            got = ::read(report[0], &failure, sizeof failure);
        while (got < 0 && errno == EINTR);
        failed = got == ssize_t(sizeof failure) || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        if (failed && got != ssize_t(sizeof failure))
            failure = EAGAIN;  // the child could not make the grandchild
    }
    ::close(report[0]);
    start.started = !failed;
    if (failed)
        start.error = QString::fromLocal8Bit(std::strerror(failure));
    return start;
}

}  // namespace com
