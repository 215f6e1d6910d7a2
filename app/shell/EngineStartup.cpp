// Start-up's engine: the registration program run and waited for, the trust check of the program folder, and the
// first engine with its class object kept for every later one.
#include "EngineStartup.h"

#include "StartedPrograms.h"

#include "com/trust.h"
#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/waits.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

std::function<QString()> RunningProgram = [] {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
};

namespace {
// The registration last started, how its start went, whether the wait for it gave up and ended it, and the programs
// it started, kept until the wait is over.
struct RegistrationRun {
    std::unique_ptr<QProcess> process;
    com::ProgramStart start;
    bool ended = false;
    StartedPrograms started;
};
RegistrationRun& Registration()
{
    static RegistrationRun run;
    return run;
}

// How long the wait blocks at a time before it looks at the clock (and, once the wait is long, lets events run);
// the registration's end is seen at once, whenever it comes.
constexpr int kWaitSliceMs = 100;
QString EngineClass()
{
    return QString::fromLatin1(zaved::kClsidEngine);
}

// Why the registration last run did not record our library, in words that can follow "could not be
// registered".
QString RegistrationOutcome()
{
    const RegistrationRun& run = Registration();
    const QProcess& process = *run.process;
    const QString program = com::RegistrationProgram();
    if (!run.start.refusal.isEmpty())
        return QStringLiteral(" (the registration program \"%1\" is not run: %2)").arg(program, run.start.refusal);
    if (!run.start.error.isEmpty() || process.error() == QProcess::FailedToStart)
        return QStringLiteral(" (the registration program \"%1\" could not be started)").arg(program);
    if (run.ended || process.state() != QProcess::NotRunning)
        return QStringLiteral(" (the registration program did not finish in time; it has been ended)");
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral(" (the registration program ended abnormally)");
    return QStringLiteral(" (the registration program ended with code %1)").arg(process.exitCode());
}

// Refuses, with one description that names the library the registry holds and ours, and why ours is not there:
// `problem` (what ProgramFolderProblem found), or how the registration ended.
[[noreturn]] void RefuseEngine(const QString& problem)
{
    const QString own = OwnEngineLibrary();
    const QString registered = com::RegisteredLibrary(EngineClass());
    QString whyNotOurs = problem;
    if (whyNotOurs.isEmpty() && !Registration().process)
        whyNotOurs = QStringLiteral("this program folder's library \"%1\" is not registered").arg(own);
    else if (whyNotOurs.isEmpty())
        whyNotOurs = QStringLiteral("this program folder's library \"%1\" could not be registered%2")
                         .arg(own, RegistrationOutcome());
    QString description = QStringLiteral("Cannot create object: ");
    if (registered.isEmpty())
        description += QStringLiteral("the class is not registered, and ");
    else if (!com::SameFile(registered, own))
        description += QStringLiteral("the registry names the library \"%1\" for the class, not this program folder's "
                                      "\"%2\". Another folder's library is never loaded: it would open that folder's "
                                      "database. ")
                           .arg(registered, own);
    if (description.endsWith(QLatin1String(". ")))
        whyNotOurs[0] = whyNotOurs.at(0).toUpper();
    rt::Raise(rt::errCannotCreateObject, description + whyNotOurs);
}

// The program folder an engine works in: the folder of the `voravizu` folder that holds its database.
QString EngineFolder(const _Engine& engine)
{
    const std::shared_ptr<ado::Connection> connection = engine.conDataBase();
    if (!connection)
        return {};
    const QString voravizu = QFileInfo(connection->DataSourcePath()).absolutePath();
    return QFileInfo(voravizu).absolutePath();
}
}  // namespace

bool OwnEngineRegistered()
{
    return com::SameFile(com::RegisteredLibrary(EngineClass()), OwnEngineLibrary());
}

