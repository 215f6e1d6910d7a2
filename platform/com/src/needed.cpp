// The libraries a shared library needs, read from its dynamic section.
#include "needed.h"
#include "com/trust.h"
#include "fdpath.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <vector>

namespace com::detail {

namespace {

constexpr size_t kMostHeaders = 512;
constexpr size_t kMostDynamicBytes = 64 * 1024;
constexpr size_t kMostStringBytes = 1024 * 1024;

bool ReadAt(int fd, void* into, size_t size, off_t offset)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
        offset += got;
    }
    return true;
}

// The file offset of the address `address` of the loaded image: within the part of a loaded segment that the
// file holds.
std::optional<off_t> FileOffset(const std::vector<ElfW(Phdr)>& headers, ElfW(Addr) address)
{
    for (const ElfW(Phdr) & h : headers) {
        if (h.p_type == PT_LOAD && address >= h.p_vaddr && address - h.p_vaddr < h.p_filesz)
            return off_t(h.p_offset + (address - h.p_vaddr));
    }
    return std::nullopt;
}

// Whether the file open as `named` is a script whose interpreter is named by a full path: "#!/...".
bool IsScript(int named)
{
    const Descriptor file(::open(FdPath(named).constData(), O_RDONLY | O_CLOEXEC));
    char start[64] = {};
    const ssize_t got = file.get() < 0 ? -1 : ::pread(file.get(), start, sizeof start, 0);
    if (got < 3 || start[0] != '#' || start[1] != '!')
        return false;
    ssize_t at = 2;
    while (at < got && (start[at] == ' ' || start[at] == '\t'))
        ++at;
    return at < got && start[at] == '/';
}

}  // namespace

std::optional<NeededLibraries> ReadNeededLibraries(int named)
{
    // A descriptor that only names the file is opened again for reading, as the same file.
    const Descriptor file(::open(FdPath(named).constData(), O_RDONLY | O_CLOEXEC));
    const int fd = file.get();
    if (fd < 0)
        return std::nullopt;

    ElfW(Ehdr) header{};
    if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char kOwnData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnData ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > kMostHeaders)
        return std::nullopt;
    std::vector<ElfW(Phdr)> headers(header.e_phnum);
    if (!ReadAt(fd, headers.data(), headers.size() * sizeof(ElfW(Phdr)), off_t(header.e_phoff)))
        return std::nullopt;

    std::vector<ElfW(Dyn)> dynamic;
    for (const ElfW(Phdr) & h : headers) {
        if (h.p_type != PT_DYNAMIC)
            continue;
        if (h.p_filesz > kMostDynamicBytes)
            return std::nullopt;
        dynamic.resize(h.p_filesz / sizeof(ElfW(Dyn)));
        if (!ReadAt(fd, dynamic.data(), dynamic.size() * sizeof(ElfW(Dyn)), off_t(h.p_offset)))
            return std::nullopt;
    }
    ElfW(Addr) stringsAt = 0;
    size_t stringsSize = 0;
    std::vector<size_t> needed;
    std::vector<size_t> searchPaths;
    for (const ElfW(Dyn) & d : dynamic) {
        if (d.d_tag == DT_NULL)
            break;
        if (d.d_tag == DT_STRTAB)
            stringsAt = d.d_un.d_ptr;
        else if (d.d_tag == DT_STRSZ)
            stringsSize = d.d_un.d_val;
        else if (d.d_tag == DT_NEEDED)
            needed.push_back(d.d_un.d_val);
        else if (d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH)
            searchPaths.push_back(d.d_un.d_val);
    }
    NeededLibraries result;
    if (needed.empty())
        return result;
    const std::optional<off_t> stringsOffset = FileOffset(headers, stringsAt);
    if (!stringsOffset || stringsSize == 0 || stringsSize > kMostStringBytes)
        return std::nullopt;
    std::vector<char> strings(stringsSize + 1, '\0');
    if (!ReadAt(fd, strings.data(), stringsSize, *stringsOffset))
        return std::nullopt;
    auto text = [&strings, stringsSize](size_t offset) {
        return offset < stringsSize ? QByteArray(strings.data() + offset) : QByteArray();
    };
    for (size_t offset : needed)
        result.names.append(QFile::decodeName(text(offset)));
    for (size_t offset : searchPaths)
        result.searchPath += text(offset).split(':');
    return result;
}

OwnFolderNeeds OwnFolderLibraries(const TrustedFile& file)
{
    OwnFolderNeeds result;
    const std::optional<NeededLibraries> needed = ReadNeededLibraries(file.fd());
    if (!needed) {
        if (!IsScript(file.fd()))
            result.problem = QStringLiteral("the file \"%1\" cannot be examined (the libraries it needs cannot be "
                                            "read from it)")
                                 .arg(file.path());
        return result;
    }
    if (needed->names.isEmpty())
        return result;
    const bool ownFolderAlone = !needed->searchPath.isEmpty() &&
                                std::all_of(needed->searchPath.cbegin(), needed->searchPath.cend(),
                                            [](const QByteArray& entry) {
                                                return entry == "$ORIGIN" || entry == "${ORIGIN}";
                                            });
    if (!ownFolderAlone) {
        const QString where =
            needed->searchPath.isEmpty()
                ? QStringLiteral("it has no search path")
                : QStringLiteral("its search path is \"%1\"").arg(QFile::decodeName(needed->searchPath.join(':')));
        result.problem = QStringLiteral("the file \"%1\" cannot be examined (it may take the libraries it needs from "
                                        "elsewhere than its own folder: %2, not \"$ORIGIN\")")
                             .arg(file.path(), where);
        return result;
    }
    const QString folder = QFileInfo(file.path()).absolutePath();
    for (const QString& name : needed->names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!name.contains(QLatin1Char('/')) && QFileInfo::exists(path))
            result.libraries.append(path);
    }
    return result;
}

}  // namespace com::detail
