// modGlobal: the shared state, CloseRecordset, TrimControls, WaitSeconds, ShutDown and the registry reads.
#include "modGlobal.h"

#include "rt/app.h"
#include "rt/controls.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/text.h"

#include <QDir>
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

bool OwnEngineRegistered()
{
    return com::SameFile(com::RegisteredLibrary(EngineClass()), OwnEngineLibrary());
}

// A registration of our own library may take this long before it is given up.
constexpr int kRegistrationWaitMs = 10000;

// Why the registration last run did not record our library, in words that can follow "could not be
// registered".
QString RegistrationOutcome()
{
    QProcess* process = Registration();
    if (!process || process->state() != QProcess::NotRunning)
        return QStringLiteral(" (the registration program did not finish in time)");
    if (process->error() == QProcess::FailedToStart)
        return QStringLiteral(" (the registration program \"%1\" could not be started)").arg(process->program());
    if (process->exitStatus() != QProcess::NormalExit)
        return QStringLiteral(" (the registration program ended abnormally)");
    return QStringLiteral(" (the registration program ended with code %1)").arg(process->exitCode());
}

// Refuses, with one description that names the library the registry holds and ours, and why ours is not there.
[[noreturn]] void RefuseEngine()
{
    const QString own = OwnEngineLibrary();
    const QString registered = com::RegisteredLibrary(EngineClass());
    const QString problem = com::LibraryTrustProblem(own);
    const QString whyNotOurs = problem.isEmpty()
                                   ? QStringLiteral("\"%1\" could not be registered%2").arg(own, RegistrationOutcome())
                                   : QStringLiteral("\"%1\" is not loaded: %2").arg(own, problem);
    if (registered.isEmpty())
        rt::Raise(rt::errCannotCreateObject,
                  QStringLiteral("Cannot create object: the class is not registered, and this program folder's "
                                 "library ") +
                      whyNotOurs);
    rt::Raise(rt::errCannotCreateObject,
              QStringLiteral("Cannot create object: the registry names the library \"%1\" for the class, not this "
                             "program folder's \"%2\". Another folder's library is never loaded: it would open that "
                             "folder's database. This program folder's library ")
                      .arg(registered, own) +
                  whyNotOurs);
}
}  // namespace

std::shared_ptr<_Engine> NewEngine()
{
    // Every engine is this folder's own. Until the registration started at start-up has ended the registry
    // may name none, and another copy of the program in another folder may register its own at any time:
    // then ours is registered again.
    if (!OwnEngineRegistered()) {
        WaitForRegistration(kRegistrationWaitMs);
        if (!OwnEngineRegistered()) {
            StartRegistration();
            WaitForRegistration(kRegistrationWaitMs);
        }
        if (!OwnEngineRegistered())
            RefuseEngine();
    }
    // Loads nothing when the registry names another file by now.
    return com::CreateObjectFrom<_Engine>(EngineClass(), OwnEngineLibrary());
}

void StartRegistration()
{
    const QString library = OwnEngineLibrary();
    // Kept as a child process (not detached) so that start-up can wait for it when it must.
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
    // The item's own row is looked up, as the write looked for it.
    const ado::NoLockWait once;
    ado::RecordsetPtr ids;
    rt::ResumeNext([&] {
        if (objEngine)
            ids = objEngine->RefreshItem(itemId);
    });
    if (!ids)
        return true;
    bool stored = false;
    rt::ResumeNext([&] { stored = !ids->AtEOF(); });
    rt::ResumeNext([&ids] { ids->Close(); });
    rt::Err().Clear();
    return stored;
}