QString ProgramFolderProblem()
{
    const QDir folder(rt::AppPath());
    const auto unsafe = [](const QString& problem) {
        return QStringLiteral("this program folder \"%1\" is unsafe: %2. Make the folder and its files writable by "
                              "you alone, then start %3 again")
            .arg(rt::AppPath(), problem, rt::AppTitle());
    };
    const QString own = OwnEngineLibrary();
    const com::TrustedFile library = com::TrustedFile::Open(own);
    if (!library.trusted())
        return QStringLiteral("this program folder's library \"%1\" is not loaded: %2").arg(own, library.problem());
    // The engine finds its database beside the file it was loaded from: a link to another folder's library
    // would give an engine of that folder's database.
    const QString file = library.path();
    if (!com::SameFile(QFileInfo(file).absolutePath(), rt::AppPath()))
        return QStringLiteral("this program folder's library \"%1\" is a link to \"%2\" in another folder. It is not "
                              "loaded: its engine would open that folder's database")
            .arg(own, file);
    const QString registration = com::RegistrationProgram();
    // A registration program that is not there (not even as a link) runs nothing: its start fails and says so,
    // and a library already registered is used as it is.
    const QFileInfo program(registration);
    if (program.exists() || program.isSymLink()) {
        const QString programProblem = com::LibraryTrustProblem(registration);
        if (!programProblem.isEmpty())
            return QStringLiteral("this program folder's registration program \"%1\" is not run: %2")
                .arg(registration, programProblem);
    }
    // Every library the folder gives this program, the registration program, our library (which the registration
    // program loads) and the help viewer, with the program that is running, whatever its name, when it is the
    // folder's (a test or tool may run a program of its own on a program folder). The system's loader loaded this
    // program's own before this check: one that others may change may have run already, and the start is refused all
    // the same, saying the folder is unsafe.
    QStringList programs{registration, own, folder.filePath(QStringLiteral("khelp"))};
    const QString running = RunningProgram ? RunningProgram() : QString();
    if (!running.isEmpty() && com::SameFile(QFileInfo(running).absolutePath(), rt::AppPath()))
        programs.prepend(running);
    if (const QString libraryProblem = com::OwnFolderLibrariesProblem(programs); !libraryProblem.isEmpty())
        return unsafe(libraryProblem);
    // What the program reads with its own parsers: the help file, the pictures and the about text, in their folders
    // under any spelling of the names (paths under the program folder match without regard to case).
    static const QStringList kReadFolders = {QStringLiteral("help"), QStringLiteral("images"), QStringLiteral("text")};
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!kReadFolders.contains(entry.toLower()))
            continue;
        if (const QString problem = com::TreeTrustProblem(folder.filePath(entry)); !problem.isEmpty())
            return unsafe(problem);
    }
    return {};
}

std::shared_ptr<_Engine> EstablishEngine()
{
    return EstablishEngine(ProgramFolderProblem());
}

std::shared_ptr<_Engine> EstablishEngine(const QString& problem)
{
    KeepEngineClassObject({}, nullptr);
    const QString own = OwnEngineLibrary();
    if (!problem.isEmpty() || !OwnEngineRegistered())
        RefuseEngine(problem);
    // Loads nothing when the registry names another file by now, or the library has become a link elsewhere.
    com::IClassFactory& factory = com::ClassObjectFromLibrary(EngineClass(), own);
    std::shared_ptr<_Engine> engine = com::CreateInstance<_Engine>(factory);
    const QString folder = EngineFolder(*engine);
    if (!folder.isEmpty() && !com::SameFile(folder, rt::AppPath()))
        rt::Raise(rt::errCannotCreateObject,
                  QStringLiteral("Cannot create object: the engine of this program folder's library \"%1\" works on "
                                 "the database of the folder \"%2\"; it is not used")
                      .arg(own, folder));
    KeepEngineClassObject(own, &factory);
    return engine;
}

QString StartRegistration()
{
    // Nothing of a program folder that others can change is run.
    const QString problem = ProgramFolderProblem();
    if (!problem.isEmpty())
        return problem;
    RegistrationRun& run = Registration();
    // Kept as a child process (not detached) so that start-up can wait for it, and end it. One still running from
    // before is given a moment, then ended with what it started.
    if (run.started.open()) {
        run.process->waitForFinished(5000);
        run.started.End(*run.process);
    }
    run.process = std::make_unique<QProcess>();
    run.ended = false;
    run.process->setStandardOutputFile(QProcess::nullDevice());
    run.process->setStandardErrorFile(QProcess::nullDevice());
    // What the registration program starts stays this process's to end, even once its parent has ended: this process
    // takes it in, rather than the system, until the wait is over.
    run.started.Open();
    // The program checked is the program run: its open file, never its name again.
    run.start = com::StartTrustedProgram(*run.process, com::RegistrationProgram(),
                                         {QStringLiteral("/s"), OwnEngineLibrary()});
    if (!run.start.started)
        run.started.End(*run.process);
    return {};
}

bool WaitForRegistration(int ms, const std::function<void()>& whileLong)
{
    RegistrationRun& run = Registration();
    QProcess* process = run.process.get();
    if (!process)
        return true;
    const qint64 start = rt::TheClock().milliseconds();
    bool lasting = false;
    bool finished = false;
    while (!finished) {
        if (process->state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        const qint64 waited = rt::TheClock().milliseconds() - start;
        if (waited >= ms)
            break;
        if (!lasting && waited >= kRegistrationQuietMs) {
            lasting = true;
            if (whileLong)
                whileLong();
        }
        finished = process->waitForFinished(static_cast<int>(std::min<qint64>(kWaitSliceMs, ms - waited)));
        if (!finished && lasting)
            rt::DoEvents();
    }
    run.ended = run.ended || !finished;
    // Nothing of it outlives the wait: the program when it has not ended, and whatever it started, ended or not.
    if (run.started.open())
        run.started.End(*process);
    return finished;
}
