// The trust check of a code file: the file opened once, and its owner, mode bits and access control list read
// from the open file and from its open folder.
#include "com/trust.h"
#include "fdpath.h"
#include "ownership.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace com {

namespace detail {
std::function<void(const QString& path)> AfterTrustCheck;
}  // namespace detail

namespace {

// Whether the group `gid` can hold nobody but the user `uid`: it is that user's own primary group, it lists
// no other member, and no other user has it as primary group (the private group that a umask of 002 is
// meant for).
bool IsPrivateGroupOf(gid_t gid, uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd owner { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &owner, buffer.data(), buffer.size(), &found) != 0 || !found || owner.pw_gid != gid)
        return false;
    const std::string ownerName = owner.pw_name ? owner.pw_name : "";
    std::vector<char> groupBuffer(65536);
    struct group entry { };
    struct group* group = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &group) != 0 || !group)
        return false;
    for (char** member = group->gr_mem; member && *member; ++member) {
        if (ownerName != *member)
            return false;
    }
    bool alone = true;
    ::setpwent();
    while (const struct passwd* user = ::getpwent()) {
        if (user->pw_gid == gid && user->pw_uid != uid) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

// One entry of an access control list, as the system keeps the list in the attribute system.posix_acl_access:
// a version (2) in 4 bytes, then entries of a tag and permissions in 2 bytes each and an id in 4, little-endian.
struct AclEntry {
    uint16_t tag = 0;
    uint16_t perm = 0;
    uint32_t id = 0;
};
constexpr uint16_t kAclUser = 0x02;      // a named user
constexpr uint16_t kAclGroupObj = 0x04;  // the file's group
constexpr uint16_t kAclGroup = 0x08;     // a named group
constexpr uint16_t kAclMask = 0x10;      // the most any named entry and the file's group get
constexpr uint16_t kAclOther = 0x20;
constexpr uint16_t kAclWrite = 0x02;
constexpr uint32_t kAclVersion = 2;

// The access control list of the open file `fd`: empty when it has none beyond its mode bits; nothing when it
// cannot be read.
std::optional<std::vector<AclEntry>> AccessAcl(int fd)
{
    // Read through the descriptor's own name: it works for a descriptor that only names its file.
    const QByteArray name = detail::FdPath(fd);
    std::vector<unsigned char> bytes(256);
    ssize_t size = -1;
    for (int tries = 0; tries < 4; ++tries) {
        size = ::getxattr(name.constData(), "system.posix_acl_access", bytes.data(), bytes.size());
        if (size >= 0 || errno != ERANGE)
            break;
        const ssize_t needed = ::getxattr(name.constData(), "system.posix_acl_access", nullptr, 0);
        if (needed < 0)
            break;
        bytes.resize(size_t(needed) + 64);
    }
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? std::optional(std::vector<AclEntry>()) : std::nullopt;
    if (size < 4 || (size - 4) % 8 != 0 || qFromLittleEndian<quint32>(bytes.data()) != kAclVersion)
        return std::nullopt;
    std::vector<AclEntry> entries;
    for (ssize_t at = 4; at < size; at += 8) {
        const unsigned char* entry = bytes.data() + at;
        entries.push_back({.tag = qFromLittleEndian<quint16>(entry),
                           .perm = qFromLittleEndian<quint16>(entry + 2),
                           .id = qFromLittleEndian<quint32>(entry + 4)});
    }
    return entries;
}

// Who besides the owner (and root, who may write anything anyway) may write a file.
enum class OtherWriters {
    None,
    ByMode,           // its mode bits: its group (one with other members) or anyone
    UserThroughAcl,   // a named user's entry of its access control list
    GroupThroughAcl,  // a named group's entry (one with other members)
};

// Who besides the owner may write the open file `fd` described by `st`; nothing when its access control list
// cannot be read.
std::optional<OtherWriters> OthersWhoMayWrite(int fd, const struct stat& st)
{
    const std::optional<std::vector<AclEntry>> acl = AccessAcl(fd);
    if (!acl)
        return std::nullopt;
    if (acl->empty()) {
        const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
        const bool sharedGroupWrites = (st.st_mode & S_IWGRP) != 0 && !IsPrivateGroupOf(st.st_gid, st.st_uid);
        return othersWrite || sharedGroupWrites ? OtherWriters::ByMode : OtherWriters::None;
    }
    // With a list, the mode's group bits show its mask: who may write is read from the entries, each named
    // entry and the file's group limited by the mask. The file's group and others are what the mode bits name.
    uint16_t mask = 07;
    for (const AclEntry& e : *acl)
        if (e.tag == kAclMask)
            mask = e.perm;
    OtherWriters found = OtherWriters::None;
    for (const AclEntry& e : *acl) {
        const bool writes = (e.perm & kAclWrite) != 0;
        const bool masked = (e.perm & mask & kAclWrite) != 0;
        switch (e.tag) {
        case kAclUser:
            if (masked && e.id != st.st_uid && e.id != 0)
                return OtherWriters::UserThroughAcl;
            break;
        case kAclGroupObj:
            if (masked && !IsPrivateGroupOf(st.st_gid, st.st_uid) && found == OtherWriters::None)
                found = OtherWriters::ByMode;
            break;
        case kAclGroup:
            if (masked && !IsPrivateGroupOf(gid_t(e.id), st.st_uid))
                found = OtherWriters::GroupThroughAcl;
            break;
        case kAclOther:
            if (writes && found == OtherWriters::None)
                found = OtherWriters::ByMode;
            break;
        default: break;
        }
    }
    return found;
}

// The path the open folder `fd` has now.
QString FolderPath(int fd)
{
    const QByteArray name = detail::FdPath(fd);
    std::vector<char> target(4096);
    const ssize_t size = ::readlink(name.constData(), target.data(), target.size());
    if (size <= 0 || size_t(size) >= target.size())
        return {};
    return QFile::decodeName(QByteArray(target.data(), int(size)));
}

}  // namespace

