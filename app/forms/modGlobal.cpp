// modGlobal: the shared state, CloseRecordset, TrimControls, WaitSeconds, ShutDown and the registry reads.
#include "modGlobal.h"

#include "rt/app.h"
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

std::function<void()> ReleaseDataReport;
std::function<void()> EndProgram = [] {
    std::fflush(nullptr);
    ::_exit(0);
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
    // stays as it is.
    const auto children = form.findChildren<QWidget*>();
    for (QWidget* control : children) {
        rt::ResumeNext([control] {
            if (auto* rich = qobject_cast<QTextEdit*>(control)) {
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
                if (box->parent() && box->parent()->inherits("QComboBox"))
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

void ShutDown()
{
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

std::shared_ptr<_Engine> NewEngine()
{
    return com::CreateObject<_Engine>(QString::fromLatin1(zaved::kClsidEngine));
}

namespace {
QProcess*& Registration()
{
    static QProcess* process = nullptr;
    return process;
}
}  // namespace

void StartRegistration()
{
    const QString library = QDir(rt::AppPath()).filePath(QStringLiteral("libzaved.so"));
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
