// modGlobal: the shared state, CloseRecordset, TrimControls, WaitSeconds, ShutDown and the registry reads.
#include "modGlobal.h"

#include "rt/app.h"
#include "rt/controls.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/text.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextEdit>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

std::shared_ptr<_Engine> objEngine;
ado::RecordsetPtr rsMain;
const picklist::ListRow* itmList = nullptr;
QString strOwnerName;
QString strProcedure;
std::shared_ptr<ado::Connection> conPrint;

namespace {
int& ExitStatus()
{
    static int status = 0;
    return status;
}
}  // namespace

int ShutDownStatus()
{
    return ExitStatus();
}

std::function<void()> ReleaseDataReport;
std::function<void()> EndProgram = [] {
    std::fflush(nullptr);
    ::_exit(ShutDownStatus());
};

void CloseRecordset()
{
    rt::ResumeNext({[] {
                        if (rsMain)
                            rsMain->Close();
                    },
                    [] { rsMain.reset(); }});
    rt::Err().Clear();
}

void TrimControls(QWidget& form)
{
    // Rich text boxes and text boxes; the line edit inside an editable combo box is the combo's own and
    // stays as it is, and so does a box that still shows the text it was given from a stored row (what the
    // user did not change is saved as it was).
    const auto children = form.findChildren<QWidget*>();
    for (QWidget* control : children) {
        rt::ResumeNext([control] {
            if (auto* rich = qobject_cast<QTextEdit*>(control)) {
                if (rt::ShowsStoredText(rich))
                    return;
                const QString text = rich->toPlainText();
                const QString trimmed = rt::Trim(text);
                if (trimmed != text)
                    rich->setPlainText(trimmed);
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
                const QString text = plain->toPlainText();
                const QString trimmed = rt::Trim(text);
                if (trimmed != text)
                    plain->setPlainText(trimmed);
            } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
                if ((box->parent() && box->parent()->inherits("QComboBox")) || rt::ShowsStoredText(box))
                    return;
                const QString text = box->text();
                const QString trimmed = rt::Trim(text);
                if (trimmed != text)
                    box->setText(trimmed);
            }
        });
    }
}

bool WaitSeconds(const int16_t& seconds)
{
    rt::ResumeNext([&seconds] { rt::WaitWholeSeconds(seconds); });
    return true;
}

void ShutDown(int status)
{
    ExitStatus() = status;
    rt::ResumeNext({[] { std::fflush(nullptr); },
                    [] {
                        if (ReleaseDataReport)
                            ReleaseDataReport();
                    },
                    [] { objEngine.reset(); }, [] { conPrint.reset(); }, [] { rt::ChDrive(rt::AppPath().left(1)); },
                    [] { rt::ChDir(rt::AppPath()); }, [] { rt::SetScreenPointer(rt::Pointer::Default); }});
    EndProgram();
    // EndProgram does not return; a replacement that does is a fault of the caller's making.
    throw ProgramEnded{};
}

long GetRegHive(bool classesRoot, bool currentConfig, bool currentUser, bool dynData, bool localMachine,
                bool performanceData, bool users)
{
    if (classesRoot)
        return com::HKEY_CLASSES_ROOT_;
    if (currentConfig)
        return com::HKEY_CURRENT_CONFIG_;
    if (currentUser)
        return com::HKEY_CURRENT_USER_;
    if (dynData)
        return com::HKEY_DYN_DATA_;
    if (localMachine)
        return com::HKEY_LOCAL_MACHINE_;
    if (performanceData)
        return com::HKEY_PERFORMANCE_DATA_;
    if (users)
        return com::HKEY_USERS_;
    return 0;
}

QString ReadRegString(const QString& keyPath, const QString& valueName, bool classesRoot, bool currentConfig,
                      bool currentUser, bool dynData, bool localMachine, bool performanceData, bool users,
                      bool addBackslash)
{
    const long root = GetRegHive(classesRoot, currentConfig, currentUser, dynData, localMachine, performanceData,
                                 users);
    if (root == 0)
        return {};
    QString value;
    if (!com::registry::ReadString(root, keyPath, valueName, &value))
        return {};
    // The value is read into a buffer of 255 characters: one that does not fit with its terminating
    // null gives nothing.
    if (value.size() > 254)
        return {};
    QString result = rt::Trim(value);
    if (addBackslash && !result.endsWith(QLatin1Char('\\')))
        result += QLatin1Char('\\');
    return result;
}