QString detail::OpenFileProblem(const QString& what, const QString& path, int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return QStringLiteral("%1 \"%2\" cannot be examined").arg(what, path);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1 \"%2\" belongs to another user").arg(what, path);
    const std::optional<OtherWriters> others = OthersWhoMayWrite(fd, st);
    if (!others)
        return QStringLiteral("%1 \"%2\" cannot be examined (its access control list cannot be read)").arg(what, path);
    QString how;
    switch (*others) {
    case OtherWriters::None: return {};
    case OtherWriters::ByMode: how = QStringLiteral("it is writable by group or others"); break;
    case OtherWriters::UserThroughAcl:
        how = QStringLiteral("another user can write it through its access control list");
        break;
    case OtherWriters::GroupThroughAcl:
        how = QStringLiteral("another group can write it through its access control list");
        break;
    }
    return QStringLiteral("%1 \"%2\" can be changed by other users (%3)").arg(what, path, how);
}

void detail::Descriptor::reset(int fd) noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

TrustedFile TrustedFile::Open(const QString& path)
{
    TrustedFile file;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) {
        file.problem_ = QStringLiteral("the file \"%1\" cannot be found").arg(path);
        return file;
    }
    file.verdict_ = Verdict::Refused;
    const QFileInfo info(real);
    // The folder, then the file by its name within that open folder: the folder examined is the one that holds
    // the file examined, whatever happens to the path meanwhile.
    const detail::Descriptor folder(
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        file.problem_ = QStringLiteral("its folder \"%1\" cannot be examined").arg(info.absolutePath());
        return file;
    }
    detail::Descriptor opened(
        ::openat(folder.get(), QFile::encodeName(info.fileName()).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0 && errno == ENOENT) {
        file.verdict_ = Verdict::Missing;
        file.problem_ = QStringLiteral("the file \"%1\" cannot be found").arg(path);
        return file;
    }
    struct stat st { };
    if (opened.get() < 0 || ::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // A name that became a link since it was followed, or that names no plain file.
        file.problem_ = QStringLiteral("the file \"%1\" cannot be examined").arg(real);
        return file;
    }
    const QString folderPath = FolderPath(folder.get());
    file.path_ = folderPath.isEmpty() ? real : folderPath + QLatin1Char('/') + info.fileName();
    file.problem_ = detail::OpenFileProblem(QStringLiteral("the file"), file.path_, opened.get());
    if (file.problem_.isEmpty())
        file.problem_ = detail::OpenFileProblem(QStringLiteral("its folder"), QFileInfo(file.path_).absolutePath(),
                                                folder.get());
    if (!file.problem_.isEmpty())
        return file;
    file.verdict_ = Verdict::Trusted;
    file.fd_ = std::move(opened);
    return file;
}

int TrustedFile::Release()
{
    return trusted() ? fd_.release() : -1;
}

QString LibraryTrustProblem(const QString& path)
{
    return TrustedFile::Open(path).problem();
}

SafeFolder OpenSafeFolder(const QString& path)
{
    SafeFolder safe;
    const QString real = QFileInfo(path).canonicalFilePath();
    const QStringList names = real.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    detail::Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QString at = QStringLiteral("/");
    for (qsizetype i = 0;; ++i) {
        struct stat st { };
        if (real.isEmpty() || folder.get() < 0 || ::fstat(folder.get(), &st) != 0) {
            safe.unsafe = real.isEmpty() ? path : at;
            safe.problem = QStringLiteral("the folder \"%1\" cannot be examined").arg(safe.unsafe);
            return safe;
        }
        const bool last = i == names.size();
        const bool ownedSafely = st.st_uid == ::geteuid() || st.st_uid == 0;
        // Others may add to a sticky folder, but never rename or remove what is not theirs: the next folder on the
        // way, which must pass as the user's or root's in its turn. The folder itself is never taken so.
        const bool stickyOnTheWay = !last && ownedSafely && (st.st_mode & S_ISVTX) != 0;
        if (!stickyOnTheWay) {
            safe.problem = detail::OpenFileProblem(QStringLiteral("the folder"), at, folder.get());
            if (!safe.problem.isEmpty()) {
                safe.unsafe = at;
                safe.owner = st.st_uid;
                return safe;
            }
        }
        if (last)
            break;
        folder.reset(::openat(folder.get(), QFile::encodeName(names[i]).constData(),
                              O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        at = (at == QLatin1String("/") ? at : at + QLatin1Char('/')) + names[i];
    }
    safe.fd = std::move(folder);
    return safe;
}

}  // namespace com
