// modGlobal: the shared state, CloseRecordset, TrimControls, WaitSeconds, ShutDown, the registry reads and the
// engine start-up established.
#include "modGlobal.h"

#include "rt/app.h"
#include "rt/controls.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/text.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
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
// The class object start-up established for the engine of a program folder's library (that library's own, living
// as long as the process).
struct EstablishedEngine {
    QString library;
    com::IClassFactory* factory = nullptr;
};
EstablishedEngine& Established()
{
    static EstablishedEngine established;
    return established;
}
}  // namespace

QString OwnEngineLibrary()
{
    return QDir(rt::AppPath()).filePath(QStringLiteral("libzaved.so"));
}

void KeepEngineClassObject(const QString& library, com::IClassFactory* factory)
{
    Established() = factory ? EstablishedEngine{library, factory} : EstablishedEngine{};
}

std::shared_ptr<_Engine> NewEngine()
{
    const EstablishedEngine& established = Established();
    const QString own = OwnEngineLibrary();
    if (!established.factory || established.library != own)
        rt::Raise(rt::errCannotCreateObject,
                  QStringLiteral("Cannot create object: no engine of this program folder's library \"%1\" has been "
                                 "established at start-up")
                      .arg(own));
    return com::CreateInstance<_Engine>(*established.factory);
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