namespace {
QProcess*& Registration()
{
    static QProcess* process = nullptr;
    return process;
}

// The engine library of this program folder: the only one whose engine opens this folder's database.
QString OwnEngineLibrary()
{
    return QDir(rt::AppPath()).filePath(QStringLiteral("libzaved.so"));
}

QString EngineClass()
{
    return QString::fromLatin1(zaved::kClsidEngine);
}

// The class object start-up found for the engine of a program folder's library (that library's own, living as
// long as the process).
struct EstablishedEngine {
    QString library;
    com::IClassFactory* factory = nullptr;
};
EstablishedEngine& Established()
{
    static EstablishedEngine established;
    return established;
}

// Why the registration last run did not record our library, in words that can follow "could not be
// registered".
QString RegistrationOutcome()
{
    QProcess* process = Registration();
    if (process->state() != QProcess::NotRunning)
        return QStringLiteral(" (the registration program did not finish in time)");
    if (process->error() == QProcess::FailedToStart)
        return QStringLiteral(" (the registration program \"%1\" could not be started)").arg(process->program());
    if (process->exitStatus() != QProcess::NormalExit)
        return QStringLiteral(" (the registration program ended abnormally)");
    return QStringLiteral(" (the registration program ended with code %1)").arg(process->exitCode());
}

// Refuses, with one description that names the library the registry holds and ours, and why ours is not there:
// `problem` (what ProgramFolderProblem found), or how the registration ended.
[[noreturn]] void RefuseEngine(const QString& problem)
{
    const QString own = OwnEngineLibrary();
    const QString registered = com::RegisteredLibrary(EngineClass());
    QString whyNotOurs = problem;
    if (whyNotOurs.isEmpty() && !Registration())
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
    const QString own = OwnEngineLibrary();
    const QString problem = com::LibraryTrustProblem(own);
    if (!problem.isEmpty())
        return QStringLiteral("this program folder's library \"%1\" is not loaded: %2").arg(own, problem);
    // The engine finds its database beside the file it was loaded from: a link to another folder's library
    // would give an engine of that folder's database.
    const QString file = QFileInfo(own).canonicalFilePath();
    if (!com::SameFile(QFileInfo(file).absolutePath(), rt::AppPath()))
        return QStringLiteral("this program folder's library \"%1\" is a link to \"%2\" in another folder. It is not "
                              "loaded: its engine would open that folder's database")
            .arg(own, file);
    const QString registration = com::RegistrationProgram();
    // A registration program that is not there (not even as a link) runs nothing: its start fails and says so,
    // and a library already registered is used as it is.
    const QFileInfo program(registration);
    if (!program.exists() && !program.isSymLink())
        return {};
    const QString programProblem = com::LibraryTrustProblem(registration);
    if (!programProblem.isEmpty())
        return QStringLiteral("this program folder's registration program \"%1\" is not run: %2")
            .arg(registration, programProblem);
    return {};
}

std::shared_ptr<_Engine> EstablishEngine()
{
    Established() = {};
    const QString own = OwnEngineLibrary();
    const QString problem = ProgramFolderProblem();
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
    Established() = {own, &factory};
    return engine;
}

std::shared_ptr<_Engine> NewEngine()
{
    const EstablishedEngine& established = Established();
    if (established.factory && established.library == OwnEngineLibrary())
        return com::CreateInstance<_Engine>(*established.factory);
    return EstablishEngine();
}

void StartRegistration()
{
    // Nothing of a program folder that others can change is run.
    if (!ProgramFolderProblem().isEmpty())
        return;
    const QString library = OwnEngineLibrary();
    // Kept as a child process (not detached) so that start-up can wait for it.
    if (Registration() && Registration()->state() != QProcess::NotRunning)
        Registration()->waitForFinished(5000);
    delete Registration();
    Registration() = new QProcess;
    Registration()->setProgram(com::RegistrationProgram());
    Registration()->setArguments({QStringLiteral("/s"), library});
    Registration()->setStandardOutputFile(QProcess::nullDevice());
    Registration()->setStandardErrorFile(QProcess::nullDevice());
    Registration()->start();
}

bool WaitForRegistration(int ms)
{
    QProcess* process = Registration();
    if (!process || process->state() == QProcess::NotRunning)
        return true;
    return process->waitForFinished(ms);
}

bool ItemStillStored(const QString& itemId)
{
    // A second look after a failed write: where the database is locked it does not make the user wait again.
    const ado::NoLockWait once;
    ado::RecordsetPtr ids;
    rt::ResumeNext([&ids] {
        if (objEngine)
            ids = objEngine->RefreshTrains();
    });
    if (!ids)
        return true;
    bool stored = false;
    rt::ResumeNext([&] {
        for (; !stored && !ids->AtEOF(); ids->MoveNext())
            stored = ids->Fields(0).toString().compare(itemId, Qt::CaseInsensitive) == 0;
    });
    rt::ResumeNext([&ids] { ids->Close(); });
    rt::Err().Clear();
    return stored;
}
