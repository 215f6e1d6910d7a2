// Test fixtures that need QtCore only: temporary program folders with their registries, the built folders,
// files' modes applied to root, and whether the user's primary group is shared.
#include "testsupport/folders.h"

#include "rt/app.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// Prepares the surroundings a test runs in and puts them back afterwards: environment variables, a
// private copy of the program folder with its registry, and the privileges of root. Guard objects
// change state of the process or thread when built and restore it when destroyed, so their
// lifetimes should nest. The free functions locate folders through the environment, copy and read
// files, poll for a file or the end of a process, and return a reason as text where a test may
// have to be skipped.
QString BuiltProgramFolder()
{
    return QString::fromLocal8Bit(qgetenv("KESTROVA_PROGRAM_DIR"));
}

QString SourceFolder()
{
    return QString::fromLocal8Bit(qgetenv("KESTROVA_SOURCE_DIR"));
}

// The folder sits beside the program folder: with /build/program the result is /build/artefacts.
// It is created on each call if it is not there yet.
QString ArtefactFolder()
{
    QString folder = QFileInfo(BuiltProgramFolder()).absolutePath() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray WaitForFile(const QString& path)
{
    // Polls every 20 ms, so at most 60000 / 20 = 3000 sleeps. If the file never comes, the read
    // below fails and gives the empty result.
    for (int waited = 0; waited < kPatienceMs && !QFile::exists(path); waited += 20)
        QThread::msleep(20);
    return FileBytes(path);
}

// Only the first change of a name is recorded. If a variable was unset and is then set to 1 and
// later to 2, the one entry holds no value, and the destructor unsets it. This must run before the
// variable is changed, or the new value would be taken for the old one.
void EnvironmentGuard::Save(const char* name)
{
    for (const auto& saved : saved_)
        if (saved.first == name)
            return;
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
}

void EnvironmentGuard::Set(const char* name, const QByteArray& value)
{
    Save(name);
    qputenv(name, value);
}

void EnvironmentGuard::Unset(const char* name)
{
    Save(name);
    qunsetenv(name);
}

EnvironmentGuard::~EnvironmentGuard()
{
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
        if (saved->second)
            qputenv(saved->first.constData(), *saved->second);
        else
            qunsetenv(saved->first.constData());
    }
}

NoRuntimeFolder::NoRuntimeFolder()
{
    environment_.Unset("XDG_RUNTIME_DIR");
    environment_.Unset("XDG_CACHE_HOME");
    // Goes through the same guard as a later call by a test, so however often the home folder
    // changes, the HOME from before this object comes back.
    SetHome(home_.path());
    // The temporary folders are members and exist before this body runs, so they were made under
    // the earlier temporary path, not under this one.
    environment_.Set("TMPDIR", QFile::encodeName(tmp_.path()));
}

void NoRuntimeFolder::SetHome(const QString& home)
{
    environment_.Set("HOME", QFile::encodeName(home));
}

QString AddAclEntries(const QString& path, const QString& entries)
{
    QString aclEntries = entries;
    aclEntries.replace(QStringLiteral("%u"), QString::number(::geteuid()))
        .replace(QStringLiteral("%g"), QString::number(::getegid()));
    QProcess setfacl;
    // The reason for a failure goes to the error channel, and readAll below reads standard output,
    // so the two are merged.
    setfacl.setProcessChannelMode(QProcess::MergedChannels);
    setfacl.start(QStringLiteral("setfacl"), {QStringLiteral("-m"), aclEntries, path});
    if (!setfacl.waitForStarted(kPatienceMs))
        return QStringLiteral("setfacl cannot be run here (Debian package acl)");
    setfacl.waitForFinished(kPatienceMs);
    if (setfacl.exitStatus() == QProcess::NormalExit && setfacl.exitCode() == 0)
        return {};
    const QString said = QString::fromLocal8Bit(setfacl.readAll()).trimmed();
    // Only a file system without such lists is a reason to skip; any other failure is the test's own fault.
    if (said.contains(QStringLiteral("Operation not supported")))
        return QStringLiteral("the file system of %1 keeps no access control lists").arg(path);
    ADD_FAILURE() << "setfacl -m " << aclEntries.toStdString() << " " << path.toStdString()
                  << " failed: " << said.toStdString();
    return QStringLiteral("setfacl failed");
}

bool ProcessEnds(qint64 pid)
{
    for (int waited = 0; waited < kPatienceMs; waited += 20) {
        // Ended: no such process, or one whose state after its name in /proc/<pid>/stat is Z.
        errno = 0;
        // Signal 0 delivers nothing and only checks that the process exists. Another error, such
        // as a lack of permission, means it is still there, so only ESRCH counts as ended.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        const QByteArray stat = FileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // The name stands in parentheses and may itself contain one, so the search runs from the
        // end. In "12 (a) b) Z" the last parenthesis is at 8 and the state at 10. An unreadable
        // file gives -1 + 2 = 1, which the test below rejects.
        const qsizetype state = stat.lastIndexOf(')') + 2;
        if (state > 1 && state < stat.size() && stat[state] == 'Z')
            return true;
        QThread::msleep(20);
    }
    return false;
}

QString PrimaryGroupShared()
{
    const struct passwd* user = ::getpwuid(::geteuid());
    if (!user)
        return QStringLiteral("the user %1 has no entry in the user database").arg(::geteuid());
    // The entry lies in storage that the C library reuses, and getpwent below may overwrite it, so
    // the id and the name are copied out first.
    const gid_t primary = user->pw_gid;
    const QByteArray name = user->pw_name;
    if (::getegid() != primary)
        return QStringLiteral("the tests run under the group %1, not the user's primary group %2")
            .arg(::getegid())
            .arg(primary);
    const struct group* group = ::getgrgid(primary);
    if (!group)
        return QStringLiteral("the user's primary group %1 has no entry in the group database").arg(primary);
    for (char** member = group->gr_mem; member && *member; ++member) {
        if (name != *member)
            return QStringLiteral("the user's primary group %1 lists another member, %2")
                .arg(QString::fromLocal8Bit(group->gr_name), QString::fromLocal8Bit(*member));
    }
    // The member list of a group usually leaves out users who have it as their primary group, so
    // the whole user database is searched for them too.
    QString other;
    ::setpwent();
    while (const struct passwd* entry = ::getpwent()) {
        if (entry->pw_gid == primary && entry->pw_uid != ::geteuid()) {
            other = QString::fromLocal8Bit(entry->pw_name);
            break;
        }
    }
    ::endpwent();
    if (!other.isEmpty())
        return QStringLiteral("the user's primary group %1 is the primary group of another user, %2")
            .arg(QString::number(primary), other);
    return {};
}

bool CopyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + source.relativeFilePath(src);
        QFileInfo info(src);
        if (info.isDir()) {
            // Folders are made in their own right so that empty ones are copied as well.
            if (!QDir().mkpath(dst))
                return false;
        } else {
            QDir().mkpath(QFileInfo(dst).absolutePath());
            if (!QFile::copy(src, dst))
                return false;
            // A read-only file becomes writable in the copy, so a test can change it: mode 0555
            // turns into 0755.
            QFile::setPermissions(dst, info.permissions() | QFileDevice::WriteOwner);
        }
    }
    return true;
}

TempProgramFolder::TempProgramFolder()
{
    const QString built = BuiltProgramFolder();
    if (built.isEmpty() || !CopyTree(built, dir_.path()))
        ADD_FAILURE() << "cannot copy the program folder " << built.toStdString();
    // A registry of its own, outside the program folder.
    registry_ = dir_.path() + QStringLiteral("/.registry/registry.ini");
    QDir().mkpath(QFileInfo(registry_).absolutePath());
    // QFile::copy refuses an existing target, so a registry that came along with the copied tree
    // has to go first. Where the build has no registry file, none exists afterwards.
    QFile::remove(registry_);
    const QString builtRegistry = QFileInfo(built).absolutePath() + QStringLiteral("/registry.ini");
    if (QFile::exists(builtRegistry))
        QFile::copy(builtRegistry, registry_);
    oldRegistry_ = qgetenv("KESTROVA_REGISTRY");
    qputenv("KESTROVA_REGISTRY", registry_.toLocal8Bit());
    rt::SetAppPath(dir_.path());
    oldCurrent_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
}

// Leaves the folder before the member that owns it is destroyed and deletes it. The program path
// is set to an empty one, not to an earlier value, so an object that still lives would lose its
// path here.
TempProgramFolder::~TempProgramFolder()
{
    QDir::setCurrent(oldCurrent_);
    rt::SetAppPath({});
    if (oldRegistry_.isNull())
        qunsetenv("KESTROVA_REGISTRY");
    else
        qputenv("KESTROVA_REGISTRY", oldRegistry_);
}

bool TempProgramFolder::RegisterEngine() const
{
    QProcess kregsvr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_REGISTRY"), registry_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    kregsvr.setProcessEnvironment(env);
    kregsvr.start(file(QStringLiteral("kregsvr")), {QStringLiteral("/s"), file(QStringLiteral("libzaved.so"))});
    // A program that does not start or finish in time fails the first condition. The exit code
    // means something only after a normal exit, so that is checked before it.
    return kregsvr.waitForFinished(testsupport::kPatienceMs) && kregsvr.exitStatus() == QProcess::NormalExit &&
           kregsvr.exitCode() == 0;
}

namespace {
// Sets or clears the effective bits of the privileges that pass over the files' modes.
bool SetModeOverride(bool on)
{
    // The second field, 0, names the calling thread. Version 3 splits the sets into two 32-bit
    // words, hence two data elements; both privileges used here are in the first.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // With the values 1 and 2 of the two constants this is 2 | 4 = 6. Only the effective set is
    // changed; the permitted set keeps the bits, which is what allows them to be raised again
    // later.
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (on)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    return ::syscall(SYS_capset, &header, data) == 0;
}
}  // namespace

ModesApply::ModesApply()
{
    if (::geteuid() != 0)
        return;
    dropped_ = SetModeOverride(false);
    // Programs started meanwhile (the registration program) do not get root's privileges back either.
    const int bits = ::prctl(PR_GET_SECUREBITS);
    // With this bit set, starting a program as root no longer grants it root's privileges. The old
    // bits are kept only if the change succeeded; otherwise the member stays -1 and the destructor
    // leaves them alone.
    if (bits >= 0 && ::prctl(PR_SET_SECUREBITS, static_cast<unsigned long>(bits) | SECBIT_NOROOT) == 0)
        secureBits_ = bits;
}

ModesApply::~ModesApply()
{
    if (secureBits_ >= 0)
        ::prctl(PR_SET_SECUREBITS, static_cast<unsigned long>(secureBits_));
    if (dropped_)
        SetModeOverride(true);
}

QString TempProgramFolder::file(const QString& relative) const
{
    return dir_.path() + QLatin1Char('/') + relative;
}

}  // namespace testsupport
